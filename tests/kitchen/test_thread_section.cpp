// The print server's kitchen job as a worker on its own: every available
// section prints whatever the dialog's boxes say, names upper-cased before
// their mark; the keys it hands back are marked, lines added while it ran
// are not, and a ticket that did not print is logged and stays unsent.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/text/format.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_ThreadSection.h"
#include "tests/kitchen/kitchen_fixture.h"

namespace {

using kitchen_test::KitchenTest;
using kitchen_test::Way;

std::string Qty(double v) { return text::format_float("0.###", v); }

// The worker on a thread of its own, as the print server runs it.
kitchen::JobResult OnItsThread(ThreadSection& job) {
    kitchen::JobResult r;
    std::thread([&] { r = job.Execute(); }).join();
    return r;
}

TEST_F(KitchenTest, TheServersJobPrintsEveryAvailableSectionAndMarksWhatItSent) {
    PtyPair soup, salad;
    Section(1, Way::Serial, &soup);
    Section(2, Way::None);
    Section(3, Way::Serial, &salad);
    exec("UPDATE ZAKAZ_STR SET PRINT_SECTION = 1 WHERE KOD = " + std::to_string(line[2]));
    Form_Section->CBS3_2.Checked(true);  // the server's all-lines box of section 3
    Form_Section->CB_Upper.Checked(true);
    ThreadSection job("Официант", Order(), 30, AdminKod());
    EXPECT_EQ(job.Settings.print, (std::array<bool, 5>{}));  // no section ticked: the server prints them all anyway
    const kitchen::JobResult r = OnItsThread(job);
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(Ticket(soup), Header() + Row("БОРЩ", Qty(2)) + End());
    EXPECT_EQ(Ticket(salad), Header() + Row("< R > САЛАТ", Qty(1.5)) + End());

    // A line taken while the worker ran waits for the next ticket.
    const std::int64_t late = AddLine(Order(), Dish(0), "Хлеб", 5, 1);
    kitchen::CompleteServerJob(job, r);
    EXPECT_EQ(Marks(), "1 1 1");
    EXPECT_EQ(one("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD = " + std::to_string(late)), "0");
}

TEST_F(KitchenTest, TheServersJobLogsATicketThatDidNotPrintAndLeavesItsLines) {
    auto off = std::make_unique<PtyPair>();
    Section(1, Way::Serial, off.get());
    Section(2, Way::Monitor);
    off->close_master();
    ThreadSection job("Официант", Order(), 30, AdminKod());
    const kitchen::JobResult r = OnItsThread(job);
    ASSERT_EQ(r.failures.size(), 1u);
    kitchen::CompleteServerJob(job, r);
    EXPECT_EQ(Marks(), "0 1 1");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(NewLogLines().back().rfind("Сервер печати|Заказ № 7, печать на кухни: Ошибка соединения с портом ", 0),
              0u);
}

}  // namespace
