#pragma once
// The chief's sheet over a test database (embedded, or on the Firebird
// server) with a shift to close, and what the close leaves running aside:
// the statistics refresh, its attachment, a lock another workstation holds.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/schema/schema.h"
#include "orders/OrderData.h"
#include "tests/support/program_test.h"

namespace test {

inline const char* const kConfirmClose = "Подтвердите закрытие смены !";
inline const char* const kOpenOrdersText = "В смене остались открытые заказы, закрытие смены невозможно !";
inline const char* const kUnfinishedReceiptsText = "В смене остались незавершённые чеки, закрытие смены невозможно !";
// How the refusal says to settle an unfinished receipt, and a receipt job.
inline const char* const kMarkAdvice =
    "Незавершённый чек закройте на том рабочем месте, где он начат. Если оно не вернётся, чек по журналу его кассы "
    "разберёт начальник смены или администратор (окно «Незавершённый чек»).";
inline const char* const kJobAdvice =
    "Чек из очереди пробьёт сервер печати. Если он не вернётся, снимите задание в «Очередь документов» (настройки "
    "печати) и пробейте чек вручную, а взятый сервером — сначала сверьте с журналом его кассы.";
// The offer to a shift chief or an administrator after a refusal with marks.
inline const char* const kSettleQuestion = "Разобрать незавершённые чеки сейчас?";

class ShiftCloseTest : public ProgramTest {
protected:
    explicit ShiftCloseTest(TempDatabaseOptions options = {}) : ProgramTest(Start::Sheets, {}, std::move(options)) {}

    // A shift open since the 10th of March with some takings, current in the list.
    std::int64_t OpenShiftInList() {
        const std::int64_t kod = AddShift(1);
        exec("UPDATE SMENA SET SUMMA_ZAKAZOV = 1500.5, NEW_SUMMA_ZAKAZOV = 1400.5, TAKE_FROM_LS = 100, "
             "SEND_TO_LS = 50 WHERE KOD = " + std::to_string(kod));
        ShowInList(kod);
        return kod;
    }
    void ShowInList(std::int64_t kod) {
        for (db::Query* q : {&Form_Base->QSmena, &Form_Base->QSmenaOpen}) {
            q->Close();
            q->Open();
        }
        ASSERT_TRUE(Form_Base->QSmena.Locate("KOD", db::Value(static_cast<long long>(kod))));
    }
    std::string StatusOf(std::int64_t kod) { return one("SELECT STATUS FROM SMENA WHERE KOD = " + std::to_string(kod)); }
    // The shift's close clicked and refused at once with `refusal`,
    // answered with `answer`.
    void CloseRefused(std::int64_t kod, const std::string& refusal, int answer = ui::IDOK) {
        host().clearMessageBoxes();
        ShowInList(kod);
        host().answerMessageBox(answer, refusal);
        Form_Main->BtnCloseS.Click();
        EXPECT_EQ(Messages(), (std::vector<std::string>{refusal}));
        EXPECT_EQ(StatusOf(kod), "1");
        EXPECT_FALSE(ShiftCloseDone);
    }
    // The shift's close clicked, confirmed, and through.
    void CloseGoesThrough(std::int64_t kod) {
        host().clearMessageBoxes();
        ShowInList(kod);
        host().answerMessageBox(ui::IDOK, kConfirmClose);
        Form_Main->BtnCloseS.Click();
        EXPECT_EQ(Messages(), (std::vector<std::string>{kConfirmClose}));
        EXPECT_EQ(StatusOf(kod), "11");
        EXPECT_TRUE(ShiftCloseDone);
    }

