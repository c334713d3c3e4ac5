// An idle workstation holds up no administrator's DROP INDEX beyond the life
// of its kept statements (tests/orders/taking/idle_statements.h); embedded.

#include "tests/orders/taking/idle_statements.h"

namespace {

using IdleWorkstation = idle::IdleWorkstation;

TEST_F(IdleWorkstation, HoldsUpADropIndexNoLongerThanItsStatementsLive) {
    ExpectDropDoneWithinTheLife([this] { return DropOnAnAttachment(); });
}

}  // namespace
