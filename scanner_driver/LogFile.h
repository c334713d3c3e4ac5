#pragma once
// The call log: one line per call of the automation interface, when it is
// switched on. A line is the timestamp "%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d "
// (local time when the call began), the call's name and, for each value,
// three blanks, the value and CR LF. The file is UTF-8.

#include "platform/registry/registry.h"

#include <cstdint>
#include <string>

namespace lomvex {

class TLogFile {
public:
    TLogFile();
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // The timestamp and the name, no line end.
    void WriteName(const std::string& name);
    // Three blanks, the value, CR LF.
    void WriteValue(const std::string& value);
    void WriteValue(const char* value) { WriteValue(std::string(value)); }
    void WriteValue(bool value) { WriteValue(std::string(value ? "1" : "0")); }
    void WriteValue(std::int32_t value) { WriteValue(std::to_string(value)); }

    bool GetEnabled() const { return LogEnabled_; }
    void SetEnabled(bool value);               // a change closes the file
    const std::string& GetFileName() const { return LogFileName_; }
    void SetFileName(const std::string& name); // another name closes the file
    bool GetDefEnabled() const { return DefLogEnabled_; }
    const std::string& GetDefFileName() const { return DefLogFileName_; }

    // Values "FileName" and "LogOn" of the driver key.
    void LoadFromRegistry(const registry::Key& key);
    void SaveToRegistry(registry::Key& key) const;

    bool IsOpen() const { return fd_ >= 0; }

    // The prefix for a moment: "17.12.2026 09:41:07.123 ".
    static std::string Timestamp(int day, int month, int year, int hour, int minute, int second, int msec);

private:
    void WriteText(const std::string& text);
    void Close();

    int fd_ = -1;
    bool DefLogEnabled_ = true;
    std::string DefLogFileName_;
    std::string LogFileName_;
    bool LogEnabled_ = false;
};

}  // namespace lomvex
