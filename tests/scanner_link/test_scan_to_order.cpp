// The whole road of a barcode: a serial scanner configured in the driver
// library on a pseudo-terminal, the code written by the device, the driver's
// DataEvent, the scanner window's acknowledgement and refresh, the router,
// and one portion of the dish in the open order.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Unit_Base.h"
#include "orders/Unit_Zakaz.h"
#include "platform/automation/classes.h"
#include "platform/automation/pump.h"
#include "scanner_link/fmuMain.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/platform/serial/test_support.h"

namespace {

// COM3 a pseudo-terminal, and the driver library registered in the
// program's own settings tree, before the program starts and creates the
// driver's control.
struct DriverOnAPty {
    DriverOnAPty() { ::setenv("VORLANTO_COM3", pty.slave().c_str(), 1); }
    ~DriverOnAPty() { ::unsetenv("VORLANTO_COM3"); }
    PtyPair pty;
};

struct ScanToOrder : DriverOnAPty, test::OrderWindowTest {
    ScanToOrder() : OrderWindowTest([](test::ProgramHome&) { automation::register_server(LOMVEX_PATH); }) {}
};

TEST_F(ScanToOrder, ABarcodeFromASerialScannerAddsTheDishToTheOpenOrder) {
    ASSERT_NE(fmMain->Scaner(), nullptr) << "the driver's control";
    TScanerX& scaner = *fmMain->Scaner();
    scaner.SetPortNumber(3);
    scaner.SetDeviceEnabled(true);
    const auto tea = [&] { return one("SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + std::to_string(Order()) +
                                      " AND NAME_BLUDO = 'Чай'"); };
    const std::string before = tea();
    Load();
    host().expectModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
        ASSERT_TRUE(z.Btn_Add.Enabled());
        pty.write("22\r");
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (fmMain->Answer.Text() != "22" && std::chrono::steady_clock::now() < limit) {
            automation::wait_messages(std::chrono::milliseconds(20));
            automation::process_messages();
        }
        // The event arrived, was acknowledged to the device and taken off the queue.
        EXPECT_EQ(fmMain->Answer.Text(), "22");
        EXPECT_EQ(pty.read(2), "\r\n");
        EXPECT_EQ(scaner.GetDataCount(), 0);
        // The scanner window's next tick routes it.
        host().advance(1000);
        EXPECT_EQ(std::stoi(tea()), std::stoi(before) + 1);
        host().advance(3000);
        EXPECT_EQ(std::stoi(tea()), std::stoi(before) + 1) << "routed once";
        z.ModalResult(ui::mrCancel);
    });
    Form_Zakaz->ShowModal();
}

}  // namespace
