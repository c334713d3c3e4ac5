// The template editor on the headless host over a test database: stepping
// references, the default rule of saving and deleting, copies with their
// variables, a workbook loaded from disk and unloaded again unchanged, and
// the save question when the user leaves an edited template.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Name.h"
#include "platform/office/classes.h"
#include "printing/Unit_KolCopy.h"
#include "printing/Unit_Print.h"
#include "printing/Unit_SelectSab.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

// Mode 0 steps a column back, 1 a column on, 2 a row up and 3 a row down. Letters carry like
// digits, Z5 to AA5 and AA3 back to Z3, and the steps stop at column A, row 1 and column ZZ. Lower
// case comes back as upper case, and a row step on a reference without a row gives an empty
// string.
TEST(StepCell, StepsColumnsAndRows) {
    const struct {
        const char* ref;
        int mode;
        const char* out;
    } cases[] = {
        {"A", 0, "A"},     {"B", 0, "A"},     {"Z5", 1, "AA5"},  {"AZ3", 1, "BA3"}, {"AA3", 0, "Z3"},
        {"B1", 2, "B1"},   {"B2", 2, "B1"},   {"b7", 3, "B8"},   {"C", 2, ""},      {"C", 3, ""},
        {"ABC5", 1, "ABC"}, {"ZZ9", 1, "ZZ9"}, {"", 1, ""},       {"C", 1, "D"},     {"c12", 0, "B12"},
    };
    // The method is static, so this runs without a program or a database.
    for (const auto& c : cases) EXPECT_EQ(TForm_Print::StepCell(c.ref, c.mode), c.out) << c.ref << " " << c.mode;
}

// Runs the editor in a headless program whose clock the test moves by hand. The form pointer is
// taken from the program after its start and is not owned here.
struct Editor : ::testing::Test {
    test::TempDatabase t;
    test::ProgramHome home;
    test::HeadlessProgram p;
    TForm_Print* e = nullptr;

    // The program learns its database from this file, so it is written before SetUp starts it.
    Editor() { home.WriteNetFile(t.path()); }
    // List 2 gets three templates: the sample 8001, the default 8002 with a workbook and two
    // variables, and the bare 8003. The rows go in before the program starts and opens its data.
    void SetUp() override {
        t.exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, DEFAUL, UNICNAME, HEAD_YX, SHABLON) "
               "VALUES (8001, 1, 2, 'Образец', 0, 10, 'D3', 'sample bytes')");
        t.exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, DEFAUL, UNICNAME, HEAD_YX, TAIL_YX, "
               "START_LINE, END_LINE, ZOOM, SETKA, SHABLON) VALUES (8002, 0, 2, 'Счёт А', 1, 20, 'D3', 'D5', 'A', "
               "'D', 90, 1, 'workbook A')");
        t.exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, DEFAUL, UNICNAME) "
               "VALUES (8003, 0, 2, 'Счёт Б', 0, 30)");
        t.exec("INSERT INTO PRINT_VARIABLES (KOD, KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END, OPIS) "
               "VALUES (8101, 8002, 'nz', 'Номер заказа', 1, 3, 'A2', 'D2', 'номер и дата')");
        // The second variable is disabled and starts and ends in one cell, so the save test can
        // turn on enabling and merging and see both arrive.
        t.exec("INSERT INTO PRINT_VARIABLES (KOD, KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END, "
               "FONT_SIZE) VALUES (8102, 8002, 'kassa', 'К оплате', 0, 4, 'B1', 'B1', 11.0)");
        ASSERT_EQ(p.Start(), core::startup::Start::Started);
        DataReady = true;
        e = Form_Print;
        e->Show();
        SelectList(2);
    }
    void TearDown() override { e->Hide(); }

    // Moving the cursor is not enough: the editor loads with a delay, so the host's clock is moved
    // on to let its timers fire before the panels are looked at.
    void SelectList(int list) {
        ASSERT_TRUE(Form_Base->QPrintSpis.Locate("KOD_SPISOK", db::Value(list)));
        p.host.advance(400);
    }
    // As with the lists, the clock must move on after the cursor. The row has to be in the list
    // now open, or Locate fails the test.
    void SelectForm(long long kod) {
        ASSERT_TRUE(Form_Base->QPrintForms.Locate("KOD", db::Value(kod)));
        p.host.advance(450);
    }
    // Reads the database itself, not the program's queries, so it shows what was really stored. A
    // deleted template is missing from the result.
    test::Rows Defaults() { return t.rows("SELECT KOD, DEFAUL FROM PRINT_FORMS WHERE KOD_SPISKA = 2 ORDER BY KOD"); }
};

