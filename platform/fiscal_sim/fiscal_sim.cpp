/*
 * Simulates a fiscal printer as an automation object that keeps its tape in a text journal and its
 * registers in a state file beside it. Callers set properties such as price or mode on a printer
 * object; these stay there until an operation checks them against the shared Device state and
 * applies them. Printers on the same journal path share one Device, whose mutex covers each step.
 * Steps that must outlive a restart go through a commit that puts the state file first and the
 * journal second, and loading finishes what was cut short. Failure rules can make chosen calls
 * fail before they reach the device.
 */
#include "platform/fiscal_sim/fiscal_sim.h"

#include "platform/automation/members.h"
#include "platform/registry/registry.h"
#include "platform/shell/files.h"
#include "platform/text/format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <chrono>
#include <mutex>
#include <thread>
#include <optional>
#include <sstream>

namespace fiscal_sim {

using automation::Args;
using automation::DispId;
using automation::Members;
using automation::Variant;

// The same record serves registration, removal by class id, and the threading model that the
// printer's constructor hands to Dispatch.
const automation::ClassInfo kClass{"AddIn.FiscalPrinter", "{7D2E4A61-3B9C-4F05-8E1D-6A4C2B9F0E73}",
                                   "Симулятор фискального регистратора", automation::Threading::Apartment};

// Failure rules may carry codes that are not listed here, so an unlisted number still gets a text,
// built from the number itself.
std::string result_text(int code) {
    switch (code) {
    case kOk: return "Ошибок нет";
    case kNoLink: return "Нет связи с устройством";
    case kNotEnabled: return "Устройство не включено";
    case kWrongMode: return "Неверный режим";
    case kNoReceipt: return "Чек не открыт";
    case kReceiptOpen: return "Чек уже открыт";
    case kBadValue: return "Недопустимое значение";
    case kNoSession: return "Смена не открыта";
    case kDiscountTooLarge: return "Скидка больше суммы чека";
    case kEmptyReceipt: return "Чек пуст";
    case kJournalFailed: return "Ошибка записи журнала";
    }
    return "Ошибка " + std::to_string(code);
}

// The override comes first and may be relative, in which case it is resolved against the current
// directory. The two folder variables count only when they start with a slash; a relative
// XDG_DATA_HOME is passed over in favour of HOME. With XDG_DATA_HOME=/data the result is
// /data/vorlanto-fiscal-sim/journal.txt.
std::filesystem::path default_journal_path() {
    if (const char* j = std::getenv("VORLANTO_FISCAL_JOURNAL"); j && *j) return std::filesystem::absolute(j);
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') {
        base = x;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        // No home: a folder of this user's own in the shared /tmp.
        return "/tmp/vorlanto-fiscal-sim-" + std::to_string(::geteuid()) + "/journal.txt";
    }
    return base / "vorlanto-fiscal-sim" / "journal.txt";
}

