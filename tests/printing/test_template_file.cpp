// The template export file: its layout byte for byte, the reader's refusal
// of every damaged file (and the import's: nothing written), and export
// then import through the dialog giving the same template and the same file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Name.h"
#include "platform/text/codepage.h"
#include "printing/TemplateFile.h"
#include "printing/Unit_ExpImp.h"
#include "printing/Unit_Print.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

// The layout test counts on the sizes here: one variable and a 12-byte workbook. 13.5 is exact in
// binary, so it can be compared for equality after the round trip.
printing::template_file::TemplateFile Sample() {
    printing::template_file::TemplateFile f;
    f.form = {2, "Счёт", "D3", "D5", "A", "D", 1, 0, 90};
    printing::template_file::VariableRecord v;
    v.namevar = "nz";
    v.name = "Номер заказа";
    v.xStart = "A2";
    v.xEnd = "D2";
    v.fontName = "DejaVu Sans";
    v.fontSize = 13.5;
    v.enabled = 1;
    v.location = 3;
    f.variables = {v};
    f.workbook = std::string("\xd0\xcf\x11\xe0", 4) + "workbook";
    return f;
}

TEST(TemplateFile, LayoutOfTheParts) {
    const std::string b = printing::template_file::Write(Sample());
    // The mark takes 1 byte, the form record's size 10, the record 204, the variables' size 10,
    // one variable 400 and the workbook 12, 637 in all. The offsets below follow from this: record
    // at 11, variables' size at 215, first variable at 225, workbook at 625.
    ASSERT_EQ(b.size(), 1 + 10 + 204 + 10 + 400 + 12u);
    // A size is ten decimal digits stored as byte values, highest first: 2, 0, 4 at the end means
    // 204. The explicit length keeps the zero bytes in the expected string.
    EXPECT_EQ(b.substr(0, 11), std::string(";\0\0\0\0\0\0\0\2\0\4", 11));
    EXPECT_EQ(b.substr(215, 10), std::string("\0\0\0\0\0\0\0\4\0\0", 10));
    // A text is a length byte followed by its CP1251 bytes; the name starts after the first four
    // bytes of the record.
    EXPECT_EQ(b.substr(11 + 4, 5), std::string("\x04") + text::to_cp1251("Счёт"));
    std::int32_t zoom;
    std::memcpy(&zoom, &b[11 + 200], 4);
    EXPECT_EQ(zoom, 90);
    double size;
    std::memcpy(&size, &b[225 + 368], 8);
    EXPECT_EQ(size, 13.5);
    EXPECT_EQ(b.substr(625), Sample().workbook);
    EXPECT_EQ(printing::template_file::Read(b), Sample());

    printing::template_file::TemplateFile bare = Sample();
    bare.variables.clear();
    bare.workbook.clear();
    const std::string e = printing::template_file::Write(bare);
    EXPECT_EQ(e.size(), 225u);
    EXPECT_EQ(e.substr(215), std::string(10, '\0'));
    // Texts longer than their room are cut.
    printing::template_file::TemplateFile longName = Sample();
    longName.variables[0].name = std::string(40, 'N');
    EXPECT_EQ(printing::template_file::Read(printing::template_file::Write(longName)).variables[0].name, std::string(25, 'N'));
}

