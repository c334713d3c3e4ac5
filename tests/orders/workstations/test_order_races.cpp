// Races of order taking between this workstation (the program) and another
// one (the test's own attachment), both on one database of the Firebird
// server: what the other does lands between two steps of a user here.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "accounts/Unit_LS.h"
#include "accounts/Unit_TableInfoLS.h"
#include "accounts/Unit_ToLS.h"
#include "core/RecordWriter.h"
#include "core/ShiftRules.h"
#include "core/TestHold.h"
#include "orders/Unit_Limit.h"
#include "orders/Unit_Nacenka.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/taking/order_fixture.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/support/simulated_register.h"

namespace {

using test::Rows;

std::string S(std::int64_t v) { return std::to_string(v); }

class OrderRaces : public test::OrderTest {
protected:
    OrderRaces() : OrderTest(test::TempDatabaseOptions::Server()) {}
};

// ------------------------------------------------------------------ a new order after the shift turned

struct TurnCase {
    const char* name;
    bool closedOrderInOldList;  // else only the old shift's basket is listed
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class NewOrderAfterShiftTurn : public OrderRaces, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(NewOrderAfterShiftTurn, TheWindowOpensTheOrderJustMadeAndTheSheetFollows) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const std::int64_t old = GetParam().closedOrderInOldList ? AddOrderFor(AdminKod(), 1, 3) : Basket();
    ShowList(old);
    ASSERT_TRUE(orders::LocateKod(Form_Base->QZakaz, old));
    // Another workstation closes the shift and opens the next one.
    exec("UPDATE SMENA SET STATUS = 10 WHERE KOD = " + S(Shift()));
    const std::int64_t next = AddShift(1, "2024-03-15", Menu());

    std::string shown;
    bool editable = false;
    host().expectModal<TForm_NewZakaz>([](TForm_NewZakaz& d) { d.BitBtn1.Click(); });
    host().expectModal<TForm_Zakaz>([&](TForm_Zakaz& z) {
        shown = Form_Base->QZakaz.FieldByName("KOD").AsString();
        editable = z.CanEdit;
        z.ModalResult(ui::mrOk);
    });
    Form_Main->Btn_NewZak.Click();

