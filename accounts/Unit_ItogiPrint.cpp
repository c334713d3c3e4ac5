/*
 * Runs the dialog that prints reports on shifts, either for the shift selected in the shift totals
 * form or for a period of dates. The OK handler takes the report type, asks for an account if one
 * is wanted, then takes the office or the direct print path depending on the choice held in
 * Form_VariantsPrint. Both paths of the shift totals read the same summary completely before they
 * output anything, so their figures come from one set of queries. The selection helpers must stay
 * in step: the condition text, the index plan and the bound parameters all follow PeriodMode. The
 * dish statistics leave this path early and use a form of their own.
 */
#include "accounts/Unit_ItogiPrint.h"

#include <vector>

#include "accounts/Report_Services.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_SelectLS.h"
#include "accounts/Unit_StatisticB.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/format.h"
#include "printing/Unit_VariantsPrint.h"

TForm_ItogiPrint* Form_ItogiPrint = nullptr;

using accounts::reports::Num;
using accounts::reports::Str;

TForm_ItogiPrint::TForm_ItogiPrint() : ui::Form("Form_ItogiPrint") {
    Caption("Статистика смен");
    BorderIcons(0);
    RadioGroup1.Caption("Детализация");
    RadioGroup1.Items() = {"Данные за выбраную смену.", "Данные за все смены."};
    RadioGroup1.ItemIndex(0);
    RadioGroup2.Caption("Тип отчёта");
    // The item order matters, because the handlers test the index: 0 is the shift totals, 1 the
    // totals by waiter, 2 the dish statistics. A new item in the middle would shift these
    // meanings.
    RadioGroup2.Items() = {"Итоги реализаций смен", "Суммы продаж по официантам", "Статистика блюд"};
    RadioGroup2.ItemIndex(0);
    CB_LS.Caption("Выборка по лицевым счетам");
    BtnOK.Caption("OK");
    BtnOK.Default(true);
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
    BtnCancel.Caption("Отмена");
    // This invisible button is clicked from code once a report is done, so BtnOK itself can leave
    // the dialog open when a check fails or the user cancels.
    BitBtn3.Kind(ui::BitBtnKind::OK);
    BitBtn3.Visible(false);
    Label1.Caption("В отчёты входят закрытые в этих сменах\r\nсвои заказы и закрытые в этих сменах \r\nотложенные заказы "
                   "других смен. \r\nОтложенные неоплаченые и открытые \r\nзаказы не учитываются");
    Label1.AutoSize(false);
    // The dates start disabled to match the preset choice of the single shift; RadioGroup1Click
    // enables them when the period is chosen.
    for (ui::DateTimePicker* d : {&Start_Date, &End_Date}) {
        d->Kind(ui::DateTimeKind::Date);
        d->Enabled(false);
        d->Color(ui::clBtnFace);
    }
    // Only the text is set here. The query is opened when an account has to be chosen and closed
    // again in FormHide.
    Q.SQL = {"SELECT KOD, FIO FROM LS ORDER BY FIO"};

    OnCreate = ui::method(this, &TForm_ItogiPrint::FormCreate);
    OnShow = ui::method(this, &TForm_ItogiPrint::FormShow);
    OnHide = ui::method(this, &TForm_ItogiPrint::FormHide);
    RadioGroup1.OnClick = ui::method(this, &TForm_ItogiPrint::RadioGroup1Click);
    // Both groups share one handler, since it refreshes the date fields and the account box
    // together, whichever group changed.
    RadioGroup2.OnClick = ui::method(this, &TForm_ItogiPrint::RadioGroup1Click);
    BtnOK.OnClick = ui::method(this, &TForm_ItogiPrint::BtnOKClick);
    Layout();
}

void TForm_ItogiPrint::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 440, 370);
    const int w = Width() - 2 * L::Margin;
    constexpr int indent = 20, dateW = 130;
    int y = L::Column({&RadioGroup2}, L::Margin, L::Margin, w, 80) + L::Gap;
    y = L::Column({&RadioGroup1}, L::Margin, y, w, 62) + 4;
    // The period under its choice.
    L::Row({&Start_Date, &End_Date}, L::Margin + indent, y, dateW, L::FieldHeight);
    // The result of Row is not used, so the height of the date row is added by hand before the
    // next control is placed.
    y += L::FieldHeight + L::Gap;
    y = L::Column({&CB_LS}, L::Margin, y, w, L::FieldHeight) + L::Gap;
    L::Column({&Label1}, L::Margin, y, w, 5 * 15);
    L::ButtonsBottomRight(*this, {&BtnOK, &BtnCancel});
}

