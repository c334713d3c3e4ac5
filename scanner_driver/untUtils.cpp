/*
 * Converts a scanner's numeric settings, terminator text and received bytes into usable values by
 * way of small lookup tables, and runs device work on threads that hand results to an owner
 * thread. Device text is UTF-8 outside and Windows-1251 bytes on the line. A TSyncThread is built
 * on its owner thread, started and then stopped; its state is shared with the running body, so
 * that the body can outlive the object. The tick source and the foreground probe can be replaced,
 * each behind its own mutex.
 */
#include "scanner_driver/untUtils.h"

#include "platform/automation/error.h"
#include "platform/automation/pump.h"
#include "platform/registry/registry.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "scanner_driver/untError.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>

namespace lomvex {

const char* const kDriverKey = "\\Software\\Pelgor\\Drivers\\5.0\\Scaner";
const char* const kDriverKey45 = "\\Software\\Pelgor\\Drivers\\4.5\\Scaner";

namespace {

void DeleteTree(registry::Tree& tree, const std::string& path) {
    auto key = tree.open(path);
    if (!key) return;
    for (const auto& sub : key->subkeys()) DeleteTree(tree, path + "\\" + sub);
    tree.delete_key(path);
}

struct BaudCode {
    std::int32_t code;
    int bps;
};
// The codes have gaps (6, 8 and 11 among them), so a code has to be searched for and cannot serve
// as an index.
constexpr std::array<BaudCode, 15> kBaudRates{{{0, 110},
                                               {1, 300},
                                               {2, 600},
                                               {3, 1200},
                                               {4, 2400},
                                               {5, 4800},
                                               {7, 9600},
                                               {9, 14400},
                                               {10, 19200},
                                               {12, 38400},
                                               {13, 56000},
                                               {14, 57600},
                                               {18, 115200},
                                               {19, 128000},
                                               {21, 256000}}};

// The position of a row in kDeviceTypes is the device type, so rows must keep the order of the DT_
// values. The model is a separate code: model 5 sits at index 2, DT_KEYBOARD.
struct DeviceTypeRow {
    std::int32_t model;
    const char* name;
    const char* source;
    const char* event;
};
// Indexed by device type. Both reader names begin with the Latin letter C.
constexpr std::array<DeviceTypeRow, 4> kDeviceTypes{{
    {0, "Сканер штрих-кода", "BarCodeScaner", "BarCodeValue"},
    {1, "Cчитыватель магнитных карт", "MagneticStripeCardReader", "MagneticStripeCardValue"},
    {5, "Ресторанная клавиатура", "KeyPad", "ScanCode"},
    {6, "Cчитыватель магнитных карт USB NCR", "MagneticStripeCardReader", "MagneticStripeCardValue"},
}};

const char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned char b) {
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
}

// The text of each byte as received data shows it.
const std::array<std::string, 256>& EscapedBytes() {
    // Built once on the first call; C++ makes that initialisation thread-safe, and later calls
    // just read. Byte 0Dh becomes "#0D", 41h stays "A", and 98h, which has no character to convert
    // to, becomes "#98".
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            auto c = static_cast<unsigned char>(b);
            if (c < 0x20) {
                t[b] = "#";
                AppendHex(t[b], c);
            } else if (c < 0x80) {
                t[b] = std::string(1, static_cast<char>(c));
            } else {
                try {
                    t[b] = text::from_cp1251(std::string(1, static_cast<char>(c)));
                } catch (const text::EncodingError&) {
                    t[b] = "#";
                    AppendHex(t[b], c);
                }
            }
        }
        return t;
    }();
    return table;
}

