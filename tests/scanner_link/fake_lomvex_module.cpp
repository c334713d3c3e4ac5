// The fake control served by a library of its own, as the driver library is.
#include "tests/scanner_link/fake_rekonvel.h"

VORLANTO_AUTOMATION_SERVER(test::FakeRekonvelModule())
