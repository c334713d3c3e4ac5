// A report shown in the office (LibreOffice on the virtual screen) from the
// shift totals' print dialog, under a window manager: the dialog closes
// once the report shows and "Итоги смен" stays open under it, and the
// report is the window in front and active all the while, not the program's
// window the dialog was opened from. The program is busy while it makes
// the report (its progress window shows and goes): the focus changes of
// that time reach it only afterwards. Closed in the office without saving,
// the report leaves no window of the office over the program.

#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>

#include <csignal>
#include <string>

#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"
#include "core/Unit_Base.h"
#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/qt/under_window_manager.h"
#include "tests/platform/office/office_test_support.h"

namespace {

using qttest::Screen;

class ReportInFront : public qttest::UnderWindowManager {
protected:
    office_test::TempDir dir;
    office::LaunchOptions launch;

    void SetUp() override {
        UnderWindowManager::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A paid order of the shift, which the report sums.
        db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_SMENA_CLOSE, KOD_PERSON, STATUS, NUMBER_ZAKAZ, DATE_OPEN,"
                " TIME_OPEN, DATE_CLOSE, TIME_CLOSE, SUMMA, NEW_SUMMA) VALUES (GEN_ID(MY_GEN, 1), " +
                std::to_string(shift) + ", " + std::to_string(shift) + ", " + std::to_string(admin) +
                ", 3, 1, CURRENT_DATE, '12:00:00', CURRENT_DATE, '12:30:00', 240.5, 240.5)");
        db.exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO_MEROV, NAME_BLUDO, NAME_GROUP, NAME_PARTNER, PERCENT,"
                " ENABLE_PERCENT, CENA, KOLVO) VALUES ((SELECT MAX(KOD) FROM ZAKAZ), 0, 'Борщ', 'Горячее', 'Кухня',"
                " 0, 0, 120.25, 2)");
        Form_Base->QSmenaOpen.Close();
        Form_Base->QSmenaOpen.Open();
        // The office of a workstation: on the screen, in Russian.
        launch.profile_dir = dir.file("profile");
        launch.display = office::LaunchOptions::Display::Windowed;
        launch.start_timeout_ms = 180000;
        office::configure(launch);
        office::register_office_classes();
        Form_VariantsPrint->RadioGroup1.ItemIndex(0);
    }
    void TearDown() override {
        // The report stays open with its office when the program lets it
        // go: this office is the test's own, ended with its sockets.
        office::stop_libreoffice();
        const auto left = office_test::SofficeWith(launch.profile_dir);
        const auto sockets = office_test::OfficeSocketsOf(left);
        for (pid_t pid : left) ::kill(pid, SIGKILL);
        for (int i = 0; i < 100 && !office_test::SofficeWith(launch.profile_dir).empty(); ++i) QTest::qWait(50);
        office_test::RemoveDeadOfficeSockets(sockets);
    }
    void Pick(ui::RadioGroup& g, const char* item) {
        for (QRadioButton* b : widget(g)->findChildren<QRadioButton*>())
            if (b->text().remove(QLatin1Char('&')) == QString::fromUtf8(item)) {
                clickAt(b, QPoint(8, b->height() / 2), item);
                return;
            }
        ADD_FAILURE() << g.Name() << " has no item " << item;
    }
    // The stacking, bottom to top, and the active window, for a failure.
    static std::string Windows() {
        std::string out;
        for (const auto& c : Screen().stacking()) out += "\n  " + c.wmClass + ": " + c.title;
        return out + "\n  active: " + std::to_string(Screen().active());
    }
    // The office's window is on top and the window manager's active one.
    static bool OfficeInFront() {
        const auto stack = Screen().stacking();
        return !stack.empty() && stack.back().window == Screen().active() &&
               stack.back().wmClass.find("office") != std::string::npos;
    }
    // The program's window `w` is on top and the active one.
    static bool ProgramInFront(QWidget* w) {
        for (int i = 0; i < 100; ++i, QTest::qWait(50)) {
            const auto stack = Screen().stacking();
            if (!stack.empty() && stack.back().window == w->winId() && Screen().active() == w->winId()) return true;
        }
        return false;
    }
    // The text of the report's sheet as the office shows it, copied as a
    // user copies it (select all, copy) and read from the clipboard. A copy
    // that brought nothing is made again, as a user would, up to 10 s.
    static std::string ShownSheet() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        QString text;
        for (int copy = 0; copy < 10 && text.isEmpty(); ++copy) {
            Screen().pressKeys({kControl, 'a'});
            Screen().pressKeys({kControl, 'c'});
            for (int i = 0; i < 20 && (text = clipboard->text()).isEmpty(); ++i) QTest::qWait(50);
        }
        return text.toStdString();
    }
    // Closes the document in the office (Ctrl+W, as "Закрыть" of its "Файл"
    // menu) and answers the office's question "Сохранить документ?" with
    // "Не сохранять" (its button after the focused "Сохранить").
    static void CloseWithoutSaving() {
        Screen().pressKeys({kControl, 'w'});
        auto asked = [] {
            const auto stack = Screen().stacking();
            return !stack.empty() && stack.back().window == Screen().active() &&
                   stack.back().title == "Сохранить документ?";
        };
        int i = 0;
        for (; i < 200 && !asked(); ++i) QTest::qWait(50);
        ASSERT_LT(i, 200) << "the office asked nothing:" << Windows();
        Screen().pressKeys({kTab});
        Screen().pressKeys({' '});
    }
    // The office's windows still on the screen once its last one went (a
    // moment more for one that would come after).
    static std::string OfficeWindowsLeft() {
        auto office = [] {
            std::string out;
            for (const auto& c : Screen().stacking())
                if (c.wmClass.find("office") != std::string::npos) out += "\n  " + c.wmClass + ": " + c.title;
            return out;
        };
        for (int i = 0; i < 200 && !office().empty(); ++i) QTest::qWait(50);
        QTest::qWait(1500);
        return office();
    }
    static constexpr unsigned kControl = 0xffe3, kTab = 0xff09;
};

