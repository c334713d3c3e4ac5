// The X and Z reports of the chief's sheet on the fiscal register simulator,
// and the Z report the shift close offers.

#include <cstdlib>
#include <fstream>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "printing/Unit_MyPrint.h"
#include "tests/support/program_test.h"
#include "tests/support/simulated_register.h"

namespace {

using automation::ObjectPtr;

// Compared whole with the message box, so this text must match the program's character for
// character. Both the X and the Z button give it when the register has no open shift.
const char* const kNoSessionText = "Программа не обнаружила открытой смены !";
const char* const kZQuestion = "Выдать Z-отчёт (закрытие смены на кассовом аппарате) ???";

class FiscalReports : public test::ProgramTest, protected test::SimulatedRegister {
protected:
    FiscalReports() : ProgramTest(Start::Sheets) {}

    // A sale on the register, which opens its own shift; with `leaveOpen` the
    // receipt is not closed.
    void Sell(bool leaveOpen = false) {
        driver_->put("DeviceEnabled", true);
        driver_->put("Mode", 1);
        // A failed ASSERT here leaves only Sell; the calling test runs on, with the failure
        // recorded.
        ASSERT_EQ(driver_->call("NewDocument").to_int32(), 0);
        driver_->put("Name", "Чай");
        driver_->put("Price", 50.0);
        // Two at 50.00 make the 100.00 that the X report test looks for in the journal.
        driver_->put("Quantity", 2.0);
        ASSERT_EQ(driver_->call("Registration").to_int32(), 0);
        // Leaving early also skips the last line, so the device stays enabled along with the open
        // receipt.
        if (leaveOpen) return;
        driver_->put("TypeClose", 0);
        ASSERT_EQ(driver_->call("CloseCheck").to_int32(), 0);
        // The device is off again after a complete sale, so a test that finds it on after a report
        // sees the button's doing.
        driver_->put("DeviceEnabled", false);
    }
    std::string Journal() const {
        // The file is read afresh on each call, so a check sees what has been written up to then.
        // If it can't be opened the result is an empty string, and Has finds nothing.
        std::ifstream in(journal_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Has(const std::string& piece) const { return Journal().find(piece) != std::string::npos; }
};

TEST_F(FiscalReports, ReportsOnAnOpenRegisterShift) {
    Sell();
    Form_Main->Btn_X.Click();
    EXPECT_TRUE(Has("X-ОТЧЁТ СМЕНА 1: ЧЕКОВ 1, ПРОДАЖИ 100.00"));
    // The X report leaves the device on and the register's shift open.
    EXPECT_TRUE(driver_->get("DeviceEnabled").to_bool());
    EXPECT_TRUE(driver_->get("SessionOpened").to_bool());

    // This relies on the X report having left the shift open: both reports carry number 1 from a
    // single sale.
    Form_Main->Btn_Z.Click();
    EXPECT_TRUE(Has("Z-ОТЧЁТ СМЕНА 1"));
    EXPECT_TRUE(Has("СМЕНА 1 ЗАКРЫТА"));
    EXPECT_FALSE(driver_->get("DeviceEnabled").to_bool());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FiscalReports, TheZReportCancelsAReceiptLeftOpen) {
    Sell(true);
    Form_Main->Btn_Z.Click();
    const std::string j = Journal();
    EXPECT_NE(j.find("АННУЛИРОВАН"), std::string::npos);
    EXPECT_LT(j.find("АННУЛИРОВАН"), j.find("Z-ОТЧЁТ"));
}

TEST_F(FiscalReports, FailuresHaveTheirOwnMessages) {
    struct Case {
        const char* name;
        // With `sell` a sale opens the register's shift first; `z` picks Btn_Z, otherwise Btn_X is
        // clicked.
        bool sell, z;
        const char* failing;  // member made to fail
        std::string message;
    };
    const std::string driverError =
        "Проблемы с фискальным регистратором. Драйвер ККМ Сообщает об ошибке: \"Нет связи с устройством\"";
    const std::vector<Case> cases = {
        {"Z without a register shift", false, true, nullptr, kNoSessionText},
        {"X without a register shift", false, false, nullptr, kNoSessionText},
        {"status query", true, true, "GetStatus", driverError},
        {"Z report", true, true, "Report",
         "Неудачная попытка получить Z-отчёт, проверте наличие бумаги или попробуйте закрыть смену воспользовавшись "
         "панелью настройки кассы !"},
        {"X report", true, false, "SetMode",
         "Неудачная попытка получить X-отчёт, проверте наличие бумаги или попробуйте закрыть смену воспользовавшись "
         "панелью настройки кассы !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver_->call("SimClearFailures");
        if (c.sell) Sell();
        // Armed after the sale, so that the failure strikes the report and not the sale preparing
        // it.
        if (c.failing) driver_->call("SimFailAt", c.failing, 0, -1, "Нет связи с устройством");
        host().clearMessageBoxes();
        (c.z ? Form_Main->Btn_Z : Form_Main->Btn_X).Click();
        EXPECT_EQ(Messages(), (std::vector<std::string>{c.message}));
        // The clean-up below calls SetMode and Report, which some cases have just made fail, so
        // the failure must go first.
        driver_->call("SimClearFailures");
        // Leave the register without a shift for the next case.
        driver_->put("DeviceEnabled", true);
        if (driver_->get("SessionOpened").to_bool()) {
            driver_->put("Mode", 3);
            driver_->call("SetMode");
            driver_->put("ReportType", 1);
            driver_->call("Report");
        }
    }
}

TEST_F(FiscalReports, TheShiftCloseOffersTheZReportOnlyWithTheRegisterInUse) {
    Form_MyPrint->RG_FR.ItemIndex(1);
    // The order matters to the register: declining in the first pass leaves its shift open, the
    // second pass sells into that same shift, and the accepted Z report closes it.
    for (bool z : {false, true}) {
        SCOPED_TRACE(z ? "Z report" : "no Z report");
        exec("DELETE FROM SMENA");
        Sell();
        const std::int64_t kod = AddShift(1);
        // Reopening the query brings in the row just added, and Locate makes it the current one
        // for the close.
        Form_Base->QSmena.Close();
        Form_Base->QSmena.Open();
        Form_Base->QSmena.Locate("KOD", db::Value(static_cast<long long>(kod)));
        host().clearMessageBoxes();
        host().answerMessageBox(ui::IDOK, "Подтвердите закрытие смены !");
        host().answerMessageBox(z ? ui::IDOK : ui::IDCANCEL, kZQuestion);
        Form_Main->BtnCloseS.Click();
        // The shift is closed whatever the answer.
        EXPECT_EQ(one("SELECT STATUS FROM SMENA WHERE KOD = " + std::to_string(kod)), "11");
        // Declined (z false) the register's shift stays open; accepted, it is closed.
        EXPECT_EQ(driver_->get("SessionOpened").to_bool(), !z);
    }
}

}  // namespace
