// The scanner library's windows inside the real program on the Qt host
// offscreen, driven by clicks: the scanner window's properties button opens
// the library's property page, the device editor adds and renames a device,
// the about box shows the library's version; the device list is stored when
// the program ends and the scanner connection uses it after a restart. Each
// library window passes the layout checks and is saved as a picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/Startup.h"
#include "platform/ui_qt/qt_host.h"
#include "scanner_link/fmuMain.h"
#include "tests/layout/layout_checks.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

// The innermost modal window, when it is of that class.
ui::Form* ModalOf(ui::Application& app, const std::string& cls) {
    auto m = app.modalForms();
    return !m.empty() && m.back()->className() == cls ? m.back() : nullptr;
}

// Runs `act` on a modal window of class `cls` once it shows (from inside its
// modal loop, which a click that opens it does not leave).
void WhenShown(ui::Application& app, uiqt::QtHost& host, const std::string& cls, std::function<void(ui::Form&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, &app, &host, cls, act] {
        ui::Form* f = ModalOf(app, cls);
        if (!f || !host.widgetOf(*f) || !host.widgetOf(*f)->isVisible()) return;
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
        ASSERT_EQ(vorlanto::StartProgram(app), vorlanto::Start::Started);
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
        ASSERT_EQ(vorlanto::StartProgram(app), vorlanto::Start::Started);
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

}  // namespace
