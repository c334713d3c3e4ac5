// The print server's kitchen job, its worker started as the server starts
// it: every available section prints whatever the dialog's boxes say, names
// upper-cased before their mark; the server's next tick marks the lines the
// worker sent, those of sections that print nowhere (unavailable, or on the
// kitchen monitor) as well, and not a line added while it ran; a ticket
// that did not print is logged on the server and its lines stay unsent.

#include <gtest/gtest.h>

#include <memory>

#include "core/Unit_Base.h"
#include "platform/text/format.h"
#include "printing/PrintServer.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_ThreadSection.h"
#include "tests/kitchen/kitchen_fixture.h"

namespace {

using kitchen_test::KitchenTest;
using kitchen_test::Way;

std::string Qty(double v) { return text::format_float("0.###", v); }

class ServerJob : public KitchenTest {
protected:
    // The job of the order taken and its worker started; `meanwhile` runs
    // while the worker prints, before its end reaches the main thread.
    void Run(const std::function<void()>& meanwhile = {}, bool repeat = false) {
        printing::printserver::Job job;
        job.repeat = repeat;
        job.orderKod = Order();
        job.kind = 30;
        job.personKod = AdminKod();
        job.orderNumber = "7";
        job.requester = "Официант";
        ASSERT_TRUE(printing::printserver::StartJob<ThreadSection>(*Form_Base, job));
        if (meanwhile) meanwhile();
        WaitForPrintWorkers();
        host().advance(0);  // the worker's end, posted to the main thread
        printing::printserver::ServerTick(*Form_Base);
    }
};

TEST_F(ServerJob, EveryAvailableSectionPrintsAndOnlyWhatItSentIsMarked) {
    PtyPair soup, salad;
    Section(1, Way::Serial, &soup);
    Section(2, Way::None);
    Section(3, Way::Serial, &salad);
    exec("UPDATE ZAKAZ_STR SET PRINT_SECTION = 1 WHERE KOD = " + std::to_string(line[2]));
    // No section box is ticked on the server; section 3's all-lines box is.
    Form_Section->CBS3_2.Checked(true);
    Form_Section->CB_Upper.Checked(true);
    std::int64_t late = 0;
    Run([&] {
        EXPECT_EQ(Ticket(soup), Header() + Row("БОРЩ", Qty(2)) + End());
        EXPECT_EQ(Ticket(salad), Header() + Row("< R > САЛАТ", Qty(1.5)) + End());
        late = AddLine(Order(), Dish(0), "Хлеб", 5, 1);
    });
    // Section 2 is unavailable: the job settles its line too.
    EXPECT_EQ(Marks(), "1 1 1");
    EXPECT_EQ(one("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD = " + std::to_string(late)), "0");
}

TEST_F(ServerJob, ATicketThatDidNotPrintIsLoggedAndItsLinesWait) {
    auto off = std::make_unique<PtyPair>();
    Section(1, Way::Serial, off.get());
    Section(2, Way::Monitor);
    off->close_master();
    // A closed terminal's number is soon another process's: a printer that is
    // off is a device that is not there.
    const std::string port = SwitchedOff(1);
    Run();
    // Section 3 is unavailable here: its line is settled, section 1's waits.
    EXPECT_EQ(Marks(), "0 1 1");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(NewLogLines().back(), "Сервер печати|Не выполнена печать секций заказа № 7: Ошибка соединения с портом " +
                                        port + " ! Проверте правильность выбора порта и скорости обмена.");
}

// The job carried out again after the server stopped in it: the lines may
// have printed already, so each carries the repeat mark; they are marked
// sent once.
TEST_F(ServerJob, AJobCarriedOutAgainMarksEveryLineAsARepeat) {
    PtyPair soup, salad;
    Section(1, Way::Serial, &soup);
    Section(3, Way::Serial, &salad);
    Run([&] {
        EXPECT_EQ(Ticket(soup), Header() + Row("< R > Борщ", Qty(2)) + End());
        EXPECT_EQ(Ticket(salad), Header() + Row("< R > Салат", Qty(1.5)) + End());
    }, true);
    EXPECT_EQ(Marks(), "1 1 1");
}

// Section 2 unavailable, section 3 on the kitchen monitor: the job prints
// sections 1, 4 and 5, and the next tick marks the unsent lines of every
// section; a line sent before keeps its mark and prints nowhere again.
TEST_F(ServerJob, SectionsThatPrintNowhereAreSettledByTheNextTick) {
    PtyPair s1, s4, s5;
    Section(1, Way::Serial, &s1);
    Section(2, Way::None);
    Section(3, Way::Monitor);
    Section(4, Way::Serial, &s4);
    Section(5, Way::Serial, &s5);
    const std::int64_t fish = AddLine(Order(), Dish(0), "Рыба", 300, 1);
    const std::int64_t cake = AddLine(Order(), Dish(0), "Торт", 90, 2);
    const std::int64_t sent = AddLine(Order(), Dish(0), "Компот", 40, 1, 1);
    exec("UPDATE ZAKAZ_STR SET SECTION = 4 WHERE KOD = " + std::to_string(fish));
    exec("UPDATE ZAKAZ_STR SET SECTION = 5 WHERE KOD IN (" + std::to_string(cake) + ", " + std::to_string(sent) + ")");
    Run([&] {
        EXPECT_EQ(Ticket(s1), Header() + Row("Борщ", Qty(2)) + End());
        EXPECT_EQ(Ticket(s4), Header() + Row("Рыба", Qty(1)) + End());
        EXPECT_EQ(Ticket(s5), Header() + Row("Торт", Qty(2)) + End());
    });
    EXPECT_EQ(Marks(), "1 1 1");
    EXPECT_EQ(rows("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD IN (" + std::to_string(fish) + ", " +
                   std::to_string(cake) + ", " + std::to_string(sent) + ") ORDER BY KOD"),
              (test::Rows{{"1"}, {"1"}, {"1"}}));
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
