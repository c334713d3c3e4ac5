// The shift close's refusal as the Qt host shows it, on the screens of work
// areas 768 pixels high and smaller: with as much as can block a close
// (sixty open orders, deferred payments being settled on a workstation of
// the longest name, receipt jobs of a print server of the longest name, all
// of the longest numbers), the box, its question and its buttons stay within
// the work area, the height of a window manager's title bar kept free.
//
// A screen is the offscreen platform's, fixed for a process's life: each
// one is measured by this program started again on it
// (VORLANTO_REFUSAL_SCREEN names it, QT_QPA_PLATFORM describes it).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/platform/ui_qt/qt_program.h"
#include "tests/platform/ui_qt/qt_script.h"
#include "tests/support/firebird_env.h"
#include "tests/support/test_tmp.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kScreenVar = "VORLANTO_REFUSAL_SCREEN";

struct Screen {
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.Name(); }

// ------------------------------------------------------------------ on one screen

std::string One(test::TempDatabase& db, const std::string& sql) {
    const test::Rows r = db.rows(sql);
    return r.empty() || r[0].empty() ? std::string() : r[0][0];
}

TEST(RefusalOnThisScreen, StaysWithinTheWorkArea) {
    const std::string expected = std::getenv(kScreenVar);
    qttest::QtProgram p;
    ASSERT_EQ(p.started, core::startup::Start::Started);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(std::to_string(screen.width()) + "x" + std::to_string(screen.height()), expected);
    test::TempDatabase& db = p.db;
    const std::string admin = One(db, "SELECT KOD FROM PERSON WHERE LOGIN = 'Администратор'");
    for (const char* shift : {"1001, 11, '2024-03-01'", "1002, 1, '2024-03-10'"})
        db.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV,"
                " KOLVO_ZAKAZOV, SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES (" +
                std::string(shift) + ", '09:00:00', " + admin + ", 0, 0, 0, 0, 0, 0, 0, 0)");
    // The widest letter, as long as the columns hold.
    std::string wide;
    for (int i = 0; i < 240; ++i) wide += "Ш";
    // Sixty open orders, then ten deferred payments of an earlier shift
    // being settled (the longest lines, listed first) and ten receipt jobs
    // a server took.
    db.exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 80) DO BEGIN"
            " INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, KOD_LS,"
            " KOD_SMENA_CLOSE) VALUES (5000 + :I, IIF(:I <= 60 OR :I > 70, 1002, 1001), 0, " + admin + ","
            " IIF(:I <= 60, 1, IIF(:I <= 70, 2, 3)), 1999999900 + :I, 'Стол', 0, IIF(:I > 70, 1002, NULL));"
            " IF (:I > 60 AND :I <= 70) THEN INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME,"
            " START_TIME) VALUES (5000 + :I, 'id', '" + wide + "', CURRENT_TIMESTAMP);"
            " IF (:I > 70) THEN INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER,"
            " SERVER_NAME) VALUES (9000 + :I, 20, 5000 + :I, 0, 'id', '" + wide + "');"
            " I = I + 1; END END");

    CurrentUserKod = std::stoll(admin);
    CurrentUserStatus = kStatusAdmin;
    CurrentUserFio = "Администратор";
    TForm_Main& m = *Form_Main;
    m.ShowSheets(m.SheetsOfStatus(kStatusAdmin), m.Sheet_Hello);
    m.PageControl1.ActivePage(&m.Sheet_Boss);
    m.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.host.widgetOf(m), 5000));
    m.Sheet_BossShow(m.Sheet_Boss);
    ASSERT_TRUE(Form_Base->QSmena.Locate("KOD", db::Value(1002LL)));

    const int work = screen.height() - ui::TitleBarHeight;
    std::string text;
    QRect box;
    std::vector<QRect> parts;  // the buttons and the text
    qttest::Script s(p.app);
    s.then("the refusal", [] { return qttest::shownMessageBox() != nullptr; },
           [&] {
               QMessageBox* b = qttest::shownMessageBox();
               text = b->text().toStdString();
               box = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
               for (QAbstractButton* button : b->buttons())
                   parts.emplace_back(button->mapToGlobal(QPoint(0, 0)), button->size());
               for (QLabel* l : b->findChildren<QLabel*>())
                   if (l->text() == b->text()) parts.emplace_back(l->mapToGlobal(QPoint(0, 0)), l->size());
               // A look at it: written only when VORLANTO_SHOTS names a folder.
               if (const char* dir = std::getenv("VORLANTO_SHOTS"))
                   b->grab().save(QString::fromStdString(std::string(dir) + "/shift-close-refusal-" + expected + ".png"));
               QAbstractButton* no = b->button(QMessageBox::No);
               if (!no) return ADD_FAILURE() << "no question";
               QTest::mouseClick(no, Qt::LeftButton);
           });
    s.run([&] { qttest::clickOn(p.host, m.BtnCloseS); });
    ASSERT_FALSE(s.failed());

    std::printf("screen %s: the refusal's box %dx%d at (%d, %d), work area %d high\n", expected.c_str(), box.width(),
                box.height(), box.x(), box.y(), work);
    EXPECT_NE(text.find("\nи ещё 73\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nРазобрать незавершённые чеки сейчас?"), std::string::npos) << text;
    EXPECT_LE(box.height(), work);
    EXPECT_GE(box.top(), 0);
    EXPECT_LE(box.bottom(), screen.bottom());
    ASSERT_EQ(parts.size(), 3u);  // "Да", "Нет" and the text
    for (const QRect& r : parts) {
        EXPECT_TRUE(box.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_LE(r.bottom() - box.top(), work);
    }
    EXPECT_EQ(One(db, "SELECT STATUS FROM SMENA WHERE KOD = 1002"), "1");
}

