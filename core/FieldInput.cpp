/*
 * Reads edits with checks and puts failures into Russian for the user. Column lengths are stored
 * once as a whole map, BindToColumn copies them into the edits as MaxLength, and TextOf later
 * measures the text against that same limit. Bad input leaves the reading functions as an
 * InputError naming the field, while UserMessage translates exceptions that come from files,
 * conversions, memory and the database. The lengths must be set before edits are bound, or the
 * binding changes nothing.
 */
#include "core/FieldInput.h"

#include <cerrno>
#include <new>
#include <regex>

#include "core/Amounts.h"
#include "platform/db/error.h"
#include "platform/shell/files.h"
#include "platform/text/format.h"

namespace core::forms {

namespace {

// A static inside a function is built at first use, so the map exists whichever caller comes
// first.
std::map<std::string, int>& lengths() {
    static std::map<std::string, int> m;
    return m;
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx: "Чай" has
// six bytes and gives 3.
int characters(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// 0 stands for no limit, both for other kinds of control and in the test that TextOf makes.
int maxLengthOf(const ui::Control& c) {
    if (auto* e = dynamic_cast<const ui::Edit*>(&c)) return e->MaxLength();
    if (auto* b = dynamic_cast<const ui::ComboBox*>(&c)) return b->MaxLength();
    return 0;
}

std::string trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

std::string TextOf(const ui::Control& edit, const std::string& field) {
    const std::string& t = edit.Text();
    const int max = maxLengthOf(edit), n = characters(t);
    if (max > 0 && n > max)
        throw InputError("Поле «" + field + "» вмещает не больше " + std::to_string(max) + " символов, а введено " +
                         std::to_string(n) + ". Сократите текст.");
    return t;
}

std::int32_t IntOf(const ui::Control& edit, const std::string& field) {
    const std::string t = trimmed(edit.Text());
    if (t.empty()) throw InputError("Поле «" + field + "» не заполнено: введите целое число.");
    std::int32_t v = 0;
    if (text::try_str_to_int32(t, v)) return v;
    // Reached when the conversion failed, to tell a number out of range from other text.
    // "3000000000" is digits throughout but above 2147483647, so it is called too large; a lone
    // "-" has nothing after its sign and gets the general message.
    const std::size_t digits = t[0] == '-' || t[0] == '+' ? 1 : 0;
    if (t.size() > digits && t.find_first_not_of("0123456789", digits) == std::string::npos)
        throw InputError("В поле «" + field + "» слишком большое число: «" + t + "».");
    throw InputError("В поле «" + field + "» должно быть целое число, а введено «" + edit.Text() + "».");
}

double FloatOf(const ui::Control& edit, const std::string& field) {
    const std::string t = trimmed(edit.Text());
    if (t.empty()) throw InputError("Поле «" + field + "» не заполнено: введите число.");
    double v = 0;
    // The separator is unified first: where the system uses a comma, "12.5" is converted as
    // "12,5". The error message still quotes the text as typed.
    if (!text::try_str_to_float(core::TypedNumber(t), v))
        throw InputError("В поле «" + field + "» должно быть число, а введено «" + edit.Text() + "».");
    return v;
}

namespace {

std::string FileMessage(const shell::FileError& e) {
    using D = shell::FileError::Doing;
    const char* doing = e.doing() == D::Reading        ? "прочитать файл"
                        : e.doing() == D::MakingFolder ? "создать папку"
                        : e.doing() == D::Writing      ? "записать файл"
                                                       : "обработать файл";
    return std::string("Не удалось ") + doing + " \"" + e.path().string() + "\": " + shell::ErrnoReason(e.error()) + ".";
}

}  // namespace

// An empty result means there is no wording here for this exception, so the caller must provide
// for that case. A FileError with error number 0 has no system reason to name and goes on to the
// later tests.
std::string UserMessage(const std::exception& e) {
    // A named copy is required: the smatch objects below keep iterators into this string, so it
    // must outlive them.
    const std::string what = e.what();
    if (const auto* file = dynamic_cast<const shell::FileError*>(&e); file && file->error() != 0) return FileMessage(*file);
    if (dynamic_cast<const text::ConvertError*>(&e)) {
        // "'<input>' is not a valid <kind>"
        static const std::regex form("^'(.*)' is not a valid (.*?)( value)?$");
        std::smatch m;
        if (!std::regex_match(what, m, form)) return "Введено неверное значение.";
        // The kind is matched as short as possible, which leaves a closing " value" to the
        // optional group: "integer value" gives "integer".
        const std::string kind = m[2];
        // The date test precedes the time test, so a kind holding both words is reported as a
        // date.
        const std::string expected = kind == "integer"                ? "целое число"
                                     : kind == "floating point"       ? "число"
                                     : kind.find("date") != kind.npos ? "дата"
                                     : kind.find("time") != kind.npos ? "время"
                                                                      : "другое значение";
        return m[1].length() == 0 ? "Поле не заполнено: нужно " + expected + "."
                                  : "Введено «" + m[1].str() + "», а нужно " + expected + ".";
    }
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return "Не хватает памяти: действие не выполнено. Закройте ненужные программы и повторите его.";
    if (dynamic_cast<const db::Error*>(&e) && what.find("string right truncation") != std::string::npos) {
        static const std::regex lengths("expected length (\\d+), actual (\\d+)");
        std::smatch m;
        // The first number is the limit and the second the actual length; a message without them
        // gets the general text below.
        if (std::regex_search(what, m, lengths))
            return "Текст длиннее, чем вмещает поле базы данных: не больше " + m[1].str() + " символов, а введено " +
                   m[2].str() + ". Сократите текст.";
        return "Текст длиннее, чем вмещает поле базы данных. Сократите текст.";
    }
    return {};
}

void SetColumnLengths(std::map<std::string, int> m) { lengths() = std::move(m); }

int ColumnLength(const std::string& table, const std::string& column) {
    auto it = lengths().find(table + "." + column);
    // 0 marks an unknown column. The lookup is case-sensitive and uses the "TABLE.COLUMN" form in
    // which ApplyColumnLengths builds its keys.
    return it == lengths().end() ? 0 : it->second;
}

void BindToColumn(ui::Control& edit, const std::string& table, const std::string& column) {
    const int n = ColumnLength(table, column);
    // Without a known length the edit keeps the MaxLength it already has.
    if (n <= 0) return;
    if (auto* e = dynamic_cast<ui::Edit*>(&edit)) e->MaxLength(n);
    if (auto* b = dynamic_cast<ui::ComboBox*>(&edit)) b->MaxLength(n);
}

}  // namespace core::forms
