// The direct-printing window worked by clicks on the Qt host offscreen:
// every counter, the ruled lines, the font dialog, the printer list and
// both design windows; what MyPrtPar.txt and MY_PARAM hold once it is
// hidden; and a direct bill on PDF printers before and after, read back
// for its words' places (pdftotext), its fonts (pdffonts) and its rules
// (the page rendered by pdftoppm).

// The design windows first: <cmath> (through Qt) names e M_E.
#include "printing/Unit_DesignMenu.h"
#include "printing/Unit_DesignZak.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Unit_Base.h"
#include "platform/print/printer.h"
#include "platform/shell/files.h"
#include "platform/text/codepage.h"
#include "printing/Bill_Printer.h"
#include "printing/Unit_PrintParam.h"
#include "printing/Unit_PrinterSelect.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/platform/ui_qt/qt_script.h"
#include "tests/support/pdf_text.h"
#include "tests/support/pdf_words.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

#undef M_E

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using test::PdfShell;

// --- the font dialog, as a user works it ----------------------------------------

QFontDialog* ShownFontDialog() { return qobject_cast<QFontDialog*>(QApplication::activeModalWidget()); }

// The list of the dialog that offers `item`, and the item's row.
std::optional<std::pair<QListView*, int>> ListWith(QFontDialog& d, const QString& item) {
    for (QListView* v : d.findChildren<QListView*>()) {
        QAbstractItemModel* m = v->model();
        for (int r = 0; m && r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == item) return std::pair{v, r};
    }
    return std::nullopt;
}

void ClickItem(QFontDialog& d, const QString& item) {
    auto at = ListWith(d, item);
    if (!at) return ADD_FAILURE() << "the font dialog offers no " << item.toStdString();
    auto [view, row] = *at;
    const QModelIndex i = view->model()->index(row, 0);
    view->scrollTo(i);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(i).center());
}

void TypeSize(QFontDialog& d, int size) {
    for (QLineEdit* e : d.findChildren<QLineEdit*>()) {
        if (e->isReadOnly() || !e->isVisible() || !e->validator()) continue;
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        QTest::keyClicks(e, QString::number(size));
        return;
    }
    ADD_FAILURE() << "the font dialog has no size field";
}

void PressFontButton(QFontDialog& d, QDialogButtonBox::StandardButton which) {
    auto* box = d.findChild<QDialogButtonBox*>();
    QPushButton* b = box ? box->button(which) : nullptr;
    if (!b) return ADD_FAILURE() << "the font dialog has no such button";
    QTest::mouseClick(b, Qt::LeftButton);
}

// --- what a direct bill looks like on paper -------------------------------------

struct Page {
    int left = 10, top = 10, widthScale = 100, heightScale = 100, pitch = 6;
    bool lines = true;
    std::string font;  // as pdffonts names it
};

// The PDF printers write at 600 dpi on a whole A4 page, no margins.
constexpr double kDpi = 600;
double Pt(double dots) { return dots * 72 / kDpi; }
int R(double v) { return static_cast<int>(std::nearbyint(v)); }

struct Word {
    double x, y;
};

// The first place of each word on the first page (pdftotext -bbox).
std::map<std::string, Word> Words(const fs::path& pdf) {
    std::map<std::string, Word> out;
    for (const test::PdfWord& w : test::PdfWords(pdf))
        if (w.page == 1) out.emplace(w.text, Word{w.xMin, w.yMin});
    return out;
}