// ------------------------------------------------------------------ every screen

class ShiftCloseRefusalQt : public ::testing::TestWithParam<Screen> {};

TEST_P(ShiftCloseRefusalQt, StaysWithinTheWorkArea) {
    const Screen& screen = GetParam();
    const test::RemovedAtEnd dir(test::TestTmp() / ("refusal-" + screen.Name() + "-" + std::to_string(::getpid())));
    fs::create_directories(dir.path());
    const std::string config = (dir.path() / "screen.json").string();
    std::ofstream(config) << "{\"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": false, \"screens\": "
                             "[{\"name\": \"S\", \"x\": 0, \"y\": 0, \"width\": "
                          << screen.width << ", \"height\": " << screen.height
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
    const std::string out = (dir.path() / "out.txt").string();

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*e);
    env.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + config);
    env.push_back(std::string(kScreenVar) + "=" + screen.Name());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{self.data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, self.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    ASSERT_EQ(spawned, 0);

    // A child that hangs is ended, so the test fails instead of waiting.
    int status = 0;
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > bound) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::stringstream shown;
    shown << std::ifstream(out).rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown.str();
    const std::string said = shown.str();
    const std::size_t at = said.find("screen " + screen.Name() + ":");
    if (at != std::string::npos) std::printf("%s\n", said.substr(at, said.find('\n', at) - at).c_str());
}

INSTANTIATE_TEST_SUITE_P(Screens, ShiftCloseRefusalQt,
                         ::testing::Values(Screen{800, 600}, Screen{1024, 600}, Screen{1024, 768}, Screen{1280, 720},
                                           Screen{1366, 768}),
                         [](const ::testing::TestParamInfo<Screen>& i) { return "S" + i.param.Name(); });

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) {
    const bool onOneScreen = std::getenv(kScreenVar) != nullptr;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    test::UseTestFirebirdLockDir();
    test::UseTestRuntimeDir();
    test::UseTestConfigDir();
    ::testing::InitGoogleTest(&argc, argv);
    // The measurement on one screen runs only in a process started for it.
    std::string filter = GTEST_FLAG_GET(filter);
    if (onOneScreen)
        filter = "RefusalOnThisScreen.*";
    else
        filter += (filter.find('-') == std::string::npos ? "-" : ":") + std::string("RefusalOnThisScreen.*");
    GTEST_FLAG_SET(filter, filter);
    return RUN_ALL_TESTS();
}
