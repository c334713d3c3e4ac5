/*
 * Collects a list of dishes and writes their sales, by date and price, to an Excel or OpenOffice
 * sheet. A move in the groups query Qg starts a timer, whose tick opens Qb with that group's
 * dishes; adding a dish appends its name to Memo1 and its code to the hidden Memo2, which must
 * stay in step line by line. OK reads the sales of the whole list into memory first and then
 * passes them to one of the two sheet writers. The period or shift comes from Form_ItogiPrint and
 * the target program from Form_VariantsPrint, so both forms must exist. This class closes Qg but
 * does not open it: the caller does, with its database and transaction set.
 */
#include "accounts/Unit_StatisticB.h"

#include <algorithm>

#include <string>
#include <vector>

#include "accounts/Report_Services.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"
#include "core/Amounts.h"
#include "core/SheetText.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "platform/automation/classes.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/Unit_VariantsPrint.h"

TForm_StatisticB* Form_StatisticB = nullptr;

using automation::ObjectPtr;
using automation::Variant;
using accounts::reports::Num;

namespace {

ObjectPtr Obj(const Variant& v) { return v.to_object(); }

// One row of the grouped query: a dish sold at two prices on one date gives two of these.
struct Sale {
    std::string date;
    double cena = 0, kolvo = 0, summa = 0;
};
// The sales may be empty; the dish then still gets its name and a zero total in the sheet.
struct DishSales {
    std::string name;
    std::vector<Sale> sales;
};

// How a dish's sales are read: a shift's or a short period's orders, each
// with its lines of the dish; over a period of most of the days from the
// first closed order to today, the dish's lines themselves (then at most
// about twice the lines reported on, and far fewer than the period's orders).
std::string SalesPlan(const TForm_ItogiPrint& d) {
    using core::schema::PlanRead;
    // Entered with both the dish and the order code known, so it serves the plan that finds the
    // orders first.
    const PlanRead dishLines = PlanRead::Index("ZAKAZ_STR", {"KOD_BLUDO_MEROV", "KOD_ZAKAZ"});
    const std::string byOrders = accounts::reports::Plan(
        {PlanRead::Index("ZAKAZ", {d.PeriodMode() ? "DATE_CLOSE" : "KOD_SMENA"}), dishLines});
    if (!d.PeriodMode()) return byOrders;
    const double from = text::date_of(d.Start_Date.DateTime()).days, to = text::date_of(d.End_Date.DateTime()).days;
    // MIN is null when no order has a close date; first then stays at the end of the period.
    double first = to, today = to;
    accounts::reports::Fetch(Form_Base->QRead1,
                             {"SELECT MIN(DATE_CLOSE) AS D, CURRENT_DATE AS T FROM ZAKAZ",
                              accounts::reports::Plan({PlanRead::Order("ZAKAZ", {"DATE_CLOSE"})})},
                             nullptr, [&](db::Query& q) {
                                 if (!q.FieldByName("D").IsNull()) first = q.FieldByName("D").AsDateTime().days;
                                 today = q.FieldByName("T").AsDateTime().days;
                             });
    // Both counts include their end days, and the period is first cut to the days that can hold
    // orders. With orders from day 100 and today 199, held is 100: a period of 150 to 199 counts
    // 50 days and goes by lines, while 160 to 199 counts 40, and 80 < 100 keeps the plan by
    // orders. A period wholly outside that span comes out at zero or below and also goes by
    // orders.
    const double period = std::min(to, today) - std::max(from, first) + 1,
                 held = std::max(to, today) - first + 1;
    if (2 * period < held) return byOrders;
    const std::string byLines =
        accounts::reports::Plan({PlanRead::Index("ZAKAZ_STR", {"KOD_BLUDO_MEROV"}), accounts::reports::ByKey("ZAKAZ")});
    return byLines.empty() ? byOrders : byLines;
}

// Every chosen dish's sales, read before any sheet is made.
std::vector<DishSales> ReadSales(const TForm_StatisticB& f) {
    const TForm_ItogiPrint& d = *Form_ItogiPrint;
    std::vector<DishSales> out;
    // Worked out once for the whole list, and before the loop, because SalesPlan runs its own
    // select on the same QRead1.
    const std::string plan = SalesPlan(d);
    for (int i = 0; i < f.Memo1.Lines().Count(); ++i) {
        DishSales dish{f.Memo1.Lines()[i], {}};
        const std::string codeText = i < f.Memo2.Lines().Count() ? f.Memo2.Lines()[i] : std::string();
        long long code = 0;
        // stoll throws on an empty line, on text that does not start with a number and on
        // overflow; such a dish is looked up under code 0, the same value BtnAddClick stores for a
        // missing code.
        try {
            code = std::stoll(codeText);
        } catch (...) {
            code = 0;
        }
        // The query text and the parameters set below branch on the same PeriodMode: DS and DE
        // exist only in the period form of the condition, KS only in the shift form. Both ends of
        // the period are included.
        accounts::reports::Fetch(
            Form_Base->QRead1,
            {"SELECT ZAKAZ.DATE_CLOSE, ZAKAZ_STR.MY_CENA, SUM(ZAKAZ_STR.KOLVO) AS KOLVO, SUM(ZAKAZ_STR.MY_SUMMA) AS "
             "SUMMA FROM ZAKAZ",
             "INNER JOIN ZAKAZ_STR ON ZAKAZ_STR.KOD_ZAKAZ = ZAKAZ.KOD", "WHERE ZAKAZ_STR.KOD_BLUDO_MEROV = :KB",
             d.PeriodMode() ? "AND ZAKAZ.DATE_CLOSE >= :DS AND ZAKAZ.DATE_CLOSE <= :DE" : "AND ZAKAZ.KOD_SMENA = :KS",
             "GROUP BY 1, 2", plan, "ORDER BY 1, 2"},
            [&](db::Query& q) {
                q.ParamByName("KB").AsInt64(code);
                if (d.PeriodMode()) {
                    // date_of drops the time of day, so a time left in the picker does not move
                    // the bound.
                    q.ParamByName("DS").AsDateTime(text::date_of(d.Start_Date.DateTime()));
                    q.ParamByName("DE").AsDateTime(text::date_of(d.End_Date.DateTime()));
                } else {
                    q.ParamByName("KS").AsInt64(d.SelectedShift());
                }
            },
            [&](db::Query& q) {
                db::Field& date = q.FieldByName("DATE_CLOSE");
                // The date can be null only in shift mode, for orders not yet closed; the
                // comparisons of the period mode leave such rows out.
                dish.sales.push_back({date.IsNull() ? std::string() : text::format_datetime("dd.mm.yyyy", date.AsDateTime()),
                                      Num(q, "MY_CENA"), Num(q, "KOLVO"), Num(q, "SUMMA")});
            });
        out.push_back(std::move(dish));
    }
    return out;
}

// Cells are numbered from 1, with the headings in row 2. A first dish with two sales has its name
// in row 3, the sales in rows 4 and 5 and the total in row 6; the next name goes to row 8, after
// one blank row.
void StatisticToExcel(const std::vector<DishSales>& dishes) {
    accounts::reports::ExcelSheet([&](const ObjectPtr& sheet) {
        sheet->put("Name", "Статистика блюда");
        const int widths[] = {8, 16, 12, 12, 12};
        for (int c = 0; c < 5; ++c) {
            const std::string letter(1, static_cast<char>('A' + c));
            Obj(sheet->get("Columns", letter + ":" + letter))->put("ColumnWidth", widths[c]);
        }
        const char* heads[] = {"№", "Дата", "Цена", "Кол-во", "Сумма"};
        for (int c = 0; c < 5; ++c) sheet->put_indexed("Cells", {2, c + 1}, heads[c]);
        Obj(sheet->get("Rows", 2))->put("HorizontalAlignment", 3);
        int row = 3;
        for (const DishSales& d : dishes) {
            sheet->put_indexed("Cells", {row, 1}, core::sheet::ExcelText(d.name));
            ++row;
            double kolvo = 0, summa = 0;
            int n = 0;
            for (const Sale& s : d.sales) {
                Obj(sheet->get("Rows", row))->put("HorizontalAlignment", 4);
                // The numbering starts again at 1 for every dish.
                sheet->put_indexed("Cells", {row, 1}, ++n);
                sheet->put_indexed("Cells", {row, 2}, s.date);
                sheet->put_indexed("Cells", {row, 3}, s.cena);
                sheet->put_indexed("Cells", {row, 4}, s.kolvo);
                sheet->put_indexed("Cells", {row, 5}, s.summa);
                kolvo += s.kolvo;
                summa += s.summa;
                ++row;
            }
            sheet->put_indexed("Cells", {row, 1}, "Итого:");
            sheet->put_indexed("Cells", {row, 4}, kolvo);
            sheet->put_indexed("Cells", {row, 5}, summa);
            row += 2;
            accounts::reports::StepProgress();
        }
    });
}

// Cells are addressed from 0, column before row. Here a is the row of the next sale and the name
// sits one above it: for two sales the name is at index 2, the sales at 3 and 4, the total at 5,
// and adding 3 puts the next name at index 7. That is sheet row 8, the same layout as in Excel.
// The result is that of CalcSheet, and the caller keeps the dialog open on false.
bool StatisticToOpenOffice(const std::vector<DishSales>& dishes) {
    return accounts::reports::CalcSheet([&](const ObjectPtr& sheet) {
        auto cell = [&](int c, int r) { return Obj(sheet->call("getCellByPosition", c, r)); };
        ObjectPtr columns = Obj(sheet->call("getColumns"));
        const int widths[] = {1600, 3200, 2400, 2400, 2400};
        for (int c = 0; c < 5; ++c) Obj(columns->call("getByIndex", c))->put("Width", widths[c]);
        const char* heads[] = {"N", "Дата", "Цена", "Кол-во", "Сумма"};
        for (int c = 0; c < 5; ++c) cell(c, 1)->call("setString", heads[c]);
        int a = 3;
        for (const DishSales& d : dishes) {
            cell(0, a - 1)->call("setString", d.name);
            double kolvo = 0, summa = 0;
            int n = 0;
            for (const Sale& s : d.sales) {
                cell(0, a)->call("setValue", ++n);
                cell(1, a)->call("setString", s.date);
                cell(2, a)->call("setValue", s.cena);
                cell(3, a)->call("setValue", s.kolvo);
                cell(4, a)->call("setValue", s.summa);
                kolvo += s.kolvo;
                summa += s.summa;
                ++a;
            }
            cell(0, a)->call("setString", "Итого:");
            cell(3, a)->call("setValue", kolvo);
            cell(4, a)->call("setValue", summa);
            accounts::reports::StepProgress();
            a += 3;
        }
    });
}

}  // namespace

