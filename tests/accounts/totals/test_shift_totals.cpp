// The shift totals window over closed shifts of known rows: what it lists,
// the totals a correction stores (compared with sums worked out here from the
// rows), its refusals, the debounced order list, the row colours and the date
// column setting.

#include <gtest/gtest.h>

#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_SetupObmen.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/Unit_Menu.h"
#include "orders/Unit_Zakaz.h"
#include "tests/accounts/totals/totals_fixture.h"

namespace test {
namespace {

// Drives the real totals window: InWindow opens and closes it, and the other helpers move or read
// its two datasets. `f` is bound after the TotalsTest constructor has run, so Form_Itogi has to
// exist by then.
class ShiftTotals : public TotalsTest {
public:
    TForm_Itogi& f = *Form_Itogi;
    // Shows the window from the shift sheet and runs `inside` while it shows.
    template <class F>
    void InWindow(F inside) {
        // The handler has to be registered before the click, because the window runs inside that
        // click. A failed ASSERT in `inside` returns from that lambda alone, so the exit button is
        // still pressed and the checks after InWindow still run.
        host().expectModal<TForm_Itogi>([&](TForm_Itogi& w) {
            inside(w);
            w.BtnExit.Click();
        });
        Form_Main->BtnItogiS.Click();
    }
    bool OnShift(std::int64_t shift) {
        // Moves the shift cursor but does not wait for the delayed order list; a caller that needs
        // the orders at once follows it with GridSmenaDblClick.
        return f.QSmenaI.Locate("KOD", db::Value(static_cast<long long>(shift)));
    }
    std::vector<int> ListedNumbers() {
        std::vector<int> out;
        // The walk leaves QZakazI at its end, so a caller that needs a certain order must Locate
        // it afterwards. Numbers come in the dataset's own order, so comparing the vector checks
        // the sorting too.
        for (f.QZakazI.First(); !f.QZakazI.Eof(); f.QZakazI.Next())
            out.push_back(f.QZakazI.FieldByName("NUMBER_ZAKAZ").AsInteger());
        return out;
    }
    static void ExpectTotals(const ExpectedShift& got, const ExpectedShift& want) {
        EXPECT_NEAR(got.summa, want.summa, 1e-9);
        EXPECT_NEAR(got.newSumma, want.newSumma, 1e-9);
        EXPECT_NEAR(got.nacenka, want.nacenka, 1e-9);
        EXPECT_NEAR(got.sendToLs, want.sendToLs, 1e-9);
        EXPECT_NEAR(got.takeFromLs, want.takeFromLs, 1e-9);
        EXPECT_NEAR(got.realKassa, want.realKassa, 1e-9);
    }
};

TEST_F(ShiftTotals, TheOrderListShowsTheShiftsOrdersWithTheirSumsAndTheBasketOnlyToAdministrators) {
    struct Case {
        int status;
        std::vector<int> numbers;
        bool edit;
    };
    for (const Case& c : {Case{kStatusAdmin, {0, 1, 2, 3, 4}, true}, Case{kStatusCashier, {1, 2, 3, 4}, false}}) {
        SCOPED_TRACE(c.status);
        LogInAs(AdminKod(), c.status, "Администратор");
        InWindow([&](TForm_Itogi& w) {
            EXPECT_EQ(w.QSmenaI.RecordCount(), 3);
            EXPECT_EQ(w.QSmenaI.FieldByName("KOD").AsInt64(), shiftA);
            EXPECT_EQ(ListedNumbers(), c.numbers);
            EXPECT_EQ(w.BtnEdit.Enabled(), c.edit);
            for (const FixtureOrder& o : orders) {
                // The cashier's list has no basket, so Locate fails for it and the row is skipped.
                // Another missing order would not go unnoticed, since ListedNumbers was compared
                // above.
                if (o.shift != shiftA || !w.QZakazI.Locate("KOD", db::Value(static_cast<long long>(o.kod)))) continue;
                EXPECT_NEAR(w.QZakazI.FieldByName("SUMMA").AsFloat(), Summa(o), 1e-9) << o.number;
                EXPECT_NEAR(w.QZakazI.FieldByName("KASSA").AsFloat(), Kassa(o), 1e-9) << o.number;
                EXPECT_NEAR(w.QZakazI.FieldByName("SUMMA_NACENKA").AsFloat(), Markup(o), 1e-9) << o.number;
                EXPECT_EQ(w.QZakazI.FieldByName("FIO").AsString(), "Петров");
                EXPECT_EQ(w.QZakazI.FieldByName("FIO1").AsString(), o.account ? "Иванов" : "");
            }
        });
    }
}

TEST_F(ShiftTotals, CorrectingASettledOrderRecomputesTheShiftThatTookItAndTheShiftThatTookTheMoney) {
    // A reference, not a copy: SetQuantity must change the element of `orders` that Expected
    // reads, or the comparison would use the old quantity.
    FixtureOrder& settled = OrderNo(3);
    InWindow([&](TForm_Itogi& w) {
        ASSERT_TRUE(w.QZakazI.Locate("KOD", db::Value(static_cast<long long>(settled.kod))));
        host().expectModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
            EXPECT_TRUE(z.CanEdit);
            EXPECT_EQ(Form_Base->QZakaz.FieldByName("KOD").AsInt64(), settled.kod);
            EXPECT_EQ(Form_Base->QZakazStr.RecordCount(), 1);
            // What the dish choice writes when a portion is added.
            SetQuantity(settled, 0, 3);
            // The window closes with a cancel result, and the totals below must be recomputed all
            // the same.
            z.ModalResult(ui::mrCancel);
        });
        w.GridZakazDblClick(w.GridZakaz);
        // The order window's closing reloaded the shift list on the same shift.
        EXPECT_EQ(w.QSmenaI.FieldByName("KOD").AsInt64(), shiftA);
        EXPECT_EQ(w.QZakazI.FieldByName("KOD").AsInt64(), settled.kod);
    });
    // With three portions, shift A holds orders 1, 2 and 3: 225 + 220 + 240 = 685 before discounts
    // and 665 after. 242 + 240 = 482 goes to accounts, which leaves 205 in the till. Shift B has
    // 25 of its own plus the 240 taken from the account, so 265.
    ExpectTotals(Stored(shiftA), Expected(shiftA));
    ExpectTotals(Stored(shiftB), Expected(shiftB));
    EXPECT_NEAR(Expected(shiftB).takeFromLs, 240, 1e-9);
    // SetQuantity touches ZAKAZ_STR alone, so the order's own sum of 80 * 3 has to come from the
    // correction.
    EXPECT_EQ(one("SELECT SUMMA FROM ZAKAZ WHERE KOD = " + std::to_string(settled.kod)), "240");
    const std::vector<std::string> log = NewLogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Итоги смен|Исправление заказа № 3 из формы итогов смен, Обслуживает: Петров, Л/Сч Иванов, "
                          "Сумма: " + Form_Zakaz->L_Summa.Caption() + ", Скидка: " + Form_Zakaz->L_Skidka.Caption() +
                          ", Наценка: " + Form_Zakaz->L_Nacenka.Caption() + ", Касса: " +
                          Form_Zakaz->L_Itog.Caption());
    EXPECT_FALSE(Form_Base->QZakaz.Active());
}

