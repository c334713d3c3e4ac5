// A database backed up and restored (gbak, by the server) with the rows of
// stopped runs in it: a workstation killed after its receipt's mark, before
// its register was asked, and one killed as it ran. The restored database
// numbers its attachments from the start again, so new ones take the
// numbers those rows name: a new run's id is none of the kept ones, and a
// chief's way out on the kept mark settles it once and ends no attachment
// that lives, neither an untagged one (as isql or gbak make) numbered as
// the mark names, nor a live workstation's. One receipt in all the journals.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/shell/lsan_suppressions.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/support/command.h"
#include "tests/support/firebird_env.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using namespace marktest;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// gbak `what` (-b, -c) from one file to the other, run by the test server's
// service manager as SYSDBA (the password in gbak's environment, never on a
// command line); what it said when it failed.
std::string Gbak(const std::string& what, const std::string& from, const std::string& to) {
    const test::ScopedEnv user("ISC_USER", "SYSDBA"), password("ISC_PASSWORD", Env("VORLANTO_TEST_SERVER_PASSWORD"));
    const test::CommandRun r = test::RunCommand("gbak " + what + " -se " +
                                                test::Quoted(Env("VORLANTO_TEST_SERVER") + ":service_mgr") + " " +
                                                test::Quoted(from) + " " + test::Quoted(to) + " 2>&1");
    return r.status == 0 ? std::string() : "gbak " + what + " " + std::to_string(r.status) + ": " + r.output;
}

