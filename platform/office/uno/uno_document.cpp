/*
 * Drives one LibreOffice spreadsheet through UNO: cells, formatting, sheets, page styles, printing
 * and saving. Cell values, cell properties and merges are not sent when set; they wait in values_
 * and ops_ until flush writes them in large blocks, since each UNO call is costly. Reading cells,
 * moving them, inserting lines, saving, printing and showing flush first, so the document they see
 * includes the queued edits. The work runs inside guarded, which holds mutex_, refuses a closed
 * document and turns UNO exceptions into errors; helpers such as sheet, page_style and flush take
 * no lock and rely on their caller. Sheets, page styles, number formats and the grid size are
 * cached on first use, and only insert_sheet drops a cache.
 */
#include "platform/office/uno/uno_document.h"

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XHeaderFooterContent.hpp>
#include <com/sun/star/sheet/XSheetOperation.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/NumberFormat.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <com/sun/star/view/PaperFormat.hpp>
#include <com/sun/star/view/PaperOrientation.hpp>
#include <com/sun/star/view/XPrintable.hpp>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "platform/office/messages.h"
#include "platform/office/properties.h"
#include "platform/office/uno/backend.h"

namespace office::uno_module {

using namespace css::uno;
using rtl::OUString;
namespace beans = css::beans;
namespace container = css::container;
namespace sheet_ns = css::sheet;
namespace table = css::table;

namespace {

bool overlaps(const Range& a, const Range& b) {
    return a.sheet == b.sheet && a.col1 <= b.col2 && b.col1 <= a.col2 && a.row1 <= b.row2 && b.row1 <= a.row2;
}

// UNO numbers sheets with 16 bits, hence the narrowing of the sheet index; the bounds are
// zero-based and inclusive on both sides and need no shift.
table::CellRangeAddress range_address(const Range& r) {
    table::CellRangeAddress a;
    a.Sheet = static_cast<sal_Int16>(r.sheet);
    a.StartColumn = r.col1;
    a.StartRow = r.row1;
    a.EndColumn = r.col2;
    a.EndRow = r.row2;
    return a;
}

// One page header or footer as the office program fills it in a document
// of its own: nothing left and right, and in the centre one field whose
// service name ends in `field` (the sheet name, the page number), after at
// most one word (its "Page ").
bool office_default(const Any& content, const char* field) {
    Reference<sheet_ns::XHeaderFooterContent> c(content, UNO_QUERY);
    // Text at either side means someone edited the header or footer, so it does not count as the
    // default.
    if (!c.is() || !c->getLeftText()->getString().isEmpty() || !c->getRightText()->getString().isEmpty())
        return false;
    Reference<container::XEnumerationAccess> paragraphs(c->getCenterText(), UNO_QUERY);
    if (!paragraphs.is()) return false;
    OUString words;
    int fields = 0;
    // The centre text is walked as paragraphs and then as portions: plain text is collected in
    // words, a field must be of the wanted kind, and a portion of some other type rules the
    // default out at once.
    for (auto p = paragraphs->createEnumeration(); p->hasMoreElements();) {
        Reference<container::XEnumerationAccess> portions(p->nextElement(), UNO_QUERY);
        if (!portions.is()) return false;
        for (auto e = portions->createEnumeration(); e->hasMoreElements();) {
            Reference<beans::XPropertySet> portion(e->nextElement(), UNO_QUERY_THROW);
            OUString type;
            portion->getPropertyValue("TextPortionType") >>= type;
            if (type == "Text") {
                words += Reference<css::text::XTextRange>(portion, UNO_QUERY_THROW)->getString();
                continue;
            }
            if (type != "TextField") return false;
            Reference<css::lang::XServiceInfo> info(portion->getPropertyValue("TextField"), UNO_QUERY);
            if (!info.is()) return false;
            bool kind = false;
            // A field lists several service names and their letter case is not relied on, so one
            // match by lower-cased ending is enough.
            for (const OUString& name : info->getSupportedServiceNames())
                kind = kind || name.toAsciiLowerCase().endsWith(OUString::createFromAscii(field).toAsciiLowerCase());
            if (!kind) return false;
            ++fields;
        }
    }
    // "Page " plus one number field trims to "Page", has no inner space and passes. "Page 1 of "
    // trims to "Page 1 of" and fails, as does text with no field or with two. A field with no word
    // at all passes, which is the sheet name header.
    const OUString word = words.trim();
    return fields == 1 && word.indexOf(' ') < 0;
}

}  // namespace

// Runs f under the lock and translates what UNO throws. `what` is an infinitive phrase in Russian,
// because it completes the sentence "не удалось ...". Calls can nest: property_name may reach
// page_styles through sample while the lock is held, so mutex_ has to allow the same thread to
// lock it again. The catch clauses go from the most derived exception to the base; in another
// order the disposed case would never be reached. The fail calls must not return when f yields a
// value, as no return follows them.
template <typename F>
auto UnoDocument::guarded(const char* what, F&& f) {
    std::lock_guard lock(mutex_);
    if (closed_) throw Error(messages::document_closed());
    try {
        return f();
    } catch (const css::lang::DisposedException& e) {
        // A disposed object while the office still runs means only this document is gone. Setting
        // closed_ makes later calls stop at the check above and keeps the destructor from closing
        // it a second time.
        if (backend_->running()) {
            closed_ = true;  // closed in LibreOffice itself, by the user
            throw Error("не удалось " + std::string(what) + ": документ закрыт в LibreOffice");
        }
        backend_->fail_runtime(what, e, true);
    } catch (const RuntimeException& e) {
        backend_->fail_runtime(what, e);
    } catch (const Exception& e) {
        backend_->fail(what, e);
    }
}

// Keeps a plain pointer to the backend, which must therefore outlive the document. The row and
// column counts are read once from the first sheet and serve as limits for all sheets. If
// something here throws, the destructor does not run and the component is left for the caller to
// close.
UnoDocument::UnoDocument(UnoBackend* backend, Reference<css::lang::XComponent> component)
    : backend_(backend), component_(std::move(component)) {
    doc_.set(component_, UNO_QUERY);
    factory_.set(component_, UNO_QUERY);
    if (!doc_.is()) throw Error("документ не является электронной таблицей");
    Reference<table::XColumnRowRange> crr(sheet(0), UNO_QUERY_THROW);
    rows_ = crr->getRows()->getCount();
    cols_ = crr->getColumns()->getCount();
    drop_office_page_texts();
}

// A new document of the office program, and a workbook saved from one,
// carries its default page header (the sheet name) and footer ("Page" and
// the number), which nobody who made the workbook typed and which a
// template must not print: they are switched off, any other header or
// footer is the workbook's own and stays.
void UnoDocument::drop_office_page_texts() {
    // Switching a header off marks the document as modified. The flag is read before the changes
    // and put back at the end, so a document that was just opened does not look edited.
    Reference<css::util::XModifiable> modifiable(component_, UNO_QUERY);
    const bool modified = modifiable.is() && modifiable->isModified();
    for (const std::string& name : page_styles()) {
        Reference<beans::XPropertySet> ps = page_style(name);
        const struct {
            const char *on, *shared, *right, *left, *field;
        } parts[] = {
            {"HeaderIsOn", "HeaderIsShared", "RightPageHeaderContent", "LeftPageHeaderContent", ".SheetName"},
            {"FooterIsOn", "FooterIsShared", "RightPageFooterContent", "LeftPageFooterContent", ".PageNumber"}};
        auto get = [&](const char* property) { return ps->getPropertyValue(OUString::createFromAscii(property)); };
        for (const auto& part : parts) {
            // These starting values hold if a property cannot be read as a boolean: such a part
            // counts as switched off and is left alone.
            bool on = false, shared = true;
            get(part.on) >>= on;
            get(part.shared) >>= shared;
            // Left pages have a content of their own only when not shared.
            if (on && office_default(get(part.right), part.field) &&
                (shared || office_default(get(part.left), part.field)))
                ps->setPropertyValue(OUString::createFromAscii(part.on), Any(false));
        }
    }
    // Reset only if the flag was clear at the start; changes that were there before must stay
    // marked as unsaved.
    if (modifiable.is() && !modified) modifiable->setModified(false);
}

// A document whose window the user can see stays open after this object is gone. Without a display
// it is closed even if set_visible(true) was called, because shown_to_user does not look at
// headless_visible_.
UnoDocument::~UnoDocument() {
    // A hidden document nobody refers to any more can never be reached
    // again; close it rather than leave it in soffice for good.
    if (!closed_ && !shown_to_user()) close_quietly();
}

// Answers false on any failure instead of throwing, since the destructor calls it; the destructor
// then goes on to close the document.
bool UnoDocument::shown_to_user() {
    std::lock_guard lock(mutex_);
    if (closed_ || backend_->headless()) return false;
    try {
        Reference<css::frame::XModel> model(component_, UNO_QUERY);
        if (!model.is() || !model->getCurrentController().is()) return false;
        Reference<css::awt::XWindow2> w(model->getCurrentController()->getFrame()->getContainerWindow(), UNO_QUERY);
        return w.is() && w->isVisible();
    } catch (...) {
        return false;
    }
}

// Closes without saving and without throwing. Queued values and properties are discarded, not
// flushed, so a caller that wants them in a file has to store first.
void UnoDocument::close_quietly() {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    // Set before the UNO calls, so that a failed close is not tried again and other methods refuse
    // the document from here on.
    closed_ = true;
    values_.clear();
    ops_.clear();
    try {
        // close(true) lets whoever vetoes the closing take over the ownership; if a veto does
        // come, the component is disposed all the same. A component without XCloseable is disposed
        // directly.
        Reference<css::util::XCloseable> c(component_, UNO_QUERY);
        if (c.is())
            c->close(true);
        else
            component_->dispose();
    } catch (const css::util::CloseVetoException&) {
        try {
            component_->dispose();
        } catch (...) {
        }
    } catch (...) {
    }
}

// Fetches all sheets on the first call and then answers from sheets_, so a loop over cells does
// not ask the office for the sheet each time. Indices are zero-based. Whatever adds or reorders
// sheets must clear the cache, as insert_sheet does.
Reference<sheet_ns::XSpreadsheet> UnoDocument::sheet(int index) {
    if (sheets_.empty()) {
        Reference<container::XIndexAccess> all(doc_->getSheets(), UNO_QUERY_THROW);
        sal_Int32 n = all->getCount();
        for (sal_Int32 i = 0; i < n; ++i) sheets_.emplace_back(all->getByIndex(i), UNO_QUERY_THROW);
    }
    if (index < 0 || index >= static_cast<int>(sheets_.size()))
        throw Error(messages::no_sheet(index));
    return sheets_[index];
}

void UnoDocument::check_sheet(int index) { sheet(index); }

// Checks the sheet first, so a wrong index is reported as a missing sheet and not as a bad range.
// A single cell has equal first and last bounds. The limits are exclusive: with cols_ at 1024 the
// last valid col2 is 1023. Reversed ranges are rejected, not swapped.
void UnoDocument::check_range(const Range& r) {
    check_sheet(r.sheet);
    if (r.col1 < 0 || r.row1 < 0 || r.col2 < r.col1 || r.row2 < r.row1 || r.col2 >= cols_ || r.row2 >= rows_)
        throw Error(messages::range_outside_sheet());
}

Reference<table::XCellRange> UnoDocument::range_object(const Range& r) {
    return sheet(r.sheet)->getCellRangeByPosition(r.col1, r.row1, r.col2, r.row2);
}

int UnoDocument::sheet_count() {
    return guarded("узнать число листов", [&] {
        // Called for its side effect: it fills sheets_, which is empty at first and again after
        // insert_sheet.
        sheet(0);
        return static_cast<int>(sheets_.size());
    });
}

std::string UnoDocument::sheet_name(int index) {
    return guarded("прочитать имя листа", [&] { return utf8(Reference<container::XNamed>(sheet(index), UNO_QUERY_THROW)->getName()); });
}

void UnoDocument::set_sheet_name(int index, const std::string& name) {
    guarded("переименовать лист", [&] { Reference<container::XNamed>(sheet(index), UNO_QUERY_THROW)->setName(ustr(name)); });
}

void UnoDocument::insert_sheet(int position, const std::string& name) {
    guarded("добавить лист", [&] {
        // Queued edits name their sheet by index, and the insertion shifts the indices. A value
        // waiting for sheet 1 would land on the new sheet if a sheet were put at position 1 before
        // the flush.
        flush();
        doc_->getSheets()->insertNewByName(ustr(name), static_cast<sal_Int16>(position));
        // Cached positions are out of date now; the next call to sheet loads them again.
        sheets_.clear();
    });
}

// Checks the address at once, so a bad one fails in the call that gave it and not in some later
// flush. A second value for the same cell replaces the first, and only the last one reaches the
// office. The key is ordered sheet, row, column, which flush_values needs to find neighbours.
void UnoDocument::queue_value(const Address& a, Pending p) {
    guarded("записать ячейку", [&] {
        check_range(cell_range(a));
        values_[{a.sheet, a.row, a.col}] = std::move(p);
    });
}

void UnoDocument::set_text(const Address& a, const std::string& text) {
    queue_value(a, {Pending::Kind::Text, text, 0.0});
}

void UnoDocument::set_number(const Address& a, double value) { queue_value(a, {Pending::Kind::Number, {}, value}); }

void UnoDocument::set_formula(const Address& a, const std::string& formula) {
    queue_value(a, {Pending::Kind::Formula, formula, 0.0});
}

void UnoDocument::clear_contents(const Range& r) {
    guarded("очистить ячейки", [&] {
        check_range(r);
        // Values queued earlier have to be written before the clearing; left in the queue, they
        // would reappear in the cleared cells at the next flush.
        flush();
        Reference<sheet_ns::XSheetOperation> op(range_object(r), UNO_QUERY_THROW);
        // These flags cover the contents only: formatting and cell comments are not in the set and
        // survive.
        op->clearContents(sheet_ns::CellFlags::VALUE | sheet_ns::CellFlags::DATETIME | sheet_ns::CellFlags::STRING |
                          sheet_ns::CellFlags::FORMULA);
    });
}

// Fetched once and kept; number_format and cell both look their keys up here.
Reference<css::util::XNumberFormats> UnoDocument::formats() {
    if (!formats_.is())
        formats_ = Reference<css::util::XNumberFormatsSupplier>(component_, UNO_QUERY_THROW)->getNumberFormats();
    return formats_;
}

// Flushes first, so a value set a moment ago is read back. An empty cell gives a default
// CellContent, and a text cell returns before the number format is looked at. A formula cell
// carries its formula, its shown text and its number together, with text_result telling which of
// the two results counts.
CellContent UnoDocument::cell(const Address& a) {
    return guarded("прочитать ячейку", [&] {
        check_range(cell_range(a));
        flush();
        Reference<table::XCell> c = sheet(a.sheet)->getCellByPosition(a.col, a.row);
        CellContent out;
        table::CellContentType type = c->getType();
        if (type == table::CellContentType_EMPTY) return out;
        out.text = utf8(Reference<css::text::XText>(c, UNO_QUERY_THROW)->getString());
        Reference<beans::XPropertySet> props(c, UNO_QUERY_THROW);
        if (type == table::CellContentType_TEXT) {
            out.kind = CellContent::Kind::Text;
            return out;
        }
        out.number = c->getValue();
        if (type == table::CellContentType_FORMULA) {
            out.kind = CellContent::Kind::Formula;
            out.formula = utf8(c->getFormula());
            sal_Int32 result = 0;
            props->getPropertyValue("FormulaResultType2") >>= result;
            out.text_result = result == sheet_ns::FormulaResult::STRING;
        } else {
            out.kind = CellContent::Kind::Number;
        }
        sal_Int32 key = 0;
        props->getPropertyValue("NumberFormat") >>= key;
        try {
            sal_Int16 ftype = 0;
            formats()->getByKey(key)->getPropertyValue("Type") >>= ftype;
            // The type is a set of bits, so it is tested with a mask and not for equality. A
            // user-defined date format has type 3 (DEFINED 1 and DATE 2), and 3 & 6 is 2, so it
            // counts as a date; a pure time format counts as well.
            out.is_date = (ftype & (css::util::NumberFormat::DATE | css::util::NumberFormat::TIME)) != 0;
        } catch (const Exception&) {
        }
        return out;
    });
}

// Gives the backend a live object of the wanted kind on which to look up a property's exact name
// and type. For cells that is the block A1:B2 of the first sheet, for page styles the first style
// in the document.
Reference<XInterface> UnoDocument::sample(Target t) {
    switch (t) {
        case Target::Cells:
            return sheet(0)->getCellRangeByPosition(0, 0, 1, 1);
        case Target::Column:
            return Reference<table::XColumnRowRange>(sheet(0), UNO_QUERY_THROW)->getColumns()->getByIndex(0).get<Reference<XInterface>>();
        case Target::Row:
            return Reference<table::XColumnRowRange>(sheet(0), UNO_QUERY_THROW)->getRows()->getByIndex(0).get<Reference<XInterface>>();
        case Target::PageStyle: {
            auto styles = page_styles();
            if (styles.empty()) throw Error("в документе нет ни одного стиля страницы");
            return page_style(styles.front());
        }
    }
    return {};
}

// Returns the name as the office spells it, or an empty string when the target has no such
// property; unlike the setters it does not throw for an unknown name.
std::string UnoDocument::property_name(Target t, const std::string& any_case) {
    return guarded("найти свойство", [&] {
        auto info = backend_->property_info(t, any_case, [&] { return sample(t); });
        return info ? utf8(info->name) : std::string();
    });
}

// Resolves the name and converts the value now, so an unknown property or an unsuitable value
// fails in this call, while the change itself waits in ops_. The queue stores the resolved name,
// because flush_props recognises equal properties by comparing names exactly.
void UnoDocument::set_property(const Range& r, const std::string& name, const Value& v) {
    guarded("задать свойство ячеек", [&] {
        check_range(r);
        auto info = backend_->property_info(Target::Cells, name, [&] { return sample(Target::Cells); });
        if (!info) throw Error(messages::no_property(Target::Cells, name));
        ops_.push_back({r, info->name, backend_->converter().to_any(v, info->type)});
    });
}

Value UnoDocument::property(const Range& r, const std::string& name) {
    return guarded("прочитать свойство ячеек", [&] {
        check_range(r);
        auto info = backend_->property_info(Target::Cells, name, [&] { return sample(Target::Cells); });
        if (!info) throw Error(messages::no_property(Target::Cells, name));
        // Properties and merges still in the queue may touch this range, so they are applied
        // before the reading.
        flush();
        Reference<beans::XPropertySet> ps(range_object(r), UNO_QUERY_THROW);
        return backend_->converter().from_any(ps->getPropertyValue(info->name));
    });
}

// Bounds are checked here because the line index does not pass through check_range. A target that
// is neither column nor row is an error.
Reference<beans::XPropertySet> UnoDocument::line_object(Target t, int sheet_index, int index) {
    Reference<table::XColumnRowRange> crr(sheet(sheet_index), UNO_QUERY_THROW);
    if (t == Target::Column) {
        if (index < 0 || index >= cols_) throw Error(messages::no_line(t, index));
        return Reference<beans::XPropertySet>(crr->getColumns()->getByIndex(index), UNO_QUERY_THROW);
    }
    if (t == Target::Row) {
        if (index < 0 || index >= rows_) throw Error(messages::no_line(t, index));
        return Reference<beans::XPropertySet>(crr->getRows()->getByIndex(index), UNO_QUERY_THROW);
    }
    throw Error("ожидается столбец или строка");
}

// Takes effect at once and does not pass through ops_. The line object itself serves as the sample
// for the property lookup, so no other object has to be fetched for it.
void UnoDocument::set_line_property(Target t, int sheet_index, int index, const std::string& name, const Value& v) {
    guarded("задать свойство столбца или строки", [&] {
        auto ps = line_object(t, sheet_index, index);
        auto info = backend_->property_info(t, name, [&] { return Reference<XInterface>(ps); });
        if (!info) throw Error(messages::no_property(t, name));
        ps->setPropertyValue(info->name, backend_->converter().to_any(v, info->type));
    });
}

Value UnoDocument::line_property(Target t, int sheet_index, int index, const std::string& name) {
    return guarded("прочитать свойство столбца или строки", [&] {
        auto ps = line_object(t, sheet_index, index);
        auto info = backend_->property_info(t, name, [&] { return Reference<XInterface>(ps); });
        if (!info) throw Error(messages::no_property(t, name));
        return backend_->converter().from_any(ps->getPropertyValue(info->name));
    });
}

// Queued with the properties, so merges keep their place among one another where their ranges
// overlap. The empty name is what marks a merge: apply, aspect_of and the dropping step in
// flush_props all test for it.
void UnoDocument::merge(const Range& r, bool on) {
    guarded(on ? "объединить ячейки" : "разделить ячейки", [&] {
        check_range(r);
        ops_.push_back({r, OUString(), Any(), on});
    });
}

bool UnoDocument::merged(const Range& r) {
    return guarded("узнать, объединены ли ячейки", [&] {
        check_range(r);
        flush();
        return static_cast<bool>(Reference<css::util::XMergeable>(range_object(r), UNO_QUERY_THROW)->getIsMerged());
    });
}

// Turns a format code into the document's key, adding the format if it is not there yet; queryKey
// answers with a negative number in that case. Keys belong to one document, so the cache is kept
// per document.
std::int32_t UnoDocument::number_format(const std::string& code) {
    return guarded("найти формат числа", [&] {
        if (auto it = format_keys_.find(code); it != format_keys_.end()) return it->second;
        // The code is read by the rules of this locale, so letters such as D, M and Y mean the
        // same whatever language the office is set to.
        css::lang::Locale en("en", "US", "");
        sal_Int32 key = formats()->queryKey(ustr(code), en, false);
        if (key < 0) key = formats()->addNew(ustr(code), en);
        format_keys_[code] = key;
        return static_cast<std::int32_t>(key);
    });
}

std::int32_t UnoDocument::date_format(bool with_time) {
    return number_format(with_time ? "DD.MM.YYYY HH:MM:SS" : "DD.MM.YYYY");
}

void UnoDocument::transfer(const Range& from, const Address& to, bool move) {
    guarded(move ? "переместить ячейки" : "скопировать ячейки", [&] {
        check_range(from);
        // The whole destination block must fit, not only its first cell. A source of 3 columns and
        // 2 rows sent to column 5, row 10 ends at column 7, row 11.
        check_range({to.sheet, to.col, to.row, to.col + from.columns() - 1, to.row + from.rows() - 1});
        // Values waiting for the source cells have to be there before they are moved or copied, or
        // the destination would miss them.
        flush();
        table::CellAddress dest;
        dest.Sheet = static_cast<sal_Int16>(to.sheet);
        dest.Column = to.col;
        dest.Row = to.row;
        Reference<sheet_ns::XCellRangeMovement> m(sheet(to.sheet), UNO_QUERY_THROW);
        move ? m->moveRange(dest, range_address(from)) : m->copyRange(dest, range_address(from));
    });
}

void UnoDocument::move_range(const Range& from, const Address& to) { transfer(from, to, true); }
void UnoDocument::copy_range(const Range& from, const Address& to) { transfer(from, to, false); }

void UnoDocument::change_lines(int sheet_index, bool rows, int index, int count, bool insert) {
    const char* what = rows ? (insert ? "вставить строки" : "удалить строки")
                            : (insert ? "вставить столбцы" : "удалить столбцы");
    guarded(what, [&] {
        // The end is exclusive, so index + count may equal the limit: with 1000 rows, index 998
        // and count 2 pass, count 3 does not. A count of 0 passes this check.
        if (index < 0 || count < 0 || index + count > (rows ? rows_ : cols_))
            throw Error(messages::bad_lines(rows));
        // Queued edits hold positions from before the shift. A value queued for row 5 must be in
        // the sheet when two rows go in at row 3, so that it travels to row 7; flushed afterwards,
        // it would stay in row 5. The grid keeps its size, so rows_ and cols_ remain valid.
        flush();
        Reference<table::XColumnRowRange> crr(sheet(sheet_index), UNO_QUERY_THROW);
        if (rows) {
            auto lines = crr->getRows();
            insert ? lines->insertByIndex(index, count) : lines->removeByIndex(index, count);
        } else {
            auto lines = crr->getColumns();
            insert ? lines->insertByIndex(index, count) : lines->removeByIndex(index, count);
        }
    });
}

void UnoDocument::insert_rows(int sheet, int index, int count) { change_lines(sheet, true, index, count, true); }
void UnoDocument::remove_rows(int sheet, int index, int count) { change_lines(sheet, true, index, count, false); }
void UnoDocument::insert_columns(int sheet, int index, int count) { change_lines(sheet, false, index, count, true); }
void UnoDocument::remove_columns(int sheet, int index, int count) { change_lines(sheet, false, index, count, false); }

// Returns the cached count; it goes through guarded only so that a closed document is reported
// here as everywhere else.
int UnoDocument::row_limit() {
    return guarded("узнать число строк листа", [&] { return rows_; });
}

int UnoDocument::column_limit() {
    return guarded("узнать число столбцов листа", [&] { return cols_; });
}

// Names come in index order, and sample takes the first. The list is read once, so a style added
// later does not appear in it.
std::vector<std::string> UnoDocument::page_styles() {
    return guarded("прочитать стили страниц", [&] {
        if (!page_style_names_.empty()) return page_style_names_;
        Reference<container::XNameAccess> family(
            Reference<css::style::XStyleFamiliesSupplier>(component_, UNO_QUERY_THROW)->getStyleFamilies()->getByName("PageStyles"),
            UNO_QUERY_THROW);
        Reference<container::XIndexAccess> indexed(family, UNO_QUERY_THROW);
        std::vector<std::string> names;
        for (sal_Int32 i = 0, n = indexed->getCount(); i < n; ++i)
            names.push_back(utf8(Reference<container::XNamed>(indexed->getByIndex(i), UNO_QUERY_THROW)->getName()));
        page_style_names_ = names;
        return names;
    });
}

// Cached by name and without a lock of its own. An unknown name throws before anything is stored,
// so the cache holds only styles that exist.
Reference<beans::XPropertySet> UnoDocument::page_style(const std::string& name) {
    if (auto it = page_style_objects_.find(name); it != page_style_objects_.end()) return it->second;
    Reference<container::XNameAccess> family(
        Reference<css::style::XStyleFamiliesSupplier>(component_, UNO_QUERY_THROW)->getStyleFamilies()->getByName("PageStyles"),
        UNO_QUERY_THROW);
    if (!family->hasByName(ustr(name))) throw Error(messages::no_page_style(name));
    Reference<beans::XPropertySet> style(family->getByName(ustr(name)), UNO_QUERY_THROW);
    page_style_objects_[name] = style;
    return style;
}

std::string UnoDocument::sheet_page_style(int index) {
    return guarded("узнать стиль страницы листа", [&] {
        OUString name;
        Reference<beans::XPropertySet>(sheet(index), UNO_QUERY_THROW)->getPropertyValue("PageStyle") >>= name;
        return utf8(name);
    });
}

// Applied at once, and it shows on all sheets that use this style, not just on one.
void UnoDocument::set_page_style_property(const std::string& style, const std::string& name, const Value& v) {
    guarded("задать свойство стиля страницы", [&] {
        auto ps = page_style(style);
        auto info = backend_->property_info(Target::PageStyle, name, [&] { return Reference<XInterface>(ps); });
        if (!info) throw Error(messages::no_property(Target::PageStyle, name));
        ps->setPropertyValue(info->name, backend_->converter().to_any(v, info->type));
    });
}

Value UnoDocument::page_style_property(const std::string& style, const std::string& name) {
    return guarded("прочитать свойство стиля страницы", [&] {
        auto ps = page_style(style);
        auto info = backend_->property_info(Target::PageStyle, name, [&] { return Reference<XInterface>(ps); });
        if (!info) throw Error(messages::no_property(Target::PageStyle, name));
        return backend_->converter().from_any(ps->getPropertyValue(info->name));
    });
}

// Without a display only the wish is recorded, and visible reports it back. Otherwise the queue is
// flushed first, so the user sees the finished contents.
void UnoDocument::set_visible(bool on) {
    guarded(on ? "показать документ" : "скрыть документ", [&] {
        if (backend_->headless()) {
            // No one can see a window without a display, and making it costs
            // a layout of the whole document.
            headless_visible_ = on;
            return;
        }
        flush();
        Reference<css::frame::XModel> model(component_, UNO_QUERY_THROW);
        Reference<css::frame::XController> ctl = model->getCurrentController();
        if (!ctl.is()) throw Error("у документа нет окна: его нельзя показать");
        Reference<css::awt::XWindow> window = ctl->getFrame()->getContainerWindow();
        window->setVisible(on);
        // A document shown to the user comes in front of the program's
        // windows, which have the focus, and takes it. Its window maps a
        // moment later, and only a mapped window takes the focus: asked
        // again until it has it, a few seconds at most.
        if (!on) return;
        Reference<css::awt::XTopWindow> top(window, UNO_QUERY);
        Reference<css::awt::XWindow2> state(window, UNO_QUERY);
        // 60 tries 50 ms apart make about 3 seconds. mutex_ is held all that time, so calls from
        // other threads to this document wait. A window that cannot tell whether it is active gets
        // a single try.
        for (int i = 0; i < 60; ++i) {
            if (top.is()) top->toFront();
            window->setFocus();
            if (!state.is() || state->isActive()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

bool UnoDocument::visible() {
    return guarded("узнать, виден ли документ", [&] {
        if (backend_->headless()) return headless_visible_;
        Reference<css::frame::XModel> model(component_, UNO_QUERY_THROW);
        Reference<css::frame::XController> ctl = model->getCurrentController();
        if (!ctl.is()) return false;
        Reference<css::awt::XWindow2> w(ctl->getFrame()->getContainerWindow(), UNO_QUERY);
        return w.is() && static_cast<bool>(w->isVisible());
    });
}

NamedValues UnoDocument::printer() {
    return guarded("прочитать настройки принтера", [&] {
        return backend_->converter().from_props(Reference<css::view::XPrintable>(component_, UNO_QUERY_THROW)->getPrinter());
    });
}

void UnoDocument::set_printer(const NamedValues& props) {
    guarded("выбрать принтер", [&] {
        Reference<css::view::XPrintable> p(component_, UNO_QUERY_THROW);
        // The table names the UNO type each setting must have, so that a plain number or string is
        // converted to the enum or structure the printer expects.
        p->setPrinter(backend_->converter().to_props(
            props, {{"Name", cppu::UnoType<OUString>::get()},
                    {"PaperOrientation", cppu::UnoType<css::view::PaperOrientation>::get()},
                    {"PaperFormat", cppu::UnoType<css::view::PaperFormat>::get()},
                    {"PaperSize", cppu::UnoType<css::awt::Size>::get()}}));
        // LibreOffice keeps its printer when it does not know the name; a
        // job must not go to another printer unnoticed.
        if (const Value* wanted = find(props, "Name")) {
            const NamedValues now = backend_->converter().from_props(p->getPrinter());
            const Value* got = find(now, "Name");
            if (!got || got->as_string() != wanted->as_string())
                throw Error(messages::printer_not_found(wanted->as_string()));
        }
    });
}

void UnoDocument::print(const NamedValues& options) {
    guarded("напечатать документ", [&] {
        flush();
        // Always wait for the job to be handed over: the callers dispose of
        // the document right after printing, which would cut the job off.
        NamedValues opts;
        // The caller's own Wait is left out before the forced one is added, so the option occurs
        // once: CopyCount 2 with Wait false is sent as CopyCount 2 with Wait true.
        for (const auto& o : options)
            if (o.name != "Wait") opts.push_back(o);
        opts.push_back({"Wait", true});
        Reference<css::view::XPrintable>(component_, UNO_QUERY_THROW)
            ->print(backend_->converter().to_props(opts, {{"CopyCount", cppu::UnoType<sal_Int16>::get()},
                                                         {"Collate", cppu::UnoType<bool>::get()},
                                                         {"Sort", cppu::UnoType<bool>::get()},
                                                         {"FileName", cppu::UnoType<OUString>::get()},
                                                         {"Pages", cppu::UnoType<OUString>::get()},
                                                         {"DuplexMode", cppu::UnoType<sal_Int16>::get()},
                                                         {"Wait", cppu::UnoType<bool>::get()}}));
    });
}

namespace {

// Adds Overwrite only if the caller gave none; an explicit false is kept.
NamedValues with_overwrite(const NamedValues& options) {
    NamedValues out = options;
    if (!find(out, "Overwrite")) out.push_back({"Overwrite", true});
    return out;
}

// UNO types for the options shared by store_to and store_as, built on the first call.
const std::vector<std::pair<std::string, Type>>& store_types() {
    static const std::vector<std::pair<std::string, Type>> t = {{"FilterName", cppu::UnoType<OUString>::get()},
                                                                {"Overwrite", cppu::UnoType<bool>::get()}};
    return t;
}

}  // namespace

// Writes a copy: the document keeps its own address, and a later store still goes to the old
// place.
void UnoDocument::store_to(const std::string& url, const NamedValues& options) {
    guarded("сохранить документ в файл", [&] {
        flush();
        Reference<css::frame::XStorable>(component_, UNO_QUERY_THROW)
            ->storeToURL(ustr(url), backend_->converter().to_props(with_overwrite(options), store_types()));
    });
}

// Unlike store_to, this makes the given address the document's own, so later calls to store write
// there.
void UnoDocument::store_as(const std::string& url, const NamedValues& options) {
    guarded("сохранить документ под именем", [&] {
        flush();
        Reference<css::frame::XStorable>(component_, UNO_QUERY_THROW)
            ->storeAsURL(ustr(url), backend_->converter().to_props(with_overwrite(options), store_types()));
    });
}

void UnoDocument::store() {
    guarded("сохранить документ", [&] {
        flush();
        Reference<css::frame::XStorable> s(component_, UNO_QUERY_THROW);
        // A document that was never saved has no file to go to; the check gives a clear message
        // instead of a general UNO failure.
        if (!s->hasLocation()) throw Error(messages::no_location());
        s->store();
    });
}

std::string UnoDocument::url() {
    return guarded("узнать адрес документа", [&] { return utf8(Reference<css::frame::XModel>(component_, UNO_QUERY_THROW)->getURL()); });
}

bool UnoDocument::modified() {
    return guarded("узнать, изменён ли документ", [&] {
        // Edits still in the queue count as changes, but the office does not know of them until
        // they are written.
        flush();
        return static_cast<bool>(Reference<css::util::XModifiable>(component_, UNO_QUERY_THROW)->isModified());
    });
}

void UnoDocument::set_modified(bool on) {
    guarded("отметить изменение документа", [&] {
        // Flushing afterwards would mark the document as modified again and undo a
        // set_modified(false).
        flush();
        Reference<css::util::XModifiable>(component_, UNO_QUERY_THROW)->setModified(on);
    });
}

// May be called more than once; later calls do nothing. Neither unsaved nor queued changes are
// written.
void UnoDocument::close() {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
    }
    close_quietly();
}

// Tells what is known so far: a document the user closed in LibreOffice counts as closed only
// after some guarded call has run into it.
bool UnoDocument::closed() {
    std::lock_guard lock(mutex_);
    return closed_;
}

// Writes the values first and the properties after them, so formats and merges meet cells that
// already hold their contents. The order between a value and a property is therefore not kept,
// only the order that matters within ops_. It must run inside guarded: a failure here is reported
// under the action that caused the flush, not under the call that queued the edit.
void UnoDocument::flush() {
    flush_values();
    flush_props();
}

void UnoDocument::flush_values() {
    if (values_.empty()) return;
    // The queue is emptied before the first write, so a batch that fails halfway is not sent again
    // by the next flush; what was not yet written is lost. The clear that follows is needed
    // because a moved-from container may still hold something.
    auto pending = std::move(values_);
    values_.clear();
    // Runs of neighbouring plain values in a row; formulas go one by one.
    struct Run {
        int sheet, row, col1, col2;
    };
    std::map<std::tuple<int, int>, std::vector<std::pair<int, int>>> runs;  // (sheet,row) -> [col1,col2]
    for (const auto& [key, p] : pending) {
        auto [s, row, col] = key;
        // Formulas are written during this pass, ahead of the plain values. They are not entered
        // in runs, so a formula splits its row: numbers in columns 0 and 2 with a formula in 1
        // give two runs.
        if (p.kind == Pending::Kind::Formula) {
            sheet(s)->getCellByPosition(col, row)->setFormula(ustr(p.text));
            continue;
        }
        auto& v = runs[{s, row}];
        // Works because cells arrive in ascending column order within a row: columns 0, 1, 2 and 5
        // become the runs 0..2 and 5..5.
        if (!v.empty() && v.back().second == col - 1)
            v.back().second = col;
        else
            v.push_back({col, col});
    }
    // Equal runs on consecutive rows make one block.
    std::set<std::tuple<int, int, int>> used;  // (sheet,row,col1)
    for (const auto& [sr, list] : runs) {
        auto [s, row] = sr;
        for (const auto& [c1, c2] : list) {
            // Rows are visited from the top, so a run is first met in the highest row of its
            // block; lower rows of that block are marked in used and skipped. Runs in a row do not
            // overlap, so the first column is enough to name one.
            if (used.count({s, row, c1})) continue;
            int last = row;
            for (;;) {
                // Grows the block downwards while the next row has a run with exactly the same
                // bounds. With the run 0..3 in rows 2, 3 and 4 and 0..2 in row 5, the block is
                // rows 2 to 4, and row 5 starts its own.
                auto it = runs.find({s, last + 1});
                if (it == runs.end()) break;
                auto& next = it->second;
                if (std::find(next.begin(), next.end(), std::make_pair(c1, c2)) == next.end()) break;
                ++last;
                used.insert({s, last, c1});
            }
            auto value_at = [&](int r, int c) -> const Pending& { return pending.at({s, r, c}); };
            // A lone number needs no array. A lone text still goes the long way as a block of one
            // cell.
            if (last == row && c1 == c2 && value_at(row, c1).kind == Pending::Kind::Number) {
                sheet(s)->getCellByPosition(c1, row)->setValue(value_at(row, c1).number);
                continue;
            }
            // The array must have exactly the size of the range: rows 2 to 4 give 3 lines, with r
            // - row and c - c1 as the zero-based places inside.
            Sequence<Sequence<Any>> data(last - row + 1);
            for (int r = row; r <= last; ++r) {
                Sequence<Any> line(c2 - c1 + 1);
                for (int c = c1; c <= c2; ++c) {
                    const Pending& p = value_at(r, c);
                    // A string in the data array is stored as text and not interpreted, so "007"
                    // keeps its zeros and "=A1" does not become a formula.
                    line.getArray()[c - c1] = p.kind == Pending::Kind::Number ? Any(p.number) : Any(ustr(p.text));
                }
                data.getArray()[r - row] = line;
            }
            Reference<sheet_ns::XCellRangeData> block(sheet(s)->getCellRangeByPosition(c1, row, c2, last), UNO_QUERY_THROW);
            block->setDataArray(data);
        }
    }
}

// Expects a bucket that is not empty and whose ops share one property, value and sheet; only the
// ranges differ, so the first op speaks for all. A merge arrives alone, because flush_props does
// not put it in a shared bucket.
void UnoDocument::apply(const std::vector<const PropOp*>& bucket) {
    const PropOp& first = *bucket.front();
    if (first.name.isEmpty()) {
        Reference<css::util::XMergeable>(range_object(first.range), UNO_QUERY_THROW)->merge(first.merge_on);
        return;
    }
    if (bucket.size() == 1) {
        Reference<beans::XPropertySet>(range_object(first.range), UNO_QUERY_THROW)->setPropertyValue(first.name, first.value);
        return;
    }
    // Several ranges are gathered in one container object and the property is set on it once: 200
    // ranges with the same background cost one property call, not 200.
    Reference<sheet_ns::XSheetCellRangeContainer> ranges(factory_->createInstance("com.sun.star.sheet.SheetCellRanges"),
                                                         UNO_QUERY_THROW);
    Sequence<table::CellRangeAddress> addresses(static_cast<sal_Int32>(bucket.size()));
    for (std::size_t i = 0; i < bucket.size(); ++i) addresses.getArray()[i] = range_address(bucket[i]->range);
    // The false keeps the ranges as given, without joining neighbours into larger ones.
    ranges->addRangeAddresses(addresses, false);
    Reference<beans::XPropertySet>(ranges, UNO_QUERY_THROW)->setPropertyValue(first.name, first.value);
}

namespace {

// What a property op changes, for telling which ops may trade places: the
// edges of cells a border property sets, or a group of names that act on
// one thing (the background colour and its transparency).
struct Aspect {
    unsigned edges = 0;  // 1 top, 2 bottom, 4 left, 8 right, 16 and 32 the diagonals
    OUString group;
};

// Works by prefix, so TopBorder and longer names that begin with it are treated alike. The single
// edges come before the general border test, which catches the remaining border names and assumes
// they touch everything: 63 is the sum of all six bits. A property that fits no case forms a group
// of its own name and clashes only with itself.
Aspect aspect_of(const OUString& name) {
    if (name.isEmpty()) return {0, "merge"};
    std::string n = utf8(name);
    if (n.rfind("TableBorder", 0) == 0) return {1 | 2 | 4 | 8, {}};
    if (n.rfind("TopBorder", 0) == 0) return {1, {}};
    if (n.rfind("BottomBorder", 0) == 0) return {2, {}};
    if (n.rfind("LeftBorder", 0) == 0) return {4, {}};
    if (n.rfind("RightBorder", 0) == 0) return {8, {}};
    if (n.rfind("DiagonalTLBR", 0) == 0) return {16, {}};
    if (n.rfind("DiagonalBLTR", 0) == 0) return {32, {}};
    if (is_border_property(n)) return {63, {}};
    if (n.rfind("CellBack", 0) == 0 || n.rfind("IsCellBackground", 0) == 0) return {0, "background"};
    return {0, name};
}

// As soon as one side has edges, only shared edges count: TopBorder (1) and TableBorder (15) share
// bit 1 and clash, TopBorder (1) and BottomBorder (2) do not, and a border never clashes with a
// background. Without edges the groups decide, so the background colour clashes with its
// transparency.
bool clash(const Aspect& a, const Aspect& b) {
    if (a.edges || b.edges) return (a.edges & b.edges) != 0;
    return a.group == b.group;
}

// Equal ranges cover each other, so setting the same property twice on one range leaves only the
// later op.
bool covers(const Range& outer, const Range& inner) {
    return outer.sheet == inner.sheet && outer.col1 <= inner.col1 && outer.col2 >= inner.col2 && outer.row1 <= inner.row1 &&
           outer.row2 >= inner.row2;
}

}  // namespace

// Sends the queued properties and merges in as few calls as possible with the same result as
// sending them one by one. It first drops ops without effect, then cuts the rest into batches in
// which the order does not matter, and sends each batch grouped into buckets.
void UnoDocument::flush_props() {
    if (ops_.empty()) return;
    // Taken out of the member before anything is sent, so a failing call does not leave the same
    // ops to be sent again.
    auto ops = std::move(ops_);
    ops_.clear();
    // An op that a later op of the same property wholly overwrites has no
    // effect: it is dropped (a row's edges set, then reset, then drawn over
    // by the grid of the whole table). Table borders are kept: what they do
    // depends on their flags and on the shape of the range.
    std::vector<bool> dropped(ops.size(), false);
    {
        std::map<OUString, std::vector<Range>> later;
        // Goes from the last op to the first, so that `later` holds just the ranges set after the
        // current one. An op is dropped only if a single later range contains it; two that cover
        // it together do not count.
        for (std::size_t k = ops.size(); k-- > 0;) {
            const PropOp& op = ops[k];
            // Merges stay as well: merging a range is not the plain overwriting of one value by
            // another.
            if (op.name.isEmpty() || utf8(op.name).rfind("TableBorder", 0) == 0) continue;
            auto& ranges = later[op.name];
            for (const Range& r : ranges)
                if (covers(r, op.range)) {
                    dropped[k] = true;
                    break;
                }
            // A dropped op need not be remembered: whatever it covers is also covered by the later
            // range that made it useless.
            if (!dropped[k]) ranges.push_back(op.range);
        }
    }
    // Runs parallel to ops, with dropped ones included, so one index serves both.
    std::vector<Aspect> aspects;
    aspects.reserve(ops.size());
    for (const auto& op : ops) aspects.push_back(aspect_of(op.name));

    std::size_t i = 0;
    // Each pass moves forward: with no buckets yet, the first op that is not dropped cannot
    // conflict and always joins.
    while (i < ops.size()) {
        // Ops with the same property, value and sheet share a bucket, sent
        // in one call. An op joins the batch unless it acts on the same thing
        // in the same cells as an op of another bucket, whose order would then
        // matter; there the batch ends.
        std::vector<std::vector<std::size_t>> buckets;
        std::size_t j = i;
        for (; j < ops.size(); ++j) {
            if (dropped[j]) continue;
            const PropOp& op = ops[j];
            std::vector<std::size_t>* home = nullptr;
            bool conflict = false;
            for (auto& b : buckets) {
                const PropOp& head = ops[b.front()];
                // Only an equal value may share a bucket, and merges never do. The search goes on
                // after a home is found, because a later bucket may still conflict. Take red on
                // A1, blue on B1:C1, then red on B1: the third op fits the red bucket, but sent
                // with it, it would come before the blue one and be painted over. So the batch
                // ends there.
                if (!op.name.isEmpty() && head.name == op.name && head.range.sheet == op.range.sheet && head.value == op.value) {
                    home = &b;
                    continue;
                }
                // One look at the first op is enough, since all ops in a bucket have the same name
                // and so the same aspect; the ranges are compared only when the aspects clash.
                if (!clash(aspects[b.front()], aspects[j])) continue;
                for (std::size_t q : b)
                    if (overlaps(ops[q].range, op.range)) {
                        conflict = true;
                        break;
                    }
                if (conflict) break;
            }
            if (conflict) break;
            if (home)
                home->push_back(j);
            else
                buckets.push_back({j});
        }
        // Buckets go out in the order of their first op. The pointers stay valid because ops is
        // not changed any more.
        for (const auto& b : buckets) {
            std::vector<const PropOp*> bucket;
            for (std::size_t q : b) bucket.push_back(&ops[q]);
            apply(bucket);
        }
        // The op that caused the conflict was not sent; it opens the next batch, after everything
        // it has to follow.
        i = j;
    }
}

}  // namespace office::uno_module
