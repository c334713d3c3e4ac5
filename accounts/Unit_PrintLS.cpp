/*
 * Builds the personal accounts' statistics for the period set in the dialog and sends them to the
 * printer or into a template. A click on OK picks one report method, which reads its query results
 * into local vectors and structs through ReadOrSay, returns false if there is nothing to show, and
 * then does its output from those copies. The SQL helpers share the period line and the date
 * binding, and they run on the query components of Form_Base, where the one-account report also
 * finds the current account. The dialog closes with mrOk once a report method returns true.
 */
#include "accounts/Unit_PrintLS.h"

#include <cstdint>
#include <vector>

#include "accounts/Report_Services.h"
#include "accounts/Unit_Vib.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/format.h"
#include "printing/Unit_VariantsPrint.h"

TForm_PrintLS* Form_PrintLS = nullptr;

using accounts::reports::Money;
using accounts::reports::Num;
using accounts::reports::Quantity;
using accounts::reports::Str;

namespace {

// An order without a closing shift is not yet settled, so the statements here leave it out. The
// text begins with AND because it goes after the period's WHERE line.
constexpr const char* kClosed = "AND NOT ZAKAZ.KOD_SMENA_CLOSE IS NULL";

// Zero stands for no current account: the accounts query is closed or has no rows. Active is
// tested first, so a closed query is asked neither for IsEmpty nor for the field.
std::int64_t CurrentAccount() {
    db::Query& ls = Form_Base->QLS;
    return ls.Active() && !ls.IsEmpty() ? ls.FieldByName("KOD").AsInt64() : 0;
}

std::string CurrentAccountName() {
    db::Query& ls = Form_Base->QLS;
    return ls.Active() && !ls.IsEmpty() ? Str(ls, "FIO") : std::string();
}

// Sums kept on the order itself, not on its dish lines. The count tells a period without orders
// from one whose sums are zero, because an aggregate without GROUP BY returns a row even when
// nothing matches. The grouped reports define their own Markup; both sit in unnamed namespaces and
// do not clash.
struct Markup {
    int count = 0;
    double nacenka = 0, kassaSumma = 0;
};

}  // namespace

TForm_PrintLS::TForm_PrintLS() : ui::Form("Form_PrintLS") {
    Caption("Статистика лицевых счетов");
    for (ui::DateTimePicker* d : {&Start_Date, &End_Date}) d->Kind(ui::DateTimeKind::Date);
    RadioGroup2.Caption("Как производить выборку");
    // The positions are read back by number: PeriodLine takes 1 as the closing date, 2 as both
    // dates and anything else as the opening date. Moving an item means changing that switch too.
    RadioGroup2.Items() = {"По дате открытия", "По дате закрытия", "По обеим датам"};
    RadioGroup2.ItemIndex(0);
    RadioGroup1.Caption("Выбор отчёта");
    // BtnOKClick ties these positions to reports: 0 is the current account, 1 all accounts, and
    // the last leads to the grouped reports chosen in Form_Vib.
    RadioGroup1.Items() = {"Данные за выбраный Л/Сч.", "Данные за все Л/Сч.", "Все, с разделением по партнёрам"};
    RadioGroup1.ItemIndex(1);
    Label1.Caption("В отчёты входят только закрытые заказы: оплаченные в сменах и погашенные отложенные.");
    // Layout gives the label a fixed box 32 high, so the long text has to wrap inside it instead
    // of sizing the label.
    Label1.AutoSize(false);
    Label1.WordWrap(true);
    BtnOK.Caption("OK");
    BtnOK.Default(true);
    BtnCancel.Caption("Отмена");
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
    OnCreate = ui::method(this, &TForm_PrintLS::FormCreate);
    BtnOK.OnClick = ui::method(this, &TForm_PrintLS::BtnOKClick);
    Layout();
}

void TForm_PrintLS::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 420, 330);
    const int w = Width() - 2 * L::Margin;
    L::Row({&Start_Date, &End_Date}, L::Margin, L::Margin, 130, L::FieldHeight);
    // y carries the top of the next block down the form: the result of each Column call plus a gap
    // is where the following block starts, so making a group taller pushes down what is below it.
    int y = L::Margin + L::FieldHeight + L::Gap;
    y = L::Column({&RadioGroup2}, L::Margin, y, w, 80) + L::Gap;
    y = L::Column({&RadioGroup1}, L::Margin, y, w, 80) + L::Gap;
    L::Column({&Label1}, L::Margin, y, w, 32);
    L::ButtonsBottomRight(*this, {&BtnOK, &BtnCancel});
}

