// Line settings as termios data: what a pseudo-terminal cannot carry
// (parity, 7 bits, stop bits, handshake) is checked here.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "platform/serial/config.h"
#include "platform/serial/error.h"
#include "tests/platform/serial/test_support.h"

namespace serial {
namespace {

// One row of the table: the settings and the bits they must produce. The flag fields hold only
// bits inside the masks named beside them, because the comparison drops all others.
struct LineCase {
    const char* name;
    Config cfg;
    speed_t speed;
    tcflag_t cflag;  // within CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS
    tcflag_t iflag;  // within IXON | IXOFF
};

Config make(int baud, int bits, Parity p, StopBits s, FlowControl f = FlowControl::None) {
    Config c;
    c.baud = baud;
    c.data_bits = bits;
    c.parity = p;
    c.stop_bits = s;
    c.flow = f;
    return c;
}

TEST(SerialTermios, LineSettingsBecomeTheRightFlags) {
    const LineCase cases[] = {
        {"9600 8N1, the printers' setting", make(9600, 8, Parity::None, StopBits::One), B9600, CS8, 0},
        {"9600 7E1", make(9600, 7, Parity::Even, StopBits::One), B9600, CS7 | PARENB, 0},
        {"19200 7O2", make(19200, 7, Parity::Odd, StopBits::Two), B19200, CS7 | PARENB | PARODD | CSTOPB, 0},
        {"4800 8M1", make(4800, 8, Parity::Mark, StopBits::One), B4800, CS8 | PARENB | CMSPAR | PARODD, 0},
        {"4800 8S1", make(4800, 8, Parity::Space, StopBits::One), B4800, CS8 | PARENB | CMSPAR, 0},
        {"110 5N1.5", make(110, 5, Parity::None, StopBits::OneAndHalf), B110, CS5 | CSTOPB, 0},
        {"115200 6N1 RTS/CTS", make(115200, 6, Parity::None, StopBits::One, FlowControl::RtsCts), B115200,
         CS6 | CRTSCTS, 0},
        {"57600 8N1 XON/XOFF", make(57600, 8, Parity::None, StopBits::One, FlowControl::XonXoff), B57600, CS8,
         IXON | IXOFF},
    };
    // The mask leaves out CREAD and CLOCAL, which are checked separately below, and the speed
    // bits, which Linux also keeps in c_cflag.
    constexpr tcflag_t cmask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const termios t = termios_for(c.cfg);
        EXPECT_EQ(t.c_cflag & cmask, c.cflag);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), c.iflag);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        // Raw in every case: bytes pass unchanged, nothing is echoed or
        // translated, line status does not hang the port up.
        EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | INPCK | BRKINT | IXANY), 0u);
        // 17 and 19 are the usual XON and XOFF characters, Ctrl-Q and Ctrl-S. They are expected in
        // each case, even where flow control is off.
        EXPECT_EQ(t.c_cc[VSTART], 17);
        EXPECT_EQ(t.c_cc[VSTOP], 19);
    }
}

// Every speed the settings dialogs offer either runs exactly or is refused;
// none is rounded to a neighbour.
TEST(SerialTermios, DialogSpeedsRunExactlyOrAreRefused) {
    const int offered[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                           19200, 38400, 56000, 57600, 115200, 128000, 256000};
    // Linux has no B constant for these four speeds, so they cannot be set through the standard
    // termios calls.
    const int missing[] = {14400, 56000, 128000, 256000};
    for (int baud : offered) {
        SCOPED_TRACE(baud);
        bool lacking = std::find(std::begin(missing), std::end(missing), baud) != std::end(missing);
        // speed_supported() and termios_for() must agree: a speed that the first reports as
        // missing has to make the second throw, and the others must pass.
        EXPECT_EQ(speed_supported(baud), !lacking);
        Config c;
        c.baud = baud;
        if (lacking) {
            error_of([&] { termios_for(c); }, ErrorKind::Unsupported);
        } else {
            EXPECT_NO_THROW(termios_for(c));
        }
    }
}

// The speed messages name the standard speeds on either side: 14400 lies between 9600 and 19200,
// 28800 between 19200 and 38400. Speed 0 has none below it, so its message names no neighbours.
// The 1.5 stop bits refused here with 8 data bits are accepted with 5 in the first test.
TEST(SerialTermios, WhatLinuxCannotCarryIsRefusedClearly) {
    struct Case {
        Config cfg;
        const char* message;
    };
    const Case cases[] = {
        {make(14400, 8, Parity::None, StopBits::One),
         "speed 14400 bit/s is not available on Linux serial ports; the nearest standard speeds are 9600 and 19200"},
        {make(256000, 8, Parity::None, StopBits::One),
         "speed 256000 bit/s is not available on Linux serial ports; the nearest standard speeds are 230400 and "
         "460800"},
        {make(28800, 8, Parity::None, StopBits::One),
         "speed 28800 bit/s is not available on Linux serial ports; the nearest standard speeds are 19200 and 38400"},
        {make(0, 8, Parity::None, StopBits::One), "speed 0 bit/s is not available on Linux serial ports"},
        {make(9600, 4, Parity::None, StopBits::One), "4 data bits: Linux serial ports carry 5 to 8"},
        {make(9600, 9, Parity::None, StopBits::One), "9 data bits: Linux serial ports carry 5 to 8"},
        {make(9600, 8, Parity::None, StopBits::OneAndHalf), "1.5 stop bits exist only with 5 data bits, not with 8"},
        {make(9600, 8, Parity::None, StopBits::One, FlowControl::DtrDsr),
         "DTR/DSR flow control is not available on Linux serial ports"},
    };
    // The whole text is compared, so any change of wording in the messages has to be made here
    // too.
    for (const auto& c : cases)
        EXPECT_EQ(error_of([&] { termios_for(c.cfg); }, ErrorKind::Unsupported), c.message);
}

}  // namespace
}  // namespace serial
