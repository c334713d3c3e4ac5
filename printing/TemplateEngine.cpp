/*
 * Fills a print template by remote control of Excel or OpenOffice, with a branch for each dialect.
 * OpenTemplate cuts the end block away to sheet 2, PutTemplateVar writes values into the room this
 * leaves, MoveTemplateTail brings the block back under the last row, and FinishTemplate rules the
 * table and prints, shows or leaves the document. The caller carries the row number from step to
 * step, and the calls must come in this order. The open_ flag says whether the engine still has to
 * close the document; the destructor goes by it.
 */
#include "printing/TemplateEngine.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "core/FormLookup.h"
#include "core/SheetText.h"
#include "core/TemplateCache.h"
#include "core/Unit_Main.h"
#include "platform/automation/classes.h"
#include "platform/office/libreoffice.h"
#include "platform/print/printer.h"
#include "platform/text/format.h"
#include "printing/Unit_KolCopy.h"
#include "printing/Unit_VariantsPrint.h"

namespace printing::template_engine {

using automation::ObjectPtr;
using automation::Variant;

namespace {

ObjectPtr Obj(const Variant& v) { return v.to_object(); }

std::string Letters(std::string_view ref) {
    std::size_t n = ref.size();
    while (n > 0 && ref[n - 1] >= '0' && ref[n - 1] <= '9') --n;
    return std::string(ref.substr(0, n));
}

std::string At(std::string_view letters, int row) { return std::string(letters) + std::to_string(row); }

std::string Text(db::Query& q, const char* field) { return q.FieldByName(field).AsString(); }
int Int(db::Query& q, const char* field) { return q.FieldByName(field).AsInteger(); }

// The value as the cell shows it between a before- and an after-text.
std::string ValueText(const R_Field& v) {
    switch (v.FieldType) {
        case kFieldString: return v.StrValue;
        case kFieldInteger: return std::to_string(v.IntValue);
        case kFieldFloat: return text::format_float("0.00", v.FloatValue);
        case kFieldDate: return text::date_to_str(v.DateValue);
        case kFieldTime: return text::time_to_str(v.TimeValue);
        default: return {};
    }
}

constexpr const char* kLines[] = {"TopLine", "BottomLine", "LeftLine", "RightLine", "HorizontalLine", "VerticalLine"};
constexpr const char* kValid[] = {"IsTopLineValid", "IsBottomLineValid", "IsLeftLineValid",
                                  "IsRightLineValid", "IsHorizontalLineValid", "IsVerticalLineValid"};

}  // namespace

Dialect ReportDialect() {
    // Without the settings form the answer is OpenOffice.
    return Form_VariantsPrint && Form_VariantsPrint->RadioGroup1.ItemIndex() == 0 ? Dialect::Excel
                                                                                  : Dialect::OpenOffice;
}

int CellColumn(std::string_view ref) {
    // Columns count in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28. Capital letters are expected;
    // no letters, or more than two, give column 1.
    const std::string l = Letters(ref);
    if (l.size() == 1) return l[0] - 'A' + 1;
    if (l.size() == 2) return (l[0] - 'A' + 1) * 26 + (l[1] - 'A' + 1);
    return 1;
}

int CellRow(std::string_view ref) {
    if (ref.empty() || ref.back() < '0' || ref.back() > '9') return 1;
    const std::string digits(ref.substr(Letters(ref).size()));
    std::int64_t n = 0;
    // Accepts rows 1 to 1048576, the size of an Excel sheet; "A0", or digits that do not parse,
    // give 1.
    return text::try_str_to_int(digits, n) && n > 0 && n < 1048577 ? static_cast<int>(n) : 1;
}

std::string CellLetters(std::string_view ref) { return Letters(ref); }

std::string ToDos866(std::string_view in, bool convert) {
    std::string out(in);
    if (!convert) return out;
    // Code page 866 keeps the letters in two runs: 192 to 239 go down by 64 (239 becomes 175), and
    // 240 to 255 by 16 (240 becomes 224), which skips the frame characters between them. Bytes
    // below 192, other than the two handled first, stay as they are.
    for (char& ch : out) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == 168) ch = static_cast<char>(133);
        else if (c == 184) ch = static_cast<char>(165);
        else if (c >= 192 && c <= 239) ch = static_cast<char>(c - 64);
        else if (c >= 240) ch = static_cast<char>(c - 16);
    }
    return out;
}

bool IsVarEnabled(const std::string& name, db::Query& vars) {
    // The order matters: Locate leaves `vars` on the found row, from which ENABLED is read here
    // and the other settings by PutTemplateVar.
    return vars.Active() && vars.Locate("NAMEVAR", db::Value(name), db::LocateCaseInsensitive) &&
           Int(vars, "ENABLED") == 1;
}