std::string ToCp1251OrInvalid(std::string_view s) {
    try {
        return text::to_cp1251(s);
    } catch (const text::EncodingError&) {
        RaiseInvalidValue();
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::mutex g_probe_mutex;
std::function<bool()> g_probe;

// Any function of this library: its address names the module that holds it.
void ModuleAnchor() {}

}  // namespace

// A failure stops the walk where it is: subkeys deleted before it stay deleted, the rest remain.
void DeleteRegKeyTree(std::string_view path) {
    try {
        auto tree = registry::current_user();
        DeleteTree(tree, std::string(path));
    } catch (const std::exception&) {
        // A registry that cannot be read or written keeps what it has.
    }
}

bool BaudRateCodeValid(std::int32_t code) {
    for (const auto& r : kBaudRates)
        if (r.code == code) return true;
    return false;
}
// Stricter than DataBitsOfCode, which also turns codes 0 to 2 into 4 to 6 bits. StopBitsCodeValid
// likewise refuses code 1, which StopBitsOfCode reads as one and a half.
bool DataBitsCodeValid(std::int32_t code) { return code == 3 || code == 4; }
bool ParityCodeValid(std::int32_t code) { return code >= 0 && code <= 4; }
bool StopBitsCodeValid(std::int32_t code) { return code == 0 || code == 2; }
bool StopFlagCodeValid(std::int32_t code) { return code >= 0 && code <= 7; }
bool ModelCodeValid(std::int32_t code) { return code == 0 || code == 1 || code == 5 || code == 6; }
bool TrackCountValid(std::int32_t count) { return count == 1 || count == 2; }
bool PortNumberValid(std::int32_t number) { return number >= 1 && number <= kMaxPortNumber; }

int BaudRateOfCode(std::int32_t code) {
    for (const auto& r : kBaudRates)
        if (r.code == code) return r.bps;
    return 110;
}

int DataBitsOfCode(std::int32_t code) { return code >= 0 && code <= 4 ? 4 + code : 4; }

serial::Parity ParityOfCode(std::int32_t code) {
    switch (code) {
    case 1: return serial::Parity::Odd;
    case 2: return serial::Parity::Even;
    case 3: return serial::Parity::Mark;
    case 4: return serial::Parity::Space;
    default: return serial::Parity::None;
    }
}

serial::StopBits StopBitsOfCode(std::int32_t code) {
    switch (code) {
    case 1: return serial::StopBits::OneAndHalf;
    case 2: return serial::StopBits::Two;
    default: return serial::StopBits::One;
    }
}

// Code 7 has no case and gets CR like code 0, so for kStopFlagText the bytes must come from
// ParseStopFlagText instead.
std::string StopFlagToText(std::int32_t code) {
    switch (code) {
    case 1: return "\n";
    case 2: return "\r\n";
    case 3: return " ";
    case 4: return "\t";
    case 5: return "\x1B";
    case 6: return "\x03";
    default: return "\r";
    }
}

// The index of the matching row is the result: model 6 is found at index 3, DT_USB_READER. An
// unknown model cannot be told from model 0 afterwards; ModelCodeValid tells them apart.
std::uint8_t ModelToDeviceType(std::int32_t model) {
    for (std::size_t t = 0; t < kDeviceTypes.size(); ++t)
        if (kDeviceTypes[t].model == model) return static_cast<std::uint8_t>(t);
    return DT_BARCODE_SCANER;
}

std::int32_t DeviceTypeToModel(std::uint8_t deviceType) {
    return deviceType < kDeviceTypes.size() ? kDeviceTypes[deviceType].model : 0;
}

std::string DeviceTypeName(std::uint8_t t) { return t < kDeviceTypes.size() ? kDeviceTypes[t].name : ""; }
std::string DeviceTypeSourceName(std::uint8_t t) { return t < kDeviceTypes.size() ? kDeviceTypes[t].source : ""; }
std::string DeviceTypeEventName(std::uint8_t t) { return t < kDeviceTypes.size() ? kDeviceTypes[t].event : ""; }

// Reads the text in two modes, literal and character code. A # ends the code before it and opens
// the next, a quote returns to literal text, and the end of the text closes the last code. For
// 'END'#13 the letters are copied as they come, then "13" gathers in code and the final flush
// appends byte 0Dh.
std::string ParseStopFlagText(std::string_view text) {
    const std::string bytes = ToCp1251OrInvalid(text);
    std::string result, code;
    bool inCode = false;
    auto flush = [&] {
        if (code.empty()) return;
        std::int32_t value;
        try {
            value = StrToInt(code);
        } catch (const text::ConvertError&) {
            throw text::ConvertError(text::NotAnIntegerText(text::from_cp1251(code)));
        }
        // Keeps the low byte of the number: #256 gives 00h and #-1 gives FFh.
        result += static_cast<char>(value & 0xFF);
        code.clear();
    };
    for (char c : bytes) {
        if (c == '#') {
            flush();
            inCode = true;
        } else if (c == '\'') {
            flush();
            inCode = false;
        } else if (inCode) {
            code += c;
        } else {
            result += c;
        }
    }
    flush();
    return result;
}

// Four characters per byte, hence the reserve. CR LF gives "#$0D#$0A", which ParseStopFlagText
// turns back into the same two bytes.
std::string TextToCharCodes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 4);
    for (char c : bytes) {
        out += "#$";
        AppendHex(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string EscapeControlChars(std::string_view bytes) {
    const auto& table = EscapedBytes();
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) out += table[static_cast<unsigned char>(c)];
    return out;
}

std::string TextToDeviceBytes(std::string_view s) { return ToCp1251OrInvalid(s); }

// Leading spaces are skipped, but a space after the digits fails like other non-digits. The sign
// comes before the base prefix, so "-$10" is -16.
std::int32_t StrToInt(std::string_view s) {
    auto bad = [&]() -> text::ConvertError {
        return text::ConvertError(text::NotAnIntegerText(s));
    };
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) throw bad();
    std::uint64_t value = 0;
    for (; i < s.size(); ++i) {
        int d = base == 16 ? HexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (d < 0) throw bad();
        value = value * base + d;
        // Checked after each digit, so value is at most FFFFFFFFh before the next step and the
        // 64-bit product cannot wrap.
        if (value > 0xFFFFFFFFull) throw bad();
    }
    if (base == 10) {
        // Decimal must fit a signed 32-bit number: -2147483648 passes, 2147483648 fails.
        if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) throw bad();
        return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value)) : static_cast<std::int32_t>(value);
    }
    // Hexadecimal codes name 32 bits: $FFFFFFFF is -1.
    auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    // Negated as unsigned, because negating the lowest 32-bit number as signed would overflow.
    return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : v;
}

