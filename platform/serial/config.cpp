/*
 * Translates a line configuration into a complete termios structure and into a short text for
 * messages. The speed is looked up in one ascending table; the other settings become flag bits
 * added to a zeroed structure, and a combination that cannot be expressed throws before a result
 * exists. No device is touched here and no state is kept, so applying the result and checking that
 * the device took it is left to the caller.
 */
#include "platform/serial/config.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/serial/error.h"

namespace serial {

namespace {

// The rows must stay in ascending order: the error text takes the first and last as bounds and
// stops at the first larger one. The size must match the rows, since missing ones would be filled
// with zeros at the end.
constexpr std::array<std::pair<int, speed_t>, 30> kSpeeds{{
    {50, B50},         {75, B75},           {110, B110},         {134, B134},
    {150, B150},       {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},     {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},     {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

constexpr std::size_t kSpeedCount = kSpeeds.size();

const speed_t* find_speed(int baud) {
    for (std::size_t i = 0; i < kSpeedCount; ++i)
        if (kSpeeds[i].first == baud) return &kSpeeds[i].second;
    return nullptr;
}

[[noreturn]] void unsupported_speed(int baud) {
    std::string msg = "speed " + std::to_string(baud) + " bit/s is not available on Linux serial ports";
    if (baud > kSpeeds[0].first && baud < kSpeeds[kSpeedCount - 1].first) {
        // The range check above keeps hi between 1 and the last index, so hi - 1 is valid. For
        // 14400 the scan stops at 19200 (index 13), and the message names 9600 and 19200.
        std::size_t hi = 0;
        while (kSpeeds[hi].first < baud) ++hi;
        msg += "; the nearest standard speeds are " + std::to_string(kSpeeds[hi - 1].first) + " and " +
               std::to_string(kSpeeds[hi].first);
    }
    throw Error(ErrorKind::Unsupported, msg);
}

char parity_letter(Parity p) {
    switch (p) {
        case Parity::None: return 'N';
        case Parity::Odd: return 'O';
        case Parity::Even: return 'E';
        case Parity::Mark: return 'M';
        case Parity::Space: return 'S';
    }
    return '?';
}

}  // namespace

bool speed_supported(int baud) { return find_speed(baud) != nullptr; }

termios termios_for(const Config& cfg) {
    const speed_t* speed = find_speed(cfg.baud);
    if (!speed) unsupported_speed(cfg.baud);

    termios t;
    std::memset(&t, 0, sizeof t);
    // Everything not set below stays off: that is what makes the line raw.
    t.c_cflag = CREAD | CLOCAL | HUPCL;
    switch (cfg.data_bits) {
        case 5: t.c_cflag |= CS5; break;
        case 6: t.c_cflag |= CS6; break;
        case 7: t.c_cflag |= CS7; break;
        case 8: t.c_cflag |= CS8; break;
        default:
            throw Error(ErrorKind::Unsupported,
                        std::to_string(cfg.data_bits) + " data bits: Linux serial ports carry 5 to 8");
    }
    switch (cfg.parity) {
        case Parity::None: break;
        case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
        case Parity::Even: t.c_cflag |= PARENB; break;
        // With CMSPAR the parity bit is constant instead of computed: PARODD makes it 1 (mark),
        // its absence 0 (space).
        case Parity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
        case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
    }
    switch (cfg.stop_bits) {
        case StopBits::One: break;
        case StopBits::Two: t.c_cflag |= CSTOPB; break;
        case StopBits::OneAndHalf:
            if (cfg.data_bits != 5)
                throw Error(ErrorKind::Unsupported,
                            "1.5 stop bits exist only with 5 data bits, not with " + std::to_string(cfg.data_bits));
            t.c_cflag |= CSTOPB;
            break;
    }
    switch (cfg.flow) {
        case FlowControl::None: break;
        case FlowControl::RtsCts: t.c_cflag |= CRTSCTS; break;
        case FlowControl::XonXoff: t.c_iflag |= IXON | IXOFF; break;
        case FlowControl::DtrDsr:
            throw Error(ErrorKind::Unsupported, "DTR/DSR flow control is not available on Linux serial ports");
    }
    t.c_cc[VSTART] = 17;
    t.c_cc[VSTOP] = 19;
    // Reads are non-blocking and waited for with poll(); these only matter to
    // a blocking reader.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    // Linux keeps the speed in bits of c_cflag, so this must follow the plain assignment to
    // c_cflag above, which would erase it.
    cfsetispeed(&t, *speed);
    cfsetospeed(&t, *speed);
    return t;
}

// Checks nothing, so it can also describe settings that termios_for() refuses. parity_letter()
// returns a char, which is appended as a letter and not as a number.
std::string describe(const Config& cfg) {
    std::string s = std::to_string(cfg.baud) + " " + std::to_string(cfg.data_bits) + parity_letter(cfg.parity);
    switch (cfg.stop_bits) {
        case StopBits::One: s += "1"; break;
        case StopBits::OneAndHalf: s += "1.5"; break;
        case StopBits::Two: s += "2"; break;
    }
    switch (cfg.flow) {
        case FlowControl::None: break;
        case FlowControl::RtsCts: s += " RTS/CTS"; break;
        case FlowControl::DtrDsr: s += " DTR/DSR"; break;
        case FlowControl::XonXoff: s += " XON/XOFF"; break;
    }
    return s;
}

}  // namespace serial
