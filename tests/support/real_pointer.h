#pragma once
// The pointer of an X screen worked as a user works it: motion and button
// presses made by the X server itself (its XTEST extension), so that the
// window manager, grabs and the program see what a mouse would give them,
// not events sent to one window.
//
//   test::RealPointer mouse(screen.display());
//   ASSERT_TRUE(mouse.ok()) << mouse.why();
//   mouse.click(x, y);  // screen coordinates

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

namespace test {

// Whether the screen of `c` has the XTEST extension.
bool HasXTest(xcb_connection_t* c);
// One XTEST FakeInput request (a key, a button or the pointer's motion to
// (x, y) of `root`), sent, not waited for.
void SendFakeInput(xcb_connection_t* c, std::uint8_t type, std::uint8_t detail, xcb_window_t root, int x, int y);

class RealPointer {
public:
    explicit RealPointer(const std::string& display);
    ~RealPointer();
    RealPointer(const RealPointer&) = delete;
    RealPointer& operator=(const RealPointer&) = delete;

    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

    enum Button { Left = 1, Middle = 2, Right = 3 };
    // Each returns once the X server has done it; the program sees it when
    // its event loop runs next.
    void moveTo(int x, int y);
    void press(Button b = Left);
    void release(Button b = Left);
    // Moves there, then presses and releases.
    void click(int x, int y, Button b = Left);
    // Whether the pointer now stands at (x, y) of `window`, and `window` is
    // the innermost one under it as the X server maps and stacks them:
    // what the user sees there is that place of that window.
    bool over(xcb_window_t window, int x, int y) const;

private:
    void fake(std::uint8_t type, std::uint8_t detail, int x, int y);

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    bool ok_ = false;
    std::string why_;
};

}  // namespace test
