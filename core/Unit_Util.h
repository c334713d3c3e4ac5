#pragma once
// The hidden utility window and its shared routines.
//
// The stored-text scrambler: a key-stream cipher over a 128-byte shift
// register with two byte generators. Every routine works on CP1251 bytes and
// the scrambled output is raw bytes (any value, 0x00 and 0x98 included), so
// it is written to and read from the database with AsBytes, never converted.
// This is obfuscation, not encryption: whoever has the program can undo it.
//
// Grid sizing: the own font size and row height of the settings sheet,
// applied to the order and menu grids of several windows.
//
// Main thread only: the register is one shared object without a lock.

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Util_OpenOffice.h"
#include "platform/automation/object.h"
#include "platform/ui/ui.h"

// The texts below are fixed for an installation: a text stored with other
// values cannot be read back. They are the defaults; an installation may set
// its own through SetCardCodeSeed / SetPasswordFileKey before first use.
inline constexpr std::string_view kCardCodeSeed = "K7r2Vq9mZp4Lx1W";     // EncodeFixed
inline constexpr std::string_view kPasswordFileKey = "p8Dn3Ry6Tc0Hs5J";  // outer layer of psw.txt

// Register positions (1..128) that each generator adds up.
inline constexpr std::array<int, 12> kTaps1 = {1, 5, 9, 16, 23, 31, 42, 57, 64, 77, 101, 128};
inline constexpr std::array<int, 12> kTaps2 = {2, 7, 13, 19, 29, 37, 47, 59, 71, 89, 107, 127};

inline constexpr std::size_t kSeedLength = 15;
inline constexpr std::size_t kRegisterSize = 128;

// A psw.txt whose content cannot be a scrambled password.
class PasswordFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The main thread's OpenOffice connection is the utility window's own.
class TForm_Util : public ui::Form, public OpenOfficeState {
public:
    TForm_Util();

    // Reloads the lines of the pre-order current on the pre-order sheet.
    ui::Timer TimerPZ{this, "TimerPZ"};

    // The font size of the order and menu grids (and the new-order dialog's
    // fields), in points.
    void SetGridFontSize(int size);
    // The height of the new-order dialog's date, time and table fields.
    void SetNewZakazHeight(int height);
    // The controls each of them changes, as "Form_X.Control".
    static const std::vector<std::string_view>& GridFontControls();
    static const std::vector<std::string_view>& NewZakazHeightControls();

    // Sums in words for bills and the order window: the amount in words,
    // then the currency names, in the language and gender that the settings
    // sheet's controls hold at the moment of the call.
    std::string SummaPropis(double amount);
    static std::string NumberPropisRu(std::string_view number, int wordGender);
    static std::string NumberPropisUa(std::string_view number, int wordGender);
    // Puts the text into the label's caption, a carriage return in place of
    // each blank that ends more than 27 characters since the last break; an
    // empty text leaves the caption as it is.
    static void WrapLabel(const std::string& text, ui::Label& label);


    // Seeding: positions 16..128 take their own numbers, positions 1..15 the
    // first 15 bytes of the seed (a time seed when the text is shorter), then
    // 128 warm-up steps. Returns the seed used: the whole text when it had
    // 15 or more bytes, else the time seed.
    std::string InitSeed1(std::string_view seed);
    std::string InitSeed2(std::string_view seed);
    // One step: the tap bytes summed modulo 255 (0..254), shifted in at
    // position 1.
    std::uint8_t NextKeyByte1();
    std::uint8_t NextKeyByte2();

    // Time seed + plain bytes combined with the key stream; 15 + n bytes.
    std::string Encode1(std::string_view plain);
    std::string Encode2(std::string_view plain);
    // Inverse of Encode1/Encode2; 15 bytes or fewer give "".
    std::string Decode1(std::string_view scrambled);
    std::string Decode2(std::string_view scrambled);
    // Deterministic: the same card code always gives the same stored text,
    // so stored codes are found by equality. Not inverted by Decode1.
    std::string EncodeFixed(std::string_view plain);
    // The card code as PERSON.SCANCODE and LS.SCANCODE keep it, from the code
    // as read (UTF-8); none when no such code can be stored, so none can be
    // found: a character outside CP1251, or a code whose stored form is
    // longer than the column.
    std::optional<std::string> StoredCardCode(std::string_view code);
    static constexpr std::size_t kCardCodeColumnBytes = 100;

    // psw.txt: the outer layer over Encode1 of the password. Self-inverse.
    std::string PasswordFileLayer(std::string_view bytes);
    // The file's bytes for a password given as program text (UTF-8), and
    // back. Reading a file that does not decode to CP1251 text throws
    // PasswordFileError.
    std::string PasswordFileBytes(std::string_view passwordUtf8);
    std::string PasswordFromFileBytes(std::string_view fileBytes);
    // The file itself: exactly those bytes, no line end. Written through a
    // temporary file and a rename, so a failed write never leaves half a
    // password behind. Errors throw std::runtime_error naming the path.
    void WritePasswordFile(const std::filesystem::path& path, std::string_view passwordUtf8);
    std::string ReadPasswordFile(const std::filesystem::path& path);

    // Each must be exactly 15 bytes (std::invalid_argument otherwise).
    void SetCardCodeSeed(std::string_view seed);
    void SetPasswordFileKey(std::string_view key);
    const std::string& CardCodeSeed() const { return card_code_seed_; }
    const std::string& PasswordFileKey() const { return password_file_key_; }

    // "yyyymmhhnnsszzz" of the program clock (the day does not occur).
    static std::string TimeSeed();

private:
    std::string InitSeed(std::string_view seed, const std::array<int, 12>& taps);
    std::uint8_t NextKeyByte(const std::array<int, 12>& taps);
    std::string Combine(std::string_view bytes, const std::array<int, 12>& taps);
    std::string Encode(std::string_view plain, const std::array<int, 12>& taps);
    std::string Decode(std::string_view scrambled, const std::array<int, 12>& taps);

    std::array<std::uint8_t, kRegisterSize> reg_{};  // reg_[0] is position 1
    std::string card_code_seed_;
    std::string password_file_key_;
};

// The program's one instance; created at start-up with the other windows.
extern TForm_Util* Form_Util;