TForm_StatisticB::TForm_StatisticB() : ui::Form("Form_StatisticB") {
    Caption("Выбор блюд для  печати статистики продаж");
    BorderIcons(0);
    Qg.SQL = {"SELECT * FROM MENU_GROUP"};
    Qb.SQL = {"SELECT * FROM MENU_STR WHERE KOD_MENU_GROUP = :K ORDER BY NAME"};
    GridG.DataSource(&DSg);
    GridG.Columns().Add("NAME_GROUP", "Раздел иеню", 200);
    GridG.ReadOnly(true);
    GridB.DataSource(&DSb);
    GridB.Columns().Add("NAME", "Блюдо", 207);
    GridB.Columns().Add("CENA", "Цена", 70).DisplayFormat(core::MoneyFormat);
    GridB.Columns().Add("VIHOD", "Выход", 91);
    GridB.ReadOnly(true);
    Label1.Caption("Список блюд по которым будет выбрана статистика");
    Label1.Font().Color(ui::clBlue);
    Memo1.ReadOnly(true);
    Memo2.Visible(false);
    BtnAdd.Caption("+");
    BtnDel.Caption("-");
    BtnOk.Caption("OK");
    BtnOk.Default(true);
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
    BtnCancel.Caption("Отмена");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn1.Visible(false);
    Timer1.Enabled(false);
    Timer1.Interval(250);

    OnCreate = ui::method(this, &TForm_StatisticB::FormCreate);
    OnShow = ui::method(this, &TForm_StatisticB::FormShow);
    OnHide = ui::method(this, &TForm_StatisticB::FormHide);
    Timer1.OnTimer = ui::method(this, &TForm_StatisticB::Timer1Timer);
    BtnAdd.OnClick = ui::method(this, &TForm_StatisticB::BtnAddClick);
    GridB.OnDblClick = ui::method(this, &TForm_StatisticB::BtnAddClick);
    BtnDel.OnClick = ui::method(this, &TForm_StatisticB::BtnDelClick);
    BtnOk.OnClick = ui::method(this, &TForm_StatisticB::BtnOkClick);
    Qg.AfterScroll = [this](db::Query&) {
        GridB.Color(ui::clBtnFace);
        // Switching off and on restarts the interval, so running through the groups with an arrow
        // key does not query the dishes of each one. The grey grid shows that the dishes are still
        // those of the earlier group.
        Timer1.Enabled(false);
        Timer1.Enabled(true);
    };
    // Opening Qg loads the first group's dishes in the same delayed way.
    Qg.AfterOpen = Qg.AfterScroll;
    Layout();
}