// Text that is not valid UTF-8 still has its ASCII letters raised. In decoded text two Cyrillic
// ranges shift by different distances: U+0451 minus 50h is U+0401, while U+044F minus 20h is
// U+042F.
std::string AnsiUpperCase(std::string_view s) {
    std::u32string u;
    try {
        u = text::utf8_to_u32(s);
    } catch (const text::EncodingError&) {
        std::string out(s);
        for (auto& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return out;
    }
    for (auto& c : u) {
        if (c >= U'a' && c <= U'z') c -= 32;
        else if (c >= U'а' && c <= U'я') c -= 0x20;
        else if (c >= U'ѐ' && c <= U'џ') c -= 0x50;
    }
    return text::u32_to_utf8(u);
}

bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }

std::string MaskData(std::string_view data) {
    if (data.empty()) return {};
    std::u32string s;
    try {
        s = text::utf8_to_u32(data);
    } catch (const std::exception&) {
        return "[" + std::to_string(data.size()) + "]";
    }
    std::string out = "[" + std::to_string(s.size()) + "]";
    // Counted in characters, not bytes. Eight is the least length at which the four shown leave
    // four hidden; seven characters give just "[7]".
    if (s.size() >= 8) out += "..." + text::u32_to_utf8(std::u32string_view(s).substr(s.size() - 4));
    return out;
}

const TVersionInfo& VersionInfo() {
    static const TVersionInfo info{5, 4, 3, 69, "Драйвер сканера штрих-кода", "Драйвер сканера штрих-кода", "5.4.3",
                                   "AddIn.Rekonvel"};
    return info;
}

std::string GetModuleVersion() {
    const auto& v = VersionInfo();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", v.Major, v.Minor, v.Release, v.Build);
    return buf;
}

std::string GetModuleFileName() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(info.dli_fname, ec), ec);
    return ec ? std::string(info.dli_fname) : p.string();
}

// A dot before the last slash belongs to a directory, so /a.b/lib with .ini becomes /a.b/lib.ini.
// One extension is replaced: lib.so.1 becomes lib.so.ini. ext must bring its own dot.
std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

TListItems FillPortList() {
    TListItems items;
    for (int i = 1; i <= kMaxPortNumber; ++i) items.push_back({"COM " + std::to_string(i), i});
    return items;
}

TListItems FillParityList() {
    return {{"Нет", 0}, {"Нечетность", 1}, {"Четность", 2}, {"Установлен", 3}, {"Сброшен", 4}};
}

// Offers nine of the 15 codes in kBaudRates and must agree with that table. Code 18 (115200) is
// not in this list, so IndexOfObject gives -1 for it.
TListItems FillBaudRateList() {
    return {{"300", 1},  {"600", 2},  {"1200", 3},  {"2400", 4},  {"4800", 5},
            {"9600", 7}, {"14400", 9}, {"19200", 10}, {"38400", 12}};
}

TListItems FillDataBitsList() { return {{"7 бит", 3}, {"8 бит", 4}}; }

int IndexOfObject(const TListItems& items, std::int32_t code) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Code == code) return static_cast<int>(i);
    return -1;
}

