// Plain menu files of other accounting programs, read under both marker sets.
#include "tests/fuzz/menu_check.h"

VORLANTO_FUZZ_TARGET(menu_plain) {
    menufuzz::Check(accounts::menu_import::ParseMenuText(input, accounts::menu_import::kPlainMarkers));
    menufuzz::Check(accounts::menu_import::ParseMenuText(input, accounts::menu_import::kSealedMarkers));
}