void TForm_PrintLS::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    // The clock is read once, so both pickers get the same day even if the form is created around
    // midnight. The initial period is that single day.
    const text::DateTime today = text::date_of(text::now());
    Start_Date.DateTime(today);
    End_Date.DateTime(today);
}

// Gives the WHERE line to which the callers add further conditions with AND. Each variant uses the
// same two parameters, DS and DE, with both ends included, so BindPeriod does not need to know
// which one was chosen.
std::string TForm_PrintLS::PeriodLine() const {
    switch (RadioGroup2.ItemIndex()) {
        case 1: return "WHERE ZAKAZ.DATE_CLOSE >= :DS AND ZAKAZ.DATE_CLOSE <= :DE";
        case 2:
            // The outer brackets are needed because AND binds tighter than OR: without them the
            // conditions added later would restrict the closing-date half alone. For a period of 1
            // to 31 March, an order opened on 28 February and closed on 2 March is taken through
            // its closing date.
            return "WHERE ((ZAKAZ.DATE_OPEN  >= :DS AND ZAKAZ.DATE_OPEN <= :DE) OR (ZAKAZ.DATE_CLOSE >= :DS AND "
                   "ZAKAZ.DATE_CLOSE <= :DE))";
        default: return "WHERE ZAKAZ.DATE_OPEN  >= :DS AND ZAKAZ.DATE_OPEN  <= :DE";
    }
}

void TForm_PrintLS::BindPeriod(db::Query& q) const {
    // The time of day is cut from both pickers, so the bounds are plain dates.
    q.ParamByName("DS").AsDateTime(text::date_of(Start_Date.DateTime()));
    q.ParamByName("DE").AsDateTime(text::date_of(End_Date.DateTime()));
}

std::string TForm_PrintLS::Dates() const {
    // The leading space lets the text be joined straight to a title.
    return " за период с " + text::date_to_str(Start_Date.DateTime()) + " по " + text::date_to_str(End_Date.DateTime());
}

namespace {

// The form is captured by reference, so the binder must not outlive it, and the dates are read
// when the binder runs. A zero account leaves K unbound, in step with ReadMarkup, which drops its
// K condition for zero.
std::function<void(db::Query&)> Binder(const TForm_PrintLS& f, std::int64_t account = 0) {
    return [&f, account](db::Query& q) {
        f.BindPeriod(q);
        if (account) q.ParamByName("K").AsInt64(account);
    };
}

// Sums the dish lines by partner, group and dish name, so one dish sold in many orders becomes one
// row. With oneAccount the statement needs K from the binder; otherwise it takes the orders of all
// accounts and skips those with none.
db::StringList LineQuery(const std::string& period, bool oneAccount) {
    return {"SELECT ZAKAZ_STR.NAME_PARTNER, ZAKAZ_STR.NAME_GROUP, ZAKAZ_STR.NAME_BLUDO,",
            "SUM(ZAKAZ_STR.KOLVO) AS KOLVO, SUM(ZAKAZ_STR.SUMMA) AS SUMMA, SUM(ZAKAZ_STR.MY_SUMMA) AS MY_SUMMA, "
            "SUM(ZAKAZ_STR.SKIDKA) AS SKIDKA",
            "FROM ZAKAZ_STR",
            "JOIN ZAKAZ ON ZAKAZ_STR.KOD_ZAKAZ = ZAKAZ.KOD",
            period,
            oneAccount ? "AND ZAKAZ.KOD_LS = :K AND NOT ZAKAZ.KOD_SMENA_CLOSE IS NULL"
                       : "AND NOT ZAKAZ.KOD_LS IS NULL AND NOT ZAKAZ.KOD_SMENA_CLOSE IS NULL",
            " GROUP BY NAME_PARTNER, NAME_GROUP, NAME_BLUDO",
            accounts::reports::OrderDatePlan(period, {accounts::reports::LinesOfOrder()}),
            " order By NAME_PARTNER, NAME_GROUP, NAME_BLUDO"};
}

// The markup and discount by sum of the closed orders of the period, of
// one account (`account` non-zero) or of all orders.
Markup ReadMarkup(const TForm_PrintLS& f, const std::string& period, std::int64_t account) {
    // These sums have a statement of their own, without the dish lines: joined to ZAKAZ_STR, an
    // order with a markup of 50 and three lines would count as 150.
    Markup m;
    accounts::reports::Fetch(Form_Base->QRead4,
                   {"SELECT COUNT(*) AS N, SUM(ZAKAZ.SUMMA_NACENKA) AS SUMMA_NACENKA, SUM(ZAKAZ.KASSA_SUMMA) AS "
                    "KASSA_SUMMA FROM ZAKAZ",
                    period, account ? "AND ZAKAZ.KOD_LS = :K" : "", kClosed, accounts::reports::OrderDatePlan(period)},
                   Binder(f, account), [&](db::Query& q) {
                       m.count = q.FieldByName("N").AsInteger();
                       m.nacenka = Num(q, "SUMMA_NACENKA");
                       m.kassaSumma = Num(q, "KASSA_SUMMA");
                   });
    return m;
}

// A line of the account summary, used by the reports for their running totals as well. kassaSumma
// stays zero when the summary is read without it.
struct AccountLine {
    std::string fio;
    int count = 0;
    double summa = 0, skidka = 0, kassa = 0, kassaSumma = 0;
};

// Unlike the account lines, these figures cover the period's closed orders whether or not they
// belong to an account, so they can exceed the accounts' total.
struct AllOrders {
    int count = 0;
    double summa = 0, kassa = 0, kassaSumma = 0, nacenka = 0;
};

// The current account's dish rows and its markup; false with the reason
// shown when there is nothing to print.
bool ReadOneAccount(const TForm_PrintLS& f, std::vector<accounts::reports::DishRow>& rows, Markup& m) {
    // The account is taken once, before reading, so the dish rows and the markup concern the same
    // one. Emptiness is judged by the order count, not by the dish rows.
    const std::int64_t account = CurrentAccount();
    return accounts::reports::ReadOrSay(
        [&] {
            rows = accounts::reports::FetchDishRows(Form_Base->QRead3, LineQuery(f.PeriodLine(), true), Binder(f, account));
            m = ReadMarkup(f, f.PeriodLine(), account);
        },
        [&] { return m.count == 0; });
}

// ReportAllAccountsDirect puts its values at these same columns, so a moved heading needs its
// values moved with it.
void HeaderRow(accounts::reports::DirectPage& p, const char* afterDiscount) {
    p.Heading({{0, "Наименование"}, {49, "Кол-во"}, {59, "Сумма"}, {75, afterDiscount}, {91, "Скидка"}});
}

}  // namespace

