// Opening an order from the shift sheet and deleting one into the shift's
// basket; the order window's status re-check, line copy and totals.

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "tests/orders/taking/order_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/latin_words.h"

namespace {

using test::Rows;
using Lines = std::vector<std::string>;

// Drives the main form and the order window through their own buttons and handlers over a test
// database, then compares the messages shown, the rows left and the log lines written. A test
// inserts orders and lines, puts the list's cursor on one order with ShowList, clicks, and reads
// the result back with SQL. Handlers for modal windows and answers to questions are registered
// before the click that needs them, because the click returns only after the window has closed.
// The forms, their datasets and flags such as ReturnToSplash are globals shared by the steps, so
// the order of steps matters.
class OpenDelete : public test::OrderTest {};

// The same double click is made twice as a cashier on a colleague's order, and only the setting
// changes in between, so the difference in outcome comes from CB_MyZakaz alone.
TEST_F(OpenDelete, OthersOrdersFollowTheSettingForCashiers) {
    const std::int64_t colleague = AddPerson("Коллега", kStatusStaff);
    const std::int64_t cashier = AddPerson("Кассир", kStatusCashier);
    const std::int64_t order = AddOrderFor(colleague, 1);
    LogInAs(cashier, kStatusCashier, "Кассир");
    Silently(Form_Main->CB_MyZakaz, false);
    ShowList(order);
    Form_Main->Grid_ZakazySmeny.OnDblClick(Form_Main->Grid_ZakazySmeny);
    EXPECT_EQ(Messages(), Lines{"Программа настроена на заперет корректировки чужих заказов !"});
    // The message alone would not prove the refusal; the empty log shows that no window was opened
    // behind it.
    EXPECT_TRUE(host().modalLog().empty());

    Silently(Form_Main->CB_MyZakaz, true);
    bool opened = false;
    host().expectModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
        opened = true;
        // Lines are fetched for one order by parameter and sorted by KOD, which keeps them in the
        // order their keys were given out.
        EXPECT_EQ(Form_Base->QZakazStr.SQL.Text(), "SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD");
        z.ModalResult(ui::mrOk);
    });
    Form_Main->Grid_ZakazySmeny.OnDblClick(Form_Main->Grid_ZakazySmeny);
    EXPECT_TRUE(opened);
}

// The window is left with mrCancel, yet the totals are written: storing them belongs to closing
// the window, not to confirming it.
TEST_F(OpenDelete, AfterTheWindowTheLineTotalsAreStoredAndSplashHonoured) {
    const std::int64_t order = AddOrderFor(AdminKod(), 1);
    AddLine(order, 0, "Борщ", 50, 2);
    ShowList(order);
    host().expectModal<TForm_Zakaz>([](TForm_Zakaz& z) {
        // The flag is raised while the window is open, as a request to the code that opened it;
        // that code must act on it and lower it again.
        ReturnToSplash = true;
        z.ModalResult(ui::mrCancel);
    });
    bool splash = false;
    // Replaces the button's own handler, so the test records the click without running what the
    // button normally does.
    Form_Main->Btn_ScreenSaver.OnClick = [&](ui::Object&) { splash = true; };
    Form_Main->Btn_OpenZakaz.Click();
    // Two portions at 50 give 100, and with no discount on the line both columns hold the same
    // sum.
    EXPECT_EQ(rows("SELECT SUMMA, NEW_SUMMA FROM ZAKAZ WHERE KOD = " + std::to_string(order)), (Rows{{"100", "100"}}));
    EXPECT_TRUE(splash);
    EXPECT_FALSE(ReturnToSplash);
    // Storing the totals must leave the cursor on the order that was open, or the next button
    // would act on another row.
    EXPECT_EQ(Form_Base->QZakaz.FieldByName("KOD").AsInt64(), order);
}

TEST_F(OpenDelete, AnOrderDeletedElsewhereClosesTheWindowAndOnlyReloads) {
    const std::int64_t order = AddOrderFor(AdminKod(), 1);
    AddLine(order, 0, "Борщ", 50, 2);
    ShowList(order);
    // The rows vanish by direct SQL while the window is open, so the window can learn of it only
    // from its own re-check.
    host().expectModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
        exec("DELETE FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + std::to_string(order));
        exec("DELETE FROM ZAKAZ WHERE KOD = " + std::to_string(order));
        // True means "stop": the caller must not go on editing. False means the order may still be
        // changed.
        EXPECT_TRUE(z.CheckZakazStatus());
        EXPECT_EQ(z.OrderGone, 1);
        EXPECT_EQ(z.ModalResult(), ui::mrOk);  // its exit button closed it
    });
    // The check closes the window by way of this button, so the button's result is what the
    // handler later reads as the window's result.
    Form_Zakaz->BtnExit.ModalResult(ui::mrOk);
    Form_Main->Btn_OpenZakaz.Click();
    EXPECT_EQ(Messages(),
              Lines{"Заказ был удалён другим пользователем !!! Окно редактирования заказа будет закрыто."});
    // The step after the window closes must not bring the order back while storing its totals.
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE KOD = " + std::to_string(order)), "0");
}