    const std::string made = one("SELECT KOD FROM ZAKAZ WHERE KOD_SMENA = " + S(next) + " AND NUMBER_ZAKAZ = 1");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(shown, made);
    EXPECT_TRUE(editable);
    // The sheet lists the open shift's orders now.
    EXPECT_TRUE(orders::LocateKod(Form_Base->QZakaz, std::stoll(made)));
    EXPECT_FALSE(orders::LocateKod(Form_Base->QZakaz, old));
    EXPECT_EQ(Form_Base->QSmenaOpen.FieldByName("KOD").AsInt64(), next);
    // The old shift's orders are as they were.
    EXPECT_EQ(rows("SELECT STATUS FROM ZAKAZ WHERE KOD = " + S(old)), (Rows{{GetParam().closedOrderInOldList ? "3" : "0"}}));
}

INSTANTIATE_TEST_SUITE_P(Lists, NewOrderAfterShiftTurn,
                         ::testing::Values(TurnCase{"ClosedOrderListed", true}, TurnCase{"BasketOnly", false}),
                         [](const auto& i) { return std::string(i.param.name); });

// ------------------------------------------------------------------ a new order while the shift closes

// Another workstation holds the shift's row (a shift close's lock or the
// update that closes it, or its own new order) or the new orders' turn while
// the program's new order waits for it, then commits: the order is made in
// no closed shift, the shift's counter stays at least its highest order
// number, and the wait ends in the row held, not in a lost lock and the unit
// run again.
struct ClosingCase {
    const char* name;
    const char* hold;  // the other's first statement on the shift's row, "%S" the shift
    const char* then;  // what it does once the new order waits; nullptr: nothing more
    const char* made = nullptr;  // the new order's number when the shift stays open
    // What a third workstation does without waiting while the new order
    // waits (the rows the waiting new order does not hold); nullptr: nothing.
    const char* meanwhile = nullptr;
    // The shift's counter afterwards; nullptr: `made`, or 7 (unchanged).
    const char* counter = nullptr;
    // What the new order's waiting block names: the shift's row, or the turn.
    const char* waitsOn = "SMENA";
    // `hold` runs once the new order has its number, before it writes the
    // order; else before the new order begins.
    bool holdWhenNumbered = false;
};

// The moment a test's case acts at (core::test_hold), in this process.
std::function<void()> g_whenNumbered;
void AtMoment(const char* moment) {
    if (g_whenNumbered && std::string(moment) == "new order numbered") g_whenNumbered();
}

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class NewOrderWhileTheShiftCloses : public OrderRaces, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(NewOrderWhileTheShiftCloses, MakesNoOrderInTheClosedShift) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    auto sql = [&](std::string s) {
        for (std::size_t at; (at = s.find("%S")) != std::string::npos;) s.replace(at, 2, S(Shift()));
        return s;
    };
    // An order made before, as a waiter makes one: the new order's
    // statements are kept prepared from then on.
    host().expectModal<TForm_NewZakaz>([](TForm_NewZakaz& d) { d.BitBtn1.Click(); });
    host().expectModal<TForm_Zakaz>([](TForm_Zakaz& z) { z.ModalResult(ui::mrOk); });
    Form_Main->Btn_NewZak.Click();
    exec("DELETE FROM ZAKAZ WHERE KOD_SMENA = " + S(Shift()) + " AND KOD <> " + S(Basket()));
    exec("UPDATE SMENA SET NUMBER_ZAKAZ = 7 WHERE KOD = " + S(Shift()));
    std::unique_ptr<db::Database> other = database().attach();
    db::Transaction t(*other);
    t.Params = core::writer::WriteTransactionParams();
    db::Query q(*other, t);
    std::atomic<bool> held{false};
    auto hold = [&] {
        held = true;
        q.SQL = {sql(GetParam().hold)};
        if (std::string(GetParam().hold).rfind("SELECT", 0) == 0) {
            q.Open();
            q.Close();
        } else {
            q.ExecSQL();
        }
    };
    struct Moment {
        explicit Moment(std::function<void()> f) {
            g_whenNumbered = std::move(f);
            core::test_hold::Install(&AtMoment);
        }
        ~Moment() {
            core::test_hold::Install(nullptr);
            g_whenNumbered = nullptr;
        }
    };
    std::optional<Moment> moment;
    if (GetParam().holdWhenNumbered)
        moment.emplace(hold);
    else
        hold();
    bool waited = false;
    std::string meanwhile = "not tried";
    std::thread closer([&] {
        // The new order's block, seen waiting for the row, decides nothing
        // yet (looked for once the other holds it).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until && !held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        while (std::chrono::steady_clock::now() < until && !waited)
            waited = one("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$SQL_TEXT STARTING WITH "
                         "'EXECUTE BLOCK' AND MON$SQL_TEXT CONTAINING '" + std::string(GetParam().waitsOn) +
                         "' AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION") != "0" ||
                     (std::this_thread::sleep_for(std::chrono::milliseconds(10)), false);
        if (GetParam().meanwhile) {
            std::unique_ptr<db::Database> third = database().attach();
            db::Transaction t3(*third);
            t3.Params = {"write", "read_committed", "rec_version", "nowait"};
            db::Query q3(*third, t3);
            try {
                q3.SQL = {sql(GetParam().meanwhile)};
                q3.Open();
                q3.Close();
                meanwhile = "done";
            } catch (const db::Error& e) {
                meanwhile = e.what();
            }
            t3.Rollback();
        }
        if (GetParam().then) {
            q.SQL = {sql(GetParam().then)};
            q.ExecSQL();
        }
        t.Commit();
    });
    struct Joined {
        std::thread& t;
        ~Joined() {
            if (t.joinable()) t.join();
        }
    } joined{closer};
    host().expectModal<TForm_NewZakaz>([](TForm_NewZakaz& d) { d.BitBtn1.Click(); });
    // An order made in the closed shift would open its window here.
    const char* made = GetParam().made;
    host().expectModal<TForm_Zakaz>([made](TForm_Zakaz& z) {
        if (!made) ADD_FAILURE() << "an order was made in the closed shift";
        z.ModalResult(ui::mrOk);
    });
    TakeMessages();
    const core::writer::UnitCounts before = core::writer::CountedUnits();
    Form_Main->Btn_NewZak.Click();
    closer.join();
    host().clearModalScripts();
    EXPECT_TRUE(waited) << "the new order never waited for the shift's row";
    if (GetParam().meanwhile) {
        EXPECT_EQ(meanwhile, "done") << GetParam().meanwhile;
    }
    EXPECT_EQ(core::writer::CountedUnits().retries, before.retries) << "the new order ran again";

