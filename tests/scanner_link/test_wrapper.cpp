// The driver wrapper, the error table and the scanner font, against the fake control.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/pump.h"
#include "platform/registry/registry.h"
#include "scanner_link/ScanerX.h"
#include "scanner_link/cuErrors.h"
#include "scanner_link/cuUtils.h"
#include "tests/scanner_link/fake_rekonvel.h"
#include "tests/support/program.h"

namespace {

using test::FakeRekonvel;

struct WrapperTest : ::testing::Test {
    WrapperTest() { test::RegisterFakeRekonvel(); }
    ~WrapperTest() override { test::UnregisterFakeRekonvel(); }
    TScanerX scaner;
    FakeRekonvel& fake() {
        scaner.GetControl();
        return *FakeRekonvel::last;
    }
};

std::string EScanerXText(const std::function<void()>& f) {
    try {
        f();
    } catch (const EScanerX& e) {
        return e.what();
    }
    return "(no EScanerX)";
}

TEST_F(WrapperTest, NegativeMethodResultsRaiseTheDriversDescriptionUntilACallSucceeds) {
    fake();
    // The last device cannot go.
    EXPECT_EQ(EScanerXText([&] { scaner.DeleteDevice(); }), "Невозможно удалить устройство");
    // Every checked property read fails the same way, the unchecked ones do not.
    EXPECT_EQ(EScanerXText([&] { scaner.GetScanData(); }), "Невозможно удалить устройство");
    EXPECT_EQ(EScanerXText([&] { scaner.SetModel(1); }), "Невозможно удалить устройство");
    EXPECT_EQ(scaner.GetResultCode(), -8);
    scaner.AddDevice();
    EXPECT_EQ(scaner.GetDeviceCount(), 2);
    EXPECT_EQ(scaner.GetScanData(), "");

    fake().devices = 99;
    EXPECT_EQ(EScanerXText([&] { scaner.AddDevice(); }), "Невозможно добавить устройство");
}

TEST_F(WrapperTest, ARefusedWriteArrivesAsTheCallsErrorNotAsEScanerX) {
    fake().portBusy = true;
    try {
        scaner.SetDeviceEnabled(true);
        ADD_FAILURE() << "no failure";
    } catch (const EScanerX&) {
        ADD_FAILURE() << "EScanerX";
    } catch (const automation::Error& e) {
        EXPECT_STREQ(e.what(), "Порт недоступен");
    }
    EXPECT_EQ(scaner.GetResultCode(), 0);
}

TEST_F(WrapperTest, EventsReachTheHandlerWithTheirNumber) {
    std::vector<int> seen;
    scaner.OnDataEvent = [&](TScanerX& s, int id) {
        EXPECT_EQ(&s, &scaner);
        seen.push_back(id);
    };
    fake().ScanFromDevice({0, "123", "", "", ""});
    fake().WaitDevice();
    EXPECT_TRUE(seen.empty()) << "delivered on the device's thread";
    automation::process_messages();
    EXPECT_EQ(seen, std::vector<int>{1});
}

TEST(WrapperCreation, AClassNotRegisteredFailsAndTheNextCallTriesAgain) {
    TScanerX scaner;
    EXPECT_THROW(scaner.GetControl(), automation::Error);
    EXPECT_FALSE(scaner.HasControl());
    test::RegisterFakeRekonvel();
    EXPECT_EQ(scaner.GetVersion(), "5.4.3.69");
    test::UnregisterFakeRekonvel();
}

TEST(DriverErrors, AKnownCodeGivesItsMessageAnyOtherTheUnknownOne) {
    struct { int code; const char* message; } cases[] = {
        {0, "Ошибок нет"},
        {-3, "Порт недоступен"},
        {-14, "Порт занят приложением"},
        {-199, "Неопознанная ошибка"},
        // The gap in the numbering, a positive code and the extremes.
        {-4, "Неопознанная ошибка"},
        {1, "Неопознанная ошибка"},
        {-15, "Неопознанная ошибка"},
        {std::numeric_limits<int>::min(), "Неопознанная ошибка"},
    };
    for (const auto& c : cases) EXPECT_EQ(DriverErrorMessage(c.code), c.message) << c.code;
}

TEST(DriverErrors, EveryRowIsFoundByItsOwnCode) {
    // A repeated code would hide the later row's message.
    for (const TEntry& e : DriverErrors()) EXPECT_EQ(DriverErrorMessage(e.Code), e.Message) << e.Code;
}

TEST(ScanerFont, DefaultsWithoutTheKeyAndTheStoredValuesWithIt) {
    test::ProgramHome home;   // a settings tree of its own
    ui::Font f;
    f.Style(ui::fsBold);
    LoadFontFromRegistry(f);
    EXPECT_EQ(f.Name(), "MS Sans Serif");
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.Color(), ui::clBlack);
    EXPECT_EQ(f.Style(), 0u);

    registry::Key k = registry::current_user().create(kScanerFontKey);
    k.write_string("FontName", "DejaVu Sans");
    k.write_int("FontSize", 12);
    k.write_int("FontColor", 0x0000FF);
    k.write_bool("FontIsItalic", true);
    k.write_bool("FontIsStriledOut", true);
    k.write_bool("FontIsBold", false);
    k.write_string("FontIsUnderlined", "yes");   // damaged: counts as missing
    LoadFontFromRegistry(f);
    EXPECT_EQ(f.Name(), "DejaVu Sans");
    EXPECT_EQ(f.Size(), 12);
    EXPECT_EQ(f.Color(), 0x0000FF);
    EXPECT_EQ(f.Style(), ui::fsItalic | ui::fsStrikeOut);
}

}  // namespace
