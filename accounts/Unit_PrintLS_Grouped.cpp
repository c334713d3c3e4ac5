// The grouped account statistics of the account statistics dialog: the
// accounts' consumption over the period by account and partner, by partner
// and account, or by the accounts' information text, always through the
// default template of list 4.

#include <cstdint>
#include <string>
#include <vector>

#include "accounts/Report_Services.h"
#include "accounts/Unit_PrintLS.h"
#include "core/Unit_Base.h"
#include "platform/text/format.h"

using accounts::reports::Num;
using accounts::reports::Str;

namespace {

// One row of a grouped query: an account with one partner, or with its information text. An
// account that bought from three partners has three rows, so kod can repeat.
struct AccountRow {
    std::int64_t kod = 0;
    std::string fio, key;  // key: the partner, or the information text
    double summa = 0, my_summa = 0, skidka = 0;
};

// No order count is needed here, since the grouped reports judge emptiness by their rows.
struct Markup {
    double nacenka = 0, kassaSumma = 0;
};

// Means that no partner has been started yet. An empty string could not serve: a first row with an
// empty partner name would look like a continuation and get no heading.
constexpr const char* kNoPartner = "~~** ?НЕСУЩЕСТВУЮЩИЙ? **~~";

// groupOrder must hold both clauses with the exact text ORDER BY, because it is cut there to let
// the plan in between; without that text the second cut would throw std::out_of_range. The inner
// join to LS already drops orders that have no account, so no condition is written for them.
std::vector<AccountRow> ReadRows(const TForm_PrintLS& f, bool info, const std::string& groupOrder) {
    std::vector<AccountRow> rows;
    // Has to equal the alias in the SELECT below: the same flag picks both, and the key is read by
    // this name.
    const char* keyColumn = info ? "PASPORT" : "NAME_PARTNER";
    accounts::reports::Fetch(Form_Base->QRead1,
                   {std::string("SELECT LS.KOD AS KOD, LS.FIO AS FIO, ") +
                        (info ? "LS.PASPORT AS PASPORT" : "ZAKAZ_STR.NAME_PARTNER AS NAME_PARTNER") +
                        ",  SUM(ZAKAZ_STR.SUMMA) AS SUMMA, SUM(ZAKAZ_STR.MY_SUMMA) AS MY_SUMMA, SUM(ZAKAZ_STR.SKIDKA) "
                        "AS SKIDKA FROM ZAKAZ_STR",
                    "JOIN ZAKAZ ON ZAKAZ.KOD = ZAKAZ_STR.KOD_ZAKAZ", "JOIN LS ON LS.KOD = ZAKAZ.KOD_LS", f.PeriodLine(),
                    "AND NOT ZAKAZ.KOD_SMENA_CLOSE IS NULL", groupOrder.substr(0, groupOrder.find("ORDER BY")),
                    accounts::reports::OrderDatePlan(
                        f.PeriodLine(), {accounts::reports::LinesOfOrder(), accounts::reports::ByKey("LS")}),
                    groupOrder.substr(groupOrder.find("ORDER BY"))},
                   [&](db::Query& q) { f.BindPeriod(q); },
                   [&](db::Query& q) {
                       rows.push_back({q.FieldByName("KOD").AsInt64(), Str(q, "FIO"), Str(q, keyColumn),
                                       Num(q, "SUMMA"), Num(q, "MY_SUMMA"), Num(q, "SKIDKA")});
                   });
    return rows;
}

// The markup and discount by sum of the closed orders of the period, of one
// account or (kod 0) of all orders.
Markup ReadMarkup(const TForm_PrintLS& f, std::int64_t kod) {
    // Each call runs a query, so a report costs about as many queries as it has accounts or rows.
    // The dish lines stay out of the statement, since a join would count an order's markup once
    // per line.
    Markup m;
    accounts::reports::Fetch(Form_Base->QRead2,
                   {"SELECT SUM(ZAKAZ.SUMMA_NACENKA) AS SUMMA_NACENKA, SUM(ZAKAZ.KASSA_SUMMA) AS KASSA_SUMMA FROM ZAKAZ",
                    f.PeriodLine(), kod ? "AND ZAKAZ.KOD_LS = :LS" : "", "AND NOT ZAKAZ.KOD_SMENA_CLOSE IS NULL",
                    accounts::reports::OrderDatePlan(f.PeriodLine())},
                   [&](db::Query& q) {
                       f.BindPeriod(q);
                       // The text contains LS under the same test of kod, so the condition and its
                       // binding must change together.
                       if (kod) q.ParamByName("LS").AsInt64(kod);
                   },
                   [&](db::Query& q) {
                       m.nacenka = Num(q, "SUMMA_NACENKA");
                       m.kassaSumma = Num(q, "KASSA_SUMMA");
                   });
    return m;
}

std::string Title(const TForm_PrintLS& f) {
    db::Query& ls = Form_Base->QLS;
    const std::string name = ls.Active() && !ls.IsEmpty() ? Str(ls, "FIO") : std::string();
    return "Статистический анализ по Л/Сч. \"" + name + "\" за период с " + text::date_to_str(f.Start_Date.DateTime()) +
           " по " + text::date_to_str(f.End_Date.DateTime());
}

}  // namespace

