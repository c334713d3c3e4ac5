/*
 * Translates values between the window model and Qt so that widgets can show what the model holds
 * and events can be handed back in its terms. A font request runs from qfont through familyFor and
 * pixelSizeFor, and its result stays in a cache. That cache and the fallback family are the only
 * state kept between calls, and setUiFamily changes both together. Key events are reduced to
 * virtual-key codes by Qt key code first and by typed text second, with one Cyrillic table serving
 * both routes. The remaining conversions depend on their arguments alone, apart from what the
 * model's own helpers look up.
 */
#include "platform/ui_qt/convert.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <stdexcept>

namespace uiqt {

// The CR LF pairs must go first: replacing lone CRs first would turn each pair into two line
// breaks. "a\r\nb\rc" becomes "a\nb\nc".
QString toQtLines(const std::string& s) {
    QString q = qs(s);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return q;
}

// Expects LF-only text, as toQtLines leaves it; a CR already standing before an LF would be
// doubled. A lone CR in the model's text therefore comes back from the round trip as CR LF.
std::string fromQtLines(const QString& s) {
    QString q = s;
    q.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return str(q);
}

// Reads left to right, so pairs are matched from the left: "&Save && E&xit" gives "Save & Exit",
// and "&&&x" gives "&x". A single "&" at the very end is dropped too.
QString withoutAccelerators(const std::string& caption) {
    QString in = qs(caption), out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == QLatin1Char('&')) {
            if (i + 1 < in.size() && in[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                // Steps over the second "&" of the pair, which would otherwise be read as the
                // start of a new accelerator.
                ++i;
            }
            continue;
        }
        out += in[i];
    }
    return out;
}

// ------------------------------------------------------------------ colours

