// The settings load: MY_PARAM rows of every kind into the controls that hold
// them, nothing written back, and a reload that starts from the state the
// windows are made with.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "accounts/Unit_DLSetup.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_SetupObmen.h"
#include "core/FormLookup.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Names.h"
#include "orders/Unit_ChangeName.h"
#include "orders/Unit_Monitor.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"
#include "printing/Unit_DesignZak.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "scanner_link/Unit_ComOrKey.h"
#include "scanner_link/fmuMain.h"
#include "tests/support/error_text.h"
#include "tests/support/latin_words.h"
#include "tests/support/program_test.h"

namespace {

using core::forms::ControlAt;

// These helpers take a path of the form "Window.Element", such as "Form_Main.CB_DelZ". The lookup
// is typed: a missing element or one of another kind is an error, not a default value. Text and
// Enabled ask for the base class ui::Control and so accept controls of different kinds.
bool Checked(const char* path) { return ControlAt<ui::CheckBox>(path).Checked(); }
std::string Text(const char* path) { return ControlAt<ui::Control>(path).Text(); }
int Item(const char* path) { return ControlAt<ui::RadioGroup>(path).ItemIndex(); }
bool Enabled(const char* path) { return ControlAt<ui::Control>(path).Enabled(); }

// "NAME", "INTEGER", "STRING", "FLOAT", "MEMO", "DATE" as SQL literals (NULL for none).
struct Param {
    // The values are pasted into the statement as they stand, so a string brings its own quotes,
    // as in "'грн.'". Only the name is given bare. Braces fill the fields by position, and a row
    // such as {"DelZ"} leaves each value column NULL.
    std::string name, integer = "NULL", string = "NULL", number = "NULL", memo = "NULL", date = "NULL";
};

// Puts the quotes around the name and nothing else. {"NUMBER_COPY", "3"} becomes VALUES
// ('NUMBER_COPY', 3, NULL, NULL, NULL, NULL).
std::string Insert(const Param& p) {
    return "INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM, STRING_PARAM, FLOAT_PARAM, MEMO_PARAM, DATE_PARAM) "
           "VALUES ('" + p.name + "', " + p.integer + ", " + p.string + ", " + p.number + ", " + p.memo + ", " +
           p.date + ")";
}

class Settings : public test::ProgramTest {
protected:
    Settings() : ProgramTest(Start::WindowsOnly) {}

    // MY_PARAM holds exactly these rows, in this order.
    static void Fill(test::TempDatabase& db, const std::vector<Param>& rows) {
        // A new test database already carries the settings rows of a new installation. Without the
        // delete they would load along with the rows under test.
        db.exec("DELETE FROM MY_PARAM");
        for (const Param& p : rows) db.exec(Insert(p));
    }

    // The load as the data module runs it, from the given database.
    void Load(test::TempDatabase& db) {
        // The query uses the transaction and the transaction uses the connection, so they are
        // declared in that order and destroyed in the reverse one.
        std::unique_ptr<db::Database> attachment = db.attach();
        db::Transaction read(*attachment);
        // The load sees what other connections have committed, takes the last committed version of
        // a row that is being changed, and does not wait on locks.
        read.Params = {"read_committed", "rec_version", "nowait"};
        db::Query rows(*attachment, read);
        rows.SQL = {core::settings::kSettingsSql};
        rows.Open();
        // The shift query goes in as well, because a "sorting_desc" row rewrites its ORDER BY
        // clause.
        core::settings::LoadSettings(rows, &Form_Base->QSmena);
    }

