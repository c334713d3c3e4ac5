#include "platform/office/uno/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/office/document.h"
#include "platform/shell/files.h"

extern char** environ;

namespace office::uno_module {

namespace {

// soffice asks to be started again with this code after it has set up a
// new profile.
constexpr int kRestartCode = 81;
constexpr int kMaxRestarts = 3;

// Everything below runs in the forked guard, which may only use
// async-signal-safe calls: the program is multi-threaded.

void close_other_fds(int keep1, int keep2, int keep3) {
    for (int fd = 3; fd < 4096; ++fd)
        if (fd != keep1 && fd != keep2 && fd != keep3) ::close(fd);
}

long now_ms() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

pid_t spawn_office(const char* program, char* const* argv, char* const* envp, int log_fd, pid_t guard) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    // soffice dies with its guard, even if the guard is killed outright.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != guard) ::_exit(127);
    int null_fd = ::open("/dev/null", O_RDONLY);
    if (null_fd >= 0) ::dup2(null_fd, 0);
    if (log_fd >= 0) {
        ::dup2(log_fd, 1);
        ::dup2(log_fd, 2);
    }
    close_other_fds(-1, -1, -1);
    ::execve(program, argv, envp);
    ::_exit(127);
}

// Waits up to `ms` for the child; true when it has ended.
bool wait_for(pid_t pid, long ms, int* status) {
    long deadline = now_ms() + ms;
    for (;;) {
        pid_t r = ::waitpid(pid, status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) return true;
        if (now_ms() >= deadline) return false;
        ::poll(nullptr, 0, 20);
    }
}

// Removes the folder `name` of the folder `parent` with all it holds,
// through system calls alone; what cannot be removed stays.
void remove_tree_at(int parent, const char* name, int depth) {
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT || depth > 16) return;
    const int dir = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return;
    struct Entry {  // the kernel's struct linux_dirent64
        unsigned long long ino;
        long long off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
    };
    alignas(8) char buf[4096];
    // Removing entries while reading the listing may skip some: it is read
    // again from its start until it holds nothing (a few times at most).
    for (int pass = 0; pass < 8; ++pass) {
        ::lseek(dir, 0, SEEK_SET);
        bool any = false;
        for (long n; (n = ::syscall(SYS_getdents64, dir, buf, sizeof buf)) > 0;)
            for (long at = 0; at < n;) {
                const auto* e = reinterpret_cast<const Entry*>(buf + at);
                at += e->reclen;
                if (std::strcmp(e->name, ".") == 0 || std::strcmp(e->name, "..") == 0) continue;
                any = true;
                remove_tree_at(dir, e->name, depth + 1);
            }
        if (!any) break;
    }
    ::close(dir);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

void remove_tree(const char* path) {
    if (path && *path) remove_tree_at(AT_FDCWD, path, 0);
}

void end_office(pid_t pid) {
    int status = 0;
    ::kill(pid, SIGTERM);
    if (!wait_for(pid, 4000, &status)) {
        ::kill(pid, SIGKILL);
        wait_for(pid, 4000, &status);
    }
}

// `own_dir`: soffice's own folder (its TMPDIR), removed once it has ended,
// also when the program has let it run on with the user's documents.
[[noreturn]] void guard_main(int control_fd, int status_fd, int log_fd, const char* program, char* const* argv,
                             char* const* envp, const char* own_dir) {
    ::setpgid(0, 0);  // keeps the terminal's Ctrl+C and group kills for the program itself
    // The program blocks its stop signals in every thread; the guard and
    // soffice take theirs as any process does (soffice is asked to end by SIGTERM).
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    close_other_fds(control_fd, status_fd, log_fd);
    pid_t self = ::getpid();
    int restarts = 0;
    pid_t office = spawn_office(program, argv, envp, log_fd, self);
    bool leave = false;
    for (;;) {
        pollfd p{control_fd, POLLIN, 0};
        int r = ::poll(&p, 1, 100);
        if (r > 0) {
            char c = 0;
            ssize_t n = ::read(control_fd, &c, 1);
            if (n == 1 && c == 'L') {
                leave = true;  // let soffice run on; wait for it quietly
                break;
            }
            if (n <= 0) break;  // the program closed the pipe or ended
        }
        if (office > 0) {
            int status = 0;
            if (::waitpid(office, &status, WNOHANG) == office) {
                int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                if (code == kRestartCode && restarts < kMaxRestarts) {
                    ++restarts;
                    office = spawn_office(program, argv, envp, log_fd, self);
                    continue;
                }
                remove_tree(own_dir);
                unsigned char b = static_cast<unsigned char>(code & 0xFF);
                (void)!::write(status_fd, &b, 1);
                office = -1;
            }
        }
    }
    if (office > 0) {
        if (leave) {
            int status = 0;
            while (::waitpid(office, &status, 0) < 0 && errno == EINTR) {
            }
        } else {
            end_office(office);
        }
        remove_tree(own_dir);
    }
    ::_exit(0);
}

// The bridge to soffice and the guard's control pipe are written to after
// soffice or the guard may have died: such a write must fail with EPIPE, so
// that the bridge reports the office as stopped, instead of ending the
// whole program. A handler the program installed itself is left alone.
void ignore_broken_pipes() {
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        !(current.sa_flags & SA_SIGINFO))
        ::signal(SIGPIPE, SIG_IGN);
}

