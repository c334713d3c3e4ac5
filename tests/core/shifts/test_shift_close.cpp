// Closing a shift from the chief's sheet, and the rollover of the orders sheet.

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_NewSmena.h"
#include "core/schema/schema.h"
#include "orders/OrderData.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/support/program_test.h"

namespace {

const char* const kConfirmClose = "Подтвердите закрытие смены !";
const char* const kOpenOrdersText = "В смене остались открытые заказы, закрытие смены невозможно !";

class ShiftClosing : public test::ProgramTest {
protected:
    ShiftClosing() : ProgramTest(Start::Sheets) {}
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
    test::Rows Statistics() {
        return rows("SELECT TRIM(RDB$INDEX_NAME), TRIM(IIF(RDB$STATISTICS > 0, 'measured', 'not measured')) FROM RDB$INDICES"
                    " WHERE RDB$INDEX_NAME IN ('PK_ZAKAZ', 'ZAKAZ_KOD_SMENA', 'ZAKAZ_KOD_SMENA_CLOSE', 'PK_SMENA')"
                    " ORDER BY 1");
    }
    std::string ProgramAttachment() {
        db::Query& q = orders::ReadStatement({"SELECT CURRENT_CONNECTION FROM RDB$DATABASE"});
        const std::string id = q.Fields(0).AsString();
        q.Close();
        return id;
    }
    // Far beyond what the refresh takes here: reached only when it waits.
    static constexpr std::chrono::seconds kRefreshBound{30};
};

TEST_F(ShiftClosing, AnOpenOrderBlocksTheCloseOrdersOfOtherStatusesDoNot) {
    const std::int64_t kod = OpenShiftInList();
    for (int status : {2, 3, 4}) AddOrder(kod, status, status);
    const std::int64_t open = AddOrder(kod, 1, 5);

    Form_Main->BtnCloseS.Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{kOpenOrdersText}));
    EXPECT_EQ(StatusOf(kod), "1");
    EXPECT_FALSE(ShiftCloseDone);

    exec("UPDATE ZAKAZ SET STATUS = 3 WHERE KOD = " + std::to_string(open));
    host().clearMessageBoxes();
    host().answerMessageBox(ui::IDOK, kConfirmClose);
    Form_Main->BtnCloseS.Click();

    EXPECT_EQ(StatusOf(kod), "11");
    EXPECT_EQ(one("SELECT DATE_CLOSE FROM SMENA WHERE KOD = " + std::to_string(kod)) != test::kNull, true);
    // The values as the list showed them, in their text forms.
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Начальник смены|Закрыта смена Н/Смены Администратор, Сумма "
                                                       "1500,5, Скидка 100, С Л/счетов 100, На Л/Счета 50, Касса "
                                                       "1450,5"}));
    EXPECT_TRUE(ShiftCloseDone);
    EXPECT_TRUE(Form_Base->QSmenaOpen.IsEmpty());
    // The list stands on the closed shift and shows it as the database holds it.
    EXPECT_EQ(Form_Base->QSmena.FieldByName("KOD").AsInt64(), kod);
    EXPECT_EQ(Form_Base->QSmena.FieldByName("STATUS").AsInteger(), 11);
    EXPECT_FALSE(Form_Base->QSmena.FieldByName("DATE_CLOSE").IsNull());
    // The fiscal register is not in use: no Z-report question.
    EXPECT_EQ(Messages(), (std::vector<std::string>{kConfirmClose}));
}