// Both reports finish a block when the account changes, so one body serves them; info switches the
// key column, the sorting and the prefix of the key line.
bool TForm_PrintLS::ReportByAccountPartner() { return ByAccount(false); }
bool TForm_PrintLS::ReportByInfoAccount() { return ByAccount(true); }

// Prints each account as a block: its name, its rows, then its markup and total. For rows A 300, A
// 200 and B 100 in my_summa, markups gets two entries; the third row closes A with markups[0] and
// 500, and the end of the loop closes B with markups[1] and 100.
bool TForm_PrintLS::ByAccount(bool info) {
    std::vector<AccountRow> rows;
    std::vector<Markup> markups;  // one per account, in the order they close
    if (!accounts::reports::ReadOrSay(
            [&] {
                // The entries are matched to accounts by position, so leftovers from an earlier
                // run of this reading would shift them all.
                markups.clear();
                rows = ReadRows(*this, info,
                                info ? "GROUP BY LS.PASPORT, LS.KOD, LS.FIO ORDER BY LS.PASPORT, LS.FIO, LS.KOD"
                                     : "GROUP BY LS.KOD, LS.FIO, ZAKAZ_STR.NAME_PARTNER ORDER BY LS.FIO, LS.KOD, "
                                       "ZAKAZ_STR.NAME_PARTNER");
                // A start value that no account code may equal. The printing loop finds the change
                // of account by the same test, and the two must stay alike or a block would get
                // another account's markup. Sorting by LS.KOD after the name keeps two accounts
                // with one name apart.
                std::int64_t last = -999;
                for (const AccountRow& r : rows)
                    if (r.kod != last) {
                        markups.push_back(ReadMarkup(*this, r.kod));
                        last = r.kod;
                    }
            },
            [&] { return rows.empty(); }))
        return false;
    return accounts::reports::RunTemplate(4, [&](accounts::reports::TemplateReport& t) {
        accounts::reports::ShowProgress(static_cast<int>(rows.size()));
        t.Header("period", Title(*this));
        double summa = 0, skidka = 0, nacenka = 0, kassaSumma = 0, accountMy = 0;
        std::size_t closed = 0;
        auto closeAccount = [&] {
            // Moves on to the next entry at each call, so it must run once per account and in row
            // order.
            const Markup& m = markups[closed++];
            t.Text("name", "  - Общая наценка // -- //  Скидка суммой", 0);
            t.Number("skidka", m.kassaSumma, 0);
            t.Number("summa", m.nacenka, 1);
            t.Text("name", "  - ИТОГО:", 0);
            // With a markup of 20, 500 gathered from the rows and a discount by sum of 50, the
            // account's total is 470.
            t.Number("summa", m.nacenka + accountMy - m.kassaSumma, 1);
            ++t.row;
            nacenka += m.nacenka;
            kassaSumma += m.kassaSumma;
            accountMy = 0;
        };
        std::int64_t last = -999;
        for (const AccountRow& r : rows) {
            accounts::reports::StepProgress();
            if (r.kod != last) {
                // The first row has no earlier account to close. The old block has to be finished
                // before the new name is written, as both go to the current template row.
                if (last != -999) closeAccount();
                last = r.kod;
                t.Text("name", r.fio, 1);
            }
            t.Text("name", info ? r.key : "  - " + r.key, 0);
            t.Number("summa", r.summa, 0);
            t.Number("my_summa", r.my_summa, 0);
            t.Number("skidka", r.skidka, 1);
            accountMy += r.my_summa;
            skidka += r.skidka;
            summa += r.summa;
        }
        // The loop closes an account when the next one begins, so the last one is still open here.
        if (last != -999) closeAccount();
        ++t.row;
        t.Text("name", "ВСЕГО:", 1);
        // With a sum of 1000, markup 50, discounts of 100 by percentage and 30 by sum, the last
        // line shows 1000 + 50 - 100 - 30 = 920.
        const std::pair<const char*, double> lines[] = {
            {" - Сумма:", summa},
            {" - Наценка:", nacenka},
            {" - Скидка %:", skidka},
            {" - Скидка суммой:", kassaSumma},
            {"Сумма + Наценка - Скидки =", summa + nacenka - skidka - kassaSumma}};
        for (const auto& [caption, value] : lines) {
            t.Text("name", caption, 0);
            t.Number("summa", value, 1);
        }
    });
}