// Horizontal rules on the first page: runs of rows in which one dark
// stretch spans more than half the page width.
int Rules(const fs::path& pdf) {
    const fs::path base = pdf.parent_path() / (pdf.stem().string() + "-page");
    PdfShell("pdftoppm -f 1 -l 1 -r 100 -gray -singlefile '" + pdf.string() + "' '" + base.string() + "'");
    std::ifstream in(base.string() + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (magic != "P5" || w <= 0) return -1;
    std::vector<unsigned char> row(static_cast<std::size_t>(w));
    int rules = 0;
    bool inRule = false;
    for (int y = 0; y < h && in.read(reinterpret_cast<char*>(row.data()), w); ++y) {
        int run = 0, longest = 0;
        for (unsigned char p : row) {
            run = p < 200 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const bool rule = longest > w / 2;
        if (rule && !inRule) ++rules;
        inRule = rule;
    }
    return rules;
}

struct PrintParamQt : ::testing::Test {
    test::TempDatabase db;
    test::ProgramHome home;
    std::optional<uiqt::QtHost> host;
    std::optional<ui::Application> app;
    long long order = 0;

    PrintParamQt() {
        qttest::qtApplication();
        home.WriteNetFile(db.path());
        host.emplace(qttest::g_argc, qttest::g_argv);
        app.emplace(*host);
        EXPECT_EQ(core::startup::StartProgram(*app), core::startup::Start::Started);
        // The order, once the program made its first administrator.
        const long long admin = std::stoll(db.rows("SELECT KOD FROM PERSON WHERE LOGIN = 'Администратор'").at(0).at(0));
        db.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV, KOLVO_ZAKAZOV,"
                " SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES (GEN_ID(MY_GEN, 1), 1,"
                " '2024-03-10', '09:00:00', " + std::to_string(admin) + ", 0, 0, 0, 0, 0, 0, 0, 0)");
        const std::string shift = db.rows("SELECT MAX(KOD) FROM SMENA").at(0).at(0);
        db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
                " TIME_OPEN, KOD_LS) VALUES (GEN_ID(MY_GEN, 1), " + shift + ", 0, " + std::to_string(admin) +
                ", 1, 7, 'Стол 1', '2024-03-10', '12:00:00', 0)");
        order = std::stoll(db.rows("SELECT MAX(KOD) FROM ZAKAZ").at(0).at(0));
        for (const char* line : {"'Борщ', 120, 2", "'Чай', 30, 1"})
            db.exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, KOD_GROUP, PERCENT, ENABLE_PERCENT, CENA,"
                    " KOLVO, STATUS, SECTION, PRINT_SECTION, MY_TIME) VALUES (" + std::to_string(order) + ", 0, " +
                    line + ", 0, 0, 0, 1, 1, 0, 15)");
    }
    ~PrintParamQt() override {
        print::set_printer(nullptr);
        print::use_system_queues(std::nullopt);
    }

    // The order's bill drawn directly; true when it went to the printer.
    bool Bill() {
        db::Query& q = Form_Base->QRead1;
        q.Close();
        q.SQL = {"SELECT * FROM ZAKAZ WHERE KOD = :K"};
        q.ParamByName("K").AsInt64(order);
        q.Open();
        const bool printed = printing::bills::PrintZakazPrinter(q);
        q.Close();
        return printed;
    }

    // The bill on paper against the page it was printed with.
    void ExpectBill(const fs::path& pdf, const Page& p, const std::string& total) {
        const std::string text = test::PdfText(pdf);
        for (const std::string& piece : {std::string("№7"), std::string("Борщ"), std::string("Чай"), total})
            EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
        const std::map<std::string, Word> words = Words(pdf);
        ASSERT_TRUE(words.count("Борщ") && words.count("Чай")) << text;
        // Geometry: the page's dots per millimetre by the scales, the name
        // column at 4 % of the width between the margins.
        const print::Printer& printer = print::printer();
        const double h = R(printer.page_width() * p.widthScale / 100.0) / 210.0;
        const double v = R(printer.page_height() * p.heightScale / 100.0) / 297.0;
        const int W = 210 - 2 * p.left;
        const int line = Form_DesignZak->M_Z.Lines().Count() + 3 + (Form_DesignZak->CB_Tab.Checked() ? 1 : 0);
        const Word borsch = words.at("Борщ"), tea = words.at("Чай");
        EXPECT_NEAR(borsch.x, Pt(R(p.left * h) + R(R(W * 4 / 100.0) * h)), 1.5);
        EXPECT_NEAR(borsch.y, Pt(R(p.top * v) + R(p.pitch * line * v)), 4);
        EXPECT_NEAR(tea.y - borsch.y, Pt(R(p.pitch * (line + 1) * v) - R(p.pitch * line * v)), 1);
        EXPECT_NE(PdfShell("pdffonts '" + pdf.string() + "'").find(p.font), std::string::npos) << p.font;
        // The date, the table caption, each dish, the sum and the total.
        EXPECT_EQ(Rules(pdf), p.lines ? 6 : 0);
    }
};