// The indices keep what they measured on the empty schema until something
// measures them again: the close does, once a day, with the day's orders in,
// so that the reports of the next days are planned on the tables as they are.
// Measuring grows with the tables, so it runs after the close on an
// attachment of its own, the one attachment the close makes.
TEST_F(ShiftClosing, AfterTheCloseTheIndicesOfTheGrowingTablesAreMeasuredAgainOnAnAttachmentOfTheirOwn) {
    const std::int64_t kod = OpenShiftInList();
    for (int n = 1; n <= 4; ++n) AddOrder(kod, 3, n);
    exec("CREATE TABLE ATTACHED (ID BIGINT)");
    exec("CREATE TRIGGER ATTACHED_ON_CONNECT ON CONNECT AS BEGIN INSERT INTO ATTACHED VALUES (CURRENT_CONNECTION); END");
    EXPECT_EQ(Statistics(), (test::Rows{{"PK_SMENA", "not measured"},
                                        {"PK_ZAKAZ", "not measured"},
                                        {"ZAKAZ_KOD_SMENA", "not measured"},
                                        {"ZAKAZ_KOD_SMENA_CLOSE", "not measured"}}));
    host().answerMessageBox(ui::IDOK, kConfirmClose);
    Form_Main->BtnCloseS.Click();
    EXPECT_EQ(StatusOf(kod), "11");
    const auto refresh = core::schema::WaitForIndexStatistics(kRefreshBound);
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->failed, std::vector<std::string>{});
    EXPECT_EQ(Statistics(), (test::Rows{{"PK_SMENA", "measured"},
                                        {"PK_ZAKAZ", "measured"},
                                        {"ZAKAZ_KOD_SMENA", "measured"},
                                        {"ZAKAZ_KOD_SMENA_CLOSE", "measured"}}));
    const test::Rows attached = rows("SELECT ID FROM ATTACHED");
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_NE(attached[0][0], ProgramAttachment());
}

// Another workstation altering an index holds its row of the system tables
// until it commits: the close goes through, and the refresh after it waits
// for nothing either; it measures the others and names the held one, which
// the next close measures.
TEST_F(ShiftClosing, AnIndexHeldByAnotherAttachmentStopsNeitherTheCloseNorTheRefresh) {
    struct Hold {
        const char* what;
        const char* sql;
    };
    for (const Hold& h : {Hold{"statistics", "SET STATISTICS INDEX ZAKAZ_KOD_SMENA"},
                          Hold{"comment", "COMMENT ON INDEX ZAKAZ_KOD_SMENA IS 'a note'"},
                          Hold{"switched off", "ALTER INDEX ZAKAZ_KOD_SMENA INACTIVE"}}) {
        SCOPED_TRACE(h.what);
        exec("DELETE FROM SMENA");
        const std::int64_t kod = OpenShiftInList();
        for (int n = 1; n <= 4; ++n) AddOrder(kod, 3, n);
        const std::unique_ptr<db::Database> other = database().attach();
        db::Transaction held(*other);
        held.Params = {"write", "concurrency", "wait"};
        held.StartTransaction();
        db::Query q(*other, held);
        q.SQL = {h.sql};
        q.ExecSQL();
        const int ended = core::schema::WaitForIndexStatistics(kRefreshBound)->ended;
        host().answerMessageBox(ui::IDOK, kConfirmClose);
        Form_Main->BtnCloseS.Click();
        EXPECT_EQ(StatusOf(kod), "11");
        const auto refresh = core::schema::WaitForIndexStatistics(kRefreshBound);
        ASSERT_TRUE(refresh) << "the refresh waits for the lock";
        EXPECT_EQ(refresh->ended, ended + 1);
        ASSERT_EQ(refresh->failed.size(), 1u);
        EXPECT_EQ(refresh->failed[0].rfind("ZAKAZ_KOD_SMENA: ", 0), 0u) << refresh->failed[0];
        held.Rollback();
    }
}

TEST_F(ShiftClosing, RefusedOrCancelledClosesChangeNothing) {
    struct Case {
        const char* name;
        int shiftStatus;
        bool answer;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"already closed", 11, false, {"Эта смена уже закрыта !"}},
        {"cancelled", 1, false, {kConfirmClose}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM SMENA");
        const std::int64_t kod = AddShift(c.shiftStatus);
        ShowInList(kod);
        host().clearMessageBoxes();
        if (c.shiftStatus == 1) host().answerMessageBox(ui::IDCANCEL, kConfirmClose);
        ShiftCloseDone = true;
        Form_Main->BtnCloseS.Click();
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(StatusOf(kod), std::to_string(c.shiftStatus));
        EXPECT_FALSE(ShiftCloseDone);
        EXPECT_TRUE(NewLogLines().empty());
    }
}