// Three times in a row, as a user: "Итоги смен" opened from the main
// window, the report asked for, read in the office (its sums as money in
// Russian) and closed there without saving. Each time the report is in
// front and active while it stays open, and once closed no window of the
// office is left over the program, whose "Итоги смен" is in front again.
TEST_F(ReportInFront, TheSalesByWaiterStayInFrontOfTheShiftTotalsUntilClosedThreeTimesInARow) {
    TForm_Itogi& totals = *Form_Itogi;
    TForm_ItogiPrint& print = *Form_ItogiPrint;
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Boss);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("report " + std::to_string(round));
        std::string seen, sheet, left;
        openModal(Form_Main->BtnItogiS, totals, [&] {
            openModal(totals.BtnPrint, print, [&] {
                Pick(print.RadioGroup2, "Суммы продаж по официантам");
                Pick(print.RadioGroup1, "Данные за все смены.");
                // Makes the report in the office and closes the dialog.
                click(print.BtnOK);
            });
            // "Итоги смен" open again under the report: the report in
            // front, the active window, and staying so.
            int i = 0;
            for (; i < 200 && !OfficeInFront(); ++i) QTest::qWait(50);
            if (i == 200) seen = "never in front:" + Windows();
            for (int k = 0; seen.empty() && k < 60; ++k) {
                QTest::qWait(50);
                if (!OfficeInFront()) seen = "in front, then behind:" + Windows();
            }
            EXPECT_TRUE(totals.Visible());
            if (seen.empty()) {
                sheet = ShownSheet();
                CloseWithoutSaving();
                left = OfficeWindowsLeft();
                EXPECT_TRUE(ProgramInFront(widget(totals))) << "after the report closed:" << Windows();
            }
            click(totals.BtnExit);
        });
        EXPECT_EQ(seen, "");
        EXPECT_EQ(left, "") << "office windows left over the program";
        // The waiter's sum of the paid order, as the office shows it.
        EXPECT_NE(sheet.find("240,5"), std::string::npos) << sheet;
        EXPECT_EQ(sheet.find("240.5"), std::string::npos) << sheet;
    }
}

}  // namespace
