#pragma once
// Where a process test holds the program at a moment of its own choosing
// (a receipt's mark committed, an order's owed tickets taken): the
// environment variable names a file; "<file>.held" is made, and the program
// goes on once the file exists (a minute at most). Nothing happens without
// the variable.

namespace core::test_hold {

void At(const char* variable);

}  // namespace core::test_hold
