/*
 * Appends the call log to a file that is opened on the first write and then kept open under a
 * lock. WriteName begins a line and WriteValue ends it, both through WriteText; a change of name
 * or switch closes the file, and the next write opens it again.
 */
#include "scanner_driver/LogFile.h"

#include "platform/text/datetime.h"
#include "scanner_driver/untUtils.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace lomvex {

TLogFile::TLogFile() { DefLogFileName_ = ChangeFileExt(GetModuleFileName(), ".log"); }

TLogFile::~TLogFile() { Close(); }

std::string TLogFile::Timestamp(int day, int month, int year, int hour, int minute, int second, int msec) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d ", day, month, year, hour, minute, second, msec);
    return buf;
}

void TLogFile::WriteName(const std::string& name) {
    if (!LogEnabled_) return;
    text::DateParts p = text::decode(text::now());
    WriteText(Timestamp(p.day, p.month, p.year, p.hour, p.minute, p.second, p.msec) + name);
}

void TLogFile::WriteValue(const std::string& value) {
    if (!LogEnabled_) return;
    WriteText("   " + value + "\r\n");
}

void TLogFile::SetEnabled(bool value) {
    if (value == LogEnabled_) return;
    LogEnabled_ = value;
    Close();
}

void TLogFile::SetFileName(const std::string& name) {
    // The same name returns early, so the open file and its lock are kept.
    if (name == LogFileName_) return;
    Close();
    LogFileName_ = name;
}

void TLogFile::LoadFromRegistry(const registry::Key& key) {
    // Everything is reset first, so a key without these values leaves the log off, unnamed and
    // closed.
    LogEnabled_ = false;
    LogFileName_.clear();
    Close();
    if (key.has_value("FileName")) SetFileName(key.read_string("FileName"));
    if (key.has_value("LogOn")) SetEnabled(key.read_dword("LogOn") != 0);
}

void TLogFile::SaveToRegistry(registry::Key& key) const {
    key.write_string("FileName", LogFileName_);
    key.write_bool("LogOn", LogEnabled_);
}

void TLogFile::WriteText(const std::string& text) {
    if (!LogEnabled_) return;
    if (fd_ < 0) {
        if (LogFileName_.empty()) return;
        // Owner only: the log holds scanned codes and card tracks.
        int fd = ::open(LogFileName_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        // Failing to open or lock drops this text silently, and the next write tries again.
        if (fd < 0) return;
        // Others may read it; a second writer is kept out.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return;
        }
        fd_ = fd;
    }
    const char* p = text.data();
    std::size_t left = text.size();
    // A write may take only part of the text, so the loop goes on from where it stopped. An
    // interrupted call is repeated; another error drops the rest.
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void TLogFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // The -1 marks the file as closed, which makes WriteText open it anew.
        fd_ = -1;
    }
}

}  // namespace lomvex
