// The equipment search over four pseudo-terminals (COM1 to COM4; the other
// ports do not exist), with the headless host answering the dialog.
#include "platform/automation/object.h"
#include "platform/serial/port.h"
#include "platform/ui/headless.h"
#include "scanner_driver/fmuFind.h"
#include "scanner_driver/oleMain.h"
#include "scanner_driver/untSerialDevice.h"
#include "tests/platform/registry/scoped_config_home.h"
#include "tests/platform/serial/test_support.h"
#include "tests/scanner_driver/driver_support.h"
#include "tests/scanner_driver/com_ports.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

using namespace lomvex;
using lomvex_test::PumpUntil;

namespace {

// Inside its parent and apart from its siblings: every shown control, down
// through the groups.
void ExpectLaidOut(ui::Control& parent) {
    // Hidden controls are dropped before any check, and the recursion does not enter them either.
    // Rows scrolled out of a list may therefore keep whatever position they have without failing
    // the test.
    std::vector<ui::Control*> shown;
    for (ui::Control* c : parent.Controls())
        if (c->Visible()) shown.push_back(c);
    const ui::Rect client = parent.clientRect();
    for (ui::Control* c : shown) {
        const ui::Rect r = c->BoundsRect();
        EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right && r.bottom <= client.bottom)
            << c->Name() << " outside " << parent.Name();
        for (ui::Control* d : shown) {
            if (d == c) continue;
            const ui::Rect q = d->BoundsRect();
            // The intersection must have both a width and a height to count, and the strict
            // comparison lets controls touch. One ending at right 100 beside one starting at left
            // 100 gives 100 > 100, which is false.
            EXPECT_FALSE(std::min(r.right, q.right) > std::max(r.left, q.left) &&
                         std::min(r.bottom, q.bottom) > std::max(r.top, q.top))
                << c->Name() << " on " << d->Name();
        }
        ExpectLaidOut(*c);
    }
}

// The constructor, not SetUp, builds the scene, so a derived bench can pass a port count down.
// Members are constructed in the order declared and before the constructor body, so the host is
// there for the application and the pseudo-terminals are there for the port list.
struct FindBench : ::testing::Test {
    explicit FindBench(int extraPorts = 0) {
        InstallDeviceClasses();
        std::vector<std::string> devices;
        for (const PtyPair& p : pty) devices.push_back(p.slave());
        for (int i = 0; i < extraPorts; ++i) {
            extra.push_back(std::make_unique<PtyPair>());
            devices.push_back(extra.back()->slave());
        }
        // The position in the list decides the port number: pty[0] to pty[3] become COM1 to COM4,
        // and extra[0] becomes COM5.
        ports = std::make_unique<lomvex_test::ScopedComPorts>(devices);
        host.autoAnswerOk(true);
        control = automation::make_object<TRekonvel>();
        driver = static_cast<TRekonvel*>(control.get());
        // Device 1 on COM1 and device 2 on COM2, both enabled; device 1 current.
        driver->Set_PortNumber(1);
        driver->Set_DeviceEnabled(true);
        // The setters act on the current device, and AddDevice makes the new one current. That is
        // why the next two calls configure device 2 and the index has to be put back to 0 at the
        // end.
        driver->AddDevice();
        driver->Set_PortNumber(2);
        driver->Set_DeviceEnabled(true);
        driver->Set_CurrentDeviceIndex(0);
    }
    // The control goes in the destructor body, before any member is destroyed, so the driver lets
    // go of its ports while the pseudo-terminals, the port names and the window host still exist.
    ~FindBench() override { control.reset(); }
    TScanerDevice& Device(int i) { return driver->GetScaner().Devices().GetDevice(i); }
    bool Enabled(int i) { return Device(i).GetEnabled() && Device(i).IsOpen(); }

    vorlanto_test::ScopedConfigHome home;
    ui::HeadlessHost host;
    ui::Application app{host};
    std::array<PtyPair, 4> pty;
    std::vector<std::unique_ptr<PtyPair>> extra;   // COM5 on, when a test asks for more ports
    std::unique_ptr<lomvex_test::ScopedComPorts> ports;
    automation::ObjectPtr control;
    TRekonvel* driver = nullptr;
};