std::string CachedWorkbook(db::Query& form) {
    const std::string workbook = form.FieldByName("SHABLON").AsBytes();
    if (workbook.empty())
        throw Failure("В шаблоне \"" + Text(form, "NAME_SHABLON") +
                      "\" нет книги Excel: загрузите её в настройке шаблонов печати.");
    // The office programs open a file by path, so the workbook bytes go to the cache folder.
    // Errors there become Failure, whose text is meant for the user.
    try {
        return core::template_cache::EnsureCachedWorkbook(core::template_cache::CacheFolder(),
                                                    form.FieldByName("UNICNAME").AsInt64(), workbook)
            .string();
    } catch (const std::runtime_error& e) {
        throw Failure(e.what());
    }
}

void UseProgramPrinters() {
    // The hook is set for the whole process, and each engine's constructor comes here; call_once
    // keeps it to a single setting even when engines start on several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        office::set_file_printers([](const std::string& name) { return print::next_pdf_file(name).string(); });
    });
}

void SetDocumentPrinter(Dialect dialect, const ObjectPtr& target, const std::string& printer, OpenOfficeState& oo) {
    if (printer.empty()) return;
    if (dialect == Dialect::Excel) {
        target->put("ActivePrinter", printer);
        return;
    }
    target->call("setPrinter", Variant(automation::Array({Variant(oo.OOProperty("Name", printer))})));
}

Engine::Engine(Dialect dialect, OpenOfficeState& oo) : OO(oo), dialect_(dialect) { UseProgramPrinters(); }

Engine::~Engine() {
    if (open_) Abandon();
}

// Clears open_ first, so the destructor does not close a second time. Excel's alerts are off so
// that Quit asks no question about saving, and its errors are swallowed because the destructor
// calls this and must not throw.
void Engine::Abandon() {
    open_ = false;
    if (dialect_ == Dialect::Excel) {
        if (Excel) {
            try {
                Excel->put("DisplayAlerts", false);
                Excel->call("Quit");
            } catch (const std::exception&) {
            }
        }
        Excel.reset();
    } else {
        OO.OOCloseDocument();
        OO.OODisconnect();
    }
}

ObjectPtr Engine::Sheet(int index) {
    if (dialect_ == Dialect::OpenOffice) return index == 1 ? OO.OOSheet1 : OO.OOSheet2;
    return Obj(Obj(Excel->get("WorkBooks", 1))->get("WorkSheets", index));
}

ObjectPtr Engine::Range(const std::string& name) {
    if (dialect_ == Dialect::OpenOffice) return Obj(OO.OOSheet1->call("getCellRangeByName", name));
    return Obj(Sheet(1)->get("Range", name));
}