    EXPECT_EQ(one("SELECT STATUS FROM SMENA WHERE KOD = " + S(Shift())), made ? "1" : "10");
    EXPECT_EQ(rows("SELECT NUMBER_ZAKAZ FROM ZAKAZ WHERE KOD_SMENA = " + S(Shift()) + " AND KOD <> " + S(Basket())),
              made ? Rows{{made}} : Rows{});
    EXPECT_EQ(one("SELECT NUMBER_ZAKAZ FROM SMENA WHERE KOD = " + S(Shift())),
              GetParam().counter ? GetParam().counter : made ? made : "7");
    EXPECT_EQ(TakeMessages(), made ? std::vector<std::string>{}
                                   : std::vector<std::string>{"Необходимо сначала открыть смену !!!"});
}

INSTANTIATE_TEST_SUITE_P(
    Closes, NewOrderWhileTheShiftCloses,
    ::testing::Values(ClosingCase{"LockThenClose", "SELECT STATUS FROM SMENA WHERE KOD = %S WITH LOCK",
                                  "UPDATE SMENA SET STATUS = 10 WHERE KOD = %S"},
                      ClosingCase{"TouchThenClose", "UPDATE SMENA SET STATUS = STATUS WHERE KOD = %S",
                                  "UPDATE SMENA SET STATUS = 10 WHERE KOD = %S"},
                      ClosingCase{"CloseHeld", "UPDATE SMENA SET STATUS = 10 WHERE KOD = %S", nullptr},
                      // A shift close takes the new orders' turn (every shift
                      // close takes it before the shift's row) once this new
                      // order has its number, and holds it while the new
                      // order waits for it to write the order: the close
                      // commits first, no order is written, and its number
                      // stays unused.
                      ClosingCase{"CloseAtTheTurn", "SELECT KOD FROM NEW_ORDER_TURN WITH LOCK",
                                  "UPDATE SMENA SET STATUS = 10 WHERE KOD = %S", nullptr, nullptr, "8",
                                  "NEW_ORDER_TURN", true}),
    [](const auto& i) { return std::string(i.param.name); });

// The shift stays open: another workstation's new order, or an order's close
// (its lock, then the shift's totals).
INSTANTIATE_TEST_SUITE_P(
    Open, NewOrderWhileTheShiftCloses,
    ::testing::Values(
        ClosingCase{"AnotherNewOrder", "UPDATE SMENA SET NUMBER_ZAKAZ = NUMBER_ZAKAZ + 1 WHERE KOD = %S", nullptr, "9"},
        ClosingCase{"AnOrdersClose", "SELECT STATUS FROM SMENA WHERE KOD = %S WITH LOCK",
                    "EXECUTE PROCEDURE UPDATE_ACTIVE_SMENA %S", "8"},
        // Another workstation's new order at its turn: this one waits for the
        // turn, not on the shift's row, which a close takes meanwhile at once;
        // then the other takes its number, and this one the next.
        ClosingCase{"AnotherNewOrderAtItsTurn", "SELECT KOD FROM NEW_ORDER_TURN WITH LOCK",
                    "UPDATE SMENA SET NUMBER_ZAKAZ = NUMBER_ZAKAZ + 1 WHERE KOD = %S", "9",
                    "SELECT STATUS FROM SMENA WHERE KOD = %S WITH LOCK", nullptr, "NEW_ORDER_TURN"}),
    [](const auto& i) { return std::string(i.param.name); });