void TForm_PrintLS::BtnOKClick(ui::Object&) {
    const int report = RadioGroup1.ItemIndex();
    if (report >= 1 && text::date_of(End_Date.DateTime()) < text::date_of(Start_Date.DateTime())) {
        ui::ShowMessage(accounts::reports::kReversedPeriod);
        if (Start_Date.CanFocus()) Start_Date.SetFocus();
        return;
    }
    // This choice affects the first two reports; the grouped ones go through a template whatever
    // it says.
    const bool direct = Form_VariantsPrint->RadioGroup1.ItemIndex() == 1;
    bool done = false;
    if (report == 0) {
        done = direct ? ReportOneAccountDirect() : ReportOneAccountTemplate();
    } else if (report == 1) {
        done = direct ? ReportAllAccountsDirect() : ReportAllAccountsTemplate();
    } else {
        // Leaving Form_Vib without OK ends the click before ModalResult is set, so this dialog
        // stays open with its choices.
        if (Form_Vib->ShowModal() != ui::mrOk) return;
        switch (Form_Vib->RadioGroup1.ItemIndex()) {
            case 1: done = ReportByPartnerAccount(); break;
            case 2: done = ReportByInfoAccount(); break;
            default: done = ReportByAccountPartner(); break;
        }
    }
    // A report that did not come out leaves the dialog for another try.
    if (done) ModalResult(ui::mrOk);
}

// ------------------------------------------------------------------ one account

bool TForm_PrintLS::ReportOneAccountTemplate() {
    std::vector<accounts::reports::DishRow> rows;
    Markup m;
    if (!ReadOneAccount(*this, rows, m)) return false;
    return accounts::reports::RunTemplate(4, [&](accounts::reports::TemplateReport& t) {
        accounts::reports::ShowProgress(static_cast<int>(rows.size()));
        t.Header("period", "Статистический анализ по Л/Сч. \"" + CurrentAccountName() + "\"" + Dates());
        accounts::reports::Sums total;
        // total is filled while the dish rows are written, so the figures taken from it have to
        // come after this call.
        accounts::reports::DishRowsToTemplate(t, rows, total);
        t.MoveTail();
        t.Number("summa_all", total.summa, 0);
        // With 900 in my_summa, a markup of 50 and a discount by sum of 30 this gives 50 + 900 -
        // 30 = 920. The next line joins both discounts: 100 on the lines and 30 by sum show as
        // 130.
        t.Number("my_summa_all", m.nacenka + total.my_summa - m.kassaSumma, 0);
        t.Number("skidka_all", m.kassaSumma + total.skidka, 0);
    });
}

