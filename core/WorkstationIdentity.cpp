#include "core/WorkstationIdentity.h"

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "core/Attachments.h"
#include "core/WorkstationRun.h"
#include "core/FiscalRegister.h"
#include "core/ReceiptMark.h"
#include "core/RecordWriter.h"
#include "platform/db/query.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"
#include "platform/ui/application.h"

namespace core::fiscal {
namespace {

// The main thread and the print server's receipt worker both take it.
std::atomic<std::int64_t> g_attachment{0};
std::atomic<bool> g_held{true};
// The run this program folder noted before this one (0: none), and what its
// note says of it.
std::atomic<std::int64_t> g_previousRun{0};
// Its process has ended on this computer (this boot's id beside it).
std::atomic<bool> g_previousEnded{false};
// Noted before this computer last started (another boot's id, or none): a
// power cut, or a disk copied from a terminal that may still run it.
std::atomic<bool> g_previousElsewhere{false};
// While that run holds the identity and this program has not yet watched it
// unrenewed for long enough: since when (its own boot clock) the run has
// shown the count it shows, as first seen, and what is left to watch.
std::atomic<long long> g_earlierSince{-1};
std::atomic<long long> g_watchLeftMs{0};

// Firebird's codes for a key that another transaction has just written.
constexpr long kUniqueKeyViolation = 335544665;
constexpr long kNoDuplicate = 335544349;

struct Row {
    bool found = false;
    std::int64_t attachment = 0;
    std::int64_t run = 0;  // 0: taken by an earlier program
    std::string name;
};

Row Read(db::Query& q, const std::string& id, bool lock) {
    q.Close();
    q.SQL = {std::string("SELECT ATTACHMENT_ID, RUN_ID, WORKSTATION_NAME FROM WORKSTATION_IDENTITY WHERE WORKSTATION_ID = :I") +
             (lock ? " WITH LOCK" : "")};
    q.ParamByName("I").AsString(id);
    q.Open();
    Row r;
    r.found = !q.IsEmpty();
    if (r.found) {
        r.attachment = q.FieldByName("ATTACHMENT_ID").AsInt64();
        if (!q.FieldByName("RUN_ID").IsNull()) r.run = q.FieldByName("RUN_ID").AsInt64();
        r.name = q.FieldByName("WORKSTATION_NAME").AsString();
    }
    q.Close();
    return r;
}

}  // namespace

void NoteProgramAttachment(std::int64_t attachment) {
    g_attachment = attachment;
    g_held = true;
}

bool IdentityHeld() { return g_held; }

void NoteRun(std::int64_t run) {
    const std::string path = shell::program_file(kRunFileName);
    const std::string boot = shell::boot_id();
    g_previousRun = 0;
    g_previousEnded = false;
    g_previousElsewhere = false;
    g_earlierSince = -1;
    g_watchLeftMs = 0;
    try {
        // "<run>", or "<run> <boot> <pid> <start> <pid namespace>".
        std::istringstream in(shell::read_file(path));
        std::int64_t previous = 0;
        std::string noted;
        shell::ProcessStamp p;
        if (in >> previous) g_previousRun = previous;
        const bool stamped = static_cast<bool>(in >> noted >> p.pid >> p.started >> p.pid_namespace);
        const bool thisBoot = stamped && !boot.empty() && noted == boot;
        g_previousEnded = thisBoot && shell::process_ended(p);
        // An earlier program's note, or one of another boot, tells nothing
        // of the process.
        g_previousElsewhere = previous != 0 && !thisBoot;
    } catch (const std::exception&) {
        // None yet, or unreadable: nothing is known of an earlier run.
    }
    if (run == 0) return;
    std::string line = std::to_string(run);
    const shell::ProcessStamp self = shell::this_process();
    if (!boot.empty() && self.started != 0 && !self.pid_namespace.empty())
        line += " " + boot + " " + std::to_string(self.pid) + " " + std::to_string(self.started) + " " +
                self.pid_namespace;
    try {
        shell::write_file_atomic(path, line + "\n");
    } catch (const std::exception&) {
        // A folder that takes no file: the identity is taken as before.
    }
}

namespace {

// No connection tagged with `run` is listed, within a second.
bool AttachmentsGone(db::Database& database, std::int64_t run) {
    for (int i = 0; i < 20; ++i) {
        if (i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        db::Transaction read(database);
        read.Params = db::ReadOnlyNoWaitParams();
        read.StartTransaction();
        db::Query q(database, read);
        q.SQL = {"SELECT COUNT(*) FROM MON$CONTEXT_VARIABLES WHERE MON$VARIABLE_NAME = 'VORLANTO_RUN' AND "
                 "MON$VARIABLE_VALUE = :R"};
        q.ParamByName("R").AsString(std::to_string(run));
        q.Open();
        const bool gone = q.Fields(0).AsInt64() == 0;
        q.Close();
        read.Commit();
        if (gone) return true;
    }
    return false;
}

}  // namespace

void ForgetEndedRuns(db::Database& database) {
    const std::int64_t current = core::run::Current();
    if (current == 0) return;
    const bool embedded = !db::Database::IsServerName(database.DatabaseName);
    const std::int64_t ended = g_previousEnded ? g_previousRun.load() : 0;
    if (!embedded && ended == 0) return;
    struct Ended {
        std::int64_t run, attachment;
    };
    std::vector<Ended> runs;
    try {
        {
            db::Transaction read(database);
            read.Params = db::ReadOnlyNoWaitParams();
            read.StartTransaction();
            db::Query q(database, read);
            q.SQL = {std::string("SELECT RUN_ID, ATTACHMENT_ID FROM WORKSTATION_RUNS WHERE WORKSTATION_ID = :I AND "
                                 "RUN_ID <> :C") +
                     (embedded ? "" : " AND RUN_ID = :P")};
            q.ParamByName("I").AsString(WorkstationId(kIdentityWidth));
            q.ParamByName("C").AsInt64(current);
            if (!embedded) q.ParamByName("P").AsInt64(ended);
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                runs.push_back({q.FieldByName("RUN_ID").AsInt64(), q.FieldByName("ATTACHMENT_ID").AsInt64()});
            q.Close();
            read.Commit();
        }
        // A process that ended on this computer has had its connections
        // closed by the kernel: a connection of that run the server still
        // lists (after a moment for it to read the close) belongs to a
        // program that runs, on another computer, whatever the note says.
        if (!embedded && !runs.empty() && !AttachmentsGone(database, ended)) {
            g_previousEnded = false;
            return;
        }
        // Whatever the server still keeps of it is ended first, so that it
        // holds no order.
        for (const Ended& e : runs) {
            core::run::EndAttachments(database, e.run, e.attachment);
            core::run::ForgetRun(database, e.run);
        }
    } catch (const db::Error&) {
        // Not forgotten: the earlier run counts as stopped by its lease, as
        // after a power cut.
    }
}

namespace {

// The row names this program: by its run, or by its attachment where it has
// no run (an earlier program's rule).
bool Ours(const Row& r, std::int64_t mine) { return r.attachment == mine && r.run == core::run::Current(); }

// The usual answer, without a write, read on `q`'s transaction.
bool NamesThisProgram(db::Query& q, std::int64_t mine) {
    const Row r = Read(q, WorkstationId(kIdentityWidth), false);
    if (!r.found || !Ours(r, mine)) return false;
    g_held = true;
    return true;
}

std::optional<std::string> TakeOver(db::Database& database, std::int64_t mine);
bool EarlierRunMayRun(const core::run::Standing& s);

}  // namespace

std::optional<std::string> TakeIdentity(db::Database& database) {
    const std::int64_t mine = g_attachment;
    if (mine == 0) return std::nullopt;
    {
        db::Transaction read(database);
        read.Params = db::ReadOnlyNoWaitParams();
        read.StartTransaction();
        db::Query q(database, read);
        const bool ours = NamesThisProgram(q, mine);
        read.Commit();
        if (ours) return std::nullopt;
    }
    return TakeOver(database, mine);
}

std::optional<std::string> TakeIdentity(db::Query& read) {
    const std::int64_t mine = g_attachment;
    if (mine == 0) return std::nullopt;
    if (NamesThisProgram(read, mine)) return std::nullopt;
    return TakeOver(*read.GetDatabase(), mine);
}

std::optional<std::string> TakeIdentity(db::Database& database, const SeenIdentity& seen) {
    const std::int64_t mine = g_attachment;
    if (mine == 0) return std::nullopt;
    if (seen.found && Ours(Row{true, seen.attachment, seen.run, {}}, mine)) {
        g_held = true;
        return std::nullopt;
    }
    return TakeOver(database, mine);
}

namespace {

// This folder's run noted before this computer started, holding the
// identity: after a power cut it has stopped, but on a disk copied from a
// terminal that still runs it, it is that terminal's. Neither the server's
// clock (stepped, or a renewal merely late) nor the note tells them apart;
// only this program's own watch does: no renewal seen for `fresh`, the
// lease's bound for a run that runs. Until then the take waits, and says
// how long; a run seen renewing meanwhile is another computer's.
bool EarlierRunMayRun(const core::run::Standing& s) {
    if (s.stand == core::run::Stand::Stopped) return false;
    const long long fresh = core::run::Times().fresh;
    if (s.observedMs >= fresh) return false;
    const long long since = core::run::BootMs() - s.observedMs;
    long long first = g_earlierSince.load();
    if (first < 0) g_earlierSince = first = since;
    // Seen at a new count since (a few milliseconds between the clock's
    // reads aside): it renews.
    if (since <= first + 50) g_watchLeftMs = fresh - s.observedMs;
    return true;
}

std::optional<std::string> TakeOver(db::Database& database, std::int64_t mine) {
    const std::int64_t run = core::run::Current();
    auto ours = [&](const Row& r) { return Ours(r, mine); };
    const std::string id = WorkstationId(kIdentityWidth);
    std::optional<std::string> holder;
    db::Transaction t(database);
    t.Params = core::writer::WriteTransactionParams();
    db::Query q(database, t);
    core::writer::RunWriteUnit(t, [&] {
        holder.reset();
        g_watchLeftMs = 0;
        const Row r = Read(q, id, true);
        if (r.found && !ours(r)) {
            const bool otherRun = r.run != 0 && r.run != run;
            bool runs = false;
            if (otherRun) {
                const core::run::Standing s = core::run::StandOf(database, r.run, r.attachment);
                runs = s.stand == core::run::Stand::Running;
                if (r.run == g_previousRun && g_previousElsewhere) runs = EarlierRunMayRun(s);
            }
            // A holder that has stopped: whatever of it the server still keeps
            // is ended, so that it commits nothing under this identity.
            if (otherRun && !runs) core::run::EndAttachments(database, r.run, r.attachment);
            // An earlier program writes only the attachment.
            if (runs || (r.attachment != mine && core::attachment::AliveElsewhere(database, r.attachment))) {
                holder = text::printable(r.name);
                t.Rollback();
                return;
            }
        }
        q.SQL = {r.found ? "UPDATE WORKSTATION_IDENTITY SET ATTACHMENT_ID = :A, RUN_ID = :R, WORKSTATION_NAME = :N, "
                           "TAKEN_TIME = CURRENT_TIMESTAMP WHERE WORKSTATION_ID = :I"
                         : "INSERT INTO WORKSTATION_IDENTITY (WORKSTATION_ID, ATTACHMENT_ID, RUN_ID, WORKSTATION_NAME, "
                           "TAKEN_TIME) VALUES (:I, :A, :R, :N, CURRENT_TIMESTAMP)"};
        q.ParamByName("I").AsString(id);
        q.ParamByName("A").AsInt64(mine);
        if (run)
            q.ParamByName("R").AsInt64(run);
        else
            q.ParamByName("R").Clear();
        q.ParamByName("N").AsString(text::utf8_prefix(WorkstationName(), core::receipt_mark::kNameWidth));
        try {
            q.ExecSQL();
        } catch (const db::Error& e) {
            // Another program of this identity made the row meanwhile: the
            // unit runs again and finds it.
            if (e.GDSCode() == kUniqueKeyViolation || e.GDSCode() == kNoDuplicate)
                throw db::Error(e.what(), e.SQLCode(), e.GDSCode(), true);
            throw;
        }
        q.Close();
        t.Commit();
    });
    g_held = !holder;
    return holder;
}

}  // namespace

bool PutMarkWhileIdentityHeld(db::Query& q, std::int64_t orderKod, std::int64_t person, const std::string& token) {
    const std::int64_t mine = g_attachment;
    if (mine == 0) {
        core::receipt_mark::Put(q, orderKod, ThisWorkstation(), person, token);
        return true;
    }
    if (!core::receipt_mark::PutWhileHeld(q, orderKod, ThisWorkstation(), person,
                                          {WorkstationId(kIdentityWidth), mine, core::run::Current()}, token))
        return false;
    g_held = true;
    return true;
}

long long EarlierRunWatchLeftMs() { return g_held ? 0 : g_watchLeftMs.load(); }

std::string EarlierRunWatchText(const std::string& holder, long long leftMs) {
    return "Чек не пробит: прежний запуск программы этого рабочего места («" + holder +
           "») ещё не признан остановленным. Если этот компьютер только что выключили или он потерял сеть, повторите "
           "через " + std::to_string((leftMs + 999) / 1000) +
           " с; идентификатор машины (/etc/machine-id) не меняйте, иначе незавершённый чек этого рабочего места станет "
           "чужим.";
}

std::string IdentityTakenText(const std::string& holder) {
    return "с этой базой данных работает другая программа с идентификатором этого рабочего места («" + holder + "»)";
}

std::string IdentityRefusalText(const std::string& holder) {
    if (const long long left = EarlierRunWatchLeftMs(); left > 0) return EarlierRunWatchText(holder, left);
    return "Чек не пробит: " + IdentityTakenText(holder) +
           ". Если та программа запущена на этом компьютере, закройте её; если она работает на другом компьютере с тем же "
           "идентификатором машины (/etc/machine-id), дайте одному из них свой идентификатор. Затем повторите.";
}

std::string IdentityStartText(const std::string& holder) {
    return "С этой базой данных уже работает другая программа с тем же идентификатором рабочего места: «" + holder +
           "». Пока она работает, чеки на этом рабочем месте не пробиваются. Если она запущена на этом компьютере, "
           "закройте её. Если нет, проверьте, не работает ли программа на другом компьютере с тем же идентификатором "
           "машины (/etc/machine-id), сделанном с того же образа диска. Только если такой компьютер есть, дайте "
           "этому компьютеру свой идентификатор машины (удалите файл /etc/machine-id и выполните "
           "systemd-machine-id-setup) или запустите программу из другой папки. Если его нет (этот компьютер только "
           "что выключили или он потерял сеть), идентификатор не меняйте: иначе незавершённый чек этого рабочего "
           "места станет чужим; не позже чем через минуту чеки здесь снова будут пробиваться.";
}

bool RefusedWithoutIdentity(db::Database& database) {
    const std::optional<std::string> holder = TakeIdentity(database);
    if (holder) ui::ShowMessage(IdentityRefusalText(*holder));
    return holder.has_value();
}

}  // namespace core::fiscal
