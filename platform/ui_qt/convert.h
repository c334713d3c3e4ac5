#pragma once
// Conversions between the window model's values and Qt's: texts, colours,
// fonts, keys, shift states, dates and pictures. Pure functions, so the key
// and font rules can be tested without windows.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QString>
#include <Qt>

#include <string>

#include "platform/text/datetime.h"
#include "platform/ui/font.h"
#include "platform/ui/picture.h"
#include "platform/ui/types.h"

class QKeyEvent;
class QInputEvent;

namespace uiqt {

inline QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string str(const QString& s) { return s.toStdString(); }

// Line breaks: the model keeps CR LF, Qt's text widgets use LF.
QString toQtLines(const std::string& s);
std::string fromQtLines(const QString& s);

// A caption as the classic framework shows it: "&x" marks an accelerator
// (dropped here), "&&" is one ampersand.
QString withoutAccelerators(const std::string& caption);

// 0x00BBGGRR, system colours by the classic scheme.
QColor qcolor(ui::Color c);
ui::Color modelColor(const QColor& c);

// The families the program draws with; DejaVu is named explicitly because
// a missing family silently falls back to whatever fontconfig picks.
extern const char* const kSansFamily;
extern const char* const kSerifFamily;
extern const char* const kMonoFamily;
// The installed family that stands in for a font name the windows use
// ("MS Sans Serif", "Arial", "Times New Roman", "Courier New" ...): the name
// itself when it is installed, else the DejaVu family of the same kind.
QString familyFor(const std::string& name);
// The family that stands in when a DejaVu family is not installed (the
// host's start-up check picks it).
void setUiFamily(const QString& family);
// Pixel size for the classic height: negative is the character height,
// positive the cell height (character height plus internal leading).
int pixelSizeFor(int height);
QFont qfont(const ui::FontData& f);
// Back from a font dialog (the colour is kept from `base`).
ui::FontData modelFont(const QFont& f, const ui::FontData& base);

// The Windows virtual-key code of a key event (0 when it has none), and
// the shift state of an input event.
int virtualKey(int qtKey, Qt::KeyboardModifiers mods);
int virtualKey(const QKeyEvent& e);
ui::ShiftState shiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
ui::MouseButton mouseButton(Qt::MouseButton b);
// The character a key press types (0 for none): its text, else the classic
// control characters of Backspace, Tab, Enter and Esc.
char32_t typedChar(const QKeyEvent& e);

// The model's date-time (days since 30.12.1899) and Qt's local date-time.
QDateTime qdatetime(text::DateTime t);
text::DateTime modelDateTime(const QDateTime& t);

// A copy of the picture's pixels.
QImage qimage(const ui::Picture& p);
// A button glyph: the classic glyph takes its bottom-left pixel's colour as
// transparent when the picture carries no transparency of its own.
QImage glyphImage(const ui::Picture& p);

Qt::Alignment qalignment(ui::Alignment a);

}  // namespace uiqt
