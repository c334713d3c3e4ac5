// The template engine on the recording fake of both office programs: the
// bill of list 2 filled in each dialect makes exactly the calls of its
// contract (golden journals) and leaves the bill a user expects; cell
// references and the code-page rule as tables; every failure stops the fill
// with a message and leaves no hidden document; the workbook cache in its
// own folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "core/TemplateCache.h"
#include "core/Unit_Base.h"
#include "core/Unit_Util.h"
#include "platform/automation/classes.h"
#include "platform/office/classes.h"
#include "platform/text/codepage.h"
#include "orders/Unit_Zakaz.h"
#include "core/Unit_Main.h"
#include "printing/TemplateEngine.h"
#include "printing/Unit_KolCopy.h"
#include "tests/platform/office/template_fill.h"
#include "tests/printing/bill_template.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

namespace fs = std::filesystem;
using printing::template_engine::Dialect;
using printing::template_engine::Engine;
using printing::template_engine::Failure;
using Lines = std::vector<std::string>;

// A golden journal: one call a line. VORLANTO_UPDATE_GOLDEN=1 writes it anew
// (then read it against the engine's rules before committing it).
void ExpectGolden(Lines journal, const std::string& name, const std::string& home) {
    // The program folder differs from run to run.
    for (auto& l : journal)
        for (std::size_t at; (at = l.find(home)) != std::string::npos;) l.replace(at, home.size(), "<home>");
    const fs::path file = fs::path(VORLANTO_PRINTING_GOLDEN) / name;
    // The rewrite comes before the comparison, so an update run reads back the file it has just
    // written. Each call must fit on one line, because std::getline below splits on line ends.
    if (const char* u = std::getenv("VORLANTO_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        std::ofstream out(file);
        for (const auto& l : journal) out << l << "\n";
    }
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    Lines expected;
    for (std::string l; std::getline(in, l);) expected.push_back(l);
    ASSERT_EQ(journal.size(), expected.size());
    for (std::size_t i = 0; i < journal.size(); ++i) EXPECT_EQ(journal[i], expected[i]) << "call " << i + 1;
}

// The net file for the test database must exist before SetUp starts the program. Starting waits
// for SetUp because a fatal gtest assertion cannot be used in a constructor. Members are destroyed
// in reverse order, so the program goes before its folder and database.
struct ProgramFixture : ::testing::Test {
    test::TempDatabase t;
    test::ProgramHome home;
    test::HeadlessProgram p;

    ProgramFixture() { home.WriteNetFile(t.path()); }
    void SetUp() override { ASSERT_EQ(p.Start(), core::startup::Start::Started); }
};

// The fake is built with the fixture, before SetUp starts the program, and outlives the test body,
// so an Engine made in a test finds its office classes there.
struct EngineFixture : ProgramFixture {
    office::FakeOffice fake;

    fs::path CacheFile() const { return home.Path() / "templates" / core::template_cache::CachedTemplateName(bill_test::kUnicname); }
    // The fake reads its workbooks from memory: the cache file's URL holds
    // the template workbook there.
    void WithBillTemplate() {
        // The template lives in two places: the database holds marker bytes that end up in the
        // cache file, while the fake opens a real workbook kept under that file's URL. Clearing
        // the journal drops the calls made while building the workbook.
        bill_test::InsertBillTemplate("stored workbook bytes");
        office_test::make_template(fake.office(), OOFileUrl(CacheFile().string()));
        fake.clear_journal();
    }
    // The document the engine left open, saved, and loaded again.
    std::shared_ptr<office::Document> Saved(Engine& e) {
        // Excel is given a path and OpenOffice a URL, but both name the same document, so one load
        // serves both dialects.
        const std::string url = "file:///out/bill.xls";
        if (e.dialect() == Dialect::Excel) {
            automation::ObjectPtr book = e.Excel->get("WorkBooks", 1).to_object();
            book->call("SaveAs", "/out/bill.xls");
            e.Excel->call("Quit");
        } else {
            // storeToURL takes a sequence of properties, so the single filter property is wrapped
            // in an Array; without a filter name the office would write its own default format
            // instead of an .xls.
            automation::ObjectPtr filter = Form_Util->OOProperty("FilterName", "MS Excel 97");
            Form_Util->OODocument->call("storeToURL", url, automation::Variant(automation::Array({automation::Variant(filter)})));
            Form_Util->OOCloseDocument();
        }
        return fake.office().load(url, {});
    }
};

// The second pass meets the cache file the first one wrote. Each pass builds a new Engine on the
// shared Form_Util, so Saved has to close the document before the next pass.
TEST_F(EngineFixture, BillFillMakesTheContractCallsAndTheExpectedBillInBothDialects) {
    WithBillTemplate();
    for (Dialect d : {Dialect::Excel, Dialect::OpenOffice}) {
        SCOPED_TRACE(d == Dialect::Excel ? "Excel" : "OpenOffice");
        fake.clear_journal();
        Engine e(d, *Form_Util);
        EXPECT_EQ(bill_test::FillBill(e, bill_test::Lines(3)), 9);
        // The journal is compared before Saved runs, because Saved makes further calls on the same
        // fake that do not belong to the golden file.
        ExpectGolden(fake.journal(), d == Dialect::Excel ? "bill_excel.txt" : "bill_openoffice.txt", home.Path().string());
        auto doc = Saved(e);
        bill_test::ExpectThreeLineBill(*doc);
    }
    // The cache file holds the stored bytes and is read-only.
    std::ifstream in(CacheFile(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "stored workbook bytes");
    EXPECT_EQ(fs::status(CacheFile()).permissions() & fs::perms::owner_write, fs::perms::none);
}

// Printing happens only from the open order window with copies set; the
// copies come from the setting or from the copies dialog.
TEST_F(EngineFixture, FinishPrintsTheCopiesOrShowsTheDocument) {
    WithBillTemplate();
    enum Dialog { None, Up, Cancel };
    // copies is text because it goes into an edit box; printed counts the jobs a case adds. With
    // Up, the setting 3 becomes 4 by one click in the dialog, so four jobs are expected.
    // Cancelling expects neither a job nor a visible document.
    const struct {
        const char* what;
        bool orderWindow;
        const char* copies;
        bool noPrompt;
        Dialog dialog;
        std::size_t printed;
        bool shown;
    } cases[] = {
        {"order window closed", false, "5", true, None, 0, true},
        {"copies 0", true, "0", true, None, 0, true},
        {"no prompt", true, "2", true, None, 2, false},
        {"the dialog, one more", true, "3", false, Up, 4, false},
        {"the dialog cancelled", true, "3", false, Cancel, 0, false},
    };
    for (Dialect d : {Dialect::Excel, Dialect::OpenOffice})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(d == Dialect::Excel ? "Excel: " : "OpenOffice: ") + c.what);
            c.orderWindow ? Form_Zakaz->Show() : Form_Zakaz->Hide();
            Form_Main->E_NumberCopy.Text(c.copies);
            Form_Main->CB_NoCopy.Checked(c.noPrompt);
            if (c.dialog != None)
                p.host.expectModal<TForm_KolCopy>([&](TForm_KolCopy& k) {
                    EXPECT_EQ(k.E_NumberCopy.Text(), c.copies);
                    if (c.dialog == Up) {
                        k.SpinButton1.OnUpClick(k.SpinButton1);
                        k.BitBtn1.Click();
                    } else {
                        k.BitBtn2.Click();
                    }
                });
            // The fake keeps its jobs through all ten cases, so the number printed in this one is
            // the growth since here.
            const std::size_t jobs = fake.office().jobs().size();
            fake.clear_journal();
            Engine e(d, *Form_Util);
            db::Query& form = Form_Base->QRead1;
            form.Close();
            form.SQL = {"SELECT * FROM PRINT_FORMS WHERE KOD = " + std::to_string(bill_test::kFormKod)};
            form.Open();
            const int row = e.OpenTemplate(form);
            e.FinishTemplate(form, true, row);
            EXPECT_EQ(fake.office().jobs().size() - jobs, c.printed);
            const Lines j = fake.journal();
            // Shown means that the window was made visible, the case prints nothing and, in
            // OpenOffice, the last call did not dispose the document. j.back() is reached only
            // after the search has found an entry, so the journal is not empty there. The journal
            // is read before the clean-up below adds its own calls.
            const bool shown = std::find(j.begin(), j.end(), d == Dialect::Excel ? "Application.Visible := True"
                                                                                 : "Window.Visible := True") != j.end() &&
                               c.printed == 0 && (d == Dialect::Excel || j.back() != "SpreadsheetDocument.dispose");
            EXPECT_EQ(shown, c.shown);
            if (e.Excel) e.Excel->call("Quit");
            Form_Util->OOCloseDocument();
        }
    Form_Zakaz->Hide();
}

