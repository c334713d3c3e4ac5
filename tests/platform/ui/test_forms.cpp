// Windows: creation, showing, modal runs, closing, message boxes, dialogs,
// popup menus and the error box.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/platform/ui/ui_fixture.h"

namespace {

using uitest::Counter;
using uitest::UiTest;

// Set only while a Forms fixture lives. The form handlers reach the log through this global
// because they know nothing of the fixture; while it is null, note() drops the line.
std::vector<std::string>* g_log = nullptr;
void note(const std::string& s) {
    if (g_log) g_log->push_back(s);
}

class TForm_Main : public ui::Form {
public:
    TForm_Main() {
        SetBounds(0, 0, 1024, 768);
        OnCreate = [](ui::Object&) { note("main create"); };
        OnShow = [](ui::Object&) { note("main show"); };
        OnActivate = [](ui::Object&) { note("main activate"); };
        OnDeactivate = [](ui::Object&) { note("main deactivate"); };
    }
    ui::Button Btn_Open{this, "Btn_Open"};
};

class TForm_Name : public ui::Form {
public:
    // Members are built before this body runs, so the buttons and the edit can be set up here
    // although they are declared further down.
    TForm_Name() {
        Caption("Введите название");
        SetBounds(0, 0, 400, 300);
        BitBtn1.Caption("OK");
        BitBtn1.OnClick = ui::method(this, &TForm_Name::BitBtn1Click);
        BitBtn2.Kind(ui::BitBtnKind::Cancel);
        OnShow = [this](ui::Object&) {
            note("name show");
            Edit1.SetFocus();
        };
        OnHide = [](ui::Object&) { note("name hide"); };
        // With holdOpen set, the query answers no and the window refuses to close, even when a
        // modal result has been given.
        OnCloseQuery = [this](ui::Object&, bool& can) { can = !holdOpen; };
    }
    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    bool holdOpen = false;
    // Lets a modal script start another window's modal run without this form knowing that window.
    // It is empty until a test fills it, and calling it empty throws std::bad_function_call.
    std::function<int()> openInner;

