#include "core/FiscalRegister.h"

#include <mutex>
#include <sstream>
#include <set>
#include <stdexcept>

#include <sodium.h>
#include <unistd.h>

#include "core/WorkstationIdentity.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"

namespace core::fiscal {
namespace {

// "done K": the receipt of order K is closed, its database close not
// confirmed; "closing K" (at most one): CloseCheck of K was asked for.
struct Notes {
    std::set<std::int64_t> done;
    std::int64_t closing = 0;
};

// The main thread and the print server's receipt worker share the notes.
std::mutex notesMutex;

std::string NotesPath() { return shell::program_file(kNotesFileName); }

Notes Load() {
    Notes n;
    const std::string path = NotesPath();
    if (::access(path.c_str(), F_OK) != 0) return n;
    std::istringstream in(shell::read_file(path));
    std::string word;
    long long kod = 0;
    while (in >> word >> kod) {
        if (word == "done") n.done.insert(kod);
        else if (word == "closing") n.closing = kod;
    }
    return n;
}

// Written whole to a new file that replaces the old one, flushed to the disk
// first, so that a crash leaves either the old notes or the new ones.
void Save(const Notes& n) {
    std::string text;
    for (std::int64_t k : n.done) text += "done " + std::to_string(k) + "\n";
    if (n.closing) text += "closing " + std::to_string(n.closing) + "\n";
    const std::string path = NotesPath();
    try {
        shell::write_file_atomic(path, text);
    } catch (const shell::FileError&) {
        throw std::runtime_error("Не удалось записать файл " + path + " о чеках фискального регистратора");
    }
}

std::string Machine() {
    std::string machine = shell::machine_id();
    if (machine.empty()) machine = "host:" + shell::host_name();
    return machine;
}

std::string Sha256Hex(const std::string& bytes) {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("Не удалось запустить библиотеку шифрования");
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace

std::string WorkstationIdAsItStands() { return Machine() + " " + shell::program_dir(); }

std::string WorkstationId(std::size_t width) {
    const std::string id = WorkstationIdAsItStands();
    if (text::utf8_length(id) <= width && text::representable(id, text::CodePage::Cp1251)) return id;
    // The program folder ends in "/" and the digest never does, so this is
    // never the id of a folder that fits; the digest tells any two apart.
    return text::utf8_prefix(text::printable(Machine()), kDigestIdMachineChars) + " sha256:" + Sha256Hex(id);
}

std::string WorkstationName() { return text::printable(shell::host_name() + " " + shell::program_dir()); }

core::receipt_mark::Workstation ThisWorkstation() { return {WorkstationId(), WorkstationName()}; }

MarkStand JudgeMark(const core::receipt_mark::Mark& mark, std::int64_t orderKod, bool finishing) {
    // While another running program holds this workstation's identity, its
    // marks are that program's, not this one's.
    if (!core::receipt_mark::IsOwn(mark, ThisWorkstation()) || !IdentityHeld()) return MarkStand::Other;
    if (finishing) return MarkStand::Own;
    return ReceiptRegistered(orderKod) ? MarkStand::Other : MarkStand::None;
}

LockedForReceipt LockOrderForWrite(db::Query& q, std::int64_t orderKod, bool finishing) {
    LockedForReceipt r;
    // The committed mark first, without waiting for the order's row: a
    // workstation in the middle of the order's receipt holds that row until
    // its register is done, and the unit is refused at once instead. The
    // reads go in one statement, which takes the lock itself unless the mark
    // it finds may be judged another's: then the mark is judged here first.
    // A mark of this workstation's id is judged another's where its identity
    // is held elsewhere, or where its receipt is registered and this unit
    // does not finish it.
    const core::receipt_mark::Workstation me = ThisWorkstation();
    const bool ownIsOwn = IdentityHeld() && (finishing || !ReceiptRegistered(orderKod));
    core::receipt_mark::ClaimReads reads = core::receipt_mark::ReadForClaim(q, orderKod, ownIsOwn ? me.id : std::string());
    if (reads.locked) {
        r.order = reads.order;
    } else {
        if (db::Database* database = q.GetDatabase()) {
            const std::optional<core::receipt_mark::Mark>& seen = reads.seen;
            if (seen && JudgeMark(*seen, orderKod, finishing) == MarkStand::Other &&
                core::receipt_mark::MarkerRunning(*database, *seen)) {
                r.order = reads.order;
                r.order.mark = seen;
                r.mark = MarkStand::Other;
                return r;
            }
        }
        r.order = core::receipt_mark::LockOrder(q, orderKod);
    }
    if (!r.order.mark) return r;
    r.mark = JudgeMark(*r.order.mark, orderKod, finishing);
    if (r.mark == MarkStand::None) {
        core::receipt_mark::Drop(q, orderKod, *r.order.mark);
        r.order.mark.reset();
    }
    return r;
}

std::string DriverErrorText(automation::Object& d) {
    return "Проблемы с фискальным регистратором. Драйвер ККМ Сообщает об ошибке: \"" +
           d.get("ECRErrorDescription").to_string() + "\"";
}

bool SettleOpenReceipt(automation::Object& d) {
    std::lock_guard lock(notesMutex);
    Notes n = Load();
    const bool open = d.get("CheckState").to_int32() != 0;
    const bool changed = n.closing != 0;
    if (n.closing) {
        // Closed if nothing is open now; otherwise it is the receipt still open.
        if (!open) n.done.insert(n.closing);
        n.closing = 0;
    }
    if (changed) Save(n);
    return !open || d.call("CancelCheck").to_int32() == 0;
}

bool ReceiptRegistered(std::int64_t orderKod) {
    std::lock_guard lock(notesMutex);
    Notes n = Load();
    return n.done.count(orderKod) || n.closing == orderKod;
}

void NoteClosing(std::int64_t orderKod) {
    std::lock_guard lock(notesMutex);
    Notes n = Load();
    n.closing = orderKod;
    Save(n);
}

void ForgetClosing() {
    std::lock_guard lock(notesMutex);
    Notes n = Load();
    if (!n.closing) return;
    n.closing = 0;
    Save(n);
}

void Confirmed(std::int64_t orderKod) {
    std::lock_guard lock(notesMutex);
    Notes n = Load();
    if (!n.done.erase(orderKod) && n.closing != orderKod) return;
    if (n.closing == orderKod) n.closing = 0;
    Save(n);
}

}  // namespace core::fiscal