QColor qcolor(ui::Color c) {
    // These two values name no colour of their own, so they are replaced by the window background
    // before the system colours are resolved.
    if (c == ui::clNone || c == ui::clDefault) c = ui::clWindow;
    ui::Color v = ui::ColorToRGB(c);
    // Red is in the lowest byte, the reverse of Qt's usual order: 0x00FF8000 gives red 0, green
    // 128, blue 255.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Alpha is dropped, and a system colour sent through qcolor comes back as its plain RGB value, not
// as the system constant.
ui::Color modelColor(const QColor& c) { return ui::rgb(c.red(), c.green(), c.blue()); }

// ------------------------------------------------------------------ fonts

const char* const kSansFamily = "DejaVu Sans";
const char* const kSerifFamily = "DejaVu Serif";
const char* const kMonoFamily = "DejaVu Sans Mono";

namespace {

// Returned by installed() without a check of its own, so whoever sets it must pass a family that
// exists.
QString g_uiFamily = QLatin1String(kSansFamily);

// An installed family, else the one the host checked.
QString installed(const char* family) {
    QString f = QLatin1String(family);
    return QFontDatabase::hasFamily(f) ? f : g_uiFamily;
}

// Prefixes let one entry cover a whole group of names: "Courier" matches "Courier New" and
// "courier 10 pitch" alike.
bool startsWithAny(const QString& name, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (name.startsWith(QLatin1String(p), Qt::CaseInsensitive)) return true;
    return false;
}

// Each distinct font is resolved once (the family through the font
// database, which asks fontconfig every time) and then shared: the windows
// use a handful of fonts over thousands of controls. Main thread only.
std::map<std::tuple<std::string, int, int>, QFont>& fontCache() {
    static std::map<std::tuple<std::string, int, int>, QFont> cache;
    return cache;
}

}  // namespace

// Reaches only fonts asked for afterwards; a QFont already handed out is a copy and keeps its old
// family.
void setUiFamily(const QString& family) {
    g_uiFamily = family;
    // Fonts resolved for another family are stale.
    fontCache().clear();
}

// The prefix lists are tried before the font database, so "Arial" gives the sans family even where
// Arial itself is installed. Only a name outside the lists can be returned as it stands, and an
// unknown one ends up as sans.
QString familyFor(const std::string& name) {
    QString n = qs(name).trimmed();
    // The classic Windows families are not installed here; pick the DejaVu
    // family of the same kind rather than let fontconfig guess.
    if (startsWithAny(n, {"Courier", "Consolas", "Lucida Console", "Fixedsys", "Terminal", "Monospace"}))
        return installed(kMonoFamily);
    if (startsWithAny(n, {"Times", "Georgia", "Garamond", "Book Antiqua", "Bookman", "Palatino", "Cambria", "Serif"}))
        return installed(kSerifFamily);
    if (n.isEmpty() || startsWithAny(n, {"MS Sans Serif", "MS Shell Dlg", "Arial", "Tahoma", "Verdana", "Segoe",
                                         "Microsoft Sans", "Helvetica", "Calibri", "System", "Sans"}))
        return installed(kSansFamily);
    if (QFontDatabase::hasFamily(n)) return n;
    return installed(kSansFamily);
}

// The result is at least 1, since Qt accepts only positive pixel sizes. For example -13 gives 13,
// 0 gives the default 11, and a cell height of 16 gives 16 / 1.164 = 13.7, rounded to 14.
int pixelSizeFor(int height) {
    if (height < 0) return std::max(1, -height);
    if (height == 0) return 11;
    // A cell height holds the internal leading too (DejaVu: about 1.16 em).
    return std::max(1, static_cast<int>(std::lround(height / 1.164)));
}

QFont qfont(const ui::FontData& f) {
    // Everything that shapes the QFont must be in this key. A further font attribute used below
    // but left out here would make two different fonts share one entry.
    const auto key = std::make_tuple(f.name, f.height, static_cast<int>(f.style));
    auto& cache = fontCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    QFont q(familyFor(f.name));
    q.setPixelSize(pixelSizeFor(f.height));
    q.setBold(f.style & ui::fsBold);
    q.setItalic(f.style & ui::fsItalic);
    q.setUnderline(f.style & ui::fsUnderline);
    q.setStrikeOut(f.style & ui::fsStrikeOut);
    // No substitution behind our back: the family above is installed.
    q.setStyleStrategy(QFont::PreferAntialias);
    cache.emplace(key, q);
    return q;
}

// Starts from `base` so that fields a QFont cannot supply survive. The style is replaced, not
// merged: bold in `base` is lost when the chosen font is not bold.
ui::FontData modelFont(const QFont& f, const ui::FontData& base) {
    ui::FontData d = base;
    d.name = str(f.family());
    int px = f.pixelSize();
    // A font set in points reports a pixel size of -1. It is converted at 96 dots per inch,
    // whatever the screen: 9 pt gives 12 px.
    if (px <= 0) px = static_cast<int>(std::lround(f.pointSizeF() * 96.0 / 72.0));
    // Negative marks a character height, so pixelSizeFor gives back exactly these pixels without
    // the cell height scaling.
    d.height = -px;
    d.style = (f.bold() ? ui::fsBold : 0) | (f.italic() ? ui::fsItalic : 0) | (f.underline() ? ui::fsUnderline : 0) |
              (f.strikeOut() ? ui::fsStrikeOut : 0);
    return d;
}

// ------------------------------------------------------------------ keys

namespace {

// Cyrillic letters (upper case) on the keys of the standard Russian and
// Ukrainian layouts: the virtual key is that of the key's Latin letter.
int cyrillicKey(char32_t c) {
    switch (c) {
        case U'Й': return 'Q';
        case U'Ц': return 'W';
        case U'У': return 'E';
        case U'К': return 'R';
        case U'Е': return 'T';
        case U'Н': return 'Y';
        case U'Г': return 'U';
        case U'Ш': return 'I';
        case U'Щ': return 'O';
        case U'З': return 'P';
        case U'Х': return ui::vk::Oem4;
        case U'Ъ': case U'Ї': return ui::vk::Oem6;
        case U'Ф': return 'A';
        case U'Ы': case U'І': return 'S';
        case U'В': return 'D';
        case U'А': return 'F';
        case U'П': return 'G';
        case U'Р': return 'H';
        case U'О': return 'J';
        case U'Л': return 'K';
        case U'Д': return 'L';
        case U'Ж': return ui::vk::Oem1;
        case U'Э': case U'Є': return ui::vk::Oem7;
        case U'Я': return 'Z';
        case U'Ч': return 'X';
        case U'С': return 'C';
        case U'М': return 'V';
        case U'И': return 'B';
        case U'Т': return 'N';
        case U'Ь': return 'M';
        case U'Б': return ui::vk::OemComma;
        case U'Ю': return ui::vk::OemPeriod;
        case U'Ё': return ui::vk::Oem3;
        case U'Ґ': return ui::vk::Oem5;
        case U'№': return '3';
        default: return 0;
    }
}

}  // namespace

// Qt reports the character a key produced, while a virtual key names the key itself, so several Qt
// codes fold into one result here. The keypad modifier decides where both blocks have the
// character: Key_5 gives Numpad0 + 5 with it and Digit0 + 5 without.
int virtualKey(int k, Qt::KeyboardModifiers mods) {
    namespace vk = ui::vk;
    bool keypad = mods & Qt::KeypadModifier;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return keypad ? vk::Numpad0 + (k - Qt::Key_0) : vk::Digit0 + (k - Qt::Key_0);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return vk::KeyA + (k - Qt::Key_A);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return vk::F1 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Backspace: return vk::Back;
        case Qt::Key_Tab:
        // Qt turns Shift+Tab into Backtab; it is still the Tab key, and Shift is reported
        // separately by shiftState.
        case Qt::Key_Backtab: return vk::Tab;
        case Qt::Key_Clear: return 12;
        case Qt::Key_Return:
        case Qt::Key_Enter: return vk::Return;
        case Qt::Key_Shift: return vk::Shift;
        case Qt::Key_Control: return vk::Control;
        case Qt::Key_Alt: return vk::Menu;
        case Qt::Key_Pause: return vk::Pause;
        case Qt::Key_CapsLock: return 20;
        case Qt::Key_Escape: return vk::Escape;
        case Qt::Key_Space: return vk::Space;
        case Qt::Key_PageUp: return vk::Prior;
        case Qt::Key_PageDown: return vk::Next;
        case Qt::Key_End: return vk::End;
        case Qt::Key_Home: return vk::Home;
        case Qt::Key_Left: return vk::Left;
        case Qt::Key_Up: return vk::Up;
        case Qt::Key_Right: return vk::Right;
        case Qt::Key_Down: return vk::Down;
        case Qt::Key_Print: return 44;
        case Qt::Key_Insert: return vk::Insert;
        case Qt::Key_Delete: return vk::Delete;
        case Qt::Key_Meta: return 91;
        case Qt::Key_Menu: return 93;
        case Qt::Key_NumLock: return 144;
        case Qt::Key_ScrollLock: return 145;
        // Off the keypad an asterisk is Shift+8 on the US layout, which is why 8 is absent from
        // the shifted digits further down.
        case Qt::Key_Asterisk: return keypad ? vk::Multiply : '8';
        case Qt::Key_Plus: return keypad ? vk::Add : vk::OemPlus;
        case Qt::Key_Minus: return keypad ? vk::Subtract : vk::OemMinus;
        case Qt::Key_Period: return keypad ? vk::Decimal : vk::OemPeriod;
        // Keypads of layouts with a decimal comma send a comma from the decimal key.
        case Qt::Key_Comma: return keypad ? vk::Decimal : vk::OemComma;
        case Qt::Key_Slash: return keypad ? vk::Divide : vk::Oem2;
        // From here on the plain and the shifted character of one US key give the same code.
        case Qt::Key_Semicolon:
        case Qt::Key_Colon: return vk::Oem1;
        case Qt::Key_Equal: return vk::OemPlus;
        case Qt::Key_Less: return vk::OemComma;
        case Qt::Key_Underscore: return vk::OemMinus;
        case Qt::Key_Greater: return vk::OemPeriod;
        case Qt::Key_Question: return vk::Oem2;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde: return vk::Oem3;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft: return vk::Oem4;
        case Qt::Key_Backslash:
        case Qt::Key_Bar: return vk::Oem5;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight: return vk::Oem6;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl: return vk::Oem7;
        // Shifted digits of the US layout are still the digit keys.
        case Qt::Key_Exclam: return '1';
        case Qt::Key_At: return '2';
        case Qt::Key_NumberSign: return '3';
        case Qt::Key_Dollar: return '4';
        case Qt::Key_Percent: return '5';
        case Qt::Key_AsciiCircum: return '6';
        case Qt::Key_Ampersand: return '7';
        case Qt::Key_ParenLeft: return '9';
        case Qt::Key_ParenRight: return '0';
        default: break;
    }
    // For letters without a named constant Qt's key code is the Unicode code point, so it can go
    // to the table directly. A Cyrillic letter the table lacks gives 0.
    if (k >= 0x400 && k <= 0x4FF) return cyrillicKey(QChar::toUpper(static_cast<char32_t>(k)));
    // The numero sign lies outside the Cyrillic block tested above, so it needs its own check; it
    // is Shift+3 on the Russian layout.
    if (k == 0x2116) return '3';
    return 0;
}

