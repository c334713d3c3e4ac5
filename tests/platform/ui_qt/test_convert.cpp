// The conversions the host relies on: Qt keys to the classic virtual-key
// codes, typed characters, font families and sizes, colours, dates.

#include <QFontInfo>
#include <QKeyEvent>
#include <QRawFont>

#include <vector>

#include "tests/platform/ui_qt/qt_fixture.h"

namespace {

using qttest::QtTest;

// Key events need the application: the keyboard device Qt gives an event
// made without one belongs to nobody and outlives every owner at exit.
struct QtConvert : ::testing::Test {
    // Initialising this member calls qtApplication() as the fixture is built, before the test body
    // creates its first QKeyEvent.
    QApplication& qapp = qttest::qtApplication();
};

// Checks virtualKey in both forms: the table passes a Qt key with its modifiers, the last step a
// whole event.
TEST_F(QtConvert, KeysMapToVirtualKeyCodes) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        int vk;
    };
    // The modifiers are part of the input. Key_0 gives 48 alone but 96 with KeypadModifier, and
    // Key_Period gives 190 or 110 in the same way. Several keys may share one code: Return and
    // keypad Enter both give 13, Tab and Backtab both 9.
    const std::vector<Case> cases = {
        {Qt::Key_Backspace, {}, 8},
        {Qt::Key_Tab, {}, 9},
        {Qt::Key_Backtab, Qt::ShiftModifier, 9},
        {Qt::Key_Return, {}, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Escape, {}, 27},
        {Qt::Key_Space, {}, 32},
        {Qt::Key_PageUp, {}, 33},
        {Qt::Key_PageDown, {}, 34},
        {Qt::Key_End, {}, 35},
        {Qt::Key_Home, {}, 36},
        {Qt::Key_Left, {}, 37},
        {Qt::Key_Down, {}, 40},
        {Qt::Key_Insert, {}, 45},
        {Qt::Key_Delete, {}, 46},
        {Qt::Key_0, {}, 48},
        {Qt::Key_9, {}, 57},
        {Qt::Key_0, Qt::KeypadModifier, 96},
        {Qt::Key_7, Qt::KeypadModifier, 103},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 106},
        {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Period, Qt::KeypadModifier, 110},
        {Qt::Key_Slash, Qt::KeypadModifier, 111},
        {Qt::Key_A, {}, 65},
        {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_F1, {}, 112},
        {Qt::Key_F12, {}, 123},
        {Qt::Key_Comma, {}, 188},
        {Qt::Key_Period, {}, 190},
        {Qt::Key_Minus, {}, 189},
        {Qt::Key_Exclam, Qt::ShiftModifier, 49},  // the digit key under the symbol
        {Qt::Key_Shift, Qt::ShiftModifier, 16},
        {Qt::Key_Control, Qt::ControlModifier, 17},
        // Cyrillic letters are the keys of the Russian layout.
        {0x0416 /* Ж */, {}, 186},
        {0x0419 /* Й */, {}, 'Q'},
        {0x0424 /* Ф */, {}, 'A'},
        {0x042F /* Я */, {}, 'Z'},
        {0x0411 /* Б */, {}, 188},
        {0x0401 /* Ё */, {}, 192},
        {0x0406 /* І */, {}, 'S'},
        {Qt::Key_unknown, {}, 0},
    };
    for (const Case& c : cases) {
        // A failure names the key in decimal, so 0x0416 is reported as 1046.
        SCOPED_TRACE(c.qtKey);
        EXPECT_EQ(uiqt::virtualKey(c.qtKey, c.mods), c.vk);
    }
    // An event with text but no key code takes the key of its character.
    QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ю"));
    // The event's key is 0, so 190 can only come from the text "ю". It is the code the table
    // expects for Key_Period, and a lower-case letter has to find it too.
    EXPECT_EQ(uiqt::virtualKey(e), 190);
}

// The event's text decides before its key: key 0x0416 with the text "ж" must give the small
// letter. Backspace, Return, Escape and Tab come without text here and still give their control
// characters.
TEST_F(QtConvert, TypedCharactersAreTheClassicOnes) {
    struct Case {
        int key;
        QString text;
        char32_t expected;
    };
    // Zero means no character was typed. Delete must give 0 although its event carries the text
    // 0x7f, and F5 gives 0 because it has no text.
    const std::vector<Case> cases = {
        {0x0416, QStringLiteral("ж"), U'ж'},   {Qt::Key_A, QStringLiteral("a"), U'a'},
        {Qt::Key_Backspace, QString(), 8},      {Qt::Key_Return, QString(), 13},
        {Qt::Key_Escape, QString(), 27},        {Qt::Key_Tab, QString(), 9},
        {Qt::Key_Delete, QStringLiteral("\x7f"), 0}, {Qt::Key_F5, QString(), 0},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        EXPECT_EQ(uiqt::typedChar(e), c.expected) << c.key;
    }
}

