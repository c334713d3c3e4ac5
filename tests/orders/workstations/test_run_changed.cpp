// A workstation whose run changes under it: stopped (SIGSTOP) in the middle
// of a receipt for longer than a receipt takes, it goes on and its lease's
// thread begins a new run. A shift chief at another workstation settles the
// receipt of the old run by the way out, which ends the old run's
// attachments: none of the live program's, its print workers' kept
// connections included, which carry its new run by then. Its next print job
// and its next close go through at the first try; one receipt of the order.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/database.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

// One more open order of the world's shift: `kolvo` × Салат.
std::string AddOrder(World& w, int number, int kolvo) {
    const std::string n = std::to_string(number);
    w.db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, "
              "TIME_OPEN, SUMMA, NEW_SUMMA, PERCENT) SELECT GEN_ID(MY_GEN, 1), KOD, KOD_MENU, " +
              std::to_string(w.waiter) + ", 1, " + n + ", 'Стол " + n + "', CURRENT_DATE, CURRENT_TIME, " +
              std::to_string(80 * kolvo) + ", " + std::to_string(80 * kolvo) + ", 0 FROM SMENA");
    const std::string kod = w.db.rows("SELECT KOD FROM ZAKAZ WHERE NUMBER_ZAKAZ = " + n).at(0).at(0);
    w.db.exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, CENA, KOLVO, PERCENT, ENABLE_PERCENT, "
              "STATUS) VALUES (GEN_ID(MY_GEN, 1), " + kod + ", " + std::to_string(w.setup.dishes[5]) +
              ", 'Салат', 80, " + std::to_string(kolvo) + ", 0, 0, 1)");
    w.db.exec("UPDATE SMENA SET NUMBER_ZAKAZ = " + n);
    return kod;
}

// The attachments listed that carry `run`, by number.
test::Rows TaggedWith(World& w, const std::string& run) {
    return w.db.rows("SELECT A.MON$ATTACHMENT_ID FROM MON$ATTACHMENTS A JOIN MON$CONTEXT_VARIABLES V ON "
                     "V.MON$ATTACHMENT_ID = A.MON$ATTACHMENT_ID WHERE V.MON$VARIABLE_NAME = 'VORLANTO_RUN' AND "
                     "V.MON$VARIABLE_VALUE = '" + run + "' ORDER BY 1");
}