TEST_F(ShiftTotals, CorrectingAnOrderPaidInItsOwnShiftRecomputesThatShiftAndLogsNoAccount) {
    FixtureOrder& closed = OrderNo(1);
    InWindow([&](TForm_Itogi& w) {
        ASSERT_TRUE(w.QZakazI.Locate("KOD", db::Value(static_cast<long long>(closed.kod))));
        host().expectModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
            SetQuantity(closed, 1, 4);
            z.ModalResult(ui::mrCancel);
        });
        w.BtnEdit.Click();
    });
    ExpectTotals(Stored(shiftA), Expected(shiftA));
    const std::string last = NewLogLines().back();
    EXPECT_EQ(last.find(", Л/Сч"), std::string::npos) << last;
    EXPECT_EQ(last.rfind("Итоги смен|Исправление заказа № 1 из формы итогов смен, Обслуживает: Петров, Сумма: ", 0), 0u)
        << last;
}

TEST_F(ShiftTotals, CorrectionIsRefusedSilentlyForNonAdministratorsAndEmptyNumberedOrders) {
    struct Case {
        int status;
        double summa;
        int number;
        bool opens;
    };
    // The cases sit on the edges of the rule: a zero sum blocks a numbered order while 0.01 opens
    // it, number 0 opens even at zero, and a chief is refused although the order has a sum.
    for (const Case& c : {Case{kStatusAdmin, 0, 3, false}, Case{kStatusAdmin, 0.01, 3, true},
                          Case{kStatusAdmin, 0, 0, true}, Case{kStatusChief, 100, 3, false}}) {
        SCOPED_TRACE(std::to_string(c.summa) + " № " + std::to_string(c.number));
        LogInAs(AdminKod(), c.status, "Администратор");
        const std::int64_t kod = AddOrder(shiftB, 3, c.number);
        exec("UPDATE ZAKAZ SET SUMMA = " + std::to_string(c.summa) + ", NEW_SUMMA = 0 WHERE KOD = " +
             std::to_string(kod));
        const std::size_t modals = host().modalLog().size();
        InWindow([&](TForm_Itogi& w) {
            ASSERT_TRUE(OnShift(shiftB));
            // Loads shift B's orders without the delay; the Locate below needs them already
            // listed.
            w.GridSmenaDblClick(w.GridSmena);
            ASSERT_TRUE(w.QZakazI.Locate("KOD", db::Value(static_cast<long long>(kod))));
            if (c.opens) host().expectModal<TForm_Zakaz>([](TForm_Zakaz& z) { z.ModalResult(ui::mrCancel); });
            w.BtnEdit.Click();
        });
        // The totals window itself, and the order window when the correction opens.
        EXPECT_EQ(host().modalLog().size() - modals, c.opens ? 2u : 1u);
        exec("DELETE FROM ZAKAZ WHERE KOD = " + std::to_string(kod));
    }
}

