// The sealed menu container of the costing program.
#include "tests/fuzz/menu_check.h"

VORLANTO_FUZZ_TARGET(menu_sealed) {
    menufuzz::Util();
    if (const auto body = accounts::menu_import::UnsealContainer(input))
        menufuzz::Check(accounts::menu_import::ParseMenuText(*body, accounts::menu_import::kSealedMarkers));
    // The same bytes as the body of a good container reach the text reader.
    const auto round = accounts::menu_import::UnsealContainer(menufiles::Seal(std::string(input)));
    fuzz::expect(round && *round == input, "a sealed body does not unseal to itself");
    menufuzz::Check(accounts::menu_import::ParseMenuText(*round, accounts::menu_import::kSealedMarkers));
}
