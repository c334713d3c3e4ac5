#include "core/FiscalRegister.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/WorkstationIdentity.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"

namespace core::fiscal {
namespace {

// "done K": the receipt of order K is closed, its database close not
// confirmed; "closing K" (at most one): CloseCheck of K was asked for;
// "mark:T K": this workstation made order K's receipt mark with token T.
// Every line is a word and a number, so an earlier program, which skips the
// words it does not know, reads the rest of the notes as before. A line
// this program does not understand (a later program's word, a hand edit, a
// damaged disk) ends nothing: the lines after it are read, and it is
// written again as it stood, last, for a person to read.
struct Notes {
    std::set<std::int64_t> done;
    std::int64_t closing = 0;
    std::map<std::string, std::int64_t> marks;  // token, order
    std::vector<std::string> kept;
};

constexpr std::string_view kMarkWord = "mark:";

// The main thread and the print server's receipt worker share the notes.
std::mutex notesMutex;

std::string NotesPath() { return shell::program_file(kNotesFileName); }

// Each read, change and write of the notes, whole. Two programs of one
// folder (two sessions of one computer, or two computers of one shared
// folder) write the same notes: across processes a lock on a file beside
// them (flock), so that neither writes over a line the other has just
// written (a mark's token lost makes the mark another's). A program that
// holds it longer than a moment (a process stopped) is not waited for.
class NotesLock {
public:
    NotesLock() : guard_(notesMutex) {
        fd_ = ::open((NotesPath() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
             ::flock(fd_, LOCK_EX | LOCK_NB) != 0 && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~NotesLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the flock
    }
    NotesLock(const NotesLock&) = delete;
    NotesLock& operator=(const NotesLock&) = delete;

private:
    std::lock_guard<std::mutex> guard_;
    int fd_ = -1;
};

// One line into the notes; false when it is not one of theirs.
bool ReadLine(std::string_view line, Notes& n) {
    std::istringstream in{std::string(line)};
    std::string word, key, rest;
    if (!(in >> word >> key) || (in >> rest)) return false;
    const std::optional<std::int64_t> read = shell::read_key(key);
    if (!read) return false;
    const std::int64_t kod = *read;
    if (word == "done") n.done.insert(kod);
    else if (word == "closing") n.closing = kod;
    else if (word.starts_with(kMarkWord) && word.size() > kMarkWord.size()) n.marks[word.substr(kMarkWord.size())] = kod;
    else return false;
    return true;
}

Notes Parse(std::string_view text) {
    Notes n;
    for (const std::string& line : shell::split_lines(text)) {
        if (line.find_first_not_of(" \t\r\f\v") == std::string::npos) continue;
        if (!ReadLine(line, n)) n.kept.push_back(line);
    }
    return n;
}

std::string Text(const Notes& n) {
    std::string text;
    for (std::int64_t k : n.done) text += "done " + std::to_string(k) + "\n";
    if (n.closing) text += "closing " + std::to_string(n.closing) + "\n";
    for (const auto& [token, k] : n.marks) text += std::string(kMarkWord) + token + " " + std::to_string(k) + "\n";
    for (const std::string& line : n.kept) text += line + "\n";
    return text;
}

// The order's lines gone from the notes; false when there were none.
bool Forget(Notes& n, std::int64_t orderKod) {
    bool changed = std::erase_if(n.marks, [&](const auto& m) { return m.second == orderKod; }) > 0;
    changed = n.done.erase(orderKod) > 0 || changed;
    if (n.closing == orderKod) {
        n.closing = 0;
        changed = true;
    }
    return changed;
}

// The notes as last read or written, and the orders confirmed since
// (Confirmed). A confirmation need not reach the disk at once: the lines of
// an order whose close is committed only say what the database says now, so
// losing them in a crash loses nothing. They go with the notes' next write
// instead (the next receipt's token), so that a receipt costs one write
// less, and at the program's end (WriteConfirmed). Held against the text
// they apply to: a file replaced meanwhile is read as it stands.
struct Unwritten {
    std::string path;
    std::string text;
    std::set<std::int64_t> confirmed;
};
Unwritten unwritten;

Notes Load() {
    const std::string path = NotesPath();
    std::string text;
    if (::access(path.c_str(), F_OK) == 0) text = shell::read_file(path);
    Notes n = Parse(text);
    if (unwritten.path == path && unwritten.text == text)
        for (std::int64_t k : unwritten.confirmed) Forget(n, k);
    else
        unwritten = {path, std::move(text), {}};
    return n;
}

// Written whole to a new file that replaces the old one, flushed to the disk
// first, so that a crash leaves either the old notes or the new ones.
void Save(const Notes& n) {
    const std::string text = Text(n);
    const std::string path = NotesPath();
    try {
        shell::write_file_atomic(path, text);
    } catch (const shell::FileError&) {
        throw std::runtime_error("Не удалось записать файл " + path + " о чеках фискального регистратора");
    }
    unwritten = {path, text, {}};
}

// The machine id as this run read it (ReadMachineId).
std::mutex machineMutex;
std::optional<std::string> machineRead;

std::string ReadMachine() {
    std::string machine = shell::machine_id();
    if (machine.empty()) machine = "host:" + shell::host_name();
    return machine;
}

std::string Machine() {
    std::lock_guard lock(machineMutex);
    if (!machineRead) machineRead = ReadMachine();
    return *machineRead;
}

void RequireSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("Не удалось запустить библиотеку шифрования");
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

std::string Sha256Hex(const std::string& bytes) {
    RequireSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return Hex(digest, sizeof digest);
}

// The notes say the order's receipt went through, or may have.
bool Registered(const Notes& n, std::int64_t orderKod) { return n.done.count(orderKod) || n.closing == orderKod; }

}  // namespace

void ReadMachineId() {
    std::lock_guard lock(machineMutex);
    machineRead = ReadMachine();
}

bool MachineIdRead() { return !Machine().starts_with("host:"); }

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
    // marks are that program's, not this one's; and a mark whose token these
    // notes lack is another computer's with this identity (a clone of its
    // disk), whatever runs now.
    if (!core::receipt_mark::IsOwn(mark, ThisWorkstation()) || !IdentityHeld() || !NotesKnowMark(mark))
        return MarkStand::Other;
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
    // is held elsewhere, where these notes lack its token (a clone's disk),
    // or where its receipt is registered and this unit does not finish it.
    // Both from one read of the notes.
    std::string ownId, ownTokens;
    if (IdentityHeld()) {
        const NotesLock lock;
        const Notes n = Load();
        if (finishing || !Registered(n, orderKod)) {
            ownId = ThisWorkstation().id;
            for (const auto& [token, kod] : n.marks)
                if (kod == orderKod) ownTokens += (ownTokens.empty() ? "" : " ") + token;
        }
    }
    core::receipt_mark::ClaimReads reads = core::receipt_mark::ReadForClaim(q, orderKod, ownId, ownTokens);
    if (reads.locked) {
        r.order = reads.order;
    } else {
        // A committed mark judged another's refuses the unit at once, whether
        // its workstation runs or has stopped: a stopped one may hold the row
        // still, through the attachment the server keeps of a computer that
        // lost its power or froze. Only the way out waits for the row, once
        // it has ended that attachment.
        const std::optional<core::receipt_mark::Mark>& seen = reads.seen;
        if (seen && JudgeMark(*seen, orderKod, finishing) == MarkStand::Other) {
            r.order = reads.order;
            r.order.mark = seen;
            r.mark = MarkStand::Other;
            return r;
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
    const NotesLock lock;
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
    const NotesLock lock;
    return Registered(Load(), orderKod);
}

void NoteClosing(std::int64_t orderKod) {
    const NotesLock lock;
    Notes n = Load();
    n.closing = orderKod;
    Save(n);
}

void ForgetClosing() {
    const NotesLock lock;
    Notes n = Load();
    if (!n.closing) return;
    n.closing = 0;
    Save(n);
}

void Confirmed(std::int64_t orderKod) {
    const NotesLock lock;
    Notes n = Load();
    if (Forget(n, orderKod)) unwritten.confirmed.insert(orderKod);
}

void WriteConfirmed() {
    const NotesLock lock;
    const Notes n = Load();
    if (!unwritten.confirmed.empty()) Save(n);
}

std::string NoteMark(std::int64_t orderKod) {
    RequireSodium();
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    const std::string token = Hex(bytes, sizeof bytes);
    const NotesLock lock;
    Notes n = Load();
    n.marks[token] = orderKod;
    Save(n);
    return token;
}

void ForgetMark(const std::string& token) {
    const NotesLock lock;
    Notes n = Load();
    if (n.marks.erase(token)) Save(n);
}

bool NotesKnowMark(const core::receipt_mark::Mark& mark) {
    if (mark.legacy || mark.token.empty()) return true;  // an earlier program's: by its id alone
    const NotesLock lock;
    return Load().marks.count(mark.token) > 0;
}

}  // namespace core::fiscal