    // An empty name shows the box and returns with the modal result still mrNone, so the modal run
    // goes on. Any other text sets mrOk, which ends it.
    void BitBtn1Click(ui::Object&) {
        if (Edit1.Text().empty()) {
            ui::Application::instance().MessageBox("Поле не заполнено !", "", ui::MB_OK);
            Edit1.SetFocus();
            return;
        }
        ModalResult(ui::mrOk);
    }
};

class TForm_Broken : public ui::Form {
public:
    TForm_Broken() {
        OnCreate = [](ui::Object&) { throw std::runtime_error("Файл logo.bmp не читается"); };
    }
};

TForm_Main* Form_Main = nullptr;
TForm_Broken* Form_Broken = nullptr;
TForm_Name* Form_Name = nullptr;

struct Forms : UiTest {
    std::vector<std::string> log;
    // The log must be hooked up before the first CreateForm, because the main form's OnCreate
    // already writes "main create". Form_Main is created first, which makes it the main window.
    Forms() {
        g_log = &log;
        app.Title("Vorlanto");
        app.CreateForm(Form_Main);
        app.CreateForm(Form_Name);
    }
    // This body runs before the log member and the UiTest base are destroyed, so a handler that
    // fires during the rest of the teardown finds null instead of a dead vector.
    ~Forms() override { g_log = nullptr; }
};

TEST_F(Forms, CreatedInOrderTheFirstIsTheMainWindow) {
    // A box without a scripted answer raises ScriptFailure, so the error box from the failing
    // OnCreate needs an answer ready before the form is created.
    host.autoAnswerOk(true);
    app.CreateForm(Form_Broken);  // its failing creation handler is shown; creation goes on
    EXPECT_EQ(app.Forms(), (std::vector<ui::Form*>{Form_Main, Form_Name, Form_Broken}));
    EXPECT_EQ(app.MainForm(), Form_Main);
    ASSERT_EQ(host.messageBoxes().size(), 1u);
    // The exception text has no full stop; the error box adds one.
    EXPECT_EQ(host.lastMessageBox().text, "Файл logo.bmp не читается.");
    EXPECT_EQ(host.lastMessageBox().caption, "Vorlanto");
    EXPECT_EQ(host.lastMessageBox().flags, ui::MB_OK | ui::MB_ICONSTOP);
    EXPECT_EQ(log.front(), "main create");
    EXPECT_FALSE(Form_Name->Visible());
}

TEST_F(Forms, ShowModalReturnsTheScriptedResultAndRunsShowAndHide) {
    // Run returns here instead of looping, so the test goes on to drive the windows itself.
    app.Run();
    // Drops the notes from creation and start-up, so that the exact list compared below covers the
    // modal run alone.
    log.clear();
    // The script is registered first and runs inside ShowModal, playing the user. Its click on
    // BitBtn1 finds "Банкет" in the edit, so BitBtn1Click sets mrOk and ShowModal returns it.
    host.onModal<TForm_Name>([&](TForm_Name& f) {
        EXPECT_TRUE(f.Showing());
        EXPECT_TRUE(f.Active());
        EXPECT_TRUE(f.Edit1.Focused());
        EXPECT_FALSE(Form_Main->Btn_Open.userClick());  // the main window is blocked meanwhile
        f.Edit1.Text("Банкет");
        host.click(f.BitBtn1);
    });
    EXPECT_EQ(Form_Name->ShowModal(), ui::mrOk);
    // The order matters: the new window's OnShow comes before the main window loses activation,
    // and its OnHide before the main window gets activation back.
    EXPECT_EQ(log, (std::vector<std::string>{"name show", "main deactivate", "name hide", "main activate"}));
    EXPECT_FALSE(Form_Name->Visible());
    EXPECT_TRUE(Form_Main->Active());
    EXPECT_TRUE(Form_Main->Btn_Open.userClick());
    EXPECT_EQ(host.modalLog(), std::vector<std::string>{"TForm_Name"});
}

// A button with a modal result closes its modal window, through the Esc key too.
TEST_F(Forms, ButtonWithModalResultClosesTheWindow) {
    app.Run();
    // Three scripts serve the three ShowModal calls below. Each ends in mrCancel by another way: a
    // click on the Cancel button, Esc pressed in the edit, and a plain Close with no result set.
    host.expectModal<TForm_Name>([&](TForm_Name& f) { host.click(f.BitBtn2); });
    host.expectModal<TForm_Name>([&](TForm_Name& f) { host.pressKey(f.Edit1, ui::vk::Escape); });
    host.expectModal<TForm_Name>([&](TForm_Name& f) {
        // The text is needed for the check after Enter. With an empty edit, BitBtn1Click would
        // leave mrNone anyway, so a wrongly triggered button would go unseen; with "x" it would
        // set mrOk.
        host.type(f.Edit1, "x");
        host.pressKey(f.Edit1, ui::vk::Return);  // BitBtn1 is no default button: Enter does nothing
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        f.Close();
    });
    EXPECT_EQ(Form_Name->ShowModal(), ui::mrCancel);
    EXPECT_EQ(Form_Name->ShowModal(), ui::mrCancel);
    EXPECT_EQ(Form_Name->ShowModal(), ui::mrCancel);
}

TEST_F(Forms, ModalScriptsThatCannotFinishFailInsteadOfHanging) {
    app.Run();
    // Caught by hand because the exact message is compared: it names the window by its class and
    // its caption.
    try {
        Form_Name->ShowModal();
        FAIL() << "no script, no failure";
    } catch (const ui::ScriptFailure& e) {
        EXPECT_EQ(std::string(e.what()), "Unscripted modal window TForm_Name \"Введите название\"");
    }
    // A failed run must leave the form hidden and no longer modal, or the next ShowModal calls on
    // the same form would be refused as showing it twice.
    EXPECT_FALSE(Form_Name->Visible());
    EXPECT_FALSE(Form_Name->modal());

    // This script returns without closing the window. Nobody is left to close it, so ShowModal
    // throws instead of waiting forever.
    host.onModal<TForm_Name>([](TForm_Name&) {});
    EXPECT_THROW(Form_Name->ShowModal(), ui::ScriptFailure);

    host.onModal<TForm_Name>([&](TForm_Name& f) {
        // The empty name is refused with a box; the script answers it and goes on.
        host.answerMessageBox(ui::IDOK, "Поле не заполнено !");
        host.click(f.BitBtn1);
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        // From here OnCloseQuery refuses, so the mrCancel set next cannot close the window. The
        // script then ends with it still open, which is the failure expected below.
        f.holdOpen = true;
        f.ModalResult(ui::mrCancel);
    });
    EXPECT_THROW(Form_Name->ShowModal(), ui::ScriptFailure);
    Form_Name->holdOpen = false;
    // Only the refused empty name made a box. The three script failures went straight to the
    // caller and were not turned into error boxes.
    EXPECT_EQ(host.messageBoxes().size(), 1u);
}

// A script may open further modal windows and let time pass; timers fire
// while a modal window is up, as in a real modal loop.
TEST_F(Forms, NestedModalWindowsAndTimersInsideAScript) {
    app.Run();
    // A second instance is needed, since a form that is already showing cannot be run modally
    // again.
    auto inner = ui::Application::create<TForm_Name>();
    ui::Timer tick(Form_Main, "Timer_Passive");
    int ticks = 0;
    tick.Interval(180);
    tick.OnTimer = [&](ui::Object&) { ++ticks; };
    Form_Name->openInner = [&] { return inner->ShowModal(); };
    int innerResult = 0;
    // The inner script is registered while the outer one runs, and before openInner() starts the
    // run that needs it. The inner mrYes comes back through openInner, then the outer window is
    // active again and its Cancel button ends it.
    host.expectModal<TForm_Name>([&](TForm_Name& outer) {
        host.expectModal<TForm_Name>([&](TForm_Name& f) {
            EXPECT_FALSE(outer.BitBtn1.userClick());  // blocked by the inner window
            host.advance(200);
            f.ModalResult(ui::mrYes);
        });
        innerResult = outer.openInner();
        EXPECT_TRUE(outer.Active());
        host.click(outer.BitBtn2);
    });
    EXPECT_EQ(Form_Name->ShowModal(), ui::mrCancel);
    EXPECT_EQ(innerResult, ui::mrYes);
    // The timer's interval is 180 and the script advances 200, so it fires once; a second tick
    // would need 360.
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(Form_Main->Active());
}

TEST_F(Forms, AModalWindowCannotBeShownTwice) {
    Form_Name->Show();
    EXPECT_THROW(Form_Name->ShowModal(), ui::InvalidOperation);
}

TEST_F(Forms, MessageBoxesAreAnsweredFromTheQueueAndRecorded) {
    // An answer without a text fits whatever box comes next; one with a text also checks that the
    // right box came. Answers are used in the order they were queued.
    host.answerMessageBox(ui::IDYES);
    host.answerMessageBox(ui::IDCANCEL, "Сохранить изменения ?");
    EXPECT_EQ(app.MessageBox("Удалить заказ ?", "Удаление", ui::MB_YESNO | ui::MB_ICONQUESTION), ui::IDYES);
    EXPECT_EQ(app.MessageBox("Сохранить изменения ?", "", ui::MB_OKCANCEL), ui::IDCANCEL);
    ASSERT_EQ(host.messageBoxes().size(), 2u);
    EXPECT_EQ(host.messageBoxes()[0].caption, "Удаление");
    EXPECT_EQ(host.messageBoxes()[0].flags, ui::MB_YESNO | ui::MB_ICONQUESTION);
    EXPECT_EQ(host.messageBoxes()[1].answer, ui::IDCANCEL);
    EXPECT_EQ(host.pendingAnswers(), 0u);
}

// One case of a box that must fail: script queues the answers, flags choose the buttons, and
// failure is the exact message expected.
struct BadBox {
    const char* name;
    // Test names and failure reports show the case by its name.
    friend void PrintTo(const BadBox& c, std::ostream* os) { *os << c.name; }
    // Takes the host as a parameter because the cases are built before a fixture, and so a host,
    // exists.
    std::function<void(ui::HeadlessHost&)> script;
    unsigned flags;
    const char* failure;
};

class MessageBoxFailures : public Forms, public ::testing::WithParamInterface<BadBox> {};

TEST_P(MessageBoxFailures, FailWithTheBoxText) {
    GetParam().script(host);
    try {
        app.MessageBox("Смена не открыта !", "Внимание", GetParam().flags);
        FAIL() << "the box passed";
    } catch (const ui::ScriptFailure& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().failure);
    }
}