int virtualKey(const QKeyEvent& e) {
    int k = virtualKey(e.key(), e.modifiers());
    if (k) return k;
    // A key event with no key code but a text (an input method, a test):
    // the key of its first character.
    QList<uint> t = e.text().toUcs4();
    if (t.isEmpty()) return 0;
    char32_t c = QChar::toUpper(static_cast<char32_t>(t.front()));
    if (c >= U'0' && c <= U'9') return ui::vk::Digit0 + static_cast<int>(c - U'0');
    if (c >= U'A' && c <= U'Z') return ui::vk::KeyA + static_cast<int>(c - U'A');
    if (c == U' ') return ui::vk::Space;
    // Takes whatever is left: "ы", upper-cased above, gives 'S', while Latin punctuation is not in
    // the table and gives 0.
    return cyrillicKey(c);
}

// Modifiers and buttons outside these six, such as Meta or the side buttons, are dropped.
ui::ShiftState shiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    ui::ShiftState s = 0;
    if (mods & Qt::ShiftModifier) s |= ui::ssShift;
    if (mods & Qt::AltModifier) s |= ui::ssAlt;
    if (mods & Qt::ControlModifier) s |= ui::ssCtrl;
    if (buttons & Qt::LeftButton) s |= ui::ssLeft;
    if (buttons & Qt::RightButton) s |= ui::ssRight;
    if (buttons & Qt::MiddleButton) s |= ui::ssMiddle;
    return s;
}