    // A text as an SQL expression, its control characters included (a
    // statement's own line breaks are the statement's).
    static std::string Literal(const std::string& text) {
        std::string s = "'";
        for (char c : text) {
            if (c == '\'')
                s += "''";
            else if (static_cast<unsigned char>(c) < 0x20)
                s += "' || ASCII_CHAR(" + std::to_string(static_cast<int>(c)) + ") || '";
            else
                s += c;
        }
        return s + "'";
    }
    // A receipt begun on the workstation `name` and not finished (`legacy`:
    // as the previous version marked it).
    void Mark(std::int64_t order, const std::string& name, bool legacy = false) {
        const std::string k = std::to_string(order);
        if (legacy)
            exec("INSERT INTO MY_PARAM (NAME_PARAM, FLOAT_PARAM, STRING_PARAM, DATE_PARAM) VALUES ('ReceiptStarted', " +
                 k + ", " + Literal(name) + ", CURRENT_TIMESTAMP)");
        else
            exec("INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME, START_TIME) VALUES (" + k +
                 ", 'm-" + k + "', " + Literal(name) + ", CURRENT_TIMESTAMP)");
    }
    // A deferred payment (status 2, not settled) of `shift`.
    std::int64_t AddDeferred(std::int64_t shift, int number) { return AddOrder(shift, 2, number); }
    // A closed order of `shift`, as a close leaves it.
    std::int64_t AddClosed(std::int64_t shift, int number) {
        const std::int64_t kod = AddOrder(shift, 3, number);
        exec("UPDATE ZAKAZ SET KOD_SMENA_CLOSE = KOD_SMENA WHERE KOD = " + std::to_string(kod));
        return kod;
    }
    // A job of `kind` for `order` waiting in the print queue; its key.
    std::int64_t Queue(int kind, std::int64_t order, int status = 10) {
        exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (" + std::to_string(status) +
             ", " + std::to_string(kind) + ", " + std::to_string(order) + ", 0)");
        return std::stoll(one("SELECT MAX(KOD) FROM ACTIONS_TURN"));
    }
    // A job of `kind` for `order` that the print server `server` took.
    void Taken(std::int64_t job, int kind, std::int64_t order, const std::string& server) {
        exec("INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER, SERVER_NAME, TAKEN_TIME)"
             " VALUES (" + std::to_string(job) + ", " + std::to_string(kind) + ", " + std::to_string(order) +
             ", 0, 'id-" + std::to_string(job) + "', " + Literal(server) + ", CURRENT_TIMESTAMP)");
    }

    // Whether the indices the reports of a shift read by were measured.
    Rows Statistics() {
        return rows("SELECT TRIM(RDB$INDEX_NAME), TRIM(IIF(RDB$STATISTICS > 0, 'measured', 'not measured')) FROM RDB$INDICES"
                    " WHERE RDB$INDEX_NAME IN ('PK_ZAKAZ', 'ZAKAZ_KOD_SMENA', 'ZAKAZ_KOD_SMENA_CLOSE', 'PK_SMENA')"
                    " ORDER BY 1");
    }

    // Every attachment made from now on is recorded by its number.
    void RecordAttachments() {
        exec("CREATE TABLE ATTACHED (ID BIGINT)");
        exec("CREATE TRIGGER ATTACHED_ON_CONNECT ON CONNECT AS BEGIN INSERT INTO ATTACHED VALUES (CURRENT_CONNECTION); END");
    }
    // The attachments recorded that are not the program's own.
    int AttachmentsBesidesTheProgram() {
        db::Query& q = orders::ReadStatement({"SELECT CURRENT_CONNECTION FROM RDB$DATABASE"});
        const std::string program = q.Fields(0).AsString();
        q.Close();
        return std::stoi(one("SELECT COUNT(*) FROM ATTACHED WHERE ID <> " + program));
    }

    // The close answered with OK, then the refresh it left running aside
    // waited for; the test fails when the refresh is still running after
    // far longer than it takes here (it waits for a lock, then).
    core::schema::AsideRefresh CloseAndWaitForTheRefresh(std::int64_t kod) {
        const int before = core::schema::WaitForIndexStatistics(kRefreshBound).value_or(core::schema::AsideRefresh{}).ended;
        host().answerMessageBox(ui::IDOK, kConfirmClose);
        Form_Main->BtnCloseS.Click();
        EXPECT_EQ(StatusOf(kod), "11");
        const auto refresh = core::schema::WaitForIndexStatistics(kRefreshBound);
        EXPECT_TRUE(refresh) << "the refresh waits for a lock";
        if (!refresh) return {};
        EXPECT_EQ(refresh->ended, before + 1);
        return *refresh;
    }
    static constexpr std::chrono::seconds kRefreshBound{30};

    // Another workstation's transaction that ran `sql` and holds what it
    // touched until it goes (rolled back).
    struct HeldElsewhere {
        std::unique_ptr<db::Database> other;
        db::Transaction tr;
        HeldElsewhere(TempDatabase& t, const char* sql) : other(t.attach()), tr(*other) {
            tr.Params = {"write", "concurrency", "wait"};
            tr.StartTransaction();
            db::Query q(*other, tr);
            q.SQL = {sql};
            q.ExecSQL();
        }
    };
};

}  // namespace test