void TForm_ItogiPrint::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    const text::DateTime today = text::date_of(text::now());
    Start_Date.DateTime(today);
    End_Date.DateTime(today);
}

void TForm_ItogiPrint::RadioGroup1Click(ui::Object&) {
    const bool period = PeriodMode();
    for (ui::DateTimePicker* d : {&Start_Date, &End_Date}) {
        d->Enabled(period);
        d->Color(period ? ui::clWindow : ui::clBtnFace);
    }
    // Called directly, not as a show event, to bring the account box in line with the report type
    // just chosen.
    FormShow(*this);
}

void TForm_ItogiPrint::FormShow(ui::Object&) {
    const bool totals = RadioGroup2.ItemIndex() == 0;
    // Only the shift totals can be narrowed to an account. The mark is cleared as well as
    // disabled, so it does not come back ticked when the user returns to that report.
    if (!totals) CB_LS.Checked(false);
    CB_LS.Enabled(totals);
}

void TForm_ItogiPrint::FormHide(ui::Object&) {
    if (Q.Active()) Q.Close();
}

// ------------------------------------------------------------------ selection

std::int64_t TForm_ItogiPrint::SelectedShift() const {
    db::Query& s = Form_Itogi->QSmenaI;
    // Gives 0 when the shift list is closed or empty; BindSelection passes that 0 on as the shift
    // key.
    return s.Active() && !s.IsEmpty() ? s.FieldByName("KOD").AsInt64() : 0;
}

// Builds the WHERE line, and extra is appended as it is, so it must begin with a space and AND.
// For a single shift, " AND ZAKAZ.STATUS > 2" gives "WHERE SMENA.KOD = :KS AND ZAKAZ.STATUS > 2".
// The parameter names must match those set in BindSelection.
std::string TForm_ItogiPrint::SelectionLine(const std::string& extra) const {
    return (PeriodMode() ? "WHERE SMENA.DATE_OPEN >= :DS AND SMENA.DATE_OPEN <= :DE" : "WHERE SMENA.KOD = :KS") +
           extra;
}

std::string TForm_ItogiPrint::SelectionPlan(const std::vector<core::schema::PlanRead>& joined) const {
    // The shift is read by the column that SelectionLine filters on, then its orders by the shift
    // that closed them. Changing the condition there means changing the index here. Further joined
    // tables follow in the order given.
    std::vector<core::schema::PlanRead> reads = {
        core::schema::PlanRead::Index("SMENA", {PeriodMode() ? "DATE_OPEN" : "KOD"}),
        core::schema::PlanRead::Index("ZAKAZ", {"KOD_SMENA_CLOSE"})};
    reads.insert(reads.end(), joined.begin(), joined.end());
    return accounts::reports::Plan(reads);
}

void TForm_ItogiPrint::BindSelection(db::Query& q) const {
    // Sets exactly the parameters SelectionLine wrote for the same mode. The time of day is cut
    // off, so both limits are whole dates, and both are included by the comparison.
    if (PeriodMode()) {
        q.ParamByName("DS").AsDateTime(text::date_of(Start_Date.DateTime()));
        q.ParamByName("DE").AsDateTime(text::date_of(End_Date.DateTime()));
    } else {
        q.ParamByName("KS").AsInt64(SelectedShift());
    }
}

bool TForm_ItogiPrint::DatesOk() {
    // Compares days only, so equal dates pass as a period of one day. In single shift mode the
    // dates are not looked at.
    if (PeriodMode() && text::date_of(End_Date.DateTime()) < text::date_of(Start_Date.DateTime())) {
        ui::ShowMessage(accounts::reports::kReversedPeriod);
        if (Start_Date.CanFocus()) Start_Date.SetFocus();
        return false;
    }
    return true;
}

std::string TForm_ItogiPrint::ShiftTotalsTitle() const {
    if (PeriodMode())
        return "Итоги смен за период с " + text::date_to_str(Start_Date.DateTime()) + " по " +
               text::date_to_str(End_Date.DateTime());
    // The single shift title reads the current row of the shift list, so a row must be there. The
    // shift totals build the title only after orders were found for that shift.
    db::Query& s = Form_Itogi->QSmenaI;
    return "Итоги смены. Начальник смены - " + Str(s, "FIO") + ". Дата смены - " +
           text::date_to_str(s.FieldByName("DATE_OPEN").AsDateTime());
}