// The side buttons, and no button at all, are reported as Left, so a caller that must tell them
// apart has to test the Qt value first.
ui::MouseButton mouseButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::RightButton: return ui::MouseButton::Right;
        case Qt::MiddleButton: return ui::MouseButton::Middle;
        default: return ui::MouseButton::Left;
    }
}

// The event's text wins over its key code, and only its first code point is returned; the control
// characters below are reached only when the text is empty.
char32_t typedChar(const QKeyEvent& e) {
    QList<uint> t = e.text().toUcs4();
    if (!t.isEmpty()) {
        char32_t c = t.front();
        // Delete types nothing in the classic framework.
        return c == 0x7F ? 0 : c;
    }
    switch (e.key()) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        default: return 0;
    }
}

// ------------------------------------------------------------------ dates

QDateTime qdatetime(text::DateTime t) {
    text::DateParts p;
    try {
        p = text::decode(t);
    } catch (const std::invalid_argument&) {
        p = text::DateParts{};
    }
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

// Takes the date and clock time as they read in `t`, with no conversion between time zones.
text::DateTime modelDateTime(const QDateTime& t) {
    text::DateParts p;
    QDate d = t.date();
    QTime tm = t.time();
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    p.hour = tm.hour();
    p.minute = tm.minute();
    p.second = tm.second();
    p.msec = tm.msec();
    return text::encode(p);
}

// ------------------------------------------------------------------ pictures

QImage qimage(const ui::Picture& p) {
    if (p.Empty()) return {};
    // This QImage only borrows the picture's buffer, with rows of exactly four bytes a pixel. The
    // copy returned below owns its pixels and so may outlive `p`.
    QImage img(p.rgba().data(), p.Width(), p.Height(), p.Width() * 4, QImage::Format_RGBA8888);
    return img.copy();
}

QImage glyphImage(const ui::Picture& p) {
    QImage img = qimage(p);
    if (img.isNull()) return img;
    const auto& px = p.rgba();
    bool opaque = true;
    // Starts at 3 and steps by 4 to visit the alpha bytes alone; a single one below 255 means the
    // picture has its own transparency and is returned untouched.
    for (std::size_t i = 3; i < px.size(); i += 4)
        if (px[i] != 0xFF) {
            opaque = false;
            break;
        }
    if (!opaque) return img;
    // Must be read before the loop, which clears this very pixel along with the others of its
    // colour.
    QRgb key = img.pixel(0, img.height() - 1);
    // The loop reads each row as QRgb words, which matches the memory layout of ARGB32 but not
    // that of RGBA8888.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        // Each pixel of the key colour is cleared wherever it stands, not only those joined to the
        // corner. Alpha is masked out of the comparison, and 0 is fully transparent black: with a
        // corner of 0xFFFF00FF all magenta pixels vanish.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
    }
    return img;
}

// Gives the horizontal flag only; a vertical one has to be added by the caller.
Qt::Alignment qalignment(ui::Alignment a) {
    switch (a) {
        case ui::Alignment::RightJustify: return Qt::AlignRight;
        case ui::Alignment::Center: return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
    }
}

}  // namespace uiqt