TEST_F(PrintParamQt, EveryValueSetByClicksIsStoredAndPrinted) {
    uiqt::QtHost& h = *host;
    ui::Application& a = *app;
    TForm_VariantsPrint& vp = *Form_VariantsPrint;
    TForm_PrintParam& pp = *Form_PrintParam;
    TForm_DesignZak& dz = *Form_DesignZak;
    TForm_DesignMenu& dm = *Form_DesignMenu;
    const fs::path dir = home.Path();
    // The test's own printers, whatever the machine's default: the first is
    // the current one, the window chooses the second.
    print::add_pdf_printer("Черновик", dir / "draft.pdf");
    print::add_pdf_printer("Прямая", dir / "direct.pdf");
    struct Remove {
        ~Remove() {
            print::remove_pdf_printer("Черновик");
            print::remove_pdf_printer("Прямая");
        }
    } remove;
    print::select_printer("Черновик");
    ASSERT_EQ(print::printer().name(), "Черновик");

    // Before: the page of a first start.
    ASSERT_TRUE(Bill());
    ExpectBill(dir / "draft.pdf", {10, 10, 100, 100, 6, true, "DejaVuSans"}, "ИТОГО:");
    const std::string menuTab = dm.E_T.Text();

    qttest::Script s(a);
    auto click = [&](const ui::Control& c) { s.then("click " + c.Name(), [&] { qttest::clickOn(h, c); }); };
    auto shows = [&](const ui::Form& f) {
        s.then(f.Name() + " shows", [&] { return qttest::shownModal(a, h, f.className()) == &f; }, [] {});
    };
    auto fontDialog = [&](std::string what, std::function<void(QFontDialog&)> act) {
        s.then(what, [] { return ShownFontDialog() && ShownFontDialog()->isVisible(); },
               [act] { act(*ShownFontDialog()); });
    };
    auto check = [&](std::string what, std::function<void()> f) { s.then(what, std::move(f)); };
    shows(vp);
    s.then("direct printing", [&] { qttest::chooseRadio(h, vp.RadioGroup1, "Прямая печать"); });
    click(vp.BitBtn2);
    shows(pp);
    check("the page as loaded", [&] {
        EXPECT_EQ(pp.L_Font.Caption(), "MS Sans Serif, 6");
        EXPECT_EQ(pp.L_Printer.Caption(), "Черновик");
    });
    // Each counter by its arrows, within its range.
    const struct {
        const ui::UpDown* counter;
        bool down;
        int times;
    } arrows[] = {{&pp.OWidth, false, 5}, {&pp.OHeight, false, 2}, {&pp.MWidth, true, 2},
                  {&pp.MHeight, false, 3}, {&pp.HStr, false, 2}};
    for (const auto& c : arrows)
        s.then("arrows of " + c.counter->Name(), [&h, c] {
            for (int i = 0; i < c.times; ++i) qttest::clickArrow(h, *c.counter, c.down);
        });
    s.then("no lines", [&] { qttest::clickMark(h, pp.LineExist); });
    // The font dialog cancelled, then left by OK untouched: the font stays.
    click(pp.Btn_Font);
    fontDialog("font dialog cancelled", [](QFontDialog& d) { PressFontButton(d, QDialogButtonBox::Cancel); });
    click(pp.Btn_Font);
    fontDialog("font dialog left as it is", [](QFontDialog& d) { PressFontButton(d, QDialogButtonBox::Ok); });
    check("the size is kept", [&] { EXPECT_EQ(pp.FontDialog1.Font().Size(), 6); });
    click(pp.Btn_Font);
    fontDialog("DejaVu Serif, bold, 9", [](QFontDialog& d) {
        ClickItem(d, "DejaVu Serif");
        ClickItem(d, "Bold");
        TypeSize(d, 9);
        PressFontButton(d, QDialogButtonBox::Ok);
    });
    check("the font shown", [&] {
        EXPECT_EQ(pp.L_Font.Caption(), "DejaVu Serif, 9");
        EXPECT_EQ(pp.FontDialog1.Font().Style(), ui::fsBold);
    });
    // The printer: the list opens on the current one; a double click takes another.
    click(pp.Btn_Printer);
    shows(*Form_PrinterSelect);
    check("the list opens on the current printer", [&] { EXPECT_EQ(Form_PrinterSelect->Chosen(), "Черновик"); });
    s.then("double-click Прямая", [&] {
        auto* memo = qobject_cast<QPlainTextEdit*>(qttest::widgetOf(h, Form_PrinterSelect->M_Printers));
        ASSERT_NE(memo, nullptr);
        const QTextBlock b = memo->document()->findBlockByNumber(memo->document()->blockCount() - 1);
        ASSERT_EQ(b.text(), QString("Прямая"));
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier,
                           memo->cursorRect(QTextCursor(b)).center() + QPoint(10, 0));
    });
    check("the printer shown", [&] { EXPECT_EQ(pp.L_Printer.Caption(), "Прямая"); });
    // The bill's texts: a total caption stored by OK.
    click(pp.Btn_DesignZak);
    shows(dz);
    s.then("a total caption", [&] { qttest::typeInto(h, dz.E_Itog, "TOTAL:"); });
    click(dz.BitBtn1);
    // The menu's table caption edited and cancelled.
    click(pp.Btn_DesignMenu);
    shows(dm);
    s.then("a menu caption", [&] { qttest::typeInto(h, dm.E_T, "Menu"); });
    click(dm.BitBtn2);
    check("the menu caption back", [&] { EXPECT_EQ(dm.E_T.Text(), menuTab); });
    click(pp.BitBtn1);
    s.run([&] { vp.ShowModal(); });
    ASSERT_FALSE(s.failed());
    EXPECT_FALSE(vp.Showing());

    EXPECT_EQ(shell::read_text_lines(home.File("MyPrtPar.txt")),
              (Lines{"1", "15", "12", "98", "103", "8", "0", "DejaVu Serif", "9"}));
    EXPECT_EQ(db.rows("SELECT NAME_PARAM, STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM IN ('DisZakItog', 'DisMenuTab')"
                      " ORDER BY NAME_PARAM"),
              (test::Rows{{"DisMenuTab", menuTab}, {"DisZakItog", "TOTAL:"}}));

    // After: the bill goes to the printer chosen, with the new page and font.
    EXPECT_EQ(print::printer().name(), "Прямая");
    fs::remove(dir / "draft.pdf");
    ASSERT_TRUE(Bill());
    EXPECT_FALSE(fs::exists(dir / "draft.pdf"));
    ExpectBill(dir / "direct.pdf", {15, 12, 98, 103, 8, false, "DejaVuSerif-Bold"}, "TOTAL:");
}