// ------------------------------------------------------------------ running

void TForm_ItogiPrint::BtnOKClick(ui::Object&) {
    const int type = RadioGroup2.ItemIndex();
    // The dish statistics use neither the period nor the account, so they are handled before those
    // checks.
    if (type == 2) {
        TForm_StatisticB& stat = *Form_StatisticB;
        db::Query& menu = Form_Base->QSmenaOpen;
        std::int64_t kod = 0;
        if (menu.Active() && !menu.IsEmpty()) {
            kod = menu.FieldByName("KOD_MENU").AsInt64();
        } else {
            // With no open shift at hand, the menu of the shift with the highest key is taken; a
            // NULL menu key becomes 0.
            accounts::reports::Fetch(Form_Base->QRead1, {"SELECT FIRST 1 KOD_MENU FROM SMENA ORDER BY KOD DESC"}, nullptr,
                           [&](db::Query& q) { kod = q.FieldByName("KOD_MENU").IsNull() ? 0 : q.FieldByName("KOD_MENU").AsInt64(); });
        }
        stat.MenuKod = kod;
        db::Query& g = stat.Qg;
        if (g.Active()) g.Close();
        g.SQL = {"SELECT * FROM MENU_GROUP WHERE KOD_SPISOK_MENU = :K ORDER BY MY_SORT"};
        g.ParamByName("K").AsInt64(kod);
        g.Prepare();
        g.Open();
        // A menu without groups shows no statistics form, and the dialog stays open for another
        // choice.
        if (g.IsEmpty()) {
            g.Close();
            return;
        }
        stat.ShowModal();
        BitBtn3.Click();
        return;
    }
    // Reset on every run, so an account chosen for an earlier report does not narrow this one. 0
    // means all accounts.
    account_ = 0;
    if (type == 0 && CB_LS.Checked()) {
        // Reopened to give the choice a fresh list. The row that is current in Q after the choice
        // is the chosen account.
        if (Q.Active()) Q.Close();
        Q.Prepare();
        Q.Open();
        // Cancel in the account choice cancels the report: a report of an
        // account the user did not choose is no use.
        if (Form_SelectLS->ShowModal() != ui::mrOk || Q.IsEmpty()) return;
        account_ = Q.FieldByName("KOD").AsInt64();
    }
    if (Form_VariantsPrint->RadioGroup1.ItemIndex() == 1)
        RunDirectReport();
    else
        RunOfficeReport();
}

void TForm_ItogiPrint::RunOfficeReport() {
    if (!DatesOk()) return;
    // The dialog is finished only when the report reports success; otherwise it stays open with
    // its settings.
    const bool done = RadioGroup2.ItemIndex() == 0 ? ShiftTotalsTemplate() : WaiterTotalsSheet();
    if (done) BitBtn3.Click();
}

void TForm_ItogiPrint::RunDirectReport() {
    if (!DatesOk()) return;
    const bool done = RadioGroup2.ItemIndex() == 0 ? ShiftTotalsDirect() : WaiterTotalsDirect();
    if (done) BitBtn3.Click();
}

// ------------------------------------------------------------------ shift totals

namespace {

// What the shift totals print beside their dish rows.
struct ShiftSummary {
    int orders = 0;  // paid and settled orders of the selection
    std::vector<accounts::reports::DishRow> rows;
    // Sums over the whole selection. KASSA_SUMMA carries both signs: positive on orders closed
    // with a discount by sum, negative on empty orders closed by an amount.
    double nacenka = 0, kassaSumma = 0;
    int discounted = 0;  // orders closed with a discount by sum
    double dSumma = 0, dSkidka = 0, dNacenka = 0, dKassaSumma = 0;
    int empty = 0;  // empty orders closed by an amount
    double emptyKassaSumma = 0;