// Two modal windows are stacked here, and the loss of the order is noticed in the upper one; both
// have to close, one after the other.
TEST_F(OpenDelete, AnOrderDeletedElsewhereClosesTheEditingWindowsOverIt) {
    const std::int64_t order = AddOrderFor(AdminKod(), 1);
    ShowList(order);
    Form_Zakaz->BtnExit.ModalResult(ui::mrOk);
    Form_Vibor->BtnExit.ModalResult(ui::mrOk);
    host().expectModal<TForm_Zakaz>([&](TForm_Zakaz&) {
        // Registered inside the outer handler, since this window is opened from there and lies
        // over the order window.
        host().expectModal<TForm_Vibor>([&](TForm_Vibor& v) {
            exec("DELETE FROM ZAKAZ WHERE KOD = " + std::to_string(order));
            v.BtnAdd.Click();  // every edit checks first
            EXPECT_EQ(v.ModalResult(), ui::mrOk);
        });
        Form_Vibor->ShowModal();
    });
    Form_Main->Btn_OpenZakaz.Click();
    // The mark is still set after both windows have closed, which lets the code that opened the
    // order tell a lost order from a normal exit.
    EXPECT_EQ(Form_Zakaz->OrderGone, 1);
    // Exactly these two windows in this order: closing them opens no further one.
    EXPECT_EQ(host().modalLog(), (Lines{"TForm_Zakaz", "TForm_Vibor"}));
    EXPECT_TRUE(NewLogLines().empty());  // nothing is written, not even the totals
}

// Three states are checked in turn: an open order passes, a closed one stops the edit, and with
// another sheet active even a deleted order passes.
TEST_F(OpenDelete, StatusCheckStopsOnAClosedOrderAndIgnoresOtherSheets) {
    const std::int64_t order = AddOrderFor(AdminKod(), 1);
    LoadOrder(order);
    EXPECT_FALSE(Form_Zakaz->CheckZakazStatus());
    exec("UPDATE ZAKAZ SET STATUS = 3 WHERE KOD = " + std::to_string(order));
    EXPECT_TRUE(Form_Zakaz->CheckZakazStatus());
    EXPECT_EQ(Messages(), Lines{"Заказ закрыт другим пользователем. Редактирование запрещено!"});
    // The update went past the dataset, so reading 3 here shows that the check fetched the row
    // again instead of relying on the loaded copy.
    EXPECT_EQ(Form_Base->QZakaz.FieldByName("STATUS").AsInteger(), 3);

    exec("DELETE FROM ZAKAZ WHERE KOD = " + std::to_string(order));
    // With this sheet in front the check must not look at the shift's orders: the row is really
    // gone, and still there is neither a stop nor a message.
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_LS);
    EXPECT_FALSE(Form_Zakaz->CheckZakazStatus());
}