TEST(TemplateFile, DamagedFilesAreRefused) {
    const std::string good = printing::template_file::Write(Sample());
    // Overwrites bytes in place and keeps the total length, so a case made with it differs from
    // the good file in one spot. A literal holding zero bytes needs an explicit length, or it
    // would end at the first zero.
    auto with = [&](std::size_t at, std::string bytes) { return good.substr(0, at) + bytes + good.substr(at + bytes.size()); };
    double nan = std::nan("");
    std::string nanBytes(8, '\0');
    std::memcpy(nanBytes.data(), &nan, 8);
    // The marks : and < are the ASCII neighbours of the valid ; on either side. A 3 at offset 10
    // turns the size 204 into 203. The size 800 promises two variables where only 412 bytes
    // follow. The cuts at 8, 100 and 220 end inside the first size, the record and the second
    // size.
    const struct {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"empty", "", printing::template_file::kDamagedText},
        {"an older mark", with(0, ":"), printing::template_file::kOlderText},
        {"a newer mark", with(0, "<"), printing::template_file::kNewerText},
        {"a digit above 9", with(5, "A"), printing::template_file::kDamagedText},
        {"another record size", with(10, "\3"), printing::template_file::kDamagedText},
        {"shorter than its header", good.substr(0, 8), printing::template_file::kDamagedText},
        {"shorter than the record", good.substr(0, 100), printing::template_file::kDamagedText},
        {"no variables size", good.substr(0, 220), printing::template_file::kDamagedText},
        {"part of a variable", with(215, std::string("\0\0\0\0\0\0\0\3" "99", 10)), printing::template_file::kDamagedText},
        {"variables beyond the end", with(215, std::string("\0\0\0\0\0\0\0\x08\0\0", 10)), printing::template_file::kDamagedText},
        {"a length beyond its room", with(11 + 105, "\x15"), printing::template_file::kDamagedText},
        {"a variable's length beyond its room", with(225 + 66, "\x0b"), printing::template_file::kDamagedText},
        {"a byte outside CP1251", with(11 + 5, "\x98"), printing::template_file::kDamagedText},
        {"no font size", with(225 + 368, nanBytes), printing::template_file::kDamagedText},
    };
    for (const auto& c : cases) {
        try {
            printing::template_file::Read(c.file);
            ADD_FAILURE() << c.what << ": read";
        } catch (const printing::template_file::FormatError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
        }
    }
}

struct ExpImp : ::testing::Test {
    test::TempDatabase t;
    test::ProgramHome home;
    test::HeadlessProgram p;

    ExpImp() { home.WriteNetFile(t.path()); }
    // The first variable has a name longer than 25 letters, the second leaves its font and text
    // columns null, so the round trip meets both. Advancing the host's clock lets work delayed
    // after the move to list 2 finish before a test clicks.
    void SetUp() override {
        t.exec("INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, DEFAUL, UNICNAME, HEAD_YX, TAIL_YX, "
               "START_LINE, END_LINE, ZOOM, SETKA, SHABLON) VALUES (8001, 1, 2, 'Образец', 0, 20, 'D3', 'D5', 'A', "
               "'D', 90, 1, 'workbook bytes')");
        t.exec("INSERT INTO PRINT_VARIABLES (KOD, KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END, OPIS, "
               "FONT_NAME, FONT_SIZE, TEXT_AFTER_VALUE) VALUES (8101, 8001, 'nz', "
               "'Номер и дата открытия заказа с номером стола', 1, 3, 'A2', 'D2', 'описание', 'DejaVu Sans', 12.5, 'руб.')");
        t.exec("INSERT INTO PRINT_VARIABLES (KOD, KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END) "
               "VALUES (8102, 8001, 'kassa', 'К оплате', 0, 4, 'B1', 'B1')");
        ASSERT_EQ(p.Start(), core::startup::Start::Started);
        DataReady = true;
        Form_Print->Show();
        ASSERT_TRUE(Form_Base->QPrintSpis.Locate("KOD_SPISOK", db::Value(2)));
        p.host.advance(800);
    }
    void TearDown() override { Form_Print->Hide(); }