// A printer the list showed but that is gone by the time it is taken:
// the message says so and the printer stays.
TEST_F(PrintParamQt, APrinterGoneFromTheListIsRefused) {
    uiqt::QtHost& h = *host;
    ui::Application& a = *app;
    TForm_PrintParam& pp = *Form_PrintParam;
    print::add_pdf_printer("Черновик", home.File("draft.pdf"));
    print::add_pdf_printer("Ушедший", home.File("gone.pdf"));
    print::select_printer("Черновик");  // not the machine's default
    ASSERT_EQ(print::printer().name(), "Черновик");
    std::vector<std::string> boxes;
    qttest::Script s(a);
    s.then("the window", [&] { return qttest::shownModal(a, h, pp.className()) == &pp; }, [&] { qttest::clickOn(h, pp.Btn_Printer); });
    s.then("the list", [&] { return qttest::shownModal(a, h, Form_PrinterSelect->className()) != nullptr; }, [&] {
        print::remove_pdf_printer("Ушедший");
        // The caret on the last line, the gone printer's.
        Form_PrinterSelect->M_Printers.SelStart(
            static_cast<int>(text::utf8_to_u32(Form_PrinterSelect->M_Printers.Text()).size()));
        qttest::clickOn(h, Form_PrinterSelect->BitBtn1);
    });
    s.then("the message", [] { return qttest::shownMessageBox() != nullptr; }, [&] { qttest::answerMessageBox(boxes); });
    s.then("printer kept", [&] { EXPECT_EQ(pp.L_Printer.Caption(), "Черновик"); });
    s.then("close", [&] { qttest::clickOn(h, pp.BitBtn2); });
    s.run([&] { pp.ShowModal(); });
    ASSERT_FALSE(s.failed());
    EXPECT_EQ(boxes, (Lines{"Принтер \"Ушедший\" не найден"}));
    EXPECT_EQ(print::printer().name(), "Черновик");
    print::remove_pdf_printer("Черновик");
}

