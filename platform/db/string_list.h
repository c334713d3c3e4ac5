#pragma once
// A list of text lines (statement text, parameter lists), kept as the callers
// build it: one entry per Add, joined with line breaks for the server.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class StringList {
public:
    StringList() = default;
    StringList(std::initializer_list<std::string> lines) : lines_(lines) {}
    StringList(const StringList& o) : lines_(o.lines_) {}
    StringList& operator=(const StringList& o) { lines_ = o.lines_; changed(); return *this; }
    StringList& operator=(std::initializer_list<std::string> lines) { lines_ = lines; changed(); return *this; }

    void Clear() { lines_.clear(); changed(); }
    void Add(std::string line) { lines_.push_back(std::move(line)); changed(); }
    std::size_t Count() const { return lines_.size(); }
    bool Empty() const { return lines_.empty(); }
    const std::string& operator[](std::size_t i) const { return lines_.at(i); }
    const std::vector<std::string>& Lines() const { return lines_; }

    // The lines joined with "\n" (no break after the last line).
    std::string Text() const {
        std::string s;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (i) s += '\n';
            s += lines_[i];
        }
        return s;
    }
    // Replaces the lines by text split at "\n" or "\r\n".
    void SetText(std::string_view text) {
        lines_.clear();
        while (!text.empty()) {
            auto nl = text.find('\n');
            std::string_view line = text.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines_.emplace_back(line);
            if (nl == std::string_view::npos) break;
            text.remove_prefix(nl + 1);
        }
        changed();
    }

    // Called after every change; the owner (a query) closes and forgets its
    // prepared statement when its text changes.
    void SetOnChange(std::function<void()> f) { on_change_ = std::move(f); }

private:
    void changed() { if (on_change_) on_change_(); }
    std::vector<std::string> lines_;
    std::function<void()> on_change_;
};

}  // namespace db
