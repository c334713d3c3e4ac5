// Plain menu files of other accounting programs, read under both marker sets.
#include "tests/fuzz/menu_check.h"

VORLANTO_FUZZ_TARGET(menu_plain) {
    menufuzz::Check(menuimport::ParseMenuText(input, menuimport::kPlainMarkers));
    menufuzz::Check(menuimport::ParseMenuText(input, menuimport::kSealedMarkers));
}

