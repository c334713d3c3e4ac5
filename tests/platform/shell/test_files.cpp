/*
 * Checks the CP1251 text files, the atomic replacement of files and the private folders on a real
 * file system. Each test works inside its own ScratchDir, where put, chmod and symlinks plant the
 * awkward input that the shell functions then meet. Results are read back as bytes, as mode bits
 * through mode_of, or as text through message_of, which turns a thrown shell::FileError into a
 * string to compare. Several tests end by looking through the folder, since a write that fails or
 * replaces a file must leave no temporary file behind.
 */
#include "platform/shell/files.h"

#include "scratch.h"
#include "tests/support/foreign_folder.h"
#include "tests/support/latin_words.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <fstream>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller goes on. Binary mode and the string's own length keep CR, LF and NUL bytes as given.
void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

int mode_of(const fs::path& p) {
    // Zeroed so that a path stat cannot examine reports mode 0 rather than leftover memory.
    struct stat st{};
    ::stat(p.c_str(), &st);
    // Drops the file type but keeps the sticky and set-id bits: a folder with st_mode 041777 gives
    // 01777.
    return st.st_mode & 07777;
}

// Only shell::FileError becomes text; an exception of another type passes through and fails the
// test.
std::string message_of(auto&& f) {
    try {
        f();
    } catch (const shell::FileError& e) {
        return e.what();
    }
    // Stands for success, so a caller that expects a failure compares against this text.
    return "(no error)";
}

TEST(TextFiles, ReadsCp1251WithEitherLineEnd) {
    // A line end closes a line and does not open another: "\r\n" is one empty line, while an empty
    // file has no lines. A CR inside a line stays, but one at the very end of the file is dropped,
    // so "x\ry\r" reads as the single line "x\ry".
    struct { const char* bytes; std::vector<std::string> lines; } cases[] = {
        {"Local\r\n/srv/morvada.fdb\r\n", {"Local", "/srv/morvada.fdb"}},
        {"a\nb\r\nc", {"a", "b", "c"}},
        {"\xCF\xF0\xE8\xE2\xE5\xF2\r\n\r\n", {"Привет", ""}},
        {"", {}},
        {"\r\n", {""}},
        {"x\ry\r", {"x\ry"}},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        // The same name serves every case; opening it for writing cuts the previous content, so
        // nothing of a longer case remains.
        put(dir.path() / "t.txt", c.bytes);
        EXPECT_EQ(shell::read_text_lines(dir.path() / "t.txt"), c.lines) << c.bytes;
    }
}