int Engine::OpenTemplate(db::Query& form, int zoom) {
    if (open_) Abandon();
    if (!form.Active() || form.IsEmpty()) throw Failure(kNoDefaultTemplateText);
    const std::string head = Text(form, "HEAD_YX"), tail = Text(form, "TAIL_YX");
    const int z = zoom != 0 ? zoom : Int(form, "ZOOM");
    // HEAD_YX is the last header cell: with "F5" the data starts in row 6.
    const int first = CellRow(head) + 1;
    try {
        const std::string path = CachedWorkbook(form);
        if (dialect_ == Dialect::Excel) {
            // A separate try gives a failed start its own message; open_ is still false here, so
            // there is nothing to quit.
            try {
                Excel = automation::create_object("Excel.Application");
            } catch (const std::exception& e) {
                throw Failure(std::string("Не удалось запустить программу электронных таблиц: ") + e.what());
            }
            open_ = true;
            Excel->put("DisplayAlerts", false);
            Obj(Excel->get("WorkBooks"))->call("Open", path);
            // With HEAD_YX "F5" and TAIL_YX "H20" this cuts A6:H20. Paste goes to the selection of
            // the active sheet, so sheet 2 and its cell A1 are selected first.
            Obj(Sheet(1)->get("Range", "A" + std::to_string(first) + ":" + tail))->call("Cut");
            Sheet(2)->call("Select");
            Obj(Sheet(2)->get("Cells", 1, 1))->call("Select");
            Sheet(2)->call("Paste");
            // MoveTemplateTail selects a cell of sheet 1, which Excel allows only on the active
            // sheet.
            Sheet(1)->call("Select");
            Obj(Sheet(1)->get("PageSetup"))->put("Zoom", z);
            Excel->put("DisplayAlerts", false);
            return first;
        }
        if (!OO.OOConnect()) throw Failure(kNoOpenOfficeText);
        if (!OO.OOOpenShablon(OOFileUrl(path))) {
            // open_ is not set yet, so the catch below would not disconnect.
            OO.OODisconnect();
            throw Failure(kTemplateNotOpenedText);
        }
        open_ = true;
        ObjectPtr styles = Obj(Obj(OO.OODocument->get("StyleFamilies"))->call("getByName", "PageStyles"));
        for (int i = 0; i < styles->get("Count").to_int32(); ++i)
            Obj(styles->call("getByIndex", i))->put("PageScale", z);
        ObjectPtr ra = OO.OOCellRangeAddress, ca = OO.OOCellAddress;
        ra->put("Sheet", 0);
        ra->put("StartColumn", 0);
        // OpenOffice addresses count from 0, for sheets as well: data row 6 is StartRow 5, and
        // sheet 1 below is the second sheet.
        ra->put("StartRow", first - 1);
        ra->put("EndColumn", CellColumn(tail));
        ra->put("EndRow", CellRow(tail));
        ca->put("Sheet", 1);
        ca->put("Column", 0);
        ca->put("Row", 0);
        OO.OOSheet1->call("MoveRange", Variant(ca), Variant(ra));
        // The emptied rows go, so that table rows do not inherit the end
        // block's row formats.
        Obj(OO.OOSheet1->call("GetRows"))->call("RemoveByIndex", first - 1, CellRow(tail) + first + 5);
        return first;
    } catch (const Failure&) {
        if (open_) Abandon();
        throw;
    } catch (const std::exception& e) {
        // Called even with open_ false, since a call can throw after the program was reached but
        // before the flag was set.
        Abandon();
        throw Failure(std::string(kTemplateNotOpenedText) + " " + e.what());
    }
}

void Engine::RowLine(const std::string& range) { Borders(range, true); }

void Engine::Borders(const std::string& range, bool bottomOnly) {
    if (dialect_ == Dialect::Excel) {
        ObjectPtr r = Range(range);
        ObjectPtr b = Obj(r->get("Borders"));
        // These settings reach all the borders of the range; for a bottom line alone, sides 1 to 3
        // are taken back below with -4142, Excel's xlNone.
        b->put("LineStyle", 1);
        b->put("Weight", 2);
        if (!bottomOnly) {
            b->put("Color", 1);
            return;
        }
        Obj(r->get("Borders", 4))->put("ColorIndex", 1);
        for (int side = 1; side <= 3; ++side) Obj(r->get("Borders", side))->put("ColorIndex", -4142);
        return;
    }
    ObjectPtr line = OO.OOBorderLine, border = OO.OOTableBorder;
    line->put("OuterLineWidth", 35);
    line->put("InnerLineWidth", 0);
    line->put("Color", 1);
    // The line is put on all six places, and the valid flags decide which of them apply. The
    // structures live in OO and keep their last values, so all the flags are written again on each
    // call.
    for (const char* l : kLines) border->put(l, Variant(line));
    for (const char* v : kValid) border->put(v, !bottomOnly || std::string_view(v) == "IsBottomLineValid");
    Range(range)->put("TableBorder", Variant(border));
}

