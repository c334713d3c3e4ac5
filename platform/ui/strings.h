#pragma once
// A list of strings with an optional integer object per entry (the items of
// combo boxes, list boxes and radio groups). It tells its owner after each
// change; BeginUpdate/EndUpdate fold a batch into one notification.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// Case-insensitive equality of UTF-8 texts for Latin and Cyrillic letters
// (the classic item lookup ignores case).
bool sameTextIgnoreCase(const std::string& a, const std::string& b);

class Strings {
public:
    Strings() = default;
    Strings(std::initializer_list<std::string> items);
    Strings(const Strings& o) : items_(o.items_), objects_(o.objects_) {}
    Strings& operator=(const Strings& o);

    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& operator[](int i) const;
    const std::string& Get(int i) const { return (*this)[i]; }
    void Put(int i, const std::string& s);
    std::int64_t Objects(int i) const;
    void PutObject(int i, std::int64_t o);

    int Add(const std::string& s);
    int AddObject(const std::string& s, std::int64_t o);
    void Insert(int i, const std::string& s);
    void Delete(int i);
    void Clear();
    void Assign(const Strings& o) { *this = o; }
    void Assign(const std::vector<std::string>& v);
    void Move(int from, int to);

    // The first index of a text (ignoring case) or of an object, or -1.
    int IndexOf(const std::string& s) const;
    int IndexOfObject(std::int64_t o) const;

    // Every entry followed by CR LF; setting splits on CR LF, LF or CR.
    std::string Text() const;
    void Text(const std::string& t);
    // Entries separated by commas; entries with blanks, commas or quotes
    // are double-quoted.
    std::string CommaText() const;

    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    const std::vector<std::string>& items() const { return items_; }
    void onChange(std::function<void()> f) { onChange_ = std::move(f); }

    friend bool operator==(const Strings& a, const Strings& b) { return a.items_ == b.items_ && a.objects_ == b.objects_; }

private:
    void check(int i) const;
    void changed();

    std::vector<std::string> items_;
    std::vector<std::int64_t> objects_;
    std::function<void()> onChange_;
    int updating_ = 0;
    bool pending_ = false;
};

// Splits text into lines on CR LF, LF or CR (no trailing empty line).
std::vector<std::string> splitLines(const std::string& text);

}  // namespace ui
