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
