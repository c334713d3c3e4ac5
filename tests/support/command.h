#pragma once
// A shell command run to its end: its exit status (-1 when it did not exit
// by itself or could not be started) and all it wrote to its output.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test {

struct CommandRun {
    int status = -1;
    std::string output;
};

// `word` as one word of a shell command.
inline std::string Quoted(const std::string& word) {
    std::string q = "'";
    for (const char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline CommandRun RunCommand(const std::string& command) {
    CommandRun r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    const int w = ::pclose(p);
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    return r;
}

}  // namespace test