TEST_F(FindBench, OkStoresTheSettingsAndEveryDeviceComesBack) {
    // The lambda runs inside the FindDevice call further down, while the dialog is up. Both
    // devices read as disabled there because the search holds their ports itself, and that is how
    // all four ports get a row.
    host.expectModal<TfmFind>([&](TfmFind& f) {
        EXPECT_EQ(f.Caption(), "Поиск оборудования");
        EXPECT_FALSE(Device(0).GetEnabled());
        EXPECT_FALSE(Device(1).GetEnabled());
        ASSERT_EQ(f.Rows().size(), 4u);
        for (const auto& r : f.Rows()) EXPECT_TRUE(r.Check->Checked());
        EXPECT_EQ(f.Rows()[2].Check->Caption(), "COM3");
        EXPECT_EQ(f.cbBaudRate.Items()[f.cbBaudRate.ItemIndex()], "9600");
        EXPECT_EQ(f.cbDataBits.Items()[f.cbDataBits.ItemIndex()], "8 бит");
        EXPECT_EQ(f.cbParity.Items()[f.cbParity.ItemIndex()], "Нет");

        pty[2].write("ABC\r");
        ASSERT_TRUE(PumpUntil([&] { return f.Rows()[2].Text == "ABC#0D"; }));
        EXPECT_EQ(f.Rows()[2].Data->Text(), "ABC#0D");
        EXPECT_EQ(f.edtData.Text(), "ABC#0D");
        // No terminator follows this byte, so the row must show data as it comes: "ABC#0D" plus
        // "D" becomes "ABC#0DD".
        pty[2].write("D");
        ASSERT_TRUE(PumpUntil([&] { return f.Rows()[2].Text == "ABC#0DD"; })) << "unframed, appended";

        // Unchecked, the row's port is free for others; checked, it is the search's again.
        host.click(*f.Rows()[3].Check);
        // The open succeeds only because the row is unchecked. The probe has to close before the
        // next click, or the search could not take the port back.
        serial::Port probe;
        probe.open(pty[3].slave());
        probe.close();
        host.click(*f.Rows()[3].Check);
        EXPECT_THROW(probe.open(pty[3].slave()), serial::Error);

        app.guarded([&] { f.cbBaudRate.userSelect(7); });   // "19200"
        // The position in the list is not the stored value: entry 7 is stored as 10, and entry 0
        // of the data bits list as 3.
        EXPECT_EQ(f.Params().BaudRate, 10);
        // Pseudo-terminals carry 8 data bits only: the ports say so, the choice stands.
        app.guarded([&] { f.cbDataBits.userSelect(0); });   // "7 бит"
        EXPECT_EQ(f.Params().DataBits, 3);
        // One box for the whole selection although four rows are checked, and none for the change
        // to 19200 before it.
        ASSERT_EQ(host.messageBoxes().size(), 1u);
        EXPECT_NE(host.lastMessageBox().text.find("не поддерживает настройки 19200 7N1"), std::string::npos)
            << host.lastMessageBox().text;

        host.click(f.btnClear);
        EXPECT_EQ(f.Rows()[2].Text, "");
        EXPECT_EQ(f.edtData.Text(), "");
        host.click(f.btnOK);
    });
    // Device 1 cannot run 7 bits on its pseudo-terminal: it stays off and
    // says so, device 2 comes back all the same.
    try {
        // OK stores the settings before the devices are enabled again, so the error leaves
        // FindDevice with the new values already in device 1. Device 2 keeps its own settings and
        // opens.
        fmuFind::FindDevice(nullptr, *driver);
        ADD_FAILURE() << "device 1 opened with 7 data bits";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Порт \"" + pty[0].slave() + "\" не поддерживает настройки 19200 7N1");
    }
    EXPECT_EQ(driver->Get_CurrentDeviceIndex(), 0);
    EXPECT_EQ(driver->Get_BaudRate(), 10);
    EXPECT_EQ(driver->Get_DataBits(), 3);
    EXPECT_EQ(driver->Get_PortNumber(), 1) << "the port is not the search's business";
    EXPECT_FALSE(Device(0).GetEnabled());
    EXPECT_TRUE(Enabled(1));
}

TEST_F(FindBench, CancelChangesNothing) {
    // Device 2 is made current so that an index left at the first device would show.
    driver->Set_CurrentDeviceIndex(1);
    host.expectModal<TfmFind>([&](TfmFind& f) {
        app.guarded([&] { f.cbBaudRate.userSelect(4); });
        host.click(f.btnCancel);
    });
    EXPECT_FALSE(fmuFind::FindDevice(nullptr, *driver));
    EXPECT_EQ(driver->Get_CurrentDeviceIndex(), 1);
    EXPECT_EQ(driver->Get_BaudRate(), 7);
    EXPECT_TRUE(Enabled(0));
    EXPECT_TRUE(Enabled(1));
}

// A device that cannot be enabled again: the others still are, the current
// device stays current, and the failure is reported.
TEST_F(FindBench, ADeviceThatFailsAfterTheSearchIsReportedAndTheRestRestored) {
    // Declared outside the lambda so that it still holds COM2 after the dialog closes, when
    // FindDevice enables the devices again.
    serial::Port thief;
    host.expectModal<TfmFind>([&](TfmFind& f) {
        host.click(*f.Rows()[1].Check);   // COM2 off; another program takes it
        thief.open(pty[1].slave());
        host.click(f.btnOK);
    });
    try {
        fmuFind::FindDevice(nullptr, *driver);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Порт недоступен: \"" + pty[1].slave() + "\" (порт занят)");
    }
    EXPECT_TRUE(Enabled(0));
    EXPECT_FALSE(Device(1).GetEnabled());
    EXPECT_EQ(driver->Get_CurrentDeviceIndex(), 0);
}

