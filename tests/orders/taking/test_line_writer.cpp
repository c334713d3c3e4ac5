// The order-line writer: adding, changing and deleting lines with the dish's
// remaining portions kept in step, the account discount, the audit lines; the
// removal of a line into the basket with its rights and kitchen notice; the
// dish-choice window's adding and number pad.

#include <functional>
#include <vector>

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/TemplateEngine.h"
#include "printing/Unit_MyPrint.h"
#include "tests/orders/taking/order_fixture.h"
#include "tests/platform/serial/test_support.h"

namespace {

using test::Rows;
using Lines = std::vector<std::string>;

// Checks that a dish's remaining portions, the order's lines and sums and the audit log stay in
// step when lines are written. The constructor makes order number 7 for the administrator and
// loads it; the tests then load a dish and call SetZakazStr, or press the buttons of the
// dish-choice window, and read the tables back by SQL. SetZakazStr takes the line's key by
// reference: 0 asks for a new line and receives its key, an existing key changes that line, and
// quantity 0 deletes it and sets the key to 0. After changing an order's rows by SQL the tests
// load the order again before acting on it.
class LineWriter : public test::OrderTest {
protected:
    LineWriter() {
        order = AddOrderFor(AdminKod(), 7);
        LoadOrder(order);
    }
    std::string Limit(std::int64_t dish) { return one("SELECT LIMIT FROM MENU_STR WHERE KOD = " + std::to_string(dish)); }
    std::string Kolvo(std::int64_t line) { return one("SELECT KOLVO FROM ZAKAZ_STR WHERE KOD = " + std::to_string(line)); }
    std::int64_t order = 0;
};

TEST_F(LineWriter, LimitsRefuseOrTakeWhatIsLeft) {
    // LIMIT holds the portions still left, so a change takes the new quantity less the old one.
    // With 1 left, a line going from 2 to 3 takes 1 and leaves 0; with 3 left, a line of 2 set to
    // 0 gives 2 back and leaves 5. A new line asking 0.5 of 0.7 receives the whole 0.7, while one
    // asking 1 of 0.7 is refused and the limit stays. NULL is no limit and stays NULL.
    struct Case {
        const char* limit;
        std::int64_t existing;  // quantity of an existing line, -1 for a new line
        double quantity;
        bool done;
        // Null both for a refusal and for a deleted line; the done field tells the two apart.
        const char* kolvo;      // of the line afterwards
        const char* limitAfter;
    } cases[] = {
        {"NULL", -1, 5, true, "5", test::kNull},
        {"0", -1, 1, false, nullptr, "0"},
        {"0.7", -1, 0.5, true, "0.7", "0"},
        {"0.7", -1, 1, false, nullptr, "0.7"},
        {"1", 2, 3, true, "3", "0"},
        {"3", 2, 0, true, nullptr, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.limit) + " / " + std::to_string(c.quantity));
        const std::int64_t dish = AddDish("Плов", 120, c.limit);
        std::int64_t key = c.existing >= 0 ? AddLine(order, dish, "Плов", 120, static_cast<double>(c.existing)) : 0;
        // The key as it was before the call, since a deletion sets the variable to 0 and the row
        // must still be looked up by its old key.
        const std::int64_t given = key;
        LoadOrder(order);
        LoadDish(dish);
        host().clearMessageBoxes();
        EXPECT_EQ(Form_Vibor->SetZakazStr(Form_Vibor->QStr, key, c.quantity), c.done);
        EXPECT_EQ(Limit(dish), c.limitAfter);
        if (!c.done) {
            EXPECT_EQ(Messages(), Lines{"Лимит блюда << Плов >> не позволяет, добавить в заказ запрошеное вами "
                                        "количество !"});
            // A refusal leaves the caller's key as it was, so a new line still has 0.
            EXPECT_EQ(key, given);
        } else if (c.kolvo) {
            EXPECT_EQ(Kolvo(key), c.kolvo);
        } else {
            EXPECT_EQ(key, 0);
            EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD = " + std::to_string(given)), "0");
        }
        // The next case starts with an order without lines. The dishes stay, each with its own
        // key, so an earlier limit does not mix with the next one.
        exec("DELETE FROM ZAKAZ_STR");
    }
}