    // With sums 1000, discount 100 and surcharge 50 the orders come to 950; if dKassaSumma is 200,
    // the receipts come to 750.
    double DiscountedOrderSum() const { return dSumma - dSkidka + dNacenka; }
    double DiscountedReceiptSum() const { return DiscountedOrderSum() - dKassaSumma; }
};

constexpr const char* kJoin = "JOIN ZAKAZ ON ZAKAZ.KOD_SMENA_CLOSE = SMENA.KOD";

// Every figure is read before anything is output.
ShiftSummary ReadShiftSummary(const TForm_ItogiPrint& d, std::int64_t account) {
    ShiftSummary s;
    db::Query& q = Form_Base->QRead3;
    const std::string ls = account ? " AND ZAKAZ.KOD_LS = :KL" : "";
    // The account parameter is bound only when the text contains :KL, so this goes with the
    // queries that include ls.
    auto bind = [&](db::Query& p) {
        d.BindSelection(p);
        if (account) p.ParamByName("KL").AsInt64(account);
    };
    // For the queries built without ls, which have no :KL to bind.
    auto bindAll = [&](db::Query& p) { d.BindSelection(p); };
    const std::string plan = d.SelectionPlan();
    accounts::reports::Fetch(q, {"SELECT COUNT(*) FROM SMENA", kJoin, d.SelectionLine(" AND ZAKAZ.STATUS > 2" + ls), plan}, bind,
                   [&](db::Query& r) { s.orders = r.FieldByName("COUNT").AsInteger(); });
    // Zero orders is the mark by which Read recognises an empty selection, so the remaining
    // queries are skipped.
    if (s.orders == 0) return s;
    // One row per partner, group and dish. The plan stands between GROUP BY and ORDER BY because
    // Firebird's syntax wants it there, while in the ungrouped queries it simply ends the text.
    s.rows = accounts::reports::FetchDishRows(
        q,
        {"SELECT ZAKAZ_STR.NAME_PARTNER, ZAKAZ_STR.NAME_GROUP, ZAKAZ_STR.NAME_BLUDO,",
         "SUM(ZAKAZ_STR.KOLVO) AS KOLVO, SUM(ZAKAZ_STR.SUMMA) AS SUMMA, SUM(ZAKAZ_STR.MY_SUMMA) AS MY_SUMMA, "
         "SUM(ZAKAZ_STR.SKIDKA) AS SKIDKA",
         "FROM SMENA", kJoin, "JOIN ZAKAZ_STR ON ZAKAZ_STR.KOD_ZAKAZ = ZAKAZ.KOD",
         d.SelectionLine(" AND ZAKAZ.STATUS > 2" + ls), " GROUP BY NAME_PARTNER, NAME_GROUP, NAME_BLUDO",
         d.SelectionPlan({accounts::reports::LinesOfOrder()}), " order By NAME_PARTNER, NAME_GROUP, NAME_BLUDO"},
        bind);
    accounts::reports::Fetch(q,
                   {"SELECT SUM(ZAKAZ.SUMMA_NACENKA) AS NACENKA, SUM(ZAKAZ.KASSA_SUMMA) AS KASSA_SUMMA FROM SMENA",
                    kJoin, d.SelectionLine(ls), plan},
                   bind, [&](db::Query& r) {
                       s.nacenka = Num(r, "NACENKA");
                       s.kassaSumma = Num(r, "KASSA_SUMMA");
                   });
    const std::string discounted = d.SelectionLine(" AND ZAKAZ.SUMMA > 0 AND ZAKAZ.KASSA_SUMMA > 0");
    accounts::reports::Fetch(q, {"SELECT COUNT(*) FROM SMENA", kJoin, discounted, plan}, bindAll,
                   [&](db::Query& r) { s.discounted = r.FieldByName("COUNT").AsInteger(); });
    accounts::reports::Fetch(q,
                   {"SELECT SUM(ZAKAZ.SUMMA) AS SUMMA, SUM(ZAKAZ.SKIDKA) AS SKIDKA, SUM(ZAKAZ.SUMMA_NACENKA) AS "
                    "NACENKA, SUM(ZAKAZ.KASSA_SUMMA) AS KASSA_SUMMA FROM SMENA",
                    kJoin, discounted, plan},
                   bindAll, [&](db::Query& r) {
                       s.dSumma = Num(r, "SUMMA");
                       s.dSkidka = Num(r, "SKIDKA");
                       s.dNacenka = Num(r, "NACENKA");
                       s.dKassaSumma = Num(r, "KASSA_SUMMA");
                   });
    const std::string empty = d.SelectionLine(" AND ZAKAZ.KASSA_SUMMA < 0");
    accounts::reports::Fetch(q, {"SELECT COUNT(*) FROM SMENA", kJoin, empty, plan}, bindAll,
                   [&](db::Query& r) { s.empty = r.FieldByName("COUNT").AsInteger(); });
    accounts::reports::Fetch(q, {"SELECT SUM(ZAKAZ.KASSA_SUMMA) AS KASSA_SUMMA FROM SMENA", kJoin, empty, plan}, bindAll,
                   [&](db::Query& r) { s.emptyKassaSumma = Num(r, "KASSA_SUMMA"); });
    return s;
}

// Reads the summary; a failing query or an empty selection prints nothing.
bool Read(const TForm_ItogiPrint& d, std::int64_t account, ShiftSummary& s) {
    return accounts::reports::ReadOrSay([&] { s = ReadShiftSummary(d, account); }, [&] { return s.orders == 0; });
}

}  // namespace