// The system's queues when none of them is the default: the window names
// the first as the printer it prints on, the list shows each, a double
// click takes one. With no queue at all both say how to add a printer.
TEST_F(PrintParamQt, TheSystemsQueuesAreListedWhenNoneIsTheDefault) {
    uiqt::QtHost& h = *host;
    ui::Application& a = *app;
    TForm_PrintParam& pp = *Form_PrintParam;
    TForm_PrinterSelect& list = *Form_PrinterSelect;
    const std::string none = "В системе нет ни одного принтера. Добавьте принтер в настройках принтеров системы "
                             "(CUPS: http://localhost:631 или команда lpadmin)";
    const struct {
        const char* what;
        std::vector<std::string> queues;
        std::string shown;      // the window's printer line when it opens
        QString listed;         // what the list shows: the queues, or the way to add one
        std::string afterList;  // the printer line once a double click took the second queue
    } cases[] = {
        {"two queues, no default", {"Кухня-1", "Бар"}, "Кухня-1", QStringLiteral("Кухня-1\nБар"), "Бар"},
        {"no queue", {}, none, QString::fromStdString(none), none},
    };
    for (const auto& c : cases) {
        print::use_system_queues(print::SystemQueues{c.queues, ""});
        print::set_printer(nullptr);
        std::string opened, after;
        QString shownList;
        bool listShown = false, adviceShown = false;
        qttest::Script s(a);
        s.then("the window", [&] { return qttest::shownModal(a, h, pp.className()) == &pp; }, [&] {
            opened = qobject_cast<QLabel*>(h.widgetOf(pp.L_Printer))->text().toStdString();
            qttest::clickOn(h, pp.Btn_Printer);
        });
        s.then("the list", [&] { return qttest::shownModal(a, h, list.className()) == &list; }, [&] {
            auto* memo = qobject_cast<QPlainTextEdit*>(h.widgetOf(list.M_Printers));
            auto* advice = qobject_cast<QLabel*>(h.widgetOf(list.L_NoPrinters));
            ASSERT_TRUE(memo && advice);
            listShown = memo->isVisible();
            adviceShown = advice->isVisible();
            shownList = listShown ? memo->toPlainText() : advice->text();
            if (!listShown) return qttest::clickOn(h, list.BitBtn1);
            // A double click on the second line.
            QTextBlock second = memo->document()->findBlockByNumber(1);
            QTextCursor at(second);
            const QPoint p = memo->cursorRect(at).center() + QPoint(4, 0);
            QTest::mouseDClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        });
        s.then("back", [&] { return qttest::shownModal(a, h, pp.className()) == &pp; }, [&] {
            after = qobject_cast<QLabel*>(h.widgetOf(pp.L_Printer))->text().toStdString();
            qttest::clickOn(h, pp.BitBtn2);
        });
        s.run([&] { pp.ShowModal(); });
        ASSERT_FALSE(s.failed()) << c.what;
        EXPECT_EQ(opened, c.shown) << c.what;
        EXPECT_EQ(shownList.toStdString(), c.listed.toStdString()) << c.what;
        EXPECT_EQ(listShown, !c.queues.empty()) << c.what;
        EXPECT_EQ(adviceShown, c.queues.empty()) << c.what;
        EXPECT_EQ(after, c.afterList) << c.what;
    }
}

}  // namespace
