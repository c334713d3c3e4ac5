// A report shown in the office (LibreOffice on the virtual screen) from the
// shift totals' print dialog, under a window manager: the dialog closes
// once the report shows and "Итоги смен" stays open under it, and the
// report is the window in front and active all the while, not the program's
// window the dialog was opened from. The program is busy while it makes
// the report (its progress window shows and goes): the focus changes of
// that time reach it only afterwards.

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
                ", 3, 1, CURRENT_DATE, '12:00:00', CURRENT_DATE, '12:30:00', 240, 240)");
        db.exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO_MEROV, NAME_BLUDO, NAME_GROUP, NAME_PARTNER, PERCENT,"
                " ENABLE_PERCENT, CENA, KOLVO) VALUES ((SELECT MAX(KOD) FROM ZAKAZ), 0, 'Борщ', 'Горячее', 'Кухня',"
                " 0, 0, 120, 2)");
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
};

TEST_F(ReportInFront, TheSalesByWaiterStayInFrontOfTheShiftTotalsWhileTheyStayOpen) {
    TForm_Itogi& totals = *Form_Itogi;
    TForm_ItogiPrint& print = *Form_ItogiPrint;
    std::string seen;
    whenModal(totals, [&] {
        openModal(totals.BtnPrint, print, [&] {
            Pick(print.RadioGroup2, "Суммы продаж по официантам");
            Pick(print.RadioGroup1, "Данные за все смены.");
            // Makes the report in the office and closes the dialog.
            click(print.BtnOK);
        });
        // "Итоги смен" open again under the report: the report in front,
        // the active window, and staying so.
        int i = 0;
        for (; i < 200 && !OfficeInFront(); ++i) QTest::qWait(50);
        if (i == 200) seen = "never in front:" + Windows();
        for (int k = 0; seen.empty() && k < 60; ++k) {
            QTest::qWait(50);
            if (!OfficeInFront()) seen = "in front, then behind:" + Windows();
        }
        EXPECT_TRUE(totals.Visible());
        click(totals.BtnExit);
    });
    totals.ShowModal();
    EXPECT_EQ(seen, "");
}

}  // namespace
