// The account statistics over the known orders: one account and all
// accounts through template list 4 and on a PDF printer, by opening or
// closing date, and the grouped reports by account, partner and
// information text.

#include <gtest/gtest.h>

#include "accounts/Report_Services.h"
#include "accounts/Unit_PrintLS.h"
#include "accounts/Unit_Vib.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/format.h"
#include "tests/accounts/reports/report_fixture.h"

namespace report_test {
namespace {

// Checks the account statistics by driving the dialog the way a user would and comparing what
// comes out with sums computed from the known orders. The fixture's constructor selects the first
// account and a three-day period; a test then picks the scope in RadioGroup1 (0 one account, 1 all
// accounts, 2 grouped), picks the output with Variant and presses OK. Template results are read
// from `written`, printer results from the PDF's text. Expected figures come from the predicate
// built by Closed, passed to Sum for order amounts and to LineSum for line amounts. Entries in
// `written` outlive a click, so a test that runs several reports clears it between them.
const auto kAnyLine = [](const Line&) { return true; };
double Gross(const Line& l) { return l.Summa(); }
double Net(const Line& l) { return l.MySumma(); }

class AccountReports : public ReportTest {
protected:
    TForm_PrintLS& d = *Form_PrintLS;
    // The query is closed and opened again so that the Locate in Current searches freshly read
    // rows. Item 0 of RadioGroup2 selects by opening date, the same meaning as `by` 0 in Closed.
    AccountReports() {
        AddTemplate(4);
        db::Query& ls = Form_Base->QLS;
        ls.Close();
        ls.Open();
        Current(0);
        Dates("10.05.2024", "12.05.2024");
        d.RadioGroup2.ItemIndex(0);
    }
    // ASSERT_TRUE returns from the enclosing function and so needs one returning void; it could
    // not stand directly in the constructor.
    void Current(int a) { ASSERT_TRUE(Form_Base->QLS.Locate("KOD", db::Value(static_cast<long long>(account[a])))); }
    // Takes day.month.year text as the dialog shows it, whereas Closed takes the same days as
    // year-month-day.
    void Dates(const char* from, const char* to) {
        d.Start_Date.DateTime(text::str_to_date(from));
        d.End_Date.DateTime(text::str_to_date(to));
    }
    // The first number written to `var` after the text `name` was written.
    double After(const std::string& name, const std::string& var) const {
        // Once set, the flag stays set, so the number may come from any later entry, not only the
        // one right after the name.
        bool seen = false;
        for (const Written& w : written) {
            if (w.name == "name" && w.text == name) seen = true;
            else if (seen && w.name == var) return w.number;
        }
        // The failure is recorded without stopping the test; the improbable value returned then
        // makes the caller's comparison fail as well.
        ADD_FAILURE() << "no " << var << " after " << name;
        return -1e9;
    }
};

// Closed orders of an account (or of any account, -2) opened (or closed) within [from, to].
auto Closed(int acc, const std::string& from, const std::string& to, int by) {
    // Captured by copy, because the returned predicate is used after the parameters are gone.
    return [=](const Order& o) {
        // A negative shiftClose marks an order that is not closed and a negative account one
        // without an account, so -2 still leaves out orders with no account.
        if (o.shiftClose < 0 || (acc == -2 ? o.account < 0 : o.account != acc)) return false;
        // Plain string comparison orders these dates correctly because the year comes first:
        // "2024-05-10" sorts before "2024-05-12". Both ends are included.
        const bool opened = o.dateOpen >= from && o.dateOpen <= to;
        const bool closed = !o.dateClose.empty() && o.dateClose >= from && o.dateClose <= to;
        return by == 0 ? opened : by == 1 ? closed : opened || closed;
    };
}

TEST_F(AccountReports, OneAccountByEachDateInTheTemplate) {
    struct Case {
        const char* what;
        int by;
        bool any;  // whether the account has closed orders by that date
    };
    // The second account's deferred order opened on the 10th, settled on the 11th.
    const Case cases[] = {{"by opening date", 0, true}, {"by closing date", 1, false}, {"by either date", 2, true}};
    Current(1);
    // A single day separates the choices: an order opened on the 10th and settled on the 11th is
    // found by opening date and by either date, but not by closing date.
    Dates("10.05.2024", "10.05.2024");
    d.RadioGroup1.ItemIndex(0);
    Variant(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Text and messages left from the previous case would otherwise be counted in this one.
        written.clear();
        host().clearMessageBoxes();
        d.RadioGroup2.ItemIndex(c.by);
        d.BtnOK.Click();
        if (!c.any) {
            EXPECT_TRUE(written.empty());
            EXPECT_EQ(Messages(), (std::vector<std::string>{accounts::reports::kNothingToPrint}));
            continue;
        }
        const auto take = Closed(1, "2024-05-10", "2024-05-10", c.by);
        const double summa = LineSum(take, kAnyLine, Gross), my = LineSum(take, kAnyLine, Net);
        const double nacenka = Sum(take, [](const Order& o) { return o.nacenka; });
        const double kassaSumma = Sum(take, [](const Order& o) { return o.kassaSumma; });
        EXPECT_EQ(TextsOf("period"), (std::vector<std::string>{
                                          "Статистический анализ по Л/Сч. \"Бета\" за период с 10.05.2024 по 10.05.2024"}));
        // The three totals agree with each other. With gross 100, net 90, markup 10 and a discount
        // by sum of 5, my_summa_all is 10 + 90 - 5 = 95 and skidka_all is 5 + 100 - 90 = 15, and
        // 100 + 10 - 15 gives 95 again.
        EXPECT_DOUBLE_EQ(Last("summa_all"), summa);
        EXPECT_DOUBLE_EQ(Last("my_summa_all"), nacenka + my - kassaSumma);
        EXPECT_DOUBLE_EQ(Last("skidka_all"), kassaSumma + summa - my);
    }
}

TEST_F(AccountReports, TheAccountsSheetPrintOpensTheDialog) {
    Variant(0);
    // The handler is registered before the click, because the modal dialog runs inside that click.
    host().expectModal<TForm_PrintLS>([](TForm_PrintLS& dialog) {
        dialog.RadioGroup1.ItemIndex(0);
        dialog.BtnOK.Click();
    });
    Form_Main->BtnPrintZakazLs.Click();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(TextsOf("period"), (std::vector<std::string>{
                                      "Статистический анализ по Л/Сч. \"Альфа\" за период с 10.05.2024 по 12.05.2024"}));
}

TEST_F(AccountReports, AllAccountsInTheTemplate) {
    d.RadioGroup1.ItemIndex(1);
    Variant(2);
    d.BtnOK.Click();
    EXPECT_EQ(TextsOf("ls"), (std::vector<std::string>{"Альфа", "Бета"}));
    const auto any = Closed(-2, "2024-05-10", "2024-05-12", 0);
    const auto kassa = [](const Order& o) { return o.MySumma() + o.nacenka - o.kassaSumma; };
    EXPECT_DOUBLE_EQ(Last("kassa_all_ls"), Sum(any, kassa));
    // Summing 1.0 for each order counts the orders.
    EXPECT_DOUBLE_EQ(Last("kolvo_all_ls"), Sum(any, [](const Order&) { return 1.0; }));
    // All closed orders of the period, with or without an account.
    const auto all = [](const Order& o) { return o.shiftClose >= 0 && o.dateOpen <= "2024-05-12"; };
    EXPECT_DOUBLE_EQ(Last("kolvo_all"), Sum(all, [](const Order&) { return 1.0; }));
    EXPECT_DOUBLE_EQ(Last("kassa_all"), Sum(all, kassa));
    EXPECT_DOUBLE_EQ(Last("summa_all"), LineSum(any, kAnyLine, Gross));
    // Two scopes meet in this figure: markup and discount by sum come from all closed orders, the
    // net of the lines only from orders with an account.
    EXPECT_DOUBLE_EQ(Last("my_summa_all"), Sum(all, [](const Order& o) { return o.nacenka; }) +
                                               LineSum(any, kAnyLine, Net) -
                                               Sum(all, [](const Order& o) { return o.kassaSumma; }));
}

TEST_F(AccountReports, OneAndAllAccountsOnAPdfPrinter) {
    PrintToPdf();
    Variant(1);
    d.RadioGroup1.ItemIndex(0);
    d.BtnOK.Click();
    const auto alfa = Closed(0, "2024-05-10", "2024-05-12", 0);
    std::string line = LineWith("Итого за все группы:");
    EXPECT_NE(line.find(Money(LineSum(alfa, kAnyLine, Gross))), std::string::npos) << PrintedText();
    EXPECT_NE(line.find(Money(LineSum(alfa, kAnyLine, Net))), std::string::npos) << line;

    d.RadioGroup1.ItemIndex(1);
    d.BtnOK.Click();
    // With all accounts chosen no single name applies, so the quotes in the title are empty.
    EXPECT_NE(PrintedText().find("Статистический анализ по всем Л/Сч. \"\" за период с 10.05.2024 по"),
              std::string::npos)
        << PrintedText();
    const auto any = Closed(-2, "2024-05-10", "2024-05-12", 0);
    line = LineWith("Итого:");
    EXPECT_NE(line.find(Money(Sum(any, [](const Order& o) { return o.Summa(); }))), std::string::npos) << line;
    line = LineWith("Всего (все заказы):");
    // Neither account nor date limits this row, unlike the "Итого:" row above it.
    const auto all = [](const Order& o) { return o.shiftClose >= 0; };
    EXPECT_NE(line.find(Money(Sum(all, [](const Order& o) { return o.Summa(); }))), std::string::npos) << line;
    line = LineWith("Итого за все группы:");
    EXPECT_NE(line.find(Money(LineSum(any, kAnyLine, Gross))), std::string::npos) << line;
}

TEST_F(AccountReports, ReversedPeriodIsRefusedForAllAccounts) {
    Dates("12.05.2024", "10.05.2024");
    d.RadioGroup1.ItemIndex(1);
    Variant(0);
    d.BtnOK.Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{accounts::reports::kReversedPeriod}));
    // The selected account is not checked and simply finds nothing.
    host().clearMessageBoxes();
    d.RadioGroup1.ItemIndex(0);
    d.BtnOK.Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{accounts::reports::kNothingToPrint}));
    EXPECT_EQ(opened, 0);
}