// The first variable, 8101, is shown without being chosen. Its location is stored as 3 and shown
// as words.
TEST_F(Editor, PanelsShowTheTemplateAndItsVariable) {
    SelectForm(8002);
    EXPECT_EQ(e->E_Name.Text(), "Счёт А");
    EXPECT_EQ(e->E_XY_Tail.Text(), "D5");
    EXPECT_EQ(e->E_Zoom.Text(), "90");
    EXPECT_EQ(e->RG_Setka.ItemIndex(), 1);
    EXPECT_TRUE(e->DefaultForm.Checked());
    EXPECT_EQ(e->L_Name_Var.Caption(), "Номер заказа");
    EXPECT_EQ(e->L_Location.Caption(), "Шапка документа");
    EXPECT_EQ(e->Memo1.Text(), "номер и дата");
    EXPECT_TRUE(e->GroupBox1.Enabled());
    // Filling the panels sets the same controls a user edits, and this must not count as an edit.
    EXPECT_FALSE(e->Edited);
    // The sample is shown but closed to edits; its copy is not.
    SelectForm(8001);
    EXPECT_FALSE(e->GroupBox1.Enabled());
    EXPECT_FALSE(e->GroupBox2.Enabled());
    EXPECT_FALSE(e->BtnDelete.Enabled());
    EXPECT_TRUE(e->BtnNewSab.Enabled());
}

// One default a list, and the sample takes over when none is left.
enum Action { SaveDefault, SaveNotDefault, Delete };

// Each case starts with 8002 as the one default and acts on a single template through the editor's
// own buttons. The expected rows cover the whole list, so a default lost or doubled on another
// template is seen.
TEST_F(Editor, DefaultRuleOfSavingAndDeleting) {
    const struct {
        const char* what;
        long long kod;
        Action action;
        bool withSample;
        test::Rows after;
    } cases[] = {
        {"a non-default saved as default", 8003, SaveDefault, true, {{"8001", "0"}, {"8002", "0"}, {"8003", "1"}}},
        {"the only default cleared", 8002, SaveNotDefault, true, {{"8001", "1"}, {"8002", "0"}, {"8003", "0"}}},
        {"cleared without a sample", 8002, SaveNotDefault, false, {{"8002", "0"}, {"8003", "0"}}},
        {"the default deleted", 8002, Delete, true, {{"8001", "1"}, {"8003", "0"}}},
        {"another deleted", 8003, Delete, true, {{"8001", "0"}, {"8002", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the list and then setting one row leaves exactly one default, whatever the case
        // before did. The reinserted rows carry no default of their own.
        t.exec("UPDATE PRINT_FORMS SET DEFAUL = 0");
        t.exec("UPDATE PRINT_FORMS SET DEFAUL = 1 WHERE KOD = 8002");
        t.exec(c.withSample ? "UPDATE PRINT_FORMS SET OBRAZ = 1 WHERE KOD = 8001"
                            : "DELETE FROM PRINT_FORMS WHERE KOD = 8001");
        // The rows were changed behind the program's back, so the handler that loads the list is
        // called directly; otherwise the editor would work on the old rows.
        e->Timer_Open_FormsTimer(*e);
        SelectForm(c.kod);
        if (c.action == Delete) {
            // The answer is laid ready before the click, because the question appears and is
            // answered inside it.
            p.host.answerMessageBox(ui::IDOK, "Вы действительно хотите удалить этот шаблон ?");
            e->BtnDelete.Click();
        } else {
            // Saving 8003 as default must take the mark from 8002. Clearing it on 8002 must hand
            // it to the sample 8001, or to no template when the sample was deleted above.
            e->DefaultForm.Checked(c.action == SaveDefault);
            EXPECT_TRUE(e->Edited);
            e->BtnSave.Click();
            EXPECT_FALSE(e->Edited);
        }
        EXPECT_EQ(Defaults(), c.after);
        // Put the deleted rows back for the next case.
        t.exec("DELETE FROM PRINT_FORMS WHERE KOD IN (8001, 8002, 8003)");
        // The line above removed what the case left over, so these inserts cannot collide with
        // keys still present.
        t.exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, UNICNAME) VALUES (8001, 1, 2, 'Образец', 10)");
        t.exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, UNICNAME) VALUES (8002, 0, 2, 'Счёт А', 20)");
        t.exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, UNICNAME) VALUES (8003, 0, 2, 'Счёт Б', 30)");
    }
}