TEST_F(ShiftTotals, ADoubleClickOnAnOrderCorrectsItOnlyWhereTheCorrectionButtonIsEnabled) {
    // This order has a stored sum of 225, so the refusal of empty orders cannot be what stops the
    // double click here.
    FixtureOrder& closed = OrderNo(1);
    for (const int status : {kStatusAdmin, kStatusChief, kStatusCashier, kStatusStaff}) {
        SCOPED_TRACE(status);
        LogInAs(AdminKod(), status, "Администратор");
        const std::size_t modals = host().modalLog().size();
        InWindow([&](TForm_Itogi& w) {
            ASSERT_TRUE(w.QZakazI.Locate("KOD", db::Value(static_cast<long long>(closed.kod))));
            if (w.BtnEdit.Enabled()) host().expectModal<TForm_Zakaz>([](TForm_Zakaz& z) { z.ModalResult(ui::mrCancel); });
            EXPECT_EQ(w.BtnEdit.Enabled(), status == kStatusAdmin);
            w.GridZakazDblClick(w.GridZakaz);
        });
        EXPECT_EQ(host().modalLog().size() - modals, status == kStatusAdmin ? 2u : 1u);
    }
}

TEST_F(ShiftTotals, MovingThroughTheShiftsLoadsTheOrdersOnce350msAfterTheLastMove) {
    InWindow([&](TForm_Itogi& w) {
        EXPECT_EQ(ListedNumbers().size(), 5u);
        w.QSmenaI.Next();
        // The second move comes 200 ms after the first and must restart the wait. At the check
        // after 349 ms more, 549 ms have passed since the first move, so a timer that was not
        // restarted would already have loaded the list.
        host().advance(200);
        w.QSmenaI.Next();
        EXPECT_FALSE(w.QZakazI.Active());
        EXPECT_EQ(w.GridZakaz.Color(), ui::clBtnFace);
        host().advance(349);
        EXPECT_FALSE(w.QZakazI.Active());
        host().advance(1);
        ASSERT_TRUE(w.QZakazI.Active());
        EXPECT_EQ(w.GridZakaz.Color(), ui::clWindow);
        EXPECT_TRUE(w.QZakazI.IsEmpty()) << "the open shift has no orders";
        // Moving back would start the wait again, but the double click loads shift B's single
        // order with no time advanced.
        w.QSmenaI.Prior();
        w.GridSmenaDblClick(w.GridSmena);
        EXPECT_EQ(ListedNumbers(), std::vector<int>{1});
    });
}

