// The main window when it is created: the logo pictures of the splash
// sheet, the screen-shape and scaling flags, and the return to the splash.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FormLookup.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_RG.h"
#include "tests/support/pictures.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

struct MainWindowTest : ::testing::Test {
    test::TempDatabase t;
    test::ProgramHome home;
    MainWindowTest() { home.WriteNetFile(t.path()); }
};

const test::Bytes kBitmap = test::bitmap(2, 2, 24, 0, {}, test::Bytes(16, '\x7F'));

TEST_F(MainWindowTest, LogoPicturesReplaceTheDesignPictures) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, test::Bytes>> files;
        const char* shown;  // "Image6", "Image7" or nothing: the window's own pictures stay
        int width;          // of the picture shown
    };
    const std::vector<Case> cases = {
        {"no logo", {}, nullptr, 0},
        {"a small bitmap logo", {{"logo.bmp", kBitmap}}, "Image6", 2},
        // The existence test finds the JPEG, the loading prefers the metafile.
        {"a full logo as JPEG and metafile", {{"logoMax.jpg", "not a picture"}, {"logoMax.wmf", test::metafile()}},
         "Image7", 100},
        {"the full logo wins over the small one", {{"logo.bmp", kBitmap}, {"logoMax.bmp", kBitmap}}, "Image7", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"logo.bmp", "logoMax.bmp", "logoMax.jpg", "logoMax.wmf"})
            std::filesystem::remove(home.File(name));
        for (const auto& [name, bytes] : c.files) home.WriteFile(name, bytes);
        test::HeadlessProgram p;
        p.Start();
        EXPECT_EQ(p.MessageTexts(), std::vector<std::string>{});
        TForm_Main& m = *Form_Main;
        const std::string shown = c.shown ? c.shown : "";
        EXPECT_EQ(m.Image6.Visible(), shown == "Image6");
        EXPECT_EQ(m.Image7.Visible(), shown == "Image7");
        EXPECT_EQ(m.Image1.Visible(), shown.empty());
        EXPECT_EQ(m.JvAnalogClock1.Visible(), shown != "Image7");
        EXPECT_EQ(m.JvxLabel1.Visible(), shown != "Image7");
        if (shown == "Image6") { EXPECT_EQ(m.Image6.Picture().Width(), c.width); }
        if (shown == "Image7") {
            EXPECT_EQ(m.Image7.Picture().Width(), c.width);
            EXPECT_EQ(m.Image7.Left(), 0);
            EXPECT_EQ(m.Image7.Width(), m.PageControl1.Width());
            EXPECT_EQ(m.Image7.Height(), m.Sheet_Hello.Height() - 6);
        }
    }
}

TEST_F(MainWindowTest, ADamagedLogoIsReportedAndTheProgramGoesOn) {
    home.WriteFile("logo.bmp", kBitmap.substr(0, 30));
    test::HeadlessProgram p;
    p.Start();
    ASSERT_EQ(p.host.messageBoxes().size(), 1u);
    EXPECT_NE(p.host.messageBoxes()[0].text.find("logo.bmp"), std::string::npos) << p.host.messageBoxes()[0].text;
    EXPECT_TRUE(DataReady);
}

TEST_F(MainWindowTest, WindowsScaleToTheScreenShape) {
    struct Case { ui::Size screen; bool wide; int width, height; };
    // The height leaves room for a window manager's title bar above the window.
    for (const Case c : {Case{{1920, 1080}, true, 1440, 1050}, Case{{1024, 768}, false, 1024, 738},
                         Case{{800, 600}, false, 800, 570}}) {
        SCOPED_TRACE(c.screen.width);
        test::HeadlessProgram p;
        p.host.setScreen(c.screen);
        p.Start();
        EXPECT_TRUE(ScaleForms);
        EXPECT_EQ(WideScreen, c.wide);
        EXPECT_EQ(Form_Main->Width(), c.width);
        EXPECT_EQ(Form_Main->Height(), c.height);
        EXPECT_EQ(Form_Main->Left(), 0);
        EXPECT_EQ(Form_Main->Top(), 0);
        // The small common dialogs grow with the windows that open them:
        // one font size for all of them.
        for (const char* name : {"Form_Name", "Form_String", "Form_Names"}) {
            auto* f = dynamic_cast<ui::Form*>(core::forms::FindForm(name));
            ASSERT_NE(f, nullptr) << name;
            EXPECT_EQ(f->Font().Size(), Form_RG->Font().Size()) << name;
        }
        // The sheets' button rows stay inside their sheets.
        for (const ui::BitBtn* b : {&Form_Main->Btn_ScreenSaver, &Form_Main->Btn_ScreenSaver1}) {
            const ui::Control* panel = b->Parent();
            EXPECT_LE(b->Left() + b->Width(), panel->Width()) << b->Name();
            EXPECT_LE(panel->Top() + panel->Height(), panel->Parent()->Height()) << b->Name();
        }
    }
}

TEST_F(MainWindowTest, ShowingAgainAfterASplashButtonLogsOut) {
    test::HeadlessProgram p;
    p.Start();
    CurrentUserKod = 5;
    CurrentUserFio = "Сидоров";
    Form_Main->ShowSheets({&Form_Main->Sheet_Smena}, Form_Main->Sheet_Smena);
    ReturnToSplash = true;
    Form_Main->Show();
    EXPECT_FALSE(ReturnToSplash);
    EXPECT_EQ(Form_Main->PageControl1.ActivePage(), &Form_Main->Sheet_Hello);
    EXPECT_FALSE(Form_Main->Sheet_Smena.TabVisible());
    EXPECT_EQ(CurrentUserKod, 5);  // the last user's values stay
    EXPECT_EQ(t.rows("SELECT K_LOGIN, NAME_PERSON, ARM, TEXT FROM MY_LOG WHERE ARM = 'Смена'"),
              (test::Rows{{"5", "Сидоров", "Смена", "Выход на заставку программы"}}));
}

}  // namespace
