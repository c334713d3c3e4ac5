// A workstation alone on its database (its embedded one, or a Firebird
// server nobody else uses) whose program is killed in the middle of an
// order's receipt, or after the order's commit before its kitchen tickets,
// or as the print server in its receipt job, and started again at once on
// the same computer and folder. Its earlier run is known to have ended (its
// run file holds this boot's id and a process that is gone), so it takes
// its place back at once: no box, its own receipt settled by its register's
// notes (one receipt in its journal), its owed kitchen tickets sent at that
// start, its print server's job taken at once; long before its earlier
// run's lease would let anybody act on that run's work. A run file that
// proves nothing (written before a power cut, on another computer, or by an
// earlier program) leaves the lease's rules as they are. OS processes of
// the program.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/WorkstationIdentity.h"
#include "platform/shell/shell.h"
#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/kitchen_printer.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/firebird_env.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

// renew, fresh, fence, receipt (ms): nothing counts the killed run as
// stopped, nor as silent for two renewals, while a case runs.
const char* const kLongLease = "20000,60000,50000,60000";

enum class Alone { Embedded, Server };

struct Moment {
    std::string name;
    std::pair<std::string, std::string> death;  // how the first life dies
    int printMode = 0;                          // 2: the workstation is the print server
    bool killedByTheTest = false;               // held at the moment (death names the hold), then killed
};

struct Case {
    Alone alone;
    Moment moment;
    std::string name;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// What a line of the output that begins with `word` says next (empty without one).
std::string After(const load::Process& p, const std::string& word) {
    std::ifstream in(p.out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(word + " ", 0) == 0) return l.substr(word.size() + 1);
    return {};
}

// One workstation alone on the order's database, with its kitchen printer.
// The test holds no attachment while the workstation's programs run: on an
// embedded database none could, and on the server none that would tell the
// killed run's end by its attachments.
struct AloneWorkstation {
    explicit AloneWorkstation(Alone alone)
        : w(false, alone == Alone::Embedded ? test::TempDatabaseOptions{} : test::TempDatabaseOptions::Server()) {
        load::SetLease(w.db, kLongLease);
        w.db.db().Close();
    }
    World w;
    PtyPair pty;

