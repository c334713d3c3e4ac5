// The shift close of a workstation on the Firebird server: the index
// statistics are measured after it on a server attachment of their own,
// made with the program's connection, past an index another workstation
// holds; and a receipt another workstation begins or queues while the
// close is being decided stops it.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "tests/core/shifts/shift_close_fixture.h"

namespace {

class ShiftCloseOnServer : public test::ShiftCloseTest {
protected:
    ShiftCloseOnServer() : ShiftCloseTest(test::TempDatabaseOptions::Server()) {}
};

TEST_F(ShiftCloseOnServer, TheStatisticsAreMeasuredOnAnAttachmentOfTheirOwnPastAnIndexAnotherWorkstationHolds) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    const std::int64_t kod = OpenShiftInList();
    for (int n = 1; n <= 4; ++n) AddOrder(kod, 3, n);
    HeldElsewhere held(database(), "SET STATISTICS INDEX ZAKAZ_KOD_SMENA");
    RecordAttachments();
    const core::schema::AsideRefresh refresh = CloseAndWaitForTheRefresh(kod);
    ASSERT_EQ(refresh.failed.size(), 1u);
    EXPECT_EQ(refresh.failed[0].rfind("ZAKAZ_KOD_SMENA: ", 0), 0u) << refresh.failed[0];
    EXPECT_EQ(Statistics(), (test::Rows{{"PK_SMENA", "measured"},
                                        {"PK_ZAKAZ", "measured"},
                                        {"ZAKAZ_KOD_SMENA", "not measured"},
                                        {"ZAKAZ_KOD_SMENA_CLOSE", "measured"}}));
    EXPECT_EQ(AttachmentsBesidesTheProgram(), 1);
}

}  // namespace

namespace {

// Another workstation on its own attachment: what it writes, committed at
// once or held in a transaction it has not finished.
class Elsewhere {
public:
    explicit Elsewhere(test::TempDatabase& t) : db_(t.attach()), held_(*db_) {}
    ~Elsewhere() {
        if (held_.InTransaction()) held_.Rollback();
    }
    void Commit(const std::vector<std::string>& statements) {
        db::Transaction t(*db_);
        Run(t, statements);
        t.Commit();
    }
    // Written and left uncommitted, until Finish.
    void Hold(const std::vector<std::string>& statements) { Run(held_, statements); }
    void Finish() { held_.Commit(); }

private:
    void Run(db::Transaction& t, const std::vector<std::string>& statements) {
        t.Params = {"write", "read_committed", "rec_version", "nowait"};
        t.StartTransaction();
        for (const std::string& sql : statements) {
            db::Query q(*db_, t);
            q.SQL = {sql};
            q.ExecSQL();
        }
    }
    std::unique_ptr<db::Database> db_;
    db::Transaction held_;
};

class ShiftCloseRaces : public ShiftCloseOnServer {
protected:
    // The close clicked and confirmed; `atQuestion` runs while the question
    // shows, between the close's first look and its unit. The refusal is
    // answered with `answer`.
    void CloseRefusedAfter(const std::function<void()>& atQuestion, const std::string& refusal, int answer) {
        host().clearMessageBoxes();
        ShowInList(shift);
        host().answerMessageBox(ui::IDOK, test::kConfirmClose);
        host().answerMessageBox(answer, refusal);
        host().onMessageBox = [&](const std::string& text) {
            if (text == test::kConfirmClose) atQuestion();
        };
        Form_Main->BtnCloseS.Click();
        host().onMessageBox = nullptr;
        EXPECT_EQ(Messages(), (std::vector<std::string>{test::kConfirmClose, refusal}));
        EXPECT_EQ(StatusOf(shift), "1");
        EXPECT_FALSE(ShiftCloseDone);
    }
    std::int64_t shift = 0, earlier = 0;
};

const std::string kServer = "касса-3\n/srv/печать/";  // listed on one line
const std::string kServerListed = "касса-3?/srv/печать/";

std::string S(std::int64_t v) { return std::to_string(v); }

// A receipt that appears on another workstation while the close asks its
// question is found by the close's own unit, behind the shift row's lock:
// a receipt job queued, one a print server takes from the queue between the
// unit's read of the queue and of the server's record, one a server is in
// the middle of taking (still uncommitted, then committed, then finished
// when it comes back), and a settlement's mark. Each stops the close with
// its line; once the other side has finished, the close goes through.
TEST_F(ShiftCloseRaces, AReceiptBegunOrQueuedElsewhereWhileTheCloseAsksStopsIt) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    earlier = AddShift(11, "2024-03-01");
    Elsewhere other(database());
    const std::string waits = "\n\nЗаказ № 7: чек ждёт в очереди сервера печати\n\n" + std::string(test::kJobAdvice);
    const std::string taken = "\n\nЗаказ № 7: чек взят сервером печати «" + kServerListed + "» и не завершён\n\n" +
                              test::kJobAdvice;
    auto queue = [&](std::int64_t order) {
        return "INSERT INTO ACTIONS_TURN (KOD, STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (7007, 10, 20, " +
               S(order) + ", 0)";
    };
    // A print server takes the job: out of the queue into its record, in one commit.
    auto take = [&](std::int64_t order) {
        return std::vector<std::string>{
            "DELETE FROM ACTIONS_TURN WHERE KOD = 7007",
            "INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER, SERVER_NAME, TAKEN_TIME)"
            " VALUES (7007, 20, " + S(order) + ", 0, 'id-3', " + Literal(kServer) + ", CURRENT_TIMESTAMP)"};
    };
    const std::vector<std::string> finished = {"DELETE FROM ACTIONS_TAKEN WHERE KOD = 7007"};
    const std::string mark = std::string(test::kUnfinishedReceiptsText) +
                             "\n\nОтложенный платёж заказа № 4: чек начат на рабочем месте «kassa-2 /opt/v/» и не "
                             "завершён\n\n" + test::kMarkAdvice + "\n\n" + test::kSettleQuestion;