// A database whose new orders' turn is gone (its row deleted, or the table
// never made because a start was refused): the new order takes its number
// without the turn.
struct NoTurnCase {
    const char* name;
    const char* ddl;  // what the database lost before the program's first new order
};

void PrintTo(const NoTurnCase& c, std::ostream* os) { *os << c.name; }

class NewOrderWithoutTheTurn : public OrderRaces, public ::testing::WithParamInterface<NoTurnCase> {};

TEST_P(NewOrderWithoutTheTurn, TakesItsNumber) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    exec(GetParam().ddl);
    exec("DELETE FROM ZAKAZ WHERE KOD_SMENA = " + S(Shift()) + " AND KOD <> " + S(Basket()));
    exec("UPDATE SMENA SET NUMBER_ZAKAZ = 7 WHERE KOD = " + S(Shift()));
    host().expectModal<TForm_NewZakaz>([](TForm_NewZakaz& d) { d.BitBtn1.Click(); });
    host().expectModal<TForm_Zakaz>([](TForm_Zakaz& z) { z.ModalResult(ui::mrOk); });
    TakeMessages();
    Form_Main->Btn_NewZak.Click();
    host().clearModalScripts();
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
    EXPECT_EQ(rows("SELECT NUMBER_ZAKAZ FROM ZAKAZ WHERE KOD_SMENA = " + S(Shift()) + " AND KOD <> " + S(Basket())),
              (Rows{{"8"}}));
    EXPECT_EQ(one("SELECT NUMBER_ZAKAZ FROM SMENA WHERE KOD = " + S(Shift())), "8");
}

INSTANTIATE_TEST_SUITE_P(Turn, NewOrderWithoutTheTurn,
                         ::testing::Values(NoTurnCase{"NoRow", "DELETE FROM NEW_ORDER_TURN"},
                                           NoTurnCase{"NoTable", "DROP TABLE NEW_ORDER_TURN"}),
                         [](const auto& i) { return std::string(i.param.name); });