bool TForm_PrintLS::ReportOneAccountDirect() {
    std::vector<accounts::reports::DishRow> rows;
    // Here the markup serves for the test of emptiness inside ReadOneAccount; its sums are not put
    // on the page.
    Markup m;
    if (!ReadOneAccount(*this, rows, m)) return false;
    accounts::reports::ShowProgress(static_cast<int>(rows.size()));
    const bool done = accounts::reports::PrintDirect("Статистика лицевого счёта", [&](accounts::reports::DirectPage& p) {
        p.Put(0, "Статистический анализ по Л/Сч. \"" + CurrentAccountName() + "\"" + Dates());
        p.Next(2);
        HeaderRow(p, "Сум - %");
        accounts::reports::Sums total;
        accounts::reports::DishRowsDirect(p, rows, total, false);
    });
    // The result is held in done so that the progress display is also removed after a print that
    // returned false.
    accounts::reports::HideProgress();
    return done;
}

// ------------------------------------------------------------------ all accounts

namespace {

// Grouping by name puts accounts with equal names on one line. COUNT, SUM, SUM1 and SUM2 are the
// names the database gives to aggregates without an alias, in order of position: here SUMMA,
// SKIDKA and KASSA. KASSA_SUMMA has an alias, so leaving it out does not shift them, but another
// unnamed SUM placed before them would.
std::vector<AccountLine> ReadAccountLines(const TForm_PrintLS& f, const std::string& period, bool withKassaSumma) {
    std::vector<AccountLine> out;
    accounts::reports::Fetch(Form_Base->QRead1,
                   {std::string("SELECT COUNT(*), SUM(ZAKAZ.SUMMA), SUM(ZAKAZ.SKIDKA), SUM(ZAKAZ.KASSA), ") +
                        (withKassaSumma ? "SUM(ZAKAZ.KASSA_SUMMA) AS KASSA_SUMMA, " : "") + "LS.FIO AS FIO FROM ZAKAZ",
                    "JOIN LS ON ZAKAZ.KOD_LS = LS.KOD", period,
                    "AND NOT ZAKAZ.KOD_LS IS NULL AND NOT ZAKAZ.KOD_SMENA_CLOSE IS NULL", "GROUP BY LS.FIO",
                    accounts::reports::OrderDatePlan(period, {accounts::reports::ByKey("LS")}), "ORDER BY LS.FIO"},
                   Binder(f), [&](db::Query& q) {
                       out.push_back({Str(q, "FIO"), q.FieldByName("COUNT").AsInteger(), Num(q, "SUM"), Num(q, "SUM1"),
                                      Num(q, "SUM2"), withKassaSumma ? Num(q, "KASSA_SUMMA") : 0.0});
                   });
    return out;
}

AllOrders ReadAllOrders(const TForm_PrintLS& f, const std::string& period) {
    AllOrders a;
    accounts::reports::Fetch(Form_Base->QRead2,
                   {"SELECT COUNT(*), SUM(ZAKAZ.SUMMA), SUM(ZAKAZ.KASSA), SUM(ZAKAZ.KASSA_SUMMA) AS KASSA_SUMMA, "
                    "SUM(ZAKAZ.SUMMA_NACENKA) AS SUMMA_NACENKA FROM ZAKAZ",
                    period, kClosed, accounts::reports::OrderDatePlan(period)},
                   Binder(f), [&](db::Query& q) {
                       // SUM1 is KASSA here, while in ReadAccountLines it is SKIDKA, because the
                       // number follows the position in each SELECT. The braces fill AllOrders in
                       // the order of its fields.
                       a = {q.FieldByName("COUNT").AsInteger(), Num(q, "SUM"), Num(q, "SUM1"), Num(q, "KASSA_SUMMA"),
                            Num(q, "SUMMA_NACENKA")};
                   });
    return a;
}

}  // namespace