// Each refusal is met with a user who would fail at that point, and the order must survive it. A
// colleague's order is refused without a message.
TEST_F(OpenDelete, DeletionRefusalsInTheirOrder) {
    const std::int64_t colleague = AddPerson("Коллега", kStatusStaff);
    Silently(Form_Main->CB_MyZakaz, false);
    struct Case {
        const char* what;
        int user, status;
        // delZ is the state of the CB_DelZ setting; own tells whether the order belongs to the
        // person who is logged in.
        bool delZ, own;
        std::vector<std::string> messages;
    } cases[] = {
        {"cashier with DelZ", kStatusCashier, 1, true, true,
         {"Удаление заказа доступно пользователю со статусом \"Начальник смены\" или \"Администратор\" !"}},
        {"chief, closed order", kStatusChief, 3, true, true,
         {"Закрытый заказ может удалить только пользователь со статусом \"Администратор\" !"}},
        {"colleague's order", kStatusCashier, 1, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t order = AddOrderFor(c.own ? AdminKod() : colleague, 5, c.status);
        // The person stays the same and only the status varies, so ownership and rights can be set
        // independently in the table.
        LogInAs(AdminKod(), c.user, "Администратор");
        Silently(Form_Main->CB_DelZ, c.delZ);
        ShowList(order);
        host().clearMessageBoxes();
        Form_Main->Btn_DeleteZakaz.Click();
        // The whole list is compared, so this also shows that the confirmation question was never
        // reached.
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE KOD = " + std::to_string(order)), "1");
        // Clears the way for the next case, which adds an order with the same number 5.
        exec("DELETE FROM ZAKAZ WHERE KOD = " + std::to_string(order));
    }
    // Nobody deletes the basket, and two selected rows are refused whatever the rights.
    LogInAs(AdminKod(), kStatusAdmin, "Администратор");
    ShowList(Basket());
    host().clearMessageBoxes();
    Form_Main->Btn_DeleteZakaz.Click();
    // Two orders are needed because the refusal concerns the number of marked rows, not the
    // rights: the administrator is still logged in.
    const std::int64_t a = AddOrderFor(AdminKod(), 1), b = AddOrderFor(AdminKod(), 2);
    ShowList(a);
    // Marks the row under the cursor, so the cursor has to be moved to the second order before the
    // next mark.
    Form_Main->Grid_ZakazySmeny.SelectedRows().CurrentRowSelected(true);
    Form_Base->QZakaz.Locate("KOD", db::Value(static_cast<long long>(b)));
    Form_Main->Grid_ZakazySmeny.SelectedRows().CurrentRowSelected(true);
    Form_Main->Btn_DeleteZakaz.Click();
    // The boxes were cleared before the basket click only, so both refusals are here, in the order
    // of the clicks.
    EXPECT_EQ(Messages(), (Lines{"Нулевой заказ (Корзину смены) удалить нельзя !!!",
                                 "Выбрано несколько счетов, выберите мышкой один !!!"}));
}

// The order row goes away but its lines live on under the basket, each with a note saying which
// order it came from, when, and who deleted it.
TEST_F(OpenDelete, DeletedOrderLeavesItsLinesInTheBasketWithANote) {
    const std::int64_t chief = AddPerson("Начальник", kStatusChief);
    LogInAs(chief, kStatusChief, "Начальник");
    Silently(Form_Main->CB_DelZ, true);  // a chief deletes anyway
    const std::int64_t order = AddOrderFor(AdminKod(), 12);
    const std::int64_t line = AddLine(order, 0, "Борщ", 50, 2, 1);
    // Different sums before and after discount, so that the log line can be checked for both: 100
    // - 90 gives the discount of 10.
    exec("UPDATE ZAKAZ SET SUMMA = 100, NEW_SUMMA = 90 WHERE KOD = " + std::to_string(order));
    ShowList(order);
    host().answerMessageBox(ui::IDOK, "Вы действительно желаете удалить этот заказ ?");
    Form_Main->Btn_DeleteZakaz.Click();

    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE KOD = " + std::to_string(order)), "0");
    // The line is looked up by its own key, which proves that the same row was moved rather than a
    // new one written.
    const Rows moved = rows("SELECT KOD_ZAKAZ, KOLVO, PRINT_SECTION, NAME_PARTNER FROM ZAKAZ_STR WHERE KOD = " +
                            std::to_string(line));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0][0], std::to_string(Basket()));
    EXPECT_EQ(moved[0][1], "2");
    EXPECT_EQ(moved[0][2], "1");
    // "N 12 в hh:mm.ss Начальник" with the server's time.
    const std::string& note = moved[0][3];
    // rfind with position 0 tests for a prefix. The time itself is unknown, so the note is checked
    // by its start, length and end.
    ASSERT_EQ(note.rfind("N 12 в ", 0), 0u) << note;
    // The sample time stands for any time, as hh:mm.ss has a fixed width; measuring strings avoids
    // counting the bytes of Cyrillic letters by hand.
    EXPECT_EQ(note.size(), std::string("N 12 в 14:05.09 Начальник").size()) << note;
    EXPECT_EQ(note.substr(note.size() - std::string(" Начальник").size()), " Начальник");
    EXPECT_EQ(note[std::string("N 12 в 14:05").size()], '.');
    // The basket's sum is brought up to date with the moved line: 2 x 50 = 100.
    EXPECT_EQ(one("SELECT SUMMA FROM ZAKAZ WHERE KOD = " + std::to_string(Basket())), "100");
    // The log names the person who served the order, here the administrator, while the note on the
    // line names the chief who deleted it.
    EXPECT_EQ(NewLogLines(),
              Lines{"Смена|Удалён заказ № 12, Обслуживал Администратор, Сумма 100, Скидка 10, Касса 90"});
}

// A shift whose basket is gone keeps the order and its lines, and says so.
TEST_F(OpenDelete, WithoutTheBasketTheOrderStaysAndTheUserIsTold) {
    const std::int64_t order = AddOrderFor(AdminKod(), 12);
    AddLine(order, 0, "Борщ", 50, 2, 1);
    exec("DELETE FROM ZAKAZ WHERE KOD = " + std::to_string(Basket()));
    ShowList(order);
    // The question is still asked and confirmed; the missing basket is reported only after that.
    host().answerMessageBox(ui::IDOK, "Вы действительно желаете удалить этот заказ ?");
    // The click's handler throws; the program's message loop shows it.
    const std::string said = test::ErrorTextOf([&] { Form_Main->Btn_DeleteZakaz.Click(); });
    EXPECT_EQ(said, "В открытой смене нет корзины смены (нулевого заказа): заказ не удалён");
    // The text is meant for the user, so no Latin word, such as a table or column name, may slip
    // into it.
    EXPECT_EQ(test::LatinWordsIn(said), "");
    // The line still hangs on its order, so the failure left no half-done move behind.
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + std::to_string(order)), "1");
}

