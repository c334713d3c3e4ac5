// The deferred payments window: the list of unpaid account orders, its
// filter, looking at an order, and the settlement in the open shift (rights,
// confirmation, the account's sum and the shift's takings afterwards).

#include <gtest/gtest.h>

#include "accounts/Unit_FindLSSmena.h"
#include "accounts/Unit_LSSmena.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/datetime.h"
#include "printing/FiscalReceipt.h"
#include "printing/Unit_MyPrint.h"
#include "tests/accounts/totals/totals_fixture.h"
#include "tests/support/simulated_register.h"

namespace test {
namespace {

using Lines = std::vector<std::string>;

// Puts two deferred orders of a second account on either side of the fixture's one of 10.03, so
// the accounts interleave by date and group by name. The tests drive the program's global forms
// through InWindow and check the outcome in the database with Status, because the window's list is
// only the program's view of it.
class DeferredPayments : public TotalsTest {
public:
    DeferredPayments() {
        // A second account with two deferred orders of its own, opened on
        // other days; the fixture's deferred order is Иванов's of 10.03.
        exec("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP, DOP) VALUES (GEN_ID(MY_GEN, 1), 'Д''Артаньян', 0,"
             " '1', 0, 1, 'мушкетёр')");
        other = std::stoll(one("SELECT MAX(KOD) FROM LS"));
        for (const char* day : {"2024-03-08", "2024-03-12"}) {
            // The brace list repeats what the SQL below writes (dish 505, price 60, quantity 1,
            // percent 0), and StoreOrderSums is given this struct, so change both together. The
            // key stays 0 until AddOrder returns the real one.
            FixtureOrder o{0, shiftB, 0, other, 2, 5, 0, 0, {{505, 60, 1, 0}}};
            o.kod = AddOrder(shiftB, 2, 5);
            exec("UPDATE ZAKAZ SET KOD_LS = " + std::to_string(other) + ", DATE_OPEN = '" + day +
                 "', KOD_PERSON = " + std::to_string(waiter) + " WHERE KOD = " + std::to_string(o.kod));
            exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO_MEROV, CENA, KOLVO, PERCENT, ENABLE_PERCENT) VALUES (" +
                 std::to_string(o.kod) + ", 505, 60, 1, 0, 1)");
            StoreOrderSums(o);
            orders.push_back(o);
        }
        // With no date or name filter and sort item 0, a test that leaves the filter alone sees
        // all three orders.
        Form_FindLSSmena->CB_AllDates.Checked(true);
        Form_FindLSSmena->CB_AllNames.Checked(true);
        Form_FindLSSmena->RGSort.ItemIndex(0);
        // Closing and opening runs the query again, now that the rows above are written.
        Form_Base->QSmenaOpen.Close();
        Form_Base->QSmenaOpen.Open();
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
        host().clearMessageBoxes();
    }
    // The handler is registered before the click because the click returns only after the modal
    // window has closed. A failed ASSERT in the caller's lambda returns from that lambda alone, so
    // BtnExit is still pressed and the window does not stay open.
    template <class F>
    void InWindow(F inside) {
        host().expectModal<TForm_LSSmena>([&](TForm_LSSmena& w) {
            inside(w);
            w.BtnExit.Click();
        });
        Form_Main->Btn_LS.Click();
    }
    Lines Listed() {
        Lines out;
        // The walk leaves the cursor past the last row; a caller that needs a current row has to
        // move it again.
        db::Query& q = Form_LSSmena->QOpenLS;
        for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("FIO").AsString() + " " + q.FieldByName("DATE_OPEN").AsString());
        return out;
    }
    std::string Status(std::int64_t kod) {
        // Gives "4/" and the shift's key for an order settled in that shift, and "2/0" for a
        // deferred one. Without COALESCE the NULL closing shift would turn the whole concatenation
        // into NULL.
        return one("SELECT STATUS || '/' || COALESCE(KOD_SMENA_CLOSE, 0) FROM ZAKAZ WHERE KOD = " + std::to_string(kod));
    }
    std::int64_t other = 0;
};