TEST(CellReferences, ColumnsAndRows) {
    // Letters count in base 26 with A as 1, so AB is 1 * 26 + 2 = 28 and AA is 27. A missing part
    // counts as 1: B gives row 1, 12 gives column 1, and an empty reference gives column 1, row 1.
    const struct {
        const char* ref;
        int column, row;
    } cases[] = {{"AB7", 28, 7}, {"B", 2, 1}, {"", 1, 1}, {"C12", 3, 12}, {"12", 1, 12}, {"Z1", 26, 1},
                 {"AA3", 27, 3}, {"D99", 4, 99}};
    for (const auto& c : cases) {
        EXPECT_EQ(printing::template_engine::CellColumn(c.ref), c.column) << c.ref;
        EXPECT_EQ(printing::template_engine::CellRow(c.ref), c.row) << c.ref;
    }
}

TEST(CodePage866, LettersMoveAndOtherBytesStay) {
    // Ё and ё take the codes of Е and е, 85 and a5. The pair пр covers the gap in the lower-case
    // letters, which jump from af to e0. № is no letter and keeps its CP1251 byte b9.
    const struct {
        const char* utf8;
        std::string cp866;
    } cases[] = {{"Ёж", "\x85\xa6"}, {"ё", "\xa5"}, {"Ая", "\x80\xef"}, {"пр", "\xaf\xe0"}, {"A1 №", std::string("A1 \xb9")}};
    for (const auto& c : cases)
        EXPECT_EQ(printing::template_engine::ToDos866(text::to_cp1251(c.utf8), true), c.cp866) << c.utf8;
    EXPECT_EQ(printing::template_engine::ToDos866(text::to_cp1251("Ёж"), false), text::to_cp1251("Ёж"));
}

