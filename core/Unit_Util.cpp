/*
 * Scrambles and opens byte strings with a feedback register, and builds the stored card codes and
 * the password file on top of it; it also sets the font size and height of controls found by path.
 * InitSeed loads reg_ and Combine XORs the text with the key bytes that follow, so opening needs
 * the same seed, taps and number of steps as scrambling. The register is shared by these methods:
 * each operation seeds it afresh, and two must not be interleaved on one object.
 */
#include "core/Unit_Util.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell/files.h"
#include "platform/text/codepage.h"
#include "core/FormLookup.h"
#include "platform/text/datetime.h"

TForm_Util* Form_Util = nullptr;

namespace {

// A shorter seed would make InitSeed fall back to the clock, and a longer one would be written
// whole by EncodeFixed although only 15 bytes are used.
void require_seed_length(std::string_view s, const char* what) {
    if (s.size() != kSeedLength)
        throw std::invalid_argument(std::string(what) + " must be exactly 15 bytes");
}

}  // namespace

TForm_Util::TForm_Util()
    : ui::Form("Form_Util"), card_code_seed_(kCardCodeSeed), password_file_key_(kPasswordFileKey) {
    // The pre-order lines' debounce: a one-shot wait after the list's last step.
    TimerPZ.Enabled(false);
    TimerPZ.Interval(400);
}

const std::vector<std::string_view>& TForm_Util::GridFontControls() {
    static const std::vector<std::string_view> controls = {
        "Form_NewZakaz.GridPerson", "Form_NewZakaz.DateOpen", "Form_NewZakaz.TimeOpen", "Form_NewZakaz.CB_Names",
        "Form_Main.Grid_ZakazySmeny", "Form_Zakaz.GridStrZakaz", "Form_Vibor.Grid_Group", "Form_Vibor.Grid_Str",
        "Form_Vibor.GridStrZakaz", "Form_ToLS.GridLS", "Form_LSSmena.GridLS", "Form_NewSmena.GridSpisok",
        "Form_NewSmena.GridGroup", "Form_NewSmena.GridStr", "Form_NewSmena.JvDBGrid1",
    };
    return controls;
}

// These three are also in GridFontControls, so they follow both settings.
const std::vector<std::string_view>& TForm_Util::NewZakazHeightControls() {
    static const std::vector<std::string_view> controls = {"Form_NewZakaz.DateOpen", "Form_NewZakaz.TimeOpen",
                                                           "Form_NewZakaz.CB_Names"};
    return controls;
}

void TForm_Util::SetGridFontSize(int size) {
    for (std::string_view path : GridFontControls()) core::forms::ControlAt<ui::Control>(path).Font().Size(size);
}

void TForm_Util::SetNewZakazHeight(int height) {
    for (std::string_view path : NewZakazHeightControls()) core::forms::ControlAt<ui::Control>(path).Height(height);
}

// The field widths add up to the seed length: 4+2+2+2+2+3 = 15 digits.
std::string TForm_Util::TimeSeed() {
    const text::DateParts p = text::decode(text::now());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%03d", p.year % 10000, p.month, p.hour, p.minute,
                  p.second, p.msec);
    return std::string(buf, kSeedLength);
}

// Returns the seed really used, because a short or empty one is replaced by the clock and the
// caller has to store it for decoding.
std::string TForm_Util::InitSeed(std::string_view seed, const std::array<int, 12>& taps) {
    for (std::size_t pos = 16; pos <= kRegisterSize; ++pos) reg_[pos - 1] = static_cast<std::uint8_t>(pos);
    std::string used = seed.size() >= kSeedLength ? std::string(seed) : TimeSeed();
    for (std::size_t i = 0; i < kSeedLength; ++i) reg_[i] = static_cast<std::uint8_t>(used[i]);
    // One step per cell, so that by the end every cell holds a generated byte and none of the
    // starting values.
    for (std::size_t i = 0; i < kRegisterSize; ++i) NextKeyByte(taps);
    return used;
}

// Tap positions count from 1. The sum is taken before the shift, and a sum of 600 gives 600 % 255
// = 90, so a key byte lies between 0 and 254.
std::uint8_t TForm_Util::NextKeyByte(const std::array<int, 12>& taps) {
    unsigned sum = 0;
    for (int pos : taps) sum += reg_[pos - 1];
    const auto key = static_cast<std::uint8_t>(sum % 255);
    // Runs from the far end down, so each byte is moved before its cell is overwritten.
    for (std::size_t k = kRegisterSize - 1; k >= 1; --k) reg_[k] = reg_[k - 1];
    reg_[0] = key;
    return key;
}