TEST_F(ShiftClosing, AnOrderOpenedElsewhereDuringTheQuestionStopsTheClose) {
    const std::int64_t kod = OpenShiftInList();
    host().answerMessageBox(ui::IDOK, kConfirmClose);
    host().onMessageBox = [&](const std::string& text) {
        if (text == kConfirmClose) AddOrder(kod, 1, 1);
    };

    Form_Main->BtnCloseS.Click();

    EXPECT_EQ(Messages(), (std::vector<std::string>{kConfirmClose, kOpenOrdersText}));
    EXPECT_EQ(StatusOf(kod), "1");
    EXPECT_FALSE(ShiftCloseDone);
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(ShiftClosing, EmptiesThePrintQueueNamingUnprintedReceiptsBeforeTheCloseLine) {
    const std::int64_t kod = OpenShiftInList();
    const std::int64_t order = AddOrder(kod, 3, 12);
    exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 20, " + std::to_string(order) +
         ", 0)");
    exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 30, " + std::to_string(order) +
         ", 0)");
    host().answerMessageBox(ui::IDOK, kConfirmClose);

    Form_Main->BtnCloseS.Click();

    EXPECT_EQ(one("SELECT COUNT(*) FROM ACTIONS_TURN"), "0");
    const std::vector<std::string> lines = NewLogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Начальник смены|Из очереди печати удалён не выданный фискальный чек заказа № 12 (код заказа " +
                            std::to_string(order) + "). Зарегистрируйте чек вручную");
    EXPECT_EQ(lines[1].rfind("Начальник смены|Закрыта смена Н/Смены ", 0), 0u);
}

TEST_F(ShiftClosing, ThePrintServerPollRunsAgainAfterEveryCloseOnTheServerOnly) {
    struct Case {
        int printMode;
        bool shiftOpen, confirm;
    };
    for (const Case& c : std::vector<Case>{{2, true, true}, {2, true, false}, {2, false, false}, {0, true, true}}) {
        SCOPED_TRACE("print mode " + std::to_string(c.printMode) + (c.shiftOpen ? ", open" : ", closed") +
                     (c.confirm ? ", confirmed" : ""));
        exec("DELETE FROM SMENA");
        ShowInList(AddShift(c.shiftOpen ? 1 : 11));
        Form_VariantsPrint->RG_KS.ItemIndex(c.printMode);
        Form_Base->Timer_Start.Enabled(c.printMode == 2);
        if (c.shiftOpen) host().answerMessageBox(c.confirm ? ui::IDOK : ui::IDCANCEL, kConfirmClose);
        Form_Main->BtnCloseS.Click();
        EXPECT_EQ(Form_Base->Timer_Start.Enabled(), c.printMode == 2);
    }
}

TEST_F(ShiftClosing, RolloverClosesTheOpenShiftAndOpensANewOne) {
    AddMenuList("Обед", 1);
    const std::int64_t old = AddShift(1, "2024-03-14");
    AddShift(11, "2024-03-01");
    ShowInList(old);
    Form_Base->QSmena.First();  // the rollover finds the open shift itself
    host().answerMessageBox(ui::IDOK, kConfirmClose);
    host().expectModal<TForm_NewSmena>([](TForm_NewSmena& f) { f.BitBtn1.Click(); });
    host().answerMessageBox(ui::IDOK);

    Form_Main->Btn_OpenCloseSmena.Click();

    EXPECT_EQ(StatusOf(old), "11");
    EXPECT_EQ(one("SELECT COUNT(*) FROM SMENA WHERE STATUS < 3"), "1");
    EXPECT_EQ(one("SELECT DATE_OPEN FROM SMENA WHERE STATUS < 3"), "15.03.2024");
}

TEST_F(ShiftClosing, RolloverWithoutAnOpenShiftOpensDirectlyAndACancelledCloseOpensNothing) {
    AddMenuList("Обед", 1);
    host().expectModal<TForm_NewSmena>([](TForm_NewSmena& f) { f.BitBtn2.Click(); });
    Form_Main->Btn_OpenCloseSmena.Click();
    EXPECT_EQ(host().modalLog(), (std::vector<std::string>{"TForm_NewSmena"}));

    ShowInList(AddShift(1));
    host().answerMessageBox(ui::IDCANCEL, kConfirmClose);
    Form_Main->Btn_OpenCloseSmena.Click();
    EXPECT_EQ(host().modalLog().size(), 1u);
    EXPECT_EQ(one("SELECT COUNT(*) FROM SMENA WHERE STATUS < 3"), "1");
}

}  // namespace