bool TForm_PrintLS::ReportAllAccountsTemplate() {
    std::vector<AccountLine> accounts;
    std::vector<accounts::reports::DishRow> rows;
    AllOrders all;
    if (!accounts::reports::ReadOrSay(
            [&] {
                accounts = ReadAccountLines(*this, PeriodLine(), true);
                rows = accounts::reports::FetchDishRows(Form_Base->QRead3, LineQuery(PeriodLine(), false), Binder(*this));
                all = ReadAllOrders(*this, PeriodLine());
            },
            [&] { return accounts.empty(); }))
        return false;
    return accounts::reports::RunTemplate(4, [&](accounts::reports::TemplateReport& t) {
        accounts::reports::ShowProgress(static_cast<int>(rows.size() + accounts.size()));
        t.Header("period", "Статистический анализ по всем Л/Сч." + Dates());
        AccountLine sum;
        for (const AccountLine& a : accounts) {
            accounts::reports::StepProgress();
            t.Text("ls", a.fio, 0);
            t.Number("kolvo_ls", a.count, 0);
            t.Number("sum_ls", a.summa, 0);
            // The column joins both discounts, so 100 and 30 show as 130. The running total adds
            // the joined figure to sum.skidka, which is why sum.kassaSumma is left at zero.
            t.Number("skidka_ls", a.skidka + a.kassaSumma, 0);
            t.Number("kassa_ls", a.kassa, 1);
            sum.count += a.count;
            sum.summa += a.summa;
            sum.skidka += a.skidka + a.kassaSumma;
            sum.kassa += a.kassa;
        }
        // A static caption: its text replaces the value passed.
        t.Number("itogo_all_ls", sum.kassa, 0);
        t.Number("kolvo_all_ls", sum.count, 0);
        t.Number("sum_all_ls", sum.summa, 0);
        t.Number("skidka_all_ls", sum.skidka, 0);
        t.Number("kassa_all_ls", sum.kassa, 1);
        t.Number("itogo_all", all.count, 0);
        t.Number("kolvo_all", all.count, 0);
        t.Number("sum_all", all.summa, 0);
        t.Number("kassa_all", all.kassa, 1);
        ++t.row;
        accounts::reports::Sums total;
        accounts::reports::DishRowsToTemplate(t, rows, total);
        t.MoveTail();
        t.Number("summa_all", total.summa, 0);
        t.Number("my_summa_all", all.nacenka + total.my_summa - all.kassaSumma, 0);
        t.Number("skidka_all", all.kassaSumma + total.skidka, 0);
    });
}

bool TForm_PrintLS::ReportAllAccountsDirect() {
    // The account summary and the line of all orders go by the opening date.
    const std::string byOpening = "WHERE ZAKAZ.DATE_OPEN >= :DS AND ZAKAZ.DATE_OPEN <= :DE";
    std::vector<AccountLine> accounts;
    std::vector<accounts::reports::DishRow> rows;
    AllOrders all;
    if (!accounts::reports::ReadOrSay(
            [&] {
                accounts = ReadAccountLines(*this, byOpening, false);
                all = ReadAllOrders(*this, byOpening);
                // The dish rows follow the chosen date while the two reads above go by opening.
                // With the closing date chosen and a period of March, an order opened on 28
                // February and closed on 2 March adds dishes but no account line, so there is
                // nothing to print only when both lists are empty.
                rows = accounts::reports::FetchDishRows(Form_Base->QRead3, LineQuery(PeriodLine(), false), Binder(*this));
            },
            [&] { return accounts.empty() && rows.empty(); }))
        return false;
    accounts::reports::ShowProgress(static_cast<int>(rows.size() + accounts.size()));
    const bool done = accounts::reports::PrintDirect("Статистика лицевых счетов", [&](accounts::reports::DirectPage& p) {
        p.Put(0, "Статистический анализ по всем Л/Сч. \"\"" + Dates());
        p.Next(2);
        HeaderRow(p, "-% +нац");
        AccountLine sum;
        for (const AccountLine& a : accounts) {
            accounts::reports::StepProgress();
            p.Put(0, a.fio);
            p.Put(49, Quantity(a.count));
            p.Put(59, Money(a.summa));
            p.Put(75, Money(a.kassa));
            // The summary was read without KASSA_SUMMA, so this is SKIDKA alone, whereas the
            // template report adds the discount by sum.
            p.Put(91, Money(a.skidka), true);
            p.Next();
            sum.count += a.count;
            sum.summa += a.summa;
            sum.kassa += a.kassa;
            sum.skidka += a.skidka;
        }
        p.Bold(true);
        p.Put(10, "Итого:");
        p.Put(49, Quantity(sum.count));
        p.Put(59, Money(sum.summa));
        p.Put(75, Money(sum.kassa));
        p.Put(91, Money(sum.skidka), true);
        p.Next();
        p.Bold(false);
        p.Put(10, "Всего (все заказы):");
        p.Put(49, std::to_string(all.count));
        p.Put(59, Money(all.summa));
        p.Put(75, Money(all.kassa), true);
        p.Next(2);
        HeaderRow(p, "Сумм - %");
        accounts::reports::Sums total;
        accounts::reports::DishRowsDirect(p, rows, total, false);
    });
    accounts::reports::HideProgress();
    return done;
}