// A line's quantity changed: the line as given, the difference taken from
// a dish's limit, and the audit line, whatever the dish's limit.
TEST_F(LineWriter, AChangedLineTakesTheDifferenceAndWritesItsAuditLine) {
    // The line starts at 2 portions in each case. From a limit of 4, going to 3 takes 1 and leaves
    // 3; going to 0.5 gives 1.5 back and leaves 5.5. Unlike the new line in the test above, a
    // changed line keeps the fraction asked for.
    struct Case {
        const char* limit;
        double quantity;
        const char* kolvo;  // as the database gives it
        const char* limitAfter;
    } cases[] = {
        {"NULL", 3, "3", test::kNull},
        {"NULL", 1, "1", test::kNull},
        {"4", 3, "3", "3"},
        {"4", 0.5, "0.5", "5.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.limit) + " / " + std::to_string(c.quantity));
        const std::int64_t dish = AddDish("Плов", 120, c.limit);
        std::int64_t key = AddLine(order, dish, "Плов", 120, 2);
        const std::int64_t given = key;
        LoadOrder(order);
        LoadDish(dish);
        // The log grows from case to case, so each case compares just the rows written after its
        // own mark.
        const std::int64_t mark = LogMark();
        ASSERT_TRUE(Form_Vibor->SetZakazStr(Form_Vibor->QStr, key, c.quantity));
        EXPECT_EQ(key, given);
        EXPECT_EQ(Kolvo(key), c.kolvo);
        EXPECT_EQ(Limit(dish), c.limitAfter);
        // The audit line names the new quantity, not the difference, and is written for a NULL
        // limit too.
        EXPECT_EQ(LogSince(mark), (Rows{{"Выбор блюд", "Заказ № 7, Обслуживает: Администратор. Изменена строка: < "
                                                      "Плов > Количество = " + text::float_to_str(c.quantity)}}));
        exec("DELETE FROM ZAKAZ_STR");
    }
}

TEST_F(LineWriter, EachLineActionCommitsTheOrdersSumsWithTheLine) {
    const std::int64_t dish = AddDish("Плов", 120);
    const std::int64_t other = AddDish("Чай", 30);
    std::int64_t first = 0, second = 0;
    // An ASSERT in this lambda returns from the lambda alone; the test goes on and the checks
    // after the step then fail. The key is cleared first so that a line is added, and the new key
    // lands in first or second for the later steps.
    auto add = [&](std::int64_t d, std::int64_t& key, double quantity) {
        LoadDish(d);
        key = 0;
        ASSERT_TRUE(Form_Vibor->SetZakazStr(Form_Vibor->QStr, key, quantity));
    };
    struct Case {
        const char* action;
        std::function<void()> act;
        const char* summa;
    };
    // The steps build on one another and must run in this order. The sums are 2 x 120 = 240, then
    // 240 + 30 = 270, then 3 x 120 + 30 = 390, then 30 once the first line is gone, and 0 once the
    // second is gone.
    const std::vector<Case> cases = {
        {"added", [&] { add(dish, first, 2); }, "240"},
        {"another added", [&] { add(other, second, 1); }, "270"},
        {"changed",
         [&] {
             LoadDish(dish);
             ASSERT_TRUE(Form_Vibor->SetZakazStr(Form_Vibor->QStr, first, 3));
         },
         "390"},
        {"deleted into the basket",
         [&] {
             // BtnDelete works on the current line of QZakazStr, so the cursor is put on the
             // wanted line first.
             ASSERT_TRUE(orders::LocateKod(Form_Base->QZakazStr, first));
             host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить эту строчку из заказа ?");
             Form_Vibor->BtnDelete.Click();
         },
         "30"},
        {"deleted without a basket",
         [&] {
             // This SQL runs inside the counted step, so the expected single commit also depends
             // on exec and LoadOrder not committing through TransactionWrite.
             exec("DELETE FROM ZAKAZ WHERE KOD = " + std::to_string(Basket()));
             LoadOrder(order);
             ASSERT_TRUE(orders::LocateKod(Form_Base->QZakazStr, second));
             host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить эту строчку из заказа ?");
             Form_Vibor->BtnDelete.Click();
         },
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const std::uint64_t commits = Form_Base->TransactionWrite.Commits();
        c.act();
        // One commit holds the line and the order's sums of its lines.
        EXPECT_EQ(Form_Base->TransactionWrite.Commits(), commits + 1);
        const std::string k = std::to_string(order);
        // The second column compares the stored NEW_SUMMA with the sum of the lines. COALESCE
        // matters in the last step: with no lines left SUM gives NULL, and the comparison would
        // give NULL instead of True.
        EXPECT_EQ(rows("SELECT Z.SUMMA, Z.NEW_SUMMA = (SELECT COALESCE(SUM(MY_SUMMA), 0) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " +
                       k + ") FROM ZAKAZ Z WHERE KOD = " + k),
                  (Rows{{c.summa, "True"}}));
    }
}

TEST_F(LineWriter, ANewLineCarriesTheDishGroupAndAccountDiscount) {
    exec("INSERT INTO LS (KOD, FIO) VALUES (GEN_ID(MY_GEN, 1), 'Клиент')");
    exec("UPDATE ZAKAZ SET KOD_LS = (SELECT MAX(KOD) FROM LS), TIP_LS = 1, PERCENT = 20 WHERE KOD = " +
         std::to_string(order));
    // The account gives 20 percent and the dish allows at most 15, so the line carries 15.
    const std::int64_t dish = AddDish("Плов", 120, "NULL", 15, 3);
    LoadOrder(order);
    LoadDish(dish);
    std::int64_t key = 0;
    ASSERT_TRUE(Form_Vibor->SetZakazStr(Form_Vibor->QStr, key, 2));
    // The names of the dish, its group and its partner are stored in the line itself, beside their
    // keys.
    EXPECT_EQ(rows("SELECT KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, PERCENT, CENA, KOLVO, KOD_GROUP, NAME_GROUP, "
                   "NAME_PARTNER, KOD_PARTNER, KOD_BLUDO_MEROV, SECTION, MY_TIME, MY_ALARM, PRINT_SECTION, "
                   "START_TIME IS NOT NULL FROM ZAKAZ_STR WHERE KOD = " + std::to_string(key)),
              (Rows{{std::to_string(order), std::to_string(dish), "Плов", "15", "120", "2", std::to_string(Group()),
                     "Супы", "Кухня", "7", "900", "3", "15", "3", "0", "True"}}));
    EXPECT_EQ(NewLogLines(), Lines{"Выбор блюд|Заказ № 7, Обслуживает: Администратор, Л/Сч: Клиент. Добавлена "
                                   "строка: < Плов > Количество = 2"});
    // The cursor is on the new line.
    EXPECT_EQ(Form_Base->QZakazStr.FieldByName("KOD").AsInt64(), key);

    // An overriding account applies its own percent whatever the dish's cap.
    exec("UPDATE ZAKAZ SET TIP_LS = 2 WHERE KOD = " + std::to_string(order));
    LoadOrder(order);
    // Without this reset the call would change the line just written instead of adding a second
    // one.
    key = 0;
    ASSERT_TRUE(Form_Vibor->SetZakazStr(Form_Vibor->QStr, key, 1));
    EXPECT_EQ(one("SELECT PERCENT FROM ZAKAZ_STR WHERE KOD = " + std::to_string(key)), "20");
}

// ApplyKolvo takes the typed number as the line's new quantity, not as an addition. Going from 3
// to 1 gives 2 portions back, so the limit rises from 4 to 6. Going from 1 to 8 would need 7 more
// and is refused; the message names the 4 that was there when QReadLimit was opened. The refusal
// adds no audit line.
TEST_F(LineWriter, QuantityDialogValueGivesPortionsBack) {
    const std::int64_t dish = AddDish("Плов", 120, "4");
    const std::int64_t line = AddLine(order, dish, "Плов", 120, 3);
    LoadOrder(order);
    Form_Kolvo->QReadLimit.SQL = {"SELECT KOD, LIMIT, NAME FROM MENU_STR WHERE KOD = " + std::to_string(dish)};
    Form_Kolvo->QReadLimit.Open();
    Form_Kolvo->E_Kolvo.Text("1");
    EXPECT_TRUE(Form_Vibor->ApplyKolvo());
    EXPECT_EQ(Kolvo(line), "1");
    EXPECT_EQ(Limit(dish), "6");
    Form_Kolvo->E_Kolvo.Text("8");
    EXPECT_FALSE(Form_Vibor->ApplyKolvo());
    EXPECT_EQ(Messages(), Lines{"Запрашиваемое количество порций блюда << Плов >> превышает лимит ! Количество "
                                "оставшихся порций -->  4"});
    Form_Kolvo->QReadLimit.Close();
    EXPECT_EQ(NewLogLines(),
              Lines{"Выбор блюд|Заказ № 7, Обслуживает: Администратор. В строке: < Плов > изменено количество = 1"});
}

// Into the basket the line moves rather than being copied: the same key is found under the
// basket's order. Its 2 portions return to the dish, 1 + 2 = 3, and the basket's sum becomes 2 x
// 120 = 240.
TEST_F(LineWriter, DeletedLineGoesToTheBasketAndGivesItsPortionsBack) {
    const std::int64_t dish = AddDish("Плов", 120, "1");
    const std::int64_t line = AddLine(order, dish, "Плов", 120, 2, 1);
    LoadOrder(order);
    host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить эту строчку из заказа ?");
    Form_Vibor->BtnDelete.Click();
    EXPECT_EQ(Limit(dish), "3");
    const Rows moved = rows("SELECT KOD_ZAKAZ, KOLVO, NAME_PARTNER FROM ZAKAZ_STR WHERE KOD = " + std::to_string(line));
    // The checks below index the first row, so the test must stop here if the line was not found.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0][0], std::to_string(Basket()));
    EXPECT_EQ(moved[0][1], "2");
    // NAME_PARTNER now begins with the number of the order the line came from; just this beginning
    // is compared.
    EXPECT_EQ(moved[0][2].rfind("N 7 в ", 0), 0u);
    EXPECT_EQ(one("SELECT SUMMA FROM ZAKAZ WHERE KOD = " + std::to_string(Basket())), "240");
    EXPECT_EQ(NewLogLines(),
              Lines{"Выбор блюд|Заказ № 7, Обслуживает: Администратор. Удалена строка: < Плов > Количество = 2"});

    // Without a basket the line is simply removed.
    exec("DELETE FROM ZAKAZ_STR");
    exec("DELETE FROM ZAKAZ WHERE KOD = " + std::to_string(Basket()));
    const std::int64_t second = AddLine(order, dish, "Плов", 120, 1);
    LoadOrder(order);
    host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить эту строчку из заказа ?");
    Form_Vibor->BtnDelete.Click();
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD = " + std::to_string(second)), "0");
}

// Both refusals come before the confirmation: no answer is prepared for it, and the refusal is the
// sole message. CB_DelNS stops a cashier from deleting a line already printed for the kitchen.
// With CB_DelStrZ ticked as well, the general refusal appears instead, so that rule is tested
// first. The line must survive both attempts.
TEST_F(LineWriter, DeletionRightsAndTheKitchenNotice) {
    const std::int64_t dish = AddDish("Плов", 120);
    AddLine(order, dish, "Плов", 120, 1, 1);
    LoadOrder(order);
    LogInAs(AdminKod(), kStatusCashier, "Администратор");
    Silently(Form_Main->CB_DelNS, true);
    Form_Vibor->BtnDelete.Click();
    EXPECT_EQ(Messages(), Lines{"Удаление отпечатанной на кухню строки доступно только начальнику смены или "
                                "администратору !!!"});
    Silently(Form_Main->CB_DelStrZ, true);
    host().clearMessageBoxes();
    Form_Vibor->BtnDelete.Click();
    EXPECT_EQ(Messages(), Lines{"Удаление строки заказа доступно пользователю со статусом \"Начальник смены\" или "
                                "\"Администратор\" !"});
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + std::to_string(order)), "1");

    // A chief deletes; the printed line's section (2, serial) gets the notice.
    LogInAs(AdminKod(), kStatusChief, "Администратор");
    Silently(Form_Main->CB_PrintDel, true);
    Form_MyPrint->RGS(2).ItemIndex(2);
    // A pseudo-terminal stands in for the serial printer: the program writes to the slave side as
    // its port, and the test reads what arrives at the other end.
    PtyPair pty;
    Form_MyPrint->Slot(2).port = pty.slave();
    host().answerMessageBox(ui::IDCANCEL, "Вы действительно хотите удалить эту строчку из заказа ?");
    Form_Vibor->BtnDelete.Click();
    // A cancelled confirmation must send nothing to the kitchen; the zero timeout looks without
    // waiting.
    EXPECT_EQ(pty.read(1, std::chrono::milliseconds(0)), "");
    host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить эту строчку из заказа ?");
    Form_Vibor->BtnDelete.Click();
    // The expected text goes through the program's own conversion, from cp1251 to the DOS 866
    // page, because the bytes on the port are compared, not UTF-8.
    const std::string notice = printing::template_engine::ToDos866(text::to_cp1251("< Delete > Плов"), true);
    std::string got;
    // The notice may arrive in pieces, so they are joined until seven line feeds in a row show up.
    // An empty read ends the loop, so a missing notice fails the test instead of hanging it.
    while (got.find(std::string(7, '\n')) == std::string::npos) {
        const std::string part = pty.read(1);
        if (part.empty()) break;
        got += part;
    }
    EXPECT_NE(got.find(notice), std::string::npos) << got;
}

