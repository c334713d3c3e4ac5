// An order's unfinished receipt on one workstation, seen by its handlers:
// a mark the previous version left in MY_PARAM is honoured after the
// database gained the program's own table; this workstation's own mark
// blocks only what its register's notes say may have gone through; and the
// way out is a shift chief's, checked again behind the order's lock.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/FiscalRegister.h"
#include "core/Globals.h"
#include "core/ReceiptMark.h"
#include "core/WorkstationIdentity.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_ReceiptMark.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "printing/Unit_MyPrint.h"
#include "platform/text/codepage.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/support/simulated_register.h"

namespace {

const char* const kCloseQuestion = "После закрытия заказа корректировки в нём будут недоступны. Продолжить?";

class ReceiptMarkHere : public test::OrderWindowTest, protected test::SimulatedRegister {
protected:
    ReceiptMarkHere() {
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(1);
        DataReady = true;
        Form_VariantsPrint->RG_KS.ItemIndex(0);
        // A cashier: a refusal is a message, with no offer to settle.
        CurrentUserStatus = kStatusCashier;
    }
    ~ReceiptMarkHere() override { core::fiscal::Confirmed(Order()); }

    std::string Kod() const { return std::to_string(Order()); }
    void LegacyMark(const std::string& workstation) {
        exec("INSERT INTO MY_PARAM (NAME_PARAM, FLOAT_PARAM, STRING_PARAM, DATE_PARAM) VALUES ('ReceiptStarted', " +
             Kod() + ", '" + workstation + "', CURRENT_TIMESTAMP)");
    }
    // `attachment`: the one that made it (NULL: an earlier program's mark).
    void Mark(const std::string& id, const std::string& name, const std::string& attachment = "NULL") {
        exec("INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME, KOD_PERSON, START_TIME, "
             "ATTACHMENT_ID) VALUES (" + Kod() + ", '" + id + "', '" + name + "', " + std::to_string(AdminKod()) +
             ", CURRENT_TIMESTAMP, " + attachment + ")");
    }
    // Another program's attachment to the database, running.
    struct Running {
        std::unique_ptr<db::Database> db;
        std::string attachment;
    };
    Running AnotherProgram() {
        Running r{database().attach(), {}};
        r.attachment = test::TempDatabase::rows(*r.db, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").at(0).at(0);
        return r;
    }
    int Marks() {
        return std::stoi(one("SELECT (SELECT COUNT(*) FROM RECEIPT_MARK) + (SELECT COUNT(*) FROM MY_PARAM WHERE "
                             "NAME_PARAM = 'ReceiptStarted') FROM RDB$DATABASE"));
    }
    // This workstation's register closed the order's receipt, and its close
    // did not reach the database.
    void ReceiptWentThroughHere() {
        core::fiscal::NoteClosing(Order());
        ASSERT_TRUE(core::fiscal::ReceiptRegistered(Order()));
    }
    void Close() {
        host().answerMessageBox(ui::IDOK, kCloseQuestion);
        Form_Zakaz->BtnClose.Click();
    }
    bool AddTea() {
        db::Query dish(Form_Base->MyDB, Form_Base->TransactionRead);
        dish.SQL = {"SELECT * FROM MENU_STR WHERE KOD = " + std::to_string(Dish(1))};
        dish.Open();
        std::int64_t key = 0;
        const bool done = Form_Vibor->SetZakazStr(dish, key, 1.0);
        dish.Close();
        return done;
    }
    std::string Lines() { return one("SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + Kod()); }
};

TEST_F(ReceiptMarkHere, APreviousVersionsMarkIsHonouredAfterTheUpgrade) {
    // Another workstation's: refused, naming it, whatever is tried.
    const std::string other = "kassa-2 /opt/vorlanto/";
    LegacyMark(other);
    const std::string refusal = core::receipt_mark::RefusalText("7", {"", other, {}, 0, "", true});
    Close();
    EXPECT_FALSE(AddTea());
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion, refusal, refusal}));
    EXPECT_EQ(OrderColumn("STATUS"), "1");
    EXPECT_EQ(Lines(), "2");
    EXPECT_EQ(Closed(), 0);