bool TForm_PrintLS::ReportByPartnerAccount() {
    std::vector<AccountRow> rows;
    std::vector<Markup> markups;  // one per row
    Markup all;
    if (!accounts::reports::ReadOrSay(
            [&] {
                markups.clear();
                rows = ReadRows(*this, false,
                                "GROUP BY ZAKAZ_STR.NAME_PARTNER, LS.KOD, LS.FIO ORDER BY ZAKAZ_STR.NAME_PARTNER, LS.KOD, "
                                "LS.FIO");
                // An account listed under two partners is queried twice and gets equal entries,
                // which keeps markups[i] in step with rows[i].
                for (const AccountRow& r : rows) markups.push_back(ReadMarkup(*this, r.kod));
                all = ReadMarkup(*this, 0);
            },
            [&] { return rows.empty(); }))
        return false;
    return accounts::reports::RunTemplate(4, [&](accounts::reports::TemplateReport& t) {
        accounts::reports::ShowProgress(static_cast<int>(rows.size()));
        t.Header("period", Title(*this));
        const std::string indent(12, ' ');
        double summa = 0, skidka = 0;
        // Running sums of the partner being printed, reset by closePartner. Their markups cannot
        // be added up into a figure for the period: an account with a markup of 50 under two
        // partners brings 50 to each.
        double pSumma = 0, pSkidka = 0, pKassaSumma = 0, pNacenka = 0;
        auto closePartner = [&] {
            t.Text("name", indent + "ИТОГО за партнёра", 0);
            t.Number("summa", pSumma, 0);
            // For a partner with a sum of 1000, markup 50 and discounts of 100 and 30 this gives
            // 920, and the discount column shows 130.
            t.Number("my_summa", pSumma + pNacenka - pSkidka - pKassaSumma, 0);
            t.Number("skidka", pSkidka + pKassaSumma, 1);
            ++t.row;
            pSumma = pSkidka = pKassaSumma = pNacenka = 0;
        };
        std::string partner = kNoPartner;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const AccountRow& r = rows[i];
            const Markup& m = markups[i];
            accounts::reports::StepProgress();
            // Relies on the rows being sorted by partner first; a partner that came back later
            // would get a second heading and total.
            if (r.key != partner) {
                if (partner != kNoPartner) closePartner();
                t.Text("name", indent + r.key, 1);
                partner = r.key;
            }
            t.Text("name", r.fio, 0);
            t.Number("summa", r.summa, 0);
            summa += r.summa;
            pSumma += r.summa;
            // The account's markup and discount by sum over all its closed
            // orders of the period, whatever the partner.
            t.Number("my_summa", r.my_summa + m.nacenka - m.kassaSumma, 0);
            t.Number("skidka", r.skidka + m.kassaSumma, 1);
            // The two discounts are gathered separately although the cell above shows them joined,
            // because the closing totals list them on lines of their own.
            pSkidka += r.skidka;
            pKassaSumma += m.kassaSumma;
            pNacenka += m.nacenka;
            skidka += r.skidka;
        }
        // Needs no test: ReadOrSay has turned away an empty list, so a partner is open here.
        closePartner();
        t.Text("name", "ВСЕГО:", 1);
        const std::pair<const char*, double> lines[] = {
            {" - Сумма", summa},
            {" - Скидка %", skidka},
            {" - Скидка суммой", all.kassaSumma},
            {" - Наценка", all.nacenka},
            {"Сумма + Наценка - Скидка", all.nacenka + summa - skidka - all.kassaSumma}};
        for (const auto& [caption, value] : lines) {
            t.Text("name", caption, 0);
            t.Number("summa", value, 1);
        }
    });
}
