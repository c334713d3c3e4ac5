#pragma once
// Line settings of a serial port and their translation into termios.
//
// Speeds: Linux offers only the fixed termios speeds. The settings dialogs
// offer some that it lacks (14400, 28800, 56000, 128000, 256000); such a speed
// is refused with a clear Error (kind Unsupported) that names the nearest
// standard speeds, never rounded silently: a device at 14400 would only see
// garbage at 9600 or 19200, and the caller's "check the port and speed" message
// is the right answer to the user.

#include <termios.h>

#include <optional>
#include <string>

namespace serial {

enum class Parity { None, Odd, Even, Mark, Space };
enum class StopBits { One, OneAndHalf, Two };
enum class FlowControl {
    None,
    RtsCts,   // hardware handshake on RTS/CTS
    DtrDsr,   // not available on Linux: refused as Unsupported
    XonXoff,  // software handshake both ways with the usual XON 17 / XOFF 19
};

struct Config {
    int baud = 9600;
    int data_bits = 8;  // 5 to 8
    Parity parity = Parity::None;
    StopBits stop_bits = StopBits::One;
    FlowControl flow = FlowControl::None;
    // Modem control lines after opening: nullopt leaves them as the system
    // sets them (Linux raises both on open). Devices without these lines
    // (pseudo-terminals) have nothing to set and are not an error.
    std::optional<bool> dtr;
    std::optional<bool> rts;
};

// True when Linux has a termios speed of exactly this many bits per second.
bool speed_supported(int baud);

// The termios settings for cfg: raw 8-bit-clean transfer (no echo, no line
// editing, no CR/LF translation, no signals, no parity marking), receiver on,
// modem status lines ignored, and the line settings of cfg.
// One and a half stop bits exist only with 5 data bits (the UART sends 1.5
// when asked for two stop bits at 5 data bits); otherwise they are refused.
// Throws Error (Unsupported) for what Linux cannot carry.
termios termios_for(const Config& cfg);

// "9600 8N1", "19200 7E2", "1200 5M1.5", with " RTS/CTS" or " XON/XOFF".
std::string describe(const Config& cfg);

}  // namespace serial