std::string TForm_Util::InitSeed1(std::string_view seed) { return InitSeed(seed, kTaps1); }
std::string TForm_Util::InitSeed2(std::string_view seed) { return InitSeed(seed, kTaps2); }
std::uint8_t TForm_Util::NextKeyByte1() { return NextKeyByte(kTaps1); }
std::uint8_t TForm_Util::NextKeyByte2() { return NextKeyByte(kTaps2); }

// XOR undoes itself, so the same call scrambles and opens, provided the register starts from the
// same state.
std::string TForm_Util::Combine(std::string_view bytes, const std::array<int, 12>& taps) {
    std::string out(bytes);
    for (char& c : out) c = static_cast<char>(static_cast<std::uint8_t>(c) ^ NextKeyByte(taps));
    return out;
}

std::string TForm_Util::Encode(std::string_view plain, const std::array<int, 12>& taps) {
    std::string seed = InitSeed({}, taps);
    return seed + Combine(plain, taps);
}

// Splits off the seed that Encode put in front. Input of 15 bytes or fewer has no text after it
// and gives an empty string.
std::string TForm_Util::Decode(std::string_view scrambled, const std::array<int, 12>& taps) {
    if (scrambled.size() <= kSeedLength) return {};
    InitSeed(scrambled.substr(0, kSeedLength), taps);
    return Combine(scrambled.substr(kSeedLength), taps);
}

std::string TForm_Util::Encode1(std::string_view plain) { return Encode(plain, kTaps1); }
std::string TForm_Util::Encode2(std::string_view plain) { return Encode(plain, kTaps2); }
std::string TForm_Util::Decode1(std::string_view scrambled) { return Decode(scrambled, kTaps1); }
std::string TForm_Util::Decode2(std::string_view scrambled) { return Decode(scrambled, kTaps2); }

// The fixed seed makes equal codes give equal results, unlike Encode1. As many key bytes as the
// code has are skipped first: a 5-byte code drops 5, uses the next 5 and comes out 20 bytes long.
std::string TForm_Util::EncodeFixed(std::string_view plain) {
    InitSeed1(card_code_seed_);
    for (std::size_t i = 0; i < plain.size(); ++i) NextKeyByte1();
    return card_code_seed_ + Combine(plain, kTaps1);
}

// Tested twice, because the seed makes the result 15 bytes longer than the Cp1251 code.
std::optional<std::string> TForm_Util::StoredCardCode(std::string_view code) {
    if (code.size() > kCardCodeColumnBytes || !text::representable(code, text::CodePage::Cp1251)) return std::nullopt;
    std::string stored = EncodeFixed(text::to_cp1251(code));
    if (stored.size() > kCardCodeColumnBytes) return std::nullopt;
    return stored;
}

// Applying it twice restores the input, since the skip depends only on the length, which stays the
// same.
std::string TForm_Util::PasswordFileLayer(std::string_view bytes) {
    InitSeed1(password_file_key_);
    for (std::size_t i = 0; i < bytes.size(); ++i) NextKeyByte1();
    return Combine(bytes, kTaps1);
}

// An 8-character password becomes 23 bytes, its clock seed included, and the outer layer keeps
// that length.
std::string TForm_Util::PasswordFileBytes(std::string_view passwordUtf8) {
    return PasswordFileLayer(Encode1(text::to_cp1251(passwordUtf8)));
}

// Undoes the two layers in reverse order. A file of exactly 15 bytes holds an empty password and
// is accepted.
std::string TForm_Util::PasswordFromFileBytes(std::string_view fileBytes) {
    if (fileBytes.size() < kSeedLength)
        throw PasswordFileError("Файл пароля короче зашифрованного пароля.");
    const std::string inner = PasswordFileLayer(fileBytes);
    try {
        return text::from_cp1251(Decode1(inner));
    } catch (const text::EncodingError&) {
        throw PasswordFileError("В файле пароля нет пароля, зашифрованного этой программой.");
    }
}

void TForm_Util::WritePasswordFile(const std::filesystem::path& path, std::string_view passwordUtf8) {
    // A temporary name of its own, created exclusively and never through a
    // link, owner-only from the start, renamed over the old file.
    shell::write_private_file(path, PasswordFileBytes(passwordUtf8));
}

std::string TForm_Util::ReadPasswordFile(const std::filesystem::path& path) {
    return PasswordFromFileBytes(shell::read_file(path));
}

// Codes stored under a different seed no longer match what EncodeFixed makes after this.
void TForm_Util::SetCardCodeSeed(std::string_view seed) {
    require_seed_length(seed, "the card code seed");
    card_code_seed_ = seed;
}

// A file has to be read with the key it was written with.
void TForm_Util::SetPasswordFileKey(std::string_view key) {
    require_seed_length(key, "the password file key");
    password_file_key_ = key;
}
