// The shift sheet's order list: who sees which orders, the sort, the colours,
// the purpose change, the limits button, the sum of selected bills and the
// running totals of the open shift.

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_ColorSelect.h"
#include "orders/Unit_ChangeName.h"
#include "orders/Unit_Itog.h"
#include "orders/Unit_Limit.h"
#include "orders/Unit_Monitor.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_SetupSmena.h"
#include "tests/orders/taking/order_fixture.h"

namespace {

using test::Rows;
using Lines = std::vector<std::string>;

// Exercises the shift sheet around its order list: which rows a user gets, how they are sorted and
// coloured, and the dialogs opened from the sheet's buttons. A typical test adds orders, sets the
// user and a setting, refills the list with ShowList and then reads the dataset, the database or
// the log. The list has to be refilled after a change of user or mode, because the visible rows
// are chosen when it is filled. Settings are kept as rows of MY_PARAM or in globals, and tests
// that alter the global colours or sort direction put them back at the end.
class OrderList : public test::OrderTest {
protected:
    // Returns the numbers in dataset order, so a comparison checks the sort as well as the
    // visibility. The walk ends past the last row, so a caller that needs a particular current row
    // must locate it again.
    Lines ListedNumbers() {
        Lines out;
        db::Query& z = Form_Base->QZakaz;
        for (z.First(); !z.Eof(); z.Next()) out.push_back(z.FieldByName("NUMBER_ZAKAZ").AsString());
        return out;
    }
};

// Mode 0 shows staff all orders, mode 1 limits staff to their own, mode 2 limits cashiers too,
// while a chief keeps seeing all of them. In the table the basket, number 0, is listed for the
// administrator alone.
TEST_F(OrderList, VisibilityFollowsTheModeAndTheUsersStatus) {
    const std::int64_t cashier = AddPerson("Кассир", kStatusCashier);
    const std::int64_t staff = AddPerson("Сотрудник", kStatusStaff);
    // One order per owner, with the number telling whose it is, so a list of numbers shows at once
    // whose orders are visible.
    AddOrderFor(AdminKod(), 1);
    AddOrderFor(cashier, 2);
    AddOrderFor(staff, 3);
    struct Case {
        int mode;
        std::int64_t user;
        int status;
        Lines numbers;
    } cases[] = {
        {0, AdminKod(), kStatusAdmin, {"0", "1", "2", "3"}},
        {2, AdminKod(), kStatusChief, {"1", "2", "3"}},
        {1, cashier, kStatusCashier, {"1", "2", "3"}},
        {2, cashier, kStatusCashier, {"2"}},
        {0, staff, kStatusStaff, {"1", "2", "3"}},
        {1, staff, kStatusStaff, {"3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.status));
        // The mode is read from the setup form when the list is filled, so it has to be set before
        // ShowList.
        Form_SetupSmena->My_RG.ItemIndex(c.mode);
        LogInAs(c.user, c.status, "x");
        ShowList();
        EXPECT_EQ(ListedNumbers(), c.numbers);
    }
    // With the sort reversed the chief gets 3, 2, 1, and the basket stays hidden as before.
    SortDescending = true;
    LogInAs(AdminKod(), kStatusChief, "x");
    Form_SetupSmena->My_RG.ItemIndex(0);
    ShowList();
    EXPECT_EQ(ListedNumbers(), (Lines{"3", "2", "1"}));
    // The flag is global and would turn the lists of later tests around.
    SortDescending = false;
}

TEST_F(OrderList, NoOpenShiftDisablesTheOrderButtons) {
    // Closes all shifts at once, so that the list finds none to show.
    exec("UPDATE SMENA SET STATUS = 3");
    Silently(Form_Main->CB_SmenaClose, false);
    ShowList();
    EXPECT_EQ(Messages(), Lines{"Необходимо сначала открыть смену !!!"});
    // Without a shift the list's query stays closed, so nothing may read a current order from it.
    EXPECT_FALSE(Form_Base->QZakaz.Active());
    // These buttons need an open shift or a current order; the name is printed to tell which one
    // failed.
    for (ui::BitBtn* b : {&Form_Main->Btn_NewZak, &Form_Main->Btn_OpenZakaz, &Form_Main->Btn_DeleteZakaz,
                          &Form_Main->Btn_LS, &Form_Main->Btn_Limit, &Form_Main->Btn_ChangeName})
        EXPECT_FALSE(b->Enabled()) << b->Name();
    EXPECT_FALSE(Form_Main->Btn_OpenCloseSmena.Enabled());
}

// Order 1 is deferred and has a client account, order 2 is closed, order 3 is plain, so each look
// can be compared with an ordinary row.
TEST_F(OrderList, RowsAreColouredByAccountStatusAndSelection) {
    exec("INSERT INTO LS (KOD, FIO) VALUES (GEN_ID(MY_GEN, 1), 'Клиент')");
    const std::string ls = one("SELECT MAX(KOD) FROM LS");
    AddOrderFor(AdminKod(), 1, 2, ls);
    AddOrderFor(AdminKod(), 2, 3);
    AddOrderFor(AdminKod(), 3, 1);
    ShowList();
    // Asks the grid's colouring handler directly for one row's look, with the highlight given as
    // the grid would pass it, so nothing has to be drawn.
    auto look = [](int row, bool highlight) {
        ui::CellParams p;
        p.Row = row;
        p.Highlight = highlight;
        Form_Main->Grid_ZakazySmenyGetCellParams(Form_Main->Grid_ZakazySmeny, p);
        return p;
    };
    // Rows: basket, 1 (deferred, account), 2 (closed), 3 (open).
    const ui::CellParams deferred = look(1, false), closed = look(2, false), open = look(3, false);
    EXPECT_TRUE(deferred.Font.Style() & ui::fsBold);
    EXPECT_EQ(deferred.Font.Color(), 0xFF0000);
    EXPECT_EQ(deferred.Background, ui::clBtnFace);
    EXPECT_EQ(closed.Background, ui::clBtnFace);
    // A closed order changes the background only; its font colour stays that of an open one.
    EXPECT_EQ(closed.Font.Color(), open.Font.Color());
    EXPECT_EQ(open.Background, ui::clWindow);
    // Selection wins over status: the closed row loses its button-face background while it is
    // highlighted.
    EXPECT_EQ(look(2, true).Background, SelectionColor);
}

TEST_F(OrderList, PurposeChangeWithItsRights) {
    const std::int64_t order = AddOrderFor(AdminKod(), 1);
    const std::int64_t staff = AddPerson("Сотрудник", kStatusStaff);
    LogInAs(staff, kStatusStaff, "Сотрудник");
    ShowList(order);
    Form_Main->Btn_ChangeName.Click();
    EXPECT_EQ(Messages(), Lines{"Замена назначения заказа (номера стола) доступна сотрудником со статусом не ниже "
                                "начальника смены !"});
    // The mere presence of this row grants the right, as no value is stored. It takes effect at
    // the next click, without a new login.
    exec("INSERT INTO MY_PARAM (KOD, NAME_PARAM) VALUES (GEN_ID(MY_GEN, 1), 'smenaklienta')");
    host().expectModal<TForm_ChangeName>([](TForm_ChangeName& d) {
        // The dialog starts from the order's present purpose, which is also the old name in the
        // log line.
        EXPECT_EQ(d.ComboBox1.Text(), "Стол");
        d.ComboBox1.Text("Стол 7");
        d.ModalResult(ui::mrOk);
    });
    Form_Main->Btn_ChangeName.Click();
    EXPECT_EQ(one("SELECT INFO_ZAKAZ FROM ZAKAZ WHERE KOD = " + std::to_string(order)), "Стол 7");
    EXPECT_EQ(NewLogLines(), Lines{"Смена|Замена назначения заказа с < Стол > на < Стол 7 >"});
    // The change must leave the cursor on the same order.
    EXPECT_EQ(Form_Base->QZakaz.FieldByName("KOD").AsInt64(), order);

    LogInAs(AdminKod(), kStatusAdmin, "Администратор");
    // The administrator passes the rights check, so the refusal that follows can come only from
    // the row being the basket.
    ShowList(Basket());
    // Drops the staff refusal from above, so that the last check sees only the basket's message.
    host().clearMessageBoxes();
    Form_Main->Btn_ChangeName.Click();
    EXPECT_EQ(Messages(), Lines{"Нельзя поменять наименование корзины смены"});
}

TEST_F(OrderList, TheDialogsSwitchLetsStaffChangePurposes) {
    // Switching on, off and on again runs both directions and ends with the right granted.
    host().expectModal<TForm_ChangeName>([](TForm_ChangeName& d) {
        EXPECT_TRUE(d.CB_Smena.Enabled());  // the administrator's
        d.CB_Smena.Checked(true);
        d.CB_Smena.Checked(false);
        d.CB_Smena.Checked(true);
        // The dialog is cancelled, yet the switch keeps its effect: it is stored at the moment it
        // is changed, not on confirmation.
        d.ModalResult(ui::mrCancel);
    });
    ShowList(AddOrderFor(AdminKod(), 1));
    Form_Main->Btn_ChangeName.Click();
    // On, off, on leaves exactly one row: switching off removed the first one instead of leaving a
    // duplicate.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'smenaklienta'"), "1");
    EXPECT_EQ(NewLogLines(), (Lines{"Настройки|Смене разрешено изменять владельца заказа",
                                   "Настройки|Смене запрещено изменять владельца заказа",
                                   "Настройки|Смене разрешено изменять владельца заказа"}));
    LogInAs(AdminKod(), kStatusChief, "Администратор");
    // A chief sees the stored state of the switch but cannot alter it.
    host().expectModal<TForm_ChangeName>([](TForm_ChangeName& d) {
        EXPECT_FALSE(d.CB_Smena.Enabled());
        EXPECT_TRUE(d.CB_Smena.Checked());
        d.ModalResult(ui::mrCancel);
    });
    Form_Main->Btn_ChangeName.Click();
}

TEST_F(OrderList, SelectionColoursAreKeptOnlyWhenConfirmed) {
    // Remembered both to prove that cancelling changes nothing and to restore the global at the
    // end.
    const std::int32_t before = SelectionColor;
    host().expectModal<TForm_ColorSelect>([](TForm_ColorSelect& d) {
        d.Edit1.Color(0x112233);
        d.ModalResult(ui::mrCancel);
    });
    Form_Main->BtnSetupColorSelection.Click();
    EXPECT_EQ(SelectionColor, before);
    // The prefix matches both the background and the font parameter, so neither was written.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM STARTING WITH 'MySelColor'"), "0");

    host().expectModal<TForm_ColorSelect>([](TForm_ColorSelect& d) {
        d.Edit1.Color(0x112233);
        d.Edit1.Font().Color(0x0000FF);
        d.ModalResult(ui::mrOk);
    });
    Form_Main->BtnSetupColorSelection.Click();
    EXPECT_EQ(SelectionColor, 0x112233);
    EXPECT_EQ(SelectionFontColor, 0x0000FF);
    // A separate flag marks that a font colour has been chosen, since the colour value alone
    // cannot tell.
    EXPECT_TRUE(SelectionFontColorSet);
    // Colours are stored as plain numbers in the float column: 0x112233 reads back as 1122867 and
    // 0x0000FF as 255. The shorter name sorts first.
    EXPECT_EQ(rows("SELECT NAME_PARAM, FLOAT_PARAM FROM MY_PARAM WHERE NAME_PARAM STARTING WITH 'MySelColor' ORDER BY 1"),
              (Rows{{"MySelColor", std::to_string(0x112233)}, {"MySelColorFont", std::to_string(0x0000FF)}}));
    EXPECT_EQ(NewLogLines(), Lines{"Настройки|Изменён цвет подкраски выделенных строк смены"});
    // The colour and the flag are globals that outlive the test, so they go back to their earlier
    // state.
    SelectionColor = before;
    SelectionFontColorSet = false;
}

// Mode 2 is chosen first and mode 0 after it: going back to 0 deletes the stored row, so a missing
// row stands for mode 0.
TEST_F(OrderList, VisibilityModeIsStoredOnlyAboveZero) {
    for (int mode : {2, 0}) {
        host().expectModal<TForm_SetupSmena>([=](TForm_SetupSmena& d) {
            d.My_RG.ItemIndex(mode);
            d.ModalResult(ui::mrOk);
        });
        Form_Main->M_SetupTableSmena.Click();
    }
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'TableSmenaSetup'"), "0");
    // Both choices are logged, including the one that leaves no row behind.
    EXPECT_EQ(NewLogLines(), (Lines{"Окно смены|Сотрудники и сотрудники-кассиры видят только свои заказы",
                                   "Окно смены|Все видят все заказы"}));
}

// Three rows are marked, two closed ones of 100 and an open one of 40; the window must report 2
// bills and 200, not 3 and 240.
TEST_F(OrderList, SumOfSelectedBillsCountsOnlyClosedOnes) {
    const std::int64_t a = AddOrderFor(AdminKod(), 1, 3), b = AddOrderFor(AdminKod(), 2, 3),
                       c = AddOrderFor(AdminKod(), 3, 1);
    exec("UPDATE ZAKAZ SET SUMMA = 100, NEW_SUMMA = 100, DATE_CLOSE = '2024-03-15' WHERE KOD IN (" +
         std::to_string(a) + ", " + std::to_string(b) + ")");
    exec("UPDATE ZAKAZ SET SUMMA = 40, NEW_SUMMA = 40 WHERE KOD = " + std::to_string(c));
    ShowList();
    for (std::int64_t k : {a, b, c}) {
        // The mark applies to the row under the cursor, so each order is located first.
        Form_Base->QZakaz.Locate("KOD", db::Value(static_cast<long long>(k)));
        Form_Main->Grid_ZakazySmeny.SelectedRows().CurrentRowSelected(true);
    }
    std::string caption;
    // Starts as true, so that the false expected below can come only from the window itself.
    bool canClose = true;
    host().expectModal<TForm_Sdacha>([&](TForm_Sdacha& d) {
        caption = d.Caption();
        canClose = d.Btn_Close.Enabled();
        d.ModalResult(ui::mrCancel);
    });
    Form_Main->N1Click(Form_Main->N1);
    EXPECT_EQ(caption, "Закрытых счетов: 2,  Сумма: 200,00");
    EXPECT_FALSE(canClose);
    // The form is shared with the plain change calculation, so its usual caption has to return
    // once this use is over.
    EXPECT_EQ(Form_Sdacha->Caption(), "Расчёт сдачи");
}

TEST_F(OrderList, LimitsButtonNeedsAChiefOrTheSetting) {
    LogInAs(AdminKod(), kStatusCashier, "Администратор");
    Form_Main->Btn_Limit.Click();
    EXPECT_EQ(Messages(), Lines{"Вам не доступны корректировки лимитов !"});
    AddDish("Суп", 80);
    DataReady = false;
    Form_Monitor->CheckBox2.Checked(true);
    DataReady = true;
    // -1 tells a window that never opened from one that opened with an empty list.
    int dishes = -1;
    host().expectModal<TForm_Limit>([&](TForm_Limit& w) {
        dishes = w.QStr.RecordCount();
        w.ModalResult(ui::mrOk);
    });
    // The cashier from above is still logged in, so the window opens thanks to the setting and not
    // to the status.
    Form_Main->Btn_Limit.Click();
    EXPECT_EQ(dishes, 1);
}

// A deferred order counts in the totals of all orders but not among the paid ones.
TEST_F(OrderList, RunningTotalsOfAllAndOfPaidOrders) {
    const std::int64_t deferred = AddOrderFor(AdminKod(), 1, 2);
    exec("UPDATE ZAKAZ SET SUMMA = 500, NEW_SUMMA = 500 WHERE KOD = " + std::to_string(deferred));
    Lines all, paid;
    host().expectModal<TForm_Itog>([&](TForm_Itog& w) {
        // The texts are copied while the window is open and compared after the click has returned.
        all = {w.Edit1.Text(), w.Edit2.Text(), w.Edit3.Text(), w.Edit4.Text()};
        paid = {w.Edit5.Text(), w.Edit6.Text(), w.Edit7.Text(), w.Edit8.Text()};
        EXPECT_TRUE(w.CB_PrtItog.Visible());
        EXPECT_FALSE(w.Btn_Print.Visible());
        w.CB_PrtItog.Checked(true);  // the administrator allows printing: the button appears at once
        EXPECT_TRUE(w.Btn_Print.Visible());
        w.ModalResult(ui::mrOk);
    });
    Form_Main->Button_Itogi.Click();
    EXPECT_EQ(all, (Lines{"500", "0", "0", "500"}));
    // With no paid orders the fields stay blank rather than showing 0, unlike the two zeros in the
    // first group.
    EXPECT_EQ(paid, (Lines{"", "", "", ""}));
    EXPECT_EQ(NewLogLines(), Lines{"Настройки|Разрешено сотрудникам печатать итоги смены"});
    // The permission is stored by the switch itself, as a row of its own.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'SmenaPrtItog'"), "1");

    // The same person with staff status: the window is refused and only a message appears.
    LogInAs(AdminKod(), kStatusStaff, "Администратор");
    Form_Main->Button_Itogi.Click();
    EXPECT_EQ(Messages(), Lines{"Просмотр итогов смены доступны сотрудникам со статусом не ниже \"Сотрудник - "
                                "Кассир\" !"});
}

}  // namespace
