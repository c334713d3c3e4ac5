// The scanner library's windows inside the real program on the Qt host
// offscreen, driven by clicks: the scanner window's properties button opens
// the library's property page, the device editor adds and renames a device,
// the about box shows the library's version; the device list is stored when
// the program ends and the scanner connection uses it after a restart; the
// page's "Поиск..." runs the equipment search over pseudo-terminals. Each
// library window passes the layout checks and is saved as a picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/Startup.h"
#include "platform/serial/port.h"
#include "platform/ui_qt/qt_host.h"
#include "scanner_link/fmuMain.h"
#include "tests/layout/layout_checks.h"
#include "tests/platform/serial/test_support.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/platform/ui_qt/qt_script.h"
#include "tests/scanner_driver/com_ports.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

// Runs `act` on a modal window of class `cls` once it shows (from inside its
// modal loop, which a click that opens it does not leave).
void WhenShown(ui::Application& app, uiqt::QtHost& host, const std::string& cls, std::function<void(ui::Form&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, &app, &host, cls, act] {
        ui::Form* f = qttest::shownModal(app, host, cls);
        if (!f) return;
        timer->stop();
        timer->deleteLater();
        act(*f);
    });
    timer->start();
}

template <class T>
T& Find(ui::Form& f, const std::string& name) {
    auto* c = dynamic_cast<T*>(f.FindComponent(name));
    if (!c) throw std::logic_error("no control " + name);
    return *c;
}

void Click(uiqt::QtHost& host, ui::Control& c) {
    QWidget* w = host.widgetOf(c);
    ASSERT_NE(w, nullptr) << c.Name();
    QTest::mouseClick(w, Qt::LeftButton);
}

// The window as a user sees it, checked and saved.
void LookAt(uiqt::QtHost& host, ui::Form& f, const std::string& picture) {
    QWidget* w = host.widgetOf(f);
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const char* dir = std::getenv("VORLANTO_TEST_TMP");
    std::filesystem::path out = std::filesystem::path(dir ? dir : "/tmp") / "screenshots";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(w->grab().save(QString::fromStdString((out / (picture + ".png")).string())));
    for (const auto& failure : layouttest::checkWindow(host, f)) ADD_FAILURE() << failure.line();
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DriverWindowsQt, PropertyPageDeviceEditorAndAboutBoxInTheProgram) {
    qttest::qtApplication();
    test::TempDatabase db;
    test::ProgramHome home;
    home.WriteNetFile(db.path());
    std::filesystem::create_symlink(LOMVEX_PATH, home.File(kDriverLibraryName));
    std::vector<std::string> shown;
    {
        uiqt::QtHost host(qttest::g_argc, qttest::g_argv);
        ui::Application app(host);
        ASSERT_EQ(core::startup::StartProgram(app), core::startup::Start::Started);
        ASSERT_NE(fmMain->Scaner(), nullptr);
        ASSERT_EQ(fmMain->Scaner()->GetDeviceCount(), 1);
        fmMain->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.widgetOf(*fmMain), 5000));

        WhenShown(app, host, "TPropertyFrame", [&](ui::Form& frame) {
            shown.push_back(frame.className());
            LookAt(host, frame, "driver-property-page");
            WhenShown(app, host, "TfmDevice", [&](ui::Form& editor) {
                shown.push_back(editor.className());
                Click(host, Find<ui::Button>(editor, "btnAdd"));
                QWidget* name = host.widgetOf(Find<ui::Edit>(editor, "edtDeviceName"));
                name->setFocus();
                QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(name, Qt::Key_Delete);
                qttest::typeText(name, QString::fromUtf8("Кухня"));
                QApplication::processEvents();
                LookAt(host, editor, "driver-device-editor");
                Click(host, Find<ui::Button>(editor, "btnClose"));
            });
            Click(host, Find<ui::Button>(frame, "btnDevices"));
            // The second device on COM 2: the port list by its keys.
            auto* port = qobject_cast<QComboBox*>(host.widgetOf(Find<ui::ComboBox>(frame, "cbPortNumber")));
            ASSERT_NE(port, nullptr);
            port->setFocus();
            QTest::keyClick(port, Qt::Key_Down);
            QApplication::processEvents();
            WhenShown(app, host, "TfmAbout", [&](ui::Form& about) {
                shown.push_back(about.className());
                EXPECT_EQ(Find<ui::ListBox>(about, "lbVersion").Items()[0], "Версия драйвера: 5.4.3.69");
                LookAt(host, about, "driver-about-box");
                Click(host, Find<ui::Button>(about, "btnOK"));
            });
            Click(host, Find<ui::Button>(frame, "btnAbout"));
            WhenShown(app, host, "TfmParams", [&](ui::Form& params) {
                shown.push_back(params.className());
                LookAt(host, params, "driver-extra-parameters");
                Click(host, Find<ui::Button>(params, "btnCancel"));
            });
            Click(host, Find<ui::Button>(frame, "btnParams"));
            EXPECT_TRUE(Find<ui::Button>(frame, "ApplyButton").Enabled()) << "the editor reported a change";
            Click(host, Find<ui::Button>(frame, "OKButton"));
        });
        Click(host, fmMain->btnProperties);
        QApplication::processEvents();
        EXPECT_EQ(shown, (std::vector<std::string>{"TPropertyFrame", "TfmDevice", "TfmAbout", "TfmParams"}));
        EXPECT_EQ(fmMain->Scaner()->GetDeviceCount(), 2);
        EXPECT_EQ(fmMain->Scaner()->GetCurrentDeviceName(), "Кухня");
        EXPECT_EQ(fmMain->Scaner()->GetPortNumber(), 2);
    }
    // The program's end took the driver's core with it, which stored the list.
    const std::string tree = ReadAll(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "vorlanto-registry" / "HKCU.reg");
    EXPECT_NE(tree.find("Device2"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Кухня"), std::string::npos) << tree;
    {
        uiqt::QtHost host(qttest::g_argc, qttest::g_argv);
        ui::Application app(host);
        ASSERT_EQ(core::startup::StartProgram(app), core::startup::Start::Started);
        TScanerX& s = *fmMain->Scaner();
        EXPECT_EQ(s.GetDeviceCount(), 2);
        // The device test window ("Работа с ЛУ") shows the stored device.
        fmMain->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.widgetOf(*fmMain), 5000));
        bool seen = false;
        WhenShown(app, host, "TfmDevices", [&](ui::Form& d) {
            seen = true;
            EXPECT_EQ(Find<ui::Edit>(d, "edtDeviceCount").Text(), "2");
            EXPECT_EQ(Find<ui::Edit>(d, "edtDeviceName").Text(), "Кухня") << "the current device is stored too";
            EXPECT_EQ(Find<ui::Edit>(d, "edtPortNumber").Text(), "2");
            LookAt(host, d, "driver-device-test-window");
            Click(host, Find<ui::Button>(d, "btnClose"));
        });
        Click(host, fmMain->btnDevices);
        QApplication::processEvents();
        EXPECT_TRUE(seen);
        s.SetCurrentDeviceNumber(2);
        EXPECT_EQ(s.GetCurrentDeviceName(), "Кухня");
        EXPECT_EQ(s.GetPortNumber(), 2);
    }
}

