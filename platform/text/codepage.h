#pragma once
// Conversion between the program's UTF-8 text and the single-byte code pages
// spoken by the database (CP1251), text files (CP1251) and receipt printers
// (CP866).

#include <stdexcept>
#include <string>
#include <string_view>

namespace text {

enum class CodePage { Cp1251, Cp866 };

// A character that the target code page cannot hold, or input that is not
// valid UTF-8. Never replaced silently by '?'.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string encode(std::string_view utf8, CodePage cp);   // throws EncodingError
std::string decode(std::string_view bytes, CodePage cp);  // throws EncodingError on an unassigned byte

inline std::string to_cp1251(std::string_view utf8) { return encode(utf8, CodePage::Cp1251); }
inline std::string from_cp1251(std::string_view b) { return decode(b, CodePage::Cp1251); }
inline std::string to_cp866(std::string_view utf8) { return encode(utf8, CodePage::Cp866); }
inline std::string from_cp866(std::string_view b) { return decode(b, CodePage::Cp866); }

// True when every character of utf8 has a code in cp.
bool representable(std::string_view utf8, CodePage cp);

// What printable puts in place of a character it cannot keep.
inline constexpr char kReplacementChar = '?';
// A name as it can always be stored in cp and shown on one line (a
// computer's name, a folder): each character cp lacks, each control
// character (C0 with the line breaks and the tab, DEL, C1) and each byte
// that is not part of valid UTF-8 becomes kReplacementChar; the rest is
// kept byte for byte. One character in gives one out, so cutting the name
// to n characters before or after gives the same. For names only: a text
// the user typed is refused where it does not fit, never changed.
std::string printable(std::string_view text, CodePage cp = CodePage::Cp1251);

// UTF-8 helpers shared by the layers that count characters, not bytes.
std::u32string utf8_to_u32(std::string_view utf8);  // throws EncodingError
std::string u32_to_utf8(std::u32string_view s);
std::size_t utf8_length(std::string_view utf8);      // characters
// The first max_chars characters of utf8 (whole characters only).
std::string utf8_prefix(std::string_view utf8, std::size_t max_chars);

}  // namespace text
