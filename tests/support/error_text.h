#pragma once
// What a failing step says, for the tables of a layer's error texts: the
// exception's text, or "(no error)" when the step did not fail.

#include <exception>
#include <functional>
#include <string>

namespace test {

inline std::string ErrorTextOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace test
