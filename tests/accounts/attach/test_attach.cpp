// The attach window over the order window's order: by search, by a card
// through the scan router and by a keyboard-wedge reader; the percent of a
// fixed and of a cumulative account, the period sum, the markup, the order's
// totals afterwards, and detaching again.

#include <string>
#include <vector>

#include "accounts/Unit_LS.h"
#include "accounts/Unit_ToLS.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/datetime.h"
#include "scanner_link/Unit_ComOrKey.h"
#include "scanner_link/Unit_Scan.h"
#include "tests/orders/window/window_fixture.h"

namespace {

std::string S(std::int64_t v) { return std::to_string(v); }

// Gives a zero-padded date such as 2024-03-05, ready for the quoted date in the period test's SQL.
std::string IsoDate(text::DateTime d) {
    const text::DateParts p = text::decode(d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

// Each test starts with no accounts, no cumulative steps and the four account options off, so it
// switches on just what it is about and can check exact row counts.
class AttachToAccount : public test::OrderWindowTest {
protected:
    AttachToAccount() {
        exec("DELETE FROM LS");
        exec("DELETE FROM SKIDKA_NAKOPL");
        // Lines take up to half off; Борщ 2 x 120 and Чай 1 x 30 make 270.
        exec("UPDATE MENU_STR SET MAX_PERCENT = 50");
        for (ui::CheckBox* c : {&m.CB_AllowNewLS, &m.CB_LsOnlyCard, &m.CB_Period, &m.CB_ZakazNaLS})
            c->Checked(false);
        // Index 0 is the starting choice for every test; the keyboard-wedge test switches to 1.
        Form_ComOrKey->RG_Interface.ItemIndex(0);
    }
    // tipSkidki 1: fixed `percent`; 2: cumulative from `summa`.
    std::int64_t Account(const std::string& fio, int tip, int tipSkidki, int percent, double summa,
                         const std::string& card = "", const std::string& useNac = "N", int percentNac = 0) {
        // The values are pasted into the SQL text, so a name must not contain an apostrophe. The
        // note in DOP is "о " plus the name, which the search test reads back from the window.
        exec("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP, TIP_SKIDKI, USE_NAC, PERCENT_NAC, DOP) VALUES "
             "(GEN_ID(MY_GEN, 1), '" + fio + "', " + std::to_string(summa) + ", '1', " + S(percent) + ", " + S(tip) +
             ", " + S(tipSkidki) + ", '" + useNac + "', " + S(percentNac) + ", 'о " + fio + "')");
        // The newest row is found by the highest KOD. That relies on the generator counting
        // upwards.
        const std::int64_t kod = std::stoll(one("SELECT MAX(KOD) FROM LS"));
        if (!card.empty()) {
            // The card code is stored as bytes in its Scrambled form, so it goes in as a parameter
            // and not as text. QRead3 is borrowed from the program: it is closed, moved to the
            // write transaction, and handed back to the read transaction after the commit so that
            // later reads do not run in the wrong one.
            db::Query& q = Form_Base->QRead3;
            if (q.Active()) q.Close();
            q.SQL = {"UPDATE LS SET SCANCODE = :SC WHERE KOD = :K"};
            q.SetTransaction(Form_Base->TransactionWrite);
            Form_Base->TransactionWrite.StartTransaction();
            q.ParamByName("SC").AsBytes(*TForm_Scan::Scrambled(card));
            q.ParamByName("K").AsInt64(kod);
            q.ExecSQL();
            Form_Base->TransactionWrite.Commit();
            q.SetTransaction(Form_Base->TransactionRead);
        }
        return kod;
    }
    // The thresholds are inserted out of order on purpose of the check: read as 1000, 10000, 5000,
    // a lookup that stopped at the first threshold not below 5000.5 would give 3 and not 5.
    void Steps() {
        exec("INSERT INTO SKIDKA_NAKOPL (KOD, SUMMA, PERCENT) VALUES (GEN_ID(MY_GEN, 1), 1000, 3)");
        exec("INSERT INTO SKIDKA_NAKOPL (KOD, SUMMA, PERCENT) VALUES (GEN_ID(MY_GEN, 1), 10000, 10)");
        exec("INSERT INTO SKIDKA_NAKOPL (KOD, SUMMA, PERCENT) VALUES (GEN_ID(MY_GEN, 1), 5000, 5)");
    }
    // Opens the attach window from the order window's button and runs `inside` in it.
    template <class F>
    int ThroughButton(F inside) {
        // A result of -1 means the window never opened, and 0 means `inside` left it open. In the
        // second case it is cancelled here, since Click returns only when the modal window has
        // closed. The expectation has to be set before the click for the same reason.
        int result = -1;
        host().expectModal<TForm_ToLS>([&](TForm_ToLS& f) {
            inside(f);
            result = f.ModalResult();
            if (result == 0) f.ModalResult(ui::mrCancel);
        });
        w.BtnLS.Click();
        return result;
    }
    // Joined as account, account type, percent, sum and discounted sum, so one comparison covers
    // the whole attachment.
    std::string Attached() {
        return OrderColumn("KOD_LS") + "|" + OrderColumn("TIP_LS") + "|" + OrderColumn("PERCENT") + "|" +
               OrderColumn("SUMMA") + "|" + OrderColumn("NEW_SUMMA");
    }
    // Bound before the constructor body runs, which already uses `m`; both forms must therefore
    // exist by the time the base fixture is constructed.
    TForm_Main& m = *Form_Main;
    TForm_Zakaz& w = *Form_Zakaz;
};

TEST(CumulativeSteps, PercentOfTheHighestThresholdStrictlyBelowTheBase) {
    const std::vector<TForm_ToLS::Step> steps = {{1000, 3}, {5000, 5}, {10000, 10}};
    // The bound is strict: 1000 still gives 0 and 1000.01 gives 3, just as 5000 stays at 3 until
    // it is exceeded.
    const std::vector<std::pair<double, int>> cases = {
        {999.99, 0}, {1000, 0}, {1000.01, 3}, {5000, 3}, {5000.5, 5}, {20000, 10}, {0, 0}, {-5, 0}};
    for (const auto& [base, percent] : cases) {
        SCOPED_TRACE(base);
        EXPECT_EQ(TForm_ToLS::CumulativePercent(steps, base), percent);
    }
    EXPECT_EQ(TForm_ToLS::CumulativePercent({}, 20000), 0);
    // Of equal thresholds the last one read wins.
    EXPECT_EQ(TForm_ToLS::CumulativePercent({{100, 2}, {100, 7}}, 200), 7);
    // A base of zero is not a special case: the threshold -10 lies below it, so its percent
    // applies.
    EXPECT_EQ(TForm_ToLS::CumulativePercent({{-10, 1}}, 0), 1);
}

TEST_F(AttachToAccount, BySearchAFixedAccountGivesItsPercentAndTypeAndTheTotals) {
    Account("Сидоров", 1, 2, 3, 0);
    // The account is of the fixed kind, so its large sum must not matter: the order gets 15
    // percent, and 270 becomes 229.5.
    const std::int64_t ivanov = Account("Иванов Пётр", 2, 1, 15, 99999);
    // Sum and staff name are taken before the click, because attaching changes the total while the
    // log line is expected to show the earlier one.
    const std::string sum = w.L_Summa.Caption();
    const std::string staff = Form_Base->QZakaz.FieldByName("FIO").AsString();
    const int result = ThroughButton([&](TForm_ToLS& f) {
        EXPECT_EQ(f.QLS.RecordCount(), 2);
        EXPECT_FALSE(f.E_Context.Enabled());
        EXPECT_TRUE(f.BtnOK.Enabled());
        EXPECT_FALSE(f.BtnNew.Enabled());
        f.CB_Context.Checked(true);
        EXPECT_TRUE(f.E_Context.Enabled());
        f.E_Context.Text("ИВАН");
        int key = 0;
        // The key-up handler is called by hand to start the search delay. The grid turns grey
        // while the search is pending, both rows remain at 499, and the filter applies at 500.
        // Capital "ИВАН" finding "Иванов" shows that case is ignored.
        f.E_Context.OnKeyUp(f.E_Context, key, {});
        EXPECT_EQ(f.GridLS.Color(), ui::clBtnFace);
        host().advance(499);
        EXPECT_EQ(f.QLS.RecordCount(), 2);
        host().advance(1);
        ASSERT_EQ(f.QLS.RecordCount(), 1);
        EXPECT_EQ(f.M_DOP.Text(), "о Иванов Пётр");
        EXPECT_EQ(f.GridLS.Color(), ui::clWindow);
        f.BtnOK.Click();
    });
    EXPECT_EQ(result, ui::mrOk);
    // TIP_LS 2 takes the percent whatever the dishes' limit.
    EXPECT_EQ(Attached(), S(ivanov) + "|2|15|270|229.5");
    EXPECT_EQ(one("SELECT LIST(PERCENT || '/' || ENABLE_PERCENT, ' ') FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(Order())),
              "15/1 15/1");
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Л/Сч|Заказ № 7, Обслуживает: " + staff + ", Сумма: " + sum +
                                                      " прикреплён к Л/Сч: Иванов Пётр"});
    EXPECT_EQ(w.BtnLS.Caption(), "Отмена Л/счёта");
    EXPECT_TRUE(w.CB_EnableSkidka.Checked());

    // Detaching clears the account, the percent and the lines' discount.
    host().answerMessageBox(ui::IDOK, "Вы действительно желаете отключить заказ от лицевого счёта ?");
    // The same button now detaches and asks first, so the answer has to be queued before the
    // click.
    w.BtnLS.Click();
    EXPECT_EQ(OrderColumn("KOD_LS"), test::kNull);
    EXPECT_EQ(OrderColumn("PERCENT"), "0");
    // One query covers both columns: with no negative values, a zero total means that no line
    // keeps a percent or a flag.
    EXPECT_EQ(one("SELECT MAX(PERCENT) + MAX(ENABLE_PERCENT) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(Order())), "0");
    EXPECT_EQ(w.BtnLS.Caption(), "На лицевой счёт");
}

TEST_F(AttachToAccount, ByCardThroughTheRouterACumulativeAccountTakesItsStep) {
    Steps();
    Account("Другой", 1, 2, 0, 0, "555");
    // The 99 is a decoy: a cumulative account must take its percent from the steps. With 5000.5
    // that is 5, and 270 becomes 256.5.
    const std::int64_t petrova = Account("Петрова", 1, 2, 99, 5000.5, "12345");
    m.CB_LsOnlyCard.Checked(true);
    const int result = ThroughButton([&](TForm_ToLS& f) {
        // Orders go to accounts by card only: the list cannot attach.
        EXPECT_FALSE(f.BtnOK.Enabled());
        // The double-click handler is called directly, as a second way to attach from the list
        // besides the disabled OK button.
        f.GridLS.OnDblClick(f.GridLS);
        EXPECT_EQ(f.ModalResult(), 0);
        // A card of no account: the window stays.
        f.Edit1.Text("777");
        f.Button1.Click();
        EXPECT_EQ(f.ModalResult(), 0);
        f.Edit1.Text("12345");
        f.Button1.Click();
    });
    EXPECT_EQ(result, ui::mrOk);
    // 5000.5 is above 5000 and below 10000; TIP_LS 1 holds each line to its limit.
    EXPECT_EQ(Attached(), S(petrova) + "|1|5|270|256.5");
}

TEST_F(AttachToAccount, APeriodCountsOnlyPaidOrdersOpenedWithinIt) {
    Steps();
    // The stored sum of 50000 would give 10 percent, so a result of 3 proves that the period's
    // orders were counted instead.
    const std::int64_t acc = Account("Период", 1, 2, 0, 50000, "4242");
    const text::DateTime today = text::date_of(text::now());
    struct Old {
        int daysAgo;
        int status;
        int kassa;
    };
    int n = 100;
    // Today's 600 and the 500 from 29 days ago make 1100, just above the 1000 step, so both are
    // needed for 3 percent. The three orders of 9000 are too old, in status 2, or dated tomorrow;
    // counting even one of them would reach 10100 and give 10 percent.
    for (const Old o : {Old{0, 3, 600}, Old{29, 4, 500}, Old{30, 3, 9000}, Old{0, 2, 9000}, Old{-1, 3, 9000}}) {
        const std::int64_t z = AddOrder(Shift(), o.status, ++n);
        // The amount goes into SUMMA and NEW_SUMMA while KASSA_SUMMA is zero, so the period sum
        // cannot come from that last column.
        exec("UPDATE ZAKAZ SET KOD_LS = " + S(acc) + ", SUMMA = " + S(o.kassa) + ", NEW_SUMMA = " + S(o.kassa) +
             ", PERCENT_NACENKA = 0, NACENKA = 0, KASSA_SUMMA = 0, DATE_OPEN = '" +
             IsoDate(text::DateTime{today.days - o.daysAgo}) + "' WHERE KOD = " + S(z));
    }
    m.CB_Period.Checked(true);
    const struct {
        std::string days;
        std::string percent;
    } cases[] = {{"30", "3"}, {"0", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        m.E_Days.Text(c.days);
        Load();
        ThroughButton([&](TForm_ToLS& f) {
            f.ScanCode = *TForm_Scan::Scrambled("4242");
            f.FindLSByScanCode();
        });
        EXPECT_EQ(OrderColumn("PERCENT"), c.percent);
        // The order is detached directly in the database so that the next round can attach it
        // again; Load then brings that state into the window.
        exec("UPDATE ZAKAZ SET KOD_LS = NULL, PERCENT = 0 WHERE KOD = " + S(Order()));
    }
    // A day count that is no number stops before anything is written.
    m.E_Days.Text("тридцать");
    Load();
    // The conversion error has to travel out through the modal window and the button click. KOD_LS
    // was cleared by the loop, so a null afterwards shows that nothing was written.
    EXPECT_ANY_THROW(ThroughButton([&](TForm_ToLS& f) {
        f.ScanCode = *TForm_Scan::Scrambled("4242");
        f.FindLSByScanCode();
    }));
    EXPECT_EQ(OrderColumn("KOD_LS"), test::kNull);
}

TEST_F(AttachToAccount, AnAccountWithAMarkupSetsItAndOneWithoutKeepsTheOrders) {
    Account("С наценкой", 1, 1, 0, 0, "1", "Y", 12);
    Account("Без наценки", 1, 1, 0, 0, "2", "N", 30);
    Set("PERCENT_NACENKA", "4");
    Set("NAME_NACENKA", "'Вечер'");
    const struct {
        std::string card, markup;
    } cases[] = {{"2", "4|Вечер"}, {"1", "12|Наценка Л.счёта"}};
    // The account without a markup goes first. The cleanup resets only KOD_LS, so after card 1 the
    // order would hold 12 and no longer the evening markup.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.card);
        Load();
        ThroughButton([&](TForm_ToLS& f) {
            f.ScanCode = *TForm_Scan::Scrambled(c.card);
            f.FindLSByScanCode();
        });
        EXPECT_EQ(OrderColumn("PERCENT_NACENKA") + "|" + OrderColumn("NAME_NACENKA"), c.markup);
        exec("UPDATE ZAKAZ SET KOD_LS = NULL WHERE KOD = " + S(Order()));
    }
}

TEST_F(AttachToAccount, ANewAccountMadeHereIsChosenButNotAttached) {
    m.CB_AllowNewLS.Checked(true);
    m.CB_LsOnlyCard.Checked(true);
    const int result = ThroughButton([&](TForm_ToLS& f) {
        EXPECT_TRUE(f.BtnNew.Enabled());
        EXPECT_FALSE(f.BtnOK.Enabled()) << "an empty list";
        // The account editor opens from inside the attach window, so its expectation is set here,
        // before BtnNew is clicked.
        host().expectModal<TForm_LS>([&](TForm_LS& e) {
            e.E_Name.Text("Новый гость");
            host().click(e.Btn_Save);
        });
        f.BtnNew.Click();
        ASSERT_EQ(f.QLS.RecordCount(), 1);
        EXPECT_EQ(f.QLS.FieldByName("FIO").AsString(), "Новый гость");
        EXPECT_TRUE(f.BtnOK.Enabled()) << "a new account may be attached even by card only";
        // Saving the new account only selects it in the list; the order is still free until OK is
        // clicked.
        EXPECT_EQ(OrderColumn("KOD_LS"), test::kNull);
        f.BtnOK.Click();
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_EQ(OrderColumn("KOD_LS"), one("SELECT KOD FROM LS WHERE FIO = 'Новый гость'"));
}

TEST_F(AttachToAccount, AKeyboardWedgeCodeInBurstsIsLookedUpOnceWhole) {
    const std::int64_t acc = Account("Клин", 1, 1, 10, 0, "98765");
    Form_ComOrKey->RG_Interface.ItemIndex(1);
    int lookups = 0;
    const int result = ThroughButton([&](TForm_ToLS& f) {
        ASSERT_TRUE(f.Edit3.Enabled());
        // Each part arrives 400 after the last, short of the 500 wait, and restarts it. Although
        // 1600 pass in all, no partial code closes the window.
        for (const char* part : {"98", "987", "9876", "98765"}) {
            f.Edit3.Text(part);
            host().advance(400);
            EXPECT_EQ(f.ModalResult(), 0);
        }
        // The counter is hooked in only for the final 100 that complete the wait, so it counts the
        // lookup of the whole code. It is removed straight afterwards because it refers to a local
        // variable.
        Form_Base->QRead2.AfterOpen = [&](db::Query&) { ++lookups; };
        host().advance(100);
        Form_Base->QRead2.AfterOpen = nullptr;
        EXPECT_EQ(f.Edit3.Text(), "");
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(OrderColumn("KOD_LS"), S(acc));
}

}  // namespace
