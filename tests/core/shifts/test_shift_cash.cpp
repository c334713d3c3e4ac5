// A shift worked through the windows with the register simulator: a
// discount by sum switched on in "Наценки/Скидки" and given to an order,
// orders closed with their receipts, the running totals, the chief's list
// and the shift's close. Every figure shown as the shift's cash is what the
// register's journal took, and the discount by sum is shown beside every
// figure that leaves it in.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "accounts/Unit_Itogi.h"
#include "core/CreateForms.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Itog.h"
#include "orders/Unit_Nacenka.h"
#include "orders/Unit_NewNacenka.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/format.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/support/fiscal_journal.h"
#include "tests/support/simulated_register.h"

namespace {

const char* const kCloseOrder = "После закрытия заказа корректировки в нём будут недоступны. Продолжить?";
const char* const kConfirmClose = "Подтвердите закрытие смены !";
const char* const kZReport = "Выдать Z-отчёт (закрытие смены на кассовом аппарате) ???";

double Number(const std::string& shown) {
    double v = 0;
    EXPECT_TRUE(text::try_str_to_float(shown, v)) << "not a number: \"" << shown << "\"";
    return v;
}

class ShiftCash : public test::OrderWindowTest, protected test::SimulatedRegister {
protected:
    ShiftCash() {
        BindFormDatasets(Form_Base->MyDB, Form_Base->TransactionRead);
        // The register in use as start-up loads it, receipts printed here.
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(1);
        DataReady = true;
        Form_VariantsPrint->RG_KS.ItemIndex(0);
        Form_Main->E_Rub.Text("руб.");
        exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES ('TableSkidkaSumma', "
             "'Постоянный гость', 100)");
    }
    TForm_Zakaz& w = *Form_Zakaz;