TEST(TextFiles, WritesCp1251WithCrLfAfterEveryLine) {
    ScratchDir dir;
    fs::path p = dir.path() / "PrtZakaz.txt";
    shell::write_text_lines(p, {"Заказ № 5", "", "Итого 120,00"});
    // Compared as raw bytes, because reading back through the same code page could hide a matching
    // mistake in both directions. The empty line and the last one get their CR LF too.
    EXPECT_EQ(shell::read_file(p), "\xC7\xE0\xEA\xE0\xE7 \xB9 5\r\n\r\n\xC8\xF2\xEE\xE3\xEE 120,00\r\n");
    EXPECT_EQ(shell::read_text_lines(p), (std::vector<std::string>{"Заказ № 5", "", "Итого 120,00"}));
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(TextFiles, FailedWriteKeepsTheOldFile) {
    ScratchDir dir;
    fs::path p = dir.path() / "Net.txt";
    shell::write_text_lines(p, {"Local", "old"});
    // The first line can be encoded and the second cannot, so the failure comes with part of the
    // text already acceptable; the old content must survive it whole.
    std::string msg = message_of([&] { shell::write_text_lines(p, {"Local", "日本"}); });
    EXPECT_NE(msg.find("Net.txt"), std::string::npos) << msg;
    EXPECT_NE(msg.find("нет кода в кодировке CP1251"), std::string::npos) << msg;
    EXPECT_EQ(shell::read_text_lines(p), (std::vector<std::string>{"Local", "old"}));
    // The parent folder does not exist, so the write has to fail rather than create it.
    EXPECT_NE(message_of([&] { shell::write_text_lines(dir.path() / "no" / "such.txt", {"x"}); }), "(no error)");
    // One entry means that neither failed write left a temporary file and that the folder "no" was
    // not made.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(TextFiles, UnreadableFilesNameThemselves) {
    ScratchDir dir;
    std::string missing = message_of([&] { shell::read_text_lines(dir.path() / "psw.txt"); });
    EXPECT_NE(missing.find("psw.txt"), std::string::npos) << missing;
    // 0x98 is the one byte to which CP1251 assigns no character; the good line before it shows
    // that a fault further down is found as well.
    put(dir.path() / "bad.txt", "ok\r\n\x98\r\n");
    std::string bad = message_of([&] { shell::read_text_lines(dir.path() / "bad.txt"); });
    EXPECT_NE(bad.find("bad.txt\": байт 0x98 не обозначает никакого знака в кодировке CP1251"), std::string::npos) << bad;
}

// Each way a file fails as the user reads it: the path in quotation marks,
// then what went wrong in Russian (the code page and a character's number are
// names of their own).
TEST(FileErrors, AreToldInRussianWithThePathQuoted) {
    ScratchDir dir;
    const fs::path d = dir.path();
    // Five bytes, to be read below with a cap of 3.
    put(d / "big.txt", "12345");
    put(d / "bad.txt", "ok\r\n\x98\r\n");
    put(d / "plain", "x");
    fs::create_directories(d / "shared");
    // Set after creation, because the mode given at creation would be cut by the umask, and others
    // could then lack the write permission this case needs.
    fs::permissions(d / "shared", fs::perms::all);
    test::ForeignFolder foreign(d / "foreign");
    // The last case needs a real folder of another user, so the test stops here without one.
    ASSERT_FALSE(foreign.path().empty());
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string said;
    };
    // The actions capture the local paths by reference and run only in the loop below, while those
    // locals still exist. The expected texts are complete messages, so a changed word, quotation
    // mark or path fails the case.
    const std::vector<Case> cases = {
        {"a file that is not there", [&] { shell::read_file(d / "psw.txt"); },
         "\"" + (d / "psw.txt").string() + "\": не удалось открыть: файла или папки нет"},
        {"a folder read as a file", [&] { shell::read_file(d); },
         "\"" + d.string() + "\": это не обычный файл"},
        {"a file over its cap", [&] { shell::read_file(d / "big.txt", 3); },
         "\"" + (d / "big.txt").string() + "\": файл больше 3 байт: для такого файла это слишком много"},
        {"a byte CP1251 lacks", [&] { shell::read_text_lines(d / "bad.txt"); },
         "\"" + (d / "bad.txt").string() + "\": байт 0x98 не обозначает никакого знака в кодировке CP1251"},
        {"a character CP1251 lacks", [&] { shell::write_text_lines(d / "Net.txt", {"日"}); },
         "\"" + (d / "Net.txt").string() + "\": у знака U+65E5 нет кода в кодировке CP1251"},
        {"a folder that is not there", [&] { shell::write_file_atomic(d / "no" / "such.txt", "x"); },
         "\"" + (d / "no" / "such.txt").string() + "\": не удалось создать временный файл: файла или папки нет"},
        {"a file where a folder should be", [&] { shell::ensure_private_dir(d / "plain"); },
         "\"" + (d / "plain").string() + "\": это не папка этого пользователя: путь проходит не через папку"},
        {"a folder others may write", [&] { shell::ensure_private_dir(d / "shared"); },
         "\"" + (d / "shared").string() + "\": в папку могут писать другие пользователи"},
        {"another user's folder", [&] { shell::ensure_private_dir(foreign.path()); },
         "\"" + foreign.path().string() + "\": папка принадлежит другому пользователю"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string said = message_of(c.act);
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(test::LatinWordsIn(said, {"CP1251", "U+65E5", "0x98"}), "");
    }
}

TEST(RawFiles, AtomicWriteGivesTheProgramsModeWhateverStoodAtTheName) {
    // The umask can only be read by setting it, so it is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // What a plain open for writing would give: with a umask of 022, 0666 becomes 0644.
    const int ownDefault = 0666 & ~static_cast<int>(mask);
    ScratchDir dir;
    const fs::path other = dir.path() / "other";
    fs::create_directories(other);
    // What stands at the name before the write. None of it may influence the mode of the new file,
    // and a link must be replaced, not followed.
    enum class There { Nothing, FileOfItsOwnMode, LinkToAFileAnyoneMayWrite, LinkToNothing };
    struct Case {
        const char* what;
        There there;
        int mode;   // of the file there
        int asked;  // -1: the program's default
    };
    const Case cases[] = {
        {"nothing there", There::Nothing, 0, -1},
        {"nothing there, a secret", There::Nothing, 0, 0600},
        {"a file of another mode", There::FileOfItsOwnMode, 0640, -1},
        {"a file others may write, rewritten as a secret", There::FileOfItsOwnMode, 0666, 0600},
        {"a link to a file anyone may write", There::LinkToAFileAnyoneMayWrite, 0666, -1},
        {"a link to a file anyone may write, a secret", There::LinkToAFileAnyoneMayWrite, 0666, 0600},
        {"a link to nothing", There::LinkToNothing, 0, -1},
    };
    // Puts what the case says at the name; the target of a link, if any.
    auto plant = [&](const Case& c, const fs::path& name) {
        // Kept in another folder and named after the link, so each case has a target of its own.
        const fs::path target = other / (name.filename().string() + ".target");
        switch (c.there) {
            // An empty path tells the loop that there is no target to check afterwards.
            case There::Nothing: return fs::path();
            case There::FileOfItsOwnMode:
                put(name, "old");
                ::chmod(name.c_str(), c.mode);
                return fs::path();
            case There::LinkToAFileAnyoneMayWrite:
                put(target, "someone else's");
                ::chmod(target.c_str(), c.mode);
                fs::create_symlink(target, name);
                return target;
            // The link's target is never created here, so its appearance later would show that a
            // write went through the link.
            case There::LinkToNothing: fs::create_symlink(other / "missing", name); return fs::path();
        }
        // Every enumerator returns above; this gives the lambda a value on the path after the
        // switch.
        return fs::path();
    };
    // Counts on through both sync passes, so the seven cases use ReceiptNotes1.txt to
    // ReceiptNotes14.txt and no run meets a file left by another.
    int n = 0;
    // A replace that does not wait for the disk keeps every other rule.
    for (const shell::Sync sync : {shell::Sync::Durable, shell::Sync::NotSynced})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (sync == shell::Sync::NotSynced ? ", not synced" : ""));
        const fs::path name = dir.path() / ("ReceiptNotes" + std::to_string(++n) + ".txt");
        const fs::path target = plant(c, name);
        // The length is given because the text begins with a NUL, at which a C string would end.
        const std::string bytes("\x00\xFF\r\n\x98 raw", 8);
        // The short call is used where the case asks for no mode and the write is durable, so the
        // default arguments are tested as well; elsewhere both are passed, -1 included.
        if (c.asked >= 0 || sync != shell::Sync::Durable)
            shell::write_file_atomic(name, bytes, c.asked, sync);
        else
            shell::write_file_atomic(name, bytes);
        EXPECT_FALSE(fs::is_symlink(name));
        EXPECT_EQ(shell::read_file(name), bytes);
        // The umask applies to an asked mode too, and the old file's mode plays no part: 0666
        // rewritten with 0600 ends as 0600.
        EXPECT_EQ(mode_of(name), c.asked >= 0 ? c.asked & ~static_cast<int>(mask) : ownDefault);
        if (!target.empty()) {
            // The link was replaced by a file, so its target keeps both its text and its mode.
            EXPECT_EQ(shell::read_file(target), "someone else's");
            EXPECT_EQ(mode_of(target), 0666);
        }
        EXPECT_FALSE(fs::exists(other / "missing"));
    }
    // No temporary file is left beside them.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
    // The secret writer's file is the owner's alone, also over a link.
    const fs::path secret = dir.path() / "psw.txt";
    put(other / "psw.target", "x");
    ::chmod((other / "psw.target").c_str(), 0666);
    fs::create_symlink(other / "psw.target", secret);
    shell::write_private_file(secret, "s");
    EXPECT_FALSE(fs::is_symlink(secret));
    EXPECT_EQ(mode_of(secret), 0600);
    EXPECT_EQ(shell::read_file(other / "psw.target"), "x");
}

}  // namespace

