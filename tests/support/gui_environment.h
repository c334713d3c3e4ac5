#pragma once
// A QGuiApplication on the offscreen platform for the whole test program:
// printers and fonts need one. Register it once per test program:
//   const auto* const kGui = test::AddGuiEnvironment("test_name");

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <string>

namespace test {

class GuiEnvironment : public ::testing::Environment {
public:
    explicit GuiEnvironment(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char* argv[] = {name_.data(), nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::string name_;
    std::unique_ptr<QGuiApplication> app_;
};

inline ::testing::Environment* AddGuiEnvironment(const char* name) {
    return ::testing::AddGlobalTestEnvironment(new GuiEnvironment(name));
}

}  // namespace test
