#pragma once
// Computer names and program folders that hold what the database's code
// page (CP1251) lacks or what one line cannot hold, for the tests of a
// workstation's identity. The program reads its computer name from
// VORLANTO_HOST_NAME and its folder from VORLANTO_HOME (test::ScopedEnv).

#include <string>
#include <vector>

#include "tests/support/scoped_env.h"

namespace test {

// A computer name and a folder name with a Kazakh, an accented Latin and a
// CJK letter (none of them in CP1251) and a line break.
inline const std::string kAnyHostName = "касса қ é 日\n1";
inline const std::string kAnyFolderName = "Жүктемелер é 日\nкасса";
// The same as the program shows them: each of those a "?".
inline const std::string kAnyHostShown = "касса ? ? ??1";
inline const std::string kAnyFolderShown = "Ж?ктемелер ? ??касса";

// Folder names of one kind each.
struct AnyName {
    const char* what;
    std::string name;
};
inline std::vector<AnyName> AnyFolderNames() {
    return {{"Kazakh", "Жүктемелер"}, {"accented Latin", "Téléchargements"}, {"CJK", "日本"},
            {"an emoji", "касса 😀"},   {"a line break", "новая\nпапка"},     {"all of them", kAnyFolderName}};
}

}  // namespace test
