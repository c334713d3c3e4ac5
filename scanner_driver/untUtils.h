#pragma once
// Shared routines of the driver: the parameter code tables, the text forms of
// terminators and received data, the library's own file name and version,
// the registry key of the driver, the list items of the dialogs, and the
// hand-over of device threads to the thread that owns the driver's objects.

#include "platform/serial/config.h"
#include "scanner_driver/untTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lomvex {

// --- registry ---------------------------------------------------------------------

// HKEY_CURRENT_USER keys of the driver: its store and the older one that is
// only read.
extern const char* const kDriverKey;     // "\Software\Pelgor\Drivers\5.0\Scaner"
extern const char* const kDriverKey45;   // "\Software\Pelgor\Drivers\4.5\Scaner"

// Deletes an HKEY_CURRENT_USER key with all its subkeys, depth first; does
// nothing when the key cannot be opened. Registry failures are swallowed.
void DeleteRegKeyTree(std::string_view path);

// --- parameter codes --------------------------------------------------------------

bool BaudRateCodeValid(std::int32_t code);     // the 15 codes of the table
bool DataBitsCodeValid(std::int32_t code);     // 3, 4 through the interface
bool ParityCodeValid(std::int32_t code);       // 0 to 4
bool StopBitsCodeValid(std::int32_t code);     // 0, 2 through the interface
bool StopFlagCodeValid(std::int32_t code);     // 0 to 7
bool ModelCodeValid(std::int32_t code);        // 0, 1, 5, 6
bool TrackCountValid(std::int32_t count);      // 1, 2
bool PortNumberValid(std::int32_t number);     // 1 to 32

// What the codes mean on the line. A code outside a table gives what the
// device objects use for it: 110 bits per second, 4 data bits, no parity,
// one stop bit.
int BaudRateOfCode(std::int32_t code);
int DataBitsOfCode(std::int32_t code);
serial::Parity ParityOfCode(std::int32_t code);
serial::StopBits StopBitsOfCode(std::int32_t code);

constexpr std::int32_t kStopFlagText = 7;   // the terminator is StopFlagText
// The terminator bytes of a stop-flag code; codes outside 0 to 6 give CR.
std::string StopFlagToText(std::int32_t code);

std::uint8_t ModelToDeviceType(std::int32_t model);       // unknown: 0
std::int32_t DeviceTypeToModel(std::uint8_t deviceType);  // unknown: 0
// Names of a device type; "" for a type outside the table.
std::string DeviceTypeName(std::uint8_t deviceType);
std::string DeviceTypeSourceName(std::uint8_t deviceType);   // 1C:Enterprise event source
std::string DeviceTypeEventName(std::uint8_t deviceType);    // 1C:Enterprise event name

// --- text forms -------------------------------------------------------------------
//
// Device data is bytes; the driver's texts are UTF-8. Bytes from 20h up are
// read as Windows-1251, the code page the devices are set up for.

// "#13#10", "#$0D#$0A", "'END'#13": character codes and literal text, as the
// terminator is written in StopFlagText. Literal characters are sent as
// Windows-1251: one without a code there is an invalid value (-6); a code
// that is not an integer raises text::ConvertError.
std::string ParseStopFlagText(std::string_view text);
// Bytes as "#$" plus two upper-case hexadecimal digits each.
std::string TextToCharCodes(std::string_view bytes);
// Received bytes as text: each byte below 20h as "#" and two upper-case
// hexadecimal digits (CR is #0D); the one byte that Windows-1251 leaves
// unassigned (98h) is written the same way, so no byte is lost.
std::string EscapeControlChars(std::string_view bytes);
// A client's text for a device (PortData) as Windows-1251 bytes; a character
// without a code there is an invalid value (-6).
std::string TextToDeviceBytes(std::string_view text);

// Scan data and card tracks as the call log shows them: a staff card's
// track logs its owner in, so the log keeps only the length and, of a text
// of eight characters or more, the last four: "[13]...4567", "[3]"; "" stays "".
std::string MaskData(std::string_view text);