// One click on save has to write the template panel and the variable panel together. The values go
// from D5 to E5, from 90 to 91 and, for the field end, from B1 to C1.
TEST_F(Editor, SaveWritesBothPanelsAndKeepsTheRowsCurrent) {
    SelectForm(8002);
    // The second variable is chosen on purpose: a reload that went back to the first would be
    // caught by the last check.
    ASSERT_TRUE(Form_Base->QPrintVar.Locate("KOD", db::Value(8102LL)));
    p.host.type(e->E_Name, "!");
    e->SpeedButton7.Click();  // tail: next column
    e->SpeedButton18.Click();  // zoom + 1
    e->Enabled_Var.Checked(true);
    // Has to come before the field end is stepped, as that button is disabled while the field is
    // not merged.
    e->Merge_Field.Checked(true);
    e->SpeedButton17.Click();  // field end: next column
    e->My_Align.Checked(true);
    // The item index is not what is stored: item 2 arrives in the database as 4.
    e->RG_Alignment.ItemIndex(2);
    e->BtnSave.Click();
    EXPECT_EQ(t.rows("SELECT NAME_SHABLON, TAIL_YX, ZOOM FROM PRINT_FORMS WHERE KOD = 8002"),
              (test::Rows{{"Счёт А!", "E5", "91"}}));
    EXPECT_EQ(t.rows("SELECT ENABLED, MERGEE, X_START, X_END, MY_HORIZONTAL_ALIGNMENT, HORIZONTAL_ALIGNMENT, FONT_SIZE "
                     "FROM PRINT_VARIABLES WHERE KOD = 8102"),
              (test::Rows{{"1", "1", "B1", "C1", "1", "4", "11"}}));
    // Saving must leave the cursors on the edited rows, not on the first of each list.
    EXPECT_EQ(Form_Base->QPrintForms.FieldByName("KOD").AsInt64(), 8002);
    EXPECT_EQ(Form_Base->QPrintVar.FieldByName("KOD").AsInt64(), 8102);
}

// The current variable is 8101, which spans A2 to D2 but is not merged. Stepping its start to B2
// pulls the end from D2 to B2 as well.
TEST_F(Editor, UnmergedFieldEndFollowsItsStartAndZoomStops) {
    SelectForm(8002);
    EXPECT_FALSE(e->Merge_Field.Checked());
    EXPECT_FALSE(e->SpeedButton17.Enabled());
    e->SpeedButton15.Click();
    EXPECT_EQ(e->E_Start_Field.Text(), "B2");
    EXPECT_EQ(e->E_End_Field.Text(), "B2");
    // Each tuple gives a start, the button to press and the stop. The first click reaches it, 400
    // to 401 or 10 to 9, and the second must change nothing.
    for (const auto& [start, button, stop] :
         {std::tuple{"400", &e->SpeedButton18, "401"}, std::tuple{"10", &e->SpeedButton19, "9"}}) {
        e->E_Zoom.Text(start);
        button->Click();
        button->Click();
        EXPECT_EQ(e->E_Zoom.Text(), stop);
    }
}

// The copy is made through the name dialog and then compared with its source, first the template
// row, then the variables.
TEST_F(Editor, CopyTakesTheRowAndEveryVariable) {
    SelectForm(8002);
    // Registered before the click, because the dialog opens and closes within it.
    p.host.expectModal<TForm_Name>([](TForm_Name& f) {
        EXPECT_EQ(f.Caption(), "Наименование нового шаблона");
        f.Edit1.Text("Копия счёта");
        f.BitBtn1.Click();
    });
    e->BtnNewSab.Click();
    const test::Rows copy = t.rows(
        "SELECT KOD, OBRAZ, DEFAUL, KOD_SPISKA, HEAD_YX, TAIL_YX, ZOOM, SETKA, UNICNAME, SHABLON FROM PRINT_FORMS "
        "WHERE NAME_SHABLON = 'Копия счёта'");
    ASSERT_EQ(copy.size(), 1u);
    // The key is skipped, as it is new. The workbook and the other settings come along, but the
    // default mark is null, so the copy does not compete with the default of its list.
    EXPECT_EQ(std::vector<std::string>(copy[0].begin() + 1, copy[0].end()),
              (std::vector<std::string>{"0", test::kNull, "2", "D3", "D5", "90", "1", "20", "workbook A"}));
    // The key and the owner are left out because they must differ. Ordering both sides by key also
    // checks that the variables were copied in their original order.
    EXPECT_EQ(t.rows("SELECT NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END, OPIS FROM PRINT_VARIABLES WHERE KOD_FORMA = " +
                     copy[0][0] + " ORDER BY KOD"),
              t.rows("SELECT NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END, OPIS FROM PRINT_VARIABLES WHERE KOD_FORMA = "
                     "8002 ORDER BY KOD"));
    // A list without templates has nothing to copy.
    SelectList(5);
    p.host.expectModal<TForm_Name>([](TForm_Name& f) {
        f.Edit1.Text("Ничего");
        f.BitBtn1.Click();
    });
    p.host.answerMessageBox(ui::IDOK, "Нет оразца, новый шаблон не может быть создан. Обратитесь к разработчику !");
    e->BtnNewSab.Click();
    // The name was typed and confirmed before the refusal, so this makes sure no half-made
    // template stayed behind.
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM PRINT_FORMS WHERE NAME_SHABLON = 'Ничего'"), (test::Rows{{"0"}}));
}