// The number the server gave the attachment.
std::int64_t Number(db::Database& d) {
    return std::stoll(test::TempDatabase::rows(d, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").at(0).at(0));
}

bool Works(db::Database& d) {
    try {
        return test::TempDatabase::rows(d, "SELECT 1 FROM RDB$DATABASE") == test::Rows{{"1"}};
    } catch (const db::Error&) {
        return false;
    }
}

// The attachments of a database on the server, numbered one after another
// while one of them stays open (at each first opening the server numbers
// its own ones too): made and closed to bring the numbering where a test
// wants it, as long as no one else attaches meanwhile.
class Numbering {
public:
    Numbering(std::string name, db::StringList params) : name_(std::move(name)), params_(std::move(params)) {}

    std::unique_ptr<db::Database> Attach() const {
        auto d = std::make_unique<db::Database>(name_);
        d->Params = params_;
        d->Open();
        return d;
    }
    // The number the next attachment takes (one is taken to tell).
    std::int64_t Next() {
        const auto d = Attach();
        next_ = Number(*d) + 1;
        d->Close();
        return next_;
    }
    // Attachments made and closed until the next one is numbered `next`;
    // false when that number was given already.
    bool NextIs(std::int64_t next) {
        Next();
        while (next_ < next) Next();
        return next_ == next;
    }
    // A plain attachment numbered `number`, kept by the caller; nullptr when
    // that number was given already.
    std::unique_ptr<db::Database> Numbered(std::int64_t number) {
        if (!NextIs(number)) return nullptr;
        auto d = Attach();
        return Number(*d) == number ? std::move(d) : nullptr;
    }

private:
    std::string name_;
    db::StringList params_;
    std::int64_t next_ = 0;
};

// The world's database backed up and restored into a new one on the server,
// both files in a folder of the test's own, with an attachment kept open
// from the start; dropped at the end.
class Restored {
public:
    explicit Restored(World& w) {
        // Beside the server's databases: the server's process writes there,
        // as another user as a rule, who may not reach the test's own folders.
        std::string folder = Env("VORLANTO_TEST_SERVER_DIR") + "/restore-XXXXXX";
        if (!::mkdtemp(folder.data())) {
            error_ = "no folder for the backup";
            return;
        }
        folder_ = folder;
        struct stat server_dir{};
        if (::stat(Env("VORLANTO_TEST_SERVER_DIR").c_str(), &server_dir) != 0 ||
            ::chown(folder_.c_str(), server_dir.st_uid, server_dir.st_gid) != 0) {
            error_ = "the backup's folder cannot be given to the server's user";
            return;
        }
        const std::string backup = folder_ + "/kept.fbk", path = folder_ + "/restored.fdb";
        error_ = Gbak("-b", w.db.path(), backup);
        if (error_.empty()) error_ = Gbak("-c", backup, path);
        if (!error_.empty()) return;
        name_ = Env("VORLANTO_TEST_SERVER") + ":" + path;
        numbering_.emplace(name_, w.db.params());
        observer_ = numbering_->Attach();
    }
    ~Restored() {
        observer_.reset();
        if (numbering_) {
            try {
                numbering_->Attach()->Drop();
            } catch (const db::Error&) {
                // Removed with its folder.
            }
        }
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    Restored(const Restored&) = delete;
    Restored& operator=(const Restored&) = delete;

    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }
    Numbering& numbering() { return *numbering_; }
    test::Rows rows(const std::string& sql) { return test::TempDatabase::rows(*observer_, sql); }

private:
    std::string folder_, name_, error_;
    std::optional<Numbering> numbering_;
    std::unique_ptr<db::Database> observer_;
};

// The attachments of a process, as the server lists them.
test::Rows AttachmentsOf(Restored& r, const load::Process& p) {
    return r.rows("SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = " + std::to_string(p.pid) +
                  " ORDER BY 1");
}

// A database in use for a while has given many attachment numbers; a
// restored one starts again at a dozen or so.
inline constexpr std::int64_t kServedFor = 60;

TEST(ARestoredDatabase, GivesNoNewAttachmentToTheKeptRunsAndMark) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    // A database that has served a while: its attachments' numbers are past
    // those a restore starts with.
    Numbering original(w.db.connectionString(), w.db.params());
    ASSERT_TRUE(original.NextIs(kServedFor));

    // A closes the order and is killed with its mark committed, before its
    // register was asked.
    const std::string hold = w.root + "/a-hold";
    load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};
    a.env.emplace_back("VORLANTO_RECEIPT_HOLD", hold);
    load::Process procA = w.Task("close", 0, w.waiter, 0, a);
    Reaped reapedA(procA);
    ASSERT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << procA.out;
    ::kill(procA.pid, SIGKILL);
    ASSERT_EQ(load::Wait(procA), -SIGKILL) << procA.out;
    const test::Rows mark = w.db.rows("SELECT ATTACHMENT_ID, RUN_ID FROM RECEIPT_MARK WHERE KOD_ZAKAZ = " + w.order);
    ASSERT_EQ(mark.size(), 1u);
    const std::int64_t markedBy = std::stoll(mark[0][0]);

    // C runs and is killed; the number its first attachment took.
    const std::int64_t firstOfC = original.Next();
    load::StartOptions c{{}, Machine(w.root, "cccc", "kassa-c")};
    c.env.emplace_back("VORLANTO_WS_GO", w.root + "/c-go");
    load::Process procC = w.Task("hold", 1, w.cashier, 0, c);
    Reaped reapedC(procC);
    ASSERT_TRUE(Eventually([&] { return Saw(procC, "running"); })) << procC.out;
    ::kill(procC.pid, SIGKILL);
    ASSERT_EQ(load::Wait(procC), -SIGKILL) << procC.out;
    const test::Rows runs = w.db.rows("SELECT RUN_ID, ATTACHMENT_ID, WORKSTATION_NAME FROM WORKSTATION_RUNS ORDER BY 3");
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0][2], "kassa-a " + procA.home);
    const std::set<std::string> kept{runs[0][0], runs[1][0]};
    ASSERT_EQ(kept.count(mark[0][1]), 1u) << "the mark names a kept run";
    ASSERT_EQ(runs[1][2], "kassa-c " + procC.home);
    const std::string attachmentOfC = runs[1][1];

    Restored restored(w);
    ASSERT_EQ(restored.error(), "");
    ASSERT_EQ(restored.rows("SELECT RUN_ID, ATTACHMENT_ID, WORKSTATION_NAME FROM WORKSTATION_RUNS ORDER BY 3"), runs);
    ASSERT_EQ(restored.rows("SELECT COUNT(*) FROM RECEIPT_MARK"), (test::Rows{{"1"}}));

    // An untagged attachment numbered as the kept mark names.
    const std::unique_ptr<db::Database> untagged = restored.numbering().Numbered(markedBy);
    ASSERT_NE(untagged, nullptr) << "the restored database numbered past " << markedBy;

    // B starts as C did, on the numbers C's attachments had, and waits.
    ASSERT_TRUE(restored.numbering().NextIs(firstOfC)) << "the restored database numbered past " << firstOfC;
    const std::string goB = w.root + "/b-go";
    load::StartOptions b{{}, Machine(w.root, "bbbb", "kassa-b")};
    b.env.emplace_back("VORLANTO_WS_BEFORE", goB);
    load::Process procB = w.TaskOn(restored.name(), "close", 2, w.cashier, 0, b);
    Reaped reapedB(procB);
    ASSERT_TRUE(Eventually([&] { return Saw(procB, "ready"); })) << procB.out;
    const test::Rows runOfB = restored.rows("SELECT RUN_ID, ATTACHMENT_ID FROM WORKSTATION_RUNS WHERE "
                                            "WORKSTATION_NAME = 'kassa-b " + procB.home + "'");
    EXPECT_EQ(runOfB.size(), 1u) << "B runs without a run of its own";
    if (runOfB.size() == 1) {
        EXPECT_EQ(runOfB[0][1], attachmentOfC) << "the numbers did not meet";
        EXPECT_EQ(kept.count(runOfB[0][0]), 0u) << "B's run has a kept run's id";
    }
    const test::Rows attachmentsOfB = AttachmentsOf(restored, procB);
    ASSERT_FALSE(attachmentsOfB.empty());

    // A chief at D settles the kept mark as not gone through, once A counts
    // as stopped.
    load::StartOptions d{{}, Machine(w.root, "dddd", "kassa-d")};
    d.env.insert(d.env.end(), {{"VORLANTO_WS_ANSWER", "not-done"}, {"VORLANTO_WS_TRIES", "40"}});
    load::Process procD = w.TaskOn(restored.name(), "way-out", 3, w.chief, 0, d);
    Reaped reapedD(procD);
    ASSERT_EQ(load::Wait(procD), 0) << procD.out;
    EXPECT_TRUE(Saw(procD, "outcome 2")) << procD.out;
    EXPECT_EQ(restored.rows("SELECT COUNT(*) FROM RECEIPT_MARK"), (test::Rows{{"0"}}));
    EXPECT_TRUE(Works(*untagged)) << "the way out ended the untagged attachment numbered as the mark";
    EXPECT_EQ(AttachmentsOf(restored, procB), attachmentsOfB) << "the way out ended a live workstation's attachment";

    // B closes the order: its receipt is the only one.
    Touch(goB);
    ASSERT_EQ(load::Wait(procB), 0) << procB.out;
    EXPECT_EQ(restored.rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w.order), (test::Rows{{"3"}}));
    EXPECT_EQ(Receipts({procA.home, procC.home, procB.home, procD.home}).size(), 1u);
}

