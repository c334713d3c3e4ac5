// The stored-text scrambler: its round trips, its fixed form and the
// password file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "core/Unit_Util.h"
#include "platform/text/codepage.h"
#include "platform/text/datetime.h"

namespace {

// Checks TForm_Util's text scrambler on bytes rather than on its insides: a scrambled text is a
// 15-byte seed in clear followed by one scrambled byte for each byte of the text. Encode1 and
// Encode2 take that seed from the clock, so the fixture pins the clock and the tests can name the
// exact seed. EncodeFixed starts from a constant seed instead, which makes equal input give equal
// output. The second fixture adds a folder of its own on top of the pinned clock and follows a
// password through WritePasswordFile, the raw bytes on disk and ReadPasswordFile.
std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    // Taking each byte as unsigned keeps c >> 4 within 0 to 15; a negative char would index before
    // the digit table. Byte 0xdb gives d[13] and d[11], "db".
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// A virtual clock the test moves by hand.
class ScramblerTest : public ::testing::Test {
protected:
    void SetUp() override {
        now_ = text::encode({2024, 3, 5, 14, 7, 9, 45});
        // The lambda reads now_ at each call, so advance_ms takes effect without setting the clock
        // again.
        text::set_clock([this] { return now_; });
    }
    // The clock holds this fixture's address, so it has to be dropped before the fixture is
    // destroyed.
    void TearDown() override { text::set_clock({}); }
    // DateTime counts in days, and a day has 86400000 ms.
    void advance_ms(int ms) { now_.days += ms / 86400000.0; }

    text::DateTime now_;
    TForm_Util util_;
};

// The day is left out: 5 March 2024, 14:07:09.045 becomes 2024 03 14 07 09 045, 15 digits in all.
// The same time on another day of that month therefore gives the same seed.
TEST_F(ScramblerTest, TimeSeedIsYearMonthHourMinuteSecondMillisecond) {
    EXPECT_EQ(TForm_Util::TimeSeed(), "202403140709045");
}

TEST_F(ScramblerTest, EmptyTextIsJustTheSeed) {
    const std::string s = util_.Encode1("");
    EXPECT_EQ(s, "202403140709045");
    EXPECT_EQ(util_.Decode1(s), "");
    EXPECT_EQ(util_.Decode2(util_.Encode2("")), "");
}

TEST_F(ScramblerTest, RoundTripsEveryByteValue) {
    std::string all;
    // The first byte is NUL, so this also shows that lengths come from the string and not from a
    // terminator.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (const std::string& plain : {all, text::to_cp1251("Пароль №1"), std::string("x")}) {
        const std::string s1 = util_.Encode1(plain);
        const std::string s2 = util_.Encode2(plain);
        EXPECT_EQ(s1.size(), plain.size() + 15);
        EXPECT_EQ(s2.size(), plain.size() + 15);
        EXPECT_EQ(util_.Decode1(s1), plain);
        EXPECT_EQ(util_.Decode2(s2), plain);
    }
}

TEST_F(ScramblerTest, EncodingsAtDifferentTimesDifferAndBothDecode) {
    const std::string plain = text::to_cp1251("секрет");
    const std::string a = util_.Encode1(plain);
    // One millisecond turns the seed's tail from 045 into 046, which is enough to change the
    // result. Decoding needs no clock, because each text carries its own seed.
    advance_ms(1);
    const std::string b = util_.Encode1(plain);
    EXPECT_NE(a, b);
    EXPECT_EQ(util_.Decode1(a), plain);
    EXPECT_EQ(util_.Decode1(b), plain);
}

// Both forms carry the seed the same way, but the two generators draw different key bytes from it.
// A mismatch yields wrong text, not an error.
TEST_F(ScramblerTest, OtherGeneratorDoesNotDecode) {
    const std::string plain = "0Administrator";
    EXPECT_NE(util_.Decode2(util_.Encode1(plain)), plain);
    EXPECT_NE(util_.Decode1(util_.Encode2(plain)), plain);
}

