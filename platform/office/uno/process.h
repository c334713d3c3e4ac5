#pragma once
// soffice as a child of this process, watched by a small guard process:
// the guard restarts soffice when it asks for a restart (it does once on a
// new profile), and kills it as soon as this process ends, however it ends
// (the guard sees its control pipe close).

#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace office::uno_module {

class OfficeProcess {
public:
    OfficeProcess() = default;
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;
    ~OfficeProcess();

    // Starts `program` with `args`, its output going to `log_path`. The
    // folder `own_dir` (if any) is removed by the guard once soffice has
    // ended, however it ended and whether or not this process still runs.
    // Throws office::Error when the guard cannot be started.
    void start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extra_env, const std::string& log_path,
               const std::string& own_dir = {});

    // True while soffice runs (or is being restarted by the guard).
    bool alive();
    // The exit status soffice ended with, once it has ended for good.
    int exit_status() const { return exit_status_; }

    // Ends soffice and the guard and waits for them (up to a few seconds).
    // With leave_running the guard lets soffice go on and waits for it alone.
    void stop(bool leave_running = false);

private:
    void poll_status();

    std::mutex mutex_;
    pid_t guard_ = -1;
    int control_fd_ = -1;  // writing end; its closing tells the guard to end soffice
    int status_fd_ = -1;   // reading end; the guard reports soffice's final exit here
    bool ended_ = false;
    int exit_status_ = -1;
};

}  // namespace office::uno_module