// `done` within `seconds` (polled).
bool Within(double seconds, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (; !done(); std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (std::chrono::steady_clock::now() >= until) return false;
    return true;
}

// What a process's output line that begins with `word` says next.
std::string After(const load::Process& p, const std::string& word) {
    std::ifstream in(p.out);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(word + " ", 0) == 0) return l.substr(word.size() + 1);
    return {};
}

// A backup taken while a workstation ran, restored an hour later with its
// lease's row: three programs started together on the copy each reach
// their first window within seconds, having asked the server how that
// run stands no more than twice, as on a copy without the row.
TEST(ARestoredDatabaseWithALiveWorkstationsLease, LetsThreeProgramsReachTheirFirstWindowAtOnce) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    World w(false);
    ASSERT_FALSE(w.root.empty());
    // A shop's intervals: a renewal every 5 s.
    w.db.exec("DELETE FROM WORKSTATION_LEASE");
    load::StartOptions a{{}, Machine(w.root, "aaaa", "kassa-a")};
    a.env.emplace_back("VORLANTO_WS_GO", w.root + "/a-go");
    load::Process procA = w.Task("hold", 0, w.waiter, 0, a);
    Reaped reapedA(procA);
    ASSERT_TRUE(Eventually([&] { return Saw(procA, "running"); })) << procA.out;
    Restored restored(w);
    ASSERT_EQ(restored.error(), "");
    Touch(w.root + "/a-go");
    ASSERT_EQ(load::Wait(procA), 0) << procA.out;
    ASSERT_EQ(restored.rows("SELECT COUNT(*) FROM WORKSTATION_RUNS"), (test::Rows{{"1"}}));
    {
        // Restored an hour after the backup.
        const auto d = restored.numbering().Attach();
        db::Transaction t(*d);
        t.StartTransaction();
        db::Query q(*d, t);
        q.SQL.SetText("UPDATE WORKSTATION_RUNS SET RENEWED = DATEADD(-1 HOUR TO RENEWED)");
        q.ExecSQL();
        q.Close();
        t.Commit();
    }

    std::vector<load::Process> programs(3);
    std::vector<std::unique_ptr<Reaped>> reaped;
    for (int i = 0; i < 3; ++i) {
        const std::string id = "b" + std::to_string(i);
        load::StartOptions b{{}, Machine(w.root, id, "kassa-" + id)};
        b.env.emplace_back("VORLANTO_WS_BEFORE", w.root + "/go");
        programs[i] = w.TaskOn(restored.name(), "start", 1 + i, w.cashier, 0, b);
        reaped.push_back(std::make_unique<Reaped>(programs[i]));
    }
    for (load::Process& p : programs) {
        EXPECT_TRUE(Within(5, [&] { return Saw(p, "ready"); })) << p.out;
        const std::string reads = After(p, "status-reads");
        ASSERT_FALSE(reads.empty()) << p.out;
        EXPECT_LE(std::stoi(reads), 2) << p.out;
    }
    Touch(w.root + "/go");
    for (load::Process& p : programs) {
        ASSERT_EQ(load::Wait(p), 0) << p.out;
        EXPECT_EQ(load::Read(p.out).messages, std::vector<std::string>{}) << p.out;
    }
}

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return load::TestMain(argc, argv); }
