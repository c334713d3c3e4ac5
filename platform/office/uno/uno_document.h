#pragma once
// A spreadsheet document of LibreOffice.
//
// Every UNO call crosses to soffice and back, so cell values and cell
// properties are kept and sent in batches: values as blocks of the data
// array, equal properties of many ranges through one range container.
// Values and properties commute (content and attributes are separate), and
// batches keep the order of anything that does not, so the document ends
// up exactly as with one call each. Reads and structural changes send what
// is pending first.

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/office/document.h"
#include "platform/office/uno/convert.h"

namespace office::uno_module {

class UnoBackend;

class UnoDocument : public Document {
public:
    UnoDocument(UnoBackend* backend, css::uno::Reference<css::lang::XComponent> component);
    ~UnoDocument() override;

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
    int row_limit() override;
    int column_limit() override;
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

    // For the end of the program: whether the user can see the document
    // (false when that cannot be found out), and a close that never throws.
    bool shown_to_user();
    void close_quietly();

private:
    struct Pending {
        enum class Kind { Text, Number, Formula } kind;
        std::string text;
        double number = 0.0;
    };
    struct PropOp {
        Range range;
        rtl::OUString name;  // empty for a merge
        css::uno::Any value;
        bool merge_on = false;
    };

    template <typename F>
    auto guarded(const char* what, F&& f);

    void check_sheet(int sheet);
    void check_range(const Range& r);
    css::uno::Reference<css::sheet::XSpreadsheet> sheet(int index);
    css::uno::Reference<css::table::XCellRange> range_object(const Range& r);
    css::uno::Reference<css::uno::XInterface> sample(Target t);
    css::uno::Reference<css::beans::XPropertySet> line_object(Target t, int sheet, int index);
    css::uno::Reference<css::beans::XPropertySet> page_style(const std::string& name);
    css::uno::Reference<css::util::XNumberFormats> formats();
    void queue_value(const Address& a, Pending p);
    void change_lines(int sheet, bool rows, int index, int count, bool insert);
    void transfer(const Range& from, const Address& to, bool move);
    void drop_office_page_texts();
    void flush();
    void flush_values();
    void flush_props();
    void apply(const std::vector<const PropOp*>& bucket);

    std::recursive_mutex mutex_;
    UnoBackend* backend_;
    css::uno::Reference<css::lang::XComponent> component_;
    css::uno::Reference<css::sheet::XSpreadsheetDocument> doc_;
    css::uno::Reference<css::lang::XMultiServiceFactory> factory_;
    css::uno::Reference<css::util::XNumberFormats> formats_;
    std::vector<css::uno::Reference<css::sheet::XSpreadsheet>> sheets_;
    std::vector<std::string> page_style_names_;  // the document's page styles do not change here
    std::map<std::string, css::uno::Reference<css::beans::XPropertySet>> page_style_objects_;
    std::map<std::string, std::int32_t> format_keys_;
    bool headless_visible_ = false;  // without a display the window is only this flag
    std::map<std::tuple<int, int, int>, Pending> values_;  // (sheet, row, col)
    std::vector<PropOp> ops_;
    int rows_ = 0, cols_ = 0;
    bool closed_ = false;
};

}  // namespace office::uno_module