// The cases are no answer at all, an answer meant for another text, and an answer the box has no
// button for: IDYES is 6, while MB_OKCANCEL offers only OK and Cancel. The last lambda makes the
// case name the test's suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxFailures,
    ::testing::Values(
        BadBox{"Unscripted", [](ui::HeadlessHost&) {}, ui::MB_OK,
               "Unscripted message box \"Смена не открыта !\" (caption \"Внимание\")"},
        BadBox{"OtherText", [](ui::HeadlessHost& h) { h.answerMessageBox(ui::IDOK, "Смена открыта"); }, ui::MB_OK,
               "Message box \"Смена не открыта !\" (caption \"Внимание\") came where the script expected "
               "\"Смена открыта\""},
        BadBox{"NoSuchButton", [](ui::HeadlessHost& h) { h.answerMessageBox(ui::IDYES); }, ui::MB_OKCANCEL,
               "Scripted answer 6 is no button of the message box \"Смена не открыта !\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A failing handler started by the host (a user click) ends in the error box;
// the same handler called from code throws to its caller.
TEST_F(Forms, ExceptionsFromUserActionsGoToTheErrorBox) {
    app.Run();
    Form_Main->Btn_Open.OnClick = [](ui::Object&) { throw std::runtime_error("Database error!"); };
    host.answerMessageBox(ui::IDOK, "Database error!");
    // The click counts as delivered even though its handler threw. It also uses up the one
    // scripted answer, which is why the later click finds none.
    EXPECT_TRUE(host.click(Form_Main->Btn_Open));
    EXPECT_THROW(Form_Main->Btn_Open.Click(), std::runtime_error);
    // Nothing scripted for the error box: the failure names the error.
    try {
        host.click(Form_Main->Btn_Open);
        FAIL();
    } catch (const ui::ScriptFailure& e) {
        EXPECT_NE(std::string(e.what()).find("Database error!"), std::string::npos);
    }
}

// A handler that throws something other than an exception still gets the
// error box, in the user's words.
TEST_F(Forms, AThrownValueThatIsNoExceptionIsAnUnknownError) {
    app.Run();
    // An int carries no message to show, so the box falls back to a fixed text.
    Form_Main->Btn_Open.OnClick = [](ui::Object&) { throw 42; };
    host.answerMessageBox(ui::IDOK);
    EXPECT_TRUE(host.click(Form_Main->Btn_Open));
    EXPECT_EQ(host.lastMessageBox().text, "Неизвестная ошибка.");
    EXPECT_EQ(host.lastMessageBox().flags, ui::MB_OK | ui::MB_ICONSTOP);
}

TEST_F(Forms, ClosingTheMainWindowEndsTheProgramUnlessRefused) {
    app.Run();
    bool refuse = true;
    // The handler captures refuse by reference, so the same handler first refuses the close and
    // then lets it through.
    Form_Main->OnClose = [&](ui::Object&, ui::CloseAction& a) {
        if (refuse) a = ui::CloseAction::None;
    };
    // True although the window stays open: the result does not tell whether the close was refused,
    // so Terminated() is checked as well.
    EXPECT_TRUE(Form_Main->userClose());
    EXPECT_FALSE(app.Terminated());
    refuse = false;
    Form_Main->Close();
    EXPECT_TRUE(app.Terminated());

    Form_Name->Show();
    Form_Name->Close();  // another window only hides
    EXPECT_FALSE(Form_Name->Visible());
}

TEST_F(Forms, DialogsAndPopupMenusAreScripted) {
    ui::ColorDialog colors(Form_Main, "MyColorDialog");
    ui::OpenDialog open(Form_Main, "OpenDialog1");
    ui::PopupMenu popup(Form_Main, "PopupSmena");
    ui::MenuItem close(&popup, "M_CloseSmena");
    ui::MenuItem change(&popup, "M_ChangeMenu");
    close.Caption("Закрыть смену");
    Counter closed, changed;
    close.OnClick = closed.handler();
    change.OnClick = changed.handler();
    // Runs before the scripted choice is applied, so the item is already disabled when the second
    // popup picks it.
    popup.OnPopup = [&](ui::Object&) { change.Enabled(false); };
    Form_Main->Btn_Open.PopupMenu(&popup);
    app.Run();

    host.answerColor(ui::clRed);
    host.answerCancel(ui::DialogKind::OpenFile);
    colors.Color(ui::clWhite);
    EXPECT_TRUE(colors.Execute());
    EXPECT_EQ(colors.Color(), ui::clRed);
    open.FileName("menu.mnu");
    EXPECT_FALSE(open.Execute());
    // A cancelled dialog leaves the file name as it was set before.
    EXPECT_EQ(open.FileName(), "menu.mnu");
    // Both queued answers are used up by now, so a further dialog fails like an unscripted box.
    EXPECT_THROW(colors.Execute(), ui::ScriptFailure);
    host.answerDirectory("/tmp");
    EXPECT_THROW(colors.Execute(), ui::ScriptFailure);  // the next answer is for another dialog

    // An item can be picked by its caption, as here, or by its name, as in the next answer.
    host.answerPopup("Закрыть смену");
    host.answerPopup("M_ChangeMenu");  // disabled by OnPopup: choosing it does nothing
    Form_Main->Btn_Open.userContextMenu(5, 5);
    Form_Main->Btn_Open.userContextMenu(5, 5);
    EXPECT_EQ(closed.n, 1);
    EXPECT_EQ(changed.n, 0);
    // The menu belongs to Form_Main, but the popup component is the control that was
    // right-clicked.
    EXPECT_EQ(popup.PopupComponent(), &Form_Main->Btn_Open);
}

TEST_F(Forms, WindowsShownFromCodeAreActivatedAndHidingGivesActivationBack) {
    app.Run();
    Form_Name->Show();
    EXPECT_TRUE(Form_Name->Active());
    EXPECT_FALSE(Form_Main->Active());
    Form_Name->Hide();
    EXPECT_TRUE(Form_Main->Active());
}

}  // namespace
