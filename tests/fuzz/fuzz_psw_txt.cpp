// psw.txt: a password or the password file's error; a password read is
// written and read back the same.
#include "core/Unit_Util.h"
#include "platform/text/codepage.h"
#include "tests/fuzz/fuzz_target.h"

VORLANTO_FUZZ_TARGET(psw_txt) {
    static TForm_Util util;
    const std::filesystem::path file = fuzz::scratch_file("psw.txt", input);
    std::string password;
    try {
        password = util.ReadPasswordFile(file);
    } catch (const PasswordFileError&) {
        return;
    }
    util.WritePasswordFile(file, password);
    fuzz::expect(util.ReadPasswordFile(file) == password, "psw.txt does not read back");
}