// Every failure: a message for the user, and nothing left open in the
// office program.
TEST_F(EngineFixture, FailuresStopWithAMessageAndLeaveNoDocument) {
    WithBillTemplate();
    db::Query& form = Form_Base->QRead1;
    db::Query& vars = Form_Base->QRead2;
    auto openList = [&](int list) {
        form.Close();
        form.SQL = {"SELECT * FROM PRINT_FORMS WHERE KOD_SPISKA = " + std::to_string(list) + " AND DEFAUL = 1"};
        form.Open();
        vars.Close();
        vars.SQL = {"SELECT * FROM PRINT_VARIABLES WHERE KOD_FORMA = " + std::to_string(bill_test::kFormKod)};
        vars.Open();
    };
    for (Dialect d : {Dialect::Excel, Dialect::OpenOffice}) {
        SCOPED_TRACE(d == Dialect::Excel ? "Excel" : "OpenOffice");
        // A list without a default template.
        openList(3);
        fake.clear_journal();
        {
            // The inner block destroys the engine before the journal is read, so an empty journal
            // shows that neither opening nor clean-up called the office: the missing template is
            // noticed first.
            Engine e(d, *Form_Util);
            try {
                e.OpenTemplate(form);
                ADD_FAILURE() << "opened";
            } catch (const Failure& f) {
                EXPECT_STREQ(f.what(), printing::template_engine::kNoDefaultTemplateText);
            }
        }
        EXPECT_TRUE(fake.journal().empty());

        // A bad reference in the middle of the fill: the document goes with the engine.
        openList(2);
        fake.clear_journal();
        // The end reference loses its column letter, which makes the fill throw after the document
        // is open. The exception leaves the block below and destroys the engine there, and that
        // clean-up makes the last call checked further down.
        t.exec("UPDATE PRINT_VARIABLES SET X_START = 'B1', X_END = '7' WHERE NAMEVAR = 'kassa_str'");
        EXPECT_ANY_THROW({
            Engine e(d, *Form_Util);
            bill_test::FillBill(e, bill_test::Lines(2));
        });
        // The row is put right at once, as the next dialect fills from the same database.
        t.exec("UPDATE PRINT_VARIABLES SET X_START = 'B2', X_END = 'D2' WHERE NAMEVAR = 'kassa_str'");
        ASSERT_FALSE(fake.journal().empty());
        EXPECT_EQ(fake.journal().back(), d == Dialect::Excel ? "Application.Quit" : "SpreadsheetDocument.dispose");
        EXPECT_FALSE(Form_Util->OODocument);
        EXPECT_FALSE(Form_Util->OOServiceManager);
    }
}