    // "Настройки" -> "Наценки/Скидки": the switch «Скидки суммой доступны» ticked.
    void AllowSumDiscounts() {
        host().expectModal<TForm_Nacenka>([this](TForm_Nacenka& n) {
            EXPECT_TRUE(n.CB_EnabledSkidSumm.Visible());
            EXPECT_EQ(n.CB_EnabledSkidSumm.Caption(), "Скидки суммой доступны");
            EXPECT_TRUE(host().click(n.CB_EnabledSkidSumm));
            // The tables' way out in the settings.
            n.ModalResult(ui::mrOk);
        });
        Form_Main->Btn_Nacenka.Click();
        ASSERT_TRUE(Form_Nacenka->CB_EnabledSkidSumm.Checked());
    }
    // The order's "Скидка суммой" with the row of `amount` chosen.
    void GiveSumDiscount(std::int64_t order, int amount) {
        Load(order);
        ASSERT_TRUE(w.Btn_SkidSumm.Enabled());
        host().expectModal<TForm_Nacenka>([amount](TForm_Nacenka& n) {
            ASSERT_TRUE(n.Q1.Locate("INTEGER_PARAM", db::Value(amount)));
            n.ModalResult(ui::mrOk);
        });
        w.Btn_SkidSumm.Click();
        ASSERT_EQ(one("SELECT KASSA_SUMMA FROM ZAKAZ WHERE KOD = " + std::to_string(order)), std::to_string(amount));
    }
    void CloseOrder(std::int64_t order) {
        Load(order);
        host().clearMessageBoxes();
        host().answerMessageBox(ui::IDOK, kCloseOrder);
        w.BtnClose.Click();
        ASSERT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + std::to_string(order)), "3");
    }
    // The shift of the fixture's order 7 (Борщ 2 x 120, Чай 30) and an order
    // 8 (Чай 3 x 30), `discount` off order 7 by sum, both closed with
    // their receipts.
    void WorkTheShift(int discount) {
        if (discount) {
            AllowSumDiscounts();
            GiveSumDiscount(Order(), discount);
        }
        const std::int64_t second = AddOrder(Shift(), 1, 8);
        exec("UPDATE ZAKAZ SET KOD_LS = NULL, KOD_MENU = " + std::to_string(Menu()) + " WHERE KOD = " +
             std::to_string(second));
        AddLine(second, Dish(1), "Чай", 30, 3);
        CloseOrder(Order());
        CloseOrder(second);
    }
    // What the register took: the totals of its receipts.
    double Register() {
        const std::vector<test::KeptReceipt> kept = test::KeptReceipts(journal_);
        EXPECT_EQ(kept.size(), 2u);
        double sum = 0;
        for (const test::KeptReceipt& r : kept) sum += std::stod(r.total);
        return sum;
    }

    // The chief's sheet: each visible column's title and its text on the
    // shift's row.
    std::vector<std::pair<std::string, std::string>> ChiefsRow() {
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Boss);
        Form_Main->Sheet_BossShow(Form_Main->Sheet_Boss);
        db::Query& list = Form_Base->QSmena;
        EXPECT_TRUE(list.Locate("KOD", db::Value(static_cast<long long>(Shift()))));
        ui::DataGrid& g = Form_Main->GridSmena;
        std::vector<std::pair<std::string, std::string>> out;
        for (int col = 0; col < g.columnCount(); ++col)
            if (g.columnVisible(col)) out.emplace_back(g.columnTitle(col), g.cellView(list.currentRow(), col).text);
        return out;
    }
    // The running totals' rows as the window shows them, top to bottom:
    // the caption, then "Все заказы" and "Закрытые заказы".
    struct TotalsRow {
        std::string name, all, closed;
    };
    std::vector<TotalsRow> RunningTotals() {
        std::vector<TotalsRow> out;
        host().expectModal<TForm_Itog>([&](TForm_Itog& t) {
            ui::Label* names[] = {&t.Label1, &t.Label2, &t.Label3, &t.Label4, &t.Label5};
            ui::Edit* all[] = {&t.Edit1, &t.Edit2, &t.Edit3, &t.Edit4, &t.Edit9};
            ui::Edit* closed[] = {&t.Edit5, &t.Edit6, &t.Edit7, &t.Edit8, &t.Edit10};
            std::vector<std::pair<int, TotalsRow>> rows;
            for (int i = 0; i < 5; ++i) {
                if (!names[i]->Visible()) continue;
                // A name stands level with the fields of its row.
                const int top = t.GroupBox1.Top() + all[i]->Top();
                EXPECT_LT(std::abs(names[i]->Top() + names[i]->Height() / 2 - top - all[i]->Height() / 2), 4)
                    << names[i]->Caption();
                EXPECT_EQ(all[i]->Top(), closed[i]->Top()) << names[i]->Caption();
                rows.push_back({top, {names[i]->Caption(), all[i]->Text(), closed[i]->Text()}});
            }
            std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& r : rows) out.push_back(r.second);
            t.ModalResult(ui::mrOk);
        });
        Form_Main->Button_Itogi.Click();
        return out;
    }
    // The shift's close, confirmed, without the Z report: its audit line.
    std::string CloseTheShift() {
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Boss);
        Form_Main->Sheet_BossShow(Form_Main->Sheet_Boss);
        EXPECT_TRUE(Form_Base->QSmena.Locate("KOD", db::Value(static_cast<long long>(Shift()))));
        host().clearMessageBoxes();
        const std::int64_t mark = LogMark();
        host().answerMessageBox(ui::IDOK, kConfirmClose);
        host().answerMessageBox(ui::IDCANCEL, kZReport);
        Form_Main->BtnCloseS.Click();
        EXPECT_EQ(Messages(), (std::vector<std::string>{kConfirmClose, kZReport}));
        for (const auto& r : LogSince(mark))
            if (r[0] == "Начальник смены" && r[1].starts_with("Закрыта смена")) return r[1];
        ADD_FAILURE() << "no audit line of the close";
        return {};
    }
    // "Итоги смен": the takings of the shift.
    std::string Takings() {
        TForm_Itogi& t = *Form_Itogi;
        t.FormShow(t);
        EXPECT_TRUE(t.QSmenaI.Locate("KOD", db::Value(static_cast<long long>(Shift()))));
        for (int col = 0; col < t.GridSmena.columnCount(); ++col)
            if (t.GridSmena.columnTitle(col) == "Выручка") return t.GridSmena.cellView(t.QSmenaI.currentRow(), col).text;
        ADD_FAILURE() << "no column \"Выручка\"";
        return {};
    }
};

TEST_F(ShiftCash, EveryCashFigureIsWhatTheRegisterTookAndADiscountBySumStandsBesideKassa) {
    WorkTheShift(100);
    const double taken = Register();
    ASSERT_DOUBLE_EQ(taken, 170 + 90);

    // The running totals: Касса is the receipts' cash, and the row above it
    // says what takes it below Сумма - Скидка + Наценка.
    const std::vector<TotalsRow> totals = RunningTotals();
    ASSERT_EQ(totals.size(), 5u);
    const char* names[] = {"Сумма", "Скидка", "Наценка", "Скидка суммой", "Касса"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(totals[i].name, names[i]);
    for (auto column : {&TotalsRow::all, &TotalsRow::closed}) {
        EXPECT_DOUBLE_EQ(Number(totals[4].*column), taken);
        EXPECT_DOUBLE_EQ(Number(totals[3].*column), 100);
        EXPECT_DOUBLE_EQ(Number(totals[0].*column) - Number(totals[1].*column) + Number(totals[2].*column) -
                             Number(totals[3].*column),
                         taken);
    }

    // The chief's list: Касса leaves the discount by sum in; beside it the
    // discount and the cash the register took.
    const auto row = ChiefsRow();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Дата", "15.03.2024"}, {"Нач. смены", "Администратор"}, {"Сумма", "360,00"}, {"Скидка", "0,00"},
        {"Наценка", "0,00"},    {"С лиц.сч.", "0,00"},           {"На лиц.сч.", "0,00"}, {"Касса", "360,00"},
        {"Наличные", "260,00"}, {"СкидСумм", "100,00"}};
    EXPECT_EQ(row, expected);
    auto cell = [&](const std::string& title) {
        for (const auto& [t, text] : row)
            if (t == title) return Number(text);
        ADD_FAILURE() << "no column \"" << title << "\" in view";
        return 0.0;
    };
    EXPECT_DOUBLE_EQ(cell("Наличные"), taken);
    EXPECT_DOUBLE_EQ(cell("Касса") - cell("СкидСумм"), taken);
    EXPECT_DOUBLE_EQ(Number(Takings()), taken);

    // The close's audit line: the same figures.
    EXPECT_EQ(CloseTheShift(), "Закрыта смена Н/Смены Администратор, Сумма 360, Скидка 0, С Л/счетов 0, На Л/Счета 0, "
                               "Касса 360, Скидка суммой 100, Наличные 260");
}