// Writes nothing for a missing or disabled variable, but may still advance the row. IsVarEnabled
// has moved `vars` to the variable, so the settings read below are its own.
void Engine::PutTemplateVar(const R_Field& value, db::Query& form, db::Query& vars, int& row, int advance) {
    const bool enabled = IsVarEnabled(value.Name, vars);
    if (enabled) {
        R_Field v = value;
        if (Int(vars, "STATIC_TYPE") == 1) {
            v.FieldType = kFieldString;
            v.StrValue = Text(vars, "TEXT_STATIC");
        }
        const int location = Int(vars, "LOCATION");
        const std::string xs = Text(vars, "X_START"), xe = Text(vars, "X_END");
        const bool block = location == 3 || location == 4;
        // For locations 3 and 4 the references count from `row`: with row 20, X_START "C3" and
        // X_END "E4" the field is C22:E23. For other locations only the letters count, and the
        // field lies in `row` itself.
        const int firstRow = row + (block ? CellRow(xs) - 1 : 0), lastRow = row + (block ? CellRow(xe) - 1 : 0);
        const int col = CellColumn(xs);
        const std::string field = At(Letters(xs), firstRow) + ":" + At(Letters(xe), lastRow);
        const std::string before = Text(vars, "TEXT_BEFORE_VALUE"), after = Text(vars, "TEXT_AFTER_VALUE");

        if (!before.empty() || !after.empty()) {
            // ValueText needs the old type, so the type changes only afterwards. A 7 with "No"
            // before it becomes the text "No 7".
            v.StrValue = (before.empty() ? "" : before + " ") + ValueText(v) + (after.empty() ? "" : " " + after);
            v.FieldType = kFieldString;
        }
        if (dialect_ == Dialect::Excel) {
            Variant cell;
            switch (v.FieldType) {
                case kFieldInteger: cell = Variant(v.IntValue); break;
                case kFieldFloat: cell = Variant(v.FloatValue); break;
                case kFieldDate: cell = Variant(v.DateValue); break;
                case kFieldTime: cell = Variant(v.TimeValue); break;
                // A text is written as text, as the other dialect's SetString
                // does: never a formula, never a number.
                default: cell = Variant(core::sheet::ExcelText(v.StrValue)); break;
            }
            Sheet(1)->put_indexed("Cells", {firstRow, col}, std::move(cell));
        } else {
            ObjectPtr cell = Obj(OO.OOSheet1->call("GetCellByPosition", col - 1, firstRow - 1));
            switch (v.FieldType) {
                case kFieldInteger: cell->call("SetValue", v.IntValue); break;
                case kFieldFloat: cell->call("SetValue", v.FloatValue); break;
                case kFieldDate:
                case kFieldTime: cell->call("SetString", ValueText(v)); break;
                default: cell->call("SetString", v.StrValue); break;
            }
        }

        const bool merge = Int(vars, "MERGEE") == 1, wrap = Int(vars, "WRAPP") == 1,
                   align = Int(vars, "MY_HORIZONTAL_ALIGNMENT") == 1, font = Int(vars, "MY_FONT") == 1;
        if (merge || wrap || align || font) {
            ObjectPtr r = Range(field);
            const bool excel = dialect_ == Dialect::Excel;
            if (merge) excel ? void(r->call("Merge")) : void(r->call("Merge", true));
            if (wrap) r->put(excel ? "WrapText" : "IsTextWrapped", true);
            if (align) {
                // Stored as Excel's number; OpenOffice's list counts from 0, so a stored 3 is sent
                // as 2.
                const int a = Int(vars, "HORIZONTAL_ALIGNMENT");
                r->put(excel ? "HorizontalAlignment" : "HoriJustify", excel ? a : a - 1);
            }
            if (font) {
                const std::string name = Text(vars, "FONT_NAME");
                const int size = static_cast<int>(std::lround(vars.FieldByName("FONT_SIZE").AsFloat()));
                const bool bold = Int(vars, "FONT_BOLD") == 1, italic = Int(vars, "FONT_ITALIC") == 1,
                           underline = Int(vars, "FONT_UNDERLINE") == 1;
                if (excel) {
                    ObjectPtr f = Obj(r->get("Font"));
                    f->put("Name", name);
                    f->put("Size", size);
                    f->put("Bold", bold);
                    f->put("Italic", italic);
                    f->put("Underline", underline);
                } else {
                    r->put("charFontName", name);
                    r->put("charHeight", size);
                    r->put("charWeight", bold ? 150.0 : 100.0);  // FontWeight BOLD and NORMAL
                    r->put("charPosture", italic ? 1 : 0);
                    r->put("charUnderline", underline ? 2 : 0);
                }
            }
        }
        // SETKA 1 on the form means a line under each row instead of the full grid that
        // FinishTemplate draws for 0; it is drawn when a variable of location 0 is written. A
        // variable of location 1 decides by its own SETKA.
        if ((Int(form, "SETKA") == 1 && location == 0) || (location == 1 && Int(vars, "SETKA") == 1))
            RowLine(At(Letters(Text(form, "START_LINE")), row) + ":" + At(Letters(Text(form, "END_LINE")), row));
    }
    // Comes last, since the cells and the line above use the old row. NextRow moves on even for a
    // disabled variable, NextRowIfEnabled leaves no gap for one.
    if (advance == NextRow || (advance == NextRowIfEnabled && enabled)) ++row;
}

