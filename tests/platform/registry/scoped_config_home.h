/*
 * Points the process at a temporary configuration folder while an object lives, then puts the
 * environment back as it found it. The variable is shared by the whole process, so objects of this
 * type must be destroyed in the reverse order of their construction.
 */
#pragma once
// A fresh folder for one test, set as XDG_CONFIG_HOME (the registry's home)
// and removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlanto_test {

class ScopedConfigHome {
public:
    ScopedConfigHome() {
        const char* base = std::getenv("VORLANTO_TEST_TMP");
        std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(root);
        std::string tmpl = (root / "cfg-XXXXXX").string();
        // mkdtemp overwrites the six X's with the name it picks, so it needs a writable buffer
        // ending in a null.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = buf.data();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Kept apart from the text so that an unset variable is unset again, not left empty.
        had_old_ = old != nullptr;
        if (old) old_ = old;
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    ~ScopedConfigHome() {
        if (had_old_) ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::string old_;
    bool had_old_ = false;
};

}  // namespace vorlanto_test