    // The answers are queued before the click, which runs through both dialogs before it returns.
    // If no file was written, the result is an empty string.
    std::string Export(const std::string& name) {
        const std::string path = home.File(name).string();
        p.host.answerSaveFile(path);
        p.host.answerMessageBox(ui::IDOK);
        Form_ExpImp->Btn_Export.Click();
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // With ok false no name dialog is expected, since a refused file must stop before it; the
    // message box is answered in both cases.
    void Import(const std::string& path, bool ok = true) {
        p.host.answerOpenFile(path);
        if (ok) {
            p.host.expectModal<TForm_Name>([](TForm_Name& f) {
                EXPECT_EQ(f.Edit1.Text(), "Образец");
                f.Edit1.Text("Из файла");
                f.BitBtn1.Click();
            });
        }
        p.host.answerMessageBox(ui::IDOK);
        Form_ExpImp->Btn_Import.Click();
    }
    // The log is counted too, so a refused import may not leave even an entry there. RDB$DATABASE
    // is Firebird's one-row table, which brings the three counts back as one row.
    test::Rows Counts() {
        return t.rows("SELECT (SELECT COUNT(*) FROM PRINT_FORMS), (SELECT COUNT(*) FROM PRINT_VARIABLES), "
                      "(SELECT COUNT(*) FROM MY_LOG) FROM RDB$DATABASE");
    }
};

TEST_F(ExpImp, ExportThenImportGivesTheSameTemplateAndTheSameFile) {
    const std::string first = Export("a.wvt");
    ASSERT_EQ(first.size(), 1 + 10 + 204 + 10 + 800 + 14u);
    Import(home.File("a.wvt").string());
    const test::Rows form = t.rows("SELECT KOD, OBRAZ, DEFAUL, UNICNAME, KOD_SPISKA, HEAD_YX, TAIL_YX, START_LINE, "
                                   "END_LINE, ZOOM, SETKA, SHABLON FROM PRINT_FORMS WHERE NAME_SHABLON = 'Из файла'");
    ASSERT_EQ(form.size(), 1u);
    const std::string kod = form[0][0];
    // The copy keeps the layout and workbook but not the original's standing: OBRAZ goes from 1 to
    // 0, DEFAUL from 0 to null, and UNICNAME from 20 to the new KOD.
    EXPECT_EQ(std::vector<std::string>(form[0].begin() + 1, form[0].end()),
              (std::vector<std::string>{"0", test::kNull, kod, "2", "D3", "D5", "A", "D", "90", "1", "workbook bytes"}));
    // The long name returns as its first 25 letters and the first variable's OPIS comes back null.
    // The second variable's null font and text columns return as empty texts and 0.
    EXPECT_EQ(t.rows("SELECT NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END, OPIS, FONT_NAME, FONT_SIZE, "
                     "TEXT_AFTER_VALUE FROM PRINT_VARIABLES WHERE KOD_FORMA = " + kod + " ORDER BY KOD"),
              (test::Rows{{"nz", "Номер и дата открытия зак", "1", "3", "A2", "D2", test::kNull, "DejaVu Sans", "12.5", "руб."},
                          {"kassa", "К оплате", "0", "4", "B1", "B1", test::kNull, "", "0", ""}}));
    EXPECT_EQ(t.rows("SELECT ARM, TEXT FROM MY_LOG WHERE TEXT STARTING WITH 'Импортирован'"),
              (test::Rows{{"Настройки", "Импортирован шаблон печати: \"Из файла\""}}));
    // The new template exported again: the same bytes but for its name and the names cut to 25.
    ASSERT_TRUE(Form_Base->QPrintForms.Locate("KOD", db::Value(std::stoll(kod))));
    p.host.advance(450);
    printing::template_file::TemplateFile expected = printing::template_file::Read(first);
    expected.form.name = "Из файла";
    EXPECT_EQ(printing::template_file::Read(Export("b.wvt")), expected);
}

TEST_F(ExpImp, ADamagedFileOrACancelWritesNothing) {
    const std::string good = Export("a.wvt");
    const test::Rows before = Counts();
    // The first file ends inside the first variable although its size says 800, the second has the
    // older mark, and the third holds one byte of the 204-byte record.
    for (const std::string& bad : {good.substr(0, 300), std::string(":") + good.substr(1), good.substr(0, 11) + "x"}) {
        home.WriteFile("bad.wvt", bad);
        Import(home.File("bad.wvt").string(), false);
        EXPECT_EQ(Counts(), before);
    }
    // A good file gets as far as the name dialog; cancelling there is expected to bring no message
    // box, so none is queued.
    p.host.answerOpenFile(home.File("a.wvt").string());
    p.host.expectModal<TForm_Name>([](TForm_Name& f) { f.BitBtn2.Click(); });
    Form_ExpImp->Btn_Import.Click();
    EXPECT_EQ(Counts(), before);
    // Nothing but the files the test wrote.
    std::vector<std::string> names;
    // Only regular files directly in the folder count, .txt files aside. The names are sorted
    // afterwards because directory order is unspecified.
    for (const auto& e : std::filesystem::directory_iterator(home.Path()))
        if (e.path().extension() != ".txt" && e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.wvt", "bad.wvt"}));
}

}  // namespace
