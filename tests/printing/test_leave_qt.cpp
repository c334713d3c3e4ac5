// The printing and accounts windows that a user opens from the main window
// are left the way a user tries first: a click on their exit button, or
// Escape. Each is shown modally on the Qt host offscreen, as the program
// shows it, and answered from inside its modal loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <string>

#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_LS.h"
#include "accounts/Unit_LSSmena.h"
#include "printing/Unit_ExpImp.h"
#include "printing/Unit_HelpLabel.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Print.h"
#include "printing/Unit_PrintHelp.h"
#include "printing/Unit_PrintTurn.h"
#include "printing/Unit_SetupLabel.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/platform/ui_qt/qt_program.h"
#include "tests/platform/ui_qt/smoke.h"

namespace {

// Shows `form` modally and runs `answer` once its window is the active
// modal one; the modal result, or -1 when the window never came up.
int ShowAndAnswer(uiqt::QtHost& host, ui::Form& form, const std::function<void()>& answer) {
    bool answered = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = host.widgetOf(form);
        if (!qttest::waitFor([&] {
                return form.modal() && QApplication::activeModalWidget() == w;
            }))
            return;
        answered = true;
        answer();
    });
    const int result = form.ShowModal();
    return answered ? result : -1;
}

TEST(LeaveQt, EveryWindowClosesByItsExitButtonAndByEscape) {
    qttest::QtProgram p;
    ASSERT_EQ(p.started, core::startup::Start::Started);
    // A window that does not close is cancelled by the watchdog, and the
    // test fails on it instead of hanging.
    qttest::Watchdog watchdog(p.app, 5000);
    struct Case {
        ui::Form* form;
        ui::Button* exit;
        int result;
    };
    const Case cases[] = {
        {Form_Itogi, &Form_Itogi->BtnExit, ui::mrCancel},
        {Form_LS, &Form_LS->Btn_Exit, ui::mrCancel},
        {Form_LSSmena, &Form_LSSmena->BtnExit, ui::mrCancel},
        {Form_VariantsPrint, &Form_VariantsPrint->BtnExit, ui::mrOk},
        {Form_MyPrint, &Form_MyPrint->BtnCancel, ui::mrCancel},
        {Form_Print, &Form_Print->BtnExit, ui::mrCancel},
        {Form_ExpImp, &Form_ExpImp->Btn_Exit, ui::mrOk},
        {Form_PrintTurn, &Form_PrintTurn->BitBtn3, ui::mrOk},
        {Form_HelpLabel, &Form_HelpLabel->BtnClose, ui::mrCancel},
        {Form_PrintHelp, &Form_PrintHelp->BtnClose, ui::mrCancel},
        {Form_SetupLabel, &Form_SetupLabel->BtnClose, ui::mrCancel},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.form->Name());
        ASSERT_FALSE(k.exit->Caption().empty());
        const int clicked = ShowAndAnswer(p.host, *k.form, [&] {
            QWidget* b = p.host.widgetOf(*k.exit);
            ASSERT_NE(b, nullptr);
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        });
        EXPECT_EQ(clicked, k.result) << "by " << k.exit->Caption();
        EXPECT_FALSE(k.form->Visible());

        const int escaped = ShowAndAnswer(p.host, *k.form, [&] {
            // A window shown again is not always made the active one
            // offscreen; the key then goes to the window itself.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : p.host.widgetOf(*k.form), Qt::Key_Escape);
        });
        EXPECT_EQ(escaped, k.result) << "by Escape";
        EXPECT_FALSE(k.form->Visible());
    }
    EXPECT_EQ(watchdog.answered(), std::vector<std::string>{});
}

}  // namespace
