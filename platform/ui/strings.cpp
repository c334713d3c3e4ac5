/*
 * Keeps texts and their integer objects in two parallel vectors, so each insertion, removal or
 * move must touch both at the same index. Changes to the texts end in changed(), which calls the
 * owner's callback at once or, between BeginUpdate and EndUpdate, only marks it pending. Lookups
 * compare decoded characters rather than bytes, through the helpers at the top.
 */
#include "platform/ui/strings.h"

#include <stdexcept>

namespace ui {

namespace {

// Decodes one UTF-8 sequence; malformed bytes stand for themselves.
char32_t next(const std::string& s, std::size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes. For D0 90, n is 1, the mask
    // leaves 0x10, and shifting in 0x10 from the second byte gives 0x410.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n <= 0 || i + static_cast<std::size_t>(n) >= s.size()) {
        ++i;
        return c;
    }
    char32_t cp = c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += static_cast<std::size_t>(n) + 1;
    return cp;
}

// Lowers one code point: 0x410 becomes 0x430, and 0x401 becomes 0x451 because that block lies 80
// below its small letters. Other characters compare exactly.
char32_t fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;   // А..Я
    if (c >= 0x400 && c <= 0x40F) return c + 80;   // Ѐ..Џ (Ё, Є, І, Ї, ...)
    if (c == 0x490) return 0x491;                  // Ґ
    return c;
}

}  // namespace

bool sameTextIgnoreCase(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (fold(next(a, i)) != fold(next(b, j))) return false;
    // Both texts must end together, otherwise one is only a prefix of the other.
    return i == a.size() && j == b.size();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(cur);
            cur.clear();
            // Skips the LF of a CR LF pair, which would otherwise add an empty line. Empty lines
            // inside the text are kept: "a\n\nb" gives three entries.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

Strings::Strings(std::initializer_list<std::string> items) : items_(items), objects_(items.size(), 0) {}

// Copies the entries only; the callback and update state stay with this list. Equal content
// returns early and notifies nobody.
Strings& Strings::operator=(const Strings& o) {
    if (this == &o || (items_ == o.items_ && objects_ == o.objects_)) return *this;
    items_ = o.items_;
    objects_ = o.objects_;
    changed();
    return *this;
}

void Strings::check(int i) const {
    if (i < 0 || i >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
}

const std::string& Strings::operator[](int i) const {
    check(i);
    return items_[static_cast<std::size_t>(i)];
}

void Strings::Put(int i, const std::string& s) {
    check(i);
    if (items_[static_cast<std::size_t>(i)] == s) return;
    items_[static_cast<std::size_t>(i)] = s;
    changed();
}

std::int64_t Strings::Objects(int i) const {
    check(i);
    return objects_[static_cast<std::size_t>(i)];
}

// Unlike Put, this does not notify the owner.
void Strings::PutObject(int i, std::int64_t o) {
    check(i);
    objects_[static_cast<std::size_t>(i)] = o;
}

int Strings::Add(const std::string& s) { return AddObject(s, 0); }

int Strings::AddObject(const std::string& s, std::int64_t o) {
    items_.push_back(s);
    objects_.push_back(o);
    changed();
    return Count() - 1;
}

void Strings::Insert(int i, const std::string& s) {
    // An index equal to Count() is allowed here and appends.
    if (i < 0 || i > Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    items_.insert(items_.begin() + i, s);
    objects_.insert(objects_.begin() + i, 0);
    changed();
}

void Strings::Delete(int i) {
    check(i);
    items_.erase(items_.begin() + i);
    objects_.erase(objects_.begin() + i);
    changed();
}

void Strings::Clear() {
    if (items_.empty()) return;
    items_.clear();
    objects_.clear();
    changed();
}

// Goes through a temporary so that the whole replacement is one notification, or none if nothing
// differs. All objects become 0.
void Strings::Assign(const std::vector<std::string>& v) {
    Strings s;
    s.items_ = v;
    s.objects_.assign(v.size(), 0);
    *this = s;
}

// The target is the index after removal: moving 0 to 2 in a, b, c first leaves b, c and then gives
// b, c, a.
void Strings::Move(int from, int to) {
    check(from);
    check(to);
    if (from == to) return;
    std::string s = items_[static_cast<std::size_t>(from)];
    std::int64_t o = objects_[static_cast<std::size_t>(from)];
    items_.erase(items_.begin() + from);
    objects_.erase(objects_.begin() + from);
    items_.insert(items_.begin() + to, s);
    objects_.insert(objects_.begin() + to, o);
    changed();
}

int Strings::IndexOf(const std::string& s) const {
    for (int i = 0; i < Count(); ++i)
        if (sameTextIgnoreCase(items_[static_cast<std::size_t>(i)], s)) return i;
    return -1;
}

int Strings::IndexOfObject(std::int64_t o) const {
    for (int i = 0; i < Count(); ++i)
        if (objects_[static_cast<std::size_t>(i)] == o) return i;
    return -1;
}

std::string Strings::Text() const {
    std::string t;
    for (const auto& s : items_) t += s + "\r\n";
    return t;
}

// Replaces the whole list, so objects attached to the old entries are lost.
void Strings::Text(const std::string& t) { Assign(splitLines(t)); }

std::string Strings::CommaText() const {
    std::string out;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& s = items_[i];
        if (i) out += ',';
        bool quote = s.empty() ? false : s.find_first_of(" ,\"") != std::string::npos;
        if (!quote) {
            out += s;
            continue;
        }
        out += '"';
        for (char c : s) {
            // Quotes inside a quoted entry are doubled: 5" pipe is written as "5"" pipe".
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

void Strings::EndUpdate() {
    // Updates nest, and only the outermost end notifies; an end without a begin does nothing. The
    // pending mark is cleared before the callback so that changes made inside it are tracked
    // afresh.
    if (updating_ > 0 && --updating_ == 0 && pending_) {
        pending_ = false;
        if (onChange_) onChange_();
    }
}

void Strings::changed() {
    if (updating_ > 0) {
        pending_ = true;
        return;
    }
    if (onChange_) onChange_();
}

}  // namespace ui
