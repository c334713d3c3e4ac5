// The next copy of the program as far as the database goes: opens the file
// its argument names, says "opened" on its standard output, then detaches.
// It exits 1 with the reason when the open fails.

#include <cstdio>
#include <exception>

#include "platform/db/db.h"
#include "platform/shell/lsan_suppressions.h"

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    try {
        db::Database d(argv[1]);
        d.Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
        d.Open();
        std::printf("opened\n");
        std::fflush(stdout);
        d.Close();
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        return 1;
    }
    return 0;
}
