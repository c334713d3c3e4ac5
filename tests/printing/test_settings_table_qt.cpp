// Every store and restore of the print settings and the cash desk and
// section printer settings in one table, worked by clicks on the Qt host
// offscreen: the value set, how the window is left, and what MY_PARAM,
// PrintSrv.txt and MyPrtPar.txt hold afterwards. The cases run in order on
// one program, each from the state the one before left; a restart at the
// end reads every stored value back into the windows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractScrollArea>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Main.h"
#include "platform/print/printer.h"
#include "platform/shell/files.h"
#include "printing/Unit_COMport.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Print.h"
#include "printing/Unit_PrintParam.h"
#include "printing/Unit_PrinterSelect.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/platform/ui_qt/qt_script.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

using Lines = std::vector<std::string>;

// Print is opened by showing the settings form itself, Sections through the main form's button
// handler. The value also decides which form the script waits for and which button counts as its
// OK.
enum class Window { Print, Sections };
// How the window is left: its own OK ("Выход" for the print settings),
// Cancel (Escape for the print settings, which has no Cancel button), or
// by the window itself (a set-up button closes it).
enum class Leave { Ok, Cancel, Itself };

// One row of the table. A row describes the state after its own clicks on top of those of the rows
// before it, so inserting, removing or moving a row changes what the later ones have to expect.
struct Case {
    const char* what;
    Window window;
    // Called once while the script is being built: it queues steps and clicks nothing itself.
    // Whatever has to happen at click time belongs inside a step.
    std::function<void(qttest::Script&)> set;   // the user's clicks
    Leave leave;
    // Compared as a whole with the texts collected by the answer steps, in order; an empty list
    // means no message was answered.
    Lines boxes;                 // the messages shown on the way
    // Left empty, the database is not looked at for this case; the two files still are.
    Lines keys;                  // the MY_PARAM rows looked at ...
    // Sorted by name, then by the integer column, with six columns each: name, integer, string,
    // float, memo, date. A key that has no row is simply missing here, which is how a removed or
    // never stored setting is expected.
    test::Rows rows;             // ... and what they hold afterwards
    Lines printSrv, myPrtPar;    // the two files afterwards
};

// The database and the home folder are declared before the host and the application, so they are
// destroyed after them and the program can still reach both while it goes down.
struct SettingsTable : ::testing::Test {
    test::TempDatabase db;
    test::ProgramHome home;
    std::optional<uiqt::QtHost> host;
    std::optional<ui::Application> app;

    // The network file has to name the test database before Start runs the program, so it is
    // written here and not in the test.
    SettingsTable() {
        qttest::qtApplication();
        home.WriteNetFile(db.path());
    }
    // The application is built on the host, so it goes first and comes back last. The database and
    // the home folder stay, so a second call is a restart in which just the stored values survive.
    // References to forms taken before a call must be taken anew after it.
    void Start() {
        app.reset();
        host.reset();
        host.emplace(qttest::g_argc, qttest::g_argv);
        app.emplace(*host);
        ASSERT_EQ(core::startup::StartProgram(*app), core::startup::Start::Started);
    }
    Lines File(const char* name) { return shell::read_text_lines(home.File(name)); }
    // Builds the quoted list for the IN clause: the keys A and B become 'A', 'B'. At least one key
    // is needed, since an empty IN () is not valid SQL.
    test::Rows Rows(const Lines& keys) {
        std::string in;
        for (const std::string& k : keys) in += (in.empty() ? "'" : ", '") + k + "'";
        // The date is read as days since 30 December 1899, so 1 stands for 31 December 1899 and 2
        // for 1 January 1900. The float is cast to an integer, so a length of 40 reads as "40"
        // with no decimals to compare.
        return db.rows("SELECT NAME_PARAM, INTEGER_PARAM, STRING_PARAM, CAST(FLOAT_PARAM AS INTEGER), MEMO_PARAM,"
                       " DATEDIFF(DAY FROM DATE '1899-12-30' TO DATE_PARAM) FROM MY_PARAM WHERE NAME_PARAM IN (" + in +
                       ") ORDER BY NAME_PARAM, INTEGER_PARAM");
    }
};

