// The index statistics measured aside, on the Firebird server: a stop that
// comes while the refresh is at work, at any moment of it, ends it and
// returns (the program's end waits for it), and the next one starts anew.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/schema/schema.h"
#include "tests/support/temp_database.h"

namespace {

TEST(IndexStatisticsOnServer, AStopAtAnyMomentOfTheRefreshEndsIt) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    test::TempDatabase t(test::TempDatabaseOptions::Server());
    const auto ended = [] {
        return core::schema::WaitForIndexStatistics(std::chrono::milliseconds(0))
            .value_or(core::schema::AsideRefresh{})
            .ended;
    };
    const int before = ended();
    // The stop comes 0.1 ms later each round, from the refresh's start on
    // (its attachment, its catalogue, each index) to past its end.
    constexpr int kRounds = 300;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        core::schema::RefreshIndexStatisticsAside(t.db());
        std::this_thread::sleep_for(std::chrono::microseconds(100 * (round % 100)));
        core::schema::StopIndexStatistics();
        ASSERT_EQ(ended(), before + round + 1);
    }
    // Left alone, a refresh measures every index.
    core::schema::RefreshIndexStatisticsAside(t.db());
    const auto last = core::schema::WaitForIndexStatistics(std::chrono::seconds(60));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->failed, std::vector<std::string>{});
}

}  // namespace