TEST_F(LineWriter, AddButtonAddsOnePortionPerPressAndPadTakesOneSeparator) {
    const std::int64_t dish = AddDish("Плов", 120);
    LoadDish(dish);
    Form_Vibor->BtnAdd.Click();
    Form_Vibor->BtnAdd.Click();
    // Two presses make two lines of one portion; the second does not raise the first to 2.
    EXPECT_EQ(rows("SELECT KOLVO FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + std::to_string(order)), (Rows{{"1"}, {"1"}}));

    TForm_Vibor& v = *Form_Vibor;
    v.E_Klava.Text("");
    // The flag goes with the text: it tells that a separator has been typed, so both are reset
    // together.
    v.DecimalTyped = false;
    v.Btn_Two.Click();
    v.Btn_Koma.Click();
    v.Btn_Koma.Click();
    v.Btn_Five.Click();
    EXPECT_EQ(v.E_Klava.Text(), "2,5");
    v.Btn_Back.Click();
    v.Btn_Back.Click();
    // The second Back removed the comma, leaving 2, so a separator must be accepted again. If the
    // flag stayed set after that, the result would be 2 without a comma.
    v.Btn_Koma.Click();
    EXPECT_EQ(v.E_Klava.Text(), "2,");

    // Without lines the pad stays empty.
    exec("DELETE FROM ZAKAZ_STR");
    LoadOrder(order);
    v.Btn_Three.Click();
    EXPECT_EQ(v.E_Klava.Text(), "");
}

// What the kitchen has already printed must not change. The printed line keeps its 1 portion and
// its section mark, and the typed 2 goes into a new line with PRINT_SECTION 0, not yet printed.
// Ordering by KOD puts the older line first.
TEST_F(LineWriter, TypedQuantityOnAPrintedLineGoesIntoACopy) {
    const std::int64_t dish = AddDish("Плов", 120);
    const std::int64_t printed = AddLine(order, dish, "Плов", 120, 1, 1);
    LoadOrder(order);
    Form_Vibor->Btn_Two.Click();
    host().answerMessageBox(ui::IDOK);
    Form_Vibor->Btn_OKS.Click();
    EXPECT_EQ(rows("SELECT KOD = " + std::to_string(printed) + ", KOLVO, PRINT_SECTION FROM ZAKAZ_STR ORDER BY KOD"),
              (Rows{{"True", "1", "1"}, {"False", "2", "0"}}));
}

}  // namespace

namespace {

// The line writer runs the same texts for every line: each is prepared once
// per attachment and taken back for the next line, instead of being
// prepared again; the other writers prepare theirs afresh (they must see a
// trigger another workstation made meanwhile). The dish's group is read by
// its key as a parameter: one statement for the lines of every group.
TEST_F(LineWriter, TheLinesOfADishArePreparedOnceOthersWritesAfresh) {
    exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, KOD_PARTNER_MEROV_PROGRAM, "
         "NAME_PARTNER_MEROV_PROGRAM, STATUS) VALUES (GEN_ID(MY_GEN, 1), " + std::to_string(Menu()) +
         ", 'Напитки', 2, 8, 'Бар', '1')");
    // Keys come from a rising generator, so the highest one is the group just inserted.
    const std::string drinks = one("SELECT MAX(KOD) FROM MENU_GROUP");
    const std::int64_t pilaf = AddDish("Плов", 120, "NULL"), tea = AddDish("Чай", 30);
    exec("UPDATE MENU_STR SET KOD_MENU_GROUP = " + drinks + " WHERE KOD = " + std::to_string(tea));
    // The connection number is asked through the program's own query, because the statements to be
    // counted belong to that attachment.
    const std::string me = [] {
        db::Query& q = Form_Base->QRead1;
        q.Close();
        q.SQL = {"SELECT CURRENT_CONNECTION AS C FROM RDB$DATABASE"};
        q.Open();
        const std::string c = q.FieldByName("C").AsString();
        q.Close();
        return c;
    }();
    // The program's prepared statements whose text holds `text` (the insert
    // goes inside a block).
    const auto listed = [&](const std::string& text) {
        // CONTAINING finds the text anywhere in the statement and ignores case, so a statement
        // wrapped in a block is counted too.
        return one("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = " + me +
                   " AND MON$SQL_TEXT CONTAINING '" + text + "'");
    };
    // The dish as any dish list holds it.
    db::Query dish(Form_Base->MyDB, Form_Base->TransactionRead);
    dish.SQL = {"SELECT * FROM MENU_STR WHERE KOD = :K"};
    // Coming back to the first dish after one of another group shows that neither a new line nor a
    // change of group prepares the text again.
    for (const std::int64_t d : {pilaf, tea, pilaf}) {
        LoadOrder(order);
        dish.Close();
        dish.ParamByName("K").AsInt64(d);
        dish.Open();
        std::int64_t key = 0;
        ASSERT_TRUE(Form_Vibor->SetZakazStr(dish, key, 1));
        // Kept while the scratch query serves others.
        orders::ReadStatement({"SELECT 1 FROM RDB$DATABASE"}).Close();
        EXPECT_EQ(listed("SELECT * FROM MENU_GROUP WHERE KOD = ?"), "1");
        // The line above counts the parameter form; this one would also count a text with the key
        // written into it. Both being 1 means there is no separate statement for each group.
        EXPECT_EQ(listed("SELECT * FROM MENU_GROUP WHERE KOD"), "1");
    }
    // A line's quantity changed: one statement for the change of every line.
    LoadOrder(order);
    std::vector<std::int64_t> keys;
    // The keys are copied out first, so the loop below does not depend on where SetZakazStr leaves
    // the cursor of QZakazStr.
    for (db::Query& l = Form_Base->QZakazStr; !l.Eof(); l.Next()) keys.push_back(l.FieldByName("KOD").AsInt64());
    ASSERT_EQ(keys.size(), 3u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        dish.Close();
        // The middle line is the tea, as the lines were added in the order pilaf, tea, pilaf.
        dish.ParamByName("K").AsInt64(i == 1 ? tea : pilaf);
        dish.Open();
        std::int64_t key = keys[i];
        ASSERT_TRUE(Form_Vibor->SetZakazStr(dish, key, 2));
        EXPECT_EQ(key, keys[i]);
    }
    EXPECT_EQ(listed("UPDATE ZAKAZ_STR SET"), "1");
    dish.Close();
    // A kept statement must still read the right group each time: the tea carries partner 8, the
    // pilaf before and after it partner 7.
    EXPECT_EQ(rows("SELECT NAME_BLUDO, KOD_GROUP, NAME_GROUP, NAME_PARTNER, KOD_PARTNER FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " +
                   std::to_string(order) + " ORDER BY KOD"),
              (Rows{{"Плов", std::to_string(Group()), "Супы", "Кухня", "7"},
                    {"Чай", drinks, "Напитки", "Бар", "8"},
                    {"Плов", std::to_string(Group()), "Супы", "Кухня", "7"}}));
    // The insert is kept while the writer's query holds other texts.
    EXPECT_EQ(listed("INSERT INTO ZAKAZ_STR"), "1");
    Form_Main->WriteLog("Заказы", "проверка");
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [] {
        db::Query& w = core::writer::Statement(Form_Main->Writer, {"UPDATE ZAKAZ SET INFO_ZAKAZ = 'x' WHERE KOD = 0"});
        w.ExecSQL();
    });
    // A second text in the same Writer displaces the UPDATE, which must then be gone from the
    // list, while the line insert is still held.
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [] {
        db::Query& w = core::writer::Statement(Form_Main->Writer, {"SELECT 1 FROM RDB$DATABASE"});
        w.Open();
        w.Close();
    });
    EXPECT_EQ(listed("INSERT INTO ZAKAZ_STR"), "1");
    EXPECT_EQ(listed("UPDATE ZAKAZ SET INFO_ZAKAZ"), "0");
}

}  // namespace