namespace {

// Goes through what ensure_private_dir makes, accepts and refuses. A refusal must not alter the
// folder, so modes are compared after it as well.
TEST(PrivateFolders, AreMadeAndRefusedWhenOthersMayWriteOrNotThisUsers) {
    ScratchDir dir;
    // Made with its parents, 0700.
    const fs::path made = dir.path() / "a" / "profile";
    shell::ensure_private_dir(made);
    EXPECT_EQ(mode_of(made), 0700);
    // One of ours that others may only read is used as it is.
    const fs::path readable = dir.path() / "readable";
    fs::create_directories(readable);
    ::chmod(readable.c_str(), 0755);
    shell::ensure_private_dir(readable);
    // Still 0755: an accepted folder is not tightened to 0700.
    EXPECT_EQ(mode_of(readable), 0755);
    // One that others may write into (a shared folder like /tmp, sticky or
    // not) is refused and left exactly as it was.
    for (const int mode : {0777, 01777, 0770}) {
        // The number is written in decimal, so 0777 gives "shared511"; the names only have to
        // differ.
        const fs::path shared = dir.path() / ("shared" + std::to_string(mode));
        fs::create_directories(shared);
        ::chmod(shared.c_str(), mode);
        // 0770 shows that write permission for the group alone is enough for a refusal.
        EXPECT_NE(message_of([&] { shell::ensure_private_dir(shared); }).find("могут писать другие пользователи"),
                  std::string::npos);
        EXPECT_EQ(mode_of(shared), mode);
    }
    // A link planted in its place is refused, and so is a file.
    fs::create_symlink(made, dir.path() / "link");
    // The link leads to the folder accepted above, so only the link itself can be the cause of the
    // refusal.
    EXPECT_NE(message_of([&] { shell::ensure_private_dir(dir.path() / "link"); }), "(no error)");
    put(dir.path() / "file", "x");
    EXPECT_NE(message_of([&] { shell::ensure_private_dir(dir.path() / "file"); }), "(no error)");
    // Someone else's folder is refused and left alone.
    test::ForeignFolder foreign(dir.path() / "foreign");
    ASSERT_FALSE(foreign.path().empty());
    // Taken before the call, since the helper chooses this folder's mode and the test knows no
    // fixed value for it.
    const int before = mode_of(foreign.path());
    EXPECT_NE(message_of([&] { shell::ensure_private_dir(foreign.path()); }).find("другому пользователю"), std::string::npos);
    EXPECT_EQ(mode_of(foreign.path()), before);
}

}  // namespace
