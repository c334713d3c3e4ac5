// The X and Z report buttons of the shift chief's sheet, on the fiscal
// register's driver object (late bound, by the member names the driver
// publishes). The shift close asks for the Z report after the shift is
// closed; nothing here changes the program's shift.

#include "core/FiscalRegister.h"
#include "core/FiscalReports.h"
#include "core/Globals.h"
#include "core/Unit_Main.h"
#include "platform/automation/object.h"

std::string FiscalXReportPassword = "00";
std::string FiscalZReportPassword = "00";

namespace {

const char* const kNoShiftText = "Программа не обнаружила открытой смены !";

void DriverFailed(automation::Object& d) {
    ui::ShowMessage("Проблемы с фискальным регистратором. Драйвер ККМ Сообщает об ошибке: \"" +
                    d.get("ECRErrorDescription").to_string() + "\"");
}

// Switches the device on and asks for its status; false (with the driver's
// message shown) when either fails.
bool EnableDevice(automation::Object& d) {
    d.put("DeviceEnabled", true);
    if (d.get("ResultCode").to_int32() != 0 || d.call("GetStatus").to_int32() != 0) {
        DriverFailed(d);
        return false;
    }
    return true;
}

// Mode 3 with report type 1 is the Z report, mode 2 with type 2 the X report.
void RunReport(bool z) {
    if (!FiscalDriver.is_object()) return;
    automation::ObjectPtr d = FiscalDriver.to_object();
    if (!d || !EnableDevice(*d)) return;
    // Cancelled through the receipt notes, so that an order whose interrupted
    // receipt goes here is given its receipt at its next close.
    if (z && !core::fiscal::SettleOpenReceipt(*d)) {
        ui::ShowMessage(
            "В кассе имеется открытый чек, попытка отменить его закончилась неудачно. Попробуйте закрыть смену "
            "воспользовавшись панелью настройки кассы !");
        return;
    }
    if (!d->get("SessionOpened").to_bool()) {
        ui::ShowMessage(kNoShiftText);
        if (z) d->put("DeviceEnabled", false);
        return;
    }
    d->put("Password", z ? FiscalZReportPassword : FiscalXReportPassword);
    d->put("Mode", z ? 3 : 2);
    bool ok = d->call("SetMode").to_int32() == 0;
    if (ok) {
        d->put("ReportType", z ? 1 : 2);
        ok = d->call("Report").to_int32() == 0;
    }
    if (!ok) {
        ui::ShowMessage(std::string("Неудачная попытка получить ") + (z ? "Z" : "X") +
                        "-отчёт, проверте наличие бумаги или попробуйте закрыть смену воспользовавшись панелью "
                        "настройки кассы !");
        return;
    }
    if (z) d->put("DeviceEnabled", false);
}

}  // namespace

void TForm_Main::Btn_XClick(ui::Object&) { RunReport(false); }
void TForm_Main::Btn_ZClick(ui::Object&) { RunReport(true); }
