// The shift report dialog over the known orders: the shift totals through a
// template and on a PDF printer, for one shift, a period and one account;
// the refusals (reversed or empty period, a printer that fails); and the
// running-totals print of the open shift.

#include <gtest/gtest.h>

#include "accounts/Report_Services.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_SelectLS.h"
#include "core/Unit_Base.h"
#include "orders/Unit_Itog.h"
#include "platform/print/printer.h"
#include "platform/text/format.h"
#include "printing/Unit_PrintParam.h"
#include "tests/accounts/reports/report_fixture.h"

namespace report_test {
namespace {

// Paid or settled orders whose money one of the shifts [first, last] took.
auto TookMoney(int first, int last) {
    // The bounds are shift indices and both ends count, so (1, 1) is one shift and (0, 1) two. The
    // shift that closed the order decides, not the one that opened it: an order deferred in shift
    // 0 and settled in shift 1 passes only for ranges that include 1. The bounds are captured by
    // value, so the predicate may outlive the call.
    return [first, last](const Order& o) { return o.status > 2 && o.shiftClose >= first && o.shiftClose <= last; };
}
const auto kAnyLine = [](const Line&) { return true; };

// Drives the dialog in its shift totals mode, where RadioGroup2 stays at 0. The expected figures
// are computed from the orders in memory and compared with what the report wrote or printed.
class ShiftReports : public ReportTest {
protected:
    // Bound while the fixture is constructed, after its base, so the form must exist by then.
    // Settings stay on the form between clicks within a test.
    TForm_ItogiPrint& d = *Form_ItogiPrint;
    void Shift(int i) {
        SelectShift(i);
        d.RadioGroup1.ItemIndex(0);
        d.RadioGroup2.ItemIndex(0);
        // Cleared here because a ticked box would open the account choice. Period leaves the box
        // as it is, so a test that wants the filter ticks it itself.
        d.CB_LS.Checked(false);
    }
    // Both dates count: 10.05.2024 to 11.05.2024 takes in shifts 0 and 1.
    void Period(const char* from, const char* to) {
        d.RadioGroup1.ItemIndex(1);
        d.RadioGroup2.ItemIndex(0);
        d.Start_Date.DateTime(text::str_to_date(from));
        d.End_Date.DateTime(text::str_to_date(to));
    }
};

// For a single shift, last repeats shift and the dates stay empty, so one inclusive range gives
// the expected orders in either mode.
struct TotalsCase {
    const char* what;
    bool period;
    int shift;                  // selected shift, or the first of the period
    int last;                   // last shift of the period
    const char* from, *to;      // the period's dates
};

TEST_F(ShiftReports, TemplateTotalsFollowTheShiftThatTookTheMoney) {
    AddTemplate(5);
    const TotalsCase cases[] = {
        {"first shift: its own paid orders, not its deferred one", false, 0, 0, "", ""},
        {"second shift: the deferred order of the first, settled here", false, 1, 1, "", ""},
        {"two days: both closed shifts", true, 0, 1, "10.05.2024", "11.05.2024"},
    };
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows of the previous case would otherwise remain in the list that the checks read.
        written.clear();
        if (c.period)
            Period(c.from, c.to);
        else
            Shift(c.shift);
        Variant(0);
        d.BtnOK.Click();
        const auto take = TookMoney(c.shift, c.last);
        const double summa = LineSum(take, kAnyLine, [](const Line& l) { return l.Summa(); });
        const double my = LineSum(take, kAnyLine, [](const Line& l) { return l.MySumma(); });
        const double nacenka = Sum(take, [](const Order& o) { return o.nacenka; });
        EXPECT_DOUBLE_EQ(Last("summa_all"), summa);
        EXPECT_DOUBLE_EQ(Last("my_summa_all"), my);
        // The discount is the lines' full sum less their discounted sum.
        EXPECT_DOUBLE_EQ(Last("skidka_all"), summa - my);
        EXPECT_DOUBLE_EQ(Last("nacenka_summa"), nacenka);
        // Discounts by sum and empty orders are selected by the shift alone.
        const auto byShift = [&](const Order& o) { return o.shiftClose >= c.shift && o.shiftClose <= c.last; };
        // The sign of kassaSumma tells two kinds of order apart: above zero it is a discount by
        // sum, below zero the money of an empty order.
        const double kassaSumma = Sum(byShift, [](const Order& o) { return o.kassaSumma; });
        EXPECT_DOUBLE_EQ(Last("SkidkaSumma"), kassaSumma);
        // Subtracting serves both signs: a discount of 50 lowers the cash by 50, while an empty
        // order's -100 raises it by 100.
        EXPECT_DOUBLE_EQ(Last("itogi_kassa"), nacenka + my - kassaSumma);
        const auto empty = [&](const Order& o) { return byShift(o) && o.kassaSumma < 0; };
        // Summing 1.0 per order counts the orders.
        EXPECT_DOUBLE_EQ(Last("chek_only_kolvo"), Sum(empty, [](const Order&) { return 1.0; }));
        EXPECT_DOUBLE_EQ(Last("chek_only_summa"), -Sum(empty, [](const Order& o) { return o.kassaSumma; }));
        // Empty orders fail the first sign test, and the second asks for lines that add up to
        // something.
        const auto discounted = [&](const Order& o) { return byShift(o) && o.kassaSumma > 0 && o.Summa() > 0; };
        EXPECT_DOUBLE_EQ(Last("chek_summa_kolvo"), Sum(discounted, [](const Order&) { return 1.0; }));
        EXPECT_DOUBLE_EQ(Last("chek_summa_check"),
                         Sum(discounted, [](const Order& o) { return o.MySumma() + o.nacenka - o.kassaSumma; }));
        EXPECT_EQ(finished, 1);
        // Reset so that the next case again expects exactly one finished report from its own
        // click.
        finished = 0;
    }
}

TEST_F(ShiftReports, TemplateGroupsPartnersAndHeader) {
    AddTemplate(5, true, true);
    Shift(0);
    Variant(2);
    d.BtnOK.Click();
    EXPECT_EQ(TextsOf("period"), (std::vector<std::string>{
                                      "Итоги смены. Начальник смены - Администратор. Дата смены - 10.05.2024"}));
    // Ordered by partner, group, dish; a heading where the name changes.
    EXPECT_EQ(TextsOf("part"), (std::vector<std::string>{"Бар", "Кухня"}));
    EXPECT_EQ(TextsOf("group"), (std::vector<std::string>{"Напитки", "Горячее", "Супы"}));
    // Read together, the three lists give the sheet's order: Бар, Напитки, Сок, Чай, then Кухня,
    // Горячее, Плов, Супы, Борщ. Кухня is written once although it spans two groups.
    EXPECT_EQ(TextsOf("name"), (std::vector<std::string>{"Сок", "Чай", "Плов", "Борщ"}));
    // One subtotal per group and per partner, the last after the rows.
    const auto bar = [](const Line& l) { return l.partner == "Бар"; };
    const auto kitchen = [](const Line& l) { return l.partner == "Кухня"; };
    const auto summa = [](const Line& l) { return l.Summa(); };
    std::vector<double> partners;
    for (const Written& w : written)
        if (w.name == "summa_p") partners.push_back(w.number);
    // The vectors are compared exactly and in order, the bar's subtotal before the kitchen's,
    // without the rounding tolerance of the other checks.
    EXPECT_EQ(partners, (std::vector<double>{LineSum(TookMoney(0, 0), bar, summa),
                                             LineSum(TookMoney(0, 0), kitchen, summa)}));
    int groups = 0;
    for (const Written& w : written) groups += w.name == "summa_gr";
    EXPECT_EQ(groups, 3);

    // Without the variables in the template: dish rows and totals only.
    exec("UPDATE PRINT_VARIABLES SET ENABLED = 0");
    // The headings of the first run must go, or the checks for their absence would find them.
    written.clear();
    d.BtnOK.Click();
    EXPECT_TRUE(TextsOf("part").empty());
    EXPECT_TRUE(TextsOf("group").empty());
    for (const Written& w : written) EXPECT_NE(w.name, "summa_gr");
    // Also proves that the second run wrote something; the loop above would pass on an empty list.
    EXPECT_EQ(TextsOf("name").size(), 4u);
}

TEST_F(ShiftReports, AccountFilterNarrowsTheDishesAndTheMarkup) {
    AddTemplate(5);
    Period("10.05.2024", "12.05.2024");
    d.CB_LS.Checked(true);
    Variant(0);
    // Registered before the click, because the choice opens and closes inside it. The account is
    // located in the report form's own query, not in one of the choice window.
    host().expectModal<TForm_SelectLS>([this](TForm_SelectLS& s) {
        Form_ItogiPrint->Q.Locate("KOD", db::Value(static_cast<long long>(account[0])));
        s.BitBtn1.Click();
    });
    d.BtnOK.Click();
    // No upper bound is needed, as the period reaches the open shift, index 2. The lower one drops
    // orders that no shift has closed.
    const auto alfa = [](const Order& o) { return o.status > 2 && o.shiftClose >= 0 && o.account == 0; };
    EXPECT_DOUBLE_EQ(Last("summa_all"), LineSum(alfa, kAnyLine, [](const Line& l) { return l.Summa(); }));
    EXPECT_DOUBLE_EQ(Last("nacenka_summa"), Sum(alfa, [](const Order& o) { return o.nacenka; }));
    // The empty order has no account and still counts.
    EXPECT_DOUBLE_EQ(Last("chek_only_kolvo"), 1);

    // Cancel in the account choice prints nothing.
    written.clear();
    host().expectModal<TForm_SelectLS>([](TForm_SelectLS& s) { s.BitBtn2.Click(); });
    d.BtnOK.Click();
    EXPECT_TRUE(written.empty());
}

TEST_F(ShiftReports, DirectTotalsOnAPdfPrinter) {
    PrintToPdf();
    Shift(0);
    Variant(1);
    d.BtnOK.Click();
    ASSERT_TRUE(Printed()) << Messages().size();
    const auto take = TookMoney(0, 0);
    const double summa = LineSum(take, kAnyLine, [](const Line& l) { return l.Summa(); });
    const double my = LineSum(take, kAnyLine, [](const Line& l) { return l.MySumma(); });
    const double nacenka = Sum(take, [](const Order& o) { return o.nacenka; });
    const std::string text = PrintedText();
    EXPECT_NE(text.find("Итоги смены. Начальник смены - Администратор. Дата смены - 10.05.2024"), std::string::npos)
        << text;
    // Each sum is looked for on the line of its label, so the same figure elsewhere on the page
    // cannot satisfy the check.
    const std::string all = LineWith("Итого за все группы:");
    EXPECT_NE(all.find(Money(summa)), std::string::npos) << all;
    EXPECT_NE(all.find(Money(my)), std::string::npos) << all;
    EXPECT_NE(all.find(Money(summa - my)), std::string::npos) << all;
    // The direct cash does not subtract the discounts by sum.
    EXPECT_NE(LineWith("Касса:").find(Money(nacenka + my)), std::string::npos) << text;
    const std::string own = LineWith("Заказы закр. своей суммой:");
    const auto discounted = [](const Order& o) { return o.shiftClose == 0 && o.kassaSumma > 0; };
    EXPECT_NE(own.find(Money(Sum(discounted, [](const Order& o) { return o.kassaSumma; }))), std::string::npos) << own;
    // LineWith gives an empty string when no line matches: a shift without empty orders prints no
    // row for them.
    EXPECT_EQ(LineWith("пустые"), "");

    // The second shift took the money of the empty order.
    Shift(1);
    d.BtnOK.Click();
    EXPECT_NE(LineWith("Закррытые \"пустые\" заказы:").find(Money(100)), std::string::npos) << PrintedText();
}

TEST_F(ShiftReports, NothingPrintedForAnEmptyOrReversedPeriodOrAFailingPrinterOrQuery) {
    AddTemplate(5);
    struct Case {
        const char* what;
        const char* from, *to;
        int variant;
        const char* message;
    };
    const Case cases[] = {
        {"no shift opened in the period, template", "01.01.2024", "31.01.2024", 0, accounts::reports::kNothingToPrint},
        {"no shift opened in the period, printer", "01.01.2024", "31.01.2024", 1, accounts::reports::kNothingToPrint},
        {"end before start", "11.05.2024", "10.05.2024", 0, accounts::reports::kReversedPeriod},
    };
    PrintToPdf();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host().clearMessageBoxes();
        Period(c.from, c.to);
        Variant(c.variant);
        d.BtnOK.Click();
        // Not reset between cases, since none of them may open a document.
        EXPECT_EQ(opened, 0);
        EXPECT_FALSE(Printed());
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], c.message);
    }
    // A printer that cannot write its file: the job is aborted and said so.
    print::add_pdf_printer("Нет папки", "/proc/vorlanto-no-such-folder/report.pdf");
    // Replaces the printer chosen by PrintToPdf. No folder can be made under /proc, so the file
    // cannot be created whatever rights the test runs with.
    print::select_printer("Нет папки");
    host().clearMessageBoxes();
    Shift(0);
    Variant(1);
    d.BtnOK.Click();
    // A job left open after the failure would show here.
    EXPECT_FALSE(print::printer().printing());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].starts_with("Отчёт не напечатан: ")) << Messages()[0];
    print::remove_pdf_printer("Нет папки");

    // A query that fails (the connection gone): said so, nothing opened or printed.
    PrintToPdf();
    for (int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        host().clearMessageBoxes();
        Variant(variant);
        // The connection is down only for the click. It is opened again before the checks, as the
        // ASSERT among them may leave the test early.
        Form_Base->MyDB.Close();
        d.BtnOK.Click();
        Form_Base->MyDB.Open();
        EXPECT_EQ(opened, 0);
        EXPECT_FALSE(Printed());
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(Messages()[0].starts_with("Отчёт не напечатан: ")) << Messages()[0];
    }
}

// No template is added here, unlike in the other template tests.
TEST_F(ShiftReports, ATemplateListWithoutDefaultSaysSo) {
    Shift(0);
    Variant(0);
    d.BtnOK.Click();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("шаблон"), std::string::npos) << Messages()[0];
}

TEST_F(ShiftReports, RunningTotalsPrintTheOpenShift) {
    AddTemplate(5);
    Variant(0);
    Form_Itog->Btn_Print.Click();
    // The window picks the shift itself, so no dialog setting precedes the click. The open shift
    // is index 2, and only its orders already paid or settled count.
    const auto take = TookMoney(2, 2);
    EXPECT_DOUBLE_EQ(Last("summa_all"), LineSum(take, kAnyLine, [](const Line& l) { return l.Summa(); }));
    EXPECT_EQ(TextsOf("period"), (std::vector<std::string>{
                                      "Итоги смены. Начальник смены - Администратор. Дата смены - 12.05.2024"}));
    // The totals window's list has its own statement back.
    EXPECT_EQ(Form_Itogi->QSmenaI.SQL.Text(), Form_Base->QSmena.SQL.Text());
}

}  // namespace
}  // namespace report_test