[[noreturn]] void cannot_start(int error) {
    throw Error("не удалось запустить LibreOffice: " + shell::ErrnoReason(error));
}

}  // namespace

OfficeProcess::~OfficeProcess() { stop(); }

void OfficeProcess::start(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& extra_env, const std::string& log_path,
                          const std::string& own_dir) {
    std::lock_guard lock(mutex_);
    ignore_broken_pipes();
    if (guard_ > 0) throw Error("LibreOffice уже запущен");
    // Everything the guard needs is prepared here: after fork it may not
    // allocate.
    std::vector<std::string> env_strings;
    for (char** e = environ; e && *e; ++e) {
        std::string s = *e;
        bool replaced = false;
        for (const auto& x : extra_env)
            if (s.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
        if (!replaced) env_strings.push_back(std::move(s));
    }
    for (const auto& x : extra_env) env_strings.push_back(x);
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_strings;
    arg_strings.push_back(program);
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int control[2], status[2];
    if (::pipe2(control, O_CLOEXEC) != 0) cannot_start(errno);
    if (::pipe2(status, O_CLOEXEC) != 0) {
        const int e = errno;
        ::close(control[0]);
        ::close(control[1]);
        cannot_start(e);
    }
    int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    pid_t pid = ::fork();
    if (pid < 0) {
        int e = errno;
        for (int fd : {control[0], control[1], status[0], status[1], log_fd})
            if (fd >= 0) ::close(fd);
        cannot_start(e);
    }
    if (pid == 0) {
        ::close(control[1]);
        ::close(status[0]);
        // The inherited ends are close-on-exec; the guard never execs, and
        // soffice must not inherit them.
        guard_main(control[0], status[1], log_fd, arg_strings[0].c_str(), argv.data(), envp.data(), own_dir.c_str());
    }
    ::close(control[0]);
    ::close(status[1]);
    if (log_fd >= 0) ::close(log_fd);
    guard_ = pid;
    control_fd_ = control[1];
    status_fd_ = status[0];
    ::fcntl(status_fd_, F_SETFL, ::fcntl(status_fd_, F_GETFL) | O_NONBLOCK);
    ended_ = false;
    exit_status_ = -1;
}

void OfficeProcess::poll_status() {
    if (status_fd_ < 0 || ended_) return;
    unsigned char b = 0;
    ssize_t n = ::read(status_fd_, &b, 1);
    if (n == 1) {
        ended_ = true;
        exit_status_ = b;
    } else if (n == 0) {
        ended_ = true;  // the guard itself is gone
    }
}

bool OfficeProcess::alive() {
    std::lock_guard lock(mutex_);
    if (guard_ <= 0) return false;
    poll_status();
    return !ended_;
}

void OfficeProcess::stop(bool leave_running) {
    std::lock_guard lock(mutex_);
    if (guard_ <= 0) return;
    if (leave_running) {
        char c = 'L';
        (void)!::write(control_fd_, &c, 1);
    }
    ::close(control_fd_);
    control_fd_ = -1;
    int status = 0;
    if (leave_running) {
        // The guard stays with soffice; it is reaped by init when it ends.
        guard_ = -1;
    } else {
        if (!wait_for(guard_, 10000, &status)) {
            ::kill(guard_, SIGKILL);  // soffice follows through its death signal
            wait_for(guard_, 2000, &status);
        }
        guard_ = -1;
    }
    if (status_fd_ >= 0) ::close(status_fd_);
    status_fd_ = -1;
    ended_ = true;
}

}  // namespace office::uno_module
