/*
 * Turns the rows of MY_PARAM into the state of the program's windows and global values, and can
 * put that state back. A catalogue built once ties a row name to its kind, its value column, the
 * controls and values it changes (targets) and the handler that applies it. The first LoadSettings
 * remembers the targets as they stand before a row is applied; a later one restores them first, so
 * a row deleted meanwhile loses its effect. Rows are then applied in the order read, with a
 * LoadState shared by the handlers of that one load, and the panel font step runs after the last
 * row. A handler that changes something not listed in its key's targets leaves a change that a
 * reload cannot undo.
 */
#include "core/Settings.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>

#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_SetupObmen.h"
#include "core/FormLookup.h"
#include "core/Globals.h"
#include "core/Unit_Util.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"
#include "printing/ComPrinter.h"
#include "printing/Unit_MyPrint.h"

namespace core::settings {

namespace {

using core::forms::ControlAt;

// A row whose values the program cannot use; named to the user, the other
// rows load all the same.
class BadRow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first target is the control the common handlers below work on, so its place in the catalogue
// entry matters; the further targets are there for the handlers that name them and for the
// remembered state. An entry needs at least one target, as front() of an empty list is undefined.
const std::string_view& target(const Key& key) { return key.targets.front(); }

std::string integerText(const Row& row) { return std::to_string(row.integer); }

// Refuses a value that does not fit an int instead of cutting it: 3000000000 gives a BadRow, which
// LoadSettings reports with the row's name. `what` is put into that message after the word for
// "value", so it is given in the genitive.
int toInt(std::int64_t v, const char* what) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw BadRow(std::string("значение ") + what + " вне допустимых пределов");
    return static_cast<int>(v);
}

std::int32_t colourOf(double v) {
    // The checks come before the rounding because llround has no defined result for NaN, an
    // infinity or a value too large for it. NaN would pass both comparisons, so isfinite is needed
    // as well.
    if (!std::isfinite(v) || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw BadRow("цвет вне допустимых пределов");
    // Halves go away from zero: 12.5 gives 13.
    return static_cast<std::int32_t>(std::llround(v));
}

// ------------------------------------------------------------------ the common forms of a key

// V check box: ticked while INTEGER_PARAM is not 0.
void check(const Key& key, const Row& row, LoadState&) { ControlAt<ui::CheckBox>(target(key)).Checked(row.integer != 0); }

// P check box: a row ticks it; no row leaves it alone.
void tick(const Key& key, const Row&, LoadState&) { ControlAt<ui::CheckBox>(target(key)).Checked(true); }

// The text of an edit or memo from the key's column.
void text(const Key& key, const Row& row, LoadState&) {
    auto& c = ControlAt<ui::Control>(target(key));
    switch (key.column) {
        case Column::Integer: c.Text(integerText(row)); break;
        case Column::String: c.Text(row.string); break;
        case Column::Memo: c.Text(row.memo); break;
        // The database's own text of the number, not a number formatted here; readRows leaves it
        // empty for a null, so the edit is then blank.
        case Column::Float: c.Text(row.numberText); break;
        // Reached by a catalogue entry that pairs this handler with a column such as None or Date.
        // That is an error of the program and not of the row, so it is not a BadRow and ends the
        // load.
        default: throw std::logic_error(std::string(key.name) + ": no text column");
    }
}

// The item of a radio group from INTEGER_PARAM.
void index(const Key& key, const Row& row, LoadState&) {
    ControlAt<ui::RadioGroup>(target(key)).ItemIndex(toInt(row.integer, "номера пункта"));
}

// P radio group: a row selects item 1.
void secondItem(const Key& key, const Row&, LoadState&) { ControlAt<ui::RadioGroup>(target(key)).ItemIndex(1); }

// ------------------------------------------------------------------ keys with their own effect

void nameClient(const Key&, const Row& row, LoadState&) {
    const std::vector<std::string> lines = ui::splitLines(row.memo);
    ControlAt<ui::Memo>("Form_Names.Memo_Names").Text(row.memo);
    auto& names = ControlAt<ui::ComboBox>("Form_NewZakaz.CB_Names");
    // This list is replaced by the memo's lines, while the purposes list below keeps the items it
    // had and gets the lines after them. A reload does not pile them up there: ComboBox1 is a
    // target of this key, so its remembered items are back before this handler runs.
    names.Items().Clear();
    auto& purposes = ControlAt<ui::ComboBox>("Form_ChangeName.ComboBox1");
    for (const std::string& line : lines) {
        names.Items().Add(line);
        purposes.Items().Add(line);
    }
    ControlAt<ui::CheckBox>("Form_Main.CB_NameClient").Checked(row.integer != 0);
}

// "fontsizesmena" and "rowheight": the own size is on, with its value.
void ownSize(const Row& row, const char* box, const char* edit, const char* spin) {
    // The edit and its spin button are made usable here because the tick is set by the program;
    // the callers have already checked the value, so a refused one leaves these controls as they
    // were.
    ControlAt<ui::CheckBox>(box).Checked(true);
    auto& e = ControlAt<ui::Edit>(edit);
    e.Text(integerText(row));
    ControlAt<ui::SpinButton>(spin).Enabled(true);
    e.Color(ui::clWindow);
}

void fontSize(const Key&, const Row& row, LoadState&) {
    // Converted before a control is touched: when the value is out of range the exception leaves
    // the window and the grids as they were.
    const int size = toInt(row.integer, "размера шрифта");
    ownSize(row, "Form_Main.CB_FontSize", "Form_Main.E_FontSize", "Form_Main.SB_FontSize");
    Form_Util->SetGridFontSize(size);
}

void rowHeight(const Key&, const Row& row, LoadState&) {
    const int height = toInt(row.integer, "высоты строк");
    ownSize(row, "Form_Main.CB_RowHeight", "Form_Main.E_RowHeight", "Form_Main.SB_RowHeight");
    Form_Util->SetNewZakazHeight(height);
}

// "zakladka1" .. "zakladka9" in text order: the ninth character is the tab.
bool tabRange(std::string_view name, std::string_view stem) {
    // Compares as text, so a name that passes has at least nine characters and a ninth from '1' to
    // '9': "zakladka" sorts before "zakladka1" and fails. This is what lets the handlers read
    // name[8] without a check. Longer names between the bounds pass too: "zakladka25" belongs to
    // tab 2.
    const std::string first = std::string(stem) + "1", last = std::string(stem) + "9";
    return name >= first && name <= last;
}
bool quickTabName(std::string_view name) { return tabRange(name, "zakladka"); }
// The stem has eight characters like "zakladka", so the tab digit is at index 8 here as well.
bool touchTabName(std::string_view name) { return tabRange(name, "2akladka"); }

// name[8] - '0' turns the digit into the tab's number: "zakladka3" sets the caption of tab 3.
void quickTab(const Key&, const Row& row, LoadState&) { Form_Prg->Tab(row.name[8] - '0').Caption(row.string); }
void touchTab(const Key&, const Row& row, LoadState&) { Form_Prg2->Tab(row.name[8] - '0').Caption(row.string); }

// The shift list's ordering, ascending or descending, in place of the one
// it has.
void orderShiftList(db::Query& q, std::string_view order) {
    // Works on a copy of the lines and gives the query its text back at the end, after closing it.
    // The query is left closed; opening it is the caller's step.
    std::vector<std::string> lines = q.SQL.Lines();
    auto isOrder = [](const std::string& line) {
        std::string head;
        // Folds the ASCII capitals of the first eight characters, so "ORDER BY" and "Order by" are
        // found too. A line that begins with spaces, or has the words further on, does not count
        // as the ordering.
        for (char c : line.substr(0, 8)) head += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return head == "order by";
    };
    bool replaced = false;
    // Searched from the last line backwards and stopped at the first hit, so an "order by" in an
    // earlier line, such as one of a nested select, stays. The whole line found is replaced,
    // together with whatever else stood on it.
    for (auto it = lines.rbegin(); it != lines.rend() && !replaced; ++it)
        if (isOrder(*it)) {
            *it = std::string(order);
            replaced = true;
        }
    // A text without an ordering gets it as its last line.
    if (!replaced) lines.emplace_back(order);
    q.Close();
    q.SQL.Clear();
    for (std::string& line : lines) q.SQL.Add(std::move(line));
}

void sortingDesc(const Key&, const Row&, LoadState& state) {
    // The caller may pass no shift list; then neither query is touched and the flag below is still
    // set.
    if (db::Query* shifts = state.shiftList) {
        orderShiftList(*shifts, "order by DATE_OPEN Desc, TIME_OPEN Desc");
        shifts->Open();
        // The totals window expects the shift list's own text; it opens it itself.
        Form_Itogi->QSmenaI.Close();
        // Copied after the shift list has its new ordering, so the two texts are equal. The key
        // lists both queries as targets, and a reload without this row puts the former texts back.
        Form_Itogi->QSmenaI.SQL.SetText(shifts->SQL.Text());
    }
    SortDescending = true;
}

void fastFood(const Key&, const Row&, LoadState&) {
    ControlAt<ui::CheckBox>("Form_Main.CB_FastFood").Checked(true);
    // The row of "ff2" decides whether this box is ticked; here it is merely made available.
    ControlAt<ui::CheckBox>("Form_Main.CB_FF2").Enabled(true);
}

void panelQuantity(const Key&, const Row&, LoadState&) {
    Form_Prg->AskQuantity = true;
    Form_Prg->Btn_Kvo.Caption("Панель кол-во ВКЛ.");
}

void noTotalsButton(const Key&, const Row&, LoadState&) {
    ControlAt<ui::CheckBox>("Form_Main.CB_Itogi").Checked(true);
    auto& button = ControlAt<ui::Control>("Form_Main.Button_Itogi");
    button.Visible(false);
    button.Enabled(false);
}

// The font of the first cell's panel is the model for the whole font step. The handlers of prg2_f1
// to prg2_f5 change this one font, and panelFontStep copies it to the other controls after the
// last row. Without a style row that copy does not happen, and a size or name row then changes
// this panel alone.
ui::Font& panelFont() { return Form_Prg2->CellAt(1).panel->Font(); }

void panelFontSize(const Key&, const Row& row, LoadState&) { panelFont().Size(toInt(row.integer, "размера шрифта")); }
void panelFontName(const Key&, const Row& row, LoadState&) { panelFont().Name(row.string); }

void panelFontStyle(const Key& key, const Row&, LoadState& state) {
    ui::Font& font = panelFont();
    // The first style row of a load clears the styles the font had, and later ones add to it:
    // prg2_f3 and prg2_f5 together give bold and underlined, in whichever order they come. The
    // flag lives in LoadState, so the next load starts over; panelFontStep reads it too.
    if (!state.panelFontStyled) {
        font.Style(0);
        state.panelFontStyled = true;
    }
    // A name other than the first two gets underline, so a further style key added to the
    // catalogue needs its own case here.
    const ui::FontStyles add = key.name == "prg2_f3" ? ui::fsBold : key.name == "prg2_f4" ? ui::fsItalic : ui::fsUnderline;
    font.Style(font.Style() | add);
}

void minimumLimit(const Key&, const Row&, LoadState&) {
    ControlAt<ui::CheckBox>("Form_Monitor.CheckBox3").Checked(true);
    auto& edit = ControlAt<ui::Edit>("Form_Monitor.Edit1");
    // The edit's number comes from another row, "limit_min2"; this one makes it usable, so the two
    // may arrive in either order.
    edit.Enabled(true);
    edit.Color(ui::clWindow);
}

// "KassaSumma", "KassaTalon": the cash and sum-discount columns of the chief's shift grid.
void cashColumns(const Key& key, const Row& row, LoadState& state) {
    // Ticks the key's first target, the check box; the grid is the second one. KassaSumma and
    // KassaTalon show the same two columns, so a row of one of them is enough to make both
    // visible.
    tick(key, row, state);
    auto& grid = ControlAt<ui::DataGrid>("Form_Main.GridSmena");
    // A grid without columns of its own shows every field already.
    if (grid.Columns().Count() == 0) return;
    for (const char* field : {"REAL_KASSA", "Dolg"}) {
        ui::GridColumn* column = grid.Columns().ByField(field);
        // A missing column is a mismatch between the program and its form, not a bad value in the
        // row. LookupError is not a BadRow, so it passes the catch in LoadSettings and ends the
        // load there.
        if (!column)
            throw core::forms::LookupError("В таблице \"Form_Main.GridSmena\" нет столбца \"" + std::string(field) +
                                           "\"");
        column->Visible(true);
    }
}

void selectionColour(const Key&, const Row& row, LoadState&) { SelectionColor = colourOf(row.number); }

void selectionFontColour(const Key&, const Row& row, LoadState&) {
    SelectionFontColor = colourOf(row.number);
    // Marks that a font colour was chosen; the flag is remembered and restored together with the
    // colour.
    SelectionFontColorSet = true;
}

void trackNumber(const Key& key, const Row& row, LoadState& state) {
    const int track = toInt(row.integer, "номера дорожки");
    // After the conversion, so that a number out of range changes neither the edit nor
    // ScanTrackNumber.
    text(key, row, state);
    ScanTrackNumber = track;
}

// "SECTION_1" .. "SECTION_5": the section prints (mode 0, a Windows printer
// by name), or on a serial printer when the text describes one (mode 2).
bool sectionName(std::string_view name) {
    // The exact length keeps out longer names such as "SECTION_10" and makes name[8] valid for the
    // handler; the digit test limits it to the five sections.
    return name.size() == 9 && name.substr(0, 8) == "SECTION_" && name[8] >= '1' && name[8] <= '5';
}

bool rowExists(const LoadState& state, std::string_view name) {
    // Looks through the rows of the whole load, applied or still to come, so the answer does not
    // depend on the order of the rows.
    for (const Row& r : *state.rows)
        if (r.name == name) return true;
    return false;
}

void section(const Key&, const Row& row, LoadState& state) {
    // "SECTION_3" gives n = 3, the number under which the window hands out that section's controls
    // and its printer slot.
    const int n = row.name[8] - '0';
    TForm_MyPrint& w = *Form_MyPrint;
    // A description that does not read leaves the section as it was.
    std::optional<ComPrinterSlot> serial;
    if (IsComPrinterSpec(row.string)) {
        // The description is read into a copy of the slot. The window's own slot is assigned
        // further down, once nothing here can refuse the row, since the scale is checked before
        // the first control changes too.
        serial = w.Slot(n);
        try {
            ReadComPrinterSpec(row.string, *serial);
        } catch (const ComPrinterSpecError& e) {
            // Turned into a BadRow so that LoadSettings names the row to the user and goes on with
            // the next one.
            throw BadRow(e.what());
        }
    }
    const int scale = toInt(row.integer, "масштаба");
    w.RGS(n).ItemIndex(0);
    w.ES(n).Text(std::to_string(scale));
    w.ES(n).Color(ui::clWindow);
    w.SBS(n).Enabled(true);
    w.CB_MS(n).Enabled(true);
    w.PS(n).Caption(row.string);
    // The CB_MS row has no handler of its own and takes effect here. With it the caption says that
    // orders go to the monitor and the section's button is not enabled by this branch; without it
    // the button is enabled.
    if (rowExists(state, "CB_MS" + std::to_string(n))) {
        w.CB_MS(n).Checked(true);
        w.PS(n).Caption("Заказ только на мониторе");
    } else {
        w.BtnS(n).Enabled(true);
    }
    // Comes last because it overrides what was set above: a serial description sets mode 2,
    // replaces the caption even when a CB_MS row exists, enables the button and switches off the
    // scale edit's look, its spin button and the monitor box.
    if (serial) {
        w.Slot(n) = *serial;
        w.RGS(n).ItemIndex(2);
        w.PS(n).Caption(ComPrinterSpec(*serial));
        w.BtnS(n).Enabled(true);
        w.ES(n).Color(ui::clBtnFace);
        w.SBS(n).Enabled(false);
        w.CB_MS(n).Enabled(false);
    }
}

void billPrinter(const Key&, const Row& row, LoadState&) {
    // Slot 6 follows the five of the sections. As in section(), a copy is filled and stored back
    // after it has been read without an error, so a refused row leaves the slot unchanged.
    ComPrinterSlot slot = Form_MyPrint->Slot(6);
    try {
        ReadPrtZakazCom(row.string, toInt(row.integer, "скорости"), row.number, row.memo, row.date, slot);
    } catch (const ComPrinterSpecError& e) {
        throw BadRow(e.what());
    }
    Form_MyPrint->Slot(6) = slot;
}

void billOnSerialPrinter(const Key& key, const Row& row, LoadState& state) {
    // Ticks the first target; the controls that depend on it are made available by hand below, and
    // stand in the catalogue entry so that a reload can close them again.
    tick(key, row, state);
    ControlAt<ui::CheckBox>("Form_VariantsPrint.CB_Section").Enabled(true);
    auto& buffer = ControlAt<ui::Edit>("Form_VariantsPrint.E_Bufer");
    buffer.Enabled(true);
    buffer.Color(ui::clWindow);
    ControlAt<ui::RadioGroup>("Form_VariantsPrint.RG_NameZakaz").Enabled(true);
}

void printerBuffer(const Key& key, const Row& row, LoadState& state) {
    // Checked first, so a refused size changes neither the edit nor the threshold.
    const int size = toInt(row.integer, "размера буфера");
    text(key, row, state);
    // A quarter of the buffer, halves to even.
    ComPacingThreshold = static_cast<int>(std::nearbyint(size / 4.0));
}

void fiscalRegister(const Key& key, const Row& row, LoadState& state) {
    secondItem(key, row, state);
    ControlAt<ui::Control>("Form_Main.Btn_X").Enabled(true);
    ControlAt<ui::Control>("Form_Main.Btn_Z").Enabled(true);
}

void tablePrinted(const Key& key, const Row& row, LoadState&) {
    // Unlike check(), which ticks on whatever is not 0, this box is ticked by 1 alone; a 2 leaves
    // it unticked.
    ControlAt<ui::CheckBox>(target(key)).Checked(row.integer == 1);
}

void accountingProgram(const Key& key, const Row& row, LoadState& state) {
    secondItem(key, row, state);
    ControlAt<ui::Edit>("Form_SetupObmen.ED1").Text(row.string);
    // The name is kept in the window's own field as well as in its edit, and the two are separate
    // targets, so both go back on a reload.
    Form_SetupObmen->PrgName = row.string;
}

void keyboardScanner(const Key& key, const Row& row, LoadState& state) {
    secondItem(key, row, state);
    ControlAt<ui::CheckBox>("fmMain.chkDeviceEnabled").Checked(false);
}

// ------------------------------------------------------------------ the catalogue

// Program values that the load sets besides controls; a reload puts them
// back too. Their "paths" name them in the catalogue.
constexpr std::string_view kSortDescending = "SortDescending";
constexpr std::string_view kSelectionColor = "SelectionColor";
constexpr std::string_view kSelectionFontColor = "SelectionFontColor";
constexpr std::string_view kScanTrackNumber = "ScanTrackNumber";
constexpr std::string_view kComPacingThreshold = "ComPacingThreshold";
constexpr std::string_view kAskQuantity = "Form_Prg.AskQuantity";
constexpr std::string_view kPrinterSlots = "Form_MyPrint.Slots";
constexpr std::string_view kPrgName = "Form_SetupObmen.PrgName";
constexpr std::string_view kShiftList = "Form_Base.QSmena";
constexpr std::string_view kTotalsShiftList = "Form_Itogi.QSmenaI";
constexpr std::string_view kPanelFonts = "Form_Prg2.*";  // every control the font step may change

// Builds the list in the order in which FindKey searches it and in which the defaults are
// captured. A key's targets must name whatever its handler changes: take() goes by this list and
// does not look into handlers. An entry with a null handler is known to FindKey, but the load
// skips it and its targets are not captured on its account.
std::vector<Key> build() {
    using K = Kind;
    using C = Column;
    std::vector<Key> keys;
    // With `matches` the name is the stem of a family and the function decides which row names
    // belong to it; without it the row name must equal `name`. Name and targets are views and are
    // stored as such, so the text behind them must live as long as the catalogue, as literals do.
    auto add = [&keys](std::string_view name, Kind kind, Column column, std::vector<std::string_view> targets,
                       void (*apply)(const Key&, const Row&, LoadState&), bool (*matches)(std::string_view) = nullptr) {
        keys.push_back(Key{name, kind, column, std::move(targets), apply, matches});
    };

    // The main window's settings sheet.
    add("ONLY_MEROV", K::Value, C::Integer, {"Form_Main.CB_OnlyMerov"}, check);
    add("SIMPLY_ZAK", K::Value, C::Integer, {"Form_Main.CB_SimplyZak"}, check);
    add("SMENA_CLOSE", K::Value, C::Integer, {"Form_Main.CB_SmenaClose"}, check);
    add("NUMBER_COPY", K::Value, C::Integer, {"Form_Main.E_NumberCopy"}, text);
    add("PRINT_CLOSE_ZAKAZ", K::Value, C::Integer, {"Form_Main.RG_PrintClose"}, index);
    add("PRINT_PARTNER", K::Value, C::Integer, {"Form_Main.CB_PrintPartner"}, check);
    add("USE_CARD", K::Value, C::Integer, {"Form_Main.CB_Card"}, check);
    add("USE_CARD_LS", K::Value, C::Integer, {"Form_Main.CB_CardLS"}, check);
    add("ALLOW_NEW_LS", K::Value, C::Integer, {"Form_Main.CB_AllowNewLS"}, check);
    add("DELSMENA_2", K::Value, C::Integer, {"Form_Main.CB_DelSmena2"}, check);
    add("EDIT_SUMM", K::Value, C::Integer, {"Form_Main.CB_EditSumm"}, check);
    add("NAME_CLIENT", K::Value, C::Memo,
        {"Form_Names.Memo_Names", "Form_NewZakaz.CB_Names", "Form_ChangeName.ComboBox1", "Form_Main.CB_NameClient"},
        nameClient);
    add("NUMBER_ZAKAZ", K::Value, C::Integer, {"Form_Main.CB_NumberZakaz"}, check);
    add("NAME_RUB", K::Value, C::String, {"Form_Main.E_Rub"}, text);
    add("NAME_KOP", K::Value, C::String, {"Form_Main.E_Kop"}, text);
    add("ROD", K::Value, C::Integer, {"Form_Main.RadioGroupRod"}, index);
    add("my_language", K::Value, C::Integer, {"Form_Main.RG_Language"}, index);
    add("LS_ONLY_CARD", K::Value, C::Integer, {"Form_Main.CB_LsOnlyCard"}, check);
    add("PERIOD", K::Value, C::Integer, {"Form_Main.CB_Period"}, check);
    add("MY_ZAKAZ", K::Value, C::Integer, {"Form_Main.CB_MyZakaz"}, check);
    add("DAYS", K::Value, C::Integer, {"Form_Main.E_Days"}, text);
    add("print_del_str", K::Value, C::Integer, {"Form_Main.CB_PrintDel"}, check);
    add("del_str_ns", K::Value, C::Integer, {"Form_Main.CB_DelNS"}, check);
    {
        // The first three are the controls the handler sets itself; the controls whose font
        // follows the grid size come from Form_Util, so that the remembered state covers what
        // SetGridFontSize changes.
        std::vector<std::string_view> t = {"Form_Main.CB_FontSize", "Form_Main.E_FontSize", "Form_Main.SB_FontSize"};
        for (std::string_view p : TForm_Util::GridFontControls()) t.push_back(p);
        add("fontsizesmena", K::Replaced, C::Integer, std::move(t), fontSize);
    }
    {
        // Built like the font size above: the handler's own three controls, then those that
        // Form_Util names for the row height.
        std::vector<std::string_view> t = {"Form_Main.CB_RowHeight", "Form_Main.E_RowHeight", "Form_Main.SB_RowHeight"};
        for (std::string_view p : TForm_Util::NewZakazHeightControls()) t.push_back(p);
        add("rowheight", K::Replaced, C::Integer, std::move(t), rowHeight);
    }
    add("ogranichenie", K::Presence, C::None, {"Form_Main.CB_Ogranichenie"}, tick);
    add("no_copy_schot", K::Presence, C::None, {"Form_Main.CB_NoCopy"}, tick);
    add("no_double_print", K::Presence, C::None, {"Form_Main.CB_DoublePrint"}, tick);
    add("zakladka", K::Numbered, C::String,
        {"Form_Prg.TabSheet1", "Form_Prg.TabSheet2", "Form_Prg.TabSheet3", "Form_Prg.TabSheet4", "Form_Prg.TabSheet5",
         "Form_Prg.TabSheet6", "Form_Prg.TabSheet7", "Form_Prg.TabSheet8", "Form_Prg.TabSheet9"},
        quickTab, quickTabName);
    add("2akladka", K::Numbered, C::String,
        {"Form_Prg2.TabSheet1", "Form_Prg2.TabSheet2", "Form_Prg2.TabSheet3", "Form_Prg2.TabSheet4", "Form_Prg2.TabSheet5",
         "Form_Prg2.TabSheet6", "Form_Prg2.TabSheet7", "Form_Prg2.TabSheet8", "Form_Prg2.TabSheet9"},
        touchTab, touchTabName);
    add("sorting_desc", K::Presence, C::None, {kShiftList, kTotalsShiftList, kSortDescending}, sortingDesc);
    add("fastfood", K::Presence, C::None, {"Form_Main.CB_FastFood", "Form_Main.CB_FF2"}, fastFood);
    add("ff2", K::Presence, C::None, {"Form_Main.CB_FF2"}, tick);
    add("onlypassword", K::Presence, C::None, {"Form_Main.CB_PasswordOnly"}, tick);
    add("panelkvo", K::Presence, C::None, {kAskQuantity, "Form_Prg.Btn_Kvo"}, panelQuantity);
    add("button-itogi", K::Presence, C::None, {"Form_Main.CB_Itogi", "Form_Main.Button_Itogi"}, noTotalsButton);
    // The second target stands for the memos, edits and plain buttons of that window, which
    // panelFontStep may change; they are found when the state is captured, so a control added to
    // the window needs no entry here.
    add("prg2_f1", K::Replaced, C::Integer, {"Form_Prg2.Panel1", kPanelFonts}, panelFontSize);
    add("prg2_f2", K::Replaced, C::String, {"Form_Prg2.Panel1", kPanelFonts}, panelFontName);
    for (std::string_view name : {"prg2_f3", "prg2_f4", "prg2_f5"})
        add(name, K::Presence, C::None, {"Form_Prg2.Panel1", kPanelFonts}, panelFontStyle);
    add("beep", K::Presence, C::None, {"Form_Main.CB_Beep"}, tick);
    add("timealarm", K::Value, C::Integer, {"Form_Alarm.Edit1"}, text);
    add("limit_monitor", K::Presence, C::None, {"Form_Monitor.CheckBox1"}, tick);
    add("limit_smena", K::Presence, C::None, {"Form_Monitor.CheckBox2"}, tick);
    add("limit_min1", K::Presence, C::None, {"Form_Monitor.CheckBox3", "Form_Monitor.Edit1"}, minimumLimit);
    add("limit_min2", K::Replaced, C::Float, {"Form_Monitor.Edit1"}, text);
    add("time_monitor", K::Presence, C::None, {"Form_Monitor.CheckBox4"}, tick);
    add("DelStrZ", K::Presence, C::None, {"Form_Main.CB_DelStrZ"}, tick);
    add("DelZ", K::Presence, C::None, {"Form_Main.CB_DelZ"}, tick);
    add("ZakazNaLS", K::Presence, C::None, {"Form_Main.CB_ZakazNaLS"}, tick);
    add("KassaSumma", K::Presence, C::None, {"Form_ParamKassa.CB_KassaSumma", "Form_Main.GridSmena"}, cashColumns);
    add("KassaTalon", K::Presence, C::None, {"Form_ParamKassa.CB_Talon", "Form_Main.GridSmena"}, cashColumns);
    for (std::string_view name : {"EditCenaSection1", "EditCenaSection2", "EditCenaSection3", "EditCenaSection4",
                                  "EditCenaSection5"}) {
        static constexpr std::string_view boxes[] = {"Form_EditCena.CheckBox1", "Form_EditCena.CheckBox2",
                                                     "Form_EditCena.CheckBox3", "Form_EditCena.CheckBox4",
                                                     "Form_EditCena.CheckBox5"};
        // The last character picks the box: for "EditCenaSection3" '3' - '1' is 2, which is
        // "Form_EditCena.CheckBox3".
        add(name, K::Presence, C::None, {boxes[name.back() - '1']}, tick);
    }
    add("TableSmenaSetup", K::Replaced, C::Integer, {"Form_SetupSmena.My_RG"}, index);
    add("SmenaPrtItog", K::Presence, C::None, {"Form_Itog.CB_PrtItog"}, tick);
    add("MySelColor", K::Replaced, C::Float, {kSelectionColor}, selectionColour);
    add("MySelColorFont", K::Replaced, C::Float, {kSelectionFontColor}, selectionFontColour);
    add("NoAndroidClientNew", K::Presence, C::None, {"Form_BanOperations.CB_New"}, tick);
    add("NoAndroidClientDel", K::Presence, C::None, {"Form_BanOperations.CB_Del"}, tick);
    add("NoAndroidClientWhose", K::Presence, C::None, {"Form_BanOperations.CB_Whose"}, tick);
    add("NoAndroidClientAdd", K::Presence, C::None, {"Form_BanOperations.CB_Add"}, tick);
    add("NoAndroidClientClose", K::Presence, C::None, {"Form_BanOperations.CB_Close"}, tick);
    add("NoAndroidClientPrt", K::Presence, C::None, {"Form_BanOperations.CB_Print"}, tick);
    add("NoAndroidClientSec", K::Presence, C::None, {"Form_BanOperations.CB_Section"}, tick);
    add("EnabledSkidSumm", K::Presence, C::None, {"Form_Nacenka.CB_EnabledSkidSumm"}, tick);
    add("DelLsFroZakaz", K::Presence, C::None, {"Form_Main.CB_ClearLS"}, tick);

    // Printing, accounts and the scanner connection.
    add("N_TRACK", K::Value, C::Integer, {"fmMain.Edit4", kScanTrackNumber}, trackNumber);
    {
        // The slots as one target, then the six controls of each of the five sections. section()
        // reaches them by number, so the first target needs no particular role here.
        std::vector<std::string_view> t = {kPrinterSlots};
        for (std::string_view p : {"Form_MyPrint.RGS1", "Form_MyPrint.ES1", "Form_MyPrint.SBS1", "Form_MyPrint.PS1",
                                   "Form_MyPrint.BtnS1", "Form_MyPrint.CB_MS1", "Form_MyPrint.RGS2", "Form_MyPrint.ES2",
                                   "Form_MyPrint.SBS2", "Form_MyPrint.PS2", "Form_MyPrint.BtnS2", "Form_MyPrint.CB_MS2",
                                   "Form_MyPrint.RGS3", "Form_MyPrint.ES3", "Form_MyPrint.SBS3", "Form_MyPrint.PS3",
                                   "Form_MyPrint.BtnS3", "Form_MyPrint.CB_MS3", "Form_MyPrint.RGS4", "Form_MyPrint.ES4",
                                   "Form_MyPrint.SBS4", "Form_MyPrint.PS4", "Form_MyPrint.BtnS4", "Form_MyPrint.CB_MS4",
                                   "Form_MyPrint.RGS5", "Form_MyPrint.ES5", "Form_MyPrint.SBS5", "Form_MyPrint.PS5",
                                   "Form_MyPrint.BtnS5", "Form_MyPrint.CB_MS5"})
            t.push_back(p);
        add("SECTION_", K::Numbered, C::String, std::move(t), section, sectionName);
    }
    // Read with their section's row (a section without one prints nowhere).
    add("CB_MS1", K::Presence, C::None, {"Form_MyPrint.CB_MS1"}, nullptr);
    add("CB_MS2", K::Presence, C::None, {"Form_MyPrint.CB_MS2"}, nullptr);
    add("CB_MS3", K::Presence, C::None, {"Form_MyPrint.CB_MS3"}, nullptr);
    add("CB_MS4", K::Presence, C::None, {"Form_MyPrint.CB_MS4"}, nullptr);
    add("CB_MS5", K::Presence, C::None, {"Form_MyPrint.CB_MS5"}, nullptr);
    // Shares the slots target with the sections; take() captures a target named by several keys
    // once.
    add("PrtZakazCom", K::Replaced, C::String, {kPrinterSlots}, billPrinter);
    add("PrintComLS", K::Presence, C::None, {"Form_VariantsPrint.RG_NameZakaz"}, secondItem);
    add("zakazcomexists", K::Presence, C::None,
        {"Form_VariantsPrint.CBCom", "Form_VariantsPrint.CB_Section", "Form_VariantsPrint.E_Bufer",
         "Form_VariantsPrint.RG_NameZakaz"},
        billOnSerialPrinter);
    add("LengthBufferCom", K::Replaced, C::Integer, {"Form_VariantsPrint.E_Bufer", kComPacingThreshold}, printerBuffer);
    add("fiskal", K::Presence, C::None, {"Form_MyPrint.RG_FR", "Form_Main.Btn_X", "Form_Main.Btn_Z"}, fiscalRegister);
    add("nac-fiskal", K::Presence, C::None, {"Form_MyPrint.CB_Nacenka"}, tick);
    add("DisZakNac", K::Value, C::String, {"Form_DesignZak.E_Nac"}, text);
    add("DisZakSkid", K::Value, C::String, {"Form_DesignZak.E_Skid"}, text);
    add("DisZakItog", K::Value, C::String, {"Form_DesignZak.E_Itog"}, text);
    add("DisZakTab", K::Value, C::String, {"Form_DesignZak.E_Tab"}, text);
    add("DisZakHead", K::Value, C::Memo, {"Form_DesignZak.M_Z"}, text);
    add("DisZakTail", K::Value, C::Memo, {"Form_DesignZak.M_E"}, text);
    add("DisZakTabE", K::Value, C::Integer, {"Form_DesignZak.CB_Tab"}, tablePrinted);
    add("DisMenuHead", K::Value, C::Memo, {"Form_DesignMenu.M_Z"}, text);
    add("DisMenuTail", K::Value, C::Memo, {"Form_DesignMenu.M_E"}, text);
    add("DisMenuTab", K::Value, C::String, {"Form_DesignMenu.E_T"}, text);
    add("OrderPrtSectionByKOD", K::Presence, C::None, {"Form_Section.RadioGroup1"}, secondItem);
    add("PrintSectionItog", K::Presence, C::None, {"Form_VariantsPrint.CB_Section"}, tick);
    add("AutoPrintZakOnClose", K::Presence, C::None, {"Form_VariantsPrint.CB_AutoPrint"}, tick);
    add("SelectSab", K::Presence, C::None, {"Form_VariantsPrint.CB_SelectSab"}, tick);
    add("AutoPrintSection", K::Presence, C::None, {"Form_Section.CB_AutoPrint"}, tick);
    add("AutoPrintLabel", K::Presence, C::None, {"Form_Section.CB_AutoPrintLabel"}, tick);
    add("prt_itogpartner", K::Presence, C::None, {"Form_VariantsPrint.CB_ItogPartner"}, tick);
    add("BanAndroidClose", K::Presence, C::None, {"Form_VariantsPrint.CB_BanAndroid"}, tick);
    add("GroupStringInChck", K::Presence, C::None, {"Form_VariantsPrint.CB_GroupStrings"}, tick);
    add("PrintSectionUpper", K::Presence, C::None, {"Form_Section.CB_Upper"}, tick);
    add("AllPrintSection_?", K::Presence, C::None, {"Form_Section.CB_AllPrintSection"}, tick);
    add("AllPrintSection_№", K::Replaced, C::Integer, {"Form_Section.RB_AllPrintSection"}, index);
    add("DLCenaComp", K::Presence, C::None, {"Form_DLSetup.RadioGroup1"}, secondItem);
    add("dateInTitogi", K::Presence, C::None, {"Form_Itogi.CB_DateExist"}, tick);
    add("PrgAccounting", K::Replaced, C::String, {"Form_SetupObmen.RG1", "Form_SetupObmen.ED1", kPrgName},
        accountingProgram);
    add("keyScaner", K::Presence, C::None, {"Form_ComOrKey.RG_Interface", "fmMain.chkDeviceEnabled"}, keyboardScanner);

    // Lists and families their owners read when they need them.
    add("iptable", K::List, C::String, {"Form_IPTable.ListBox1"}, nullptr);
    add("nacenka", K::List, C::String, {"Form_Nacenka.Grid1"}, nullptr);
    add("TableSkidkaSumma", K::List, C::String, {"Form_Nacenka.Grid2"}, nullptr);
    add("TableInfoLS", K::List, C::String, {"Form_TableInfoLS.Grid1"}, nullptr);
    add("Panel", K::Numbered, C::String, {"Form_Prg.Panel1"}, nullptr, [](std::string_view n) {
        // At least one digit and nothing but digits after the stem: "Panel12" belongs to the
        // family, "Panel" and "Panel1a" do not.
        return n.size() > 5 && n.substr(0, 5) == "Panel" && n.find_first_not_of("0123456789", 5) == std::string_view::npos;
    });
    add("2anel", K::Numbered, C::Image, {"Form_Prg2.Panel1"}, nullptr, [](std::string_view n) {
        // The same rule for this stem, so "2anel7" belongs here.
        return n.size() > 5 && n.substr(0, 5) == "2anel" && n.find_first_not_of("0123456789", 5) == std::string_view::npos;
    });
    return keys;
}

// ------------------------------------------------------------------ the state before the first load

// Everything a control shows that a setting may change.
struct ControlState {
    // Not owned. It stays valid because Defaults watches the control's form and drops the state
    // when that form is destroyed.
    ui::Control* control;
    std::string text;
    bool enabled, visible, parentColor, parentFont;
    ui::Color color;
    ui::FontData font;
    ui::Rect bounds;
    // Filled for a check box; the items below are filled for a radio group or a combo box.
    // restore() makes the same kind tests before it reads them, so an empty optional is not
    // opened.
    std::optional<ui::CheckBoxState> check;
    std::optional<ui::Strings> items;
    int itemIndex = -1;
    std::vector<bool> columnsVisible;

    // Copies the state at once, so later changes of the control do not reach it.
    explicit ControlState(ui::Control& c)
        : control(&c), text(c.Text()), enabled(c.Enabled()), visible(c.Visible()), parentColor(c.ParentColor()),
          parentFont(c.ParentFont()), color(c.Color()), font(c.Font().data()), bounds(c.BoundsRect()) {
        if (auto* box = dynamic_cast<ui::CheckBox*>(&c)) check = box->State();
        if (auto* group = dynamic_cast<ui::RadioGroup*>(&c)) {
            items = group->Items();
            itemIndex = group->ItemIndex();
        }
        if (auto* combo = dynamic_cast<ui::ComboBox*>(&c)) {
            items = combo->Items();
            itemIndex = combo->ItemIndex();
        }
        if (auto* grid = dynamic_cast<ui::DataGrid*>(&c))
            for (int i = 0; i < grid->Columns().Count(); ++i) columnsVisible.push_back(grid->Columns()[i].Visible());
    }

    void restore() const {
        ui::Control& c = *control;
        if (auto* group = dynamic_cast<ui::RadioGroup*>(&c)) {
            // The items go back before the index, because the index counts in that list and the
            // list of the moment may be shorter.
            group->Items() = *items;
            group->ItemIndex(itemIndex);
        }
        if (auto* combo = dynamic_cast<ui::ComboBox*>(&c)) {
            combo->Items() = *items;
            combo->ItemIndex(itemIndex);
        }
        if (auto* box = dynamic_cast<ui::CheckBox*>(&c)) box->State(*check);
        if (auto* grid = dynamic_cast<ui::DataGrid*>(&c))
            for (int i = 0; i < grid->Columns().Count() && i < static_cast<int>(columnsVisible.size()); ++i)
                grid->Columns()[i].Visible(columnsVisible[static_cast<std::size_t>(i)]);
        // After the items and the index, so that the remembered text is what remains if choosing
        // an item has changed it; a combo box may have held a text that is not in its list.
        c.Text(text);
        c.Enabled(enabled);
        c.Visible(visible);
        // A control that took its colour from its parent goes back to following it; giving it the
        // remembered colour as its own would tie it to that value.
        if (parentColor)
            c.ParentColor(true);
        else
            c.Color(color);
        c.Font().set(font);
        // After the font itself, so that a control that followed its parent's font ends up
        // following it again.
        if (parentFont) c.ParentFont(true);
        if (c.BoundsRect() != bounds) c.SetBounds(bounds.left, bounds.top, bounds.width(), bounds.height());
    }
};

// The state before the first load, kept as a list of functions that each put one piece back.
// take() fills it from the catalogue's targets, restore() runs it as often as needed without using
// it up, and forget() empties it. It is valid as long as the windows it has captured live, so it
// observes them and empties itself when one is destroyed.
class Defaults {
public:
    bool taken() const { return taken_; }

    void take(db::Query* shiftList) {
        // Drops the former observers and functions first. It also clears what is left of a take()
        // that an exception broke off, since taken_ is set at the very end.
        forget();
        shiftList_ = shiftList;
        std::set<std::string_view> seen;
        for (const Key& key : Catalogue()) {
            // The load does not run such a key, so there is nothing of it to put back.
            if (!key.apply) continue;
            // Keys share targets: "Form_Main.GridSmena" stands under KassaSumma and KassaTalon.
            // The set lets a path be captured the first time it is met.
            for (std::string_view path : key.targets)
                if (seen.insert(path).second) capture(path);
        }
        taken_ = true;
    }

    void restore() const {
        // Last captured, first restored.
        for (auto it = restorers_.rbegin(); it != restorers_.rend(); ++it) (*it)();
    }

    void forget() {
        // The observers hold `this` and must go before their records do: an id that is no longer
        // known could not be taken off its form.
        for (auto& [form, id] : watched_) form->unobserve(id);
        watched_.clear();
        restorers_.clear();
        taken_ = false;
    }

private:
    // Compares the path with the names of program values first; what matches none of them is
    // looked up as a component. A new program value therefore needs both its constant and a branch
    // here. The functions hold copies of the values, and a branch that reads from a window also
    // watches that window.
    void capture(std::string_view path) {
        if (path == kSortDescending) {
            restorers_.push_back([v = SortDescending] { SortDescending = v; });
        } else if (path == kSelectionColor) {
            restorers_.push_back([v = SelectionColor] { SelectionColor = v; });
        } else if (path == kSelectionFontColor) {
            restorers_.push_back([v = SelectionFontColor, set = SelectionFontColorSet] {
                SelectionFontColor = v;
                SelectionFontColorSet = set;
            });
        } else if (path == kScanTrackNumber) {
            restorers_.push_back([v = ScanTrackNumber] { ScanTrackNumber = v; });
        } else if (path == kComPacingThreshold) {
            restorers_.push_back([v = ComPacingThreshold] { ComPacingThreshold = v; });
        } else if (path == kAskQuantity) {
            watch(*Form_Prg);
            restorers_.push_back([v = Form_Prg->AskQuantity] { Form_Prg->AskQuantity = v; });
        } else if (path == kPrinterSlots) {
            watch(*Form_MyPrint);
            std::array<ComPrinterSlot, 6> slots;
            // Slots are numbered from 1 and the array from 0, so slot 6, the bill printer's, is
            // kept at index 5.
            for (int n = 1; n <= 6; ++n) slots[static_cast<std::size_t>(n - 1)] = Form_MyPrint->Slot(n);
            restorers_.push_back([slots] {
                for (int n = 1; n <= 6; ++n) Form_MyPrint->Slot(n) = slots[static_cast<std::size_t>(n - 1)];
            });
        } else if (path == kPrgName) {
            watch(*Form_SetupObmen);
            restorers_.push_back([v = Form_SetupObmen->PrgName] { Form_SetupObmen->PrgName = v; });
        } else if (path == kShiftList) {
            // Without a shift list there is no text to remember, and sortingDesc does not touch
            // one either.
            if (!shiftList_) return;
            // Holds the query by pointer, so the query must live until the state is forgotten. It
            // is the one given to the load that took the state, whichever query a later load is
            // given.
            restorers_.push_back([q = shiftList_, sql = shiftList_->SQL.Text()] {
                // An unchanged text is left alone, which spares closing the list and reading it
                // again on a reload.
                if (q->SQL.Text() == sql) return;
                const bool wasOpen = q->Active();
                q->Close();
                q->SQL.SetText(sql);
                // Opened again if it was open, so the list on the screen does not stay empty after
                // the text has changed.
                if (wasOpen) q->Open();
            });
        } else if (path == kTotalsShiftList) {
            watch(*Form_Itogi);
            restorers_.push_back([sql = Form_Itogi->QSmenaI.SQL.Text()] {
                db::Query& q = Form_Itogi->QSmenaI;
                // Closed and given its text when that differs, but not opened again: the totals
                // window does that itself.
                if (q.SQL.Text() == sql) return;
                q.Close();
                q.SQL.SetText(sql);
            });
        } else if (path == kPanelFonts) {
            watch(*Form_Prg2);
            // One function for each memo, edit and plain button, chosen by the same test as in
            // panelFontStep, so what the font step changes and what is restored cannot drift
            // apart.
            for (ui::Object* o : Form_Prg2->Components())
                if (auto* c = dynamic_cast<ui::Control*>(o); c && fontStepKind(*c))
                    restorers_.push_back([s = ControlState(*c)] { s.restore(); });
        } else {
            auto* control = dynamic_cast<ui::Control*>(&core::forms::ComponentAt(path));
            // The component exists but is no control, so it has none of the properties
            // ControlState keeps. The exception leaves take() before taken_ is set.
            if (!control) throw core::forms::WrongKind(path);
            watch(*control->form());
            restorers_.push_back([s = ControlState(*control)] { s.restore(); });
        }
    }

    // The remembered state belongs to these windows; it goes with the first of them.
    void watch(ui::Form& form) {
        // One observer for a form is enough, however many of its controls are captured.
        for (auto& [f, id] : watched_)
            if (f == &form) return;
        const int id = form.observe([this](ui::Object& sender, ui::Prop what) {
            // The observer is told of other changes too; they do not matter here.
            if (what != ui::Prop::Destroyed) return;
            for (auto it = watched_.begin(); it != watched_.end(); ++it)
                if (it->first == &sender) {
                    // The dying form is taken out of the list first, so that forget() does not
                    // call unobserve on it while it is being destroyed. The break is needed
                    // because erase makes the iterator invalid.
                    watched_.erase(it);
                    break;
                }
            // Drops the state of the other windows as well: restoring a part would leave settings
            // half undone. The next load then takes the state anew.
            forget();
        });
        watched_.emplace_back(&form, id);
    }

public:
    // The font step changes exactly the memos, edits and plain buttons.
    static bool fontStepKind(const ui::Control& c) {
        const ui::ControlKind k = c.controlKind();
        return k == ui::ControlKind::Memo || k == ui::ControlKind::Edit || k == ui::ControlKind::Button;
    }

private:
    bool taken_ = false;
    db::Query* shiftList_ = nullptr;
    std::vector<std::function<void()>> restorers_;
    std::vector<std::pair<ui::Form*, int>> watched_;
};

// One state for the program, created on first use. It is handed out by reference because the
// observers keep its address.
Defaults& defaults() {
    static Defaults d;
    return d;
}

// The fast-food panel font step: with a style row, the panel's font goes to
// every memo, edit and plain button of the panel.
void panelFontStep(const LoadState& state) {
    // Set by a row of prg2_f3, prg2_f4 or prg2_f5. Size and name rows alone do not spread to the
    // other controls.
    if (!state.panelFontStyled) return;
    // A copy, so the assignments below cannot change the source on the way.
    const ui::Font font = panelFont();
    for (ui::Object* o : Form_Prg2->Components())
        if (auto* c = dynamic_cast<ui::Control*>(o); c && Defaults::fontStepKind(*c)) c->Font().Assign(font);
}

// DataReady off for the load, back to what it was afterwards.
class DataReadyOff {
public:
    // The former value is saved instead of assuming true, so a load started while the flag is
    // already off leaves it off. The destructor also puts it back when a handler's exception ends
    // the load.
    DataReadyOff() : saved_(DataReady) { DataReady = false; }
    ~DataReadyOff() { DataReady = saved_; }
    DataReadyOff(const DataReadyOff&) = delete;
    DataReadyOff& operator=(const DataReadyOff&) = delete;

private:
    bool saved_;
};

// Copies the rows out of the query, reading by row number without moving its current record. The
// handlers then work on plain values, and section() can look at the whole set at once.
std::vector<Row> readRows(db::Query& q) {
    std::vector<Row> rows;
    db::Field& name = q.FieldByName("NAME_PARAM");
    db::Field& integer = q.FieldByName("INTEGER_PARAM");
    db::Field& string = q.FieldByName("STRING_PARAM");
    db::Field& memo = q.FieldByName("MEMO_PARAM");
    db::Field& number = q.FieldByName("FLOAT_PARAM");
    db::Field& date = q.FieldByName("DATE_PARAM");
    for (int i = 0; i < q.RecordCount(); ++i) {
        Row r;
        r.name = name.AsStringAt(i);
        r.integer = integer.AsInt64At(i);
        r.string = string.AsStringAt(i);
        r.memo = memo.AsStringAt(i);
        r.number = number.AsFloatAt(i);
        // A null becomes an empty text here, so that text() can show a blank where the number
        // alone could not tell a missing value from a stored one.
        r.numberText = number.IsNullAt(i) ? std::string() : number.AsStringAt(i);
        r.date = date.AsDateTimeAt(i).days;
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace

// Built on the first call and unchanged afterwards, so pointers and references to its keys stay
// valid while the program runs.
const std::vector<Key>& Catalogue() {
    static const std::vector<Key> keys = build();
    return keys;
}

const Key* FindKey(std::string_view rowName) {
    // The first entry that fits wins, so a matcher must not cover the name of an entry after it.
    // For a family its own name is not compared: a row called "SECTION_" is found by no entry,
    // "SECTION_2" is.
    for (const Key& key : Catalogue())
        if (key.matches ? key.matches(rowName) : key.name == rowName) return &key;
    return nullptr;
}

// Puts the defaults in place, then applies the rows over them. DataReady stays off until the
// function ends, the message at the end included.
void LoadSettings(db::Query& rows, db::Query* shiftList) {
    DataReadyOff off;
    // A presence row acts by existing, and no handler runs for a row that is gone. If "beep" has
    // been deleted since the last load, it is this restore that unticks its box.
    if (defaults().taken())
        defaults().restore();
    else
        defaults().take(shiftList);

    const std::vector<Row> all = readRows(rows);
    LoadState state;
    // Points to the local list, so the state and what is in it must not be kept beyond this call.
    state.rows = &all;
    state.shiftList = shiftList;
    std::string problems;
    for (const Row& row : all) {
        const Key* key = FindKey(row.name);
        // A row the catalogue does not know, or one that its owner reads by itself, is passed over
        // without a message.
        if (!key || !key->apply) continue;
        try {
            key->apply(*key, row, state);
        } catch (const BadRow& e) {
            problems += "Настройка \"" + row.name + "\" не загружена: " + e.what() + "\r\n";
        }
    }
    // After the last row, because the font's name, size and styles come from separate rows in
    // whatever order they were read.
    panelFontStep(state);
    // One message with a line for each refused row, shown when the rest is already loaded.
    if (!problems.empty()) {
        ui::Application& app = ui::Application::instance();
        app.MessageBox(problems, app.Title(), ui::MB_OK | ui::MB_ICONERROR);
    }
}

void ResetSettingsToDefaults() {
    DataReadyOff off;
    // Does nothing before the first load has taken the state. The state is kept, so a following
    // load begins from the same defaults.
    if (defaults().taken()) defaults().restore();
}

// The next LoadSettings takes the state the windows have at that moment as the new defaults, so
// settings still in effect then become part of them; call ResetSettingsToDefaults first where that
// is not wanted.
void ForgetDefaults() { defaults().forget(); }

}  // namespace core::settings
