#pragma once
// A headless host and an application for each test.

#include <gtest/gtest.h>

#include "platform/ui/headless.h"
#include "platform/ui/ui.h"

namespace uitest {

struct UiTest : ::testing::Test {
    ui::HeadlessHost host;
    ui::Application app{host};
};

// Counts calls of a handler.
struct Counter {
    int n = 0;
    ui::NotifyEvent handler() {
        return [this](ui::Object&) { ++n; };
    }
};

}  // namespace uitest
