#pragma once
// The spreadsheet document layer: what both automation dialects need of a
// spreadsheet program, with cells addressed by zero-based sheet, column and
// row. Two implementations: LibreOffice through UNO (a module loaded on first
// use, so that the program runs where LibreOffice is absent) and a document
// in memory for tests.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/office/value.h"

namespace office {

// Every failure of this layer: LibreOffice missing or not starting, a call
// the office program refused, a closed document, a bad argument.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Address {
    int sheet = 0, col = 0, row = 0;
    friend bool operator==(const Address&, const Address&) = default;
};

// Inclusive on both ends.
struct Range {
    int sheet = 0, col1 = 0, row1 = 0, col2 = 0, row2 = 0;
    Address start() const { return {sheet, col1, row1}; }
    int columns() const { return col2 - col1 + 1; }
    int rows() const { return row2 - row1 + 1; }
    friend bool operator==(const Range&, const Range&) = default;
};

inline Range cell_range(const Address& a) { return {a.sheet, a.col, a.row, a.col, a.row}; }

struct CellContent {
    enum class Kind { Empty, Number, Text, Formula };
    Kind kind = Kind::Empty;
    double number = 0.0;    // the value, or a formula's numeric result
    std::string text;       // the cell's text as shown (formatted)
    std::string formula;    // the formula ("=SUM(A1:A2)"), for Formula only
    bool text_result = false;  // a formula whose result is text
    bool is_date = false;      // number formatted as a date or time
};

// Objects that carry properties other than cells.
enum class Target { Cells, Column, Row, PageStyle };

class Document {
public:
    virtual ~Document() = default;

    // Sheets
    virtual int sheet_count() = 0;
    virtual std::string sheet_name(int sheet) = 0;
    virtual void set_sheet_name(int sheet, const std::string& name) = 0;
    virtual void insert_sheet(int position, const std::string& name) = 0;

    // Cell contents. Writes may be buffered; every read and every structural
    // change sees all earlier writes.
    virtual void set_text(const Address& a, const std::string& text) = 0;
    virtual void set_number(const Address& a, double value) = 0;
    virtual void set_formula(const Address& a, const std::string& formula) = 0;
    virtual void clear_contents(const Range& r) = 0;
    virtual CellContent cell(const Address& a) = 0;

    // Properties under their exact UNO names (CharWeight, TopBorder,
    // TableBorder, IsTextWrapped, Width, PageScale, ...). Reading a range's
    // property gives the value of its first cell.
    // property_name maps a name of any letter case to the exact one, or
    // returns "" when the target has no such property.
    virtual std::string property_name(Target t, const std::string& any_case) = 0;
    virtual void set_property(const Range& r, const std::string& name, const Value& v) = 0;
    virtual Value property(const Range& r, const std::string& name) = 0;
    virtual void set_line_property(Target t, int sheet, int index, const std::string& name, const Value& v) = 0;
    virtual Value line_property(Target t, int sheet, int index, const std::string& name) = 0;

    virtual void merge(const Range& r, bool on) = 0;
    virtual bool merged(const Range& r) = 0;

    // Number formats: the key of a format code (added when new) and the
    // standard date format.
    virtual std::int32_t number_format(const std::string& code) = 0;
    virtual std::int32_t date_format(bool with_time) = 0;

    // Structure
    virtual void move_range(const Range& from, const Address& to) = 0;
    virtual void copy_range(const Range& from, const Address& to) = 0;
    virtual void insert_rows(int sheet, int index, int count) = 0;
    virtual void remove_rows(int sheet, int index, int count) = 0;
    virtual void insert_columns(int sheet, int index, int count) = 0;
    virtual void remove_columns(int sheet, int index, int count) = 0;
    virtual int row_limit() = 0;     // rows per sheet
    virtual int column_limit() = 0;  // columns per sheet

    // Page styles, by name; each sheet names its own.
    virtual std::vector<std::string> page_styles() = 0;
    virtual std::string sheet_page_style(int sheet) = 0;
    virtual void set_page_style_property(const std::string& style, const std::string& name, const Value& v) = 0;
    virtual Value page_style_property(const std::string& style, const std::string& name) = 0;

    // The document's window.
    virtual void set_visible(bool on) = 0;
    virtual bool visible() = 0;

    // Printing: the printer's description (Name, IsBusy, PaperFormat, ...),
    // choosing a printer by name (an unknown name is an error: a job must
    // never go silently to another printer), and printing with the options
    // of the office program (CopyCount, FileName, Pages, Collate). Printing
    // returns once the job is handed over.
    virtual NamedValues printer() = 0;
    virtual void set_printer(const NamedValues& props) = 0;
    virtual void print(const NamedValues& options) = 0;

    // Files, by URL (file:///...). Filters by name in FilterName
    // ("MS Excel 97", "calc8", "calc_pdf_Export").
    virtual void store_to(const std::string& url, const NamedValues& options) = 0;
    virtual void store_as(const std::string& url, const NamedValues& options) = 0;
    virtual void store() = 0;
    virtual std::string url() = 0;
    virtual bool modified() = 0;
    virtual void set_modified(bool on) = 0;

    // Closes the document; every later call throws office::Error.
    virtual void close() = 0;
    virtual bool closed() = 0;
};

class Office {
public:
    virtual ~Office() = default;
    // Opens a document (a file URL or "private:factory/scalc") with the
    // load options of the office program (Hidden, AsTemplate, ReadOnly,
    // FilterName, ...).
    virtual std::shared_ptr<Document> load(const std::string& url, const NamedValues& options) = 0;
};

}  // namespace office