namespace {

// Amounts are kept in kopecks.
std::int64_t to_kopecks(double v) { return std::llround(v * 100); }

// Formats kopecks with two decimals: 12345 gives 123.45, 5 gives 0.05 and -5 gives -0.05. The sign
// is split off first because the quotient of -5 by 100 is 0 and would lose it.
std::string money(std::int64_t kop) {
    std::string sign = kop < 0 ? "-" : "";
    // Negating in unsigned arithmetic keeps the smallest int64 value defined; a plain -kop would
    // overflow there.
    std::uint64_t u = kop < 0 ? 0 - static_cast<std::uint64_t>(kop) : static_cast<std::uint64_t>(kop);
    std::string frac = std::to_string(u % 100);
    return sign + std::to_string(u / 100) + "." + (frac.size() < 2 ? "0" : "") + frac;
}

// Rounds to thousandths and pads the fraction to three digits: 1.05 becomes 1050, then 1 and "50",
// then 1.050. It expects a quantity above zero, which the check in registration() ensures before
// the line is built.
std::string quantity_text(double q) {
    std::int64_t milli = std::llround(q * 1000);
    std::string frac = std::to_string(milli % 1000);
    return std::to_string(milli / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

// One planned failure. Once in a Device's list it is matched against calls by member name.
struct Rule {
    std::string member;
    // Counted from 1 among the matching calls this rule has seen since it was added.
    int occurrence = 1;   // 0: every call
    int code = 0;
    std::string text;
    // True makes the call throw instead of returning the code as its result.
    bool raise = false;
    int seen = 0;
};

[[noreturn]] void bad_rule(std::string_view rule) {
    throw automation::Error(automation::hr::E_INVALIDARG,
                            "Неверное правило сбоя \"" + std::string(rule) +
                                "\" (ожидалось Член:Номер:Код:Описание)");
}

// Accepts a string only when strtol consumes it to the end and the number fits 32 bits; otherwise
// returns false and leaves out untouched.
bool parse_int(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so a stale value
    // would reject a good number.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end || errno || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// Reads Member:Occurrence:Code:Text with an optional leading "!". For example "!Price:2:6:a:b"
// throws code 6 with the text "a:b" on the second write of Price. The third colon is required even
// when the text is empty, since each of the first three parts must end in one.
Rule parse_rule(std::string_view text) {
    Rule r;
    std::string_view s = text;
    if (!s.empty() && s.front() == '!') {
        r.raise = true;
        s.remove_prefix(1);
    }
    std::string parts[3];
    for (auto& p : parts) {
        std::size_t colon = s.find(':');
        if (colon == std::string_view::npos) bad_rule(text);
        p = trim(s.substr(0, colon));
        s.remove_prefix(colon + 1);
    }
    r.member = parts[0];
    if (r.member.empty() || !parse_int(parts[1], r.occurrence) || r.occurrence < 0 || !parse_int(parts[2], r.code))
        bad_rule(text);
    // Whatever follows the third colon is text, further colons included; an empty one falls back
    // to the standard text of the code.
    r.text = trim(s);
    if (r.text.empty()) r.text = result_text(r.code);
    return r;
}

// Splits at semicolons and line ends and skips blank pieces, so a trailing separator does no harm.
// The split happens before parsing, so a rule's text cannot contain either separator here. One
// malformed rule throws and none of the list is returned.
std::vector<Rule> parse_rules(std::string_view text) {
    std::vector<Rule> rules;
    while (!text.empty()) {
        std::size_t end = text.find_first_of(";\n");
        std::string one = trim(text.substr(0, end));
        if (!one.empty()) rules.push_back(parse_rule(one));
        // With no separator left, end is npos: substr above took the whole rest, and end + 1 would
        // wrap to 0 and loop forever.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return rules;
}

// What the register remembers.
struct State {
    bool session_open = false;
    std::int64_t session = 0;            // number of the current or last session
    std::int64_t receipt = 0;            // number of the current or last receipt
    std::int64_t session_receipts = 0;
    std::int64_t session_sales = 0;      // kopecks
    std::int64_t session_cancelled = 0;
    std::int64_t grand_total = 0;
    // The mode last applied to the device, as opposed to the Mode property of a printer object,
    // which is just a request until an operation uses it.
    std::int64_t mode = 0;
    bool receipt_open = false;
    // Taken from TestMode when the receipt opens, so a later change of the property does not
    // affect the open receipt.
    bool receipt_test = false;
    std::int64_t receipt_lines = 0;
    std::int64_t subtotal = 0;
    std::int64_t discount = 0;
    // Kept after the receipt closes, and set for test receipts too.
    std::int64_t last_total = 0;

    // Visits each stored value with its name. Saving, loading and KeptAcrossRestart all go through
    // here, so a value left out would be neither stored nor compared. The names are the keys in
    // the state file: loading rejects a key it does not find here, so renaming one makes existing
    // files unreadable, while a key absent from the file leaves the default.
    template <class F>
    void fields(F&& f) {
        f("session_open", session_open);
        f("session", session);
        f("receipt", receipt);
        f("session_receipts", session_receipts);
        f("session_sales", session_sales);
        f("session_cancelled", session_cancelled);
        f("grand_total", grand_total);
        f("mode", mode);
        f("receipt_open", receipt_open);
        f("receipt_test", receipt_test);
        f("receipt_lines", receipt_lines);
        f("subtotal", subtotal);
        f("discount", discount);
        f("last_total", last_total);
    }
};

// load() demands exactly this first line, so changing it makes existing state files fail to load.
constexpr const char* kStateHeader = "VORLANTO-FISCAL-SIM 1";

// Whether a step changed what the state file must keep across a restart:
// the file is written (and flushed to the disk) only then. The lines and
// discounts of an open receipt are not: a receipt found open after a restart
// is cancelled, never closed, so they go to the file with the step that
// opens, closes or cancels the receipt. A status query writes nothing.
bool KeptAcrossRestart(const State& before, const State& after) {
    // Registering a first line of 150.00 changes receipt_lines from 0 to 1 and subtotal from 0 to
    // 15000; both are levelled below, the lists match and the answer is false. Opening a receipt
    // differs in receipt_open, so nothing is levelled and the answer is true.
    State a = before, b = after;
    if (b.receipt_open && a.receipt_open) {
        a.receipt_lines = b.receipt_lines;
        a.subtotal = b.subtotal;
        a.discount = b.discount;
    }
    // Flags and numbers are flattened to one type so that the two states can be compared as lists;
    // the shared visiting order lines the values up.
    std::vector<std::int64_t> va, vb;
    a.fields([&](const char*, auto& v) { va.push_back(static_cast<std::int64_t>(v)); });
    b.fields([&](const char*, auto& v) { vb.push_back(static_cast<std::int64_t>(v)); });
    return va != vb;
}

class Device {
public:
    explicit Device(std::filesystem::path journal)
        : journal_(std::move(journal)), state_file_(journal_.string() + ".state") {
        // Loading may append to the journal and may throw, in which case no Device comes into
        // being. The rules are read afterwards, so they do not affect recovery.
        load();
        if (const char* env = std::getenv("VORLANTO_FISCAL_FAIL"); env && *env) rules_ = parse_rules(env);
    }

    // Guards st and the rules, and is held by the callers, not by the methods here. It is taken
    // before journal_m_ when both are needed; keep that order.
    std::mutex m;
    State st;

    const std::filesystem::path& journal() const { return journal_; }

    // The rule that makes this call fail, if any (counts the call).
    std::optional<Rule> next_call(std::string_view member) {
        // Rules are tried in the order they were added and the first that fires ends the search,
        // so rules further down do not count this call. With rules for calls 1 and 2 of one
        // member, the first fires on call 1, and the second has then seen nothing yet and fires on
        // call 3.
        for (auto it = rules_.begin(); it != rules_.end(); ++it) {
            if (!registry::same_name(it->member, member)) continue;
            ++it->seen;
            // Such a rule stays in the list and fires again until the rules are cleared.
            if (it->occurrence == 0) return *it;
            if (it->seen == it->occurrence) {
                // Copied out before the erase, which destroys the element the iterator points to.
                Rule r = *it;
                rules_.erase(it);
                return r;
            }
        }
        return std::nullopt;
    }
    void add_rule(Rule r) { rules_.push_back(std::move(r)); }
    void clear_rules() { rules_.clear(); }

    // Appends lines to the journal; false (and errno) when it cannot.
    bool write(const std::vector<std::string>& lines) {
        std::lock_guard jl(journal_m_);
        const int fd = open_journal();
        if (fd < 0) return false;
        const bool ok = write_all(fd, stamped(lines));
        // close() may change errno, and callers build their message from it after this returns.
        const int err = errno;
        ::close(fd);
        errno = err;
        return ok;
    }

    // A step a restart must find: the new state and the journal's lines have
    // one commit point, the state file's replacement, which carries the lines
    // and where they go. Lines the journal lacks then are written by the next
    // load, so the tape never shows a step the state does not hold, nor the
    // state one the tape never gets. Empty when done, else why it failed
    // (nothing changed then).
    std::string commit(const std::string& member, const State& next, const std::vector<std::string>& lines) {
        std::lock_guard jl(journal_m_);
        // Without lines there is nothing to keep in step with the journal, so the state file alone
        // is the commit; a mode change takes this path.
        if (lines.empty()) {
            if (!save(next, nullptr)) return "Ошибка записи состояния: " + save_error;
            st = next;
            return {};
        }
        // Stamped once, so the state file and the journal receive the same bytes. Recovery
        // searches the journal for exactly this text, and a second stamp could differ by a second.
        const std::string text = stamped(lines);
        const int fd = open_journal();
        if (fd < 0) return result_text(kJournalFailed) + ": " + std::strerror(errno);
        struct stat js {};
        if (::fstat(fd, &js) != 0) {
            const std::string err = std::strerror(errno);
            ::close(fd);
            return result_text(kJournalFailed) + ": " + err;
        }
        // The length is taken before anything is appended. With a journal of 1000 bytes and a text
        // of 80, a death after 40 bytes leaves 1040; the next load reads from 1000, finds the
        // first 40 and appends the other 40.
        const Pending pending{static_cast<std::int64_t>(js.st_size), text};
        kill_point(member, "commit");
        // This must come before the journal write: a death in between is then repaired from the
        // pending lines, whereas lines written first would have no record to explain them.
        if (!save(next, &pending)) {
            ::close(fd);
            return "Ошибка записи состояния: " + save_error;
        }
        kill_point(member, "committed");
        bool ok = true;
        if (killing(member, "journal")) {
            ok = write_all(fd, text.substr(0, text.size() / 2));
            ::raise(SIGKILL);
        }
        ok = ok && write_all(fd, text);
        if (!ok) {
            // The step is undone: its lines off the tape (what a tape that
            // cannot be written takes of them), the state as before.
            const std::string err = std::strerror(errno);
            if (::ftruncate(fd, js.st_size) != 0) { /* the next load finds the state as before */ }
            ::close(fd);
            // Writes the earlier state without pending lines. If the file kept them, the next load
            // would carry out the step that is reported here as failed.
            save(st, nullptr);
            return result_text(kJournalFailed) + ": " + err;
        }
        ::close(fd);
        kill_point(member, "journaled");
        // Memory follows last, so on each failing path above st is still the earlier state. The
        // pending lines remain in the state file after success; a later load finds them in the
        // journal and adds nothing.
        st = next;
        return {};
    }

private:
    std::string save_error;  // why the last save failed

    // The lines of a committed step and the journal's length before them.
    struct Pending {
        std::int64_t at = 0;
        std::string text;
    };

    // The pending text contains line ends, while the state file holds one key per line, so it is
    // stored as hex: "A" and a line end become 410a.
    static std::string hex(std::string_view bytes) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes) {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    }
    // Accepts just what hex() produces, pairs of lowercase digits; an odd length or another
    // character returns false, which load() turns into an error.
    static bool unhex(std::string_view text, std::string& out) {
        auto digit = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        };
        if (text.size() % 2) return false;
        out.clear();
        for (std::size_t i = 0; i < text.size(); i += 2) {
            const int hi = digit(text[i]), lo = digit(text[i + 1]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
        }
        return true;
    }

    bool save(const State& state, const Pending* pending) {
        // fields() hands out mutable references and so cannot run on a const State.
        State copy = state;
        std::ostringstream out;
        out << kStateHeader << "\n";
        copy.fields([&](const char* name, auto& v) { out << name << "=" << static_cast<std::int64_t>(v) << "\n"; });
        if (pending) out << "journal_at=" << pending->at << "\njournal_lines=" << hex(pending->text) << "\n";
        std::error_code ec;
        // The error code keeps a failure from throwing here. The folder may not exist yet, because
        // a commit without lines does not open the journal first.
        std::filesystem::create_directories(state_file_.parent_path(), ec);
        try {
            shell::write_file_atomic(state_file_, out.str(), 0600);
            return true;
        } catch (const shell::FileError& e) {
            save_error = e.what();
            return false;
        }
    }

    // All lines of one step carry the same time. Both callers hold journal_m_ while stamping, so
    // no other step can slip in between stamp and write.
    std::string stamped(const std::vector<std::string>& lines) const {
        const std::string stamp = text::format_datetime("dd.mm.yyyy hh:nn:ss", text::now()) + " ";
        std::string out;
        for (const auto& l : lines) out += stamp + l + "\n";
        return out;
    }

    // The journal opened for appending; -1 (and errno) when it cannot be.
    // It holds the sales tape: a private folder, a file of its owner only,
    // never written through a link.
    int open_journal() const {
        try {
            shell::ensure_private_dir(journal_.parent_path());
        } catch (const shell::FileError&) {
            // Callers describe the failure through errno, which an exception does not set in a
            // dependable way.
            errno = EACCES;
            return -1;
        }
        // Opened for reading as well because recovery reads the end of the journal through the
        // same descriptor. O_APPEND puts each write at the current end, whatever position was
        // read.
        return ::open(journal_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }

    // write() may take just part of the text, so the rest is offered again until nothing is left.
    // When it fails, the bytes already taken stay in the file; commit() cuts them off again.
    static bool write_all(int fd, std::string_view text) {
        while (!text.empty()) {
            const ssize_t n = ::write(fd, text.data(), text.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            text.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // A test kills the register at a moment of a step:
    // $VORLANTO_FISCAL_KILL_AT is "<member>:<moment>", the moment one of
    // "commit" (before the state is replaced), "committed" (after it),
    // "journal" (half of the lines written), "journaled" (all written).
    static bool killing(const std::string& member, const char* moment) {
        // The whole string must match, as in "CloseCheck:journal". These moments are reached only
        // by steps that commit journal lines, so a mode change cannot trigger them.
        const char* v = std::getenv("VORLANTO_FISCAL_KILL_AT");
        return v && *v && std::string(v) == member + ":" + moment;
    }
    static void kill_point(const std::string& member, const char* moment) {
        // SIGKILL cannot be caught, so no destructor or buffer flush tidies up and the files stay
        // as a sudden death would leave them.
        if (killing(member, moment)) ::raise(SIGKILL);
    }

    // The lines of the last committed step that the journal lacks (the
    // program died before or while writing them) are written now.
    void complete_journal(const Pending& p) {
        const int fd = open_journal();
        if (fd < 0) fail_load("журнал " + journal_.string() + " не открывается: " + std::strerror(errno));
        // Reads all that follows the recorded length, not just as many bytes as the step wrote,
        // because later lines may have been added by steps that did not replace the state file.
        std::string tail;
        char buf[65536];
        for (off_t at = p.at;;) {
            const ssize_t n = ::pread(fd, buf, sizeof buf, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            tail.append(buf, static_cast<std::size_t>(n));
            at += n;
        }
        std::string_view missing;
        // Three outcomes: the text is there in full and nothing is missing; the tail is a
        // beginning of it, possibly empty, and the remainder is missing; or the tail holds
        // something else and the whole text is appended after it.
        if (tail.find(p.text) != std::string::npos)
            missing = {};
        else if (std::string_view(p.text).starts_with(tail))
            missing = std::string_view(p.text).substr(tail.size());
        else
            missing = p.text;
        // An empty remainder writes nothing but still reaches fsync, so the lines are flushed
        // before the loaded state is used.
        const bool ok = write_all(fd, missing) && ::fsync(fd) == 0;
        const int err = errno;
        ::close(fd);
        if (!ok) fail_load("журнал " + journal_.string() + " не дописан: " + std::strerror(err));
    }

    [[noreturn]] void fail_load(const std::string& what) const {
        throw automation::Error(automation::hr::E_FAIL, "Файл состояния " + state_file_.string() + " повреждён: " + what);
    }

    // Reads the state strictly: a wrong header, a line without "=", an unknown key or a malformed
    // number throws. That leaves the constructor, so a half-filled st is not used.
    void load() {
        std::error_code ec;
        if (!std::filesystem::exists(state_file_, ec)) return;   // a new register
        std::istringstream in(shell::read_file(state_file_));
        auto fail = [&](const std::string& what) { fail_load(what); };
        std::string line;
        bool has_at = false, has_lines = false;
        Pending p;
        if (!std::getline(in, line) || trim(line) != kStateHeader) fail("нет заголовка");
        while (std::getline(in, line)) {
            line = trim(line);
            if (line.empty()) continue;
            std::size_t eq = line.find('=');
            if (eq == std::string::npos) fail("строка \"" + line + "\"");
            std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == "journal_lines") {
                if (!unhex(value, p.text)) fail("значение \"" + key + "\"");
                has_lines = true;
                continue;
            }
            bool known = false;
            // Shared by the register values and journal_at. It marks the key as known and requires
            // the number to fill the whole value; for flags, a nonzero number becomes true.
            auto number = [&](auto& v) {
                known = true;
                char* end = nullptr;
                errno = 0;
                long long n = std::strtoll(value.c_str(), &end, 10);
                if (value.empty() || *end || errno) fail("значение \"" + line + "\"");
                v = static_cast<std::remove_reference_t<decltype(v)>>(n);
            };
            if (key == "journal_at") {
                number(p.at);
                has_at = true;
                if (p.at < 0) fail("значение \"" + line + "\"");
            }
            // Finds the member whose name equals the key; when none does, known stays false and
            // the line is refused below.
            st.fields([&](const char* name, auto& v) {
                if (key == name) number(v);
            });
            if (!known) fail("неизвестное поле \"" + key + "\"");
        }
        // The position and the lines mean something only together, so a file with just one of them
        // is refused.
        if (has_at != has_lines) fail("нет поля \"" + std::string(has_at ? "journal_lines" : "journal_at") + "\"");
        // Done after the whole file has been read, since the two keys may come in either order.
        if (has_at) complete_journal(p);
    }

    std::mutex journal_m_;   // one writer of the journal at a time
    // The constructor builds state_file_ from journal_, and members are initialised in declaration
    // order, so journal_ must stay first.
    std::filesystem::path journal_, state_file_;
    std::vector<Rule> rules_;
};

// Gives printers on one journal the same Device. The key is absolute and normalised, so
// /a/./b/../j.txt and /a/j.txt meet at one entry.
std::shared_ptr<Device> device_for(const std::filesystem::path& journal) {
    static std::mutex mutex;
    // Weak pointers, so the map does not keep a device alive: when its last printer goes, it goes
    // too, and the next request reads the state file again.
    static std::map<std::string, std::weak_ptr<Device>> devices;
    std::string key = std::filesystem::absolute(journal).lexically_normal().string();
    std::lock_guard lock(mutex);
    if (auto d = devices[key].lock()) return d;
    // Built while the map is locked, so two threads cannot create two devices for one journal. If
    // the constructor throws, the entry stays empty and the next request tries again.
    auto d = std::make_shared<Device>(key);
    devices[key] = d;
    return d;
}

// One caller's handle on a device. The property values, the enabled flag and the last result
// belong to the object; session, receipt and totals belong to the shared Device. The object's own
// fields have no lock.
class FiscalPrinter : public automation::Dispatch<FiscalPrinter> {
public:
    FiscalPrinter() : Dispatch(kClass.threading), dev_(device_for(default_journal_path())) {}

    static void describe(Members<FiscalPrinter>& m);

protected:
    // Applies failure rules before the normal dispatch. Method calls and property writes count as
    // calls; property reads do not, so looking at ResultCode cannot use up a rule.
    Variant do_invoke(DispId id, unsigned flags, Args& args) override {
        const automation::MemberInfo* member = table().find(id);
        // The "Sim" prefix has an effect: members named so bypass the rules, which keeps the
        // simulator's controls usable while each other call is set to fail.
        if (member && !member->name.starts_with("Sim")) {
            const std::string& name = member->name;
            bool is_method = member->kind == automation::MemberInfo::Kind::Method;
            bool is_write = (flags & (automation::kPropertyPut | automation::kPropertyPutRef)) != 0;
            if (is_method || is_write) {
                std::optional<Rule> rule;
                {
                    std::lock_guard lock(dev_->m);
                    rule = dev_->next_call(name);
                }
                if (rule) {
                    // Methods and DeviceEnabled report through the result code. Other property
                    // writes have no such result, so a rule on them throws even without the raise
                    // mark.
                    if (rule->raise || !(is_method || name == "DeviceEnabled"))
                        throw automation::Error(rule->code, rule->text, name);
                    // A failed switch leaves the device disabled, whichever value was being
                    // written.
                    if (name == "DeviceEnabled") enabled_ = false;
                    // The operation itself does not run. A rule whose code is kOk therefore makes
                    // the call report success with no effect on the device.
                    return finish(name, rule->code, rule->text);
                }
            }
        }
        return Dispatch::do_invoke(id, flags, args);
    }

private:
    // Stores and returns the result of an operation; a failure is noted in
    // the journal too, where a person looking at the tape expects it.
    int finish(const std::string& member, int code, std::string text = {}) {
        result_ = code;
        description_ = text.empty() ? result_text(code) : std::move(text);
        // Successes add nothing here, since operations produce their own lines. This takes the
        // journal's lock itself, and operate() has released the device's lock by then.
        if (code != kOk) dev_->write({"ОШИБКА " + member + ": " + std::to_string(code) + " " + description_});
        return code;
    }

    // Runs an operation on the device: `check` gives a result code, `apply`
    // the journal lines and the new state. A step a restart must find is
    // committed with its lines at one moment (Device::commit); the lines of
    // any other are written before the state changes, so a failed write
    // changes nothing.
    template <class Check, class Apply>
    int operate(const char* member, bool needs_enabled, Check check, Apply apply) {
        // Held from the check until the new state is in place, so a printer sharing the device
        // cannot open or close a receipt in between.
        std::unique_lock lock(dev_->m);
        if (needs_enabled && !enabled_) {
            lock.unlock();
            return finish(member, kNotEnabled);
        }
        int code = check(dev_->st);
        if (code != kOk) {
            lock.unlock();
            return finish(member, code);
        }
        // apply works on a copy, so dropping it is all that is needed when the journal or the
        // state file cannot be written.
        State next = dev_->st;
        std::vector<std::string> lines = apply(next);
        std::string failed;
        if (KeptAcrossRestart(dev_->st, next)) {
            failed = dev_->commit(member, next, lines);
        } else if (!lines.empty() && !dev_->write(lines)) {
            failed = result_text(kJournalFailed) + ": " + std::strerror(errno);
        } else {
            // Reached when the lines are already on the tape or there are none to write.
            dev_->st = next;
        }
        lock.unlock();
        return failed.empty() ? finish(member, kOk) : finish(member, kJournalFailed, failed);
    }

    int get_status() {
        return operate("GetStatus", true, [](State&) { return kOk; }, [](State&) { return std::vector<std::string>{}; });
    }

    int set_mode() {
        return operate("SetMode", true,
            [&](State& s) {
                if (mode_ < 0 || mode_ > 3) return kBadValue;
                // While a receipt is open, mode 1 is the one accepted, which sets again what
                // new_document() has set.
                if (s.receipt_open && mode_ != 1) return kReceiptOpen;
                return kOk;
            },
            [&](State& s) {
                s.mode = mode_;
                return std::vector<std::string>{};
            });
    }

    int new_document() {
        return operate("NewDocument", true,
            [&](State& s) {
                // Looks at the Mode property, not the device's mode, so no SetMode is needed
                // before a sale; the step sets the device's mode itself.
                if (mode_ != 1) return kWrongMode;
                if (s.receipt_open) return kReceiptOpen;
                return kOk;
            },
            [&](State& s) {
                std::vector<std::string> lines;
                // The first receipt after a closing report opens the next session: its number goes
                // up and the session counters start from zero.
                if (!s.session_open) {
                    s.session_open = true;
                    ++s.session;
                    s.session_receipts = s.session_sales = s.session_cancelled = 0;
                    lines.push_back("СМЕНА " + std::to_string(s.session) + " ОТКРЫТА");
                }
                s.mode = 1;
                // Numbers run on across sessions, and test and cancelled receipts use them up too.
                ++s.receipt;
                s.receipt_open = true;
                s.receipt_test = test_mode_ != 0;
                s.receipt_lines = s.subtotal = s.discount = 0;
                lines.push_back("ЧЕК " + std::to_string(s.receipt) + " ПРОДАЖА" + (s.receipt_test ? " (ТЕСТ)" : ""));
                return lines;
            });
    }

    int registration() {
        std::int64_t price = to_kopecks(price_);
        // Rounded once per line, from whole kopecks: 99.99 at quantity 1.5 is 9999 * 1.5 =
        // 14998.5, which rounds away from zero to 14999, or 149.99.
        std::int64_t amount = std::llround(static_cast<double>(price) * quantity_);
        return operate("Registration", true,
            [&](State& s) {
                if (!s.receipt_open) return kNoReceipt;
                // Written as !(quantity_ > 0) so that NaN, for which each comparison is false, is
                // refused as well. A zero price is accepted.
                if (price < 0 || !(quantity_ > 0) || quantity_ > 99999 || department_ < 0) return kBadValue;
                return kOk;
            },
            [&](State& s) {
                ++s.receipt_lines;
                s.subtotal += amount;
                return std::vector<std::string>{"ПОЗИЦИЯ \"" + name_ + "\" " + money(price) + " x " +
                                                quantity_text(quantity_) + " = " + money(amount) + " ОТДЕЛ " +
                                                std::to_string(department_)};
            });
    }

    int summ_discount() {
        std::int64_t amount = to_kopecks(summ_);
        return operate("SummDiscount", true,
            [&](State& s) {
                if (!s.receipt_open) return kNoReceipt;
                // Tested after rounding, so a sum such as 0.004, which becomes 0 kopecks, is
                // refused.
                if (amount <= 0 || destination_ != 0) return kBadValue;
                // Compared with what earlier discounts have left: with 15000 registered and 5000
                // taken off, 10000 is still accepted and 10001 is not. This keeps the total from
                // going below zero.
                if (amount > s.subtotal - s.discount) return kDiscountTooLarge;
                return kOk;
            },
            [&](State& s) {
                s.discount += amount;
                return std::vector<std::string>{"СКИДКА НА ЧЕК " + money(amount)};
            });
    }

    int close_check() {
        // The paper takes its time; the receipt stays open meanwhile.
        if (const char* d = std::getenv("VORLANTO_FISCAL_DELAY_MS"); d && *d)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(d)));
        // The delay above runs before the device's lock is taken, so another printer on the same
        // device can act meanwhile; the checks here see the state as it is after the wait.
        return operate("CloseCheck", true,
            [&](State& s) {
                if (!s.receipt_open) return kNoReceipt;
                if (s.receipt_lines == 0) return kEmptyReceipt;
                if (type_close_ < 0) return kBadValue;
                return kOk;
            },
            [&](State& s) {
                std::int64_t total = s.subtotal - s.discount;
                // A test receipt is numbered and printed like the others but stays out of the
                // session and grand totals.
                if (!s.receipt_test) {
                    ++s.session_receipts;
                    s.session_sales += total;
                    s.grand_total += total;
                }
                s.last_total = total;
                s.receipt_open = false;
                return std::vector<std::string>{
                    "ИТОГ " + money(total),
                    (type_close_ == 0 ? std::string("НАЛИЧНЫМИ ") : "ОПЛАТА ВИДА " + std::to_string(type_close_) + " ") +
                        money(total),
                    "ЧЕК " + std::to_string(s.receipt) + " ЗАКРЫТ"};
            });
    }

    int cancel_check() {
        // Needs no particular mode, just an enabled device and an open receipt.
        return operate("CancelCheck", true,
            [](State& s) { return s.receipt_open ? kOk : kNoReceipt; },
            [](State& s) {
                s.receipt_open = false;
                if (!s.receipt_test) ++s.session_cancelled;
                s.receipt_lines = s.subtotal = s.discount = 0;
                return std::vector<std::string>{"ЧЕК " + std::to_string(s.receipt) + " АННУЛИРОВАН"};
            });
    }

    int report() {
        return operate("Report", true,
            [&](State& s) {
                if (report_type_ != 1 && report_type_ != 2) return kBadValue;
                if (s.receipt_open) return kReceiptOpen;
                // Compares with the device's mode, so SetMode must have run: type 1 needs mode 3
                // and type 2 needs mode 2. A sale leaves the mode at 1, so a report after it needs
                // another SetMode.
                if (s.mode != (report_type_ == 1 ? 3 : 2)) return kWrongMode;
                if (!s.session_open) return kNoSession;
                return kOk;
            },
            [&](State& s) {
                bool z = report_type_ == 1;
                std::vector<std::string> lines{std::string(z ? "Z" : "X") + "-ОТЧЁТ СМЕНА " + std::to_string(s.session) +
                                               ": ЧЕКОВ " + std::to_string(s.session_receipts) + ", ПРОДАЖИ " +
                                               money(s.session_sales) + ", АННУЛИРОВАНО " +
                                               std::to_string(s.session_cancelled)};
                // Type 1 ends the session: the counters in the line above were read before being
                // cleared here. grand_total is kept, and mode 0 means a new SetMode before the
                // next report. Type 2 changes nothing.
                if (z) {
                    lines.push_back("СМЕНА " + std::to_string(s.session) + " ЗАКРЫТА");
                    s.session_open = false;
                    s.session_receipts = s.session_sales = s.session_cancelled = 0;
                    s.mode = 0;
                }
                return lines;
            });
    }

    // Switches just this object; other printers on the device keep their own flag. The shared
    // state is not touched.
    void set_enabled(bool on) {
        enabled_ = on;
        finish("DeviceEnabled", kOk);
    }

    // Returns a copy taken under the lock, so values read from one copy belong to the same moment.
    State state() {
        std::lock_guard lock(dev_->m);
        return dev_->st;
    }

    // Unlike the environment list, the values are taken as given, without trimming, and the text
    // may hold semicolons. The rule goes to the shared device, so it also applies to other
    // printers on the same journal.
    void add_rule(Args& a, bool raise) {
        Rule r;
        r.member = a[0].to_string();
        r.occurrence = a[1].to_int32();
        r.code = a[2].to_int32();
        r.text = a[3].to_string();
        r.raise = raise;
        if (r.member.empty() || r.occurrence < 0)
            throw automation::Error(automation::hr::E_INVALIDARG, "Неверное правило сбоя");
        if (r.text.empty()) r.text = result_text(r.code);
        std::lock_guard lock(dev_->m);
        dev_->add_rule(std::move(r));
    }

    // The device in use. SimJournalFile swaps it, while the enabled flag, inputs and last result
    // below stay as they are.
    std::shared_ptr<Device> dev_;
    std::int64_t app_handle_ = 0;
    bool enabled_ = false;
    int result_ = kOk;
    std::string description_ = result_text(kOk);
    std::string password_;
    int mode_ = 0, test_mode_ = 0, text_wrap_ = 0, department_ = 0, destination_ = 0, type_close_ = 0, report_type_ = 0;
    std::string name_;
    double price_ = 0, quantity_ = 0, summ_ = 0;
};

// Ties names and ids to fields and operations. Callers may hold on to either, and do_invoke() also
// matches rules by these names, so renaming a member affects both. Writing an input property just
// stores it; the device sees it when an operation runs.
void FiscalPrinter::describe(Members<FiscalPrinter>& m) {
    using F = FiscalPrinter;
    auto int_property = [&](const char* name, DispId id, int F::*field) {
        m.property(name, id, [field](F& f) { return f.*field; },
                   [field](F& f, const Variant& v) { f.*field = v.to_int32(); });
    };
    auto double_property = [&](const char* name, DispId id, double F::*field) {
        m.property(name, id, [field](F& f) { return f.*field; },
                   [field](F& f, const Variant& v) { f.*field = v.to_double(); });
    };
    auto string_property = [&](const char* name, DispId id, std::string F::*field) {
        m.property(name, id, [field](F& f) { return f.*field; },
                   [field](F& f, const Variant& v) { f.*field = v.to_string(); });
    };
    // The method's return value is the same code that ResultCode gives afterwards.
    auto operation = [&](const char* name, DispId id, int (F::*op)()) {
        m.method(name, id, [op](F& f, Args&) { return (f.*op)(); });
    };

    m.property("ApplicationHandle", 1, [](F& f) { return f.app_handle_; },
               [](F& f, const Variant& v) { f.app_handle_ = v.to_int64(); });
    m.property("DeviceEnabled", 2, [](F& f) { return f.enabled_; },
               [](F& f, const Variant& v) { f.set_enabled(v.to_bool()); });
    m.property("ResultCode", 3, [](F& f) { return f.result_; });
    m.property("ECRErrorDescription", 4, [](F& f) { return f.description_; });
    operation("GetStatus", 5, &F::get_status);
    m.property("CheckState", 6, [](F& f) { return f.state().receipt_open ? 1 : 0; });
    operation("CancelCheck", 7, &F::cancel_check);
    m.property("SessionOpened", 8, [](F& f) { return f.state().session_open; });
    string_property("Password", 9, &F::password_);
    int_property("Mode", 10, &F::mode_);
    operation("SetMode", 11, &F::set_mode);
    int_property("TestMode", 12, &F::test_mode_);
    operation("NewDocument", 13, &F::new_document);
    int_property("TextWrap", 14, &F::text_wrap_);
    string_property("Name", 15, &F::name_);
    double_property("Price", 16, &F::price_);
    double_property("Quantity", 17, &F::quantity_);
    int_property("Department", 18, &F::department_);
    operation("Registration", 19, &F::registration);
    double_property("Summ", 20, &F::summ_);
    int_property("Destination", 21, &F::destination_);
    operation("SummDiscount", 22, &F::summ_discount);
    int_property("TypeClose", 23, &F::type_close_);
    operation("CloseCheck", 24, &F::close_check);
    int_property("ReportType", 25, &F::report_type_);
    operation("Report", 26, &F::report);
    // The simulator has no settings dialog of its own.
    m.method("ShowProperties", 27, [](F& f, Args&) { return f.finish("ShowProperties", kOk); });

    // The simulator's own members.
    m.property("SimJournalFile", 100, [](F& f) { return f.dev_->journal().string(); },
               [](F& f, const Variant& v) {
                   std::string path = v.to_string();
                   if (path.empty()) throw automation::Error(automation::hr::E_INVALIDARG, "Не задан файл журнала");
                   // device_for() may throw on an unreadable state file; the assignment has not
                   // happened then, and the printer keeps its present device.
                   f.dev_ = device_for(path);
               });
    // Both forms take member, occurrence, code and text, in that order; the flag decides between a
    // returned code and an exception.
    m.method("SimFailAt", 101, [](F& f, Args& a) { f.add_rule(a, false); }, 4);
    m.method("SimRaiseAt", 102, [](F& f, Args& a) { f.add_rule(a, true); }, 4);
    m.method("SimClearFailures", 103, [](F& f, Args&) {
        std::lock_guard lock(f.dev_->m);
        f.dev_->clear_rules();
    });
    m.property("SimReceiptNumber", 104, [](F& f) { return f.state().receipt; });
    m.property("SimSubtotal", 105, [](F& f) {
        // One snapshot for all three values; separate calls to state() could mix the moments
        // before and after another printer's step.
        State s = f.state();
        // The sums of a closed receipt stay in the state until the next one opens, so without the
        // test they would still show here.
        return s.receipt_open ? static_cast<double>(s.subtotal - s.discount) / 100 : 0.0;
    });
    m.property("SimReceiptTotal", 106, [](F& f) { return static_cast<double>(f.state().last_total) / 100; });
    m.property("SimSessionNumber", 107, [](F& f) { return f.state().session; });
    m.property("SimSessionReceipts", 108, [](F& f) { return f.state().session_receipts; });
    m.property("SimSessionTotal", 109, [](F& f) { return static_cast<double>(f.state().session_sales) / 100; });
    m.property("SimGrandTotal", 110, [](F& f) { return static_cast<double>(f.state().grand_total) / 100; });
}

}  // namespace

automation::ObjectPtr create() { return automation::make_object<FiscalPrinter>(); }

void register_builtin() { automation::register_builtin_class(kClass, &create); }

// The class id is enough to remove the entry that register_builtin() made.
void unregister_builtin() { automation::unregister_builtin_class(kClass.class_id); }

// The path is fixed at build time by the macro, which the build has to define.
std::filesystem::path library_path() { return VORLANTO_FISCAL_SIM_LIBRARY; }

// Registers through a library file, where register_builtin() hands over the create function
// directly.
std::vector<automation::ClassInfo> register_library(const std::filesystem::path& library) {
    return automation::register_server(library);
}

}  // namespace fiscal_sim