// A discount by sum typed in its dialog (a negative one refused there),
// given to the order of 270,00 and closed through the change window: the
// amount the window asks, the order's Касса and the register's receipt are
// one figure.
TEST_F(ShiftCash, ADiscountTypedInItsDialogIsWhatTheChangeWindowAsksKassaHoldsAndTheRegisterTakes) {
    AllowSumDiscounts();
    host().expectModal<TForm_Nacenka>([this](TForm_Nacenka& n) {
        ASSERT_TRUE(n.PageControl1.userSelectTab(n.TabSheet2));
        for (const char* amount : {"-50", "50"}) {
            host().expectModal<TForm_NewNacenka>([this, amount](TForm_NewNacenka& d) {
                d.Edit1.Text("Гость");
                d.Edit2.Text(amount);
                host().click(d.BitBtn1);
                if (d.ModalResult() == ui::mrNone) host().click(d.BitBtn2);
            });
            EXPECT_TRUE(host().click(n.BtnAddSkid));
        }
        n.ModalResult(ui::mrOk);
    });
    Form_Main->Btn_Nacenka.Click();
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>{"В поле \"Сумма\" должно быть записано целое число от 1 до 2147483647 !"});
    EXPECT_EQ(rows("SELECT INTEGER_PARAM FROM MY_PARAM WHERE STRING_PARAM = 'Гость'"), (test::Rows{{"50"}}));

    GiveSumDiscount(Order(), 50);
    Load(Order());
    std::string asked;
    host().expectModal<TForm_Sdacha>([&](TForm_Sdacha& d) {
        asked = d.Panel3.Caption();
        host().click(d.Btn_Close);
    });
    host().answerMessageBox(ui::IDOK, kCloseOrder);
    w.Btn_Sdacha.Click();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{kCloseOrder});
    EXPECT_EQ(asked, "220,00");
    ASSERT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + std::to_string(Order())), "3");
    const std::vector<test::KeptReceipt> kept = test::KeptReceipts(journal_);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_DOUBLE_EQ(Number(one("SELECT KASSA FROM ZAKAZ WHERE KOD = " + std::to_string(Order()))), 220);
    EXPECT_DOUBLE_EQ(std::stod(kept[0].total), 220);
}

// Without a discount by sum the list, the running totals and the audit line
// are as they always were.
TEST_F(ShiftCash, WithoutADiscountBySumKassaIsTheCashAndTheLineIsUnchanged) {
    WorkTheShift(0);
    const double taken = Register();
    ASSERT_DOUBLE_EQ(taken, 270 + 90);
    const std::vector<TotalsRow> totals = RunningTotals();
    ASSERT_EQ(totals.size(), 5u);
    EXPECT_EQ(totals[3].name, "Скидка суммой");
    EXPECT_DOUBLE_EQ(Number(totals[3].closed), 0);
    EXPECT_DOUBLE_EQ(Number(totals[4].closed), taken);
    // A shift closed before the database had the cash column holds 0 there:
    // no discount by sum either.
    const std::int64_t earlier = AddShift(21, "2024-03-01");
    exec("UPDATE SMENA SET SUMMA_ZAKAZOV = 500, NEW_SUMMA_ZAKAZOV = 500, TAKE_FROM_LS = 0, SEND_TO_LS = 0, "
         "REAL_KASSA = 0 WHERE KOD = " + std::to_string(earlier));
    const auto row = ChiefsRow();
    ASSERT_EQ(row.size(), 8u);
    EXPECT_EQ(row[7], (std::pair<std::string, std::string>{"Касса", "360,00"}));
    EXPECT_EQ(CloseTheShift(), "Закрыта смена Н/Смены Администратор, Сумма 360, Скидка 0, С Л/счетов 0, На Л/Счета 0, "
                               "Касса 360");
}

}  // namespace