    // This workstation's, by the name that version recorded: its close
    // finishes without a second receipt, and the mark goes.
    exec("DELETE FROM MY_PARAM WHERE NAME_PARAM = 'ReceiptStarted'");
    LegacyMark(core::fiscal::WorkstationName());
    ReceiptWentThroughHere();
    host().clearMessageBoxes();
    Close();
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion}));
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(Marks(), 0);
}

TEST_F(ReceiptMarkHere, ThisWorkstationsOwnMarkBlocksOnlyAReceiptThatMayHaveGoneThrough) {
    const core::receipt_mark::Workstation me = core::fiscal::ThisWorkstation();
    // Killed before its register was asked: the mark is void and goes with the next change.
    Mark(me.id, me.name);
    EXPECT_TRUE(AddTea());
    EXPECT_EQ(Lines(), "3");
    EXPECT_EQ(Marks(), 0);
    EXPECT_TRUE(Messages().empty());

    // Killed after its receipt: nothing but the close may change the order,
    // and the close registers nothing again.
    Mark(me.id, me.name);
    ReceiptWentThroughHere();
    EXPECT_FALSE(AddTea());
    EXPECT_EQ(Messages(), (std::vector<std::string>{core::receipt_mark::RefusalText("7", {me.id, me.name})}));
    EXPECT_EQ(Lines(), "3");
    host().clearMessageBoxes();
    Close();
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(Marks(), 0);
}

