// A terminal cloned from another's disk image (the same machine id and
// program folder, a register and receipt notes of its own), started after
// the other one died in the middle of an order's receipt. The mark carries
// the identity of both, but only the dead terminal's notes hold its token:
// the clone takes it for another's. Its line add, its close and its print
// server's receipt job are refused and leave the mark in place; a shift chief at the clone settles the
// receipt by the dead terminal's journal; one receipt in every journal. OS
// processes of the program on the Firebird server. The other one dies
// killed (its connections close), or stopped dead (SIGSTOP: the server
// keeps its attachment, which holds the order's row in its open
// transaction, as after a power cut); the clone's line add and close then
// come once that one has counted as stopped for longer than a receipt
// takes, from a clone started then or while that one still ran, and are
// refused at once, without waiting for the row.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/WorkstationIdentity.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

enum class End {
    Killed,   // SIGKILL: its connections close
    Stopped,  // SIGSTOP: the server keeps its attachment, which holds the order
    // The same, the clone started while that one still ran (its identity
    // refused then), and its line add and close let go once it has stopped.
    StoppedWhileTheCloneWaits,
};

struct Death {
    std::string name;
    bool afterCloseCheck;  // else after the mark, before its register was asked
    End end = End::Killed;
};

// renew, fresh, fence, receipt (ms) of every program of a stopped case:
// the stopped one counts as stopped 1.5 s after its last renewal, for
// longer than a receipt takes 3 s after it.
const char* const kLease = "200,1500,1000,1500";

void PrintTo(const Death& d, std::ostream* os) { *os << d.name; }

class ACloneStartedAfterTheOtherDied : public ::testing::TestWithParam<Death> {};

