// The program started on the Qt host offscreen in a program folder that
// cannot be written and holds no Net.txt: what the user reads in the boxes,
// and what the main window lets them reach before anybody logged in.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Main.h"
#include "core/Unit_Net.h"
#include "platform/shell/files.h"
#include "platform/ui_qt/widgets.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/program.h"

namespace {

// A text a Russian user reads: once the files it names (quoted paths in
// the program's folder) are taken out, no Latin word is left in it.
bool readsRussian(const std::string& text, const std::string& folder) {
    std::string rest = text;
    for (auto at = rest.find(folder); at != std::string::npos; at = rest.find(folder)) {
        auto end = rest.find_first_of("\" ", at);
        rest.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return !std::regex_search(rest, std::regex("[A-Za-z]{2,}"));
}

TEST(StartupQt, AnUnwritableProgramFolderSpeaksRussianAndOpensNoSheet) {
    QApplication& qapp = qttest::qtApplication();
    (void)qapp;
    test::ProgramHome home;
    // The program folder's path runs through a regular file: nothing can be
    // made in it, by root neither, and it holds no Net.txt.
    std::filesystem::remove_all(home.Path());
    shell::write_file_atomic(home.Path(), "");

    uiqt::QtHost host{qttest::g_argc, qttest::g_argv};
    ui::Application app{host};
    std::vector<std::string> texts;
    // Every box is read and answered as it comes; a connection window
    // offered meanwhile is cancelled.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts.push_back(box->text().toStdString());
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
            else box->done(QMessageBox::Cancel);
            return;
        }
        const auto modal = app.modalForms();
        if (!modal.empty() && modal.back()->ModalResult() == ui::mrNone) modal.back()->ModalResult(ui::mrCancel);
    });
    answer.start(20);
    ASSERT_EQ(core::startup::StartProgram(app), core::startup::Start::Started);
    answer.stop();

    EXPECT_FALSE(texts.empty()) << "nothing said why the program cannot work";
    for (const std::string& t : texts)
        EXPECT_TRUE(readsRussian(t, home.Path().string())) << t;

    // What the main window shows: the splash sheet and no tab to any other.
    TForm_Main& m = *Form_Main;
    m.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.widgetOf(m), 5000));
    auto* pages = dynamic_cast<uiqt::PagesWidget*>(host.widgetOf(m.PageControl1));
    ASSERT_NE(pages, nullptr);
    std::vector<std::string> tabs;
    for (int i = 0; i < pages->tabs->count(); ++i)
        if (pages->tabs->isTabVisible(i)) tabs.push_back(pages->tabs->tabText(i).toStdString());
    EXPECT_EQ(tabs, std::vector<std::string>{}) << "sheets reachable without a login";
    EXPECT_EQ(m.PageControl1.ActivePage(), &m.Sheet_Hello);
    for (ui::TabSheet* s : {&m.Sheet_Smena, &m.Sheet_Boss, &m.Sheet_LS, &m.Sheet_Zakaz, &m.Sheet_Setup, &m.Sheet_Log})
        EXPECT_FALSE(s->Enabled()) << s->Caption() << " is open without a login";
    EXPECT_FALSE(DataReady);
    EXPECT_EQ(CurrentUserKod, 0);
    m.Hide();
}

}  // namespace
