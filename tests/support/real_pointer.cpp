/*
 * Drives the pointer of an X screen through hand-built XTEST requests and asks the server where
 * the pointer stands. RealPointer opens its own connection, and each action sends one request and
 * then waits for a round trip, so actions take effect in the order of the calls. If the connection
 * or the extension is missing, actions do nothing and over() answers false.
 */
#include "tests/support/real_pointer.h"

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>

namespace test {

namespace {

// The XTEST extension's FakeInput request (its library is not needed for
// this one request).
xcb_extension_t xtest = {"XTEST", 0};
constexpr std::uint8_t kFakeInput = 2;

// The request exactly as it goes over the wire, so field order and padding must stay. The first
// three fields are filled in by xcb_send_request.
struct FakeInput {
    std::uint8_t major, minor;
    std::uint16_t length;
    std::uint8_t type, detail;
    std::uint8_t pad0[2];
    std::uint32_t time;
    xcb_window_t root;
    std::uint8_t pad1[8];
    std::int16_t x, y;
    std::uint8_t pad2[7];
    std::uint8_t device;
};
static_assert(sizeof(FakeInput) == 36);

// Until the server has done everything asked so far.
void Sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

}  // namespace

bool HasXTest(xcb_connection_t* c) {
    // The reply is cached and owned by the connection, so it must not be freed.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xtest);
    return ext && ext->present;
}

void SendFakeInput(xcb_connection_t* c, std::uint8_t type, std::uint8_t detail, xcb_window_t root, int x, int y) {
    FakeInput r{};
    r.type = type;
    r.detail = detail;
    r.time = XCB_CURRENT_TIME;
    r.root = root;
    r.x = static_cast<std::int16_t>(x);
    r.y = static_cast<std::int16_t>(y);
    // xcb may use the two entries before the one it is given, so the data sits at index 2. Index 3
    // is the alignment padding, empty because 36 is a multiple of 4.
    iovec parts[4] = {};
    parts[2].iov_base = &r;
    parts[2].iov_len = sizeof r;
    static const xcb_protocol_request_t request = {2, &xtest, kFakeInput, 1};
    xcb_send_request(c, 0, parts + 2, &request);
}

RealPointer::RealPointer(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
    // xcb_connect returns an object even when it fails, so the error state has to be asked for;
    // the destructor releases that object too.
    if (!c_ || xcb_connection_has_error(c_)) {
        why_ = "no connection to the screen " + display;
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    if (!HasXTest(c_)) {
        why_ = "the screen " + display + " has no XTEST extension";
        return;
    }
    ok_ = true;
}

RealPointer::~RealPointer() {
    if (c_) xcb_disconnect(c_);
}

void RealPointer::fake(std::uint8_t type, std::uint8_t detail, int x, int y) {
    if (!ok_) return;
    SendFakeInput(c_, type, detail, root_, x, y);
    Sync(c_);
}

// Detail 0 makes the coordinates absolute; for buttons the detail is the button number and the
// position is ignored.
void RealPointer::moveTo(int x, int y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
void RealPointer::press(Button b) { fake(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(b), 0, 0); }
void RealPointer::release(Button b) { fake(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(b), 0, 0); }

void RealPointer::click(int x, int y, Button b) {
    moveTo(x, y);
    press(b);
    release(b);
}

bool RealPointer::over(xcb_window_t window, int x, int y) const {
    if (!ok_) return false;
    xcb_window_t under = XCB_NONE;
    // Goes down from the root one child at a time until no child holds the pointer. With a frame
    // around a client window, the last one kept is the client, so asking for the frame gives
    // false.
    for (xcb_window_t w = root_; w != XCB_NONE;) {
        auto* r = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, w), nullptr);
        if (!r) return false;
        w = r->child;
        std::free(r);
        if (w != XCB_NONE) under = w;
    }
    if (under != window) return false;
    auto* r = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, window), nullptr);
    // On another screen the server reports position 0, 0, so same_screen keeps that from passing
    // as the window's corner.
    const bool there = r && r->same_screen && r->win_x == x && r->win_y == y;
    std::free(r);
    return there;
}

}  // namespace test