TEST_F(DeferredPayments, TheListShowsEveryDeferredOrderInTheChosenOrder) {
    InWindow([&](TForm_LSSmena& w) {
        EXPECT_TRUE(w.BtnClose.Enabled());
        EXPECT_EQ(Listed(), (Lines{"Д'Артаньян 08.03.2024", "Иванов 10.03.2024", "Д'Артаньян 12.03.2024"}));
        // Listed() has run the cursor to the end. The memo follows the current row, and the first
        // one belongs to the account created with this note.
        w.QOpenLS.First();
        EXPECT_EQ(w.M_Dop.Text(), "мушкетёр");
    });
    // Item 1 sorts by name and then by date: the order of 12.03 now comes before Иванов's of
    // 10.03. The choice is made between two openings of the window.
    Form_FindLSSmena->RGSort.ItemIndex(1);
    InWindow([&](TForm_LSSmena&) {
        EXPECT_EQ(Listed(), (Lines{"Д'Артаньян 08.03.2024", "Д'Артаньян 12.03.2024", "Иванов 10.03.2024"}));
    });
}

TEST_F(DeferredPayments, WithNoDeferredOrdersTheButtonOnlySaysSo) {
    // Status 3 takes the orders out of the deferred list. The button is pressed without InWindow,
    // since no window is expected to open.
    exec("UPDATE ZAKAZ SET STATUS = 3 WHERE STATUS = 2");
    Form_Main->Btn_LS.Click();
    EXPECT_EQ(Messages(), Lines{"Нет отложенных платежей !!!"});
    EXPECT_FALSE(Form_LSSmena->QOpenLS.Active());
}

TEST_F(DeferredPayments, TheFilterTakesOneAccountFoundByAPartOfItsNameAndADateRangeWithBothEnds) {
    InWindow([&](TForm_LSSmena& w) {
        // The windows nest: this handler has to be in place before BitBtn2 opens the filter from
        // inside the list window.
        host().expectModal<TForm_FindLSSmena>([&](TForm_FindLSSmena& f) {
            EXPECT_FALSE(f.Start_Date.Enabled());
            EXPECT_FALSE(f.GridLS.Enabled());
            f.CB_AllDates.Checked(false);
            f.CB_AllNames.Checked(false);
            EXPECT_TRUE(f.Start_Date.Enabled());
            EXPECT_EQ(f.GridLS.Color(), ui::clWindow);
            EXPECT_FALSE(f.E_Context.Enabled());
            f.CB_Context.Checked(true);
            // A lower-case fragment with an apostrophe: the search has to ignore case and cope
            // with the quote character.
            f.E_Context.Text("д'ар");
            int key = 0;
            f.E_Context.OnKeyUp(f.E_Context, key, {});
            EXPECT_EQ(f.GridLS.Color(), ui::clBtnFace);
            // The search runs 500 ms after the key: at 499 both accounts are still listed, and one
            // more millisecond leaves one.
            host().advance(499);
            EXPECT_EQ(f.QLS.RecordCount(), 2);
            host().advance(1);
            ASSERT_EQ(f.QLS.RecordCount(), 1);
            EXPECT_EQ(f.QLS.FieldByName("FIO").AsString(), "Д'Артаньян");
            // With the start after the end, OK is refused and the modal result stays 0, so the
            // same window can go on to take the corrected range.
            f.Start_Date.Date(text::encode_date(2024, 3, 12));
            f.Stop_Date.Date(text::encode_date(2024, 3, 8));
            f.BitBtn1.Click();
            EXPECT_EQ(f.ModalResult(), 0);
            // From 09.03 to 12.03 the order of 08.03 falls out, the one of 12.03 stays because the
            // end day counts, and Иванов's of 10.03 is dropped by the account although its date
            // fits.
            f.Start_Date.Date(text::encode_date(2024, 3, 9));
            f.Stop_Date.Date(text::encode_date(2024, 3, 12));
            f.BitBtn1.Click();
        });
        w.BitBtn2.Click();
        EXPECT_EQ(Listed(), Lines{"Д'Артаньян 12.03.2024"});
        EXPECT_EQ(Messages(), Lines{"Дата начала периода не может быть больше даты конца периода !"});
    });
}