// The shift's row locked by the routines that close an order into its shift
// or settle into it, kept prepared as a routine action keeps them, while
// another workstation closes the shift: the row they wait for is judged as
// the close left it.
TEST_F(OrderRaces, TheShiftRowsLockSeesTheCloseItWaitedFor) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    struct Case {
        const char* name;
        std::function<bool()> lock;  // true: the shift counts as open
    };
    const std::int64_t order = AddOrderFor(AdminKod(), 1);
    const std::vector<Case> cases = {
        {"lock", [&] { return core::shift_rules::LockShiftRow(Form_Base->QWrite1, Shift()); }},
        {"lock and close", [&] {
             return core::shift_rules::LockShiftRowAndCloseOrder(Form_Base->QWrite1, Form_Base->MyStoredProc, Shift(),
                                                                 order, 3, Shift(), true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE SMENA SET STATUS = 1 WHERE KOD = " + S(Shift()));
        const db::KeptStatementsScope keep(Form_Base->MyDB);
        db::Transaction& write = Form_Base->TransactionWrite;
        // Once as a routine action runs it, and its statements are kept.
        core::writer::StartWrite(write);
        EXPECT_TRUE(c.lock());
        write.Rollback();

        std::unique_ptr<db::Database> other = database().attach();
        db::Transaction t(*other);
        t.Params = core::writer::WriteTransactionParams();
        db::Query q(*other, t);
        q.SQL = {"SELECT STATUS FROM SMENA WHERE KOD = " + S(Shift()) + " WITH LOCK"};
        q.Open();
        q.Close();
        bool waited = false;
        std::thread closer([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < until && !waited) {
                waited = one("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID <> "
                             "CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING 'SMENA'") != "0";
                if (!waited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            q.SQL = {"UPDATE SMENA SET STATUS = 11 WHERE KOD = " + S(Shift())};
            q.ExecSQL();
            t.Commit();
        });
        bool open = true;
        core::writer::StartWrite(write);
        try {
            open = c.lock();
        } catch (const db::Error&) {
            // Lost to the close: the unit runs again and finds the shift closed.
            write.Rollback();
            core::writer::StartWrite(write);
            open = c.lock();
        }
        write.Rollback();
        closer.join();
        EXPECT_TRUE(waited);
        EXPECT_FALSE(open);
    }
    EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + S(order)), "1");
}

// ------------------------------------------------------------------ accepting a pre-order

TEST_F(OrderRaces, APreOrderDeletedOrAcceptedElsewhereTakesNoNumber) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const char* const question = "Перевести выбранный Вами предварительный заказ в смену?";
    struct Case {
        const char* name;
        std::string elsewhere;  // what another workstation does while the question is read
        const char* counterAfter;
    };
    exec("UPDATE SMENA SET NUMBER_ZAKAZ = 4");
    for (const Case& c : {Case{"deleted", "DELETE FROM ZAKAZ WHERE KOD = :P", "4"},
                          Case{"accepted", "UPDATE ZAKAZ SET KOD_SMENA = " + S(Shift()) + ", NUMBER_ZAKAZ = 5 WHERE KOD = :P", "5"}}) {
        SCOPED_TRACE(c.name);
        exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, "
             "TIME_OPEN) VALUES (GEN_ID(MY_GEN, 1), 2, " + S(Menu()) + ", " + S(AdminKod()) +
             ", 1, 0, 'Банкет', '2024-03-15', '18:30:00')");
        const std::string pre = one("SELECT MAX(KOD) FROM ZAKAZ");
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Zakaz);
        Form_Main->Sheet_ZakazShow(Form_Main->Sheet_Zakaz);
        ASSERT_TRUE(orders::LocateKod(Form_Base->QZakaz, std::stoll(pre)));
        std::string sql = c.elsewhere;
        sql.replace(sql.find(":P"), 2, pre);
        if (std::string(c.name) == "accepted") exec("UPDATE SMENA SET NUMBER_ZAKAZ = 5");
        host().onMessageBox = [&](const std::string& text) {
            if (text == question) exec(sql);
        };
        const std::int64_t mark = LogMark();
        TakeMessages();
        host().answerMessageBox(ui::IDOK, question);
        Form_Main->Accept_PZ.Click();
        host().onMessageBox = nullptr;
        EXPECT_EQ(one("SELECT NUMBER_ZAKAZ FROM SMENA WHERE KOD = " + S(Shift())), c.counterAfter);
        EXPECT_EQ(LogSince(mark), Rows{});
        EXPECT_EQ(TakeMessages(), (std::vector<std::string>{
                                      question, "Предварительный заказ удалён или уже переведён в смену другим пользователем."}));
    }
}

// ------------------------------------------------------------------ the order window

class WindowRaces : public test::OrderWindowTest {
protected:
    WindowRaces() : OrderWindowTest({}, test::TempDatabaseOptions::Server()) {}
    TForm_Zakaz& w = *Form_Zakaz;
    std::string Line(const char* dish) {
        return one("SELECT KOD FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(Order()) + " AND NAME_BLUDO = '" + dish + "'");
    }
};

TEST_F(WindowRaces, ADeletedLineGivesBackWhatItHeldNotWhatTheScreenShowed) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const char* const question = "Вы действительно хотите удалить эту строчку из заказа ?";
    const std::string dish = S(Dish(0));
    struct Case {
        const char* name;
        std::vector<std::string> elsewhere;  // on the line shown with 2 portions, the dish with 10 left
        const char* limitAfter;
        std::size_t logLines;
    };
    const std::string line = Line("Борщ");
    const std::vector<Case> cases = {
        {"raised to 5 elsewhere",
         {"UPDATE ZAKAZ_STR SET KOLVO = 5 WHERE KOD = " + line, "UPDATE MENU_STR SET LIMIT = 7 WHERE KOD = " + dish},
         "12", 1},
        {"deleted elsewhere",
         {"DELETE FROM ZAKAZ_STR WHERE KOD = " + line, "UPDATE MENU_STR SET LIMIT = 12 WHERE KOD = " + dish},
         "12", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM ZAKAZ_STR WHERE KOD = " + line);
        exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, PERCENT, ENABLE_PERCENT, CENA, KOLVO, "
             "STATUS, SECTION, PRINT_SECTION) VALUES (" + line + ", " + S(Order()) + ", " + dish +
             ", 'Борщ', 0, 0, 120, 2, 1, 1, 0)");
        exec("UPDATE MENU_STR SET LIMIT = 10 WHERE KOD = " + dish);
        Load();
        ASSERT_TRUE(orders::LocateKod(Form_Base->QZakazStr, std::stoll(line)));
        ASSERT_EQ(Form_Base->QZakazStr.FieldByName("KOLVO").AsFloat(), 2.0);
        for (const std::string& sql : c.elsewhere) exec(sql);
        const std::int64_t mark = LogMark();
        host().answerMessageBox(ui::IDOK, question);
        Form_Vibor->BtnDelete.Click();
        EXPECT_EQ(one("SELECT LIMIT FROM MENU_STR WHERE KOD = " + dish), c.limitAfter);
        EXPECT_EQ(LogSince(mark).size(), c.logLines);
    }
}