bool TForm_ItogiPrint::ShiftTotalsTemplate() {
    ShiftSummary s;
    if (!Read(*this, account_, s)) return false;
    return accounts::reports::RunTemplate(5, [&](accounts::reports::TemplateReport& t) {
        accounts::reports::ShowProgress(static_cast<int>(s.rows.size()));
        t.Header("period", ShiftTotalsTitle());
        accounts::reports::Sums total;
        // Adds up total while writing the rows, so the sums below can be output only afterwards.
        accounts::reports::DishRowsToTemplate(t, s.rows, total);
        t.MoveTail();
        t.Number("summa_all", total.summa, 0);
        t.Number("my_summa_all", total.my_summa, 0);
        t.Number("skidka_all", total.skidka, 0);
        t.Number("nacenka_summa", s.nacenka, 0);
        t.Number("SkidkaSumma", s.kassaSumma, 0);
        // Subtracting the signed sum lowers the till by discounts and raises it by empty orders.
        // With surcharge 50, dishes 900, discounts 200 and empty orders of -300, it is 50 + 900 -
        // (-100) = 1050.
        t.Number("itogi_kassa", s.nacenka + total.my_summa - s.kassaSumma, 0);
        t.Number("chek_summa_kolvo", s.discounted, 0);
        t.Number("chek_summa_summa", s.DiscountedOrderSum(), 0);
        t.Number("chek_summa_check", s.DiscountedReceiptSum(), 0);
        t.Number("chek_only_kolvo", s.empty, 0);
        // Stored negative, so the sign is turned to print the amount taken.
        t.Number("chek_only_summa", -s.emptyKassaSumma, 0);
    });
}

bool TForm_ItogiPrint::ShiftTotalsDirect() {
    ShiftSummary s;
    if (!Read(*this, account_, s)) return false;
    using accounts::reports::Money;
    accounts::reports::ShowProgress(static_cast<int>(s.rows.size()));
    const bool done = accounts::reports::PrintDirect("Итоги смен", [&](accounts::reports::DirectPage& p) {
        p.Put(0, ShiftTotalsTitle());
        p.Next(2);
        p.Heading({{0, "Наименование"}, {49, "К-во"}, {59, "Сумма"}, {75, "Сум - %"}, {91, "Скидка"}});
        accounts::reports::Sums total;
        accounts::reports::DishRowsDirect(p, s.rows, total, true);
        p.Bold(true);
        p.Next();
        p.Put(20, "Наценка:");
        p.Put(59, Money(s.nacenka));
        p.Put(75, "Касса:");
        // The direct form does not subtract the discounts by sum here.
        p.Put(91, Money(s.nacenka + total.my_summa));
        // Remembers whether the column captions are already printed, so the empty orders below
        // reuse them and print their own only when there were no discounted orders. Both lines
        // keep the count at 49 and the receipt sum at 75 for this.
        bool captions = false;
        if (s.discounted >= 1) {
            p.Next();
            p.Put(49, "К-во");
            p.Put(59, "Сум.зак.");
            p.Put(75, "Сум.чек.");
            p.Put(91, "Разница", true);
            p.Next();
            p.Put(0, "Заказы закр. своей суммой:");
            p.Put(49, std::to_string(s.discounted));
            p.Put(59, Money(s.DiscountedOrderSum()));
            p.Put(91, Money(s.dKassaSumma));
            p.Put(75, Money(s.DiscountedReceiptSum()), true);
            p.Next();
            captions = true;
        }
        if (s.empty > 0) {
            if (!captions) {
                p.Next();
                p.Put(49, "К-во");
                p.Put(75, "Сум.чек.", true);
                p.Next();
            }
            p.Put(0, "Закррытые \"пустые\" заказы:");
            p.Put(49, std::to_string(s.empty));
            p.Put(75, Money(-s.emptyKassaSumma), true);
        }
        p.Bold(false);
    });
    // Runs before the result is returned, so the progress display is also removed when printing
    // did not succeed.
    accounts::reports::HideProgress();
    return done;
}