std::int32_t SelectedItemCode(const TListItems& items, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[index].Code : -1;
}

// Held by shared_ptr in the TSyncThread, its handles and pending hand-overs, so it stays valid
// after the object is gone. owner is set before the thread starts and not changed after.
struct TSyncThread::Handle::State {
    std::thread::id owner;
    std::atomic<bool> terminated{false};
    std::atomic<bool> finished{false};
    std::atomic<int> inCall{0};   // owner-side hand-overs running now
};

bool TSyncThread::Handle::Terminated() const { return s_->terminated.load(); }

bool TSyncThread::Handle::Synchronize(const std::function<void()>& fn) const {
    if (Terminated()) return false;
    auto s = s_;
    auto ran = std::make_shared<bool>(false);
    try {
        automation::send_to_thread(s->owner, [s, ran, &fn] {
            // Asked again on the owner, since Stop() may have run between the first test and this
            // call.
            if (s->terminated) return;
            ++s->inCall;
            // Lowers inCall even when fn throws; otherwise a later Stop() would take the owner to
            // be inside a hand-over and detach.
            struct Leave {
                State& s;
                ~Leave() { --s.inCall; }
            } leave{*s};
            *ran = true;
            fn();
        });
    } catch (const automation::Error& e) {
        // fn itself may fail with the same code. If ran is set, the error came from fn and is
        // passed on; if not, the owner was gone and the result is false.
        if (e.code() != automation::hr::RPC_E_DISCONNECTED || *ran) throw;
    }
    return *ran;
}

TSyncThread::TSyncThread() {
    h_.s_ = std::make_shared<Handle::State>();
    h_.s_->owner = std::this_thread::get_id();
    automation::attach_thread();
}

TSyncThread::~TSyncThread() { Stop(); }

std::thread::id TSyncThread::Owner() const { return h_.s_->owner; }

// Does nothing while a thread is held. Stop() leaves terminated set and this does not clear it, so
// one object serves one run.
void TSyncThread::Start(std::function<void(const Handle&)> body, std::function<void()> wake) {
    if (thread_.joinable()) return;
    wake_ = std::move(wake);
    Handle h = h_;
    thread_ = std::thread([h, body = std::move(body)] {
        try {
            body(h);
        } catch (...) {
            // A body that fails ends its thread; the owner is not told.
        }
        h.s_->finished = true;
        // Wakes an owner that waits for this thread in Stop().
        automation::post_to_thread(h.s_->owner, [] {});
    });
}

// terminated is set before the wake-up so that the body, once woken, sees it. wake_ runs on each
// call, the destructor's included, so it must bear being called twice.
void TSyncThread::Stop() {
    auto& s = *h_.s_;
    s.terminated = true;
    if (wake_) wake_();
    if (!thread_.joinable()) return;
    const auto self = std::this_thread::get_id();
    // Waiting here would deadlock: a thread cannot join itself, and a worker inside Synchronize
    // waits for the very call that is stopping it.
    if (self == thread_.get_id() || (self == s.owner && s.inCall > 0)) {
        thread_.detach();
        return;
    }
    // The owner keeps processing messages because the worker may be waiting in Synchronize; a
    // plain join would leave each waiting for the other. Other threads go straight to the join.
    if (self == s.owner) {
        while (!s.finished) {
            automation::wait_messages(std::chrono::milliseconds(200));
            automation::process_messages();
        }
    }
    thread_.join();
}

namespace {
std::mutex g_tick_mutex;
std::function<std::int64_t()> g_tick_source;
}  // namespace

std::int64_t GetTickCount() {
    {
        std::lock_guard lock(g_tick_mutex);
        // Runs with the mutex held, so the source must not call GetTickCount or SetTickSource,
        // which take the same non-recursive lock.
        if (g_tick_source) return g_tick_source();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetTickSource(std::function<std::int64_t()> source) {
    std::lock_guard lock(g_tick_mutex);
    g_tick_source = std::move(source);
}

bool IsOwnProcessForeground() {
    std::function<bool()> probe;
    {
        // Copied out so that the probe runs without the lock and may itself call
        // SetForegroundProbe.
        std::lock_guard lock(g_probe_mutex);
        probe = g_probe;
    }
    return probe ? probe() : true;
}

void SetForegroundProbe(std::function<bool()> probe) {
    std::lock_guard lock(g_probe_mutex);
    g_probe = std::move(probe);
}

}  // namespace lomvex