// The helpers queue steps, the table holds the cases, one loop plays them against the same running
// program, and the checks after it look first at the windows still in memory and then at those of
// a restarted program.
TEST_F(SettingsTable, EveryStoreAndRestoreOfThePrintSettings) {
    Start();
    uiqt::QtHost& h = *host;
    ui::Application& a = *app;
    TForm_VariantsPrint& v = *Form_VariantsPrint;
    TForm_MyPrint& m = *Form_MyPrint;
    TForm_COMport& com = *Form_COMport;
    TForm_PrintParam& pp = *Form_PrintParam;
    // Taken from the dialog rather than written out, so the expected file follows whatever font
    // the program has on this machine.
    const std::string font = pp.FontDialog1.Font().Name();
    // The nine lines expected in MyPrtPar.txt. The cases move just the first, the report variant
    // (0 at first, 2 for OpenOffice, 1 for direct printing), and the second, the margin, which
    // goes from 10 to 12 to 15.
    auto page = [&](const char* variant, const char* left = "10") {
        return Lines{variant, left, "10", "100", "100", "6", "1", font, "6"};
    };
    // The first printer the system lists: a PDF printer of the test's own.
    print::add_pdf_printer("Кухня", home.File("kitchen.pdf"));
    // A destructor does the removal because a failed ASSERT returns from the test early, and the
    // printer must not stay registered for the tests that follow in the same process.
    struct Remove {
        ~Remove() { print::remove_pdf_printer("Кухня"); }
    } remove;
    // The list is filled by the form's own show handler, called here without showing the form. The
    // name is the text up to the first carriage return; with a single line and no return, find
    // gives npos and substr keeps the whole text.
    const std::string printer = [] {
        Form_PrinterSelect->FormShow(*Form_PrinterSelect);
        const std::string all = Form_PrinterSelect->M_Printers.Text();
        return all.substr(0, all.find('\r'));
    }();
    // The section cases expect this name in their rows, so without one there is nothing to compare
    // with and the test stops here.
    ASSERT_FALSE(printer.empty());

    // Steps the cases are made of.
    std::vector<std::string>* boxes = nullptr;
    // Queues the click for later. The control is held by reference, which works because the forms
    // outlive the script.
    auto click = [&](qttest::Script& s, const ui::Control& c) {
        s.then(std::string("click ") + c.Name(), [&] { qttest::clickOn(h, c); });
    };
    // A click flips the box, it does not set it: the same step turns the serial bill printer on in
    // one case and off in a later one. What it does depends on the state left before.
    auto mark = [&](qttest::Script& s, const ui::Control& c) {
        s.then(std::string("tick ") + c.Name(), [&] { qttest::clickMark(h, c); });
    };
    // The item is captured by value, because this helper has returned by the time the step runs; a
    // reference to its parameter would dangle. The typing helper below does the same with its
    // text.
    auto radio = [&](qttest::Script& s, const ui::RadioGroup& g, std::string item) {
        s.then(g.Name() + " " + item, [&, item] { qttest::chooseRadio(h, g, item); });
    };
    // The new text takes the place of the old: 2000 typed over 1000 is stored as 2000.
    auto type = [&](qttest::Script& s, const ui::Control& e, std::string text) {
        s.then("type into " + e.Name(), [&, text] { qttest::typeInto(h, e, text); });
    };
    // Unlike the helpers around it this one clicks at once, so it has to be called from inside a
    // step. Each click moves the counter by one: two of them take the margin from 10 to 12.
    auto up = [&](const ui::Control& counter, int times) {
        for (int i = 0; i < times; ++i) qttest::clickArrow(h, counter, false);
    };
    // The middle argument is a condition: the step waits until a message is up, then answers it
    // and adds its text to the current case's list. The list pointer is read when the step runs,
    // so the loop can point it at a new list for each case.
    auto answer = [&](qttest::Script& s) {
        s.then("a message", [] { return qttest::shownMessageBox() != nullptr; },
               [&] { qttest::answerMessageBox(*boxes); });
    };
    // A step that just waits. It holds back the clicks queued after it until this very form,
    // compared by address, is the modal one on top; without it they could go to a window that is
    // not open yet.
    auto shows = [&](qttest::Script& s, const ui::Form& f) {
        s.then(f.Name() + " shows", [&] { return qttest::shownModal(a, h, f.className()) == &f; }, [] {});
    };
    // The serial dialog filled and confirmed (or cancelled).
    auto serial = [&](qttest::Script& s, bool ok) {
        shows(s, com);
        s.then("port and speed", [&] {
            qttest::chooseItem(h, com.CBNum, "com3");
            qttest::chooseItem(h, com.CBSpeed, "19200");
        });
        radio(s, com.RG_TypePRT, com.RG_TypePRT.Items()[1]);
        // This flips the box, so the dialog has to open with it clear for AutoCut to appear in the
        // slot text expected below.
        mark(s, com.CBCut);
        radio(s, com.RGTable, "1251");
        type(s, com.ELength, "42");
        // The cast gives both branches of the conditional one common type, as two different button
        // members would not otherwise have to.
        click(s, ok ? static_cast<ui::Control&>(com.BtnOk) : com.BtnCancel);
    };

    // The first row holds the serial printer's settings, the second by its mere presence says that
    // it is switched on.
    const Lines bill = {"PrtZakazCom", "zakazcomexists"};
    // The five section rows are looked at together, so a row written for a section that should
    // have none fails the case as well.
    const Lines sections = {"SECTION_1", "SECTION_2", "SECTION_3", "SECTION_4", "SECTION_5", "CB_MS2"};
    const char* const N = test::kNull;
    const std::string bufferText = "Поле величины буфера должно содержать целое положительное число без пробелов !";
    // The whole slot as one string, compared blank for blank: the speed 19200 is padded to six
    // digits and the length 42 to three.
    const std::string serialSlot = "com3 019200   AutoCut 1251 042 01";
    const std::vector<Case> cases = {
        // The print mode and the report variant: the workstation's files.
        {"print server mode", Window::Print, [&](auto& s) { radio(s, v.RG_KS, "Сервер"); }, Leave::Ok, {},
         {"LengthBufferCom"}, {{"LengthBufferCom", "1000", N, N, N, N}}, {"2"}, page("0")},
        {"client mode, left by Escape", Window::Print, [&](auto& s) { radio(s, v.RG_KS, "Клиент"); }, Leave::Cancel,
         {}, {}, {}, {"1"}, page("0")},
        {"OpenOffice", Window::Print, [&](auto& s) { radio(s, v.RadioGroup1, "OpenOffice"); }, Leave::Ok, {}, {}, {},
         {"1"}, page("2")},
        // The template set-up keeps OpenOffice for the next start.
        {"templates set up", Window::Print,
         [&](auto& s) {
             // This button closes the settings window and leads to the template editor.
             // Leave::Itself queues no closing click, so the case has to close what it opened.
             click(s, v.BitBtn1);
             shows(s, *Form_Print);
             click(s, Form_Print->BtnExit);
         },
         Leave::Itself, {}, {}, {}, {"1"}, page("2")},
        {"direct printing set up, OK", Window::Print,
         [&](auto& s) {
             // The variant goes from 2 to 1 here; the later cases rely on direct printing staying
             // chosen.
             radio(s, v.RadioGroup1, "Прямая печать");
             click(s, v.BitBtn2);
             shows(s, pp);
             s.then("the margin up twice", [&] { up(pp.OWidth, 2); });
             click(s, pp.BitBtn1);
         },
         Leave::Itself, {}, {}, {}, {"1"}, page("1", "12")},
        // Hiding the page always writes it, also after Cancel.
        {"direct printing set up, Cancel", Window::Print,
         [&](auto& s) {
             // No radio click is needed, the variant is already 1. The margin starts from the 12
             // of the case before, and three clicks make it 15.
             click(s, v.BitBtn2);
             shows(s, pp);
             s.then("the margin up three times", [&] { up(pp.OWidth, 3); });
             click(s, pp.BitBtn2);
         },
         Leave::Itself, {}, {}, {}, {"1"}, page("1", "15")},
        // The serial bill printer: its row, and the box that switches it.
        {"serial bill on", Window::Print, [&](auto& s) { mark(s, v.CBCom); }, Leave::Ok, {}, bill,
         {{"PrtZakazCom", "9600", "Com1", "40", "Y", "1"}, {"zakazcomexists", N, N, N, N, N}}, {"1"},
         page("1", "15")},
        {"serial bill printer set up, OK", Window::Print,
         [&](auto& s) {
             // The serial dialog opens over the settings window, which stays open and is left by
             // its own OK afterwards. The row then changes from 9600, Com1 and 40 to 19200, com3
             // and 42.
             click(s, v.Button1);
             serial(s, true);
         },
         Leave::Ok, {}, bill, {{"PrtZakazCom", "19200", "com3", "42", "a", "2"}, {"zakazcomexists", N, N, N, N, N}},
         {"1"}, page("1", "15")},
        {"serial bill printer set up, Cancel", Window::Print,
         [&](auto& s) {
             click(s, v.Button1);
             shows(s, com);
             // The choice is dropped with the dialog: although the settings window is then left by
             // OK, the row keeps 19200.
             s.then("another speed", [&] { qttest::chooseItem(h, com.CBSpeed, "2400"); });
             click(s, com.BtnCancel);
         },
         Leave::Ok, {}, bill, {{"PrtZakazCom", "19200", "com3", "42", "a", "2"}, {"zakazcomexists", N, N, N, N, N}},
         {"1"}, page("1", "15")},
        // Cleared, the box leaves the printer's row for the next time.
        {"serial bill off", Window::Print, [&](auto& s) { mark(s, v.CBCom); }, Leave::Ok, {}, bill,
         {{"PrtZakazCom", "19200", "com3", "42", "a", "2"}}, {"1"}, page("1", "15")},
        // The options: presence rows, each stored at once.
        {"the options on", Window::Print,
         [&](auto& s) {
             // Switches the serial bill printer back on after the case before cleared it. This
             // case does not look at its rows; the restart at the end does, by finding the box
             // ticked.
             mark(s, v.CBCom);
             // The casts give the braced list a single element type, which the loop needs. Each
             // tick adds a row in which everything but the name is null, and the rows are there
             // although the window is left by Escape.
             for (const ui::Control* c : {static_cast<ui::Control*>(&v.CB_Section), static_cast<ui::Control*>(&v.CB_AutoPrint),
                                          static_cast<ui::Control*>(&v.CB_SelectSab), static_cast<ui::Control*>(&v.CB_ItogPartner),
                                          static_cast<ui::Control*>(&v.CB_BanAndroid), static_cast<ui::Control*>(&v.CB_GroupStrings)})
                 mark(s, *c);
             radio(s, v.RG_NameZakaz, "Лицевой счёт");
         },
         Leave::Cancel, {},
         {"PrintSectionItog", "AutoPrintZakOnClose", "SelectSab", "prt_itogpartner", "BanAndroidClose",
          "GroupStringInChck", "PrintComLS"},
         {{"AutoPrintZakOnClose", N, N, N, N, N}, {"BanAndroidClose", N, N, N, N, N}, {"GroupStringInChck", N, N, N, N, N},
          {"PrintComLS", N, N, N, N, N}, {"PrintSectionItog", N, N, N, N, N}, {"SelectSab", N, N, N, N, N},
          {"prt_itogpartner", N, N, N, N, N}},
         {"1"}, page("1", "15")},
        {"two options off again", Window::Print,
         [&](auto& s) {
             // The second click clears the box, and choosing the other item takes PrintComLS away.
             // With two keys and no rows expected, the case checks that both are gone.
             mark(s, v.CB_SelectSab);
             radio(s, v.RG_NameZakaz, "Чей заказ");
         },
         Leave::Ok, {}, {"SelectSab", "PrintComLS"}, {}, {"1"}, page("1", "15")},
        // The buffer size, stored on every close; a bad one keeps the window open.
        {"buffer size", Window::Print, [&](auto& s) { type(s, v.E_Bufer, "2000"); }, Leave::Cancel, {},
         {"LengthBufferCom"}, {{"LengthBufferCom", "2000", N, N, N, N}}, {"1"}, page("1", "15")},
        {"a buffer size with a blank", Window::Print,
         [&](auto& s) {
             // The trailing blank alone makes this size invalid.
             type(s, v.E_Bufer, "12 ");
             // This exit is refused with a message. The one that closes the window is queued by
             // the loop after the case's own steps.
             click(s, v.BtnExit);
             answer(s);
             // Has to run between the refused exit and the correction: later the window would be
             // closed and the 2000 overwritten by 3000.
             s.then("nothing stored", [&] {
                 EXPECT_TRUE(v.Showing());
                 EXPECT_EQ(Rows({"LengthBufferCom"}), (test::Rows{{"LengthBufferCom", "2000", N, N, N, N}}));
             });
             type(s, v.E_Bufer, "3000");
         },
         Leave::Ok, {bufferText}, {"LengthBufferCom"}, {{"LengthBufferCom", "3000", N, N, N, N}}, {"1"},
         page("1", "15")},
        // The sections: stored by OK only, restored by Cancel.
        {"section 1 on a printer", Window::Sections,
         [&](auto& s) {
             // The items of a section's radio group count from 0: available, not available, serial
             // port. The checks after the loop use these indexes.
             radio(s, m.RGS1, "Доступна");
             click(s, m.BtnS1);
             shows(s, *Form_PrinterSelect);
             s.then("double-click the printer", [&] {
                 // In a Qt scroll area the mouse events belong to the viewport, so the
                 // double-click goes there and not to the widget itself. The point lies near the
                 // top left corner, on the first line, whose printer the row expects.
                 auto* memo = qobject_cast<QAbstractScrollArea*>(qttest::widgetOf(h, Form_PrinterSelect->M_Printers));
                 ASSERT_NE(memo, nullptr);
                 QTest::mouseDClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
             });
             // One step down makes the scale 99, which tells section 1 apart from section 3,
             // stored with 100.
             s.then("the scale down", [&] { qttest::clickArrow(h, m.SBS1, true); });
         },
         Leave::Ok, {}, sections, {{"SECTION_1", "99", printer, N, N, N}}, {"1"}, page("1", "15")},
        {"section 3 on a serial printer", Window::Sections,
         [&](auto& s) {
             radio(s, m.RGS3, "COM-порт");
             click(s, m.BtnS3);
             // The text the dialog builds becomes the string of the SECTION_3 row, while the row
             // of section 1 must come through the second OK unchanged.
             serial(s, true);
         },
         Leave::Ok, {}, sections, {{"SECTION_1", "99", printer, N, N, N}, {"SECTION_3", "100", serialSlot, N, N, N}}, {"1"},
         page("1", "15")},
        {"the printer list cancelled", Window::Sections,
         [&](auto& s) {
             click(s, m.BtnS1);
             shows(s, *Form_PrinterSelect);
             click(s, Form_PrinterSelect->BitBtn2);
             // Checked while the sections window is still open, before its OK could store or
             // reload anything.
             s.then("the printer stays", [&] { EXPECT_EQ(m.PS1.Caption(), printer); });
         },
         Leave::Ok, {}, sections, {{"SECTION_1", "99", printer, N, N, N}, {"SECTION_3", "100", serialSlot, N, N, N}}, {"1"},
         page("1", "15")},
        {"sections changed and cancelled", Window::Sections,
         [&](auto& s) {
             // Two changes of different kinds, a section switched off and a serial port confirmed
             // in its own dialog, and the window's Cancel has to undo both.
             radio(s, m.RGS1, "Недоступна");
             click(s, m.BtnS3);
             shows(s, com);
             s.then("another port", [&] { qttest::chooseItem(h, com.CBNum, "com5"); });
             click(s, com.BtnOk);
         },
         Leave::Cancel, {}, sections, {{"SECTION_1", "99", printer, N, N, N}, {"SECTION_3", "100", serialSlot, N, N, N}},
         {"1"}, page("1", "15")},
        // The monitor box is stored at once, whatever closes the window.
        {"monitor box, cancelled", Window::Sections,
         [&](auto& s) {
             // The counterpart to the box: section 2 switched on is dropped by Cancel, so CB_MS2
             // appears among the rows and SECTION_2 does not.
             radio(s, m.RGS2, "Доступна");
             mark(s, m.CB_MS2);
         },
         Leave::Cancel, {}, sections,
         {{"CB_MS2", N, N, N, N, N}, {"SECTION_1", "99", printer, N, N, N}, {"SECTION_3", "100", serialSlot, N, N, N}},
         {"1"}, page("1", "15")},
        {"a section on without a printer", Window::Sections,
         [&](auto& s) {
             radio(s, m.RGS4, "Доступна");
             // This OK is refused because section 4 has no printer. The window stays open, and the
             // loop's Cancel then leaves it.
             click(s, m.BtnOk);
             answer(s);
         },
         Leave::Cancel, {"В секции № 4 разрешена печать, однако принтер не выбран !"}, sections,
         {{"CB_MS2", N, N, N, N, N}, {"SECTION_1", "99", printer, N, N, N}, {"SECTION_3", "100", serialSlot, N, N, N}},
         {"1"}, page("1", "15")},
    };

    // The cases share one program, one database and one pair of files; nothing is reset between
    // them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines shown;
        // Set before the script runs, as the answer steps write through this pointer.
        boxes = &shown;
        ui::Form& w = c.window == Window::Print ? static_cast<ui::Form&>(v) : m;
        qttest::Script s(a);
        // Queued ahead of the case's own steps, so its first click waits for the window to be up.
        shows(s, w);
        c.set(s);
        // For Leave::Itself neither this line nor the next block adds anything.
        if (c.leave == Leave::Ok) click(s, c.window == Window::Print ? static_cast<ui::Control&>(v.BtnExit) : m.BtnOk);
        if (c.leave == Leave::Cancel) {
            if (c.window == Window::Print)
                s.then("Escape", [&] { QTest::keyClick(h.widgetOf(v), Qt::Key_Escape); });
            else
                click(s, m.BtnCancel);
        }
        // The call inside is modal and returns once the window is closed, so the steps have to be
        // queued beforehand and are played while it blocks.
        s.run([&] {
            if (c.window == Window::Print) v.ShowModal();
            else Form_Main->BtnSectionClick(Form_Main->BtnSection);
        });
        // A fatal check: the following cases expect the state this one should have left and would
        // fail for no reason of their own.
        ASSERT_FALSE(s.failed());
        EXPECT_FALSE(w.Showing());
        EXPECT_EQ(shown, c.boxes);
        // Guards Rows against an empty key list, for which it has no valid query.
        if (!c.keys.empty()) {
            EXPECT_EQ(Rows(c.keys), c.rows);
        }
        // Both files are compared after each case, so a sections case that touched the print
        // settings files would fail too.
        EXPECT_EQ(File("PrintSrv.txt"), c.printSrv);
        EXPECT_EQ(File("MyPrtPar.txt"), c.myPrtPar);
    }
    // Cancel put the stored sections back, the serial printer of section 3 too.
    EXPECT_EQ(m.RGS1.ItemIndex(), 0);
    EXPECT_EQ(m.PS1.Caption(), printer);
    EXPECT_EQ(m.ES1.Text(), "99");
    EXPECT_EQ(m.RGS3.ItemIndex(), 2);
    EXPECT_EQ(m.PS3.Caption(), serialSlot);
    // The serial dialog was confirmed with com5 before the sections window was cancelled, so the
    // parsed slot has to go back as well as the caption.
    EXPECT_EQ(m.Slot(3).port, "com3") << "section 3 prints where its text says";
    EXPECT_EQ(m.RGS4.ItemIndex(), 1);

    // A restart reads it all back.
    Start();
    // The restart replaced the program, so the forms are fetched again; the references from the
    // first run must not be used from here on.
    TForm_VariantsPrint& v2 = *Form_VariantsPrint;
    TForm_MyPrint& m2 = *Form_MyPrint;
    // Item 1 is the client mode, matching the 1 in PrintSrv.txt that was stored although the
    // window was left by Escape.
    EXPECT_EQ(v2.RG_KS.ItemIndex(), 1);
    EXPECT_EQ(v2.RadioGroup1.ItemIndex(), 1);
    EXPECT_EQ(Form_PrintParam->E_OWidth.Text(), "15");
    EXPECT_TRUE(v2.CBCom.Checked());
    EXPECT_EQ(v2.E_Bufer.Text(), "3000");
    // The stored size of 3000 gives 750 here, a quarter of it.
    EXPECT_EQ(ComPacingThreshold, 750);
    // With no PrintComLS row the group falls back to its first item.
    EXPECT_EQ(v2.RG_NameZakaz.ItemIndex(), 0);
    for (const ui::CheckBox* b : {&v2.CB_Section, &v2.CB_AutoPrint, &v2.CB_ItogPartner, &v2.CB_BanAndroid,
                                  &v2.CB_GroupStrings})
        EXPECT_TRUE(b->Checked()) << b->Name();
    EXPECT_FALSE(v2.CB_SelectSab.Checked());
    // Slot 6 is the serial bill printer, filled from the PrtZakazCom row. The values are those
    // picked in the dialog: com3, 19200, the second printer type and code page 1251.
    EXPECT_EQ(m2.Slot(6).port, "com3");
    EXPECT_EQ(m2.Slot(6).speed, 19200);
    EXPECT_EQ(m2.Slot(6).commandSet, 1);
    EXPECT_FALSE(m2.Slot(6).cp866);
    EXPECT_EQ(m2.RGS1.ItemIndex(), 0);
    EXPECT_EQ(m2.PS1.Caption(), printer);
    EXPECT_EQ(m2.ES1.Text(), "99");
    EXPECT_EQ(m2.RGS2.ItemIndex(), 1) << "a monitor box alone makes no section";
    EXPECT_EQ(m2.RGS3.ItemIndex(), 2);
    EXPECT_EQ(m2.PS3.Caption(), serialSlot);
    // The speed is read back out of the stored text, where it stands as 019200.
    EXPECT_EQ(m2.Slot(3).speed, 19200);
}

}  // namespace