TEST_F(AccountReports, GroupedByAccountAndByInformation) {
    d.RadioGroup1.ItemIndex(2);
    Variant(0);
    struct Case {
        int item;
        const char* detail[2];  // the detail name of each account's first row
    };
    const Case cases[] = {{0, {"  - Бар", "  - Бар"}}, {2, {"Гости", "Офис"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        written.clear();
        // The grouped report asks for its grouping in a second dialog on each OK, so each pass
        // needs its own handler.
        host().expectModal<TForm_Vib>([&](TForm_Vib& v) {
            v.RadioGroup1.ItemIndex(c.item);
            v.BitBtn1.Click();
        });
        d.BtnOK.Click();
        std::vector<std::string> names = TextsOf("name");
        // What each account was charged follows its "  - ИТОГО:".
        std::vector<double> charged;
        // Adding to i instead of subtracting from size() keeps the bound right when nothing was
        // written, since the size is unsigned.
        for (std::size_t i = 0; i + 1 < written.size(); ++i)
            if (written[i].name == "name" && written[i].text == "  - ИТОГО:") charged.push_back(written[i + 1].number);
        // Guards the indexing below, which also relies on the accounts being written in their own
        // order.
        ASSERT_EQ(charged.size(), 2u);
        for (int a = 0; a < 2; ++a) {
            const auto take = Closed(a, "2024-05-10", "2024-05-12", 0);
            const auto pos = std::find(names.begin(), names.end(), kAccounts[a]);
            ASSERT_NE(pos, names.end());
            EXPECT_EQ(*(pos + 1), c.detail[a]);
            EXPECT_DOUBLE_EQ(charged[a], Sum(take, [](const Order& o) { return o.nacenka - o.kassaSumma; }) +
                                             LineSum(take, kAnyLine, Net));
        }
        const auto any = Closed(-2, "2024-05-10", "2024-05-12", 0);
        EXPECT_DOUBLE_EQ(After(" - Сумма:", "summa"), LineSum(any, kAnyLine, Gross));
        EXPECT_DOUBLE_EQ(After(" - Наценка:", "summa"), Sum(any, [](const Order& o) { return o.nacenka; }));
        EXPECT_DOUBLE_EQ(After(" - Скидка суммой:", "summa"), Sum(any, [](const Order& o) { return o.kassaSumma; }));
    }
}

TEST_F(AccountReports, GroupedByPartnerBringsTheMarkupUnderEachPartner) {
    d.RadioGroup1.ItemIndex(2);
    Variant(0);
    host().expectModal<TForm_Vib>([](TForm_Vib& v) {
        v.RadioGroup1.ItemIndex(1);
        v.BitBtn1.Click();
    });
    d.BtnOK.Click();
    const std::string indent(12, ' ');
    EXPECT_EQ(TextsOf("name"),
              (std::vector<std::string>{indent + "Бар", "Альфа", "Бета", indent + "ИТОГО за партнёра", indent + "Кухня",
                                        "Альфа", "Бета", indent + "ИТОГО за партнёра", "ВСЕГО:", " - Сумма",
                                        " - Скидка %", " - Скидка суммой", " - Наценка", "Сумма + Наценка - Скидка"}));
    // The first account's markup and discount by sum stand under both partners.
    const auto alfa = Closed(0, "2024-05-10", "2024-05-12", 0);
    // Belongs to whole orders, not to lines, so it cannot be split by partner. With nets of 300
    // and 200 and a markup of 10, the partners show 310 and 210, not 510 together.
    const double markup = Sum(alfa, [](const Order& o) { return o.nacenka - o.kassaSumma; });
    std::vector<double> alfaNet;
    // Here the net amount is the second entry after the account's name.
    for (std::size_t i = 0; i + 2 < written.size(); ++i)
        if (written[i].name == "name" && written[i].text == "Альфа") alfaNet.push_back(written[i + 2].number);
    ASSERT_EQ(alfaNet.size(), 2u);
    for (const char* partner : {"Бар", "Кухня"}) {
        const auto of = [&](const Line& l) { return l.partner == partner; };
        // Index 0 is the bar because its block is written first. The std::string makes this a
        // comparison of text, not of pointers.
        EXPECT_DOUBLE_EQ(alfaNet[partner == std::string("Бар") ? 0 : 1], LineSum(alfa, of, Net) + markup) << partner;
    }

    // Cancelling the choice runs nothing and leaves the dialog open.
    written.clear();
    host().expectModal<TForm_Vib>([](TForm_Vib& v) { v.BitBtn2.Click(); });
    d.BtnOK.Click();
    EXPECT_TRUE(written.empty());
}

}  // namespace
}  // namespace report_test