TEST_F(DeferredPayments, SettlingTheLastOrderMakesItPaidInTheOpenShiftAndTheAccountsSumFollows) {
    // Leaves the fixture's order as the only deferred one, so that settling it empties the list.
    exec("UPDATE ZAKAZ SET STATUS = 3 WHERE KOD_LS = " + std::to_string(other));
    const FixtureOrder& o = OrderNo(2);
    InWindow([&](TForm_LSSmena& w) {
        ASSERT_EQ(w.QOpenLS.RecordCount(), 1);
        // The question quotes the cash amount of 242, not the order's sum of 220; the log line
        // checked below carries both.
        host().answerMessageBox(ui::IDOK, "Вы уверены что хотите закрыть отложенный платёж лицевого счёта \"Иванов\" на "
                                          "сумму 242,00 ?");
        w.GridLSDblClick(w.GridLS);
        // The reloaded list is empty: the message comes and the button goes off, but the window
        // stays up until InWindow presses BtnExit.
        EXPECT_EQ(Messages().back(), "Нет отложенных платежей !!!");
        EXPECT_FALSE(w.BtnClose.Enabled());
        EXPECT_TRUE(w.Showing());
    });
    EXPECT_EQ(Status(o.kod), "4/" + std::to_string(shiftOpen));
    // The account's sum is what its paid orders cost: this one and the one settled before.
    EXPECT_NEAR(std::stod(one("SELECT SUMMA FROM LS WHERE KOD = " + std::to_string(account))),
                Kassa(OrderNo(2)) + Kassa(OrderNo(3)), 1e-9);
    // The shift takes this order's 242 alone, while the account's sum above also contains order 3.
    EXPECT_EQ(one("SELECT TAKE_FROM_LS FROM SMENA WHERE KOD = " + std::to_string(shiftOpen)), "242");
    EXPECT_EQ(NewLogLines(), Lines{"Выбор блюд|Заказ № 2, Обслуживает: Петров, Л/Сч: Иванов закрыт. Сумма: 220, "
                                   "Скидка: 0, Касса: 242"});
}

