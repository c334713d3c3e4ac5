#pragma once
// The boundary between the office layer and the module that links UNO.
// The module is loaded on first use; it shares no state with the program
// beyond these calls, and nothing but this header's types crosses.

#include "platform/office/libreoffice.h"

namespace office::uno_module {

class Backend : public Office {
public:
    virtual void start(const LaunchOptions& options) = 0;  // no-op while running
    virtual bool running() = 0;
    virtual void stop() = 0;
};

}  // namespace office::uno_module

// The module's single entry point: its process-wide backend.
extern "C" office::uno_module::Backend* vorlanto_office_uno_backend();
