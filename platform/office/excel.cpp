/*
 * Offers a spreadsheet application in Excel's object model and carries it out on office documents
 * reached through Office and Document. Scripts start at Application, go through workbooks and
 * sheets to ranges, and from there to fonts, fills and borders; these objects hold little more
 * than a position, while a shared State and Book hold what must be remembered. Each class lists
 * its members in describe, whose handlers turn Excel's 1-based numbers, colours and units into the
 * document's own and back. Access normally passes through doc() or check_open, so a closed
 * workbook is refused before its document is touched. Positions inside are 0-based and inclusive,
 * and remembered borders must be dropped or cleared whenever cells or sheets shift.
 */
#include "platform/office/excel.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>
#include <unistd.h>

#include "platform/office/cell_ref.h"
#include "platform/office/objects.h"
#include "platform/office/messages.h"
#include "platform/office/properties.h"

namespace office::objects {

namespace {

using automation::Arity;
using automation::make_object;
using automation::Members;
using automation::VarType;
using automation::Threading;
namespace uc = uno_const;

// ---------------------------------------------------------------------------------
// Colours: Excel keeps 0x00BBGGRR, LibreOffice 0x00RRGGBB; ColorIndex is
// Excel's default palette of 56.

constexpr std::array<std::int32_t, 56> kPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// The swap is its own inverse, so it serves both directions: Excel's 0x0000FF, red, becomes
// 0xFF0000, and the same call turns that back. The mask drops everything above 24 bits, so the
// result is never negative and cannot be mistaken for the -1 that stands for "no colour".
std::int32_t swap_rb(std::int64_t c) {
    auto v = static_cast<std::uint32_t>(c) & 0xFFFFFF;
    return static_cast<std::int32_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

// Takes Excel's 1-based index: 3 reads kPalette[2], 0xFF0000. The special values for none and
// automatic are not handled here, so callers must sort them out first or they are refused as out
// of range.
std::int32_t palette_color(int index) {
    if (index < 1 || index > 56) fail("Неверный индекс цвета " + std::to_string(index));
    return kPalette[index - 1];
}

// Finds the nearest palette entry by squared distance over red, green and blue, so a colour
// outside the palette still gets an index from 1 to 56.
int palette_index(std::int32_t rgb) {
    int best = 1;
    long best_d = -1;
    for (int i = 0; i < 56; ++i) {
        long dr = ((kPalette[i] >> 16) & 0xFF) - ((rgb >> 16) & 0xFF);
        long dg = ((kPalette[i] >> 8) & 0xFF) - ((rgb >> 8) & 0xFF);
        long db = (kPalette[i] & 0xFF) - (rgb & 0xFF);
        long d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the first of equal entries. The palette holds some colours
        // twice: 0x0000FF stands at 5 and at 32, and is reported as 5, so an index that was set
        // may read back as its lower twin.
        if (best_d < 0 || d < best_d) best_d = d, best = i + 1;
    }
    return best;
}

// ---------------------------------------------------------------------------------
// Files: Excel takes paths, the office program URLs.

std::string absolute_path(const std::string& path) {
    // An empty path must stop here; joined to the current directory it would name the directory
    // itself.
    if (path.empty()) fail("Не указано имя файла");
    std::filesystem::path p(path);
    // The cleaning works on the text alone, so the file need not exist yet, which SaveAs relies
    // on. Relative paths depend on the process's current directory at the time of the call.
    return p.is_absolute() ? p.lexically_normal().string() : (std::filesystem::current_path() / p).lexically_normal().string();
}

// Escapes the absolute path byte by byte, so a space becomes %20 and a two-byte UTF-8 letter
// becomes two escapes. Slashes stay as they are because they separate the parts of the URL.
std::string path_url(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    // The unsigned type matters: a negative char would be out of range for isalnum and would give
    // a negative index into hex.
    for (unsigned char c : absolute_path(path)) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            url += static_cast<char>(c);
        else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// The result keeps its dot, so "REPORT.XLSX" gives ".xlsx", and a name without an extension gives
// an empty string.
std::string lower_ext(const std::string& path) {
    std::string e = std::filesystem::path(path).extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

// The filter for SaveAs: by Excel's FileFormat when given, else by extension.
std::string filter_for(const std::string& path, const Variant& format) {
    // An argument left out and an Empty value both mean "go by the extension"; Save and SaveCopyAs
    // pass Variant() for that purpose.
    if (format.type() != VarType::Empty && !format.is_missing()) {
        // A given format wins over the extension: 51 with a name ending in ".xls" still writes the
        // 2007 XML filter. The path is not changed to match.
        switch (int_arg(format, "FileFormat")) {
            case 56: case -4143: case 43: return "MS Excel 97";
            case 51: return "Calc MS Excel 2007 XML";
            case 60: return "calc8";
            case 6: case 62: return "Text - txt - csv (StarCalc)";
            default: fail("Формат файла не поддерживается: " + messages::quoted(format.to_string()));
        }
    }
    // An unknown or absent extension ends in the "MS Excel 97" filter, as ".xls" does, so this
    // path never fails.
    std::string e = lower_ext(path);
    if (e == ".xlsx") return "Calc MS Excel 2007 XML";
    if (e == ".ods") return "calc8";
    if (e == ".csv") return "Text - txt - csv (StarCalc)";
    return "MS Excel 97";
}

// ---------------------------------------------------------------------------------
// The state of one application.

struct Line {
    // An absent line is kept as a plain Line{} with the defaults below. Absent lines therefore
    // compare alike when change_border groups cells by their line.
    bool present = false;
    int style = xl::continuous;
    int weight = xl::thin;
    std::int32_t color = 0;  // RGB
};

// One open workbook. State::books and the objects handed to scripts own it together, so a script
// may still hold a Book after it was closed; the closed flag tells such objects to refuse.
struct Book {
    std::shared_ptr<Document> doc;
    std::string path;  // empty for a new workbook
    std::string name;
    // A 0-based position, not a sheet id, so inserting a sheet has to set it anew.
    int active_sheet = 0;
    // Sheets keep their identity when others are added before them: a
    // worksheet object names its sheet by id.
    std::vector<int> sheet_ids;
    // Counts up and is not wound back, so an id is not given out twice within a book and a stale
    // worksheet object cannot come to mean another sheet.
    int next_sheet_id = 0;
    // Gives ids to sheets not yet known, taking them to stand at the end. Code that inserts a
    // sheet elsewhere must call this before the insertion and then put the new id in its place
    // itself, as Sheets.Add does.
    void know_sheets() {
        for (int n = doc->sheet_count(); static_cast<int>(sheet_ids.size()) < n;) sheet_ids.push_back(next_sheet_id++);
    }
    // Takes a 0-based position. An index beyond the known sheets makes at() throw
    // std::out_of_range rather than the script error that fail gives, so callers check the range
    // first.
    int sheet_id(int index) {
        know_sheets();
        return sheet_ids.at(static_cast<std::size_t>(index));
    }
    // The way back from id to present position. With ids {0, 1, 2} and a sheet inserted at
    // position 1 the list is {0, 3, 1, 2}, so id 1 is now found at position 2. An id no longer in
    // the list is reported as a deleted sheet.
    int index_of(int id) {
        know_sheets();
        auto it = std::find(sheet_ids.begin(), sheet_ids.end(), id);
        if (it == sheet_ids.end()) throw automation::Error(automation::hr::DISP_E_EXCEPTION, "Лист удалён");
        return static_cast<int>(it - sheet_ids.begin());
    }
    // The key is the sheet's position and not its id, which is why Sheets.Add clears the map.
    std::map<int, Range> selection;  // by sheet; A1 when absent
    // The borders this application drew, per cell and side (left, right,
    // top, bottom, two diagonals): Excel changes one aspect of a line and
    // keeps the others, which needs the line as it is.
    std::map<std::tuple<int, int, int>, std::array<Line, 6>> borders;
    // Set before the document's close is called, so that the book counts as closed even if that
    // call throws.
    bool closed = false;
};
using BookPtr = std::shared_ptr<Book>;

// Application creates one State and every object made from it shares it through StatePtr. It
// therefore lives until the last workbook, sheet, range or format object is released, not merely
// until the Application object goes.
struct State {
    explicit State(Office& o) : office(o) {}
    // Only a reference: the Office must outlive every object that still holds this State.
    Office& office;
    bool display_alerts = true;
    bool visible = false;
    bool screen_updating = true;
    std::vector<BookPtr> books;
    // Weak, so that being active does not keep a book alive. Each reader has to lock it and handle
    // the empty case, which means that there is no active workbook.
    std::weak_ptr<Book> active;
    // Stays empty until a script names a printer, through ActivePrinter or PrintOut; while it is
    // empty the document's own printer is used.
    std::string active_printer;
    // The number in the name of the next new workbook. It goes on rising when books are closed, so
    // names do not repeat within one application.
    int next_number = 1;
    // Remembers where the cells are, not what they hold: a later Paste takes the contents that the
    // range has at that moment.
    struct Clip {
        std::weak_ptr<Book> book;
        Range range;
        bool cut = false;
    };
    std::optional<Clip> clip;

    ~State() {
        // An application nobody refers to: its hidden workbooks can never be
        // reached again.
        if (!visible)
            for (auto& b : books)
                if (!b->closed) {
                    // A shown application is left out by the test above, because its windows are
                    // still there for the user after the script has let go.
                    b->closed = true;
                    // A destructor that lets an exception out ends the process, so a failure to
                    // close one book is dropped and the loop goes on to the next.
                    try {
                        b->doc->close();
                    } catch (...) {
                    }
                }
    }
};
using StatePtr = std::shared_ptr<State>;

// Two tests, because a document can also end without passing through Workbook.Close; the flag
// alone would miss that.
void check_open(const Book& b) {
    if (b.closed || b.doc->closed()) fail("Книга закрыта");
}

// Turns a script's sheet argument into a 0-based position. A string is taken as a name even if it
// looks like a number: "2" looks for a sheet called 2, while the number 2 gives position 1.
int sheet_index(Book& b, const Variant& which) {
    check_open(b);
    int count = b.doc->sheet_count();
    if (which.type() == VarType::String) {
        // Both sides are folded the same way before comparing, so names match by their folded form
        // and not byte for byte.
        std::string name = registry::fold_name(which.to_string());
        for (int i = 0; i < count; ++i)
            if (registry::fold_name(b.doc->sheet_name(i)) == name) return i;
        fail("Нет листа " + messages::quoted(which.to_string()));
    }
    int i = int_arg(which, "номер листа");
    if (i < 1 || i > count) fail("Индекс вне диапазона: лист " + std::to_string(i));
    return i - 1;
}

// The order inside Range is sheet, first column, first row, last column, last row, with both ends
// included; hence the -1 on the limits.
Range whole_sheet(Book& b, int sheet) { return {sheet, 0, 0, b.doc->column_limit() - 1, b.doc->row_limit() - 1}; }

// A sheet where nothing was selected yet answers with A1 and leaves the map as it was.
Range selection_of(Book& b, int sheet) {
    auto it = b.selection.find(sheet);
    return it == b.selection.end() ? Range{sheet, 0, 0, 0, 0} : it->second;
}

// Drops what is remembered about a sheet's borders, after which border_now asks the document
// again. It has to follow any step that moves cells, since the records are kept by position and
// would describe the wrong cells.
void forget_borders(Book& b, int sheet) {
    for (auto it = b.borders.begin(); it != b.borders.end();)
        it = std::get<0>(it->first) == sheet ? b.borders.erase(it) : std::next(it);
}

// A value written as Excel takes it: "=..." a formula, a number in the
// workstation's format a number, "'..." always text.
bool parse_number(const std::string& s, double& out) {
    // Spaces at both ends are ignored, but one inside the text makes it no number: " 12 " is 12,
    // "1 000" stays text.
    std::string t = s;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    t = t.substr(i);
    if (t.empty()) return false;
    // Only the workstation's separator is accepted. With a comma set, "1,5" becomes 1.5 while
    // "1.5" stays text.
    char sep = automation::decimal_separator();
    // The text is rebuilt with "." and "e", the form strtod reads under the C numeric locale.
    // Letting through only known characters also keeps out what strtod would take by itself, such
    // as "inf", "nan" or hexadecimal numbers.
    std::string c;
    bool digits = false;
    for (std::size_t k = 0; k < t.size(); ++k) {
        char ch = t[k];
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            digits = true;
            c += ch;
        } else if (ch == sep) {
            // Repeated separators are not caught here. With a comma set, "1,2,3" becomes "1.2.3",
            // where strtod stops at the second point and the end test below refuses it.
            c += '.';
        } else if ((ch == '-' || ch == '+') && (k == 0 || t[k - 1] == 'e' || t[k - 1] == 'E')) {
            // A sign may stand first or right after the exponent letter, so "-5" and "1e-3" are
            // numbers but "1-2" is not.
            c += ch;
        } else if ((ch == 'e' || ch == 'E') && digits) {
            // Digits must come before the exponent, so "e5" stays text. "5e" gets past here, but
            // strtod stops before the letter and the end test refuses it.
            c += 'e';
        } else {
            return false;
        }
    }
    if (!digits) return false;
    char* end = nullptr;
    out = std::strtod(c.c_str(), &end);
    // The whole text must have been used, and an overflow such as "1e999" is infinite and thus
    // refused; write_value then stores it as text.
    return end && *end == '\0' && std::isfinite(out);
}

// Excel separates function arguments with ",", the office program's API with ";".
std::string api_formula(const std::string& f) {
    // Commas inside quoted text must survive: =IF(A1,"a,b",2) becomes =IF(A1;"a,b";2). A doubled
    // quote inside a string flips the flag twice and so leaves it right.
    std::string out;
    bool quoted = false;
    for (char ch : f) {
        if (ch == '"') quoted = !quoted;
        out += (!quoted && ch == ',') ? ';' : ch;
    }
    return out;
}

// The way back for reading, with the same care for quoted text: =SUM(A1;B2) is shown as
// =SUM(A1,B2), while a semicolon inside quotes stays.
std::string excel_formula(const std::string& f) {
    std::string out;
    bool quoted = false;
    for (char ch : f) {
        if (ch == '"') quoted = !quoted;
        out += (!quoted && ch == ';') ? ',' : ch;
    }
    return out;
}

// The single way by which values enter cells, used for Value, Value2 and Formula alike. The type
// of the value decides first, and for strings the first character, so the order of the tests below
// is part of the behaviour.
void write_value(Book& b, const Address& a, const Variant& v) {
    Document& d = *b.doc;
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Null:
            d.set_text(a, "");
            return;
        case VarType::String: {
            // The apostrophe is tested before anything else and is not stored: "'007" becomes the
            // text 007, whereas "007" would pass parse_number and become 7. A string starting with
            // "=" never reaches the number test.
            std::string s = v.to_string();
            double n = 0;
            if (!s.empty() && s[0] == '\'')
                d.set_text(a, s.substr(1));
            else if (!s.empty() && s[0] == '=')
                d.set_formula(a, api_formula(s));
            else if (parse_number(s, n))
                d.set_number(a, n);
            else
                d.set_text(a, s);
            return;
        }
        case VarType::Date: {
            // A date is stored as its day number, and the format makes it show as a date. A
            // fraction means there is a time of day: 45000.5 differs from its floor 45000, so a
            // format with time is asked for.
            double days = v.to_date().days;
            d.set_number(a, days);
            d.set_property(cell_range(a), "NumberFormat", std::int64_t{d.date_format(days != std::floor(days))});
            return;
        }
        case VarType::Bool:
            // The cell holds 1 or 0, and the BOOLEAN format is what makes it show as a truth
            // value, so both calls are needed.
            d.set_number(a, v.to_bool() ? 1.0 : 0.0);
            d.set_property(cell_range(a), "NumberFormat", std::int64_t{d.number_format("BOOLEAN")});
            return;
        case VarType::Object:
            // An object that can be turned into a string is written as that string, with the usual
            // reading of "=", "'" and numbers; another one empties the cell. The call goes only
            // one level deep, since the new value is a String or Empty.
            write_value(b, a, v.converted(VarType::String).type() == VarType::String ? Variant(v.to_string()) : Variant());
            return;
        default:
            d.set_number(a, v.to_double());
    }
}

// The counterpart of write_value. The kind of cell content picks the type, and a formula yields
// its result here; its text is had from ExcelRange::formula.
Variant read_value(Book& b, const Address& a) {
    CellContent c = b.doc->cell(a);
    switch (c.kind) {
        case CellContent::Kind::Empty: return Variant();
        case CellContent::Kind::Text: return Variant(c.text);
        case CellContent::Kind::Formula:
            if (c.text_result) return Variant(c.text);
            // A formula without a text result has a numeric one and is treated as a number from
            // here on, including the date test.
            [[fallthrough]];
        case CellContent::Kind::Number:
            // Whether a number is a date is told by the cell content's own flag, so the same
            // stored number can come back as a date or as a plain number.
            if (c.is_date) return Variant(text::DateTime{c.number});
            return Variant(c.number);
    }
    return Variant();
}

// ---------------------------------------------------------------------------------
// Borders.

enum class Aspect { LineStyle, Weight, Color, ColorIndex };

// Works out the line after one aspect was set and leaves the others as they were. An absent line
// starts out continuous, thin and black: setting only Weight to medium on a bare side gives a
// continuous, medium, black line.
Line changed(Line old, Aspect aspect, const Variant& v) {
    Line out = old.present ? old : Line{true, xl::continuous, xl::thin, 0};
    out.present = true;
    switch (aspect) {
        case Aspect::LineStyle: {
            int s = int_arg(v, "LineStyle");
            // Removing a line also forgets its weight and colour, so a line drawn there later
            // starts from the defaults again.
            if (s == xl::none) return Line{};
            if (s != xl::continuous && s != xl::dash && s != xl::dot && s != xl::double_line && s != xl::dash_dot &&
                s != xl::dash_dot_dot && s != xl::slant_dash_dot)
                fail("Неверное значение \"LineStyle\": " + std::to_string(s));
            out.style = s;
            return out;
        }
        case Aspect::Weight: {
            int w = int_arg(v, "Weight");
            if (w != xl::hairline && w != xl::thin && w != xl::medium && w != xl::thick)
                fail("Неверное значение \"Weight\": " + std::to_string(w));
            out.weight = w;
            return out;
        }
        case Aspect::Color:
            // Scripts give Excel's byte order, while Line keeps RGB, so the swap belongs here and
            // again in aspect_value.
            out.color = swap_rb(static_cast<std::int64_t>(v.to_double()));
            return out;
        case Aspect::ColorIndex: {
            int i = int_arg(v, "ColorIndex");
            if (i == xl::none) return Line{};
            // Automatic and 0 both mean black here; other values must be a palette index from 1 to
            // 56.
            out.color = (i == xl::automatic || i == 0) ? 0 : palette_color(i);
            return out;
        }
    }
    return out;
}

// Translates a Line into the office program's border structure. An absent line is the structure as
// created, with no width filled in.
Value line_struct(const Line& l) {
    Struct s = make_struct("com.sun.star.table.BorderLine2");
    if (!l.present) return s;
    // Widths are in hundredths of a millimetre. A weight that is none of the three tested, which
    // means thin, gets 26.
    int w = l.weight == xl::hairline ? 2 : l.weight == xl::medium ? 53 : l.weight == xl::thick ? 79 : 26;
    int style = uc::line_solid;
    switch (l.style) {
        case xl::dash: style = uc::line_dashed; break;
        case xl::dot: style = uc::line_dotted; break;
        case xl::double_line: style = uc::line_double; break;
        case xl::dash_dot: case xl::slant_dash_dot: style = uc::line_dash_dot; break;
        case xl::dash_dot_dot: style = uc::line_dash_dot_dot; break;
        default: break;
    }
    *s.field("Color") = std::int64_t{l.color};
    *s.field("OuterLineWidth") = std::int64_t{w};
    *s.field("LineStyle") = std::int64_t{style};
    *s.field("LineWidth") = std::int64_t{style == uc::line_double ? 3 * w : w};
    // A double line consists of two strokes with a gap, each as wide as the single line would be.
    // A thin one has 26 for each part and a LineWidth of 78 in total.
    if (style == uc::line_double) {
        *s.field("InnerLineWidth") = std::int64_t{w};
        *s.field("LineDistance") = std::int64_t{w};
    }
    return s;
}

// Reads a border the application has not recorded, for instance one that came with the opened
// file. Anything that is not a structure, or has no width, counts as no line.
Line line_of(const Value& v) {
    Line l;
    if (!v.is_struct()) return l;
    const Struct& s = v.as_struct();
    // A field the structure does not have reads as 0, so both the older and the newer set of width
    // fields can be handled below.
    auto f = [&](const char* n) { const Value* x = s.field(n); return x ? x->as_int() : 0; };
    // The width may be given as one total or as its parts, so the larger of the two is taken.
    std::int64_t width = std::max(f("LineWidth"), f("OuterLineWidth") + f("InnerLineWidth") + f("LineDistance"));
    if (width <= 0) return l;
    l.present = true;
    l.color = static_cast<std::int32_t>(f("Color"));
    // The bands lie around the widths that line_struct writes for single lines: 2, 26, 53 and 79
    // fall into up to 10, up to 35, up to 60 and above. Change the two functions together.
    l.weight = width <= 10 ? xl::hairline : width <= 35 ? xl::thin : width <= 60 ? xl::medium : xl::thick;
    switch (f("LineStyle")) {
        case uc::line_dashed: l.style = xl::dash; break;
        case uc::line_dotted: l.style = xl::dot; break;
        case uc::line_double: l.style = xl::double_line; break;
        // The slanted style is drawn as this one too, so after its record is dropped it reads back
        // as a plain dash-dot line.
        case uc::line_dash_dot: l.style = xl::dash_dot; break;
        case uc::line_dash_dot_dot: l.style = xl::dash_dot_dot; break;
        default: l.style = xl::continuous;
    }
    return l;
}

// Indexed by Side, as are the six lines kept for a cell in Book::borders. The names here and the
// enumerators below must stay in the same order.
const char* const kSideProperty[6] = {"LeftBorder2", "RightBorder2", "TopBorder2", "BottomBorder2", "DiagonalTLBR2",
                                      "DiagonalBLTR2"};
enum Side { kLeft, kRight, kTop, kBottom, kDiagDown, kDiagUp };

// The cells and side that one border of a range stands for.
struct Part {
    // A Part says that the given side of each cell in this rectangle belongs to the border.
    Range cells;
    Side side;
};

// Turns a border index into the cell sides to draw. The first part also matters for reading,
// because Border asks only for that one.
std::vector<Part> parts_of(const Range& r, int index) {
    // Takes column before row, in the order of Range, and keeps the sheet of the range.
    auto sub = [&](int c1, int r1, int c2, int r2) { return Range{r.sheet, c1, r1, c2, r2}; };
    std::vector<Part> out;
    switch (index) {
        // Borders(1) to (4): that side of every cell of the range.
        case 1: out.push_back({r, kLeft}); break;
        case 2: out.push_back({r, kRight}); break;
        case 3: out.push_back({r, kTop}); break;
        case 4: out.push_back({r, kBottom}); break;
        case xl::diagonal_down: out.push_back({r, kDiagDown}); break;
        case xl::diagonal_up: out.push_back({r, kDiagUp}); break;
        // An outer edge concerns only the cells along it. For B2:D5 the left edge is the left side
        // of B2:B5, not of the other columns.
        case xl::edge_left: out.push_back({sub(r.col1, r.row1, r.col1, r.row2), kLeft}); break;
        case xl::edge_right: out.push_back({sub(r.col2, r.row1, r.col2, r.row2), kRight}); break;
        case xl::edge_top: out.push_back({sub(r.col1, r.row1, r.col2, r.row1), kTop}); break;
        case xl::edge_bottom: out.push_back({sub(r.col1, r.row2, r.col2, r.row2), kBottom}); break;
        case xl::inside_vertical:
            // An inner line lies between two cells and is set on both, so that neither keeps an
            // old line there. For B to D these are the left sides of C and D and the right sides
            // of B and C. A single column has no inner line, and the empty list then makes a write
            // do nothing.
            if (r.col2 > r.col1) {
                out.push_back({sub(r.col1 + 1, r.row1, r.col2, r.row2), kLeft});
                out.push_back({sub(r.col1, r.row1, r.col2 - 1, r.row2), kRight});
            }
            break;
        case xl::inside_horizontal:
            // The same for rows: the top of each row but the first and the bottom of each row but
            // the last.
            if (r.row2 > r.row1) {
                out.push_back({sub(r.col1, r.row1 + 1, r.col2, r.row2), kTop});
                out.push_back({sub(r.col1, r.row1, r.col2, r.row2 - 1), kBottom});
            }
            break;
        default:
            // Callers also use this function just for this refusal, so that a wrong index fails
            // when the border is asked for and not later when it is used.
            fail("Неверный индекс границы " + std::to_string(index));
    }
    return out;
}

// The four edges and two inner lines of the range: every side of every cell.
std::vector<Part> all_parts(const Range& r) { return {{r, kLeft}, {r, kRight}, {r, kTop}, {r, kBottom}}; }

constexpr long kShadowLimit = 20000;  // cells; larger ranges are drawn without what was there

// Widened before multiplying: 16384 columns by 1048576 rows give 17179869184 cells, which does not
// fit a 32-bit int.
long cell_count(const Range& r) { return static_cast<long>(r.columns()) * r.rows(); }

// Applies one aspect to all parts, working from the remembered lines and updating both the record
// and the document. An unusable value makes changed throw before anything is sent to the document.
void change_border(Book& b, const std::vector<Part>& parts, Aspect aspect, const Variant& v) {
    check_open(b);
    for (const Part& p : parts) {
        if (cell_count(p.cells) > kShadowLimit) {
            // For a large part only cells that already have a record are updated. Making new
            // records for a whole sheet would cost far too much, and cells without one are read
            // from the document anyway.
            for (auto it = b.borders.begin(); it != b.borders.end();) {
                auto [sheet, row, col] = it->first;
                bool inside = sheet == p.cells.sheet && row >= p.cells.row1 && row <= p.cells.row2 &&
                              col >= p.cells.col1 && col <= p.cells.col2;
                // Starts from an empty line and not from the old one, to agree with what the
                // single call below draws over the whole part.
                if (inside) it->second[p.side] = changed(Line{}, aspect, v);
                ++it;
            }
            b.doc->set_property(p.cells, kSideProperty[p.side], line_struct(changed(Line{}, aspect, v)));
            continue;
        }
        // Cells whose line ends up alike are sent together.
        std::map<std::tuple<bool, int, int, std::int32_t>, std::vector<Address>> groups;
        // Goes through the cells one by one, since each may have had a different line and each
        // must keep the aspects that are not being set.
        for (int row = p.cells.row1; row <= p.cells.row2; ++row)
            for (int col = p.cells.col1; col <= p.cells.col2; ++col) {
                // Mind the order: the key is sheet, row, column, while Address and Range put the
                // column first. Swapping them compiles without complaint.
                auto& edges = b.borders[{p.cells.sheet, row, col}];
                edges[p.side] = changed(edges[p.side], aspect, v);
                const Line& l = edges[p.side];
                groups[{l.present, l.style, l.weight, l.color}].push_back({p.cells.sheet, col, row});
            }
        // When all cells end with the same line, one call covers the part, and the first cell's
        // line can stand for the rest. This is the usual case and saves a call per cell.
        if (groups.size() == 1) {
            const Line& l = b.borders[{p.cells.sheet, p.cells.row1, p.cells.col1}][p.side];
            b.doc->set_property(p.cells, kSideProperty[p.side], line_struct(l));
        } else {
            // With mixed results each cell is sent by itself. If two neighbours were red and blue
            // and Weight is set, both get the new weight and keep their colours.
            for (const auto& [key, cells] : groups)
                for (const Address& a : cells)
                    b.doc->set_property(cell_range(a), kSideProperty[p.side],
                                        line_struct(b.borders[{a.sheet, a.row, a.col}][p.side]));
        }
    }
}

// Answers for the part's first cell alone, even if the others differ. The record comes before the
// document because it holds the exact style and weight that were set, which the drawn line may
// only approximate.
Line border_now(Book& b, const Part& p) {
    check_open(b);
    auto it = b.borders.find({p.cells.sheet, p.cells.row1, p.cells.col1});
    if (it != b.borders.end()) return it->second[p.side];
    return line_of(b.doc->property(cell_range(p.cells.start()), kSideProperty[p.side]));
}

// An absent line still has to answer each question: style and colour index say none, weight says
// thin and colour gives 0, the default of Line.
Variant aspect_value(const Line& l, Aspect aspect) {
    switch (aspect) {
        case Aspect::LineStyle: return l.present ? l.style : xl::none;
        case Aspect::Weight: return l.present ? l.weight : xl::thin;
        case Aspect::Color: return static_cast<double>(swap_rb(l.color));
        case Aspect::ColorIndex: return l.present ? palette_index(l.color) : xl::none;
    }
    return Variant();
}

// ---------------------------------------------------------------------------------
// Printing.

std::string printer_name(std::string name) {
    // "Kitchen on Ne01:" (and the Russian "на") names the printer Kitchen.
    for (const char* sep : {" on ", " на "}) {
        // The last separator is used, so a printer whose own name contains one keeps it: "Room on
        // 2 on Ne01:" gives "Room on 2". Without the colon at the end the name is taken as it is.
        auto at = name.rfind(sep);
        if (at != std::string::npos && !name.empty() && name.back() == ':') return name.substr(0, at);
    }
    return name;
}

// Shared by the PrintOut of sheets and workbooks. The index first says where the print arguments
// begin in a, and the settings are collected completely before the printer is touched.
void print_book(State& st, Book& b, Args& a, std::size_t first) {
    // PrintOut(From, To, Copies, Preview, ActivePrinter, PrintToFile, Collate, PrToFileName)
    check_open(b);
    // Arguments past the end and those left out look the same afterwards, so the code below needs
    // one test only.
    auto arg = [&](std::size_t i) { return a.has(first + i) ? a[first + i] : Variant::missing(); };
    NamedValues opts;
    // The numbers are places in the argument list above; place 3, Preview, is not read.
    Variant from = arg(0), to = arg(1), copies = arg(2), printer = arg(4), to_file = arg(5), collate = arg(6),
            file = arg(7);
    if (!from.is_missing() || !to.is_missing()) {
        // Page ranges may be open on one side: only To = 5 gives "1-5", only From = 3 gives "3-".
        std::string f = from.is_missing() ? "1" : std::to_string(int_arg(from, "From"));
        opts.push_back({"Pages", to.is_missing() ? f + "-" : f + "-" + std::to_string(int_arg(to, "To"))});
    }
    int n = copies.is_missing() ? 1 : int_arg(copies, "Copies");
    if (n < 1) fail("Неверное число копий: " + std::to_string(n));
    opts.push_back({"CopyCount", std::int64_t{n}});
    if (!collate.is_missing()) opts.push_back({"Collate", collate.to_bool()});
    if (!to_file.is_missing() && to_file.to_bool()) {
        // Without a name there would be nowhere to print to, so this fails before any job is
        // started.
        if (file.is_missing() || file.to_string().empty()) fail("Не указано имя файла для печати");
        opts.push_back({"FileName", absolute_path(file.to_string())});
    }
    // A printer named here stays the application's active printer for later calls too, as if
    // ActivePrinter had been set.
    if (!printer.is_missing()) st.active_printer = printer_name(printer.to_string());
    // Has to come before print, which takes no printer of its own in its options.
    if (!st.active_printer.empty()) b.doc->set_printer({{"Name", st.active_printer}});
    b.doc->print(opts);
}

// ---------------------------------------------------------------------------------
// The objects.

class ExcelRange;
// The classes create one another in a circle: a range gives its sheet, a sheet its ranges. These
// functions are declared here and defined after the last class, where all the types are complete.
Variant make_range(const StatePtr& st, const BookPtr& b, const Range& r);
Variant make_sheet(const StatePtr& st, const BookPtr& b, int sheet);
Variant make_book(const StatePtr& st, const BookPtr& b);

// The common base of the objects: it holds the shared state and the book. Application and
// Workbooks pass a null book, so they must not call doc(), which follows the pointer without a
// test.
template <class T>
class ExcelObject : public NodeObject<T> {
protected:
    ExcelObject(StatePtr st, BookPtr b) : NodeObject<T>(Threading::Apartment), st_(std::move(st)), b_(std::move(b)) {}

public:
    StatePtr st_;
    BookPtr b_;
    // Checks on each call and not once at creation, because the book may be closed while a script
    // still holds the object. Some callers use it only for this check and ignore the result.
    Document& doc() {
        check_open(*b_);
        return *b_->doc;
    }
};

// A view of a range's character settings that stores nothing itself: each read asks the document
// and each write goes to the whole range, so two Font objects of one range always agree.
class Font : public ExcelObject<Font> {
public:
    Font(StatePtr st, BookPtr b, Range r) : ExcelObject(std::move(st), std::move(b)), r_(r) {}
    static void describe(Members<Font>& m) {
        m.property("Name", 1, [](Font& o) { return o.get("CharFontName").as_string(); },
                   [](Font& o, const Variant& v) { o.set("CharFontName", v.to_string()); });
        m.property("Size", 2, [](Font& o) { return o.get("CharHeight").as_double(); },
                   [](Font& o, const Variant& v) {
                       // Checked before set is called, so a refused size leaves the cells as they
                       // were.
                       double s = v.to_double();
                       if (s < 1 || s > 409) fail("Неверный размер шрифта");
                       o.set("CharHeight", s);
                   });
        // Any weight above normal reads as bold, so semi-bold text counts too, while writing knows
        // only the two values.
        m.property("Bold", 3, [](Font& o) { return o.get("CharWeight").as_double() > uc::weight_normal; },
                   [](Font& o, const Variant& v) { o.set("CharWeight", v.to_bool() ? uc::weight_bold : uc::weight_normal); });
        m.property("Italic", 4, [](Font& o) { return o.get("CharPosture").as_int() != uc::slant_none; },
                   [](Font& o, const Variant& v) {
                       o.set("CharPosture", std::int64_t{v.to_bool() ? uc::slant_italic : uc::slant_none});
                   });
        // The document has more underline kinds than are told apart here; whatever is neither none
        // nor double reads as single.
        m.property("Underline", 5, [](Font& o) -> Variant {
            switch (o.get("CharUnderline").as_int()) {
                case uc::underline_none: return xl::none;
                case uc::underline_double: return xl::underline_double;
                default: return xl::underline_single;
            }
        }, [](Font& o, const Variant& v) {
            // Scripts may pass a truth value or one of Excel's constants. A Bool is handled apart,
            // and True given as the number -1 falls into the last branch below and means single.
            int u = uc::underline_none;
            if (v.type() == VarType::Bool)
                u = v.to_bool() ? uc::underline_single : uc::underline_none;
            else {
                int x = int_arg(v, "Underline");
                if (x == xl::underline_double || x == xl::underline_double_accounting)
                    u = uc::underline_double;
                else if (x == xl::none || x == 0)
                    u = uc::underline_none;
                else
                    u = uc::underline_single;  // True (-1), single, single accounting
            }
            o.set("CharUnderline", std::int64_t{u});
        });
        m.property("Color", 6, [](Font& o) {
            auto c = o.get("CharColor").as_int();
            // A negative value is the automatic colour, for which Color gives black; ColorIndex
            // below tells it apart as automatic.
            return static_cast<double>(c < 0 ? 0 : swap_rb(c));
        }, [](Font& o, const Variant& v) { o.set("CharColor", std::int64_t{swap_rb(static_cast<std::int64_t>(v.to_double()))}); });
        m.property("ColorIndex", 7, [](Font& o) -> Variant {
            auto c = o.get("CharColor").as_int();
            if (c < 0) return xl::automatic;
            return palette_index(static_cast<std::int32_t>(c));
        }, [](Font& o, const Variant& v) {
            int i = int_arg(v, "ColorIndex");
            // Automatic, none and 0 all go back to -1, the document's automatic colour. They must
            // be caught here because palette_color refuses them.
            o.set("CharColor", std::int64_t{i == xl::automatic || i == xl::none || i == 0 ? -1 : palette_color(i)});
        });
        m.property("Strikethrough", 8, [](Font& o) { return o.get("CharStrikeout").as_int() != 0; },
                   [](Font& o, const Variant& v) { o.set("CharStrikeout", std::int64_t{v.to_bool() ? 1 : 0}); });
    }
    std::string class_name() const override { return "Font"; }

private:
    Value get(const char* p) { return doc().property(r_, p); }
    void set(const char* p, Value v) { doc().set_property(r_, p, v); }
    Range r_;
};

// The cell background. An unfilled cell is white when asked for Color and none when asked for
// ColorIndex, so only the index can tell it from a cell filled with white.
class Interior : public ExcelObject<Interior> {
public:
    Interior(StatePtr st, BookPtr b, Range r) : ExcelObject(std::move(st), std::move(b)), r_(r) {}
    static void describe(Members<Interior>& m) {
        m.property("Color", 1, [](Interior& o) {
            auto c = o.doc().property(o.r_, "CellBackColor").as_int();
            return static_cast<double>(c < 0 ? 0xFFFFFF : swap_rb(c));
        }, [](Interior& o, const Variant& v) { o.fill(swap_rb(static_cast<std::int64_t>(v.to_double()))); });
        m.property("ColorIndex", 2, [](Interior& o) -> Variant {
            auto c = o.doc().property(o.r_, "CellBackColor").as_int();
            if (c < 0) return xl::none;
            return palette_index(static_cast<std::int32_t>(c));
        }, [](Interior& o, const Variant& v) {
            int i = int_arg(v, "ColorIndex");
            o.fill(i == xl::none || i == xl::automatic || i == 0 ? -1 : palette_color(i));
        });
    }
    std::string class_name() const override { return "Interior"; }

private:
    // Takes RGB, or a negative value for no fill. The transparency flag is set along with the
    // colour so that the two cannot disagree after a fill is removed or put back.
    void fill(std::int32_t rgb) {
        doc().set_property(r_, "CellBackColor", std::int64_t{rgb});
        doc().set_property(r_, "IsCellBackgroundTransparent", rgb < 0);
    }
    Range r_;
};

// One border of a range, named by Excel's index. It keeps the range and the index and works out
// the cells anew on each access, so it holds no line of its own that could go stale.
class Border : public ExcelObject<Border> {
public:
    Border(StatePtr st, BookPtr b, Range r, int index) : ExcelObject(std::move(st), std::move(b)), r_(r), index_(index) {}
    static void describe(Members<Border>& m) {
        add<Border>(m, [](Border& o) { return parts_of(o.r_, o.index_); });
    }
    std::string class_name() const override { return "Border"; }

    // Registers the four line properties for both Border and Borders; parts tells how to get the
    // cell sides from the object. It uses ids 1 to 4, so Borders has to place its own members on
    // other ids.
    template <class T, class F>
    static void add(Members<T>& m, F parts) {
        // The inner handlers copy parts and aspect because they are called long after add has
        // returned.
        auto prop = [&](const char* name, DispId id, Aspect aspect) {
            m.property(name, id, [parts, aspect](T& o) {
                auto ps = parts(o);
                // An inner border of a range only one cell wide or high has no parts; it reads as
                // an absent line, and front() must not be called on the empty list.
                if (ps.empty()) return aspect_value(Line{}, aspect);
                return aspect_value(border_now(*o.b_, ps.front()), aspect);
            }, [parts, aspect](T& o, const Variant& v) { change_border(*o.b_, parts(o), aspect, v); });
        };
        prop("LineStyle", 1, Aspect::LineStyle);
        prop("Weight", 2, Aspect::Weight);
        prop("Color", 3, Aspect::Color);
        prop("ColorIndex", 4, Aspect::ColorIndex);
    }

private:
    Range r_;
    int index_;
};

// The borders of a range taken together. Setting an aspect here changes the four sides of each
// cell and leaves the diagonals alone; reading gives the left side of the first cell, as that is
// the first part.
class Borders : public ExcelObject<Borders> {
public:
    Borders(StatePtr st, BookPtr b, Range r) : ExcelObject(std::move(st), std::move(b)), r_(r) {}
    static void describe(Members<Borders>& m) {
        Border::add<Borders>(m, [](Borders& o) { return all_parts(o.r_); });
        m.indexed_property("Item", 0, Arity(1), [](Borders& o, Args& a) {
            int i = int_arg(a[0], "индекс границы");
            parts_of(o.r_, i);  // refuses an unknown index now
            return Variant(make_object<Border>(o.st_, o.b_, o.r_, i));
        });
        m.property("Count", 5, [](Borders&) { return 6; });
    }
    std::string class_name() const override { return "Borders"; }

private:
    Range r_;
};

// Page settings belong to the sheet's page style and not to the sheet, so sheets that use the same
// style share them. The style is looked up by name at each access.
class PageSetup : public ExcelObject<PageSetup> {
public:
    PageSetup(StatePtr st, BookPtr b, int sheet) : ExcelObject(std::move(st), std::move(b)), sheet_(sheet) {}
    static void describe(Members<PageSetup>& m) {
        m.property("Zoom", 1, [](PageSetup& o) -> Variant {
            // Scaling by percentage and fitting to pages exclude each other, so False is the
            // answer when a page count is set in either direction.
            if (o.get("ScaleToPagesX").as_int() > 0 || o.get("ScaleToPagesY").as_int() > 0) return false;
            return static_cast<std::int32_t>(o.get("PageScale").as_int());
        }, [](PageSetup& o, const Variant& v) {
            if (v.type() == VarType::Bool && !v.to_bool()) return;  // False: the fit-to-pages settings rule
            int z = int_arg(v, "Zoom");
            if (z < 10 || z > 400) fail("Масштаб должен быть от 10 до 400: " + std::to_string(z));
            // The page counts must be cleared for the percentage to take effect; this also makes
            // the next read of Zoom give a number rather than False.
            o.set("ScaleToPagesX", std::int64_t{0});
            o.set("ScaleToPagesY", std::int64_t{0});
            o.set("ScaleToPages", std::int64_t{0});
            o.set("PageScale", std::int64_t{z});
        });
        // Excel's False, meaning no limit in this direction, is stored as 0.
        m.property("FitToPagesWide", 2, [](PageSetup& o) { return static_cast<std::int32_t>(o.get("ScaleToPagesX").as_int()); },
                   [](PageSetup& o, const Variant& v) { o.set("ScaleToPagesX", std::int64_t{v.type() == VarType::Bool ? 0 : int_arg(v, "FitToPagesWide")}); });
        m.property("FitToPagesTall", 3, [](PageSetup& o) { return static_cast<std::int32_t>(o.get("ScaleToPagesY").as_int()); },
                   [](PageSetup& o, const Variant& v) { o.set("ScaleToPagesY", std::int64_t{v.type() == VarType::Bool ? 0 : int_arg(v, "FitToPagesTall")}); });
        // Converts between Excel's points and the document's hundredths of a millimetre, with 72
        // points or 2540 hundredths to the inch: a margin of 36 points is stored as 1270.
        auto margin = [&](const char* name, DispId id, const char* prop) {
            m.property(name, id, [prop](PageSetup& o) { return o.get(prop).as_double() * 72.0 / 2540.0; },
                       [prop](PageSetup& o, const Variant& v) {
                           o.set(prop, std::int64_t{std::llround(v.to_double() * 2540.0 / 72.0)});
                       });
        };
        margin("LeftMargin", 4, "LeftMargin");
        margin("RightMargin", 5, "RightMargin");
        margin("TopMargin", 6, "TopMargin");
        margin("BottomMargin", 7, "BottomMargin");
        m.property("Orientation", 8, [](PageSetup& o) { return o.get("IsLandscape").as_bool() ? xl::landscape : xl::portrait; },
                   [](PageSetup& o, const Variant& v) {
                       // Any value other than landscape means portrait.
                       bool land = int_arg(v, "Orientation") == xl::landscape;
                       // Without this test, setting the same orientation twice would swap the
                       // sides back and leave the page size contradicting the flag.
                       if (land == o.get("IsLandscape").as_bool()) return;
                       // Both sizes are read before the first write, since swapping needs the old
                       // width after it was replaced.
                       auto w = o.get("Width"), h = o.get("Height");
                       o.set("IsLandscape", land);
                       o.set("Width", h);
                       o.set("Height", w);
                   });
        m.property("CenterHorizontally", 9, [](PageSetup& o) { return o.get("CenterHorizontally").as_bool(); },
                   [](PageSetup& o, const Variant& v) { o.set("CenterHorizontally", v.to_bool()); });
        m.property("CenterVertically", 10, [](PageSetup& o) { return o.get("CenterVertically").as_bool(); },
                   [](PageSetup& o, const Variant& v) { o.set("CenterVertically", v.to_bool()); });
        m.property("PrintGridlines", 11, [](PageSetup& o) { return o.get("PrintGrid").as_bool(); },
                   [](PageSetup& o, const Variant& v) { o.set("PrintGrid", v.to_bool()); });
    }
    std::string class_name() const override { return "PageSetup"; }

private:
    std::string style() { return doc().sheet_page_style(sheet_); }
    Value get(const char* p) { return doc().page_style_property(style(), p); }
    void set(const char* p, const Value& v) { doc().set_page_style_property(style(), p, v); }
    int sheet_;
};

// A range as Excel numbers it: rows and columns from 1.
class ExcelRange : public ExcelObject<ExcelRange> {
public:
    ExcelRange(StatePtr st, BookPtr b, Range r) : ExcelObject(std::move(st), std::move(b)), r_(r) {}
    static void describe(Members<ExcelRange>& m);
    std::string class_name() const override { return "Range"; }
    // Public because sheets and paste read it directly. It is 0-based with both ends included; the
    // 1-based numbers appear only in what scripts pass and receive.
    Range r_;

    // One cell gives a plain value, more give a two-dimensional array, rows first, with both
    // indexes starting at 1. Even a single row or column comes as two dimensions.
    Variant value() {
        if (r_.columns() == 1 && r_.rows() == 1) return read_value(*b_, r_.start());
        // Keeps a request for a whole sheet from filling the memory with a value for each cell.
        if (cell_count(r_) > 1000000) fail("Слишком большой диапазон");
        automation::Array arr(std::vector<automation::Array::Bound>{{1, static_cast<std::size_t>(r_.rows())},
                                                                    {1, static_cast<std::size_t>(r_.columns())}});
        for (int row = 0; row < r_.rows(); ++row)
            for (int col = 0; col < r_.columns(); ++col)
                arr.at({row + 1, col + 1}) = read_value(*b_, {r_.sheet, r_.col1 + col, r_.row1 + row});
        return Variant(std::move(arr));
    }
    // Takes an array, a clearing value or one value for all cells. The size of the range decides
    // what is written, not the size of the array.
    void set_value(const Variant& v) {
        // Called only to refuse a closed book: write_value reaches the document straight through
        // the Book and makes no such check.
        doc();
        if (v.is_array()) {
            const auto& a = v.array();
            const auto& bounds = a.bounds();
            if (bounds.size() == 1) {
                // A one-dimensional array fills the first row of the range. Cells past its end are
                // emptied: two items written to three columns leave the third blank. Further rows
                // are not touched.
                for (int col = 0; col < r_.columns(); ++col) {
                    std::size_t i = static_cast<std::size_t>(col);
                    write_value(*b_, {r_.sheet, r_.col1 + col, r_.row1}, i < a.items().size() ? a.items()[i] : Variant());
                }
                return;
            }
            if (bounds.size() != 2) fail("Массив должен быть одно- или двумерным");
            for (int row = 0; row < r_.rows(); ++row)
                for (int col = 0; col < r_.columns(); ++col) {
                    // Array elements beyond the range are ignored, and cells beyond the array are
                    // emptied.
                    bool inside = static_cast<std::size_t>(row) < bounds[0].count && static_cast<std::size_t>(col) < bounds[1].count;
                    // The array may start at 0, 1 or elsewhere, so its own lower bounds are added
                    // to the 0-based offsets.
                    write_value(*b_, {r_.sheet, r_.col1 + col, r_.row1 + row},
                                inside ? a.at({bounds[0].lower + row, bounds[1].lower + col}) : Variant());
                }
            return;
        }
        // Clearing a large area is done with one call instead of a write per cell. It also has no
        // upper limit, so a whole sheet can be cleared although the check below would refuse it.
        if ((v.is_empty() || v.is_null()) && cell_count(r_) > 1000) {
            b_->doc->clear_contents(r_);
            return;
        }
        if (cell_count(r_) > 1000000) fail("Слишком большой диапазон");
        for (int row = r_.row1; row <= r_.row2; ++row)
            for (int col = r_.col1; col <= r_.col2; ++col) write_value(*b_, {r_.sheet, col, row}, v);
    }
    // Looks at the first cell only. Constants come back as text too, and a formula has its
    // separators turned back to commas.
    Variant formula() {
        CellContent c = doc().cell(r_.start());
        switch (c.kind) {
            case CellContent::Kind::Empty: return std::string();
            case CellContent::Kind::Text: return c.text;
            case CellContent::Kind::Number: return automation::format_double(c.number);
            case CellContent::Kind::Formula: return excel_formula(c.formula);
        }
        return std::string();
    }
    // Cells(row, column) relative to this range, from 1.
    Variant cells(Args& a) {
        if (a.empty()) return make_range(st_, b_, r_);
        int row, col;
        // A single number counts along the rows. In a range three columns wide, 5 gives row 4 / 3
        // + 1 = 2 and column 4 % 3 + 1 = 2.
        if (a.size() == 1) {
            int i = int_arg(a[0], "номер ячейки");
            if (i < 1) fail("Неверный номер ячейки");
            row = (i - 1) / r_.columns() + 1;
            col = (i - 1) % r_.columns() + 1;
        } else {
            row = int_arg(a[0], "номер строки");
            // The column may be given by letters. The index from column_index is 0-based, so "B"
            // gives 1 and becomes column 2 here.
            if (a[1].type() == VarType::String) {
                auto c = column_index(a[1].to_string());
                if (!c) fail("Неверный столбец " + messages::quoted(a[1].to_string()));
                col = *c + 1;
            } else {
                col = int_arg(a[1], "номер столбца");
            }
        }
        // The cell may lie outside this range to the right or below, as long as it is on the
        // sheet; positions before the first row or column are refused.
        int r = r_.row1 + row - 1, c = r_.col1 + col - 1;
        if (row < 1 || col < 1 || r >= doc().row_limit() || c >= doc().column_limit())
            fail("Ячейка вне листа: " + std::to_string(row) + ", " + std::to_string(col));
        return make_range(st_, b_, Range{r_.sheet, c, r, c, r});
    }
    // Accepts a range object or a reference as text. An object is taken as it stands and must be
    // on the same sheet of the same book; only text is shifted to this range.
    Range area(const Variant& v) {
        if (auto* other = native<ExcelRange>(v)) {
            if (other->b_ != b_ || other->r_.sheet != r_.sheet) fail("Диапазон другого листа");
            return other->r_;
        }
        std::string ref = v.to_string();
        // The parsed reference is 0-based, so adding this range's first cell moves it: "B2" asked
        // of a range starting at C3 is column 1 + 2 and row 1 + 2, which is D4.
        auto r = parse_range(ref, r_.sheet, doc().column_limit(), doc().row_limit());
        if (!r) fail("Неверная ссылка на диапазон: " + messages::quoted(ref));
        // Relative to this range's first cell (a sheet's is A1).
        Range out{r_.sheet, r->col1 + r_.col1, r->row1 + r_.row1, r->col2 + r_.col1, r->row2 + r_.row1};
        // The parser checked the reference before the shift, so the moved end has to be tested
        // again.
        if (out.col2 >= doc().column_limit() || out.row2 >= doc().row_limit())
            fail("Диапазон вне листа: " + messages::quoted(ref));
        return out;
    }
    Variant range(Args& a) {
        Range x = area(a[0]);
        if (a.has(1)) {
            Range y = area(a[1]);
            // Two arguments are opposite corners in any order, and the result is the rectangle
            // around both: D5 and B2 give B2:D5.
            x = {x.sheet, std::min(x.col1, y.col1), std::min(x.row1, y.row1), std::max(x.col2, y.col2), std::max(x.row2, y.row2)};
        }
        return make_range(st_, b_, x);
    }
    // Rows(i) / Columns(i) of this range, from 1; a text names rows ("3:5") or columns ("B:D").
    Variant lines(Args& a, bool rows) {
        if (a.empty()) return make_range(st_, b_, r_);
        if (a[0].type() == VarType::String) {
            std::string s = a[0].to_string();
            // A single name is doubled into a reference that the parser takes as whole lines: "3"
            // becomes "3:3" and "B" becomes "B:B".
            if (s.find(':') == std::string::npos) s += ":" + s;
            return make_range(st_, b_, area(Variant(s)));
        }
        int i = int_arg(a[0], "номер");
        if (i < 1) fail("Неверный номер строки или столбца");
        if (rows) {
            // The number may go past the last row of the range, down to the end of the sheet; the
            // width stays that of the range.
            int row = r_.row1 + i - 1;
            if (row >= doc().row_limit()) fail("Строка вне листа");
            return make_range(st_, b_, Range{r_.sheet, r_.col1, row, r_.col2, row});
        }
        int col = r_.col1 + i - 1;
        if (col >= doc().column_limit()) fail("Столбец вне листа");
        return make_range(st_, b_, Range{r_.sheet, col, r_.row1, col, r_.row2});
    }
    bool entire_rows() { return r_.col1 == 0 && r_.col2 == doc().column_limit() - 1; }
    bool entire_columns() { return r_.row1 == 0 && r_.row2 == doc().row_limit() - 1; }
    // Works on whole rows or whole columns only. Rows are tested first, so a range that covers the
    // entire sheet is treated as rows.
    void insert_or_delete(bool insert) {
        Document& d = doc();
        if (entire_rows()) {
            insert ? d.insert_rows(r_.sheet, r_.row1, r_.rows()) : d.remove_rows(r_.sheet, r_.row1, r_.rows());
        } else if (entire_columns()) {
            insert ? d.insert_columns(r_.sheet, r_.col1, r_.columns()) : d.remove_columns(r_.sheet, r_.col1, r_.columns());
        } else {
            fail("Вставка и удаление со сдвигом части строк не поддерживаются; "
                 "используйте \"EntireRow\" или \"EntireColumn\"");
        }
        // Everything behind the place has moved, so the remembered borders of the sheet no longer
        // match their cells.
        forget_borders(*b_, r_.sheet);
    }
    void select() {
        doc();
        // As in Excel, a range can be selected only on the active sheet of the active workbook, so
        // scripts have to activate the sheet first.
        if (b_->active_sheet != r_.sheet || st_->active.lock() != b_)
            fail("Метод \"Select\" из класса \"Range\" завершён неверно: лист не активен");
        b_->selection[r_.sheet] = r_;
    }
    // With a destination the cells go there at once and the clipboard is not filled. Without one
    // the range is only noted, replacing what was noted before, and Worksheet.Paste does the work
    // later.
    void transfer(Args& a, bool cut) {
        doc();
        if (a.has(0)) {
            auto* dest = native<ExcelRange>(a[0]);
            if (!dest) fail("Параметр \"Destination\" должен быть диапазоном");
            paste(*st_, *b_, r_, *dest->b_, dest->r_.start(), cut);
            return;
        }
        st_->clip = State::Clip{b_, r_, cut};
    }
    // The common end of Copy, Cut and Paste. It is static and gets all it needs as arguments
    // because Worksheet calls it as well, with no range object for the source at hand.
    static void paste(State& st, Book& from_book, const Range& from, Book& to_book, const Address& to, bool cut) {
        if (&from_book != &to_book) fail("Вставка из другой книги не поддерживается");
        check_open(from_book);
        if (cut)
            from_book.doc->move_range(from, to);
        else
            from_book.doc->copy_range(from, to);
        // Borders travel with the cells, so the records of both sheets are out of date; later
        // reads go to the document.
        forget_borders(from_book, from.sheet);
        forget_borders(from_book, to.sheet);
        // The target has the size of the source, counted from its first cell: B2:C4 pasted at E5
        // covers E5:F7. That area becomes the selection.
        Range placed{to.sheet, to.col, to.row, to.col + from.columns() - 1, to.row + from.rows() - 1};
        to_book.selection[to.sheet] = placed;
        // Cut cells can be pasted once, copied ones again and again. This has to stay the last
        // step: from may refer to the range inside the clip, which is gone after the reset.
        if (cut) st.clip.reset();
    }
    // Alignments without a counterpart here read as general.
    int horizontal() {
        switch (doc().property(r_, "HoriJustify").as_int()) {
            case uc::hori_left: return xl::left;
            case uc::hori_center: return xl::center;
            case uc::hori_right: return xl::right;
            case uc::hori_block: return xl::justify;
            case uc::hori_repeat: return xl::fill;
            default: return xl::general;
        }
    }
    void set_horizontal(const Variant& v) {
        int x = int_arg(v, "HorizontalAlignment"), h;
        // Excel's constants, and the small numbers 1 to 8 it also takes
        // (2 left, 3 centre, 4 right, ...).
        switch (x) {
            case xl::general: h = uc::hori_standard; break;
            case xl::left: case 2: h = uc::hori_left; break;
            // Centring across a selection is stored as plain centring and reads back as such; in
            // the same way distributed reads back as justify.
            case xl::center: case 3: case xl::center_across: h = uc::hori_center; break;
            case xl::right: case 4: h = uc::hori_right; break;
            case xl::fill: h = uc::hori_repeat; break;
            case xl::justify: case 6: case xl::distributed: case 8: h = uc::hori_block; break;
            default: fail("Неверное значение \"HorizontalAlignment\": " + std::to_string(x));
        }
        doc().set_property(r_, "HoriJustify", std::int64_t{h});
    }
    // The document's standard alignment has no case of its own and reads as bottom, which is also
    // what Excel does by default.
    int vertical() {
        switch (doc().property(r_, "VertJustify").as_int()) {
            case uc::vert_top: return xl::top;
            case uc::vert_center: return xl::center;
            case uc::vert_block: return xl::justify;
            default: return xl::bottom;
        }
    }
    void set_vertical(const Variant& v) {
        int x = int_arg(v, "VerticalAlignment"), h;
        // The small numbers 1 to 5 are accepted beside the constants, in the order top, centre,
        // bottom, justify, distributed.
        switch (x) {
            case xl::top: case 1: h = uc::vert_top; break;
            case xl::center: case 2: h = uc::vert_center; break;
            case xl::bottom: case 3: h = uc::vert_bottom; break;
            case xl::justify: case xl::distributed: case 4: case 5: h = uc::vert_block; break;
            default: fail("Неверное значение \"VerticalAlignment\": " + std::to_string(x));
        }
        doc().set_property(r_, "VertJustify", std::int64_t{h});
    }
};

// Column widths in characters of the standard font, row heights in points.
double width_chars(std::int64_t hundredths_mm) {
    // Reckons with 96 pixels to the inch, 7 pixels per character and 5 pixels of padding. A stored
    // width of 1984 is about 74.99 pixels, which gives 9.998 and is rounded to 10 characters.
    double px = static_cast<double>(hundredths_mm) * 96.0 / 2540.0;
    // Columns narrower than the padding would come out negative and are given as 0.
    return std::max(0.0, std::round((px - 5.0) / 7.0 * 100.0) / 100.0);
}
// The inverse of width_chars: 10 characters are 75 pixels, or 1984 hundredths of a millimetre.
// Rounding to two decimals on the way back hides the fraction lost here.
std::int64_t width_units(double chars) { return chars <= 0 ? 0 : std::llround((7.0 * chars + 5.0) * 2540.0 / 96.0); }

// Ids count within one class, and the same name may have another id elsewhere, so callers in other
// classes look members up by name. Id 0 marks the default member, here Value.
void ExcelRange::describe(Members<ExcelRange>& m) {
    m.indexed_property("Value", 0, Arity(0, 1), [](ExcelRange& o, Args&) { return o.value(); },
                       [](ExcelRange& o, Args&, const Variant& v) { o.set_value(v); });
    m.alias("_Default", 0);
    // Differs from Value for a date cell, which comes back as its day number.
    m.property("Value2", 1, [](ExcelRange& o) {
        Variant v = o.value();
        return v.type() == VarType::Date ? Variant(v.to_date().days) : v;
    }, [](ExcelRange& o, const Variant& v) { o.set_value(v); });
    // Writing goes the same way as Value, since write_value itself recognises a formula by its
    // "=".
    m.property("Formula", 2, [](ExcelRange& o) { return o.formula(); },
               [](ExcelRange& o, const Variant& v) { o.set_value(v); });
    m.property("Text", 3, [](ExcelRange& o) { return o.doc().cell(o.r_.start()).text; });
    // Assigning to Cells(...) first builds the range meant and then writes to it. The cast cannot
    // give null, because cells returns an ExcelRange or throws.
    m.indexed_property("Cells", 4, Arity(0, 2), [](ExcelRange& o, Args& a) { return o.cells(a); },
                       [](ExcelRange& o, Args& a, const Variant& v) { native<ExcelRange>(o.cells(a))->set_value(v); });
    m.indexed_property("Range", 5, Arity(1, 2), [](ExcelRange& o, Args& a) { return o.range(a); },
                       [](ExcelRange& o, Args& a, const Variant& v) { native<ExcelRange>(o.range(a))->set_value(v); });
    m.indexed_property("Rows", 6, Arity(0, 1), [](ExcelRange& o, Args& a) { return o.lines(a, true); });
    m.indexed_property("Columns", 7, Arity(0, 1), [](ExcelRange& o, Args& a) { return o.lines(a, false); });
    // Widens to the full sheet width, which is just what entire_rows tests for; this is how
    // scripts get a range that Insert and Delete accept.
    m.property("EntireRow", 8, [](ExcelRange& o) {
        return make_range(o.st_, o.b_, Range{o.r_.sheet, 0, o.r_.row1, o.doc().column_limit() - 1, o.r_.row2});
    });
    m.property("EntireColumn", 9, [](ExcelRange& o) {
        return make_range(o.st_, o.b_, Range{o.r_.sheet, o.r_.col1, 0, o.r_.col2, o.doc().row_limit() - 1});
    });
    m.property("Row", 10, [](ExcelRange& o) { return o.r_.row1 + 1; });
    m.property("Column", 11, [](ExcelRange& o) { return o.r_.col1 + 1; });
    // A double, because the cells of a whole sheet can be more than a 32-bit integer holds.
    m.property("Count", 12, [](ExcelRange& o) { return static_cast<double>(cell_count(o.r_)); });
    // Gives the absolute form, such as "$B$2:$C$4", or "$B$2" for one cell. Arguments are accepted
    // but do not change the result.
    m.method("Address", 13, [](ExcelRange& o, Args&) {
        auto abs = [](int col, int row) { return "$" + column_letters(col) + "$" + std::to_string(row + 1); };
        std::string s = abs(o.r_.col1, o.r_.row1);
        if (cell_count(o.r_) > 1) s += ":" + abs(o.r_.col2, o.r_.row2);
        return s;
    }, Arity(0, 5));
    m.method("Select", 14, [](ExcelRange& o, Args&) { o.select(); return true; });
    m.method("Activate", 15, [](ExcelRange& o, Args&) { o.select(); return true; });
    m.method("Cut", 16, [](ExcelRange& o, Args& a) { o.transfer(a, true); return true; }, Arity(0, 1));
    m.method("Copy", 17, [](ExcelRange& o, Args& a) { o.transfer(a, false); return true; }, Arity(0, 1));
    m.method("Merge", 18, [](ExcelRange& o, Args& a) {
        // With True each row is merged by itself, so A1:C3 becomes three merged cells rather than
        // one.
        if (a.has(0) && a[0].to_bool()) {
            for (int row = o.r_.row1; row <= o.r_.row2; ++row)
                o.doc().merge(Range{o.r_.sheet, o.r_.col1, row, o.r_.col2, row}, true);
        } else {
            o.doc().merge(o.r_, true);
        }
    }, Arity(0, 1));
    m.method("UnMerge", 19, [](ExcelRange& o, Args&) { o.doc().merge(o.r_, false); });
    m.property("MergeCells", 20, [](ExcelRange& o) { return o.doc().merged(o.r_); },
               [](ExcelRange& o, const Variant& v) { o.doc().merge(o.r_, v.to_bool()); });
    m.property("WrapText", 21, [](ExcelRange& o) { return o.doc().property(o.r_, "IsTextWrapped").as_bool(); },
               [](ExcelRange& o, const Variant& v) { o.doc().set_property(o.r_, "IsTextWrapped", v.to_bool()); });
    m.property("HorizontalAlignment", 22, [](ExcelRange& o) { return o.horizontal(); },
               [](ExcelRange& o, const Variant& v) { o.set_horizontal(v); });
    m.property("VerticalAlignment", 23, [](ExcelRange& o) { return o.vertical(); },
               [](ExcelRange& o, const Variant& v) { o.set_vertical(v); });
    m.property("Font", 24, [](ExcelRange& o) { o.doc(); return Variant(make_object<Font>(o.st_, o.b_, o.r_)); });
    m.property("Interior", 25, [](ExcelRange& o) { o.doc(); return Variant(make_object<Interior>(o.st_, o.b_, o.r_)); });
    m.indexed_property("Borders", 26, Arity(0, 1), [](ExcelRange& o, Args& a) -> Variant {
        o.doc();
        if (a.empty()) return Variant(make_object<Borders>(o.st_, o.b_, o.r_));
        int i = int_arg(a[0], "индекс границы");
        parts_of(o.r_, i);
        return Variant(make_object<Border>(o.st_, o.b_, o.r_, i));
    });
    // Can be written but not read, as no getter is given. The document works with format keys, so
    // the code is first turned into a key and then set.
    m.property("NumberFormat", 27, nullptr, [](ExcelRange& o, const Variant& v) {
        std::string code = v.to_string();
        o.doc().set_property(o.r_, "NumberFormat", std::int64_t{o.doc().number_format(code == "@" ? "@" : code)});
    });
    // Reading gives the width of the first column only.
    m.property("ColumnWidth", 28, [](ExcelRange& o) {
        return width_chars(o.doc().line_property(Target::Column, o.r_.sheet, o.r_.col1, "Width").as_int());
    }, [](ExcelRange& o, const Variant& v) {
        double w = v.to_double();
        if (w < 0 || w > 255) fail("Неверная ширина столбца");
        // At most 1024 columns from the first are set, which bounds the work when a script sets
        // the width of the whole sheet.
        for (int c = o.r_.col1; c <= o.r_.col2 && c < o.r_.col1 + 1024; ++c) {
            // Excel hides a column by giving it zero width; here that is done through its
            // visibility, and the width is left alone.
            if (w == 0)
                o.doc().set_line_property(Target::Column, o.r_.sheet, c, "IsVisible", false);
            else
                o.doc().set_line_property(Target::Column, o.r_.sheet, c, "Width", width_units(w));
        }
    });
    // Converts hundredths of a millimetre to points. A height of 15 points is stored as 529, which
    // is 14.995 points and is rounded to 15 for the script.
    m.property("RowHeight", 29, [](ExcelRange& o) {
        return std::round(static_cast<double>(o.doc().line_property(Target::Row, o.r_.sheet, o.r_.row1, "Height").as_int()) * 72.0 / 2540.0 * 100.0) / 100.0;
    }, [](ExcelRange& o, const Variant& v) {
        double h = v.to_double();
        if (h < 0 || h > 409) fail("Неверная высота строки");
        // Each row is set with a call of its own, so very tall ranges are refused rather than left
        // to run for a long time.
        if (o.r_.rows() > 65536) fail("Слишком много строк");
        for (int r = o.r_.row1; r <= o.r_.row2; ++r)
            o.doc().set_line_property(Target::Row, o.r_.sheet, r, "Height", std::int64_t{std::llround(h * 2540.0 / 72.0)});
    });
    m.method("Insert", 30, [](ExcelRange& o, Args&) { o.insert_or_delete(true); return true; }, Arity(0, 2));
    m.method("Delete", 31, [](ExcelRange& o, Args&) { o.insert_or_delete(false); return true; }, Arity(0, 1));
    m.method("ClearContents", 32, [](ExcelRange& o, Args&) { o.doc().clear_contents(o.r_); return true; });
    m.property("Worksheet", 33, [](ExcelRange& o) { return make_sheet(o.st_, o.b_, o.r_.sheet); });
}

// A sheet named by its id, so the object still means the same sheet after others were inserted
// before it. The position is looked up anew at each use through sheet().
class Worksheet : public ExcelObject<Worksheet> {
public:
    // The id is taken through b_, not b, because the parameter has already been moved into the
    // base by then.
    Worksheet(StatePtr st, BookPtr b, int sheet) : ExcelObject(std::move(st), std::move(b)), id_(b_->sheet_id(sheet)) {}
    static void describe(Members<Worksheet>& m) {
        m.property("Name", 1, [](Worksheet& o) { return o.doc().sheet_name(o.sheet()); },
                   [](Worksheet& o, const Variant& v) {
                       std::string n = v.to_string();
                       // The length is counted in bytes: 31 characters of up to four bytes in
                       // UTF-8 make 124. It bounds the size but does not count the characters
                       // exactly.
                       if (n.empty() || n.size() > 31 * 4) fail("Неверное имя листа");
                       o.doc().set_sheet_name(o.sheet(), n);
                   });
        m.property("Index", 2, [](Worksheet& o) { return o.sheet() + 1; });
        m.indexed_property("Cells", 3, Arity(0, 2), [](Worksheet& o, Args& a) { return o.all().cells(a); },
                           [](Worksheet& o, Args& a, const Variant& v) { native<ExcelRange>(o.all().cells(a))->set_value(v); });
        m.indexed_property("Range", 4, Arity(1, 2), [](Worksheet& o, Args& a) { return o.all().range(a); },
                           [](Worksheet& o, Args& a, const Variant& v) { native<ExcelRange>(o.all().range(a))->set_value(v); });
        m.indexed_property("Rows", 5, Arity(0, 1), [](Worksheet& o, Args& a) {
            if (a.empty()) return o.all_range();
            Variant line = o.all().lines(a, true);
            return make_range(o.st_, o.b_, native<ExcelRange>(line)->r_);
        });
        m.indexed_property("Columns", 6, Arity(0, 1), [](Worksheet& o, Args& a) {
            if (a.empty()) return o.all_range();
            Variant line = o.all().lines(a, false);
            return make_range(o.st_, o.b_, native<ExcelRange>(line)->r_);
        });
        m.method("Select", 7, [](Worksheet& o, Args&) { o.activate(); }, Arity(0, 1));
        m.method("Activate", 8, [](Worksheet& o, Args&) { o.activate(); });
        m.method("Paste", 9, [](Worksheet& o, Args& a) { o.paste(a); }, Arity(0, 2));
        m.property("PageSetup", 10, [](Worksheet& o) { o.doc(); return Variant(make_object<PageSetup>(o.st_, o.b_, o.sheet())); });
        m.method("PrintOut", 11, [](Worksheet& o, Args& a) { print_book(*o.st_, *o.b_, a, 0); }, Arity(0, 8));
        m.property("Parent", 13, [](Worksheet& o) { return make_book(o.st_, o.b_); });
    }
    std::string class_name() const override { return "Worksheet"; }

private:
    // A short-lived range over the whole sheet, used to borrow its cells, range and lines. Since
    // it starts at A1, relative references come out as plain sheet addresses. The objects it
    // returns hold their own state and outlive it.
    ExcelRange all() {
        doc();
        return ExcelRange(st_, b_, whole_sheet(*b_, sheet()));
    }
    Variant all_range() { return make_range(st_, b_, whole_sheet(*b_, sheet())); }
    // Makes the sheet active in its book and the book active in the application; Range.Select and
    // Paste require both.
    void activate() {
        doc();
        b_->active_sheet = sheet();
        st_->active = b_;
    }
    void paste(Args& a) {
        doc();
        // The clip holds its book weakly, so a book that no longer exists counts as an empty
        // clipboard.
        if (!st_->clip || !st_->clip->book.lock())
            fail("Метод \"Paste\" из класса \"Worksheet\" завершён неверно: буфер обмена пуст");
        auto from_book = st_->clip->book.lock();
        Address to;
        if (a.has(0)) {
            auto* dest = native<ExcelRange>(a[0]);
            if (!dest) fail("Параметр \"Destination\" должен быть диапазоном");
            to = dest->r_.start();
        } else {
            // Without a destination the target is the selection, which means something only on the
            // active sheet. Only its first cell counts; the size comes from the source.
            if (b_->active_sheet != sheet() || st_->active.lock() != b_)
                fail("Метод \"Paste\" из класса \"Worksheet\" завершён неверно: лист не активен");
            to = selection_of(*b_, sheet()).start();
        }
        ExcelRange::paste(*st_, *from_book, st_->clip->range, *b_, to, st_->clip->cut);
    }
    int sheet() { return b_->index_of(id_); }
    int id_;
};

// The sheets of one book. Items are handed out by position or name and from then on follow their
// sheet by id.
class Sheets : public ExcelObject<Sheets> {
public:
    Sheets(StatePtr st, BookPtr b) : ExcelObject(std::move(st), std::move(b)) {}
    static void describe(Members<Sheets>& m) {
        m.indexed_property("Item", 0, Arity(1), [](Sheets& o, Args& a) {
            return make_sheet(o.st_, o.b_, sheet_index(*o.b_, a[0]));
        });
        m.property("Count", 1, [](Sheets& o) { return o.doc().sheet_count(); });
        m.method("Add", 2, [](Sheets& o, Args& a) {
            // Add([Before], [After], [Count]): before the active sheet by default.
            Document& d = o.doc();
            int pos = o.b_->active_sheet;
            // Index is 1-based, so Before takes one off to get the position: before the sheet with
            // index 2 is position 1.
            if (a.has(0)) pos = native<Worksheet>(a[0]) ? int_arg(native<Worksheet>(a[0])->get("Index"), "Before") - 1 : pos;
            // The 1-based index of a sheet is also the 0-based position just behind it, so nothing
            // is subtracted: after index 2 is position 2. If both arguments are given, this one
            // wins.
            if (a.has(1) && native<Worksheet>(a[1])) pos = int_arg(native<Worksheet>(a[1])->get("Index"), "After");
            std::string name;
            // Starts with the number the new sheet would have and goes up until a name is free.
            // Three sheets give "Лист4", or "Лист5" if that is taken.
            for (int n = d.sheet_count() + 1;; ++n) {
                name = "Лист" + std::to_string(n);
                bool used = false;
                for (int i = 0; i < d.sheet_count(); ++i) used = used || d.sheet_name(i) == name;
                if (!used) break;
            }
            // Must come before the insertion: afterwards the sheet count would include the new
            // sheet, and a fresh id would be added at the end of the list instead of at pos.
            o.b_->know_sheets();
            d.insert_sheet(pos, name);
            o.b_->sheet_ids.insert(o.b_->sheet_ids.begin() + pos, o.b_->next_sheet_id++);
            // Selections and borders are kept by sheet position, and the sheets from pos on have
            // moved by one, so both maps are emptied.
            o.b_->selection.clear();
            o.b_->borders.clear();
            o.b_->active_sheet = pos;
            return make_sheet(o.st_, o.b_, pos);
        }, Arity(0, 4));
    }
    std::string class_name() const override { return "Sheets"; }
};

// The script's view of one Book. Several Workbook objects may stand for the same one, so
// everything that changes, such as path, name and the closed flag, lives in the Book.
class Workbook : public ExcelObject<Workbook> {
public:
    Workbook(StatePtr st, BookPtr b) : ExcelObject(std::move(st), std::move(b)) {}
    static void describe(Members<Workbook>& m) {
        // Serves both Worksheets and Sheets, which do the same here: the collection without an
        // argument, one sheet with it.
        auto sheets = [](Workbook& o, Args& a) -> Variant {
            o.doc();
            if (a.empty()) return Variant(make_object<Sheets>(o.st_, o.b_));
            return make_sheet(o.st_, o.b_, sheet_index(*o.b_, a[0]));
        };
        m.indexed_property("Worksheets", 1, Arity(0, 1), sheets);
        m.indexed_property("Sheets", 2, Arity(0, 1), sheets);
        m.property("ActiveSheet", 3, [](Workbook& o) { o.doc(); return make_sheet(o.st_, o.b_, o.b_->active_sheet); });
        m.property("Name", 4, [](Workbook& o) { return o.b_->name; });
        m.property("FullName", 5, [](Workbook& o) { return o.b_->path.empty() ? o.b_->name : o.b_->path; });
        m.property("Path", 6, [](Workbook& o) {
            return o.b_->path.empty() ? std::string() : std::filesystem::path(o.b_->path).parent_path().string();
        });
        m.property("Saved", 7, [](Workbook& o) { return !o.doc().modified(); },
                   [](Workbook& o, const Variant& v) { o.doc().set_modified(!v.to_bool()); });
        m.method("Save", 8, [](Workbook& o, Args&) {
            if (o.b_->path.empty()) fail("У новой книги нет имени файла: используйте \"SaveAs\"");
            // The format follows the extension of the stored path, not the FileFormat of an
            // earlier SaveAs.
            o.doc().store_as(path_url(o.b_->path), {{"FilterName", filter_for(o.b_->path, Variant())}});
        });
        m.method("SaveAs", 9, [](Workbook& o, Args& a) {
            std::string path = absolute_path(a[0].to_string());
            // Path and name are changed only after storing has succeeded, so a failed SaveAs
            // leaves the book under its old name.
            o.check_overwrite(path);
            o.doc().store_as(path_url(path), {{"FilterName", filter_for(path, a.value_or(1, Variant()))}});
            o.b_->path = path;
            o.b_->name = std::filesystem::path(path).filename().string();
        }, Arity(1, 12));
        m.method("SaveCopyAs", 10, [](Workbook& o, Args& a) {
            std::string path = absolute_path(a[0].to_string());
            // Uses store_to and leaves path and name alone, so a later Save still goes to the
            // original file.
            o.doc().store_to(path_url(path), {{"FilterName", filter_for(path, Variant())}});
        }, 1);
        m.method("Close", 11, [](Workbook& o, Args& a) { o.close(a); }, Arity(0, 3));
        m.method("PrintOut", 12, [](Workbook& o, Args& a) { print_book(*o.st_, *o.b_, a, 0); }, Arity(0, 8));
        m.method("ExportAsFixedFormat", 13, [](Workbook& o, Args& a) {
            // Checked first, so another type is refused before a path is looked at or anything is
            // written.
            if (int_arg(a[0], "Type") != xl::type_pdf) fail("Поддерживается только вывод в \"PDF\"");
            std::string path = absolute_path(a.value_or(1, Variant()).to_string());
            o.doc().store_to(path_url(path), {{"FilterName", "calc_pdf_Export"}});
        }, Arity(1, 9));
        m.method("Activate", 14, [](Workbook& o, Args&) { o.doc(); o.st_->active = o.b_; });
    }
    std::string class_name() const override { return "Workbook"; }

    void close(Args& a) {
        // Closing twice does nothing, so a script may close a book that it or Quit has closed
        // before.
        if (b_->closed) return;
        // Saving comes first and throws on failure, which leaves the book open and nothing lost.
        // Without True as the first argument changes are dropped, as nobody can be asked.
        if (a.has(0) && a[0].to_bool()) {
            if (a.has(1)) {
                std::string path = absolute_path(a[1].to_string());
                check_overwrite(path);
                doc().store_as(path_url(path), {{"FilterName", filter_for(path, Variant())}});
            } else if (!b_->path.empty()) {
                doc().store_as(path_url(b_->path), {{"FilterName", filter_for(b_->path, Variant())}});
            } else {
                fail("У новой книги нет имени файла");
            }
        }
        // The flag is set before the call so that a failing close cannot lead to a second attempt
        // on the same document.
        b_->closed = true;
        b_->doc->close();
        auto& books = st_->books;
        books.erase(std::remove(books.begin(), books.end(), b_), books.end());
        // When the active book goes, the one opened last among the rest takes its place; if none
        // is left, there is no active book.
        if (st_->active.lock() == b_ || !st_->active.lock())
            st_->active = books.empty() ? std::weak_ptr<Book>() : std::weak_ptr<Book>(books.back());
    }

private:
    // With alerts on Excel would ask before replacing a file; nobody can be
    // asked here, so an existing file is kept.
    void check_overwrite(const std::string& path) {
        // A book may always be stored over its own file. The paths are compared as text, which
        // works because both come from absolute_path.
        if (st_->display_alerts && std::filesystem::exists(path) && path != b_->path)
            fail("Файл уже существует: " + messages::quoted(path) +
                 " (отключите \"DisplayAlerts\", чтобы заменить его)");
    }
};

// The collection of open books. It belongs to the application and not to a book, hence the null
// book in the base.
class Workbooks : public ExcelObject<Workbooks> {
public:
    explicit Workbooks(StatePtr st) : ExcelObject(std::move(st), nullptr) {}
    static void describe(Members<Workbooks>& m) {
        m.indexed_property("Item", 0, Arity(1), [](Workbooks& o, Args& a) { return o.item(a[0]); });
        m.property("Count", 1, [](Workbooks& o) { return static_cast<int>(o.st_->books.size()); });
        m.method("Open", 2, [](Workbooks& o, Args& a) {
            std::string path = absolute_path(a[0].to_string());
            // Documents are loaded hidden, and add shows them if the application is visible.
            NamedValues opts{{"Hidden", true}};
            if (a.has(2) && a[2].to_bool()) opts.push_back({"ReadOnly", true});
            auto doc = o.st_->office.load(path_url(path), opts);
            return o.add(doc, path, std::filesystem::path(path).filename().string());
        }, Arity(1, 15));
        m.method("Add", 3, [](Workbooks& o, Args& a) {
            std::shared_ptr<Document> doc;
            if (a.has(0) && a[0].type() == VarType::String) {
                std::string path = absolute_path(a[0].to_string());
                // A file given to Add serves as a template: the new book gets its contents but no
                // path, so Save refuses until SaveAs has named a file.
                doc = o.st_->office.load(path_url(path), {{"Hidden", true}, {"AsTemplate", true}});
            } else {
                doc = o.st_->office.load("private:factory/scalc", {{"Hidden", true}});
            }
            return o.add(doc, "", "Книга" + std::to_string(o.st_->next_number++));
        }, Arity(0, 1));
        m.method("Close", 4, [](Workbooks& o, Args&) { close_all(*o.st_); });
    }
    std::string class_name() const override { return "Workbooks"; }

    // Closes all books without saving and clears what refers to them. Static, because
    // Application's Quit runs it without a Workbooks object.
    static void close_all(State& st) {
        for (auto& b : st.books)
            if (!b->closed) {
                // The same order as in Workbook.Close. Scripts may still hold these books, and the
                // flag is what makes their objects refuse from now on.
                b->closed = true;
                b->doc->close();
            }
        st.books.clear();
        st.active.reset();
        st.clip.reset();
    }

private:
    // Finds a book by name or by its 1-based place in the order of opening. Closing a book moves
    // the later ones down, so a number may mean another book afterwards.
    Variant item(const Variant& which) {
        auto& books = st_->books;
        if (which.type() == VarType::String) {
            std::string n = registry::fold_name(which.to_string());
            for (auto& b : books)
                if (registry::fold_name(b->name) == n) return make_book(st_, b);
            fail("Нет книги " + messages::quoted(which.to_string()));
        }
        int i = int_arg(which, "номер книги");
        if (i < 1 || i > static_cast<int>(books.size())) fail("Индекс вне диапазона: книга " + std::to_string(i));
        return make_book(st_, books[i - 1]);
    }
    // Registers a loaded document as a book and makes it the active one. An empty path marks a
    // book that has not been stored yet.
    Variant add(std::shared_ptr<Document> doc, std::string path, std::string name) {
        auto b = std::make_shared<Book>();
        b->doc = std::move(doc);
        b->path = std::move(path);
        b->name = std::move(name);
        st_->books.push_back(b);
        st_->active = b;
        if (st_->visible) b->doc->set_visible(true);
        return make_book(st_, b);
    }
};

// The root object, which creates the State the others share. It has no book of its own: members
// such as Range or Cells go to whichever sheet is active when they are called.
class Application : public ExcelObject<Application> {
public:
    explicit Application(Office& office) : ExcelObject(std::make_shared<State>(office), nullptr) {}
    static void describe(Members<Application>& m) {
        m.property("DisplayAlerts", 1, [](Application& o) { return o.st_->display_alerts; },
                   [](Application& o, const Variant& v) { o.st_->display_alerts = v.to_bool(); });
        m.property("Visible", 2, [](Application& o) { return o.st_->visible; },
                   [](Application& o, const Variant& v) {
                       // Applies to the books already open; later ones are shown by
                       // Workbooks::add. The flag also decides whether ~State closes the books
                       // that are left.
                       o.st_->visible = v.to_bool();
                       for (auto& b : o.st_->books)
                           if (!b->closed) b->doc->set_visible(o.st_->visible);
                   });
        // Kept and given back so that scripts can set it; nothing else reads it.
        m.property("ScreenUpdating", 3, [](Application& o) { return o.st_->screen_updating; },
                   [](Application& o, const Variant& v) { o.st_->screen_updating = v.to_bool(); });
        // Closes the books, but the object stays usable and can open new ones.
        m.method("Quit", 4, [](Application& o, Args&) { Workbooks::close_all(*o.st_); });
        m.indexed_property("Workbooks", 5, Arity(0, 1), [](Application& o, Args& a) -> Variant {
            Variant all(make_object<Workbooks>(o.st_));
            if (a.empty()) return all;
            // Workbooks(1) is passed on to the collection's default member, Item, which has id 0.
            return all.to_object()->invoke(0, automation::kMethod | automation::kPropertyGet, a.span());
        });
        m.property("ActiveWorkbook", 6, [](Application& o) -> Variant {
            auto b = o.st_->active.lock();
            // With no active book the answer is an empty object, which scripts can test for, and
            // not an error.
            if (!b) return Variant(ObjectPtr());
            return make_book(o.st_, b);
        });
        m.property("ActiveSheet", 7, [](Application& o) -> Variant {
            auto b = o.st_->active.lock();
            if (!b) return Variant(ObjectPtr());
            return make_sheet(o.st_, b, b->active_sheet);
        });
        // Passes Cells, Range, Rows and Columns on to the active sheet. The member is looked up by
        // name because the sheet numbers its members differently from the application.
        auto on_active = [](Application& o, const char* member, Args& a) {
            Variant sheet = o.get("ActiveSheet");
            if (!sheet.to_object()) fail("Нет активного листа");
            return sheet.to_object()->invoke(sheet.to_object()->id_of_name(member), automation::kMethod | automation::kPropertyGet, a.span());
        };
        auto put_active = [](Application& o, const char* member, Args& a, const Variant& v) {
            Variant sheet = o.get("ActiveSheet");
            if (!sheet.to_object()) fail("Нет активного листа");
            // In a property put the new value travels as the last argument, behind the indexes, so
            // they are copied into a list that can grow.
            std::vector<Variant> args(a.span().begin(), a.span().end());
            args.push_back(v);
            sheet.to_object()->invoke(sheet.to_object()->id_of_name(member), automation::kPropertyPut, args);
        };
        m.indexed_property("Worksheets", 8, Arity(0, 1), [](Application& o, Args& a) -> Variant {
            auto b = o.st_->active.lock();
            if (!b) fail("Нет активной книги");
            Variant book = make_book(o.st_, b);
            return book.to_object()->invoke(book.to_object()->id_of_name("Worksheets"), automation::kMethod | automation::kPropertyGet, a.span());
        });
        m.indexed_property("Sheets", 9, Arity(0, 1), [](Application& o, Args& a) -> Variant {
            auto b = o.st_->active.lock();
            if (!b) fail("Нет активной книги");
            Variant book = make_book(o.st_, b);
            return book.to_object()->invoke(book.to_object()->id_of_name("Sheets"), automation::kMethod | automation::kPropertyGet, a.span());
        });
        m.indexed_property("Cells", 10, Arity(0, 2), [on_active](Application& o, Args& a) { return on_active(o, "Cells", a); },
                           [put_active](Application& o, Args& a, const Variant& v) { put_active(o, "Cells", a, v); });
        m.indexed_property("Range", 11, Arity(1, 2), [on_active](Application& o, Args& a) { return on_active(o, "Range", a); },
                           [put_active](Application& o, Args& a, const Variant& v) { put_active(o, "Range", a, v); });
        m.indexed_property("Rows", 12, Arity(0, 1), [on_active](Application& o, Args& a) { return on_active(o, "Rows", a); });
        m.indexed_property("Columns", 13, Arity(0, 1), [on_active](Application& o, Args& a) { return on_active(o, "Columns", a); });
        // A printer chosen by the script comes first, then that of the active document, and an
        // empty string if neither is known.
        m.property("ActivePrinter", 14, [](Application& o) -> Variant {
            if (!o.st_->active_printer.empty()) return o.st_->active_printer;
            auto b = o.st_->active.lock();
            if (!b || b->closed) return std::string();
            const NamedValues printer = b->doc->printer();
            const Value* n = find(printer, "Name");
            return n ? n->as_string() : std::string();
        }, [](Application& o, const Variant& v) { o.st_->active_printer = printer_name(v.to_string()); });
        m.property("Selection", 15, [](Application& o) -> Variant {
            auto b = o.st_->active.lock();
            if (!b) return Variant(ObjectPtr());
            // Gives the remembered selection of the active sheet, or A1 if nothing was selected
            // there.
            return make_range(o.st_, b, selection_of(*b, b->active_sheet));
        });
        // Says what waits to be pasted: 2 for cut cells, 1 for copied ones, 0 for nothing. Setting
        // False forgets it; setting True changes nothing.
        m.property("CutCopyMode", 16, [](Application& o) { return o.st_->clip ? (o.st_->clip->cut ? 2 : 1) : 0; },
                   [](Application& o, const Variant& v) {
                       if (!v.to_bool()) o.st_->clip.reset();
                   });
    }
    std::string class_name() const override { return "Application"; }
};

// Each call makes a new object, so asking twice for the same range gives two objects with equal
// positions; anything that must be shared belongs in Book or State.
Variant make_range(const StatePtr& st, const BookPtr& b, const Range& r) { return Variant(make_object<ExcelRange>(st, b, r)); }
Variant make_sheet(const StatePtr& st, const BookPtr& b, int sheet) { return Variant(make_object<Worksheet>(st, b, sheet)); }
Variant make_book(const StatePtr& st, const BookPtr& b) { return Variant(make_object<Workbook>(st, b)); }

}  // namespace

// Each call starts an application with its own State, so books, the active sheet and the clipboard
// are not shared between two of them. The caller must keep office alive for as long as any object
// made from it.
ObjectPtr make_excel_application(Office& office) { return make_object<Application>(office); }

}  // namespace office::objects