TEST_F(DeferredPayments, StaffCannotSettleAndACancelledQuestionChangesNothing) {
    struct Case {
        int status;
        // True where the rights suffice, so that the confirmation question comes up.
        bool asked;
    };
    // Staff are turned away before the question, so no answer is queued for them; the cashier is
    // asked and cancels. Either way exactly one message box appears.
    for (Case c : {Case{kStatusStaff, false}, Case{kStatusCashier, true}}) {
        SCOPED_TRACE(c.status);
        LogInAs(AdminKod(), c.status, "Администратор");
        host().clearMessageBoxes();
        InWindow([&](TForm_LSSmena& w) {
            if (c.asked) host().answerMessageBox(ui::IDCANCEL);
            w.BtnClose.Click();
        });
        ASSERT_EQ(Messages().size(), 1u);
        // rfind from position 0 is a prefix test. The question continues with the account and sum
        // of the current row, and this test does not choose a row.
        EXPECT_EQ(Messages()[0].rfind(c.asked ? "Вы уверены что хотите закрыть отложенный платёж"
                                              : "Для закрытия счёта статус пользователя должен быть не ниже чем "
                                                "\"Пользователь-Кассир\"",
                                      0),
                  0u)
            << Messages()[0];
        EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE STATUS = 2"), "3");
    }
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(DeferredPayments, AnOrderSettledMeanwhileElsewhereIsNotSettledAgain) {
    const FixtureOrder& o = OrderNo(2);
    InWindow([&](TForm_LSSmena& w) {
        // KOD1 is the order's key: the select returns both LS.KOD and ZAKAZ.KOD, and the second
        // column of that name gets the suffix. Plain KOD would be the account's key.
        ASSERT_TRUE(w.QOpenLS.Locate("KOD1", db::Value(static_cast<long long>(o.kod))));
        // Another workstation settles it in shift B while the question is up.
        host().onMessageBox = [&](const std::string&) {
            // The hook removes itself first, because the refusal that follows is a message box too
            // and would run the procedure again.
            host().onMessageBox = nullptr;
            exec("EXECUTE PROCEDURE CLOSE_ZAKAZ(" + std::to_string(o.kod) + ", " + std::to_string(shiftB) + ", 10)");
        };
        // The OK answers a question asked while the order was still deferred, so the settlement
        // has to check the order's state after the answer.
        host().answerMessageBox(ui::IDOK);
        w.BtnClose.Click();
        EXPECT_EQ(w.QOpenLS.RecordCount(), 2);
    });
    // Shift B stands: the open shift must not overwrite a closing shift that is already stored.
    EXPECT_EQ(Status(o.kod), "4/" + std::to_string(shiftB));
    EXPECT_EQ(Messages().back(), "Этот отложенный платёж уже закрыт на другом рабочем месте. Список отложенных "
                                 "платежей обновлён.");
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(DeferredPayments, WithTheShiftClosedMeanwhileNothingIsSettled) {
    const FixtureOrder& o = OrderNo(2);
    InWindow([&](TForm_LSSmena& w) {
        ASSERT_TRUE(w.QOpenLS.Locate("KOD1", db::Value(static_cast<long long>(o.kod))));
        // Only the database row changes. The test does not reopen QSmenaOpen, so a refusal based
        // on what the program loaded earlier would not come.
        exec("UPDATE SMENA SET STATUS = 11 WHERE KOD = " + std::to_string(shiftOpen));
        host().answerMessageBox(ui::IDOK);
        w.BtnClose.Click();
    });
    EXPECT_EQ(Status(o.kod), "2/0");
    EXPECT_EQ(Messages().back(), "Необходимо сначала открыть смену !!!");
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(DeferredPayments, ViewingShowsTheOrderReadOnlyAndReloadsTheShiftList) {
    const FixtureOrder& o = OrderNo(2);
    InWindow([&](TForm_LSSmena& w) {
        ASSERT_TRUE(w.QOpenLS.Locate("KOD1", db::Value(static_cast<long long>(o.kod))));
        // Viewing borrows shared state: it loads one order into Form_Base's QZakaz and switches
        // CanEdit off on the global order form. Both have to be put back once the view closes,
        // which the last two checks verify.
        host().expectModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
            EXPECT_FALSE(z.CanEdit);
            EXPECT_EQ(Form_Base->QZakaz.FieldByName("KOD").AsInt64(), o.kod);
            EXPECT_EQ(Form_Base->QZakazStr.RecordCount(), 2);
            z.ModalResult(ui::mrCancel);
        });
        w.BitBtn1.Click();
    });
    EXPECT_TRUE(Form_Zakaz->CanEdit);
    EXPECT_EQ(Form_Base->QZakaz.RecordCount(), 0) << "the open shift's list, which has no orders";
}

// The same on the register simulator.
class SettlementOnRegister : public DeferredPayments, protected SimulatedRegister {
public:
    void RegisterInUse(bool on) {
        // DataReady is down only while the choice changes, and ends up true whatever it was
        // before.
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(on ? 1 : 0);
        DataReady = true;
    }
    // The choice sits in a global form, so it is switched off again for whatever runs next. This
    // body runs before the base destructors, while the fixture still exists.
    ~SettlementOnRegister() override { RegisterInUse(false); }
    // Settles the fixture's deferred order from the window, answering OK.
    void SettleFromWindow(std::int64_t kod) {
        InWindow([&](TForm_LSSmena& w) {
            ASSERT_TRUE(w.QOpenLS.Locate("KOD1", db::Value(static_cast<long long>(kod))));
            host().answerMessageBox(ui::IDOK);
            w.BtnClose.Click();
        });
    }
};

TEST_F(SettlementOnRegister, ASettlementRegistersOneReceiptOnlyWhenTheRegisterIsInUseAndAFailureKeepsItDeferred) {
    struct Case {
        bool inUse;
        const char* failRule;  // the simulator's failure, or null
        // Closed receipts expected in this case's own journal, not a running total over the cases.
        int receipts;
        bool settled;
        bool noDriver = false;  // in use, its driver not loaded
    };
    // A working register gives one receipt and a settled order; with the register off the order is
    // settled without one. If closing the receipt fails or the driver is absent, the order stays
    // deferred.
    for (const Case& c : {Case{true, nullptr, 1, true}, Case{false, nullptr, 0, true},
                          Case{true, "!CloseCheck:1:-200:Обрыв связи", 0, false}, Case{true, nullptr, 0, false, true}}) {
        SCOPED_TRACE(std::string(c.inUse ? "in use" : "not in use") + (c.failRule ? c.failRule : "") +
                     (c.noDriver ? " without its driver" : ""));
        // The first two cases settle the order, so each round makes it deferred again and clears
        // its closing shift.
        exec("UPDATE ZAKAZ SET STATUS = 2, KOD_SMENA_CLOSE = NULL WHERE KOD = " + std::to_string(OrderNo(2).kod));
        // A register of its own for each case: its failure rules are read once.
        journal_ = std::string(std::getenv("VORLANTO_HOME")) + "journal-" + std::to_string(c.receipts) +
                   (c.failRule ? "-failing" : "") + (c.inUse ? "" : "-off") + ".txt";
        ::setenv("VORLANTO_FISCAL_JOURNAL", journal_.c_str(), 1);
        // Set before the driver is created and removed right after, so the rule acts in its own
        // case only. The journal names do not collide either: journal-1, journal-0-off,
        // journal-0-failing and journal-0.
        if (c.failRule) ::setenv("VORLANTO_FISCAL_FAIL", c.failRule, 1);
        driver_ = automation::create_object("AddIn.FiscalPrinter");
        FiscalDriver = c.noDriver ? automation::Variant() : automation::Variant(driver_);
        ::unsetenv("VORLANTO_FISCAL_FAIL");
        RegisterInUse(c.inUse);
        host().clearMessageBoxes();
        SettleFromWindow(OrderNo(2).kod);
        EXPECT_EQ(Closed(), c.receipts);
        EXPECT_EQ(Status(OrderNo(2).kod), c.settled ? "4/" + std::to_string(shiftOpen) : "2/0");
        if (c.noDriver) {
            EXPECT_EQ(Messages().back(), printing::receipt::kNoDriverText);
        } else if (!c.settled) {
            EXPECT_NE(Messages().back().find("Обрыв связи"), std::string::npos) << Messages().back();
        }
    }
}

TEST_F(SettlementOnRegister, ASecondSettlementOfTheSameOrderIsRefusedWithoutAReceipt) {
    RegisterInUse(true);
    const std::int64_t kod = OrderNo(2).kod;
    SettleFromWindow(kod);
    ASSERT_EQ(Closed(), 1);
    // Kept for comparison: the refused second attempt must leave the log exactly as it is now.
    const std::vector<std::string> log = NewLogLines();
    // The window as another workstation still shows it: the settled order listed.
    InWindow([&](TForm_LSSmena& w) {
        // The second account's two orders are still deferred, so the window opens at all. Its
        // query is then replaced by one without a status condition, which lists the settled order
        // as its only row.
        w.QOpenLS.Close();
        w.QOpenLS.SQL = {"Select LS.KOD, LS.FIO, LS.PASPORT, LS.SCANCODE, LS.DOP, ZAKAZ.KOD, ZAKAZ.DATE_OPEN,",
                         "ZAKAZ.KOD_LS, ZAKAZ.SUMMA, ZAKAZ.SKIDKA, ZAKAZ.KASSA, ZAKAZ.KOD_SMENA_CLOSE FROM LS",
                         "JOIN ZAKAZ ON LS.Kod = Zakaz.Kod_LS WHERE ZAKAZ.KOD = " + std::to_string(kod)};
        w.QOpenLS.Open();
        host().answerMessageBox(ui::IDOK);
        w.BtnClose.Click();
    });
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(NewLogLines(), log);
    EXPECT_EQ(Messages().back(), "Этот отложенный платёж уже закрыт на другом рабочем месте. Список отложенных "
                                 "платежей обновлён.");
    EXPECT_EQ(Status(kod), "4/" + std::to_string(shiftOpen));
}

}  // namespace
}  // namespace test