// An administrator's index work while this workstation runs: the index
// CLOSE_ZAKAZ reads the order's lines by, or the one UPDATE_ACTIVE_SMENA
// reads the shift's settled orders by, made inactive on another attachment
// after the program's attachment compiled the procedures on it. The close
// goes through at once with one receipt, and so again with the index active.
class IndexWorkElsewhere : public WindowRaces,
                           protected test::SimulatedRegister,
                           public ::testing::WithParamInterface<const char*> {
protected:
    IndexWorkElsewhere() {
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(1);
        DataReady = true;
        Form_VariantsPrint->RG_KS.ItemIndex(0);
    }
    // A new order of two lines, closed in its window.
    std::int64_t CloseANewOrder(int number) {
        SCOPED_TRACE(number);
        const std::int64_t kod = AddOrder(Shift(), 1, number);
        exec("UPDATE ZAKAZ SET KOD_LS = NULL, KOD_MENU = " + S(Menu()) + " WHERE KOD = " + S(kod));
        AddLine(kod, Dish(0), "Борщ", 120, 2);
        AddLine(kod, Dish(1), "Чай", 30, 1);
        Load(kod);
        // The server's time, as a line moved into the basket reads it: a
        // procedure run on the read transaction, which the program never commits.
        orders::ServerTime();
        const int receipts = Closed();
        TakeMessages();
        host().answerMessageBox(ui::IDOK, "После закрытия заказа корректировки в нём будут недоступны. Продолжить?");
        w.BtnClose.Click();
        EXPECT_EQ(TakeMessages().size(), 1u) << "the question only";
        EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + S(kod)), "3");
        EXPECT_EQ(one("SELECT SUMMA FROM ZAKAZ WHERE KOD = " + S(kod)), "270");
        EXPECT_EQ(Closed(), receipts + 1);
        EXPECT_EQ(one("SELECT COUNT(*) FROM RECEIPT_MARK"), "0");
        return kod;
    }
};

TEST_P(IndexWorkElsewhere, ACloseGoesThroughWithOneReceiptWhileTheIndexIsInactiveAndAfter) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const std::string index = GetParam();
    CloseANewOrder(8);
    exec("ALTER INDEX " + index + " INACTIVE");
    CloseANewOrder(9);
    exec("ALTER INDEX " + index + " ACTIVE");
    const std::int64_t last = CloseANewOrder(10);
    EXPECT_EQ(one("SELECT REAL_KASSA FROM SMENA WHERE KOD = " + S(Shift())), "810");
    // The shift sheet lists what the database holds.
    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
    ASSERT_TRUE(orders::LocateKod(Form_Base->QZakaz, last));
    EXPECT_EQ(Form_Base->QZakaz.FieldByName("STATUS").AsInteger(), 3);
}

INSTANTIATE_TEST_SUITE_P(Indices, IndexWorkElsewhere, ::testing::Values("ZAKAZ_STR_KOD_ZAKAZ", "ZAKAZ_KOD_SMENA_CLOSE"));

