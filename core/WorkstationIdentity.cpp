#include "core/WorkstationIdentity.h"

#include <atomic>
#include <sstream>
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
// The run this program folder noted before this one (0: none), and whether
// its process is known to have ended on this computer.
std::atomic<std::int64_t> g_previousRun{0};
std::atomic<bool> g_previousEnded{false};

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
    try {
        // "<run>", or "<run> <boot> <pid> <start> <pid namespace>".
        std::istringstream in(shell::read_file(path));
        std::int64_t previous = 0;
        std::string noted;
        shell::ProcessStamp p;
        if (in >> previous) g_previousRun = previous;
        if (in >> noted >> p.pid >> p.started >> p.pid_namespace)
            g_previousEnded = !boot.empty() && noted == boot && shell::process_ended(p);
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
        // Whatever the server still keeps of it (its connections through a
        // link that went silent) is ended first, so that it holds no order.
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
        const Row r = Read(q, id, true);
        if (r.found && !ours(r)) {
            const bool otherRun = r.run != 0 && r.run != run;
            bool runs = false;
            if (otherRun) {
                const core::run::Standing s = core::run::StandOf(database, r.run, r.attachment);
                runs = s.stand == core::run::Stand::Running;
                // This folder's own previous run, silent for two renewals:
                // this computer lost its power or its network (the marker of a
                // running copy is this program's now).
                if (runs && r.run == g_previousRun && s.silentMs > 2 * core::run::Times().renew) runs = false;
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

std::string IdentityTakenText(const std::string& holder) {
    return "с этой базой данных работает другая программа с идентификатором этого рабочего места («" + holder + "»)";
}

std::string IdentityRefusalText(const std::string& holder) {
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
