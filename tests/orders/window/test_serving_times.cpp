// Serving times of the order's lines.

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "orders/Unit_DateTime.h"
#include "orders/Unit_Time.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/format.h"
#include "tests/orders/window/window_fixture.h"

namespace {

class ServingTimes : public test::OrderWindowTest {
protected:
    std::string EndTime(const std::string& dish) {
        // Matches by dish name alone, across all orders, which is enough while each name stands on
        // one line, as in the fixture.
        return one("SELECT END_TIME FROM ZAKAZ_STR WHERE NAME_BLUDO = '" + dish + "'");
    }
};

TEST_F(ServingTimes, SetProposesNowPlusCookingTimeAndStoresThePickedMoment) {
    host().setNow(text::encode(text::DateParts{2024, 3, 15, 12, 0, 0}));
    Form_Base->QZakazStr.First();
    std::string proposed;
    // The dialog runs inside the Click below, so its handler is registered first; it reads the
    // proposal before overwriting the pickers.
    host().expectModal<TForm_DateTime>([&](TForm_DateTime& d) {
        proposed = text::format_datetime("dd.mm.yyyy hh:nn", d.DateTimePicker1.DateTime()) + " / " +
                   text::format_datetime("hh:nn", d.DateTimePicker2.DateTime());
        // Each picker holds a full moment, but the date counts from the first and the time from
        // the second: 01.03.2024 23:59 and 01.01.2020 09:30 are stored as 01.03.2024 09:30:00.
        d.DateTimePicker1.DateTime(text::encode(text::DateParts{2024, 3, 1, 23, 59, 0}));
        d.DateTimePicker2.DateTime(text::encode(text::DateParts{2020, 1, 1, 9, 30, 0}));
        d.BitBtn1.Click();
    });
    Form_Time->BitBtn1.Click();
    // 12:00 plus the 15 minutes the fixture puts in the line's MY_TIME.
    EXPECT_EQ(proposed, "15.03.2024 12:15 / 12:15");
    EXPECT_EQ(EndTime("Борщ"), "01.03.2024 09:30:00");
    EXPECT_EQ(Form_Base->QZakazStr.FieldByName("NAME_BLUDO").AsString(), "Борщ");

    host().answerMessageBox(ui::IDOK, "Вы действительно хотите убрать время подачи выбранного блюда ?");
    Form_Time->BitBtn2.Click();
    EXPECT_EQ(EndTime("Борщ"), test::kNull);
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(ServingTimes, ALineCookedAlreadyIsLeftAlone) {
    exec("UPDATE ZAKAZ_STR SET PRINT_SECTION = 3 WHERE NAME_BLUDO = 'Борщ'");
    // The UPDATE goes straight to the database, so the datasets are reopened before the buttons
    // look at the line.
    Load();
    Form_Base->QZakazStr.First();
    Form_Time->BitBtn1.Click();
    Form_Time->BitBtn2.Click();
    EXPECT_TRUE(host().modalLog().empty());
    EXPECT_TRUE(Messages().empty());
    ui::CellParams p;
    p.Row = 0;
    Form_Time->GridStrZakaz.DataSource(&Form_Base->DSZakazStr);
    Form_Time->GridStrZakazGetCellParams(Form_Time->GridStrZakaz, p);
    EXPECT_EQ(p.Background, ui::clBtnFace);
}

}  // namespace