TEST_F(ScramblerTest, ShortScrambledTextsDecodeToNothing) {
    // Three cases: nothing, fewer bytes than a seed, and exactly a seed with no text behind it.
    for (const std::string& s : {std::string(), std::string("abc"), std::string(15, 'z')}) {
        EXPECT_EQ(util_.Decode1(s), "");
        EXPECT_EQ(util_.Decode2(s), "");
    }
}

TEST_F(ScramblerTest, LongSeedUsesFirstFifteenAndIsReturnedWhole) {
    const std::string longSeed = "ABCDEFGHIJKLMNOpqrstuvw";
    EXPECT_EQ(util_.InitSeed1(longSeed), longSeed);
    std::string a;
    for (int i = 0; i < 40; ++i) a += static_cast<char>(util_.NextKeyByte1());
    // Seeding again restarts the key stream; without it the second run would continue the first
    // and the comparison would mean nothing.
    EXPECT_EQ(util_.InitSeed1("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKLMNO");
    std::string b;
    for (int i = 0; i < 40; ++i) b += static_cast<char>(util_.NextKeyByte1());
    EXPECT_EQ(a, b);
    // A seed under 15 bytes is not used at all: the time seed takes its place and is what comes
    // back.
    EXPECT_EQ(util_.InitSeed2("short"), "202403140709045");
}

TEST_F(ScramblerTest, KeyBytesNeverReach255) {
    // The two seeds are the extremes, fifteen '0' characters and fifteen 0xff bytes; key bytes
    // must stay within 0 to 254 for both generators.
    for (const char* seed : {"000000000000000", "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"}) {
        util_.InitSeed1(seed);
        for (int i = 0; i < 5000; ++i) ASSERT_LT(util_.NextKeyByte1(), 255);
        util_.InitSeed2(seed);
        for (int i = 0; i < 5000; ++i) ASSERT_LT(util_.NextKeyByte2(), 255);
    }
}

// Stored card codes, passwords and password files must stay readable by every
// later build: these outputs are pinned (checked against an independent model
// of the register when they were taken).
TEST_F(ScramblerTest, FixedFormsArePinned) {
    // Ten characters give ten scrambled bytes, the 20 hex digits after the seed.
    EXPECT_EQ(hex(util_.EncodeFixed("1234567890")), hex(std::string(kCardCodeSeed)) + "dbce43cc06a13fa23a0d");
    // The file layer puts no seed in front: 15 bytes in, 15 bytes out.
    EXPECT_EQ(hex(util_.PasswordFileLayer("202403140709045")), "2303ccd470333da0fb12caad525f4e");
    util_.InitSeed1("ABCDEFGHIJKLMNO");
    std::string k1;
    for (int i = 0; i < 8; ++i) k1 += static_cast<char>(util_.NextKeyByte1());
    util_.InitSeed2("ABCDEFGHIJKLMNO");
    std::string k2;
    for (int i = 0; i < 8; ++i) k2 += static_cast<char>(util_.NextKeyByte2());
    EXPECT_EQ(hex(k1), "df67f098ef76b8e3");
    EXPECT_EQ(hex(k2), "39f80f70f657d999");
}

// Card codes are looked up by equality, so the result may depend neither on the time nor on the
// TForm_Util object. The seed in front does not make it an Encode1 text: Decode1 returns something
// else.
TEST_F(ScramblerTest, EncodeFixedIsStableAndNotInvertedByDecode1) {
    TForm_Util other;
    const std::string code = ";1234567890123456?";
    const std::string a = util_.EncodeFixed(code);
    advance_ms(1234);
    EXPECT_EQ(util_.EncodeFixed(code), a);
    EXPECT_EQ(other.EncodeFixed(code), a);
    EXPECT_EQ(a.substr(0, 15), kCardCodeSeed);
    EXPECT_EQ(a.size(), code.size() + 15);
    EXPECT_NE(util_.Decode1(a), code);
    EXPECT_NE(util_.EncodeFixed("1234"), util_.EncodeFixed("1235"));
}

TEST_F(ScramblerTest, SeedsOfAnInstallationMustBeFifteenBytes) {
    EXPECT_THROW(util_.SetCardCodeSeed("short"), std::invalid_argument);
    // This key is 16 bytes, one too many; the seed above is too short. Both are refused rather
    // than cut or padded.
    EXPECT_THROW(util_.SetPasswordFileKey("sixteen-bytes-xx"), std::invalid_argument);
    util_.SetCardCodeSeed("abcdefghijklmno");
    EXPECT_EQ(util_.EncodeFixed("1").substr(0, 15), "abcdefghijklmno");
}

class PasswordFileTest : public ScramblerTest {
protected:
    void SetUp() override {
        // The base part runs first, so the clock is already pinned when a test writes its first
        // file.
        ScramblerTest::SetUp();
        const char* base = std::getenv("VORLANTO_TEST_TMP");
        // Process id and test name keep tests that run side by side out of each other's folder.
        dir_ = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
               ("psw-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        ScramblerTest::TearDown();
    }
    std::string read_raw(const std::filesystem::path& p) {
        // Binary mode and stream-buffer iterators keep whitespace and NUL bytes, which scrambled
        // text may hold. A file that cannot be opened reads as empty.
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::filesystem::path dir_;
};

TEST_F(PasswordFileTest, RoundTripHoldsExactlyTheScrambledBytes) {
    const auto path = dir_ / "psw.txt";
    // Passwords come in as UTF-8 and are stored in CP1251: "Пароль-№7" is 17 bytes here but 9 in
    // the file, which makes 24 with the seed. The empty password still gives a 15-byte file.
    for (const std::string& password : {std::string("plumbfish"), std::string("Пароль-№7"), std::string()}) {
        util_.WritePasswordFile(path, password);
        const std::string raw = read_raw(path);
        EXPECT_EQ(raw.size(), text::to_cp1251(password).size() + 15);
        // The layer undone gives Encode1 of the password: its time seed first.
        EXPECT_EQ(util_.PasswordFileLayer(raw).substr(0, 15), "202403140709045");
        EXPECT_EQ(util_.ReadPasswordFile(path), password);
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "psw.txt.tmp"));
}

TEST_F(PasswordFileTest, BadFilesGiveClearErrors) {
    const auto path = dir_ / "psw.txt";
    {
        // The temporary stream closes at the end of the statement, so the five bytes are on disk
        // before the read. They are fewer than a seed.
        std::ofstream(path, std::ios::binary) << "short";
    }
    EXPECT_THROW(util_.ReadPasswordFile(path), PasswordFileError);
    EXPECT_THROW(util_.ReadPasswordFile(dir_ / "missing.txt"), std::runtime_error);
    // A password the file's code page cannot hold is refused before writing.
    EXPECT_THROW(util_.WritePasswordFile(path, "emoji \xF0\x9F\x98\x80"), text::EncodingError);
    // The refused write left the earlier content as it was.
    EXPECT_EQ(read_raw(path), "short");
}

TEST_F(PasswordFileTest, PlantedLinksAndWideModesAreNotFollowedOrKept) {
    const auto path = dir_ / "psw.txt";
    const auto victim = dir_ / "victim.txt";
    {
        std::ofstream(victim, std::ios::binary) << "untouched";
        std::ofstream(path, std::ios::binary) << "old";
    }
    // Someone who can write the folder plants the old fixed temporary name,
    // and the old file is readable by everybody.
    std::filesystem::create_symlink(victim, dir_ / "psw.txt.tmp");
    // The old file starts at mode 0777, so the 0600 expected below shows that its mode is not
    // carried over.
    std::filesystem::permissions(path, std::filesystem::perms::all);

    util_.WritePasswordFile(path, "plumbfish");
    EXPECT_EQ(read_raw(victim), "untouched");
    // The planted link is neither written through nor removed, and the password file itself ends
    // up a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "psw.txt.tmp"));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(util_.ReadPasswordFile(path), "plumbfish");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
