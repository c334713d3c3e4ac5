#pragma once
// A folder that belongs to another user: made and given to "nobody" when the
// tests run as root (as in CI), else a system folder of root's.

#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace test {

class ForeignFolder {
public:
    explicit ForeignFolder(const std::filesystem::path& where) {
        if (::geteuid() == 0) {
            path_ = where;
            std::filesystem::create_directories(path_);
            ::chmod(path_.c_str(), 0777);
            if (::chown(path_.c_str(), 65534, 65534) != 0) path_.clear();
            made_ = true;
        } else {
            path_ = "/usr/share";
        }
    }
    ~ForeignFolder() {
        std::error_code ec;
        if (made_) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    bool made_ = false;
};

}  // namespace test