TEST_F(WindowRaces, DialogsOfAnOrderClosedElsewhereWhileTheyWereOpenChangeNothing) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES ('nacenka', 'Банкет', 10)");
    exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM) VALUES ('TableSkidkaSumma', 'Купон', 50)");
    const std::int64_t ls = AddAccount("Петров");
    const std::string closeElsewhere = "UPDATE ZAKAZ SET STATUS = 3 WHERE KOD = " + S(Order());
    struct Case {
        const char* name;
        std::string kodLs;  // the order's account before
        std::function<void()> act;
    };
    auto money = [&](bool markup, int value) {
        host().expectModal<TForm_Nacenka>([=, this](TForm_Nacenka& n) {
            exec(closeElsewhere);
            (markup ? n.Q : n.Q1).Locate("INTEGER_PARAM", db::Value(value));
            n.ModalResult(ui::mrOk);
        });
        (markup ? static_cast<ui::Button&>(w.Btn_Nacenka) : static_cast<ui::Button&>(w.Btn_SkidSumm)).Click();
    };
    const std::vector<Case> cases = {
        {"markup", "NULL", [&] { money(true, 10); }},
        {"sum discount", "NULL", [&] { money(false, 50); }},
        {"attach to an account", "NULL",
         [&] {
             host().expectModal<TForm_ToLS>([&](TForm_ToLS& f) {
                 exec(closeElsewhere);
                 ASSERT_TRUE(f.QLS.Locate("KOD", db::Value(static_cast<long long>(ls))));
                 f.BtnOK.Click();
             });
             w.BtnLS.Click();
         }},
        {"discounts switched", S(ls),
         [&] {
             exec(closeElsewhere);
             w.CB_EnableSkidka.Checked(!w.CB_EnableSkidka.Checked());
             w.EnDisSkidka();
         }},
        {"release from the account", S(ls),
         [&] {
             host().onMessageBox = [&](const std::string& text) {
                 if (text == "Вы действительно желаете отключить заказ от лицевого счёта ?") exec(closeElsewhere);
             };
             host().answerMessageBox(ui::IDOK, "Вы действительно желаете отключить заказ от лицевого счёта ?");
             w.BtnLS.Click();
             host().onMessageBox = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE ZAKAZ SET STATUS = 1, PERCENT_NACENKA = 0, KASSA_SUMMA = 0, KOD_LS = " + c.kodLs +
             " WHERE KOD = " + S(Order()));
        Load();
        const std::string state = "SELECT Z.PERCENT_NACENKA, Z.KASSA_SUMMA, Z.KOD_LS, Z.TIP_LS, (SELECT MIN(S.ENABLE_PERCENT) "
                                  "FROM ZAKAZ_STR S WHERE S.KOD_ZAKAZ = Z.KOD) FROM ZAKAZ Z WHERE Z.KOD = " + S(Order());
        const test::Rows before = rows(state);
        const std::int64_t mark = LogMark();
        TakeMessages();
        c.act();
        EXPECT_EQ(rows(state), before);
        EXPECT_EQ(LogSince(mark), Rows{});
        const std::vector<std::string> shown = TakeMessages();
        EXPECT_NE(std::find(shown.begin(), shown.end(), "Заказ закрыт другим пользователем. Редактирование запрещено!"),
                  shown.end());
    }
}

// ------------------------------------------------------------------ a row lost to another workstation

// Another workstation holds a row (an uncommitted update of it) until a
// statement of the program on that row waits for it, then commits: the
// statement loses the row to a concurrent update, and its unit has to run
// again to succeed.
class RowHolder {
public:
    RowHolder(test::TempDatabase& t, const std::string& update, const std::string& waitingStatement)
        : t_(t), db_(t.attach()), tr_(*db_), q_(*db_, tr_) {
        tr_.Params = core::writer::WriteTransactionParams();
        q_.SQL = {update};
        q_.ExecSQL();
        const std::string me = Attachment();
        watcher_ = std::thread([this, me, waitingStatement] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < until &&
                   t_.rows("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = " + me +
                           " AND MON$STATE = 1 AND MON$SQL_TEXT STARTING WITH '" + waitingStatement + "'")
                           .at(0)
                           .at(0) == "0")
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            waited_ = std::chrono::steady_clock::now() < until;
            tr_.Commit();
        });
    }
    ~RowHolder() { Join(); }
    // True once the program's statement was seen waiting for the row.
    bool Join() {
        if (watcher_.joinable()) watcher_.join();
        return waited_;
    }

