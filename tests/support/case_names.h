#pragma once
// Names of parameterized cases that stay the same from build to build. gtest
// names a case, and prints its parameter into the name ctest lists, from the
// parameter's bytes unless told otherwise; those bytes hold addresses, so
// the names would change with every build and every discovery run.

#include <cctype>
#include <string>
#include <string_view>

namespace test {

// A case's name from its description: its letters and digits.
inline std::string CaseName(std::string_view what) {
    std::string name;
    for (char c : what)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

}  // namespace test