void TForm_StatisticB::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 640, 460);
    const int top = L::Margin, gridH = 220, half = (Width() - 3 * L::Margin) / 2;
    // The 40 taken from the groups goes to the dishes, which have three columns, so both grids and
    // three margins still fill the width.
    GridG.SetBounds(L::Margin, top, half - 40, gridH);
    GridB.SetBounds(2 * L::Margin + half - 40, top, half + 40, gridH);
    int y = top + gridH + L::Gap;
    L::Row({&BtnAdd, &BtnDel}, L::Margin, y, 40, L::ButtonHeight);
    Label1.SetBounds(L::Margin + 2 * 40 + 2 * L::Gap, y + 4, 400, L::FieldHeight);
    y += L::ButtonHeight + L::Gap;
    Memo1.SetBounds(L::Margin, y, Width() - 2 * L::Margin, 110);
    Memo2.SetBounds(L::Margin, y, 10, 10);
    L::ButtonsBottomRight(*this, {&BtnOk, &BtnCancel});
}

void TForm_StatisticB::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_StatisticB::FormShow(ui::Object&) {
    Memo1.Lines().Clear();
    Memo2.Lines().Clear();
}

void TForm_StatisticB::FormHide(ui::Object&) {
    // Stopped before the queries close, as a late tick would work on them after the window is
    // gone.
    Timer1.Enabled(false);
    for (db::Query* q : {&Qg, &Qb})
        if (q->Active()) q->Close();
}

