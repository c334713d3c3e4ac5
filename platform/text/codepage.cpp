/*
 * Converts text between UTF-8 and two single-byte code pages, going through code points in
 * between. The lower 128 codes are ASCII in both pages; the upper 128 come from tables indexed by
 * byte - 0x80, where 0 marks an unassigned byte, and Reverse holds the same tables turned round
 * for encoding. Strict UTF-8 reading rests on utf8_step, whose result utf8_to_u32 turns into
 * exceptions and printable into replacement marks. utf8_length and utf8_prefix merely count lead
 * bytes and validate nothing.
 */
#include "platform/text/codepage.h"

#include <cstdio>
#include <unordered_map>

namespace text {
namespace {

#include "codepage_tables.inc"

const char32_t* table_of(CodePage cp) { return cp == CodePage::Cp1251 ? kCp1251 : kCp866; }

struct Reverse {
    std::unordered_map<char32_t, unsigned char> map;
    explicit Reverse(const char32_t* t) {
        // Entry i stands for byte 0x80 + i. Unassigned entries are left out, so looking up U+0000
        // cannot find one of them.
        for (int i = 0; i < 128; ++i)
            if (t[i] != 0) map.emplace(t[i], static_cast<unsigned char>(0x80 + i));
    }
};

// Both maps are built on the first call, which the language makes thread-safe for local statics,
// and are only read afterwards.
const Reverse& reverse_of(CodePage cp) {
    static const Reverse r1251(kCp1251);
    static const Reverse r866(kCp866);
    return cp == CodePage::Cp1251 ? r1251 : r866;
}

const char* name_of(CodePage cp) { return cp == CodePage::Cp1251 ? "CP1251" : "CP866"; }

std::string hex(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// One character of s at byte i: its code point and length in bytes, or
// the byte where it goes wrong (and whether the text ends there).
struct Utf8Step {
    char32_t c = 0;
    std::size_t n = 0;
    bool ok = false, cut = false;
    std::size_t bad = 0;
};

// Needs i < s.size(). On failure ok stays false and bad names the offending byte: the lead byte,
// or the continuation byte that does not fit.
Utf8Step utf8_step(std::string_view s, std::size_t i) {
    Utf8Step r;
    r.bad = i;
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) { r.c = b; r.n = 1; }
    else if ((b & 0xE0) == 0xC0) { r.c = b & 0x1F; r.n = 2; }
    else if ((b & 0xF0) == 0xE0) { r.c = b & 0x0F; r.n = 3; }
    else if ((b & 0xF8) == 0xF0) { r.c = b & 0x07; r.n = 4; }
    else return r;
    // Checked before the loop, which would otherwise read past the end.
    if (i + r.n > s.size()) {
        r.cut = true;
        return r;
    }
    for (std::size_t k = 1; k < r.n; ++k) {
        auto cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80) {
            r.bad = i + k;
            return r;
        }
        // Each continuation byte adds six bits: D0 96 gives 0x10, then 0x10 << 6 | 0x16 = U+0416.
        r.c = (r.c << 6) | (cb & 0x3F);
    }
    // Smallest code point allowed for each length. C0 80 decodes to 0, below 0x80, and is refused
    // as overlong; surrogates and values above U+10FFFF are refused too.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    r.ok = !(r.c < kMin[r.n] || r.c > 0x10FFFF || (r.c >= 0xD800 && r.c <= 0xDFFF));
    return r;
}

}  // namespace

std::u32string utf8_to_u32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Step step = utf8_step(s, i);
        // cut must be tested first, because a cut step also has ok false and would get the other
        // message.
        if (step.cut) throw EncodingError("текст UTF-8 обрывается в байте " + std::to_string(i));
        if (!step.ok) throw EncodingError("неверный текст UTF-8 в байте " + std::to_string(step.bad));
        out.push_back(step.c);
        i += step.n;
    }
    return out;
}

// The reverse of the decoding: U+0416 becomes 0xC0 | 0x10 and 0x80 | 0x16, that is D0 96. Code
// points are not checked here.
std::string u32_to_utf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char b : s)
        if ((b & 0xC0) != 0x80) ++n;
    return n;
}

std::string utf8_prefix(std::string_view s, std::size_t max_chars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stops at the lead byte of the first character too many, so no character is split:
            // "Жук" with 2 is cut at byte 4.
            if (chars == max_chars) return std::string(s.substr(0, i));
            ++chars;
        }
    }
    return std::string(s);
}

std::string encode(std::string_view utf8, CodePage cp) {
    std::string out;
    out.reserve(utf8.size());
    // ASCII passes through untouched: most SQL text is plain ASCII.
    std::size_t i = 0;
    while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) out.push_back(utf8[i++]);
    // Pure ASCII returns here, without validation or a table lookup.
    if (i == utf8.size()) return out;
    const auto& rev = reverse_of(cp).map;
    for (char32_t c : utf8_to_u32(utf8.substr(i))) {
        if (c < 0x80) { out.push_back(static_cast<char>(c)); continue; }
        auto it = rev.find(c);
        if (it == rev.end())
            throw EncodingError(std::string("у знака ") + hex(c) + " нет кода в кодировке " + name_of(cp));
        out.push_back(static_cast<char>(it->second));
    }
    return out;
}

std::string decode(std::string_view bytes, CodePage cp) {
    const char32_t* t = table_of(cp);
    std::u32string u;
    u.reserve(bytes.size());
    for (unsigned char b : bytes) {
        if (b < 0x80) { u.push_back(b); continue; }
        char32_t c = t[b - 0x80];
        if (c == 0) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "0x%02X", b);
            throw EncodingError(std::string("байт ") + buf + " не обозначает никакого знака в кодировке " + name_of(cp));
        }
        u.push_back(c);
    }
    return u32_to_utf8(u);
}

bool representable(std::string_view utf8, CodePage cp) {
    try {
        // Run only for its exception; invalid UTF-8 therefore also counts as not representable.
        encode(utf8, cp);
        return true;
    } catch (const EncodingError&) {
        return false;
    }
}

std::string printable(std::string_view s, CodePage cp) {
    std::string out;
    out.reserve(s.size());
    const auto& rev = reverse_of(cp).map;
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Step step = utf8_step(s, i);
        if (!step.ok) {
            // One mark for each byte that starts no character.
            out += kReplacementChar;
            // Advances a single byte, so a valid character right after a broken lead byte is still
            // kept.
            ++i;
            continue;
        }
        const char32_t c = step.c;
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
        // ASCII is tested apart because the reverse map covers only the upper half.
        const bool held = c < 0x80 || rev.count(c) > 0;
        if (control || !held) out += kReplacementChar;
        else out.append(s.substr(i, step.n));
        i += step.n;
    }
    return out;
}

}  // namespace text
