#pragma once
// Plain values shared by the window model: colours, key codes, shift states,
// modal results, message-box flags, geometry. The numbers are the classic
// desktop ones because handlers compare against them directly.

#include <cstdint>
#include <string>

namespace ui {

// ---------------------------------------------------------------- colours
// 0x00BBGGRR (red in the low byte). System colours are 0x80000000 | index
// (negative as a 32-bit integer), never an RGB value, so "is it the face
// colour" stays a plain comparison.
using Color = std::int32_t;

constexpr Color systemColor(int index) { return static_cast<Color>(0x80000000u | static_cast<unsigned>(index)); }
constexpr bool isSystemColor(Color c) { return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0x80000000u; }
constexpr Color rgb(int r, int g, int b) { return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16)); }

constexpr Color clScrollBar = systemColor(0);
constexpr Color clBackground = systemColor(1);
constexpr Color clActiveCaption = systemColor(2);
constexpr Color clInactiveCaption = systemColor(3);
constexpr Color clMenu = systemColor(4);
constexpr Color clWindow = systemColor(5);
constexpr Color clWindowFrame = systemColor(6);
constexpr Color clMenuText = systemColor(7);
constexpr Color clWindowText = systemColor(8);
constexpr Color clCaptionText = systemColor(9);
constexpr Color clActiveBorder = systemColor(10);
constexpr Color clInactiveBorder = systemColor(11);
constexpr Color clAppWorkSpace = systemColor(12);
constexpr Color clHighlight = systemColor(13);
constexpr Color clHighlightText = systemColor(14);
constexpr Color clBtnFace = systemColor(15);
constexpr Color clBtnShadow = systemColor(16);
constexpr Color clGrayText = systemColor(17);
constexpr Color clBtnText = systemColor(18);
constexpr Color clInactiveCaptionText = systemColor(19);
constexpr Color clBtnHighlight = systemColor(20);
constexpr Color cl3DDkShadow = systemColor(21);
constexpr Color cl3DLight = systemColor(22);
constexpr Color clInfoText = systemColor(23);
constexpr Color clInfoBk = systemColor(24);

constexpr Color clBlack = 0x000000;
constexpr Color clMaroon = 0x000080;
constexpr Color clGreen = 0x008000;
constexpr Color clOlive = 0x008080;
constexpr Color clNavy = 0x800000;
constexpr Color clPurple = 0x800080;
constexpr Color clTeal = 0x808000;
constexpr Color clGray = 0x808080;
constexpr Color clSilver = 0xC0C0C0;
constexpr Color clRed = 0x0000FF;
constexpr Color clLime = 0x00FF00;
constexpr Color clYellow = 0x00FFFF;
constexpr Color clBlue = 0xFF0000;
constexpr Color clFuchsia = 0xFF00FF;
constexpr Color clAqua = 0xFFFF00;
constexpr Color clWhite = 0xFFFFFF;
constexpr Color clMoneyGreen = 0xC0DCC0;
constexpr Color clSkyBlue = 0xF0CAA6;
constexpr Color clCream = 0xF0FBFF;
constexpr Color clMedGray = 0xA4A0A0;
constexpr Color clNone = 0x1FFFFFFF;
constexpr Color clDefault = 0x20000000;

// The RGB value a system colour stands for, from the classic default
// scheme; a renderer may use its own palette instead. RGB values pass through.
Color ColorToRGB(Color c);

// ---------------------------------------------------------------- keys
// Windows virtual-key codes: handlers receive and compare these numbers.
namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19,
              Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Delete = 46;
constexpr int Digit0 = 48;  // '0'..'9' are 48..57, 'A'..'Z' are 65..90
constexpr int KeyA = 65;
constexpr int Numpad0 = 96;  // 96..105
constexpr int Multiply = 106, Add = 107, Separator = 108, Subtract = 109, Decimal = 110, Divide = 111;
constexpr int F1 = 112;  // F1..F12 are 112..123
constexpr int Oem1 = 186, OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190, Oem2 = 191,
              Oem3 = 192, Oem4 = 219, Oem5 = 220, Oem6 = 221, Oem7 = 222;
}  // namespace vk

// Shift state of a key or mouse event (a set of flags).
using ShiftState = unsigned;
constexpr ShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;

enum class MouseButton { Left, Right, Middle };

// ---------------------------------------------------------------- modal results
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
              mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// ---------------------------------------------------------------- message boxes
// Flags and answers of the classic message box; the answer is the id of the
// pressed button.
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                   MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
                   MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
                   MB_ICONINFORMATION = 0x40, MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFMASK = 0xF00;
constexpr unsigned MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_TOPMOST = 0x40000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// True when `answer` is one of the buttons that `flags` puts on the box.
bool messageBoxOffers(unsigned flags, int answer);

// ---------------------------------------------------------------- geometry
struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// round(a * b / c) with halves away from zero, as the classic MulDiv.
int MulDiv(int a, int b, int c);

// ---------------------------------------------------------------- small enums
enum class Alignment { LeftJustify, RightJustify, Center };
enum class TextLayout { Top, Center, Bottom };
enum class Align { None, Top, Bottom, Left, Right, Client };
enum class BevelCut { None, Lowered, Raised, Space };
enum class BorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
enum class FormStyle { Normal, StayOnTop };
enum class WindowState { Normal, Minimized, Maximized };
enum class CloseAction { None, Hide, Free, Minimize };
enum class ScrollStyle { None, Horizontal, Vertical, Both };

using BorderIcons = unsigned;
constexpr BorderIcons biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8;

}  // namespace ui
