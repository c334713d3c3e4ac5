/*
 * Wraps Firebird attachments and transactions in C++ objects and turns status vectors into Error
 * exceptions. Transactions and datasets register as clients of the object they depend on, so that
 * closing, ending or reattaching can tell them first. A failure that means a lost connection only
 * sets a flag in the shared DatabaseImpl; a later StartTransaction sees it, tells the clients,
 * detaches and opens again. A transaction that had written by then refuses further work until it
 * is ended or begun anew. Commits and rollbacks share one routine, which also handles a commit
 * whose answer was lost.
 */
#include "platform/db/database.h"

#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/db/detail.h"
#include "platform/db/query.h"
#include "platform/text/codepage.h"

namespace db {
namespace detail {

// --- errors and text ---------------------------------------------------------

std::string lenient_from_cp1251(std::string_view bytes) {
    // The whole text is tried first; only when that fails is it converted byte by byte, so one
    // undecodable byte costs a single '?' and the rest of the message stays readable.
    try {
        return text::from_cp1251(bytes);
    } catch (const text::EncodingError&) {
        std::string out;
        for (char ch : bytes) {
            try {
                out += text::from_cp1251(std::string_view(&ch, 1));
            } catch (const text::EncodingError&) {
                out += '?';
            }
        }
        return out;
    }
}

// Strict where lenient_from_cp1251 is forgiving: a character the code page lacks is refused
// instead of replaced, so altered text is not sent. The argument `what` names the offending text
// in the message.
std::string to_server(std::string_view utf8, std::string_view what) {
    try {
        return text::to_cp1251(utf8);
    } catch (const text::EncodingError& e) {
        throw Error("Текст нельзя передать в базу данных (" + std::string(what) + "): " + e.what() + ".");
    }
}

// Every GDS code of the status vector, in order.
std::vector<long> gds_chain(const ISC_STATUS* status) {
    std::vector<long> codes;
    // Entries are a kind followed by its data. For {isc_arg_gds, code, isc_arg_cstring, 5, ptr,
    // isc_arg_end} the walk stores code, steps 2, skips the string with a step of 3 and stops at
    // the end mark. A wrong step would read data as a kind.
    for (const ISC_STATUS* p = status; p[0] != isc_arg_end;) {
        const ISC_STATUS arg = p[0];
        if (arg == isc_arg_gds) codes.push_back(static_cast<long>(p[1]));
        // isc_arg_cstring carries a length and a pointer; every other kind one value.
        p += arg == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

// True when the chain names a lost lock anywhere: the primary code of an
// update conflict is "deadlock", its detail the conflict.
bool names_lock_conflict(const std::vector<long>& codes) {
    return std::any_of(codes.begin(), codes.end(), [](long c) {
        return c == isc_deadlock || c == isc_update_conflict || c == isc_lock_conflict || c == isc_lock_timeout;
    });
}

// Always throws. The message is every line the client library makes of the vector, then the
// context on a line of its own; the codes are kept beside it so that callers can decide by code
// and not by text.
void raise(const ISC_STATUS* status, std::string_view context) {
    int sqlcode = static_cast<int>(isc_sqlcode(status));
    long gds = static_cast<long>(status[1]);
    std::vector<long> chain = gds_chain(status);
    const bool conflict = names_lock_conflict(chain);
    std::string msg;
    char buf[1024];
    const ISC_STATUS* p = status;
    // fb_interpret moves p on by one message a call and returns 0 when none is left. It moves this
    // copy of the pointer, so status itself still points at the start.
    while (fb_interpret(buf, sizeof buf, &p) > 0) {
        if (!msg.empty()) msg += '\n';
        msg += lenient_from_cp1251(buf);
    }
    if (msg.empty()) msg = "ошибка базы данных " + std::to_string(gds);
    if (!context.empty()) msg += "\n" + std::string(context);
    throw Error(msg, sqlcode, gds, conflict, std::move(chain));
}

std::string upper_ascii(std::string_view s) {
    std::string r(s);
    // The cast to unsigned char matters: toupper on a negative char, as bytes above 127 can be, is
    // undefined.
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// --- clients -----------------------------------------------------------------

DatabaseClient::~DatabaseClient() { attachTo(nullptr); }

// Moves the registration from the old database's client set to the new one's; nullptr only removes
// it, which is how the destructor keeps dead pointers out of the set. The first lock is released
// before the second is taken, so this function never holds two databases' mutexes together.
void DatabaseClient::attachTo(Database* db) {
    if (db == db_) return;
    if (db_) {
        std::lock_guard lock(db_->impl_->mutex);
        db_->impl_->clients.erase(this);
    }
    db_ = db;
    if (db_) {
        std::lock_guard lock(db_->impl_->mutex);
        db_->impl_->clients.insert(this);
    }
}

TransactionClient::~TransactionClient() { attachTo(nullptr); }

// Same scheme as DatabaseClient::attachTo, with the transaction's own set and mutex.
void TransactionClient::attachTo(Transaction* tr) {
    if (tr == tr_) return;
    if (tr_) {
        std::lock_guard lock(tr_->impl_->mutex);
        tr_->impl_->clients.erase(this);
    }
    tr_ = tr;
    if (tr_) {
        std::lock_guard lock(tr_->impl_->mutex);
        tr_->impl_->clients.insert(this);
    }
}

isc_db_handle* db_handle(Database& db) { return db.NativeHandle(); }
StatementCache& statement_cache(Database& db) { return db.statementCache(); }

namespace {
// One counter for the whole process, so two databases never share a stamp. The first value is 1,
// which leaves 0 free for MetadataStamp to mean closed.
std::uint64_t next_stamp() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}
}  // namespace

void metadata_changed(Database& db) {
    clear_cached(db.impl_->statements);
    db.impl_->stamp = next_stamp();
}
isc_tr_handle* tr_handle(Transaction& tr) { return tr.NativeHandle(); }

TransactionImpl& transaction_impl(Transaction& tr) { return *tr.impl_; }

namespace {
// The chain holds isc_network_error with or without a cause, one of the codes
// Error::ConnectionLost looks for, so an error made here is recognised as a lost connection
// further up.
Error lost_error(const std::string& text, const Error* cause = nullptr) {
    return Error(text, cause ? cause->SQLCode() : 0, cause ? cause->GDSCode() : isc_network_error, false,
                 cause ? std::vector<long>{cause->GDSCode(), isc_network_error} : std::vector<long>{isc_network_error});
}
// Recognises by its opening words an error that already carries one of these headings, so that
// passing through connection_failure twice does not put a second heading on it.
bool told(const Error& e) {
    const std::string_view text = e.what();
    return text.rfind(Database::ConnectionLostText, 0) == 0 || text.rfind(Database::ReconnectFailedText, 0) == 0 ||
           text.rfind(Database::CommitUnknownText, 0) == 0;
}
}  // namespace

// The lost check has to come first: StartTransaction clears the lost flag, and the statements that
// follow would then be committed as if the earlier work were still there.
void ensure_started(Transaction& tr) {
    const TransactionImpl& t = transaction_impl(tr);
    if (t.lost) throw lost_error(t.lostText ? t.lostText : Database::ConnectionLostText);
    if (!tr.InTransaction()) tr.StartTransaction();
}

// This flag decides what a break does to the transaction. Set, the transaction becomes lost and
// refuses statements; clear, it merely drops its handle and the next ensure_started begins a new
// one.
void note_write(Transaction& tr) { transaction_impl(tr).wrote = true; }

// Returns the error to throw and marks the attachment broken on the way. Errors of another kind,
// or already given a heading, come back unchanged.
Error connection_failure(Database* db, const Error& e) {
    if (!db || !e.ConnectionLost() || told(e)) return e;
    // Only an existing attachment can be marked. A failed first Open leaves no handle, and so no
    // request to remake anything.
    if (db->impl_->handle) db->impl_->broken = true;
    return lost_error(std::string(Database::ConnectionLostText) + "\n" + e.what(), &e);
}

// Does for an outdated attachment what connection_failure does for a broken one: it only sets the
// flag, and the remaking waits for reattach_if_broken.
Error outdated_attachment(Database& db, const Error& e) {
    if (db.impl_->handle) db.impl_->outdated = true;
    return Error(std::string(Database::OutdatedAttachmentText) + "\n" + e.what(), e.SQLCode(), e.GDSCode(), false,
                 {e.GDSCode()}, true);
}


namespace {

// Copies the client set so that the callbacks run without the mutex held. A callback may register
// or remove clients through attachTo, which takes the same mutex and would invalidate an iterator
// over the live set.
template <class Client, class Impl>
std::vector<Client*> snapshot(Impl& impl) {
    std::lock_guard lock(impl.mutex);
    return {impl.clients.begin(), impl.clients.end()};
}

// Goes with snapshot: a callback for one client may destroy another, so each copied pointer is
// looked up again before it is used. The lookup compares the address only and never dereferences
// it.
template <class Impl, class Client>
bool still_there(Impl& impl, Client* c) {
    std::lock_guard lock(impl.mutex);
    return impl.clients.count(c) != 0;
}

// Layout is tag, length, bytes. The length has a single byte, hence the limit of 255; a longer
// value would be cut to a wrong length and shift everything after it.
void put_item(std::vector<char>& pb, char tag, std::string_view value) {
    if (value.size() > 255) throw Error("слишком длинный параметр подключения");
    pb.push_back(tag);
    pb.push_back(static_cast<char>(value.size()));
    pb.insert(pb.end(), value.begin(), value.end());
}

// Writes tag, length 4, then the value with its lowest byte first, whatever the byte order of the
// machine: 8192 (0x2000) becomes 00 20 00 00.
void put_int(std::vector<char>& pb, char tag, int value) {
    pb.push_back(tag);
    pb.push_back(4);
    for (int i = 0; i < 4; ++i) pb.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

struct Credentials {
    std::string user, password;
};

// Names are matched without regard to case, and a later line overrides an earlier one. A line
// without '=' counts as a name with an empty value. An unknown name throws, so a typing error does
// not go unnoticed.
Credentials parse_connection_params(const StringList& params) {
    Credentials c;
    for (const auto& raw : params.Lines()) {
        std::string line = trim(raw);
        if (line.empty()) continue;
        auto eq = line.find('=');
        std::string name = upper_ascii(trim(line.substr(0, eq)));
        // The line was trimmed as a whole, but the value is not trimmed again: blanks right after
        // '=' remain part of a user name or password.
        std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        if (name == "USER_NAME" || name == "USER")
            c.user = value;
        else if (name == "PASSWORD")
            c.password = value;
        else if (name == "LC_CTYPE") {
            // The character set is only checked here, not stored, because make_dpb writes WIN1251
            // in any case.
            if (upper_ascii(trim(value)) != "WIN1251")
                throw Error("кодировка подключения lc_ctype " + value + " не поддерживается: подключение работает в WIN1251");
        } else
            throw Error("неизвестный параметр подключения \"" + line.substr(0, eq) + "\"");
    }
    return c;
}

std::vector<char> make_dpb(const std::string& name, const Credentials& c) {
    std::vector<char> dpb{isc_dpb_version1};
    // An empty user or password is left out of the block altogether instead of being sent as an
    // empty item.
    if (!c.user.empty()) put_item(dpb, isc_dpb_user_name, c.user);
    if (!c.password.empty()) put_item(dpb, isc_dpb_password, c.password);
    put_item(dpb, isc_dpb_lc_ctype, "WIN1251");
    // A plain path is served by the embedded engine only; a server name goes
    // over the network only, so a stopped server gives its own clear error.
    put_item(dpb, isc_dpb_config, Database::IsServerName(name) ? "Providers=Remote" : "Providers=Engine12");
    return dpb;
}

std::vector<char> make_tpb(const StringList& params) {
    static const std::pair<const char*, char> kItems[] = {
        {"CONSISTENCY", isc_tpb_consistency}, {"CONCURRENCY", isc_tpb_concurrency},
        {"READ_COMMITTED", isc_tpb_read_committed}, {"REC_VERSION", isc_tpb_rec_version},
        {"NO_REC_VERSION", isc_tpb_no_rec_version}, {"WAIT", isc_tpb_wait},
        {"NOWAIT", isc_tpb_nowait}, {"READ", isc_tpb_read},
        {"WRITE", isc_tpb_write}, {"NO_AUTO_UNDO", isc_tpb_no_auto_undo},
        {"SHARED", isc_tpb_shared}, {"PROTECTED", isc_tpb_protected},
        {"EXCLUSIVE", isc_tpb_exclusive},
    };
    std::vector<char> tpb;
    for (const auto& raw : params.Lines()) {
        std::string item = upper_ascii(trim(raw));
        if (item.empty()) continue;
        // Drops the 8 characters of the optional prefix, so "isc_tpb_nowait" and "nowait" both
        // reach the table as NOWAIT.
        if (item.rfind("ISC_TPB_", 0) == 0) item = item.substr(8);
        if (item.rfind("LOCK_TIMEOUT=", 0) == 0) {
            // Seconds a "wait" transaction waits for a lock before it gives up.
            const std::string v = trim(item.substr(13));
            // The length is tested before stoi runs: with at most four digits the number cannot
            // overflow, and "0" is turned away by the last test.
            if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) < 1)
                throw Error("параметр транзакции \"" + trim(raw) + "\": ожидание блокировки задаётся от 1 до 9999 секунд");
            put_int(tpb, isc_tpb_lock_timeout, std::stoi(v));
            continue;
        }
        auto it = std::find_if(std::begin(kItems), std::end(kItems), [&](auto& p) { return item == p.first; });
        if (it == std::end(kItems)) throw Error("неизвестный параметр транзакции \"" + trim(raw) + "\"");
        tpb.push_back(it->second);
    }
    // The version byte goes in front only when there are items. Without parameters the result
    // stays empty, and StartTransaction then passes a null block, which asks for the server's
    // defaults.
    if (!tpb.empty()) tpb.insert(tpb.begin(), isc_tpb_version3);
    return tpb;
}

}  // namespace

// A rollback that fails must not stop the close, so the handle is simply dropped. When the
// Database object itself is going, the registration is given up too; otherwise this object's
// destructor would later reach into a freed database.
void TransactionImpl::databaseClosing(bool destroyed) {
    if (handle) {
        // Work not committed when the connection goes is lost, never kept.
        try { self->Rollback(); } catch (const Error&) { handle = 0; }
    }
    if (destroyed) attachTo(nullptr);
}

namespace {
// The user indices the catalogue lists as inactive.
std::vector<std::string> inactive_indices(Database& db) {
    // Uses a transaction of its own that waits for no lock. Starting it passes through
    // reattach_if_broken, so callers must have cleared the broken and outdated flags first.
    Transaction t(db);
    t.Params = ReadOnlyNoWaitParams();
    Query q(db, t);
    q.SQL = {"SELECT TRIM(RDB$INDEX_NAME) AS N FROM RDB$INDICES",
             "WHERE RDB$INDEX_INACTIVE = 1 AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"};
    q.Open();
    std::vector<std::string> names;
    for (; !q.Eof(); q.Next()) names.push_back(q.FieldByName("N").AsString());
    q.Close();
    t.Commit();
    return names;
}
}  // namespace

namespace {
// The attachment this thread uses as it is (Database::UseAsIs).
thread_local const Database* t_asIs = nullptr;
}  // namespace

// Costs two flag tests while the attachment is sound. Otherwise the first thread here remakes it
// under the remaking lock, and a thread that waited finds the flags clear and returns.
void reattach_if_broken(Database& db) {
    DatabaseImpl& impl = *db.impl_;
    if (!impl.broken && !impl.outdated) return;
    // A thread inside UseAsIs already holds the remaking lock, so it has to fail here instead of
    // trying to take that lock again.
    if (t_asIs == &db)
        throw impl.broken ? lost_error(Database::ConnectionLostText) : Error(Database::OutdatedAttachmentText);
    std::unique_lock remaking(impl.remaking);
    if (!impl.broken && !impl.outdated) return;  // made again meanwhile
    // Remembered now because the flag is cleared before the inactive indices are read.
    const bool outdated = impl.outdated;
    if (impl.handle) {
        // An outdated attachment is there still: its transactions are
        // rolled back first, which a detach requires and which leaves none
        // of their work behind.
        if (impl.outdated && !impl.broken)
            for (DatabaseClient* c : snapshot<DatabaseClient>(impl))
                if (auto* t = dynamic_cast<TransactionImpl*>(c); t && still_there(impl, c)) t->rollBackOnServer();
        // Whatever the engine answers now: the attachment and its handles
        // are gone on the server already (or go with the detach), its
        // transactions rolled back.
        const char* why = impl.outdated && !impl.broken ? Database::OutdatedAttachmentText : Database::ConnectionLostText;
        for (DatabaseClient* c : snapshot<DatabaseClient>(impl)) {
            if (!still_there(impl, c)) continue;
            auto* t = dynamic_cast<TransactionImpl*>(c);
            // Must be read before databaseReattaching, which clears both handle and wrote.
            const bool losing = t && t->handle && t->wrote;
            c->databaseReattaching();
            if (losing) t->lostText = why;
        }
        clear_cached(impl.statements);
        ISC_STATUS_ARRAY st;
        forget_interrupted_call();
        isc_detach_database(st, &impl.handle);
        // Open returns at once while a handle is set, so it has to be zero even when the detach
        // failed.
        impl.handle = 0;
    }
    // A server computer that is off answers nothing: the window that asked
    // waits 10 s at most, not the client's three minutes.
    impl.connectTimeout = 10;
    try {
        db.Open();
    } catch (const Error& e) {
        impl.connectTimeout = 0;
        throw lost_error(std::string(Database::ReconnectFailedText) + "\n" + e.what(), &e);
    }
    impl.connectTimeout = 0;
    // Both flags go before inactive_indices runs: it starts a transaction, which would otherwise
    // enter this function again.
    impl.broken = false;
    impl.outdated = false;
    impl.inactiveAtRemake.clear();
    if (outdated) {
        try {
            impl.inactiveAtRemake = inactive_indices(db);
        } catch (const Error&) {
            // A broken attachment says so at the next statement.
        }
        impl.inactiveRead = std::chrono::steady_clock::now();
    }
    // Released before the callback, which may run statements on this database and so come back to
    // reattach_if_broken if the connection breaks once more.
    remaking.unlock();
    if (!db.OnReconnect) return;
    try {
        db.OnReconnect(db);
    } catch (const Error& e) {
        throw connection_failure(&db, e);
    }
}

void TransactionImpl::databaseReattaching() {
    // Rolled back by the server as the attachment went; its datasets keep
    // the rows they read. One that had written is lost until it is ended.
    if (handle && wrote) lost = true;
    handle = 0;
    wrote = false;
}

void TransactionImpl::rollBackOnServer() {
    if (!handle) return;
    // The rollback works on a copy because the client library zeroes the handle it is given on
    // success. The member has to stay set: reattach_if_broken and databaseReattaching still read
    // it to tell whether written work was lost.
    isc_tr_handle h = handle;
    ISC_STATUS_ARRAY st;
    // A failure leaves it to the detach, which fails the same way.
    isc_rollback_transaction(st, &h);
}

// The one way out for Commit, Rollback and their retaining forms. The checks run in order: work
// already lost, no transaction at all, a rollback on a broken connection, then the call to the
// server.
void TransactionImpl::end(bool commit, bool retaining) {
    // Ending a lost transaction makes it usable again either way. A rollback succeeds, since the
    // work is gone as asked; a commit throws, since it cannot keep its promise.
    if (!handle && lost) {
        // Its work went with the broken attachment.
        lost = false;
        if (commit) throw lost_error(lostText ? lostText : Database::ConnectionLostText);
        return;
    }
    if (!handle) throw Error("транзакция не активна");
    // Only rollbacks take this shortcut. A commit on a broken connection still goes to the server
    // call, whose failure is sorted out below.
    if (!commit && db() && db()->Broken()) {
        // Rolled back by the server as the attachment went; asked over the
        // broken connection, the client would wait out the silence limit.
        if (!retaining) {
            for (TransactionClient* c : snapshot<TransactionClient>(*this))
                if (still_there(*this, c)) c->transactionEnding(false);
        }
        handle = 0;
        wrote = false;
        return;
    }
    // Datasets read through this handle, so they are told while it is still valid. The retaining
    // forms keep the transaction and therefore tell nobody.
    if (!retaining) {
        for (TransactionClient* c : snapshot<TransactionClient>(*this))
            if (still_there(*this, c)) c->transactionEnding(false);
    }
    ISC_STATUS_ARRAY st;
    if (commit && retaining) isc_commit_retaining(st, &handle);
    else if (commit) isc_commit_transaction(st, &handle);
    else if (retaining) isc_rollback_retaining(st, &handle);
    else isc_rollback_transaction(st, &handle);
    if (st[0] == 1 && st[1] != 0) {
        try {
            raise(st);
        } catch (const Error& e) {
            const Error said = connection_failure(db(), e);
            // An ordinary refusal leaves the handle and the wrote flag alone, so the caller can
            // still correct the cause or roll back.
            if (!said.ConnectionLost()) throw;
            // Cleared here because the caller learns of the loss from this very call; left set,
            // the two would make the next reattachment mark the transaction lost a second time.
            handle = 0;
            wrote = false;
            // A commit the server had may have gone through before the
            // connection broke; one that could not be sent did not. Anything
            // else was rolled back as the attachment went.
            if (commit && !e.HasGDSCode(isc_net_write_err))
                throw CommitOutcomeUnknown(std::string(Database::CommitUnknownText) + "\n" + e.what(), said);
            if (commit) throw said;
            // A rollback cut off by the break has reached its aim, so it counts as done and
            // nothing is thrown.
            return;
        }
    }
    // After a retaining commit the transaction goes on with nothing pending, so a break before its
    // next write does not make it lost.
    wrote = false;  // committed or undone
    // Reached only when the server confirmed the commit; one with an unknown outcome is not
    // counted.
    if (commit) ++commits;
}

}  // namespace detail

// --- Database ------------------------------------------------------------------

Database::Database() : impl_(std::make_unique<detail::DatabaseImpl>()) {
    Params = {"lc_ctype=WIN1251"};
}

Database::Database(std::string databaseName) : Database() { DatabaseName = std::move(databaseName); }

// Close runs its callbacks only when attached, and with false. This second pass tells every client
// still registered that the object itself is going, so that none keeps a pointer to it.
Database::~Database() {
    try { Close(); } catch (const Error&) {}
    for (auto* c : detail::snapshot<detail::DatabaseClient>(*impl_))
        if (detail::still_there(*impl_, c)) c->databaseClosing(true);
}

bool Database::IsServerName(const std::string& name) {
    auto colon = name.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    // "host:path" or "host/port:path", the port a number or a TCP service
    // the system knows ("host/gds_db:path"); a slash anywhere else before the
    // colon makes it a file path ("data/x:y.fdb").
    std::string prefix = name.substr(0, colon);
    // With "host/3050:path" the prefix is "host/3050" and the port "3050", all digits, so it is a
    // server. With "a/b/1:x" the port part is "b/1", whose slash makes the whole a file path.
    auto slash = prefix.find('/');
    if (slash == std::string::npos) return true;
    std::string port = prefix.substr(slash + 1);
    if (slash == 0 || port.empty() || port.find('/') != std::string::npos) return false;
    if (port.find_first_not_of("0123456789") == std::string::npos) return true;
    // The _r form fills the local buffer, so several threads can ask at once; found stays null for
    // a name the system does not know.
    servent entry{}, *found = nullptr;
    char buffer[1024];
    return ::getservbyname_r(port.c_str(), "tcp", &entry, buffer, sizeof buffer, &found) == 0 && found;
}

void Database::Open() {
    if (impl_->handle) return;
    if (DatabaseName.empty()) throw Error("не указано имя базы данных");
    auto dpb = detail::make_dpb(DatabaseName, detail::parse_connection_params(Params));
    // The limit set during a reattachment wins over ConnectTimeout: 10 against 0 gives 10. With
    // both at 0 no item is written and the client library decides.
    if (const int timeout = impl_->connectTimeout > 0 ? impl_->connectTimeout : ConnectTimeout; timeout > 0)
        detail::put_int(dpb, isc_dpb_connect_timeout, timeout);
    ISC_STATUS_ARRAY st;
    isc_db_handle h = 0;
    SilenceBound silence(DatabaseName);
    isc_attach_database(st, 0, DatabaseName.c_str(), &h, static_cast<short>(dpb.size()), dpb.data());
    detail::check(st);
    // The handle is stored only after the check, so a refused attach leaves the object closed and
    // Open can be called again.
    impl_->handle = h;
    impl_->stamp = detail::next_stamp();
    silence.Apply();
}

bool Database::KeepsStatements() const { return impl_->keeping.load() > 0; }

// A count instead of a flag lets scopes nest: when the inner of two ends, the count goes from 2 to
// 1 and statements are still kept.
KeptStatementsScope::KeptStatementsScope(Database& db) : db_(db) { ++db_.impl_->keeping; }
KeptStatementsScope::~KeptStatementsScope() { --db_.impl_->keeping; }

// The cache gives the first deadline, and each client of this thread may then change it through
// the reference. An attachment that is closed or waiting to be remade has no deadline at all.
std::chrono::steady_clock::time_point Database::FreeExpiredStatements() noexcept {
    using Clock = std::chrono::steady_clock;
    detail::DatabaseImpl& i = *impl_;
    if (!i.handle || i.broken || i.outdated) return Clock::time_point::max();
    const Clock::time_point now = Clock::now();
    // The client sends each free at once (measured on a server: an idle
    // attachment's free lets another's DROP INDEX through).
    auto next = detail::free_expired_cached(i.statements, &i.handle, now, KeptStatementLife);
    {
        // Held under the mutex: a client of another thread cannot finish
        // going meanwhile, and only this thread's own are asked.
        std::lock_guard lock(i.mutex);
        // This walks the live set, not a snapshot, so freeExpiredStatement must not register or
        // remove a client of this database.
        for (detail::DatabaseClient* c : i.clients) {
            if (c->usedHere()) c->freeExpiredStatement(now, KeptStatementLife, next);
        }
    }
    return next;
}

std::uint64_t Database::MetadataStamp() const { return impl_->handle ? impl_->stamp.load() : 0; }

bool Database::AbortConnection() {
    if (!impl_->handle) return false;
    ISC_STATUS_ARRAY st;
    // Neither the handle nor any flag is changed here, so Close still finds an attachment to
    // release.
    fb_cancel_operation(st, &impl_->handle, fb_cancel_abort);
    return !(st[0] == 1 && st[1]);
}

void Database::Close() {
    if (!impl_->handle) return;
    // Open transactions have to be ended before the detach, which would otherwise be refused.
    closeClients();
    ISC_STATUS_ARRAY st;
    detail::forget_interrupted_call();
    isc_detach_database(st, &impl_->handle);
    // Zeroed before the status is checked: even when the detach fails and throws, the object is
    // closed.
    impl_->handle = 0;
    // A broken attachment has nothing left to detach.
    if (impl_->broken.exchange(false)) return;
    detail::check(st);
}

bool Database::Broken() const { return impl_->broken; }

bool Database::UseAsIs(const std::function<void()>& use) {
    detail::DatabaseImpl& i = *impl_;
    const std::lock_guard remaking(i.remaking);
    if (!i.handle || i.broken || i.outdated) return false;
    // Holds the previous value and puts it back on leaving, also when `use` throws, so calls for
    // different databases can be nested.
    struct AsIs {
        const Database* outer = detail::t_asIs;
        explicit AsIs(const Database* db) { detail::t_asIs = db; }
        ~AsIs() { detail::t_asIs = outer; }
    } asIs(this);
    use();
    return true;
}

// Does work only after a remake that found inactive indices, since otherwise the list is empty.
void Database::CatchUpWithIndices() {
    detail::DatabaseImpl& i = *impl_;
    if (i.inactiveAtRemake.empty() || !i.handle || i.broken || i.outdated) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - i.inactiveRead < KeptStatementLife) return;
    // Noted before the query, so a failed read also waits a full KeptStatementLife before the next
    // try.
    i.inactiveRead = now;
    std::vector<std::string> still;
    try {
        still = detail::inactive_indices(*this);
    } catch (const Error&) {
        return;  // a broken attachment says so at the next statement
    }
    // One name missing from the new list is enough: with A and B inactive at the remake and only B
    // now, the attachment is remade. That remake also reads the list afresh.
    for (const std::string& name : i.inactiveAtRemake)
        if (std::find(still.begin(), still.end(), name) == still.end()) {
            i.outdated = true;
            detail::reattach_if_broken(*this);
            return;
        }
}

const char* const Database::ConnectionLostText =
    "Связь с сервером базы данных прервалась (сервер перезапущен или остановлен, администратор отключил это рабочее "
    "место или пропала сеть), и действие не выполнено. Повторите его: программа подключится к базе данных заново.";
const char* const Database::CommitUnknownText =
    "Связь с сервером базы данных прервалась, когда изменения уже были отправлены на сохранение: они могли "
    "сохраниться. Программа подключится к базе данных заново; прежде чем повторять действие, проверьте, что "
    "сохранено.";
const char* const Database::OutdatedAttachmentText =
    "Индексы базы данных изменены на другом рабочем месте (обслуживание базы данных), и действие не выполнено. "
    "Повторите его: программа подключится к базе данных заново.";
const char* const Database::ReconnectFailedText =
    "Нет связи с сервером базы данных: программа не смогла подключиться к нему заново, и действие не выполнено. "
    "Проверьте сеть и сервер базы данных и повторите действие.";

bool Error::ConnectionLost() const noexcept {
    for (long code : {isc_shutdown, isc_conn_lost, isc_network_error, isc_net_read_err, isc_net_write_err,
                      isc_lost_db_connection, isc_att_shutdown})
        if (HasGDSCode(code)) return true;
    return false;
}

// Datasets first (their events may still read), then transactions.
void Database::closeClients() {
    auto clients = detail::snapshot<detail::DatabaseClient>(*impl_);
    // Clients that are not transactions go to the front, with the order inside both groups kept.
    // Closing the transactions first would take the ground from under datasets whose events still
    // read.
    std::stable_partition(clients.begin(), clients.end(),
                          [](detail::DatabaseClient* c) { return !dynamic_cast<detail::TransactionImpl*>(c); });
    for (auto* c : clients)
        if (detail::still_there(*impl_, c)) c->databaseClosing(false);
    // Kept statements die with the attachment: freed while it is there.
    detail::clear_cached(impl_->statements);
}

detail::StatementCache& Database::statementCache() { return impl_->statements; }

void Database::Drop() {
    if (!impl_->handle) throw Error("нет подключения к базе данных");
    closeClients();
    ISC_STATUS_ARRAY st;
    detail::forget_interrupted_call();
    isc_drop_database(st, &impl_->handle);
    // Checked before the handle is zeroed, the reverse of Close: a database that could not be
    // dropped stays connected, though its datasets and transactions are already ended.
    detail::check(st);
    impl_->handle = 0;
}

bool Database::Connected() const { return impl_->handle != 0; }

unsigned* Database::NativeHandle() { return &impl_->handle; }

void Database::Create(const std::string& name, const std::string& user, const std::string& password,
                      const CreateOptions& options) {
    detail::Credentials c{user, password};
    auto dpb = detail::make_dpb(name, c);
    detail::put_int(dpb, isc_dpb_page_size, options.pageSize);
    detail::put_int(dpb, isc_dpb_sql_dialect, 3);
    detail::put_item(dpb, isc_dpb_set_db_charset, "WIN1251");
    dpb.push_back(isc_dpb_force_write);
    dpb.push_back(1);
    dpb.push_back(options.forcedWrites ? 1 : 0);
    ISC_STATUS_ARRAY st;
    isc_db_handle h = 0;
    const bool local = !IsServerName(name);
    // The embedded engine creates the file in this process with its own
    // mode: the umask keeps others out of it from the first moment (only
    // tightened, never widened, for whatever else runs meanwhile).
    const mode_t oldMask = local ? ::umask(0) : 0;
    if (local) ::umask(oldMask | 0017);
    isc_create_database(st, 0, name.c_str(), &h, static_cast<short>(dpb.size()), dpb.data(), 0);
    if (local) ::umask(oldMask);
    detail::check(st);
    detail::forget_interrupted_call();
    isc_detach_database(st, &h);
    detail::check(st);
    // The mask of 0660 drops execute bits and all rights of others, whatever the caller asked:
    // 0644 becomes 0640.
    if (local && ::chmod(name.c_str(), static_cast<mode_t>(options.fileMode) & 0660) != 0) {
        // Saved at once, since unlink may overwrite errno before the message is built.
        const int err = errno;
        ::unlink(name.c_str());  // just made and empty: nothing is lost
        throw Error("не удалось задать права доступа к новой базе данных " + name + ": " + std::strerror(err));
    }
}

// --- Transaction ---------------------------------------------------------------

Transaction::Transaction() : impl_(std::make_unique<detail::TransactionImpl>()) { impl_->self = this; }

Transaction::Transaction(Database& db) : Transaction() { SetDatabase(db); }

Transaction::~Transaction() {
    // Rollback here tells the clients with false while the handle is valid; the loop after it
    // tells those still registered that the object is going.
    if (impl_->handle) {
        try { Rollback(); } catch (const Error&) {}
    }
    for (auto* c : detail::snapshot<detail::TransactionClient>(*impl_))
        if (detail::still_there(*impl_, c)) c->transactionEnding(true);
}

void Transaction::SetDatabase(Database& db) {
    if (impl_->db() == &db) return;
    // The handle belongs to the attachment it was started on, so it cannot be carried over to
    // another database.
    if (impl_->handle) throw Error("нельзя сменить базу данных активной транзакции");
    impl_->setDatabase(&db);
}

Database* Transaction::DefaultDatabase() const { return impl_->db(); }

void Transaction::StartTransaction() {
    if (impl_->handle) throw Error("транзакция уже активна");
    Database* db = impl_->db();
    if (!db) throw Error("у транзакции не задана база данных");
    // Comes before the connection test on purpose: after a failed remake there is no handle, and
    // this call is what tries again.
    detail::reattach_if_broken(*db);
    if (!db->Connected()) throw Error("нет подключения к базе данных");
    auto tpb = detail::make_tpb(Params);
    ISC_STATUS_ARRAY st;
    isc_tr_handle h = 0;
    isc_start_transaction(st, &h, 1, db->NativeHandle(), static_cast<unsigned short>(tpb.size()),
                          tpb.empty() ? nullptr : tpb.data());
    detail::on_connection(db, [&] { detail::check(st); });
    impl_->handle = h;
    // Beginning anew is the other way out of the lost state, besides ending it.
    impl_->lost = false;
    impl_->wrote = false;
}

void Transaction::Commit() { impl_->end(true, false); }
void Transaction::CommitRetaining() { impl_->end(true, true); }
void Transaction::Rollback() { impl_->end(false, false); }
void Transaction::RollbackRetaining() { impl_->end(false, true); }
bool Transaction::InTransaction() const { return impl_->handle != 0; }
std::uint64_t Transaction::Commits() const { return impl_->commits; }
unsigned* Transaction::NativeHandle() { return &impl_->handle; }

StringList ReadOnlyNoWaitParams() { return {"read", "read_committed", "rec_version", "nowait"}; }

}  // namespace db