TEST_F(FindBench, WithoutAFreePortTheDialogDoesNotShow) {
    // Both devices are switched off first because they hold COM1 and COM2, which the loop below
    // must open itself. Device 2 stays current, and the last check expects the failed search to
    // leave it so.
    driver->Set_DeviceEnabled(false);
    driver->Set_CurrentDeviceIndex(1);
    driver->Set_DeviceEnabled(false);
    std::array<serial::Port, 4> others;
    for (int i = 0; i < 4; ++i) others[i].open(pty[i].slave());
    try {
        fmuFind::FindDevice(nullptr, *driver);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Нет свободных COM-портов");
    }
    EXPECT_TRUE(host.modalLog().empty());
    EXPECT_EQ(driver->Get_CurrentDeviceIndex(), 1);
}

// A port another program holds is left out; the others are searched.
TEST_F(FindBench, APortInUseIsLeftOut) {
    serial::Port other;
    other.open(pty[2].slave());
    std::vector<int> rows;
    host.expectModal<TfmFind>([&](TfmFind& f) {
        for (const auto& r : f.Rows()) rows.push_back(r.Port);
        host.click(f.btnCancel);
    });
    EXPECT_FALSE(fmuFind::FindDevice(nullptr, *driver));
    // Rows are not numbered by position: with COM3 left out, COM4 is the third row.
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(Enabled(0));
    EXPECT_TRUE(Enabled(1));
}

// Laid out: inside the window and its group, no two controls on each other.
TEST_F(FindBench, TheDialogIsLaidOut) {
    host.expectModal<TfmFind>([&](TfmFind& f) {
        ExpectLaidOut(f);
        EXPECT_FALSE(f.sbPorts.Visible()) << "four rows need no scrolling";
        host.click(f.btnCancel);
    });
    fmuFind::FindDevice(nullptr, *driver);
}

// Ten free ports and a list of eight rows: the arrows and the wheel scroll
// it, a port that receives comes into view, and every row can be reached.
struct TenPortsBench : FindBench {
    TenPortsBench() : FindBench(6) {}
};

TEST_F(TenPortsBench, EveryPortOfALongListCanBeReached) {
    host.expectModal<TfmFind>([&](TfmFind& f) {
        ASSERT_EQ(f.Rows().size(), 10u);
        // A row counts as in view only if both its check box and its data field are visible, so a
        // row shown by half changes the string.
        auto inView = [&] {
            std::string seen;
            for (const auto& r : f.Rows())
                if (r.Check->Visible() && r.Data->Visible()) seen += std::to_string(r.Port) + " ";
            return seen;
        };
        EXPECT_TRUE(f.sbPorts.Visible());
        EXPECT_EQ(inView(), "1 2 3 4 5 6 7 8 ");
        struct Step {
            const char* what;
            std::function<void()> act;
            int top;
            const char* rows;
        };
        // Each step starts where the one before it ended, so their order matters: the top row goes
        // 0, 1, 2, 1, 2, 0, 2, 0. The largest top is 10 rows minus 8 shown, or 2, which is why the
        // second of the two presses down changes nothing.
        const Step steps[] = {
            {"one row down", [&] { f.sbPorts.userDown(); }, 1, "2 3 4 5 6 7 8 9 "},
            {"down at the end stops", [&] { f.sbPorts.userDown(), f.sbPorts.userDown(); }, 2, "3 4 5 6 7 8 9 10 "},
            {"the wheel up over a row", [&] { f.Rows()[5].Data->userMouseWheel(120, 0, 2, 2); }, 1,
             "2 3 4 5 6 7 8 9 "},
            {"the wheel down over the list", [&] { f.lvPorts.userMouseWheel(-120, 0, 2, 2); }, 2,
             "3 4 5 6 7 8 9 10 "},
            {"data on COM1 brings it back", [&] { pty[0].write("1"); }, 0, "1 2 3 4 5 6 7 8 "},
            {"data on COM10 shows its row", [&] { extra[5]->write("\r"); }, 2, "3 4 5 6 7 8 9 10 "},
            {"up at the start stops", [&] { for (int i = 0; i < 4; ++i) f.sbPorts.userUp(); }, 0,
             "1 2 3 4 5 6 7 8 "},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            s.act();
            // The data steps reach the dialog through a port, so the top row is waited for while
            // messages are processed instead of being compared at once.
            ASSERT_TRUE(PumpUntil([&] { return f.TopRow() == s.top; })) << f.TopRow();
            EXPECT_EQ(inView(), s.rows);
            ExpectLaidOut(f);
        }
        EXPECT_EQ(f.Rows()[9].Text, "#0D");
        // The presses up after the data on COM10 scrolled this row out of view again, and the
        // focus stayed with it.
        EXPECT_EQ(f.ActiveControl(), f.Rows()[9].Check) << "the row last receiving has the focus";
        host.click(f.btnCancel);
    });
    EXPECT_FALSE(fmuFind::FindDevice(nullptr, *driver));
}

}  // namespace