// Whether another program could take the device now.
bool Free(const std::string& device) {
    serial::Port probe;
    try {
        probe.open(device);
    } catch (const serial::Error&) {
        return false;
    }
    return true;
}

// The equipment search from the property page's "Поиск...", by clicks, over
// nine pseudo-terminals as COM1 to COM9 (every other COM name points at no
// device, so no real port is opened). Devices 1 and 2 are enabled on COM1
// and COM2: the search can open those only because it switched them off.
// Each case is left by OK or Cancel, or fails when device 1 cannot take
// the chosen settings again; every device gets its state back.
TEST(DriverWindowsQt, TheEquipmentSearchByClicks) {
    qttest::qtApplication();
    std::array<PtyPair, 9> pty;
    std::vector<std::string> devices;
    for (const PtyPair& p : pty) devices.push_back(p.slave());
    lomvex_test::ScopedComPorts searchPorts(devices);
    test::TempDatabase db;
    test::ProgramHome home;
    home.WriteNetFile(db.path());
    std::filesystem::create_symlink(LOMVEX_PATH, home.File(kDriverLibraryName));
    uiqt::QtHost host(qttest::g_argc, qttest::g_argv);
    ui::Application app(host);
    ASSERT_EQ(core::startup::StartProgram(app), core::startup::Start::Started);
    TScanerX& s = *fmMain->Scaner();
    s.SetPortNumber(1);
    s.SetDeviceEnabled(true);
    s.AddDevice();
    s.SetPortNumber(2);
    s.SetDeviceEnabled(true);
    s.SetCurrentDeviceIndex(0);
    fmMain->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.widgetOf(*fmMain), 5000));
    auto enabled = [&] {
        std::vector<bool> on;
        for (int i = 0; i < 2; ++i) {
            s.SetCurrentDeviceIndex(i);
            on.push_back(s.GetDeviceEnabled());
        }
        s.SetCurrentDeviceIndex(0);
        return on;
    };

    const std::string refused = "Порт \"" + pty[0].slave() + "\" не поддерживает настройки 19200 7N1.";
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> choices;   // combo box, item
        const char* button;
        int baudRate, dataBits;
        std::vector<bool> enabled;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"OK", {{"cbBaudRate", "19200"}}, "btnOK", 10, 4, {true, true}, {}},
        {"Cancel", {{"cbBaudRate", "4800"}}, "btnCancel", 7, 4, {true, true}, {}},
        // Pseudo-terminals carry 8 data bits only: every port refuses 7 bits,
        // and so does device 1 when it is to come back.
        {"a device that cannot come back", {{"cbBaudRate", "19200"}, {"cbDataBits", "7 бит"}}, "btnOK", 10, 3,
         {false, true}, {refused, refused}},
    };
    bool looked = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Form* search = nullptr;
        std::vector<std::string> boxes;
        qttest::Script script(app);
        auto frame = [&] { return qttest::shownModal(app, host, "TPropertyFrame"); };
        script.then("the property page", frame, [&] { Click(host, Find<ui::Button>(*frame(), "btnFindDevice")); });
        script.then(
            "the search", [&] { return search = qttest::shownModal(app, host, "TfmFind"); },
            [&] {
                ui::Form& f = *search;
                EXPECT_EQ(f.Caption(), "Поиск оборудования");
                for (int n = 1; n <= 9; ++n) {
                    auto& row = Find<ui::CheckBox>(f, "chkPort" + std::to_string(n));
                    EXPECT_EQ(row.Caption(), "COM" + std::to_string(n));
                    EXPECT_TRUE(row.Checked()) << n;
                }
                EXPECT_EQ(f.FindComponent("chkPort10"), nullptr);
                EXPECT_FALSE(s.GetDeviceEnabled()) << "the current device is off during the search";
                EXPECT_EQ(Find<ui::ComboBox>(f, "cbBaudRate").Text(), "9600");
                if (!looked) LookAt(host, f, "driver-equipment-search");
                looked = true;
                pty[2].write("ABC\r");
            });
        script.then(
            "the data of COM3", [&] { return Find<ui::Edit>(*search, "edtPort3").Text() == "ABC#0D"; },
            [&] {
                ui::Form& f = *search;
                EXPECT_EQ(Find<ui::Edit>(f, "edtData").Text(), "ABC#0D");
                // COM4 unchecked is free for others, checked the search's again.
                qttest::clickMark(host, Find<ui::CheckBox>(f, "chkPort4"));
                EXPECT_TRUE(Free(pty[3].slave()));
                qttest::clickMark(host, Find<ui::CheckBox>(f, "chkPort4"));
                EXPECT_FALSE(Free(pty[3].slave()));
                // COM9 is below the eight rows in view; the lower arrow brings it up.
                QWidget* last = host.widgetOf(Find<ui::CheckBox>(f, "chkPort9"));
                EXPECT_FALSE(last && last->isVisible());
                qttest::clickArrow(host, Find<ui::Control>(f, "sbPorts"), true);
                QApplication::processEvents();
                EXPECT_TRUE(last && last->isVisible());
                Click(host, Find<ui::Button>(f, "btnClear"));
                EXPECT_EQ(Find<ui::Edit>(f, "edtPort3").Text(), "");
                EXPECT_EQ(Find<ui::Edit>(f, "edtData").Text(), "");
            });
        for (const auto& [box, item] : c.choices) {
            script.then(std::string("choose ") + item,
                        [&, box = box, item = item] { qttest::chooseItem(host, Find<ui::ComboBox>(*search, box), item); });
            // A setting the ports refuse is said at once; the choice stands.
            script.then("its message, if any", [&] { qttest::answerMessageBox(boxes); });
        }
        script.then("leave the search", [&] { Click(host, Find<ui::Button>(*search, c.button)); });
        script.then(
            "back on the page", [&] { return frame() || qttest::shownMessageBox(); },
            [&] { qttest::answerMessageBox(boxes); });
        script.then("close the page", frame, [&] { Click(host, Find<ui::Button>(*frame(), "OKButton")); });
        script.run([&] { Click(host, fmMain->btnProperties); });
        ASSERT_FALSE(script.failed());

        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(enabled(), c.enabled);
        EXPECT_EQ(s.GetCurrentDeviceIndex(), 0);
        EXPECT_EQ(s.GetBaudRate(), c.baudRate);
        EXPECT_EQ(s.GetDataBits(), c.dataBits);
        EXPECT_EQ(s.GetParity(), 0);
        EXPECT_EQ(s.GetPortNumber(), 1) << "the port is not the search's business";
        EXPECT_FALSE(Free(pty[1].slave())) << "device 2 holds COM2 again";
        EXPECT_EQ(Free(pty[0].slave()), !c.enabled[0]);
        // The next case starts from device 1 at 9600 8N1, on.
        s.SetBaudRate(7);
        s.SetDataBits(4);
        s.SetDeviceEnabled(true);
    }
}

}  // namespace