// The standard integer conversion: optional sign, decimal digits, or
// hexadecimal after "$" or "0x". Throws text::ConvertError.
std::int32_t StrToInt(std::string_view s);

// Upper case of ASCII and Cyrillic letters; text compared without case the
// same way.
std::string AnsiUpperCase(std::string_view s);
bool AnsiSameText(std::string_view a, std::string_view b);

// --- the library file -------------------------------------------------------------

struct TVersionInfo {
    int Major, Minor, Release, Build;
    const char* FileDescription;
    const char* ProductName;
    const char* ProductVersion;
    const char* InternalName;
};
// The library's version block.
const TVersionInfo& VersionInfo();
// "5.4.3.69": the file version as "%d.%d.%d.%d".
std::string GetModuleVersion();
// Full path of the module file that holds the driver (the library itself).
std::string GetModuleFileName();
// The path with its extension replaced (as a file name's last extension).
std::string ChangeFileExt(const std::string& path, const std::string& ext);

// --- dialog lists -----------------------------------------------------------------

struct TListItem {
    std::string Text;
    std::int32_t Code = 0;
    friend bool operator==(const TListItem&, const TListItem&) = default;
};
using TListItems = std::vector<TListItem>;

TListItems FillPortList();       // "COM 1" = 1 ... "COM 32" = 32
TListItems FillParityList();
TListItems FillBaudRateList();
TListItems FillDataBitsList();
int IndexOfObject(const TListItems& items, std::int32_t code);       // -1 when absent
std::int32_t SelectedItemCode(const TListItems& items, int index);    // -1 when nothing is selected

// --- threads and the host ---------------------------------------------------------

// A worker thread that hands its results synchronously to its owner, the
// thread that created it (the delivery thread, a port's event thread, the USB
// reader's thread). The owner runs the handed-over calls when it processes
// its messages (platform/automation/pump.h).
//
// Stopping: Stop() marks the thread terminated, runs the wake-up given to
// Start() and waits for the body to return, processing the owner's messages
// meanwhile so that a hand-over in progress can finish. Stopped from inside
// one of its own hand-overs (a client that frees the driver in its event
// handler), the thread cannot be waited for: it is let go and ends by itself
// as soon as that call returns. The body must therefore touch only state that
// it shares with its owner (a shared_ptr), never the owner's members.
class TSyncThread {
public:
    class Handle {
    public:
        bool Terminated() const;
        // Runs fn on the owner and waits; false when fn did not run (the
        // thread was terminated meanwhile or the owner takes no more work).
        // fn's exception is rethrown here.
        bool Synchronize(const std::function<void()>& fn) const;

    private:
        friend class TSyncThread;
        struct State;
        std::shared_ptr<State> s_;
    };

    TSyncThread();
    ~TSyncThread();   // Stop()
    TSyncThread(const TSyncThread&) = delete;
    TSyncThread& operator=(const TSyncThread&) = delete;

    void Start(std::function<void(const Handle&)> body, std::function<void()> wake = {});
    void Stop();
    bool Running() const { return thread_.joinable(); }
    std::thread::id Owner() const;

private:
    Handle h_;
    std::function<void()> wake_;
    std::thread thread_;
};

// The system tick count in milliseconds (a monotonic clock), through which
// the devices measure the gaps between received chunks; tests put a virtual
// clock in its place (an empty function restores the system's).
std::int64_t GetTickCount();
void SetTickSource(std::function<std::int64_t()> source);

// Whether a window of this process is in the foreground. The host process
// answers it through the probe it installs (IDriverHost); without one the
// driver cannot tell and takes its own process as the foreground one, so
// that the activity check never closes devices on a guess.
bool IsOwnProcessForeground();
void SetForegroundProbe(std::function<bool()> probe);

}  // namespace lomvex