TEST_F(Editor, WorkbookLoadedFromDiskUnloadsByteForByte) {
    std::string workbook;
    // Since 7 and 256 share no factor, the bytes run through all 256 values, zero and line ends
    // included, and 70000 of them do not fit a 16-bit length. A text conversion or a cut on the
    // way would show.
    for (int i = 0; i < 70000; ++i) workbook += static_cast<char>(i * 7 % 256);
    std::filesystem::create_directories(home.File("Patterns"));
    home.WriteFile("Patterns/bill.xls", workbook);
    SelectForm(8003);
    const test::Rows before = t.rows("SELECT UNICNAME FROM PRINT_FORMS WHERE KOD = 8003");
    p.host.answerOpenFile(home.File("Patterns/bill.xls").string());
    e->SpeedButton1.Click();
    // Loading a workbook gives the template a new UNICNAME in place of its 30, while the cursor
    // stays on the same template.
    EXPECT_NE(t.rows("SELECT UNICNAME FROM PRINT_FORMS WHERE KOD = 8003"), before);
    EXPECT_EQ(Form_Base->QPrintForms.FieldByName("KOD").AsInt64(), 8003);

    office::FakeOffice fake;
    const std::string out = home.File("unloaded.xls").string();
    // The fake office finds files by their URL, so a workbook is registered under the path the
    // editor is about to write and open.
    fake.office().add_file("file://" + out, office::MemoryOffice::new_workbook(2));
    p.host.answerSaveFile(out);
    e->BitBtn5.Click();
    std::ifstream in(out, std::ios::binary);
    // Read in binary mode, so no line end is translated before the comparison.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), workbook);
    // An entry in the journal shows that the editor also turned to the office after writing the
    // file.
    ASSERT_FALSE(fake.journal().empty());
}

TEST_F(Editor, TemplateChoiceDrawsTheDefaultBoldAndCopiesStepFromZeroToSix) {
    // The form's query is opened directly, without showing the form; the sample is among its rows,
    // as the condition names just the list.
    db::Query& q = Form_SelectSab->Q;
    q.SQL = {"SELECT KOD, NAME_SHABLON, DEFAUL FROM PRINT_FORMS WHERE KOD_SPISKA = :KS ORDER BY KOD"};
    q.ParamByName("KS").AsInteger(2);
    q.Open();
    // Ordered by key, row 1 is the default 8002; the rows before and after it must not be bold.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ((Form_SelectSab->Grid1.cellView(row, 0).font.style & ui::fsBold) != 0, row == 1) << row;
    q.Close();

    TForm_KolCopy& k = *Form_KolCopy;
    const struct {
        const char* start;
        bool up;
        const char* after;
    } cases[] = {{"5", true, "6"}, {"6", true, "6"}, {"1", false, "0"}, {"0", false, "0"}};
    for (const auto& c : cases) {
        k.E_NumberCopy.Text(c.start);
        // The handlers are called directly. From 5 a step up gives 6 and from 6 it stays there;
        // from 1 a step down gives 0 and goes no lower.
        c.up ? k.SpinButton1.OnUpClick(k.SpinButton1) : k.SpinButton1.OnDownClick(k.SpinButton1);
        EXPECT_EQ(k.E_NumberCopy.Text(), c.after) << c.start;
    }
}

// Two ways of leaving an edited template: from the first one after a load the edits are dropped
// silently, from one reached by moving the cursor the user is asked.
TEST_F(Editor, LeavingAnEditedTemplateAsksOnlyAfterTheCursorMoved) {
    // The first template of a freshly loaded list: its edits go without a question.
    t.exec("UPDATE PRINT_FORMS SET OBRAZ = 0 WHERE KOD = 8001");
    t.exec("INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME) VALUES (8001, 'nz', 'Номер заказа')");
    // Reloads the list, so that 8001, no longer a sample and thus open to edits, is the template
    // it starts on.
    e->Timer_Open_FormsTimer(*e);
    p.host.type(e->E_Name, "x");
    EXPECT_TRUE(e->Edited);
    SelectForm(8002);
    // No question came up, and the cleared flag below shows that the edit is not carried over to
    // the next template.
    EXPECT_TRUE(p.host.messageBoxes().empty());
    EXPECT_FALSE(e->Edited);
    // Reached by moving: leaving it asks, and OK saves.
    p.host.type(e->E_Name, "!");
    // Laid ready before the move, since the question appears while the cursor is leaving 8002.
    p.host.answerMessageBox(ui::IDOK, "Сохранить изменения ?");
    SelectForm(8003);
    EXPECT_EQ(t.rows("SELECT NAME_SHABLON FROM PRINT_FORMS WHERE KOD = 8002"), (test::Rows{{"Счёт А!"}}));
    EXPECT_FALSE(e->Edited);
}

}  // namespace
