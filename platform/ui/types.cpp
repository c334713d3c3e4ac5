#include "platform/ui/types.h"

#include <cstdlib>

namespace ui {

Color ColorToRGB(Color c) {
    if (!isSystemColor(c)) return c;
    // The classic default scheme.
    switch (static_cast<std::uint32_t>(c) & 0xFFu) {
        case 0: return rgb(212, 208, 200);   // scroll bar
        case 1: return rgb(58, 110, 165);    // desktop
        case 2: return rgb(10, 36, 106);     // active caption
        case 3: return rgb(128, 128, 128);   // inactive caption
        case 4: return rgb(212, 208, 200);   // menu
        case 5: return rgb(255, 255, 255);   // window
        case 6: return rgb(0, 0, 0);         // window frame
        case 7: return rgb(0, 0, 0);         // menu text
        case 8: return rgb(0, 0, 0);         // window text
        case 9: return rgb(255, 255, 255);   // caption text
        case 10: return rgb(212, 208, 200);  // active border
        case 11: return rgb(212, 208, 200);  // inactive border
        case 12: return rgb(128, 128, 128);  // application work space
        case 13: return rgb(10, 36, 106);    // highlight
        case 14: return rgb(255, 255, 255);  // highlight text
        case 15: return rgb(212, 208, 200);  // button face
        case 16: return rgb(128, 128, 128);  // button shadow
        case 17: return rgb(128, 128, 128);  // grey text
        case 18: return rgb(0, 0, 0);        // button text
        case 19: return rgb(212, 208, 200);  // inactive caption text
        case 20: return rgb(255, 255, 255);  // button highlight
        case 21: return rgb(64, 64, 64);     // 3-D dark shadow
        case 22: return rgb(212, 208, 200);  // 3-D light
        case 23: return rgb(0, 0, 0);        // tooltip text
        case 24: return rgb(255, 255, 225);  // tooltip background
        default: return rgb(0, 0, 0);
    }
}

bool messageBoxOffers(unsigned flags, int answer) {
    switch (flags & MB_TYPEMASK) {
        case MB_OK: return answer == IDOK;
        case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
        case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
        case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
        case MB_YESNO: return answer == IDYES || answer == IDNO;
        case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
        default: return false;
    }
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;  // as the classic routine
    long long p = static_cast<long long>(a) * b;
    long long q = p / c, r = p % c;
    // Halves away from zero.
    if (2 * std::llabs(r) >= std::llabs(c)) q += ((p < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

}  // namespace ui