void Engine::MoveTemplateTail(const std::string& tail, int row) {
    if (dialect_ == Dialect::Excel) {
        // On sheet 2 the block starts at row 1, so the range up to the old corner is large enough:
        // A6:H20 became A1:H15, and A1:H20 is cut.
        Obj(Sheet(2)->get("Range", "A1:" + tail))->call("Cut");
        Obj(Sheet(1)->get("Cells", row, 1))->call("Select");
        Sheet(1)->call("Paste");
        return;
    }
    ObjectPtr ra = OO.OOCellRangeAddress, ca = OO.OOCellAddress;
    ra->put("Sheet", 1);
    ra->put("StartColumn", 0);
    ra->put("StartRow", 0);
    ra->put("EndColumn", CellColumn(tail));
    ra->put("EndRow", CellRow(tail));
    ca->put("Sheet", 0);
    ca->put("Column", 0);
    ca->put("Row", row - 1);
    OO.OOSheet1->call("MoveRange", Variant(ca), Variant(ra));
}

int Engine::CopiesToPrint() {
    const std::string copies = Form_Main->E_NumberCopy.Text();
    Form_KolCopy->E_NumberCopy.Text(copies);
    std::int64_t n = 0;
    // Ticked, CB_NoCopy skips the dialog and sets no upper limit; the dialog caps the number at 6.
    // Cancel, text that is no number, or a number below 1 gives 0, with which Print only closes
    // the document.
    if (Form_Main->CB_NoCopy.Checked()) return text::try_str_to_int(copies, n) && n > 0 ? static_cast<int>(n) : 0;
    if (Form_KolCopy->ShowModal() != ui::mrOk) return 0;
    return text::try_str_to_int(Form_KolCopy->E_NumberCopy.Text(), n) && n > 0 ? static_cast<int>(std::min<std::int64_t>(n, 6))
                                                                                : 0;
}

void Engine::Print(int copies) {
    // Until it is printed and closed the document is ours: a failure on the
    // way closes it when the engine goes.
    open_ = true;
    if (dialect_ == Dialect::Excel) {
        if (copies > 0) SetDocumentPrinter(dialect_, Excel, Printer, OO);
        for (int i = 0; i < copies; ++i) Sheet(1)->call("PrintOut");
        Excel->call("Quit");
        Excel.reset();
        open_ = false;
        return;
    }
    ObjectPtr window = Obj(Obj(Obj(OO.OODocument->get("CurrentController"))->get("Frame"))->get("ContainerWindow"));
    window->put("Visible", true);
    window->put("Visible", false);
    if (copies > 0) SetDocumentPrinter(dialect_, OO.OODocument, Printer, OO);
    Variant options(automation::Array({Variant(OO.OOPropertyValue("wait", true))}));
    for (int i = 0; i < copies; ++i) {
        OO.OODocument->call("print", options);
        // The next copy, or the disposal, waits until the printer is done.
        for (;;) {
            // The printer's state comes as a list of named values; when it has no IsBusy, the wait
            // ends at once.
            bool busy = false;
            const Variant printer = OO.OODocument->call("getPrinter");
            for (const Variant& p : printer.array().items())
                if (Obj(p)->get("Name").to_string() == "IsBusy") busy = Obj(p)->get("Value").to_bool();
            if (!busy) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    // open_ is cleared after these calls, so if one throws, the destructor still tries to close.
    OO.OOCloseDocument();
    OO.OODisconnect();
    open_ = false;
}

void Engine::Show() {
    if (dialect_ == Dialect::Excel) {
        Excel->put("Visible", true);
        return;
    }
    Obj(Obj(Obj(OO.OODocument->get("CurrentController"))->get("Frame"))->get("ContainerWindow"))->put("Visible", true);
    OO.OODisconnect();
}

void Engine::FinishTemplate(db::Query& form, bool output, int row) {
    const int first = CellRow(Text(form, "HEAD_YX")) + 1;
    // Without a table row there is no data block: the header's last row
    // must not get the grid.
    if (Int(form, "SETKA") == 0 && row - 1 >= first)
        Borders(At(Letters(Text(form, "START_LINE")), first) + ":" + At(Letters(Text(form, "END_LINE")), row - 1),
                false);
    if (dialect_ == Dialect::Excel) Obj(Sheet(1)->get("Cells", 1, 1))->call("Select");
    // A worker's copies win over `output`, and 0 still prints one.
    if (WorkerCopies) {
        Print(std::max(1, *WorkerCopies));
    } else if (output) {
        ui::Form* order = core::forms::FindForm("Form_Zakaz");
        // Printing needs the order form on screen and a number other than "0"; otherwise the
        // document is only shown.
        if (order && order->Showing() && Form_Main->E_NumberCopy.Text() != "0")
            Print(CopiesToPrint());
        else
            Show();
    } else if (dialect_ == Dialect::OpenOffice) {
        OO.OODisconnect();
    }
    // Printed, shown to the user or handed to the caller: no longer ours.
    open_ = false;
}

}  // namespace printing::template_engine