TEST_F(ReceiptMarkHere, TheWayOutIsAShiftChiefsAndChecksTheMarkAgain) {
    const std::string where = "kassa-2 /opt/vorlanto/";
    TForm_ReceiptMark& f = *Form_ReceiptMark;
    struct Case {
        const char* name;
        int status;                           // the user's
        std::function<void()> arrange;        // before the window
        std::function<void()> meanwhile;      // while it shows; null: it does not show
        ui::Control* answer;
        TForm_ReceiptMark::Outcome outcome;
        std::vector<std::string> messages;
        const char* orderStatus;
        int marks;
    };
    Running other;
    const std::string inProgress = core::receipt_mark::InProgressText("7", {"m2", where});
    auto remark = [&] {
        exec("DELETE FROM RECEIPT_MARK");
        Mark("m2", where);
    };
    const std::vector<Case> cases = {
        {"a cashier", kStatusCashier, [&] { Mark("m2", where); }, nullptr, nullptr,
         TForm_ReceiptMark::Outcome::Refused,
         {"Решение по незавершённому чеку доступно пользователю со статусом \"Начальник смены\" или \"Администратор\" !"},
         "1", 1},
        {"no mark", kStatusChief, [&] { exec("DELETE FROM RECEIPT_MARK"); }, nullptr, nullptr,
         TForm_ReceiptMark::Outcome::Refused, {"У этого заказа нет незавершённого чека."}, "1", 0},
        {"settled elsewhere while the window showed", kStatusChief, [&] { Mark("m2", where); },
         [&] { exec("DELETE FROM RECEIPT_MARK"); }, &f.Btn_Done, TForm_ReceiptMark::Outcome::Refused,
         {"Заказ или его незавершённый чек изменились на другом рабочем месте. Ничего не изменено."}, "1", 0},
        {"its workstation running", kStatusChief,
         [&] {
             other = AnotherProgram();
             Mark("m2", where, other.attachment);
         },
         nullptr, nullptr, TForm_ReceiptMark::Outcome::Refused, {inProgress}, "1", 1},
        {"its workstation back when answered", kStatusChief, remark,
         [&] {
             other = AnotherProgram();
             exec("UPDATE RECEIPT_MARK SET ATTACHMENT_ID = " + other.attachment);
         },
         &f.Btn_Done, TForm_ReceiptMark::Outcome::Refused, {inProgress}, "1", 1},
        // Its workstation has ended since: the answer is taken.
        {"its workstation ended", kStatusChief,
         [&] {
             exec("DELETE FROM RECEIPT_MARK");
             Mark("m2", where, AnotherProgram().attachment);
         },
         [] {}, &f.Btn_NotDone, TForm_ReceiptMark::Outcome::Released, {}, "1", 0},
        {"cancelled", kStatusChief, [&] { Mark("m2", where); }, [] {}, &f.Btn_Cancel,
         TForm_ReceiptMark::Outcome::Cancelled, {}, "1", 1},
        {"a settlement's receipt went through", kStatusChief,
         [&] {
             Set("STATUS", "2");
             Set("KOD_LS", std::to_string(AddAccount("Петров")));
         },
         [] {}, &f.Btn_Done, TForm_ReceiptMark::Outcome::Closed, {}, "4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().clearMessageBoxes();
        const std::int64_t mark = LogMark();
        CurrentUserStatus = c.status;
        c.arrange();
        if (c.meanwhile)
            host().expectModal<TForm_ReceiptMark>([&](TForm_ReceiptMark& w) {
                c.meanwhile();
                c.answer->Click();
                if (w.ModalResult() == ui::mrNone) w.ModalResult(ui::mrCancel);
            });
        EXPECT_EQ(f.Settle(Order()), c.outcome);
        other = {};
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(OrderColumn("STATUS"), c.orderStatus);
        EXPECT_EQ(Marks(), c.marks);
        const test::Rows log = LogSince(mark);
        if (c.outcome == TForm_ReceiptMark::Outcome::Closed) {
            EXPECT_EQ(log, (test::Rows{{"Заказ", "Закрыт отложенный платёж заказа № 7 без нового чека: чек, начатый на "
                                                 "рабочем месте «" + where + "», пробит по журналу его кассы"}}));
            EXPECT_EQ(OrderColumn("KOD_SMENA_CLOSE"), std::to_string(Shift()));
        } else if (c.outcome == TForm_ReceiptMark::Outcome::Released) {
            EXPECT_EQ(log, (test::Rows{{"Заказ", "Снята отметка о чеке заказа № 7, начатом на рабочем месте «" + where +
                                                 "»: чек не пробит по журналу его кассы"}}));
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
    EXPECT_EQ(Closed(), 0);
}

// The answer given while another workstation holds the order (its receipt
// under way) is refused at once, naming the workstation, and is not carried
// out once that workstation lets go of the order: here it lets go as soon as
// the answer waits for the order's row, or once the answer has returned.
TEST_F(ReceiptMarkHere, AnAnswerWhileAnotherWorkstationHoldsTheOrderIsNeverCarriedOutAfterIt) {
    const std::string where = "kassa-2 /opt/vorlanto/";
    const std::string program = test::TempDatabase::rows(Form_Base->MyDB, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE")
                                    .at(0)
                                    .at(0);
    TForm_ReceiptMark& f = *Form_ReceiptMark;
    CurrentUserStatus = kStatusChief;
    for (ui::Control* answer : {static_cast<ui::Control*>(&f.Btn_Done), static_cast<ui::Control*>(&f.Btn_NotDone)}) {
        SCOPED_TRACE(answer->Name());
        host().clearMessageBoxes();
        const std::int64_t mark = LogMark();
        Mark("m2", where);
        // The workstation in the middle of the receipt: the order's row held
        // on an attachment of its own, let go on a thread of its own.
        Running holder = AnotherProgram();
        db::Transaction holding(*holder.db);
        holding.Params = {"write", "read_committed", "rec_version", "nowait"};
        holding.StartTransaction();
        {
            db::Query q(*holder.db, holding);
            q.SQL = {"SELECT KOD FROM ZAKAZ WHERE KOD = " + Kod() + " WITH LOCK"};
            q.Open();
            q.Close();
        }
        std::atomic<bool> answered{false};
        std::thread lettingGo;
        host().expectModal<TForm_ReceiptMark>([&](TForm_ReceiptMark& w) {
            lettingGo = std::thread([&] {
                std::unique_ptr<db::Database> watch = database().attach();
                const std::string waiting = "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = " + program +
                                            " AND MON$STATE = 1 AND MON$SQL_TEXT CONTAINING 'WITH LOCK'";
                while (!answered && test::TempDatabase::rows(*watch, waiting).at(0).at(0) == "0")
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                holding.Rollback();
            });
            answer->Click();
            answered = true;
            if (w.ModalResult() == ui::mrNone) w.ModalResult(ui::mrCancel);
        });
        EXPECT_EQ(f.Settle(Order()), TForm_ReceiptMark::Outcome::Refused);
        answered = true;
        if (lettingGo.joinable()) lettingGo.join();
        EXPECT_EQ(Messages(), (std::vector<std::string>{core::receipt_mark::InProgressText("7", {"m2", where})}));
        EXPECT_EQ(OrderColumn("STATUS"), "1");
        EXPECT_EQ(Marks(), 1);
        EXPECT_TRUE(LogSince(mark).empty());
        exec("DELETE FROM RECEIPT_MARK");
    }
    EXPECT_EQ(Closed(), 0);
}

// While the workstation that began the receipt runs, the refusal of another
// path offers no way out, even to a shift chief; once it has ended, it does.
TEST_F(ReceiptMarkHere, NoWayOutIsOfferedWhileTheMarkingWorkstationRuns) {
    const std::string where = "kassa-2 /opt/vorlanto/";
    CurrentUserStatus = kStatusChief;
    Running other = AnotherProgram();
    Mark("m2", where, other.attachment);
    const std::string refusal = core::receipt_mark::RefusalText("7", {"m2", where});
    EXPECT_FALSE(AddTea());
    EXPECT_EQ(Messages(), (std::vector<std::string>{refusal}));

    other = {};
    host().clearMessageBoxes();
    host().answerMessageBox(ui::IDNO, refusal + "\n\nРазобрать этот чек сейчас?");
    EXPECT_FALSE(AddTea());
    EXPECT_EQ(Messages(), (std::vector<std::string>{refusal + "\n\nРазобрать этот чек сейчас?"}));
    EXPECT_EQ(Lines(), "2");
    EXPECT_EQ(Marks(), 1);
}

// Another running program holds this workstation's identity (a cloned
// terminal that kept its machine id): no receipt here, nothing marked, and a
// mark of this identity is that program's, not this one's, until it has
// ended; the next receipt then takes the identity over.
TEST_F(ReceiptMarkHere, AnotherProgramWithThisIdentityClosesNoReceiptHereUntilItEnds) {
    const core::receipt_mark::Workstation me = core::fiscal::ThisWorkstation();
    const std::string id = text::utf8_prefix(me.id, core::fiscal::kIdentityWidth);
    const std::string identity = "SELECT ATTACHMENT_ID FROM WORKSTATION_IDENTITY WHERE WORKSTATION_ID = '" + id + "'";
    const std::string ours = one("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    const std::string program = one(identity);
    ASSERT_NE(program, ours) << "the program's own attachment holds it, not the test's";
    Running other = AnotherProgram();
    exec("UPDATE WORKSTATION_IDENTITY SET ATTACHMENT_ID = " + other.attachment + ", WORKSTATION_NAME = 'kassa " +
         "/opt/vorlanto/' WHERE WORKSTATION_ID = '" + id + "'");

    Close();
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion,
                                                    core::fiscal::IdentityRefusalText("kassa /opt/vorlanto/")}));
    EXPECT_EQ(OrderColumn("STATUS"), "1");
    EXPECT_EQ(Marks(), 0);
    EXPECT_EQ(Closed(), 0);

    // That program's mark: not voided here, whatever this register's notes say.
    Mark(me.id, me.name, other.attachment);
    host().clearMessageBoxes();
    EXPECT_FALSE(AddTea());
    EXPECT_EQ(Messages(), (std::vector<std::string>{core::receipt_mark::RefusalText("7", {me.id, me.name})}));
    EXPECT_EQ(Marks(), 1);
    exec("DELETE FROM RECEIPT_MARK");

    other = {};
    host().clearMessageBoxes();
    Close();
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion}));
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(one(identity), program);
}

}  // namespace
