// The program's windows under a window manager (openbox on a virtual X
// screen of 1024 x 768), where windows get frames and title bars: the dish
// choice stands at one place each time it opens, its title bar on the
// screen, and the settings dialogs open centred over the main window, whole
// on the screen, in the program's text size. Skipped where Xvfb or openbox
// is not installed.

#include <QElapsedTimer>
#include <QTableView>

#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/Unit_ToLS.h"
#include "core/Unit_Main.h"
#include "core/Unit_Net.h"
#include "orders/Unit_Alarm.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "accounts/Unit_DLSetup.h"
#include "printing/Unit_COMport.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_PrintParam.h"
#include "printing/Unit_PrinterSelect.h"
#include "platform/ui_qt/x11.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/qt/under_window_manager.h"

namespace {

constexpr int kWidth = qttest::kScreenWidth, kHeight = qttest::kScreenHeight;
using qttest::UnderWindowManager;

// The frame and the client area of a window once the window manager has
// framed it and left it where it is, as the user sees it: read from the X
// server (Qt learns a frame later, and after a show at the place the window
// had, now and then not at all). A window whose title bar stands above the
// screen is still being put at its place by the program (it asks again
// every 0.1 s for up to 3 s), so it is waited for until its title bar is on
// the screen, 5 s at most; the window as it then stands is returned either
// way.
using Placement = uiqt::x11::Placement;
Placement Seen(QWidget* w) {
    const auto x = uiqt::x11::PlacementOf(uiqt::x11::Connection(), static_cast<xcb_window_t>(w->winId()));
    return x ? *x : Placement{};
}
Placement Settled(QWidget* w) {
    Placement last = Seen(w);
    QElapsedTimer t;
    t.start();
    int steady = 0;
    while (t.elapsed() < 5000 && steady < 5) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(20);
        const Placement now = Seen(w);
        const bool titleOnScreen = now.frame.top() >= 0 && now.client.top() > now.frame.top();
        steady = now.framed() && titleOnScreen && now.frame == last.frame && now.client == last.client ? steady + 1
                                                                                                       : 0;
        last = now;
    }
    return last;
}

std::string Text(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

TEST_F(UnderWindowManager, TheDishChoiceOpensAtOnePlaceWithItsTitleBarOnTheScreen) {
    TForm_Zakaz& z = *Form_Zakaz;
    TForm_Vibor& v = *Form_Vibor;
    std::vector<Placement> seen;
    whenModal(z, [&] {
        for (int round = 0; round < 2; ++round)
            openModal(z.Btn_Add, v, [&] {
                seen.push_back(Settled(widget(v)));
                click(v.BtnExit);
            });
        click(z.BtnExit);
    });
    openModal(Form_Main->Btn_NewZak, *Form_NewZakaz, [&] { click(Form_NewZakaz->BitBtn1); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(Text(seen[1].frame), Text(seen[0].frame)) << "the second show moved the window";
    EXPECT_EQ(Text(seen[1].client), Text(seen[0].client));
    for (const Placement& p : seen) {
        // Its title bar from the top edge of the screen, its client area
        // whole on the screen (as wide as the screen, only the frame's
        // border may pass its sides), centred across.
        EXPECT_EQ(p.frame.top(), 0) << Text(p.frame);
        EXPECT_GT(p.client.top(), p.frame.top()) << "no title bar above " << Text(p.client);
        EXPECT_GE(p.client.left(), 0) << Text(p.client);
        EXPECT_LE(p.client.left() + p.client.width(), kWidth) << Text(p.client);
        EXPECT_LE(p.frame.top() + p.frame.height(), kHeight) << Text(p.frame);
        EXPECT_LE(std::abs(p.frame.center().x() - kWidth / 2), 2) << Text(p.frame);
    }
}

// The dialogs a cashier or an administrator opens from the settings and
// the order: centred over the main window (the connection window on the
// screen), whole on the screen, written as large as the main window.
TEST_F(UnderWindowManager, TheSettingsDialogsOpenCentredInTheProgramsTextSize) {
    const int normalPixels = qttest::TextPixels(widget(*Form_Main));
    const QRect main = Settled(widget(*Form_Main)).frame;
    const struct {
        ui::Form* form;
        bool onScreen;  // centred on the screen rather than over the main window
    } dialogs[] = {
        {Form_MyPrint, false}, {Form_VariantsPrint, false}, {Form_PrintParam, false}, {Form_PrinterSelect, false},
        {Form_COMport, false}, {Form_ToLS, false},          {Form_Alarm, false},      {Form_DLSetup, false},
        {Form_Net, true},
    };
    for (const auto& d : dialogs) {
        ui::Form& f = *d.form;
        f.Show();
        const Placement p = Settled(widget(f));
        const std::string at = f.Name() + " " + Text(p.frame);
        EXPECT_GE(qttest::TextPixels(widget(f)), normalPixels) << f.Name() << " writes smaller than the program";
        EXPECT_GE(p.frame.left(), 0) << at;
        EXPECT_GE(p.frame.top(), 0) << at;
        EXPECT_LE(p.frame.left() + p.frame.width(), kWidth) << at;
        EXPECT_LE(p.frame.top() + p.frame.height(), kHeight) << at;
        const QPoint centre = d.onScreen ? QPoint(kWidth / 2, (kHeight - ui::TitleBarHeight) / 2) : main.center();
        // The prologue centres by the client sizes: a title bar's height apart at most.
        EXPECT_LE(std::abs(p.frame.center().x() - centre.x()), 2) << at;
        EXPECT_LE(std::abs(p.frame.center().y() - centre.y()), ui::TitleBarHeight) << at;
        f.Hide();
    }
}

}  // namespace
