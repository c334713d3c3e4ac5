// The Android-client bans: one presence row per forbidden operation, no
// audit line, nothing written while the start-up ticks the boxes.

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Unit_BanOperations.h"
#include "tests/support/program_test.h"

namespace {

// The tests work on the sheets of a started program: they tick the boxes of the bans form and then
// count the rows of MY_PARAM directly.
class AndroidBans : public test::ProgramTest {
protected:
    AndroidBans() : ProgramTest(Start::Sheets) {}
    std::string Count(const char* key) {
        // The count comes back as text, hence the comparisons with "1" and "0" below. The key is
        // pasted between the quotes as it is, so it must hold no apostrophe.
        return one(std::string("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = '") + key + "'");
    }
};

TEST_F(AndroidBans, EachBoxSwitchesTheRowOfItsOperation) {
    TForm_BanOperations& w = *Form_BanOperations;
    const std::vector<std::pair<ui::CheckBox*, const char*>> bans = {
        {&w.CB_New, "NoAndroidClientNew"},     {&w.CB_Del, "NoAndroidClientDel"},
        {&w.CB_Whose, "NoAndroidClientWhose"}, {&w.CB_Add, "NoAndroidClientAdd"},
        {&w.CB_Close, "NoAndroidClientClose"}, {&w.CB_Print, "NoAndroidClientPrt"},
        {&w.CB_Section, "NoAndroidClientSec"},
    };
    for (const auto& [box, key] : bans) {
        SCOPED_TRACE(key);
        ASSERT_EQ(core::settings::FindKey(key)->kind, core::settings::Kind::Presence);
        box->Checked(true);
        EXPECT_EQ(Count(key), "1");
        // A second row of the same key is put in by hand, so the count goes from 1 to 2. Clearing
        // the box must bring it to 0, which deleting a single row would not do.
        exec(std::string("INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('") + key + "')");
        box->Checked(false);
        EXPECT_EQ(Count(key), "0");
    }
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(AndroidBans, TheStartUpTickingWritesNothing) {
    // While DataReady is false a change of a box counts as loading and not as the user's, so no
    // row may follow. The flag is global and is set back at once.
    DataReady = false;
    Form_BanOperations->CB_Close.Checked(true);
    DataReady = true;
    EXPECT_EQ(Count("NoAndroidClientClose"), "0");
}

TEST_F(AndroidBans, SetBanFlagByOperation) {
    Form_BanOperations->SetBanFlag(BanOperation::Print, true);
    EXPECT_EQ(Count("NoAndroidClientPrt"), "1");
    Form_BanOperations->SetBanFlag(BanOperation::Print, false);
    EXPECT_EQ(Count("NoAndroidClientPrt"), "0");
}

}  // namespace
