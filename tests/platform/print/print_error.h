#pragma once

#include "platform/print/printer.h"

#include <string>

// The message of the PrintError that f throws.
template <class F>
std::string error_of(F&& f) {
    try {
        f();
    } catch (const print::PrintError& e) {
        return e.what();
    }
    return "(no error)";
}
