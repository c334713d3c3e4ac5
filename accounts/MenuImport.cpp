/*
 * Turns the bytes of a menu file into a Menu value or a refusal message. UnsealContainer strips
 * and checks the sealed header, and ParseMenuText reads plain or unsealed text. One Lines cursor
 * is shared by the group and dish readers, so the order of their reads is the file format itself.
 * A value that fails to convert throws Bad, which ParseMenuText turns into kFailedText.
 */
#include "accounts/MenuImport.h"

#include <charconv>
#include <cstdlib>

#include "core/Unit_Util.h"
#include "platform/text/codepage.h"
#include "platform/text/datetime.h"

namespace accounts::menu_import {

namespace {

constexpr std::size_t kSeedLength = 15, kSumLength = 10;

bool Digit(char c) { return c >= '0' && c <= '9'; }

// A value that does not convert ends the import.
struct Bad {};

class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}
    // "a\n" gives "a" and then nullopt, while "a\n\nb" gives "a", an empty line and "b". The views
    // point into the source text, which must outlive them.
    std::optional<std::string_view> Next() {
        if (pos_ >= text_.size()) return std::nullopt;
        std::size_t end = text_.find('\n', pos_);
        std::string_view line = text_.substr(pos_, end == std::string_view::npos ? end : end - pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }
    std::string_view Must() {
        const auto l = Next();
        if (!l) throw Bad{};
        return *l;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string Utf8(std::string_view bytes) {
    try {
        return text::from_cp1251(bytes);
    } catch (...) {
        throw Bad{};
    }
}

// The first `n` characters.
std::string Head(std::string_view bytes, std::size_t n) { return Utf8(bytes.substr(0, n)); }

std::int64_t Integer(std::string_view s) {
    std::int64_t v = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // from_chars accepts a minus but no plus.
    if (b != e && *b == '+') ++b;
    const auto [p, ec] = std::from_chars(b, e, v);
    // Stopping short of the end is an error too: "12a" is refused, not read as 12.
    if (s.empty() || ec != std::errc() || p != e) throw Bad{};
    return v;
}

// Every character but a digit or '-' stands for the decimal separator.
std::string Separated(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (!Digit(c) && c != '-') c = '.';
    return out;
}

// "12,50" becomes "12.50" and reads as 12.5. "1 234,5" becomes "1.234.5", where parsing stops at
// the second point, so it is refused.
double Number(std::string_view s) {
    const std::string t = Separated(s);
    double v = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) throw Bad{};
    return v;
}

int DatePart(std::string_view s, int lo, int hi) {
    const std::int64_t v = Integer(s);
    // Checked while still 64 bits wide, so a huge number cannot wrap into the range in the cast.
    if (v < lo || v > hi) throw Bad{};
    return static_cast<int>(v);
}

Group ReadGroup(Lines& in) {
    Group g;
    g.kodMerov = Integer(in.Must());
    g.name = Utf8(in.Must());
    g.sort = Integer(in.Must());
    g.kodPartner = Integer(in.Must());
    g.partner = Utf8(in.Must());
    return g;
}

// The caller has already taken the first line to see that it is no marker, so it is passed in
// rather than read again.
Dish ReadDish(std::string_view first, Lines& in) {
    Dish d;
    d.kodMerov = Integer(first);
    d.name = Head(in.Must(), 100);
    d.cena = Number(in.Must());
    d.vihod = Head(in.Must(), 20);
    d.dop = Head(in.Must(), 100);
    d.status = Utf8(in.Must());
    // Only a whole number passes: "10,5" turns into "10.5" and Integer refuses it.
    d.maxPercent = Integer(Separated(in.Must()));
    d.section = Utf8(in.Must());
    d.sKod = Utf8(in.Must());
    d.myTime = Utf8(in.Must());
    d.myAlarm = Utf8(in.Must());
    return d;
}

}  // namespace

std::optional<std::string> UnsealContainer(std::string_view file) {
    if (file.size() < kSeedLength + kSumLength) return std::nullopt;
    for (std::size_t i = 0; i < kSeedLength + kSumLength; ++i)
        if (!Digit(file[i])) return std::nullopt;
    std::uint64_t stored = 0;
    // Ten digits stay below 10^10, so the stored sum cannot overflow 64 bits.
    for (std::size_t i = kSeedLength; i < kSeedLength + kSumLength; ++i) stored = stored * 10 + (file[i] - '0');
    // The generator is shared state on Form_Util. It must be seeded before the loop, and nothing
    // else may draw from it until the body is done, since each byte uses the next key byte.
    Form_Util->InitSeed1(file.substr(0, kSeedLength));
    std::string body;
    body.reserve(file.size() - kSeedLength - kSumLength);
    std::uint64_t sum = 0;
    for (std::size_t i = kSeedLength + kSumLength; i < file.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(file[i]) ^ Form_Util->NextKeyByte1());
        body.push_back(static_cast<char>(b));
        // The sum runs over the unscrambled bytes as values 0 to 255: bytes 200 and 100 need a
        // stored sum of 0000000300.
        sum += b;
    }
    if (sum != stored) return std::nullopt;
    return body;
}

Result ParseMenuText(std::string_view bytes, const Markers& markers) {
    Lines in(bytes);
    // The markers are converted to CP1251 once, so that lines can be compared as raw bytes.
    const std::string start = text::to_cp1251(markers.start);
    const std::string group = text::to_cp1251(markers.group);
    const std::string end = text::to_cp1251(markers.end);
    const auto first = in.Next();
    if (!first || *first != start) return {std::nullopt, kNotMenuText};
    try {
        Menu m;
        m.kodMenu = Integer(in.Must());
        m.day = DatePart(in.Must(), 1, 31);
        m.month = DatePart(in.Must(), 1, 12);
        m.year = DatePart(in.Must(), 1, 9999);
        // A day the month does not have (31.02) is no date.
        text::encode_date(m.year, m.month, m.day);
        m.name = Utf8(in.Must());
        if (in.Must() != group) return {std::nullopt, kNotMenuText};
        bool pending = true;
        // A group marker sets pending and the next pass reads that group's header, so
        // groups.back() exists before a dish is added. A file that stops before the end marker
        // makes Must throw and is refused.
        for (;;) {
            if (pending) {
                m.groups.push_back(ReadGroup(in));
                pending = false;
            }
            const std::string_view line = in.Must();
            if (line == end) return {std::move(m), nullptr};
            if (line == group)
                pending = true;
            else
                m.groups.back().dishes.push_back(ReadDish(line, in));
        }
    } catch (const Bad&) {
        return {std::nullopt, kFailedText};
    } catch (const std::exception&) {
        return {std::nullopt, kFailedText};
    }
}

}  // namespace accounts::menu_import
