// The print server's kitchen job, its worker started as the server starts
// it: every available section prints whatever the dialog's boxes say, names
// upper-cased before their mark; the server's next tick marks the lines the
// worker sent and not a line added while it ran, nor a line of a section
// that is unavailable; a ticket that did not print is logged on the server
// and its lines stay unsent.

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
    // Section 2 is unavailable: nothing printed its line, so it stays unsent.
    EXPECT_EQ(Marks(), "1 0 1");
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
    // Section 3 is unavailable here: its line stays unsent as well.
    EXPECT_EQ(Marks(), "0 1 0");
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
    EXPECT_EQ(Marks(), "1 0 1");
}

}  // namespace