bool Within(std::chrono::steady_clock::duration bound, const std::function<bool()>& done) {
    for (const auto until = std::chrono::steady_clock::now() + bound; !done();
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (std::chrono::steady_clock::now() >= until) return false;
    return true;
}

bool Listed(World& w, const std::string& attachment) {
    return w.db.rows("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + attachment) ==
           test::Rows{{"1"}};
}

TEST(ARunChangedUnderAWorkstation, LosesNoneOfItsConnectionsToTheWayOutOnItsOldRun) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    const std::string before = AddOrder(w, 2, 1), after = AddOrder(w, 3, 2);
    const std::string hold = w.root + "/a-hold";

    // A: a receipt job served by its print worker (whose connection it then
    // keeps), the order's close held with its mark committed, and once let
    // go another job on the kept connection and the order's close again.
    load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};
    a.env.insert(a.env.end(), {{"VORLANTO_RECEIPT_HOLD", hold},
                               {"VORLANTO_WS_STEPS", "serve:" + before + ",close:" + w.order + ",serve:" + after +
                                                         ",close:" + w.order}});
    load::Process pa = w.Task("steps", 0, w.waiter, 0, a);
    Reaped reapedA(pa);
    ASSERT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << pa.out;
    ASSERT_TRUE(Saw(pa, "step 1")) << pa.out;
    ASSERT_EQ(w.Marks(), 1);
    const std::string oldRun = w.db.rows("SELECT RUN_ID FROM RECEIPT_MARK").at(0).at(0);
    const std::string program =
        w.db.rows("SELECT ATTACHMENT_ID FROM WORKSTATION_RUNS WHERE RUN_ID = " + oldRun).at(0).at(0);
    // The program's, the lease's and the kept worker's.
    const test::Rows onOldRun = TaggedWith(w, oldRun);
    ASSERT_EQ(onOldRun.size(), 3u);

    // Stopped for longer than a receipt takes after its last renewal: others
    // may count it as stopped. It goes on, and its lease begins a new run.
    ASSERT_EQ(::kill(pa.pid, SIGSTOP), 0);
    const bool stopped = w.MarkersStopped();
    ASSERT_EQ(::kill(pa.pid, SIGCONT), 0);
    ASSERT_TRUE(stopped);
    // Within a renewal or two; bounded well below the minute the close is
    // held for, so that the chief still finds it held.
    std::string newRun;
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] {
        const test::Rows r = w.db.rows("SELECT RUN_ID FROM WORKSTATION_RUNS WHERE ATTACHMENT_ID = " + program +
                                       " AND RUN_ID <> " + oldRun);
        if (r.empty()) return false;
        newRun = r.at(0).at(0);
        return TaggedWith(w, oldRun).empty();
    })) << "A's connections on its old run: " << TaggedWith(w, oldRun).size();
    ASSERT_FALSE(newRun.empty()) << pa.out;
    // Its own of before (the lease's went with the old run), and its new lease's.
    std::vector<std::string> survivors;
    for (const auto& row : onOldRun)
        if (Listed(w, row.at(0))) survivors.push_back(row.at(0));
    EXPECT_EQ(survivors.size(), 2u);
    EXPECT_NE(std::find(survivors.begin(), survivors.end(), program), survivors.end());

    // A chief at B settles the old run's receipt as not gone through.
    load::StartOptions o{{}, Machine(w.root, "bbbb", "kassa-b")};
    o.env.insert(o.env.end(), {{"VORLANTO_WS_ANSWER", "not-done"}, {"VORLANTO_WS_TRIES", "60"}});
    load::Process chief = w.Task("way-out", 1, w.chief, 0, o);
    ASSERT_EQ(load::Wait(chief), 0) << chief.out;
    EXPECT_TRUE(Saw(chief, "outcome 2")) << chief.out;
    EXPECT_EQ(w.Marks(), 0);
    // None of A's live connections was ended: all listed, on its new run.
    const test::Rows onNewRun = TaggedWith(w, newRun);
    EXPECT_EQ(onNewRun.size(), 3u);
    for (const std::string& s : survivors) {
        EXPECT_TRUE(Listed(w, s)) << "A's attachment " << s << " was ended";
        EXPECT_NE(std::find(onNewRun.begin(), onNewRun.end(), test::Rows::value_type{s}), onNewRun.end()) << s;
    }

    // A goes on: its held close finds the receipt settled, its next job and
    // its close go through, with nothing said of a broken connection.
    Touch(hold);
    ASSERT_EQ(load::Wait(pa), 0) << pa.out;
    EXPECT_TRUE(Saw(pa, "step 4")) << pa.out;
    const load::Seen seen = load::Read(pa.out);
    std::vector<std::string> closed;
    for (const auto& [kod, ms] : seen.closes) closed.push_back(std::to_string(kod));
    EXPECT_EQ(closed, (std::vector<std::string>{before, after, w.order})) << pa.out;
    for (const std::string& m : seen.messages) {
        EXPECT_EQ(m.find(db::Database::ConnectionLostText), std::string::npos) << m;
        EXPECT_EQ(m.find(db::Database::ReconnectFailedText), std::string::npos) << m;
    }
    EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE TEXT STARTING WITH 'Не выполнена'"), (test::Rows{{"0"}}));
    EXPECT_EQ(w.db.rows("SELECT (SELECT COUNT(*) FROM ACTIONS_TURN) + (SELECT COUNT(*) FROM ACTIONS_TAKEN) FROM "
                        "RDB$DATABASE"),
              (test::Rows{{"0"}}));
    EXPECT_EQ(w.db.rows("SELECT KOD, STATUS FROM ZAKAZ WHERE NUMBER_ZAKAZ > 0 ORDER BY KOD"),
              (test::Rows{{w.order, "3"}, {before, "3"}, {after, "3"}}));

    // One receipt of each order; the settled one's once.
    const test::KeptReceipt first = w.AsReceipt();
    const std::vector<test::KeptReceipt> receipts = Receipts({pa.home, chief.home});
    EXPECT_EQ(receipts.size(), 3u);
    EXPECT_EQ(std::count_if(receipts.begin(), receipts.end(),
                            [&](const test::KeptReceipt& r) { return r.items == first.items && r.total == first.total; }),
              1);
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