TEST_F(ShiftTotals, ShiftRowsAreGreyWhenClosedAndBoldWhenSent) {
    struct Case {
        int status;
        ui::Color background;
        bool bold;
    };
    exec("UPDATE SMENA SET STATUS = 1 WHERE KOD = " + std::to_string(shiftOpen));
    InWindow([&](TForm_Itogi& w) {
        // Status 31 is grey yet not bold, so bold cannot be a plain "21 or higher" test.
        for (const Case& c : {Case{2, ui::clWindow, false}, Case{11, ui::clBtnFace, false},
                              Case{21, ui::clBtnFace, true}, Case{31, ui::clBtnFace, false}}) {
            SCOPED_TRACE(c.status);
            exec("UPDATE SMENA SET STATUS = " + std::to_string(c.status) + " WHERE KOD = " + std::to_string(shiftA));
            ::orders::ReopenAt(w.QSmenaI, shiftA);
            // The status was written straight to the table, so the dataset had to be reopened to
            // show it. RecNo counts from 1 and cellView rows from 0, hence the minus one.
            const ui::CellView v = w.GridSmena.cellView(w.QSmenaI.RecNo() - 1, 1);
            EXPECT_EQ(v.background, c.background);
            EXPECT_EQ((v.font.style & ui::fsBold) != 0, c.bold);
        }
    });
}

TEST_F(ShiftTotals, TheDateColumnSettingIsStoredForEveryWorkstation) {
    InWindow([&](TForm_Itogi& w) {
        EXPECT_FALSE(w.GridZakaz.Columns()[2].Visible());
        w.CB_DateExist.Checked(true);
        EXPECT_TRUE(w.GridZakaz.Columns()[2].Visible());
        // The setting is the mere presence of this row: switching it on leaves one, switching it
        // off leaves none.
        EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'dateInTitogi'"), "1");
        w.CB_DateExist.Checked(false);
        EXPECT_FALSE(w.GridZakaz.Columns()[2].Visible());
    });
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'dateInTitogi'"), "0");
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Настройки|Включить дату в таблице заказов окна ИТОГИ",
                                                       "Настройки|Выключить дату в таблице заказов окна ИТОГИ"}));
}

TEST_F(ShiftTotals, TheExchangeSettingRenamesTheSendAndReceiveButtons) {
    // Registered ahead of time: the settings window opens later, from the Btn_Settnigs click
    // inside the totals window.
    host().expectModal<TForm_SetupObmen>([](TForm_SetupObmen& s) {
        s.RG1.ItemIndex(1);
        s.ED1.Text("Склад");
        s.Btn_Ok.Click();
    });
    InWindow([&](TForm_Itogi& w) {
        EXPECT_EQ(w.Label1.Caption(), "Передать итоги смены\r\nв \"Merovik\"");
        w.Btn_Settnigs.Click();
        EXPECT_EQ(w.Label1.Caption(), "Передать итоги смены\r\nв \"Склад\"");
        EXPECT_EQ(Form_Menu->Label1.Caption(), "Принять меню из\r\"Склад\"");
        const int left = w.Image1.Left();
        // The press goes to the label and the release to the picture, so both must act on the same
        // button panel: the picture shifts by 2 and has to return exactly to `left`.
        w.Label1.OnMouseDown(w.Label1, ui::MouseButton::Left, 0, 1, 1);
        EXPECT_EQ(w.BtnSend.BevelOuter(), ui::BevelCut::Lowered);
        EXPECT_EQ(w.Image1.Left(), left + 2);
        w.Image1.OnMouseUp(w.Image1, ui::MouseButton::Left, 0, 1, 1);
        EXPECT_EQ(w.BtnSend.BevelOuter(), ui::BevelCut::Raised);
        EXPECT_EQ(w.Image1.Left(), left);
    });
    EXPECT_EQ(one("SELECT STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'PrgAccounting'"), "Склад");
}

TEST_F(ShiftTotals, WithScaledWindowsTheWindowOpensAtTheScreensCornerScaledToTheScreen) {
    host().setScreen({1600, 1200});
    ScaleForms = true;
    WideScreen = false;
    f.SetBounds(120, 80, 790, 540);
    // The window already exists, so FormCreate is called by hand to run its scaling under the
    // flags set above. The starting corner is not zero, so that 0, 0 proves a move, and the width
    // doubles from 790 to 1580.
    f.FormCreate(f);
    ScaleForms = false;
    EXPECT_EQ(f.Left(), 0);
    EXPECT_EQ(f.Top(), 0);
    EXPECT_EQ(f.Width(), 1580);
    EXPECT_TRUE(f.BtnSend.DoubleBuffered());
}

}  // namespace
}  // namespace test