TEST_P(ACloneStartedAfterTheOtherDied, RefusesTheOrderAndAChiefSettlesItOnce) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const Death& d = GetParam();
    const bool stopped = d.end != End::Killed;
    World w(false);
    ASSERT_FALSE(w.root.empty());
    if (stopped) load::SetLease(w.db, kLease);
    // One folder path, machine id and computer name on both disks.
    const std::string home = w.root + "/image/vorlanto/";
    const std::vector<std::pair<std::string, std::string>> machine = Machine(w.root, "aaaa", "kassa");
    auto on = [&](std::vector<std::pair<std::string, std::string>> more) {
        load::StartOptions o{home, machine};
        o.env.insert(o.env.end(), more.begin(), more.end());
        return o;
    };

    // The first terminal runs once; its disk is imaged.
    load::Process started = w.Task("start", 0, w.waiter, 0, on({}));
    ASSERT_EQ(load::Wait(started), 0) << started.out;
    const std::string image = w.root + "/disk-image";
    fs::copy(home, image, fs::copy_options::recursive);

    // Its close dies at the moment.
    const std::string hold = w.root + "/a-hold";
    load::Process first =
        w.Task("close", 0, w.waiter, 0,
               on({d.afterCloseCheck ? std::pair<std::string, std::string>{"VORLANTO_WS_HOLD_AFTER", "CloseCheck:" + hold}
                                     : std::pair<std::string, std::string>{"VORLANTO_RECEIPT_HOLD", hold}}));
    const Reaped reaped{first};
    ASSERT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << first.out;
    ASSERT_GT(first.pid, 0);
    ASSERT_EQ(w.Marks(), 1);
    const test::Rows before = w.State();

    // Its disk goes; the clone's, made from the image, takes the same place.
    const std::string firstDisk = w.root + "/first-disk/";
    fs::rename(home, firstDisk);
    fs::copy(image, home, fs::copy_options::recursive);
    ASSERT_EQ(load::ClosedReceipts(firstDisk), d.afterCloseCheck ? 1 : 0);

    // At the clone: a line add and a close are refused, the mark stays.
    // (Each process of the clone writes an output of its own.)
    const std::string holder = "kassa " + home, refusal = Refusal(holder);
    const std::vector<const char*> tasks{"line", "close"};
    std::vector<load::Process> clones;
    std::vector<std::unique_ptr<Reaped>> reapedClones;
    int index = 1;
    if (d.end == End::StoppedWhileTheCloneWaits) {
        for (const char* task : tasks) {
            clones.push_back(w.Task(task, index, w.cashier, 0, on({{"VORLANTO_WS_BEFORE", w.root + "/go-" + task}})));
            ++index;
        }
        for (load::Process& c : clones) {
            reapedClones.push_back(std::make_unique<Reaped>(c));
            ASSERT_TRUE(Eventually([&] { return Saw(c, "ready"); })) << c.out;
        }
    }

    if (stopped) {
        ::kill(first.pid, SIGSTOP);
        // Its run is the first begun (run ids tell no order). Stopped for
        // longer than a receipt takes, by the server's clock;
        // the server still lists its attachment, which holds the order.
        const test::Rows runs = w.db.rows("SELECT RUN_ID FROM WORKSTATION_RUNS WHERE WORKSTATION_NAME = 'kassa " +
                                          home + "' ORDER BY STARTED, RUN_ID");
        ASSERT_FALSE(runs.empty());
        const std::string run = runs[0][0];
        ASSERT_TRUE(Eventually([&] {
            return std::stoll(w.db.rows("SELECT DATEDIFF(MILLISECOND FROM RENEWED TO CURRENT_TIMESTAMP) FROM "
                                        "WORKSTATION_RUNS WHERE RUN_ID = " + run).at(0).at(0)) > 3500;
        }));
        EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MON$ATTACHMENTS A JOIN WORKSTATION_RUNS R ON R.ATTACHMENT_ID = "
                            "A.MON$ATTACHMENT_ID WHERE R.RUN_ID = " + run),
                  (test::Rows{{"1"}}));
    } else {
        ::kill(first.pid, SIGKILL);
        load::Wait(first);
        ASSERT_TRUE(w.MarkersStopped());
    }
    ASSERT_EQ(w.Marks(), 1);

    for (std::size_t i = 0; i < tasks.size(); ++i) {
        SCOPED_TRACE(tasks[i]);
        std::vector<std::string> told{refusal};
        load::Process started;
        load::Process* clone = &started;
        if (clones.empty()) {
            started = w.Task(tasks[i], index++, w.cashier, 0, on({}));
        } else {
            // Told at its start that a program of its identity ran.
            told.insert(told.begin(), core::fiscal::IdentityStartText(holder));
            Touch(w.root + "/go-" + tasks[i]);
            clone = &clones[i];
        }
        // The refusal's exact text: a wait for the row would end in the
        // lock's time-out and another text.
        ASSERT_EQ(load::Wait(*clone), 0) << clone->out;
        EXPECT_EQ(load::Read(clone->out).messages, told);
        EXPECT_EQ(w.State(), before);
        EXPECT_EQ(w.Marks(), 1);
        EXPECT_EQ(load::ClosedReceipts(home), 0);
    }

    // The clone as the print server: a receipt job of the order (an Android
    // client queues what it likes) is refused there too.
    {
        load::Process server = w.Task("serve", index++, w.waiter, 2, on({}));
        ASSERT_NE(server.pid, 0);
        w.db.exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 20, " + w.order +
                  ", " + std::to_string(w.cashier) + ")");
        WriteFile(w.root + "/pause", "stop");
        ASSERT_EQ(load::Wait(server), 0) << server.out;
        fs::remove(w.root + "/pause");
        EXPECT_EQ(w.db.rows("SELECT COUNT(*) FROM MY_LOG WHERE ARM = 'Сервер печати' AND TEXT = 'Не выполнена печать "
                            "чека заказа № 1: чек начат на рабочем месте «kassa " + home + "» и не завершён'"),
                  (test::Rows{{"1"}}));
        EXPECT_EQ(w.State(), before);
        EXPECT_EQ(w.Marks(), 1);
        EXPECT_EQ(load::ClosedReceipts(home), 0);
    }

    // A chief at the clone settles it by the first terminal's journal.
    load::Process chief =
        w.Task("way-out", index++, w.chief, 0, on({{"VORLANTO_WS_ANSWER", d.afterCloseCheck ? "done" : "not-done"}}));
    ASSERT_EQ(load::Wait(chief), 0) << chief.out;
    EXPECT_TRUE(Saw(chief, "shown")) << chief.out;
    EXPECT_TRUE(Saw(chief, d.afterCloseCheck ? "outcome 1" : "outcome 2")) << chief.out;
    EXPECT_EQ(w.Marks(), 0);
    if (!d.afterCloseCheck) {
        // An ordinary open order again: the clone closes it with its receipt.
        load::Process clone = w.Task("close", index++, w.cashier, 0, on({}));
        ASSERT_EQ(load::Wait(clone), 0) << clone.out;
        EXPECT_EQ(load::Read(clone.out).messages, std::vector<std::string>{});
    }
    EXPECT_EQ(w.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(Receipts({firstDisk, home}).size(), 1u);
    if (stopped) {
        // Its attachments were ended; killed now, it commits nothing more.
        ::kill(first.pid, SIGKILL);
        load::Wait(first);
        EXPECT_EQ(Receipts({firstDisk, home}).size(), 1u);
        EXPECT_EQ(w.Marks(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, ACloneStartedAfterTheOtherDied,
                         ::testing::Values(Death{"AfterTheMarkBeforeTheRegister", false},
                                           Death{"AfterCloseCheck", true},
                                           Death{"StoppedAfterTheMarkBeforeTheRegister", false, End::Stopped},
                                           Death{"StoppedAfterCloseCheck", true, End::Stopped},
                                           Death{"StoppedWhileTheCloneWaitsAfterTheMark", false,
                                                 End::StoppedWhileTheCloneWaits},
                                           Death{"StoppedWhileTheCloneWaitsAfterCloseCheck", true,
                                                 End::StoppedWhileTheCloneWaits}),
                         [](const ::testing::TestParamInfo<Death>& i) { return i.param.name; });

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