    struct Case {
        const char* name;
        std::function<std::int64_t()> order;          // the order it is about
        std::function<void(std::int64_t)> atQuestion;  // the other workstation, while the question shows
        std::string refusal;
        int answer;
        std::function<void(std::int64_t)> then;  // the other workstation's work after the refusal
        std::string refusalAgain;                // the next close's refusal, at once, after that ("": none)
        std::function<void(std::int64_t)> done;  // the other workstation finished (back, if it was gone)
    };
    bool moved = false;
    std::int64_t current = 0;
    const std::vector<Case> cases = {
        {"a receipt job queued", [&] { return AddClosed(shift, 7); }, [&](std::int64_t o) { other.Commit({queue(o)}); },
         test::kUnfinishedReceiptsText + waits, ui::IDOK, {}, "",
         [&](std::int64_t) { other.Commit({"DELETE FROM ACTIONS_TURN WHERE KOD = 7007"}); }},
        // Taken right after the unit read the queue: the server's record,
        // read after the queue, holds it.
        {"queued, then taken between the unit's two reads",
         [&] {
             current = AddClosed(shift, 7);
             moved = false;
             Form_Base->QWrite1.AfterOpen = [&](db::Query& q) {
                 const std::string sql = q.SQL.Text();
                 if (moved || (sql.find("ACTIONS_TURN") == std::string::npos &&
                               sql.find("ACTIONS_TAKEN") == std::string::npos))
                     return;
                 moved = true;
                 other.Commit(take(current));
             };
             return current;
         },
         [&](std::int64_t o) { other.Commit({queue(o)}); }, test::kUnfinishedReceiptsText + taken, ui::IDOK,
         [&](std::int64_t) {
             Form_Base->QWrite1.AfterOpen = nullptr;
             EXPECT_TRUE(moved);
         },
         "", [&](std::int64_t) { other.Commit(finished); }},
        // A server in the middle of taking it (uncommitted), done taking it,
        // then back and done.
        {"a print server taking it", [&] { return AddClosed(shift, 7); },
         [&](std::int64_t o) {
             other.Commit({queue(o)});
             other.Hold(take(o));
         },
         test::kUnfinishedReceiptsText + waits, ui::IDOK, [&](std::int64_t) { other.Finish(); },
         test::kUnfinishedReceiptsText + taken, [&](std::int64_t) { other.Commit(finished); }},
        // A settlement's mark, committed before its register is asked; its
        // workstation back, the settlement committed.
        {"a settlement's mark", [&] { return AddDeferred(earlier, 4); },
         [&](std::int64_t o) {
             other.Commit({"INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME, START_TIME) VALUES (" +
                           S(o) + ", 'm2', 'kassa-2 /opt/v/', CURRENT_TIMESTAMP)"});
         },
         mark, ui::IDNO, {}, "",
         [&](std::int64_t o) {
             other.Commit({"DELETE FROM RECEIPT_MARK WHERE KOD_ZAKAZ = " + S(o),
                           "UPDATE ZAKAZ SET STATUS = 4, KOD_SMENA_CLOSE = " + S(shift) + " WHERE KOD = " + S(o)});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shift = OpenShiftInList();
        const std::int64_t order = c.order();
        CloseRefusedAfter([&] { c.atQuestion(order); }, c.refusal, c.answer);
        if (c.then) c.then(order);
        if (!c.refusalAgain.empty()) CloseRefused(shift, c.refusalAgain);
        c.done(order);
        CloseGoesThrough(shift);
    }
}


// A new order of another workstation that has its number and is writing the
// order at its turn while the close asks its question: the close's unit
// waits for the turn and then finds the order open, instead of closing the
// shift under an order committed into it a moment later.
TEST_F(ShiftCloseRaces, ANewOrderWrittenAtItsTurnStopsTheClose) {
    VORLANTO_SKIP_WITHOUT_SERVER();
    shift = OpenShiftInList();
    Elsewhere other(database());
    bool waited = false;
    std::thread finisher;
    struct Joined {
        std::thread& t;
        ~Joined() {
            if (t.joinable()) t.join();
        }
    } joined{finisher};
    CloseRefusedAfter(
        [&] {
            other.Hold({"INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, "
                        "DATE_OPEN, TIME_OPEN, KOD_LS) VALUES (GEN_ID(MY_GEN, 1), " + S(shift) + ", 0, " +
                            S(AdminKod()) + ", 1, 9, 'Стол 9', '2024-03-10', '12:00:00', 0)",
                        "UPDATE NEW_ORDER_TURN SET KOD = KOD"});
            // Its commit once the close's unit waits for the turn (10 s at most).
            finisher = std::thread([&] {
                for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                     !waited && std::chrono::steady_clock::now() < until;
                     std::this_thread::sleep_for(std::chrono::milliseconds(10)))
                    waited = one("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$SQL_TEXT "
                                 "CONTAINING 'NEW_ORDER_TURN' AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION") != "0";
                other.Finish();
            });
        },
        std::string(test::kOpenOrdersText) + "\n\nЗаказ № 9", ui::IDOK);
    if (finisher.joinable()) finisher.join();
    EXPECT_TRUE(waited) << "the close did not wait for the new order's turn";
    EXPECT_EQ(one("SELECT COUNT(*) FROM ZAKAZ WHERE STATUS = 1 AND KOD_SMENA = " + S(shift)), "1");
}

}  // namespace
