// vorlanto-mkdb [--no-sample] PATH: creates a new, empty database of schema
// version 59, with the kitchen-section list's sample template that an
// upgraded database gets (unless --no-sample).

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/schema/schema.h"
#include "core/schema/upgrade/Upgrade.h"
#include "platform/db/db.h"
#include "platform/office/classes.h"
#include "platform/office/libreoffice.h"
#include "platform/shell/lsan_suppressions.h"

VORLANTO_LSAN_SUPPRESSIONS()

namespace {

// The sample's workbook comes from the spreadsheet program. It is made in a
// folder of our own, by a LibreOffice with a profile of its own, so that an
// office the user runs is never touched.
void add_kitchen_sample(const std::string& path) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorlanto-mkdb-XXXXXX";
    if (!::mkdtemp(folder.data())) throw std::runtime_error("cannot make a temporary folder");
    struct Remove {
        std::string dir;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } remove{folder};

    office::LaunchOptions launch;
    launch.profile_dir = folder + "/profile";
    launch.display = office::LaunchOptions::Display::Headless;
    office::configure(launch);
    office::register_office_classes();

    db::Database d(path);
    d.Params = {"user_name=SYSDBA", "lc_ctype=WIN1251"};
    d.Open();
    {
        core::schema::upgrade::Session session(d);
        core::schema::upgrade::AddSectionSample(session.Context(folder));
    }
    d.Close();
    office::stop_libreoffice();
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: vorlanto-mkdb PATH\n       vorlanto-mkdb --no-sample PATH\n";
    bool sample = true;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        // A path that starts with '-' is far more likely a mistyped option
        // than a file to create: refuse it rather than make "--xyz" a database.
        if (arg == "--no-sample" && sample && !path) {
            sample = false;
        } else if (!arg.empty() && arg[0] != '-' && !path) {
            path = argv[i];
        } else {
            if (!arg.empty() && arg[0] == '-') std::fprintf(stderr, "vorlanto-mkdb: unknown option %s\n", argv[i]);
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (!path) {
        std::fputs(usage, stderr);
        return 2;
    }
    // The embedded engine keeps lock files in a folder that an ordinary user
    // may not write. Nobody else has the new file open, so a folder of our
    // own is safe whenever none is set.
    if (!std::getenv("FIREBIRD_LOCK")) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorlanto-mkdb-lock-" +
                                std::to_string(static_cast<long>(::geteuid()));
        ::mkdir(dir.c_str(), 0700);
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
            std::fprintf(stderr, "vorlanto-mkdb: %s is not a folder of this user; set FIREBIRD_LOCK\n", dir.c_str());
            return 1;
        }
        ::setenv("FIREBIRD_LOCK", dir.c_str(), 1);
    }
    try {
        core::schema::CreateDatabase(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorlanto-mkdb: %s\n", e.what());
        return 1;
    }
    std::printf("vorlanto-mkdb: created %s (schema version %d)\n", path, core::schema::kVersion);
    // Without the spreadsheet program the database is still complete; only
    // kitchen tickets lack a template until one is imported.
    if (sample) {
        try {
            add_kitchen_sample(path);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vorlanto-mkdb: warning: no sample template for kitchen tickets: %s\n", e.what());
        }
    }
    return 0;
}
