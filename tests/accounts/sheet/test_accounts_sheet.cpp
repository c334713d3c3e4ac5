// The accounts sheet: who sees it, the debounced detail lists, deletion and
// clearing with their refusals, viewing an order, and the account search by
// a part of the name.

#include <string>
#include <vector>

#include "accounts/Unit_FindLS.h"
#include "accounts/Unit_LS.h"
#include "accounts/Unit_TableInfoLS.h"
#include "core/Unit_Main.h"
#include "platform/text/codepage.h"
#include "core/Globals.h"
#include "orders/Unit_Zakaz.h"
#include "tests/accounts/sheet/accounts_fixture.h"

namespace {

using test::Rows;

// Key code of End, sent with pressKey after a search text has been set directly.
constexpr int kEnd = 35;

class AccountsSheet : public test::AccountsTest {};

TEST_F(AccountsSheet, OnlyAdministratorsAndShiftChiefsSeeTheSheet) {
    TForm_Main& m = *Form_Main;
    const std::vector<std::pair<int, bool>> cases = {
        {kStatusAdmin, true}, {kStatusChief, true}, {kStatusCashier, false}, {kStatusStaff, false},
        {kStatusCustomer, false}};
    for (const auto& [status, sees] : cases) {
        SCOPED_TRACE(status);
        // Compared in both directions: a status that should not see the sheet fails the test if
        // the sheet is in its set.
        EXPECT_EQ(m.SheetsOfStatus(status).count(&m.Sheet_LS) == 1, sees);
    }
    // Clearing is the administrator's alone, even for an account with no orders.
    AddAccount("Пустой");
    ShowSheet();
    // Keeps the administrator's key but changes the status to chief, so the refusal has to come
    // from the status and not from who the user is.
    LogInAs(AdminKod(), kStatusChief, "Начальник");
    m.Btn_ClearLS.Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Данная операция доступна только администратору !"});
}

TEST_F(AccountsSheet, AnEmptyListLetsOnlyNewWork) {
    ShowSheet();
    TForm_Main& m = *Form_Main;
    // Every button here needs a selected account. With an empty list the clicks must open no
    // window and show no message; Btn_NewLS is left out because it has to work.
    for (ui::BitBtn* b : {&m.Btn_EditLS, &m.Btn_FindLS, &m.BtnPrintZakazLs, &m.BtnOpenZak, &m.Btn_ClearLS,
                          &m.Btn_DelLS})
        b->Click();
    EXPECT_EQ(host().modalLog(), std::vector<std::string>{});
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(AccountsSheet, OrdersReloadOnce380msAfterTheLastMove) {
    const std::int64_t shift = AddShift(20);
    std::int64_t last = 0;
    for (int i = 0; i < 20; ++i) {
        // Names and keys grow together, so the account created last is also the last row whether
        // the list goes by name or by key.
        last = AddAccount("Счёт " + std::string(1, static_cast<char>('A' + i)));
        AddAccountOrder(last, shift, 3);
    }
    ShowSheet();
    TForm_Main& m = *Form_Main;
    ASSERT_TRUE(m.Active());
    db::Query& ls = Form_Base->QLS;
    db::Query& orders = Form_Base->QLsZakaz;
    ASSERT_TRUE(orders.Active());
    int opens = 0;
    // Counts the reloads themselves, since the final contents would look the same after one reload
    // or twenty.
    orders.AfterOpen = [&opens](db::Query&) { ++opens; };
    ls.First();
    for (int i = 1; i < 20; ++i) {
        ls.Next();
        // The old orders are closed at once on each move and the grid turns grey, so the orders of
        // another account are not shown beside the selected one.
        EXPECT_FALSE(orders.Active());
        EXPECT_EQ(m.GridLsZakaz.Color(), ui::clBtnFace);
        host().advance(100);
    }
    // The loop ended with 100 ms after the last move, so this makes 379 ms, one short of the
    // delay. The next millisecond reaches 380 and triggers the single reload.
    host().advance(279);
    EXPECT_EQ(opens, 0);
    host().advance(1);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(m.GridLsZakaz.Color(), ui::clWindow);
    EXPECT_EQ(orders.FieldByName("KOD_LS").AsInt64(), last);
    // The type and discount texts follow from the 1 and 2 that AddAccount stores.
    EXPECT_EQ(m.E_TipLs.Text(), "Стандартный");
    EXPECT_EQ(m.E_TipSkidki.Text(), "Накопительная");
    host().advance(5000);
    EXPECT_EQ(opens, 1);
    // The handler refers to the local counter, so it must be removed before that variable goes out
    // of scope.
    orders.AfterOpen = nullptr;
}

TEST_F(AccountsSheet, DeferredOrdersShowBlueBoldAndClosedOnesGrey) {
    const std::int64_t shift = AddShift(20);
    const std::int64_t kod = AddAccount("Цвета");
    for (int status : {1, 2, 3, 4}) AddAccountOrder(kod, shift, status);
    ShowSheet();
    TForm_Main& m = *Form_Main;
    db::Query& orders = Form_Base->QLsZakaz;
    ASSERT_EQ(orders.RecordCount(), 4);
    for (int row = 0; row < 4; ++row) {
        // The status is read from the row itself, so the check does not depend on the order in
        // which the list sorts the four orders.
        const int status = orders.FieldByName("STATUS").AsIntegerAt(row);
        SCOPED_TRACE(status);
        ui::CellParams p;
        p.Row = row;
        m.GridLsZakazGetCellParams(m.GridLsZakaz, p);
        // Each line compares two conditions, so it fails both when a mark is lacking and when it
        // appears on the wrong status. Status 1 gets neither mark, 2 is blue and bold, 3 and 4
        // have the grey background.
        EXPECT_EQ(p.Font.Color() == ui::rgb(0, 0, 255) && (p.Font.Style() & ui::fsBold), status == 2);
        EXPECT_EQ(p.Background == ui::clBtnFace, status > 2);
    }
}

TEST_F(AccountsSheet, DeletionNeedsFinishedOrdersInDeletedShifts) {
    struct Case {
        const char* name;
        int status;
        bool shiftExists, closeShiftExists;
        const char* message;  // nullptr: deleted
    };
    const char* const inShifts =
        "Заказы выбранного лицевого счёта имеются в неудалённых сменах, лицевой счёт не может быть удалён !";
    // The first case has no existing shift at all, so its refusal rests on the status alone. The
    // next two keep one shift each, the one the order belongs to or the one it was paid in; either
    // is enough to refuse.
    const std::vector<Case> cases = {
        {"deferred order", 2, false, false, "У лицевого счёта имеются незакрытые заказы, лицевой счёт не может быть удалён !"},
        {"order in an existing shift", 3, true, false, inShifts},
        {"order paid in an existing shift", 4, false, true, inShifts},
        {"orders only in deleted shifts", 4, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no accounts, so a count of 1 or 0 afterwards speaks for this
        // case's account.
        exec("DELETE FROM LS");
        host().clearMessageBoxes();
        const std::int64_t existing = AddShift(20);
        const std::int64_t kod = AddAccount("Удаляемый");
        // Adding 100000 to the new shift's key stands for a deleted shift: the order refers to a
        // key that has no row.
        const std::int64_t z = AddAccountOrder(kod, c.shiftExists ? existing : existing + 100000, c.status);
        exec("UPDATE ZAKAZ SET KOD_SMENA_CLOSE = " + std::to_string(c.closeShiftExists ? existing : existing + 100000) +
             " WHERE KOD = " + std::to_string(z));
        ShowSheet();
        host().answerMessageBox(ui::IDOK, "Вы действительно желаете удалить выбраный лицевой счёт ?");
        Form_Main->Btn_DelLS.Click();
        if (c.message) {
            // Compares the last message, the one that ends the attempt.
            EXPECT_EQ(Messages().back(), c.message);
            EXPECT_EQ(one("SELECT COUNT(*) FROM LS"), "1");
        } else {
            EXPECT_EQ(one("SELECT COUNT(*) FROM LS"), "0");
            EXPECT_EQ(NewLogLines().back(), "Лицевые счета|Удалён лицевой счёт Удаляемый");
            EXPECT_TRUE(Form_Base->QLS.IsEmpty());
        }
    }
    // Cancelling the question deletes nothing.
    exec("DELETE FROM LS");
    AddAccount("Остаётся");
    ShowSheet();
    host().answerMessageBox(ui::IDCANCEL, "Вы действительно желаете удалить выбраный лицевой счёт ?");
    Form_Main->Btn_DelLS.Click();
    EXPECT_EQ(one("SELECT COUNT(*) FROM LS"), "1");
}

TEST_F(AccountsSheet, ClearingDeletesExactlyTheAccountsOrdersAndTheirLines) {
    const char* const question =
        "Данная операция удалит все заказы с этого лицевого счёта. Вы ещё можете отказаться от этого. В случае "
        "согласия, восстановить заказы лицевого счёта будет невозможно !!!";
    const std::int64_t closed = AddShift(20);
    const std::int64_t mine = AddAccount("Очищаемый");
    const std::int64_t other = AddAccount("Другой");
    // Three orders with two lines each, so clearing has to go through several orders and all their
    // lines.
    for (int i = 0; i < 3; ++i) {
        const std::int64_t z = AddAccountOrder(mine, closed, 3);
        AddLine(z, "Суп", 100, 10, 1);
        AddLine(z, "Чай", 20, 0, 2);
    }
    const std::int64_t keep = AddAccountOrder(other, closed, 3);
    AddLine(keep, "Хлеб", 5, 0, 1);
    // An order that is linked to no account must survive, just like the one of the other account.
    const std::int64_t loose = AddOrder(closed, 3, 9);
    AddLine(loose, "Вода", 10, 0, 1);
    // Both accounts get the same sum, so the later 0 and 999 show that just the cleared one was
    // reset.
    exec("UPDATE LS SET SUMMA = 999");
    ShowSheet();
    Locate(mine);

    host().answerMessageBox(ui::IDOK, question);
    Form_Main->Btn_ClearLS.Click();
    EXPECT_EQ(rows("SELECT FIO, SUMMA FROM LS ORDER BY FIO"), (Rows{{"Другой", "999"}, {"Очищаемый", "0"}}));
    // The six lines of the cleared account are gone; the two that remain belong to the other
    // account and to the order without one.
    EXPECT_EQ(rows("SELECT NAME_BLUDO FROM ZAKAZ_STR ORDER BY NAME_BLUDO"), (Rows{{"Вода"}, {"Хлеб"}}));
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE KOD_LS = " + std::to_string(mine)), "0");
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Лицевые счета|Удалены заказы лицевого счёта <  Очищаемый  >"});
    // The list must stay on the cleared account after it is reloaded; the second clearing below
    // works on the selected row.
    EXPECT_EQ(Form_Base->QLS.FieldByName("KOD").AsInt64(), mine);

    // Again, with nothing left: no error, the sum stays 0.
    host().answerMessageBox(ui::IDOK, question);
    Form_Main->Btn_ClearLS.Click();
    EXPECT_EQ(one("SELECT SUMMA FROM LS WHERE KOD = " + std::to_string(mine)), "0");

    // An order in an open shift stops it before the question.
    AddAccountOrder(mine, AddShift(1), 3);
    // Drops the earlier questions, so the exact comparison below proves that the refusal came
    // without asking.
    host().clearMessageBoxes();
    Form_Main->Btn_ClearLS.Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Заказы лицевого счёта имеются в открытой смене, очистка невозможна !"});
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE KOD_LS = " + std::to_string(mine)), "1");
}

TEST_F(AccountsSheet, AViewedOrderIsReadOnlyAndGetsTheSumsOfItsLines) {
    const std::int64_t kod = AddAccount("Гость");
    const std::int64_t z = AddAccountOrder(kod, AddShift(20), 3);
    AddLine(z, "Суп", 100, 10, 2);
    AddLine(z, "Чай", 20, 25, 1);
    // Stores sums that are plainly wrong, so the right ones afterwards can only come from the
    // lines.
    exec("UPDATE ZAKAZ SET SUMMA = 1, NEW_SUMMA = 1, PERCENT_NACENKA = 7 WHERE KOD = " + std::to_string(z));
    ShowSheet();
    host().expectModal<TForm_Zakaz>([this](TForm_Zakaz& f) {
        EXPECT_FALSE(f.CanEdit);
        EXPECT_EQ(f.MarkupPercent, 7);
        EXPECT_EQ(Form_Base->QZakazStr.RecordCount(), 2);
        // Ends the window as cancelled; the sums are expected to be written all the same.
        f.ModalResult(ui::mrCancel);
    });
    Form_Main->BtnOpenZak.Click();
    // Without discounts the lines give 100 * 2 + 20 * 1 = 220. With 10 per cent off the first and
    // 25 off the second they give 180 + 15 = 195.
    EXPECT_EQ(rows("SELECT SUMMA, NEW_SUMMA FROM ZAKAZ WHERE KOD = " + std::to_string(z)), (Rows{{"220", "195"}}));
    // After viewing, the sheet's own order list is open again and on the same order, while the
    // query behind the order window is closed.
    EXPECT_TRUE(Form_Base->QLsZakaz.Active());
    EXPECT_EQ(Form_Base->QLsZakaz.FieldByName("KOD").AsInt64(), z);
    EXPECT_FALSE(Form_Base->QZakaz.Active());
}

TEST_F(AccountsSheet, TheSearchFollowsTheTyped500msAfterTheLastKey) {
    for (const char* fio : {"Иванов Пётр", "ИВАНОВА Анна", "Сидоров", "O'Brien"}) AddAccount(fio);
    ShowSheet();
    db::Query& ls = Form_Base->QLS;
    ls.First();
    TForm_FindLS& find = *Form_FindLS;
    const auto shown = [&find] {
        std::vector<std::string> out;
        for (int r = 0; r < find.QLS.RecordCount(); ++r) out.push_back(find.QLS.FieldByName("FIO").AsStringAt(r));
        return out;
    };
    std::int64_t chosen = 0;
    host().expectModal<TForm_FindLS>([&](TForm_FindLS& f) {
        EXPECT_EQ(shown().size(), 4u);
        f.CB_Context.Checked(true);
        // Cyrillic letters come with the keys of their layout; End stands for them.
        f.E_Context.Text("и");
        host().pressKey(f.E_Context, kEnd);
        // Stops short of the 500 ms delay, so the next key has to restart the wait.
        host().advance(400);
        f.E_Context.Text("иван");
        host().pressKey(f.E_Context, kEnd);
        EXPECT_EQ(f.GridLS.Color(), ui::clBtnFace);
        host().advance(499);
        // 899 ms have passed since the first key but 499 since the last. Had the first text been
        // searched, O'Brien, which lacks that letter, would be gone and three rows would remain.
        EXPECT_EQ(shown().size(), 4u);
        host().advance(1);
        // Both spellings match, as case is ignored in the search. The order does follow case: the
        // names first differ at their second letter, and the capital sorts before the small one.
        EXPECT_EQ(shown(), (std::vector<std::string>{"ИВАНОВА Анна", "Иванов Пётр"}));
        EXPECT_EQ(f.GridLS.Color(), ui::clWindow);
        EXPECT_FALSE(f.MyPanel.Visible());
        // A quote is a letter of the name, not SQL.
        f.E_Context.Text("o'b");
        host().pressKey(f.E_Context, kEnd);
        host().advance(500);
        EXPECT_EQ(shown(), std::vector<std::string>{"O'Brien"});
        // The key is noted before the window closes, because the search query is closed with it.
        chosen = f.QLS.FieldByName("KOD").AsInt64();
        host().click(f.BtnOK);
    });
    Form_Main->Btn_FindLS.Click();
    EXPECT_EQ(ls.FieldByName("FIO").AsString(), "O'Brien");
    EXPECT_EQ(ls.FieldByName("KOD").AsInt64(), chosen);
    EXPECT_FALSE(find.QLS.Active());
}

TEST_F(AccountsSheet, ASearchTextLongerThanTheSearchedColumnIsCutNotAnError) {
    const std::string name = "Ресторанное объединение " + std::string(38, 'X');  // 62 characters
    AddAccount(name);
    ShowSheet();
    // Every search field that the database compares as VARCHAR(100).
    for (ui::Edit* e : {&Form_FindLS->E_Context, &Form_TableInfoLS->E_Context, &Form_Main->E_Context})
        EXPECT_EQ(e->MaxLength(), 100) << e->Name();
    host().expectModal<TForm_FindLS>([&](TForm_FindLS& f) {
        f.CB_Context.Checked(true);
        std::string typed;
        for (int i = 0; i < 150; ++i) typed += "я";
        // Goes through typing, letter by letter as a user would, so that the field's length limit
        // applies.
        host().type(f.E_Context, typed);
        // Counts characters, not bytes: 150 letters were typed and 100 must remain, which are 200
        // bytes in UTF-8.
        EXPECT_EQ(text::utf8_to_u32(f.E_Context.Text()).size(), 100u);
        host().pressKey(f.E_Context, kEnd);
        host().advance(500);
        // An open query with no rows means that the search ran and found nothing, rather than
        // failing on a text longer than the name column.
        EXPECT_TRUE(f.QLS.Active());
        EXPECT_EQ(f.QLS.RecordCount(), 0);
        // The name itself still finds.
        f.E_Context.Text(name);
        host().pressKey(f.E_Context, kEnd);
        host().advance(500);
        EXPECT_EQ(f.QLS.RecordCount(), 1);
        host().click(f.BtnExit);
    });
    Form_Main->Btn_FindLS.Click();
    EXPECT_TRUE(host().messageBoxes().empty());
}

}  // namespace