TEST_F(QtConvert, CaptionsColoursAndDates) {
    // A single & is dropped and a doubled one becomes one literal &, so the two cannot be handled
    // by deleting every &.
    EXPECT_EQ(uiqt::withoutAccelerators("&Печать && выход"), QStringLiteral("Печать & выход"));
    // CR LF has to be taken as a pair. Turning CR and LF into line ends separately would leave an
    // empty line between the first two letters.
    EXPECT_EQ(uiqt::toQtLines("а\r\nб\rв\nг"), QStringLiteral("а\nб\nв\nг"));
    // The way back writes CR LF, so a text with mixed line ends does not return from a round trip
    // as it was.
    EXPECT_EQ(uiqt::fromQtLines(QStringLiteral("а\nб")), "а\r\nб");
    EXPECT_EQ(uiqt::qcolor(ui::clRed), QColor(255, 0, 0));
    EXPECT_EQ(uiqt::qcolor(ui::rgb(1, 2, 3)), QColor(1, 2, 3));
    // Fixed numbers are expected for the button face, so a shade taken from the desktop's palette
    // would fail here.
    EXPECT_EQ(uiqt::qcolor(ui::clBtnFace), QColor(212, 208, 200));
    EXPECT_EQ(uiqt::modelColor(QColor(10, 20, 30)), ui::rgb(10, 20, 30));
    // A leap day with 250 milliseconds: both conversions must keep the fraction of a second for
    // the comparison with t to hold.
    text::DateTime t = text::encode({2024, 2, 29, 13, 5, 7, 250});
    QDateTime q = uiqt::qdatetime(t);
    EXPECT_EQ(q, QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 250)));
    EXPECT_EQ(uiqt::modelDateTime(q), t);
}

// Runs on QtTest rather than QtConvert because it asks the host for its font family.
TEST_F(QtTest, FontsAreDejaVuAndDrawCyrillic) {
    EXPECT_EQ(host.uiFontFamily(), "DejaVu Sans");
    EXPECT_EQ(uiqt::checkCyrillicFont(), "DejaVu Sans");
    struct Case {
        const char* name;
        const char* family;
    };
    // Sans, serif and fixed-width names each go to the matching DejaVu family. An unknown name
    // falls back to DejaVu Sans, while a DejaVu name stays itself.
    for (const Case& c : std::vector<Case>{{"MS Sans Serif", "DejaVu Sans"},
                                           {"Arial", "DejaVu Sans"},
                                           {"Tahoma", "DejaVu Sans"},
                                           {"Times New Roman", "DejaVu Serif"},
                                           {"Courier New", "DejaVu Sans Mono"},
                                           {"", "DejaVu Sans"},
                                           {"DejaVu Serif", "DejaVu Serif"},
                                           {"Нет такого шрифта", "DejaVu Sans"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uiqt::familyFor(c.name), QLatin1String(c.family));
        // The family is really there, not a silent substitute.
        ui::FontData d;
        d.name = c.name;
        QFont f = uiqt::qfont(d);
        // QFont only holds the family that was asked for; QFontInfo reports the one Qt resolved it
        // to.
        EXPECT_EQ(QFontInfo(f).family(), QLatin1String(c.family));
        EXPECT_TRUE(QRawFont::fromFont(f).supportsCharacter(U'Щ'));
    }
    // Classic heights: negative is the letter height in pixels, positive the cell.
    EXPECT_EQ(uiqt::pixelSizeFor(-11), 11);
    EXPECT_EQ(uiqt::pixelSizeFor(-16), 16);
    // A cell height includes room beyond the letters, so 14 gives a smaller pixel size, 12, where
    // -14 would ask for the letters themselves.
    EXPECT_EQ(uiqt::pixelSizeFor(14), 12);
    ui::FontData bold{"Arial", -13, ui::fsBold | ui::fsItalic, ui::clBlack};
    QFont f = uiqt::qfont(bold);
    EXPECT_EQ(f.pixelSize(), 13);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    // The way back uses the negative form: height -13 became 13 pixels and must return as -13, not
    // as a cell height of 13.
    ui::FontData back = uiqt::modelFont(f, bold);
    EXPECT_EQ(back.height, -13);
    EXPECT_EQ(back.style, ui::fsBold | ui::fsItalic);
}

}  // namespace
