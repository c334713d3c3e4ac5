// Net.txt: read or refused with a file error, never anything else.
#include "core/Connection.h"
#include "platform/shell/files.h"
#include "tests/fuzz/fuzz_target.h"

VORLANTO_FUZZ_TARGET(net_txt) {
    const std::filesystem::path file = fuzz::scratch_file("Net.txt", input);
    try {
        const core::connection::NetFile net = core::connection::ReadNetFile(file);
        fuzz::expect(net.mode.find('\n') == std::string::npos && net.path.find('\n') == std::string::npos,
                     "a line of Net.txt holds a line end");
        // What was read is what the program writes back.
        if (net.mode.find('\r') == std::string::npos && net.path.find('\r') == std::string::npos) {
            shell::write_text_lines(file, {net.mode, net.path});
            const core::connection::NetFile again = core::connection::ReadNetFile(file);
            fuzz::expect(again.mode == net.mode && again.path == net.path, "Net.txt does not read back");
        }
    } catch (const shell::FileError&) {
    }
}
