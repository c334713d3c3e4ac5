// The sealed menu container of the costing program.
#include "tests/fuzz/menu_check.h"

VORLANTO_FUZZ_TARGET(menu_sealed) {
    menufuzz::Util();
    if (const auto body = menuimport::UnsealContainer(input))
        menufuzz::Check(menuimport::ParseMenuText(*body, menuimport::kSealedMarkers));
    // The same bytes as the body of a good container reach the text reader.
    const auto round = menuimport::UnsealContainer(menufiles::Seal(std::string(input)));
    fuzz::expect(round && *round == input, "a sealed body does not unseal to itself");
    menufuzz::Check(menuimport::ParseMenuText(*round, menuimport::kSealedMarkers));
}