private:
    static std::string Attachment() {
        db::Query& q = orders::ReadStatement({"SELECT CURRENT_CONNECTION FROM RDB$DATABASE"});
        const std::string id = q.Fields(0).AsString();
        q.Close();
        return id;
    }
    test::TempDatabase& t_;
    std::unique_ptr<db::Database> db_;
    db::Transaction tr_;
    db::Query q_;
    std::thread watcher_;
    bool waited_ = false;
};

TEST_F(OrderRaces, SettingsStaffMenuAndAccountWritesRetryARowLostToAnotherWorkstation) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const std::int64_t helper = AddPerson("Помощник", kStatusStaff);
    const std::int64_t dish = AddDish("Борщ", 120, "5");
    exec("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('TableInfoLS', 'ООО Ромашка')");
    const std::string info = one("SELECT MAX(KOD) FROM MY_PARAM");
    struct Case {
        const char* name;
        std::string hold, waiting;  // the other workstation's update; the program's statement that waits for it
        std::function<void()> act;
        std::string check, after;
    };
    const std::vector<Case> cases = {
        {"a setting", "UPDATE MY_PARAM SET INTEGER_PARAM = INTEGER_PARAM WHERE NAME_PARAM = 'SIMPLY_ZAK'",
         "UPDATE MY_PARAM", [] { Form_Main->CB_SimplyZak.Checked(!Form_Main->CB_SimplyZak.Checked()); },
         "SELECT INTEGER_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'SIMPLY_ZAK'", "1"},
        {"a member of staff deleted", "UPDATE PERSON SET FIO = FIO WHERE KOD = " + S(helper), "DELETE FROM PERSON",
         [&] {
             db::Query& people = Form_Base->QPerson;
             orders::Reopen(people);
             ASSERT_TRUE(orders::LocateKod(people, helper));
             host().answerMessageBox(ui::IDOK, "Вы уверены что желаете удалить пользователя с логином \"Помощник\" ?");
             Form_Main->Btn_DelUser.Click();
         },
         "SELECT COUNT(*) FROM PERSON WHERE KOD = " + S(helper), "0"},
        {"a dish's limit cleared", "UPDATE MENU_STR SET NAME = NAME WHERE KOD = " + S(dish), "UPDATE MENU_STR",
         [&] {
             host().expectModal<TForm_Limit>([&](TForm_Limit& f) {
                 ASSERT_TRUE(orders::LocateKod(f.QStr, dish));
                 f.BtnClear.Click();
                 f.ModalResult(ui::mrOk);
             });
             Form_Main->Btn_Limit.Click();
         },
         "SELECT COALESCE(LIMIT, -1) FROM MENU_STR WHERE KOD = " + S(dish), "-1"},
        {"an account's pick-list line deleted", "UPDATE MY_PARAM SET STRING_PARAM = STRING_PARAM WHERE KOD = " + info,
         "DELETE FROM MY_PARAM",
         [&] {
             host().expectModal<TForm_TableInfoLS>([&](TForm_TableInfoLS& f) {
                 ASSERT_TRUE(orders::LocateKod(f.Q1, std::stoll(info)));
                 host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить эту строку?");
                 f.BtnDel.Click();
                 f.BitBtn2.Click();
             });
             Form_LS->Btn_Table.Click();
         },
         "SELECT COUNT(*) FROM MY_PARAM WHERE KOD = " + info, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TakeMessages();
        const std::int64_t mark = LogMark();
        {
            RowHolder other(database(), c.hold, c.waiting);
            EXPECT_NO_THROW(c.act());
            EXPECT_TRUE(other.Join()) << "the program's statement never waited for the row";
        }
        EXPECT_EQ(one(c.check), c.after);
        // Only the path's own question, never a database error.
        for (const std::string& m : TakeMessages()) EXPECT_EQ(m.find("?"), m.size() - 1) << m;
        if (std::string(c.name) != "a dish's limit cleared") { EXPECT_EQ(LogSince(mark).size(), 1u); }
    }
}

}  // namespace