    void Load() { Load(t); }
};

// One row of every kind the catalogue reads, each with what it must do.
struct Case {
    Param row;
    // Run after one load of the whole list, not after a load of its own row. The expectations must
    // therefore hold together: a new row that changes a control checked by another one breaks that
    // one.
    std::function<void()> expect;
};

// Builds a new list on each call. The functions in it capture nothing and read the windows through
// their globals when they run, so the list can be made before or after the load.
std::vector<Case> EveryKind() {
    // A serial printer in one string: port, speed, cutter, code page, line width and command set.
    // The SECTION_3 case below reads it as com3, 19200, cutting on, code page 866, width 42 and
    // command set 1; the leading zeros are padding, not octal.
    const std::string desc = "'com3 019200   AutoCut  866 042 01'";
    return {
        // value rows: a check box, a text from an integer, a string and a memo, an item index
        {{"SIMPLY_ZAK", "1"}, [] { EXPECT_TRUE(Checked("Form_Main.CB_SimplyZak")); }},
        {{"SMENA_CLOSE", "0"}, [] { EXPECT_FALSE(Checked("Form_Main.CB_SmenaClose")); }},
        {{"NUMBER_COPY", "3"}, [] { EXPECT_EQ(Text("Form_Main.E_NumberCopy"), "3"); }},
        {{"NAME_RUB", "NULL", "'грн.'"}, [] { EXPECT_EQ(Text("Form_Main.E_Rub"), "грн."); }},
        {{"ROD", "2"}, [] { EXPECT_EQ(Item("Form_Main.RadioGroupRod"), 2); }},
        {{"PRINT_CLOSE_ZAKAZ", "1"}, [] { EXPECT_EQ(Item("Form_Main.RG_PrintClose"), 1); }},
        {{"DisZakHead", "NULL", "NULL", "NULL", "'Кафе \"Ромашка\"'"},
         [] { EXPECT_EQ(Form_DesignZak->M_Z.Text(), "Кафе \"Ромашка\""); }},
        {{"DisZakTabE", "2"}, [] { EXPECT_FALSE(Form_DesignZak->CB_Tab.Checked()); }},
        {{"NAME_CLIENT", "1", "NULL", "NULL", "'Стол 1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'Стол 2'"},
         [] {
             // One row feeds several controls. The memo text is split at its CR LF into two names,
             // which go to the memo and to both combo boxes, while the integer 1 checks the box.
             EXPECT_EQ(Form_Names->Memo_Names.Lines().Count(), 2);
             EXPECT_EQ(Form_NewZakaz->CB_Names.Items(), (ui::Strings{"Стол 1", "Стол 2"}));
             EXPECT_EQ(Form_ChangeName->ComboBox1.Items(), (ui::Strings{"Стол 1", "Стол 2"}));
             EXPECT_TRUE(Checked("Form_Main.CB_NameClient"));
         }},
        {{"timealarm", "7"}, [] { EXPECT_EQ(Text("Form_Alarm.Edit1"), "7"); }},
        {{"N_TRACK", "3"},
         [] {
             // The value goes both to the edit field and to the global number, and the two must
             // agree.
             EXPECT_EQ(fmMain->Edit4.Text(), "3");
             EXPECT_EQ(ScanTrackNumber, 3);
         }},
        // presence rows, alone and with their side effects
        {{"DelZ"}, [] {
             // A presence row has only a name: being in the table is what switches the option on,
             // and its value columns stay NULL.
             EXPECT_TRUE(Checked("Form_Main.CB_DelZ"));
             EXPECT_FALSE(Checked("Form_Main.CB_ZakazNaLS"));
         }},
        {{"fastfood"}, [] {
             // The option only makes the second box available; it must not check it.
             EXPECT_TRUE(Checked("Form_Main.CB_FastFood"));
             EXPECT_TRUE(Enabled("Form_Main.CB_FF2"));
             EXPECT_FALSE(Checked("Form_Main.CB_FF2"));
         }},
        {{"panelkvo"}, [] {
             EXPECT_TRUE(Form_Prg->AskQuantity);
             EXPECT_EQ(Form_Prg->Btn_Kvo.Caption(), "Панель кол-во ВКЛ.");
         }},
        {{"button-itogi"}, [] {
             // The sense is reversed here: the checked box takes the button away, so it is both
             // hidden and disabled.
             EXPECT_TRUE(Checked("Form_Main.CB_Itogi"));
             EXPECT_FALSE(Form_Main->Button_Itogi.Visible());
             EXPECT_FALSE(Form_Main->Button_Itogi.Enabled());
         }},
        {{"limit_min1"}, [] {
             // This row unlocks the field and gives it the colour of an editable one. The number
             // in it comes from a separate row, "limit_min2", further down.
             EXPECT_TRUE(Form_Monitor->CheckBox3.Checked());
             EXPECT_TRUE(Form_Monitor->Edit1.Enabled());
             EXPECT_EQ(Form_Monitor->Edit1.Color(), ui::clWindow);
         }},
        {{"fiskal"}, [] {
             EXPECT_EQ(Form_MyPrint->RG_FR.ItemIndex(), 1);
             EXPECT_TRUE(Form_Main->Btn_X.Enabled());
             EXPECT_TRUE(Form_Main->Btn_Z.Enabled());
         }},
        {{"zakazcomexists"}, [] {
             EXPECT_TRUE(Form_VariantsPrint->CBCom.Checked());
             EXPECT_TRUE(Form_VariantsPrint->E_Bufer.Enabled());
             EXPECT_EQ(Form_VariantsPrint->E_Bufer.Color(), ui::clWindow);
             EXPECT_TRUE(Form_VariantsPrint->RG_NameZakaz.Enabled());
             EXPECT_TRUE(Form_VariantsPrint->CB_Section.Enabled());
         }},
        {{"PrintComLS"}, [] { EXPECT_EQ(Form_VariantsPrint->RG_NameZakaz.ItemIndex(), 1); }},
        {{"keyScaner"}, [] {
             // Choosing the keyboard interface also switches the scanner device off, so both
             // controls are checked.
             EXPECT_EQ(Form_ComOrKey->RG_Interface.ItemIndex(), 1);
             EXPECT_FALSE(fmMain->chkDeviceEnabled.Checked());
         }},
        {{"DLCenaComp"}, [] { EXPECT_EQ(Form_DLSetup->RadioGroup1.ItemIndex(), 1); }},
        {{"AllPrintSection_?"}, [] { EXPECT_TRUE(Form_Section->CB_AllPrintSection.Checked()); }},
        {{"NoAndroidClientSec"}, [] { EXPECT_TRUE(Checked("Form_BanOperations.CB_Section")); }},
        {{"sorting_desc"}, [] {
             EXPECT_TRUE(SortDescending);
             // Both sort keys must carry Desc. The next check makes sure the ascending clause was
             // replaced and not left in the text beside the new one.
             EXPECT_NE(Form_Base->QSmena.SQL.Text().find("order by DATE_OPEN Desc, TIME_OPEN Desc"), std::string::npos);
             EXPECT_EQ(Form_Base->QSmena.SQL.Text().find("order by DATE_OPEN, TIME_OPEN"), std::string::npos);
             EXPECT_TRUE(Form_Base->QSmena.Active());
             // The totals window receives the same statement but must stay closed, while the data
             // module's own query is open after the load.
             EXPECT_EQ(Form_Itogi->QSmenaI.SQL.Text(), Form_Base->QSmena.SQL.Text());
             EXPECT_FALSE(Form_Itogi->QSmenaI.Active());
         }},
        // replaced rows: integer, string and floating-point values
        {{"fontsizesmena", "14"}, [] {
             // Here the row does two things: its existence checks the box and unlocks the button,
             // and its integer is the size that must reach the grids of two different windows.
             EXPECT_TRUE(Checked("Form_Main.CB_FontSize"));
             EXPECT_EQ(Text("Form_Main.E_FontSize"), "14");
             EXPECT_TRUE(Enabled("Form_Main.SB_FontSize"));
             EXPECT_EQ(Form_Main->E_FontSize.Color(), ui::clWindow);
             EXPECT_EQ(Form_NewZakaz->GridPerson.Font().Size(), 14);
             EXPECT_EQ(Form_Main->Grid_ZakazySmeny.Font().Size(), 14);
         }},
        {{"rowheight", "31"}, [] {
             EXPECT_TRUE(Checked("Form_Main.CB_RowHeight"));
             EXPECT_EQ(Text("Form_Main.E_RowHeight"), "31");
             EXPECT_EQ(Form_NewZakaz->CB_Names.Height(), 31);
             EXPECT_EQ(Form_NewZakaz->TimeOpen.Height(), 31);
         }},
        {{"TableSmenaSetup", "2"}, [] { EXPECT_EQ(Item("Form_SetupSmena.My_RG"), 2); }},
        {{"AllPrintSection_№", "3"}, [] { EXPECT_EQ(Form_Section->RB_AllPrintSection.ItemIndex(), 3); }},
        {{"LengthBufferCom", "1002"}, [] {
             EXPECT_EQ(Form_VariantsPrint->E_Bufer.Text(), "1002");
             // A quarter of 1002 is 250.5. Rounding half up would give 251, so this value tells
             // the two ways of rounding apart.
             EXPECT_EQ(ComPacingThreshold, 250);  // 250.5, half to even
         }},
        {{"PrgAccounting", "NULL", "'1С'"}, [] {
             EXPECT_EQ(Form_SetupObmen->RG1.ItemIndex(), 1);
             EXPECT_EQ(Form_SetupObmen->ED1.Text(), "1С");
             EXPECT_EQ(Form_SetupObmen->PrgName, "1С");
         }},
        {{"prg2_f2", "NULL", "'DejaVu Sans'"}, [] { EXPECT_EQ(Form_Prg2->CellAt(1).panel->Font().Name(), "DejaVu Sans"); }},
        {{"MySelColor", "NULL", "NULL", "255"}, [] { EXPECT_EQ(SelectionColor, 255); }},
        {{"MySelColorFont", "NULL", "NULL", "65280"}, [] {
             EXPECT_EQ(SelectionFontColor, 65280);
             // A separate flag records that a font colour was given, so the colour value alone
             // need not say whether the setting exists.
             EXPECT_TRUE(SelectionFontColorSet);
         }},
        {{"limit_min2", "NULL", "NULL", "5"}, [] { EXPECT_EQ(Form_Monitor->Edit1.Text(), "5"); }},
        {{"PrtZakazCom", "19200", "'com2'", "42", "'a'", "'1900-01-01 00:00:00'"}, [] {
             // This printer is spread over the columns instead of packed into one string: the
             // integer is the speed, the string the port and the floating-point value the width.
             // The date serves as a number too: counted in days from 1899-12-30, 1900-01-01 is
             // 2.0.
             const ComPrinterSlot& s = Form_MyPrint->Slot(6);
             EXPECT_EQ(s.port, "com2");
             EXPECT_EQ(s.speed, 19200);
             EXPECT_EQ(s.width, 42);
             EXPECT_EQ(s.commandSet, 1);
             EXPECT_FALSE(s.cut);
             EXPECT_FALSE(s.cp866);  // 2.0: code page 1251
         }},
        // numbered families
        {{"zakladka3", "NULL", "'Напитки'"}, [] { EXPECT_EQ(Form_Prg->Tab(3).Caption(), "Напитки"); }},
        {{"2akladka9", "NULL", "'Десерты'"}, [] { EXPECT_EQ(Form_Prg2->Tab(9).Caption(), "Десерты"); }},
        {{"EditCenaSection4"}, [] { EXPECT_TRUE(Checked("Form_EditCena.CheckBox4")); }},
        {{"SECTION_2", "90", "'Kitchen-HP'"}, [] {
             // The string here is a printer name, not a serial description, and this section ends
             // up shown on the monitor only.
             EXPECT_EQ(Form_MyPrint->RGS2.ItemIndex(), 0);
             EXPECT_EQ(Form_MyPrint->ES2.Text(), "90");
             EXPECT_TRUE(Form_MyPrint->CB_MS2.Checked());  // its "CB_MS2" row comes later
             EXPECT_EQ(Form_MyPrint->PS2.Caption(), "Заказ только на мониторе");
         }},
        {{"CB_MS2"}, [] {}},
        {{"SECTION_3", "100", desc}, [] {
             // The same section is checked as the user sees it, by index and caption, and as the
             // printing code uses it, in the slot with the parsed fields.
             EXPECT_EQ(Form_MyPrint->RGS3.ItemIndex(), 2);
             EXPECT_EQ(Form_MyPrint->PS3.Caption(), "com3 019200   AutoCut  866 042 01");
             const ComPrinterSlot& s = Form_MyPrint->Slot(3);
             EXPECT_EQ(s.port, "com3");
             EXPECT_EQ(s.speed, 19200);
             EXPECT_TRUE(s.cut);
             EXPECT_TRUE(s.cp866);
             EXPECT_EQ(s.width, 42);
             EXPECT_EQ(s.commandSet, 1);
             EXPECT_TRUE(Form_MyPrint->BtnS3.Enabled());
             EXPECT_FALSE(Form_MyPrint->CB_MS3.Enabled());
         }},
        // lists are their owners' to read
        {{"iptable", "NULL", "'192.168.0.5'"}, [] {}},
        {{"nacenka", "10", "'Банкет'"}, [] {}},
    };
}

TEST_F(Settings, EveryKindOfRowReachesItsControls) {
    std::vector<Param> rows;
    for (const Case& c : EveryKind()) rows.push_back(c.row);
    Fill(t, rows);
    Load();
    // All rows went in with a single load, so this also shows that no row undoes the work of
    // another.
    for (const Case& c : EveryKind()) {
        SCOPED_TRACE(c.row.name);
        c.expect();
    }
    // The fixture holds a row of every kind and column the catalogue reads.
    std::set<std::pair<core::settings::Kind, core::settings::Column>> covered, read;
    // Collects the pairs of kind and column that the test rows exercise and compares them with the
    // pairs in the catalogue. Keys without an apply function are left out on both sides. A key of
    // a new kind or column fails here until EveryKind() has a row for it.
    for (const Case& c : EveryKind())
        if (const core::settings::Key* k = core::settings::FindKey(c.row.name); k && k->apply) covered.insert({k->kind, k->column});
    for (const core::settings::Key& k : core::settings::Catalogue())
        if (k.apply) read.insert({k.kind, k.column});
    EXPECT_EQ(covered, read);
}

TEST_F(Settings, EveryTargetExists) {
    // The first load remembers the state of every control the catalogue
    // names, so it finds each of them or says which one is missing.
    Fill(t, {});
    // With no rows in the table, an exception cannot come from a bad value, only from the
    // preparation of the load itself.
    EXPECT_NO_THROW(Load());
}

TEST_F(Settings, LoadingWritesNothingBack) {
    // As at a reconnect: the handlers are live while nothing holds them back.
    std::vector<Param> rows;
    for (const Case& c : EveryKind()) rows.push_back(c.row);
    Fill(t, rows);
    auto count = [this](const char* table) {
        return t.rows(std::string("SELECT COUNT(*) FROM ") + table);
    };
    const test::Rows params = count("MY_PARAM"), log = count("MY_LOG");
    // The handlers write only while DataReady is set. Were it already false here, unchanged counts
    // would prove nothing.
    ASSERT_TRUE(DataReady);
    Load();
    // The load may lower the flag while it works but must raise it again, or later edits by the
    // user would not be stored.
    EXPECT_TRUE(DataReady);
    EXPECT_EQ(count("MY_PARAM"), params);
    EXPECT_EQ(count("MY_LOG"), log);
    // A row that fails to load is reported in a message box, so an empty list means that each row
    // was accepted.
    EXPECT_TRUE(host().messageBoxes().empty());
}

TEST_F(Settings, ValueRowsFollowTheirColumns) {
    // NULL counts as 0 and as an empty text; of two rows of one name the last decides.
    Fill(t, {{"SIMPLY_ZAK", "NULL"}, {"NAME_KOP"}, {"ROD", "1"}, {"ROD", "2"}, {"DisZakTabE", "1"}});
    // Set as a load would, so that the sheet's handlers write nothing.
    DataReady = false;
    // The controls start with the opposite of what the NULL rows must produce. Otherwise a load
    // that skipped NULL values would pass unnoticed.
    Form_Main->CB_SimplyZak.Checked(true);
    Form_Main->E_Kop.Text("x");
    DataReady = true;
    Load();
    EXPECT_FALSE(Form_Main->CB_SimplyZak.Checked());
    EXPECT_EQ(Form_Main->E_Kop.Text(), "");
    EXPECT_EQ(Form_Main->RadioGroupRod.ItemIndex(), 2);
    // The box follows the exact number: 1 checks it, while the 2 in EveryKind() clears it, so any
    // nonzero value will not do.
    EXPECT_TRUE(Form_DesignZak->CB_Tab.Checked());
}

TEST_F(Settings, FastFoodPanelFont) {
    const TForm_Prg2::Cell& cell = Form_Prg2->CellAt(17);
    // A copy taken before the first load, to be compared with the memo's font after it.
    const ui::FontData memoFont = cell.memo->Font().data();

    // Size and name alone reach the first cell's panel only.
    Fill(t, {{"prg2_f1", "14"}, {"prg2_f2", "NULL", "'DejaVu Sans'"}});
    Load();
    EXPECT_EQ(Form_Prg2->CellAt(1).panel->Font().Size(), 14);
    EXPECT_EQ(cell.memo->Font().data(), memoFont);

    // A style row sends the panel's font to every memo, edit and plain button.
    Fill(t, {{"prg2_f1", "14"}, {"prg2_f2", "NULL", "'DejaVu Sans'"}, {"prg2_f3"}, {"prg2_f5"}});
    Load();
    // The casts give the list one element type, since the controls are of different classes.
    for (ui::Control* c : {static_cast<ui::Control*>(cell.memo), static_cast<ui::Control*>(cell.edit),
                           static_cast<ui::Control*>(cell.counter), static_cast<ui::Control*>(&Form_Prg2->Btn_Open)}) {
        SCOPED_TRACE(c->Name());
        EXPECT_EQ(c->Font().Size(), 14);
        EXPECT_EQ(c->Font().Name(), "DejaVu Sans");
        // The two style rows add up: each contributes its own style, and neither replaces the
        // other's.
        EXPECT_EQ(c->Font().Style(), ui::fsBold | ui::fsUnderline);
    }
    // Picture buttons are no plain buttons.
    EXPECT_NE(Form_Prg2->Btn_Exit.Font().Name(), "DejaVu Sans");
}

TEST_F(Settings, AReloadStartsFromTheDesignState) {
    std::vector<Param> rows;
    for (const Case& c : EveryKind()) rows.push_back(c.row);
    // EveryKind() has no style row. This one makes the first load spread a bold font over the
    // cells, so that the check on the memo in cell 5 has something to find undone.
    rows.push_back({"prg2_f3"});
    Fill(t, rows);
    // Taken before the first load, because the "sorting_desc" row among the cases rewrites this
    // text.
    const std::string ascending = Form_Base->QSmena.SQL.Text();
    auto gridFont = [] { return ControlAt<ui::Control>("Form_Vibor.Grid_Str").Font().data(); };
    const ui::FontData designGridFont = gridFont();
    Load();

    // Another database with the rows of a new installation only; putting
    // the controls back writes nothing to the first one either.
    auto counts = [this] {
        // Both tables are counted in the first database, the one the windows were loaded from
        // before the switch.
        return std::make_pair(t.rows("SELECT COUNT(*) FROM MY_PARAM"),
                              t.rows("SELECT COUNT(*) FROM MY_LOG"));
    };
    const auto before = counts();
    // Left as created, without Fill, so it holds none of the rows that switched the options on.
    test::TempDatabase second;
    Load(second);
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(DataReady);

    // The first load switched these on through rows the second database does not have. A missing
    // row changes nothing by itself, so only going back to the remembered design state can clear
    // them.
    EXPECT_FALSE(Form_Main->CB_DelZ.Checked());
    EXPECT_FALSE(Form_Main->CB_FastFood.Checked());
    EXPECT_FALSE(Form_Main->CB_FF2.Enabled());
    EXPECT_FALSE(Form_Main->CB_FontSize.Checked());
    EXPECT_EQ(Form_Main->E_FontSize.Text(), "");
    EXPECT_FALSE(Form_Main->SB_FontSize.Enabled());
    EXPECT_EQ(gridFont(), designGridFont);
    EXPECT_TRUE(Form_Main->Button_Itogi.Visible());
    EXPECT_FALSE(Form_Main->Btn_X.Enabled());
    EXPECT_FALSE(Form_Prg->AskQuantity);
    EXPECT_EQ(Form_Prg->Btn_Kvo.Caption(), "Панель кол-во ВЫКЛ.");
    EXPECT_EQ(Form_Prg->Tab(3).Caption(), "Раздел № 3");
    // Masks out the bold bit, so other styles in the font do not affect the result.
    EXPECT_NE(Form_Prg2->CellAt(5).memo->Font().Style() & ui::fsBold, ui::fsBold);
    EXPECT_EQ(Form_MyPrint->RG_FR.ItemIndex(), 0);
    // The section was at index 2 after the first load. Its caption, and the port in its slot, must
    // go back with it, or the old serial printer would remain in use.
    EXPECT_EQ(Form_MyPrint->RGS3.ItemIndex(), 1);
    EXPECT_EQ(Form_MyPrint->PS3.Caption(), "");
    EXPECT_EQ(Form_MyPrint->Slot(3).port, "com1");
    EXPECT_FALSE(Form_MyPrint->CB_MS2.Checked());
    EXPECT_EQ(Form_ComOrKey->RG_Interface.ItemIndex(), 0);
    EXPECT_FALSE(Form_SetupObmen->ED1.Visible());
    EXPECT_EQ(Form_SetupObmen->PrgName, "");
    EXPECT_FALSE(SortDescending);
    EXPECT_EQ(Form_Base->QSmena.SQL.Text(), ascending);
    EXPECT_EQ(SelectionColor, kDefaultSelectionColor);
    EXPECT_FALSE(SelectionFontColorSet);
    EXPECT_EQ(ComPacingThreshold, kDefaultComPacingThreshold);
    // Value rows of the new database overwrite; its table names replace the old ones.
    EXPECT_EQ(Form_Main->E_Rub.Text(), "руб.");
    EXPECT_EQ(ScanTrackNumber, 2);
    // The names are replaced, not appended to: the two tables from the first load must be gone
    // although the new database supplies none.
    EXPECT_EQ(Form_ChangeName->ComboBox1.Items().Count(), 0);
    EXPECT_EQ(Form_NewZakaz->CB_Names.Items().Count(), 0);
}

TEST_F(Settings, ABadRowIsNamedAndTheOthersLoad) {
    // The speed "0x9600" is not a decimal number, so the first row fails. The second is a sound
    // row that must still take effect.
    Fill(t, {{"SECTION_1", "100", "'com1 0x9600 NoAutoCut  866 040 00'"}, {"DelZ"}});
    // The load itself opens a message box here, so the answer is arranged before it starts.
    host().autoAnswerOk(true);
    Load();
    // Stops the test if there was no box, since the next line reads the last one.
    ASSERT_EQ(host().messageBoxes().size(), 1u);
    EXPECT_NE(host().lastMessageBox().text.find("Настройка \"SECTION_1\" не загружена"), std::string::npos);
    EXPECT_EQ(Form_MyPrint->RGS1.ItemIndex(), 1);  // the section stays unavailable
    EXPECT_TRUE(Form_Main->CB_DelZ.Checked());
}

// A serial printer's row that does not read names its row and says which
// number it lacks, in the user's words ("COM" is the port kind as the
// windows write it).
TEST_F(Settings, ASerialPrinterRowThatDoesNotReadIsToldInRussian) {
    struct Case {
        Param row;
        std::string said;
    };
    // Each description has one bad field and sound ones before it, so the message must name
    // exactly that field: speed, then width, then command set. In the last case -1 arrives in a
    // numeric column, so it is a number but out of range, and the wording differs.
    const std::vector<Case> cases = {
        {{"SECTION_1", "100", "'com1 0x9600 NoAutoCut  866 040 00'"},
         "Настройка \"SECTION_1\" не загружена: в описании COM-принтера \"com1 0x9600 NoAutoCut  866 040 00\" "
         "нет числа в поле скорости\r\n"},
        {{"SECTION_2", "100", "'com2 009600 NoAutoCut  866 04x 00'"},
         "Настройка \"SECTION_2\" не загружена: в описании COM-принтера \"com2 009600 NoAutoCut  866 04x 00\" "
         "нет числа в поле ширины строки\r\n"},
        {{"SECTION_3", "100", "'com3 009600 NoAutoCut  866 040 -1'"},
         "Настройка \"SECTION_3\" не загружена: в описании COM-принтера \"com3 009600 NoAutoCut  866 040 -1\" "
         "нет числа в поле системы команд\r\n"},
        {{"PrtZakazCom", "9600", "'com1'", "-1"},
         "Настройка \"PrtZakazCom\" не загружена: ширина строки COM-принтера для заказа вне допустимых "
         "пределов\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.name);
        Fill(t, {c.row});
        host().autoAnswerOk(true);
        // The host keeps its message boxes from one case to the next, so each case counts from
        // where the previous one ended.
        const std::size_t before = host().messageBoxes().size();
        Load();
        ASSERT_EQ(host().messageBoxes().size(), before + 1);
        EXPECT_EQ(host().lastMessageBox().text, c.said);
        // Checks the wording itself. The row's name and "COM" are passed as the Latin words that
        // may appear in it.
        EXPECT_EQ(test::LatinWordsIn(c.said, {c.row.name, "COM"}), "");
    }
}

// A window or control the program's own lists name and the windows lack is
// a fault of the program, yet a user meets it in a message box: each way the
// lookup fails says so in Russian, with the name as it was asked.
TEST_F(Settings, AMissingWindowOrControlIsToldInRussian) {
    struct Case {
        std::string name;
        std::function<void()> lookup;
        std::string said;
    };
    // One case for each way to fail: an unknown window, a path without an element, an unknown
    // window inside a path, an unknown element, and an element of the wrong kind. In the third
    // case the window is what gets reported, not the element. In the last, GridSmena exists but is
    // no check box.
    const std::vector<Case> cases = {
        {"Form_Nowhere", [] { core::forms::FormNamed("Form_Nowhere"); }, "Окно \"Form_Nowhere\" не найдено"},
        {"Form_Main", [] { core::forms::ComponentAt("Form_Main"); },
         "\"Form_Main\" не является именем элемента окна (\"Окно.Элемент\")"},
        {"Form_Nowhere.CB_DelZ", [] { core::forms::ComponentAt("Form_Nowhere.CB_DelZ"); },
         "Окно \"Form_Nowhere\" не найдено"},
        {"Form_Main.CB_Nothing", [] { ControlAt<ui::CheckBox>("Form_Main.CB_Nothing"); },
         "Элемент окна \"Form_Main.CB_Nothing\" не найден"},
        {"Form_Main.GridSmena", [] { ControlAt<ui::CheckBox>("Form_Main.GridSmena"); },
         "Элемент окна \"Form_Main.GridSmena\" не того вида, что нужен здесь"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup runs inside the helper, which hands back the error's text, so one failing
        // case does not end the loop.
        const std::string said = test::ErrorTextOf(c.lookup);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(test::LatinWordsIn(said), "");
    }
}

}  // namespace