void TForm_StatisticB::Timer1Timer(ui::Object&) {
    Timer1.Enabled(false);
    if (Qb.Active()) Qb.Close();
    // Without a current group Qb stays closed, which BtnAddClick checks before it reads a dish.
    if (Qg.Active() && !Qg.IsEmpty()) {
        // The dishes are read through the connection and transaction that the caller gave Qg.
        Qb.SetDatabase(*Qg.GetDatabase());
        Qb.SetTransaction(*Qg.GetTransaction());
        Qb.ParamByName("K").AsInt64(Qg.FieldByName("KOD").AsInt64());
        Qb.Open();
    }
    GridB.Color(ui::clWindow);
}

void TForm_StatisticB::BtnAddClick(ui::Object&) {
    if (!Qb.Active() || Qb.IsEmpty()) return;
    Memo1.Lines().Add(Qb.FieldByName("NAME").AsString());
    db::Field& code = Qb.FieldByName("KOD_BLUDO_MEROV_PROGRAM");
    // A dish without a code still adds a line, as a skipped one would shift the codes of all later
    // dishes. The same dish may be added twice and is then reported twice.
    Memo2.Lines().Add(code.IsNull() ? "0" : std::to_string(code.AsInt64()));
}

void TForm_StatisticB::BtnDelClick(ui::Object&) {
    if (Memo1.Lines().Count() == 0) return;
    // The line that holds the caret.
    const std::u32string t = text::utf8_to_u32(Memo1.Text());
    int line = 0;
    for (int i = 0; i < Memo1.SelStart() && i < static_cast<int>(t.size()); ++i)
        if (t[i] == U'\n') ++line;
    if (line >= Memo1.Lines().Count()) line = Memo1.Lines().Count() - 1;
    Memo1.Lines().Delete(line);
    if (line < Memo2.Lines().Count()) Memo2.Lines().Delete(line);
}

void TForm_StatisticB::BtnOkClick(ui::Object&) {
    if (Memo1.Lines().Count() == 0) {
        ui::ShowMessage("Добавте в ссписок одно или несколько блюд, статистику которых Вы хотите посмотреть, или "
                        "нажмите кнопку \"Cancel\"");
        return;
    }
    std::vector<DishSales> dishes;
    // Reading comes before the progress window and the spreadsheet program, so stopping here
    // leaves nothing to undo and the list stays for another try. The second function tells an
    // empty result: a single sale of any dish makes it false.
    if (!accounts::reports::ReadOrSay([&] { dishes = ReadSales(*this); },
                            [&] {
                                for (const DishSales& d : dishes)
                                    if (!d.sales.empty()) return false;
                                return true;
                            }))
        return;
    accounts::reports::ShowProgress(Memo1.Lines().Count());
    bool done = false;
    try {
        if (Form_VariantsPrint->RadioGroup1.ItemIndex() == 0) {
            // Returns nothing, so a failure shows only as an exception, which skips the next line
            // and leaves done false.
            StatisticToExcel(dishes);
            done = true;
        } else {
            done = StatisticToOpenOffice(dishes);
        }
    } catch (const std::exception& e) {
        ui::ShowMessage(std::string("Отчёт не построен: ") + e.what());
    }
    // Stands after the catch so that the progress window also goes away when a report fails.
    accounts::reports::HideProgress();
    if (done) BitBtn1.Click();
}