// One line of 100 with 10 percent off, a sum discount of 5 and a markup of 10 percent: 100 - 10 -
// 5 + 10 = 95. The markup is taken on the full 100, as 10 percent of the discounted 90 would be 9.
TEST_F(OpenDelete, TotalsShowSumsDiscountMarkupAndTheAmountToPay) {
    const std::int64_t order = AddOrderFor(AdminKod(), 1);
    exec("UPDATE ZAKAZ SET PERCENT_NACENKA = 10, KASSA_SUMMA = 5 WHERE KOD = " + std::to_string(order));
    exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, NAME_BLUDO, PERCENT, ENABLE_PERCENT, CENA, KOLVO) VALUES "
         "(GEN_ID(MY_GEN, 1), " + std::to_string(order) + ", 'Борщ', 10, 1, 100, 1)");
    LoadOrder(order);
    Form_Zakaz->ShowSumma();
    // Only the line discount enters NEW_SUMMA, so it is 90; the sum discount and the markup show
    // up in the amount to pay.
    EXPECT_EQ(rows("SELECT SUMMA, NEW_SUMMA FROM ZAKAZ WHERE KOD = " + std::to_string(order)), (Rows{{"100", "90"}}));
    const Lines shown{Form_Zakaz->L_Summa.Caption(), Form_Zakaz->L_Skidka.Caption(), Form_Zakaz->L_SkidS.Caption(),
                      Form_Zakaz->L_Nacenka.Caption(), Form_Zakaz->L_Itog.Caption()};
    EXPECT_EQ(shown, (Lines{"100,00", "-10,00", "-5,00", "+10,00", "95,00"}));
    EXPECT_FALSE(Form_Zakaz->L_Propis.Caption().empty());

    // A negative sum discount raises the total and shows no discount.
    exec("UPDATE ZAKAZ SET KASSA_SUMMA = -5 WHERE KOD = " + std::to_string(order));
    // The order is not loaded again, so this call has to pick up the changed KASSA_SUMMA itself:
    // 100 - 10 + 5 + 10 = 105.
    Form_Zakaz->ShowSumma();
    EXPECT_EQ(Form_Zakaz->L_SkidS.Caption(), "");
    EXPECT_EQ(Form_Zakaz->L_Itog.Caption(), "105,00");
}

TEST_F(OpenDelete, CustomerDisplayShowsWholeAndMinorUnits) {
    const std::int64_t order = AddOrderFor(AdminKod(), 1);
    AddLine(order, 0, "Борщ", 125.5, 1);
    Form_Main->E_Rub.Text("руб.");
    Form_Main->E_Kop.Text("коп.");
    LoadOrder(order);
    Form_Zakaz->ShowSumma();
    // The fraction .5 must come out as two digits, 50, and not as 5.
    EXPECT_EQ(Form_Prg2->Panel999.Caption(), "125руб. 50коп.");
}

// The copy keeps dish, price, section and partner name, but starts with quantity 0 and unprinted,
// even though its source has 3 portions and is marked as printed.
TEST_F(OpenDelete, ACopyLineHasNoQuantityAndIsNotPrinted) {
    const std::int64_t order = AddOrderFor(AdminKod(), 4);
    const std::int64_t dish = AddDish("Суп", 80);
    AddLine(order, dish, "Суп", 80, 3, 1);
    LoadOrder(order);
    Form_Zakaz->AddZakazStr(Form_Base->QZakazStr);
    // Sorting by KOD puts the source first and the copy second, since the copy gets the later key.
    EXPECT_EQ(rows("SELECT KOD_BLUDO, NAME_BLUDO, CENA, KOLVO, SECTION, PRINT_SECTION, NAME_PARTNER FROM ZAKAZ_STR "
                   "WHERE KOD_ZAKAZ = " + std::to_string(order) + " ORDER BY KOD"),
              (Rows{{std::to_string(dish), "Суп", "80", "3", "2", "1", "Кухня"},
                    {std::to_string(dish), "Суп", "80", "0", "2", "0", "Кухня"}}));
    EXPECT_EQ(NewLogLines(),
              Lines{"Заказ|Заказ № 4 Обслуживает: Администратор, добавлено блюдо < Суп > Цена: 80, Кол-во: 0"});
}

}  // namespace