// No office class registered: neither ProgID creates anything.
TEST_F(ProgramFixture, WithoutAnOfficeProgramOpenTemplateSaysSo) {
    bill_test::InsertBillTemplate("stored workbook bytes");
    db::Query& form = Form_Base->QRead1;
    form.Close();
    form.SQL = {"SELECT * FROM PRINT_FORMS WHERE KOD_SPISKA = 2 AND DEFAUL = 1"};
    form.Open();
    Engine oo(Dialect::OpenOffice, *Form_Util);
    try {
        oo.OpenTemplate(form);
        ADD_FAILURE() << "opened";
    } catch (const Failure& f) {
        EXPECT_STREQ(f.what(), printing::template_engine::kNoOpenOfficeText);
    }
    Engine xl(Dialect::Excel, *Form_Util);
    EXPECT_THROW(xl.OpenTemplate(form), Failure);
    EXPECT_FALSE(xl.Excel);
}

TEST_F(ProgramFixture, CacheFileIsWrittenOnceAndAFailedWriteLeavesNoFile) {
    // The folder does not exist yet, so the first call has to make it. The number 55 becomes the
    // name 55.xls, and the single directory entry checked below shows that no temporary file stays
    // behind.
    const fs::path dir = home.Path() / "cache";
    const fs::path file = core::template_cache::EnsureCachedWorkbook(dir, 55, "first");
    EXPECT_EQ(file, dir / "55.xls");
    // An existing file is used as it is, whatever the template holds now.
    core::template_cache::EnsureCachedWorkbook(dir, 55, "second");
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A folder that cannot be made: a file stands in its place.
    home.WriteFile("blocked", "x");
    EXPECT_THROW(core::template_cache::EnsureCachedWorkbook(home.Path() / "blocked", 56, "data"), std::runtime_error);
    // A folder that cannot be written.
    const fs::path ro = home.Path() / "readonly";
    fs::create_directories(ro);
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write whatever the permission bits say, so the refusal can only be expected for
    // another user.
    if (::geteuid() != 0) {
        EXPECT_THROW(core::template_cache::EnsureCachedWorkbook(ro, 57, "data"), std::runtime_error);
        EXPECT_FALSE(fs::exists(ro / "57.xls"));
    }
    fs::permissions(ro, fs::perms::owner_all);
}

TEST(TemplateCacheStartup, OnlyTheCacheFolderIsCleanedAndALabelWorkbookSurvives) {
    test::TempDatabase t;
    test::ProgramHome home;
    home.WriteNetFile(t.path());
    home.WriteFile("123.xls", "label workbook");
    fs::create_directories(home.Path() / "templates");
    home.WriteFile("templates/999.xls", "stale");
    home.WriteFile("templates/11.xls", "a workbook in use");
    t.exec("INSERT INTO PRINT_FORMS (KOD, KOD_SPISKA, UNICNAME) VALUES (9100, 6, 11)");
    // The cleaning is part of Start, so the files and the row must be in place by now;
    // ProgramFixture would have started the program before the test body. 11.xls is kept by the
    // row's UNICNAME 11, not by its KOD 9100.
    test::HeadlessProgram p;
    ASSERT_EQ(p.Start(), core::startup::Start::Started);
    EXPECT_TRUE(fs::exists(home.File("123.xls")));
    EXPECT_FALSE(fs::exists(home.File("templates/999.xls")));
    EXPECT_TRUE(fs::exists(home.File("templates/11.xls")));
}

}  // namespace
