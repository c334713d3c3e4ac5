#pragma once
// A spreadsheet held in memory, for tests of the code that drives office
// programs: cells, properties, merges, moves and row changes behave as in
// LibreOffice for what the callers use; printing and saving are recorded.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/office/document.h"

namespace office {

class MemoryOffice;

struct MemorySheet {
    struct Cell {
        CellContent content;
        std::map<std::string, Value> props;  // only those set
    };
    std::string name;
    std::string page_style = "Default";
    std::map<std::pair<int, int>, Cell> cells;  // (row, col)
    std::vector<Range> merges;
    std::map<int, std::map<std::string, Value>> columns, rows;  // Width, Height, ...
    // Cell properties set on whole columns or rows, so that such a range
    // costs one entry per line.
    std::map<int, std::map<std::string, Value>> column_cells, row_cells;
};

struct MemoryWorkbook {
    std::vector<MemorySheet> sheets;
    std::map<std::string, std::map<std::string, Value>> page_styles;  // name -> set properties
    std::vector<std::string> formats = {"General"};                   // key = index
};

class MemoryDocument : public Document {
public:
    MemoryDocument(MemoryOffice* office, MemoryWorkbook book, std::string url, bool visible);

    int sheet_count() override;
    std::string sheet_name(int sheet) override;
    void set_sheet_name(int sheet, const std::string& name) override;
    void insert_sheet(int position, const std::string& name) override;
    void set_text(const Address& a, const std::string& text) override;
    void set_number(const Address& a, double value) override;
    void set_formula(const Address& a, const std::string& formula) override;
    void clear_contents(const Range& r) override;
    CellContent cell(const Address& a) override;
    std::string property_name(Target t, const std::string& any_case) override;
    void set_property(const Range& r, const std::string& name, const Value& v) override;
    Value property(const Range& r, const std::string& name) override;
    void set_line_property(Target t, int sheet, int index, const std::string& name, const Value& v) override;
    Value line_property(Target t, int sheet, int index, const std::string& name) override;
    void merge(const Range& r, bool on) override;
    bool merged(const Range& r) override;
    std::int32_t number_format(const std::string& code) override;
    std::int32_t date_format(bool with_time) override;
    void move_range(const Range& from, const Address& to) override;
    void copy_range(const Range& from, const Address& to) override;
    void insert_rows(int sheet, int index, int count) override;
    void remove_rows(int sheet, int index, int count) override;
    void insert_columns(int sheet, int index, int count) override;
    void remove_columns(int sheet, int index, int count) override;
    int row_limit() override { return 1048576; }
    int column_limit() override { return 1024; }
    std::vector<std::string> page_styles() override;
    std::string sheet_page_style(int sheet) override;
    void set_page_style_property(const std::string& style, const std::string& name, const Value& v) override;
    Value page_style_property(const std::string& style, const std::string& name) override;
    void set_visible(bool on) override;
    bool visible() override;
    NamedValues printer() override;
    void set_printer(const NamedValues& props) override;
    void print(const NamedValues& options) override;
    void store_to(const std::string& url, const NamedValues& options) override;
    void store_as(const std::string& url, const NamedValues& options) override;
    void store() override;
    std::string url() override;
    bool modified() override;
    void set_modified(bool on) override;
    void close() override;
    bool closed() override;

    MemoryWorkbook snapshot();

private:
    void check_open() const;
    MemorySheet& sheet(int index);
    void check_range(const Range& r);
    MemorySheet::Cell& cell_at(const Address& a);
    Value cell_property(const MemorySheet& s, int row, int col, const std::string& name) const;
    void set_cell_property(MemorySheet& s, int row, int col, const std::string& name, const Value& v);
    void apply_table_border(MemorySheet& s, const Range& r, const Struct& tb);
    void shift(MemorySheet& s, bool rows, int from, int delta);
    void change_lines(int sheet, bool rows, int index, int count, bool insert);

    std::mutex mutex_;
    MemoryOffice* office_;
    MemoryWorkbook book_;
    std::string url_;
    std::string printer_;
    bool visible_;
    bool modified_ = false;
    bool closed_ = false;
};

// An office program in memory: documents come from files that tests add or
// that documents stored; print jobs are recorded.
class MemoryOffice : public Office {
public:
    MemoryOffice();

    std::shared_ptr<Document> load(const std::string& url, const NamedValues& options) override;

    static MemoryWorkbook new_workbook(int sheets = 1);
    void add_file(const std::string& url, MemoryWorkbook book);
    bool has_file(const std::string& url);
    MemoryWorkbook file(const std::string& url);  // throws office::Error when missing

    // Printers that exist; the first is the default.
    void set_printers(std::vector<std::string> names);
    std::vector<std::string> printers();

    struct PrintJob {
        std::string printer;
        NamedValues options;
        MemoryWorkbook book;
    };
    std::vector<PrintJob> jobs();

    // Every document loaded so far, oldest first, as it is now (a closed one
    // as it was closed): what a user of the office program would see.
    std::vector<MemoryWorkbook> documents();

private:
    friend class MemoryDocument;
    std::mutex mutex_;
    std::map<std::string, MemoryWorkbook> files_;
    std::vector<std::shared_ptr<MemoryDocument>> loaded_;
    std::vector<std::string> printers_ = {"Generic Printer"};
    std::vector<PrintJob> jobs_;
};

}  // namespace office
