#pragma once
// The template export file (.wvt): one print template moved between
// databases. A format mark ";", the template record's size as ten digit
// bytes (values 0 to 9) and the record, the variables' size in the same
// form and their records, then the workbook's bytes to the end:
//
//   ';' | N1 (10 digits) | template record (N1 = 204) | N2 (10 digits) |
//   N2 / 400 variable records | workbook
//
// Integers are 32-bit little-endian, the font size a little-endian double;
// strings are a length byte and a fixed room of CP1251 characters. Read
// refuses every file whose sizes, counts or length bytes do not hold, before
// anything is written anywhere.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace printing::template_file {

inline constexpr char kMark = ';';
inline constexpr std::size_t kFormSize = 204;
inline constexpr std::size_t kVariableSize = 400;

// A file that is not a template export of this version, with the message
// for the user.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kNewerText =
    "Загружаемая Форма печати экспортирована из программы с более высокой версией чем Ваша. Обновите свою программу "
    "до версии экспортёра !";
inline constexpr const char* kOlderText =
    "Загружаемая Форма печати экспортирована из программы с более низкой версией чем Ваша. Попросите экспортёра чтоб "
    "обновил свою версию программы !";
inline constexpr const char* kDamagedText = "Файл не является шаблоном печати или повреждён: ";

// Texts are program text (UTF-8); in the file they are CP1251, cut to
// their room.
struct FormRecord {
    std::int32_t kodSpiska = 0;
    std::string name, headYX, tailYX, startLine, endLine;
    std::int32_t setka = 0, defaul = 0, zoom = 0;
    friend bool operator==(const FormRecord&, const FormRecord&) = default;
};

struct VariableRecord {
    std::string namevar;
    std::int32_t myFontCopy = 0, enabled = 0, location = 0;
    std::string name, xStart, xEnd;
    std::int32_t wrapp = 0, mergee = 0, myAlignment = 0, alignment = 0;
    std::string textAfter, textBefore, textStatic;
    std::int32_t myFont = 0;
    std::string fontName;
    double fontSize = 0;
    std::int32_t fontBold = 0, fontItalic = 0, fontUnderline = 0, staticType = 0, setka = 0;
    friend bool operator==(const VariableRecord&, const VariableRecord&) = default;
};

struct TemplateFile {
    FormRecord form;
    std::vector<VariableRecord> variables;
    std::string workbook;
    friend bool operator==(const TemplateFile&, const TemplateFile&) = default;
};

// The file's bytes. Texts too long for their room are cut (whole
// characters); a text with a character outside CP1251 throws
// text::EncodingError.
std::string Write(const TemplateFile& file);
// Throws FormatError.
TemplateFile Read(std::string_view bytes);

}  // namespace printing::template_file
