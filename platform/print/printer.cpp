/*
 * Holds the program's current printer behind a mutex and opens the default one when none is set.
 */
#include "platform/print/printer.h"

#include <mutex>

namespace print {
namespace {
std::mutex g_mutex;
std::unique_ptr<Printer> g_printer;
}  // namespace

Printer& printer() {
    std::lock_guard lock(g_mutex);
    if (!g_printer) g_printer = open_printer("");
    return *g_printer;
}

void set_printer(std::unique_ptr<Printer> p) {
    std::lock_guard lock(g_mutex);
    g_printer = std::move(p);
}

// The printer is opened before the old one is replaced: if opening throws, the current printer
// stays.
void select_printer(std::string_view name) { set_printer(open_printer(name)); }
void select_printer(int index) { set_printer(open_printer(index)); }

}  // namespace print