    load::Process Run(const std::string& task, int printMode, std::vector<std::pair<std::string, std::string>> more) {
        load::StartOptions o{{}, Machine(w.root, "aaaa", "kassa")};
        // The test's own engine and the program's share their locks.
        o.env.insert(o.env.end(), {{"FIREBIRD_LOCK", Env("FIREBIRD_LOCK")}});
        // The print server's kill points count its jobs: its receipt's alone.
        if (printMode != 2) o.env.emplace_back("VORLANTO_WS_KITCHEN_PORT", pty.slave());
        o.env.insert(o.env.end(), more.begin(), more.end());
        return w.Task(task, 0, w.waiter, printMode, o);
    }
    // The test's attachment again, once the programs have ended.
    World& Checked() {
        if (!w.db.db().Connected()) w.db.db().Open();
        return w;
    }
    ~AloneWorkstation() { Checked(); }
};

class AWorkstationAloneKilled : public ::testing::TestWithParam<Case> {};

TEST_P(AWorkstationAloneKilled, TakesItsPlaceBackAtOnceWhenStartedAgain) {
    const Case& c = GetParam();
    if (c.alone == Alone::Server) VORLANTO_SKIP_WITHOUT_SERVER();
    AloneWorkstation a(c.alone);
    World& w = a.w;
    ASSERT_FALSE(w.root.empty());
    const Moment& m = c.moment;

    std::pair<std::string, std::string> death = m.death;
    if (m.killedByTheTest) death.second = w.root + "/a-hold";
    load::Process first = a.Run("close", m.printMode, {death});
    const Reaped reaped{first};
    if (m.killedByTheTest) {
        ASSERT_TRUE(Eventually([&] { return fs::exists(death.second + ".held"); })) << first.out;
        ::kill(first.pid, SIGKILL);
    }
    ASSERT_EQ(load::Wait(first), -SIGKILL) << first.out;
    // The second life writes an output of its own.
    fs::rename(first.out, first.out + ".first");
    const std::string before = Drain(a.pty);
    const int receiptsBefore = load::ClosedReceipts(first.home);

    // Started again at once: the close again, or the print server that took the job.
    const bool server = m.printMode == 2;
    const bool owed = m.killedByTheTest;
    if (server) WriteFile(w.root + "/pause", "stop");
    load::Process back = a.Run(server ? "serve" : owed ? "start" : "close", m.printMode, {});
    ASSERT_EQ(load::Wait(back), 0) << back.out;
    EXPECT_EQ(load::Read(back.out).messages, std::vector<std::string>{}) << back.out;
    if (server) {
        const std::string served = After(back, "served");
        ASSERT_FALSE(served.empty()) << back.out;
        EXPECT_LT(std::stod(served), 3000) << back.out;
    } else if (!owed) {
        const load::Seen seen = load::Read(back.out);
        ASSERT_EQ(seen.closes.size(), 1u) << back.out;
        EXPECT_LT(seen.closes[0].second, 3000) << back.out;
    }

    World& checked = a.Checked();
    EXPECT_EQ(checked.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(checked.Marks(), 0);
    EXPECT_EQ(load::ClosedReceipts(first.home), 1) << "before the restart: " << receiptsBefore;
    EXPECT_FALSE(load::ReceiptOpen(first.home));
    EXPECT_EQ(checked.db.rows("SELECT (SELECT COUNT(*) FROM KITCHEN_DUE) + (SELECT COUNT(*) FROM ACTIONS_TURN) + "
                              "(SELECT COUNT(*) FROM ACTIONS_TAKEN) FROM RDB$DATABASE"),
              (test::Rows{{"0"}}));
    // The kitchen got the order once.
    if (!server) {
        const std::string bytes = before + Drain(a.pty);
        EXPECT_EQ(Count(bytes, "N1 "), 1) << bytes;
    }
}

std::vector<Case> Cases() {
    const Moment moments[] = {
        {"AfterTheMarkBeforeTheRegister", {"VORLANTO_WS_KILL_BEFORE", "DeviceEnabled"}},
        {"WithTheReceiptOpen", {"VORLANTO_WS_KILL_AFTER", "Registration"}},
        {"BeforeCloseCheck", {"VORLANTO_WS_KILL_BEFORE", "CloseCheck"}},
        {"AfterCloseCheck", {"VORLANTO_WS_KILL_AFTER", "CloseCheck"}},
        {"AfterTheCommitBeforeItsKitchenTickets", {"VORLANTO_KITCHEN_HOLD", ""}, 0, true},
        // The print server's named moments of its receipt job (core::test_hold::At).
        {"AsThePrintServerOnceItTookTheJob", {"VORLANTO_PRINTSERVER_STOP", "taken:1"}, 2},
        {"AsThePrintServerBeforeCloseCheck", {"VORLANTO_PRINTSERVER_STOP", "closing:1"}, 2},
        {"AsThePrintServerAfterCloseCheck", {"VORLANTO_PRINTSERVER_STOP", "closed:1"}, 2},
        {"AsThePrintServerOnceItsReceiptIsRecorded", {"VORLANTO_PRINTSERVER_STOP", "registered:1"}, 2},
    };
    std::vector<Case> all;
    for (const auto& [alone, where] : {std::pair{Alone::Embedded, "OnItsEmbeddedDatabase"},
                                       std::pair{Alone::Server, "AloneOnTheServer"}})
        for (const Moment& m : moments) all.push_back({alone, m, std::string(where) + m.name});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Moments, AWorkstationAloneKilled, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

// The run file of the killed run made to prove nothing of its end: its note
// of another boot (a power cut since, or a disk cloned from another
// computer's), an earlier program's note of the run alone, or a note of a
// process that runs (a second session from the same folder). On the server
// the lease's rules hold: the receipt refused, the order left as it was;
// the box at the start for a process that runs, none for a note of before
// this computer started (or of an earlier program), whose run's mark is
// then still taken for one being printed. On an embedded database nothing else can have the
// file open: its place back at once all the same.
struct Note {
    std::string name;
    Alone alone;
    bool atOnce;
};

void PrintTo(const Note& n, std::ostream* os) { *os << n.name; }

class ARunFileThatProvesNothing : public ::testing::TestWithParam<Note> {};

TEST_P(ARunFileThatProvesNothing, LeavesTheLeaseRulesOnTheServer) {
    const Note& n = GetParam();
    if (n.alone == Alone::Server) VORLANTO_SKIP_WITHOUT_SERVER();
    AloneWorkstation a(n.alone);
    World& w = a.w;
    ASSERT_FALSE(w.root.empty());
    load::Process first = a.Run("close", 0, {{"VORLANTO_WS_KILL_AFTER", "CloseCheck"}});
    const Reaped reaped{first};
    ASSERT_EQ(load::Wait(first), -SIGKILL) << first.out;
    fs::rename(first.out, first.out + ".first");

    // "<run> <boot> <pid> <start> <pid namespace>", as the killed run noted it.
    const fs::path file = fs::path(first.home) / core::fiscal::kRunFileName;
    std::vector<std::string> note;
    {
        std::ifstream in(file);
        for (std::string word; in >> word;) note.push_back(word);
    }
    ASSERT_EQ(note.size(), 5u);
    const std::string kind = n.name.substr(n.name.find("With") + 4);
    if (kind == "AnotherBoot") {
        note[1] = "00000000-0000-4000-8000-000000000000";
    } else if (kind == "AnEarlierProgramsNote") {
        note.resize(1);
    } else {
        const shell::ProcessStamp self = shell::this_process();
        note[2] = std::to_string(self.pid);
        note[3] = std::to_string(self.started);
    }
    std::string line;
    for (const std::string& word : note) line += (line.empty() ? "" : " ") + word;
    WriteFile(file, line + "\n");

    load::Process back = a.Run("close", 0, {});
    ASSERT_EQ(load::Wait(back), 0) << back.out;
    const std::vector<std::string> told = load::Read(back.out).messages;
    World& checked = a.Checked();
    EXPECT_EQ(load::ClosedReceipts(first.home), 1);
    if (n.atOnce) {
        EXPECT_EQ(told, std::vector<std::string>{}) << back.out;
        EXPECT_EQ(checked.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
        EXPECT_EQ(checked.Marks(), 0);
    } else if (kind == "ARunningProcess") {
        ASSERT_FALSE(told.empty()) << back.out;
        EXPECT_EQ(told[0], core::fiscal::IdentityStartText("kassa " + first.home));
        EXPECT_EQ(checked.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"1"}}));
        EXPECT_EQ(checked.Marks(), 1);
    } else {
        // Noted before this computer started: no box, since after a power
        // cut the place is this program's once it has watched the run for
        // `fresh`; until then that run's mark may be being printed.
        EXPECT_EQ(told, std::vector<std::string>{InProgress("kassa " + first.home)}) << back.out;
        EXPECT_EQ(checked.db.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"1"}}));
        EXPECT_EQ(checked.Marks(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Notes, ARunFileThatProvesNothing,
                         ::testing::Values(Note{"OnTheServerWithAnotherBoot", Alone::Server, false},
                                           Note{"OnTheServerWithAnEarlierProgramsNote", Alone::Server, false},
                                           Note{"OnTheServerWithARunningProcess", Alone::Server, false},
                                           Note{"OnItsEmbeddedDatabaseWithAnotherBoot", Alone::Embedded, true}),
                         [](const ::testing::TestParamInfo<Note>& i) { return i.param.name; });

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
