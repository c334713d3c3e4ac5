// Closing a shift from the chief's sheet, and the rollover of the orders sheet.

#include "core/Attachments.h"
#include "core/Globals.h"
#include "core/KitchenDue.h"
#include "core/ShiftCloseBlocks.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_NewSmena.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/core/shifts/shift_close_fixture.h"

namespace {

using test::kConfirmClose;
using test::kOpenOrdersText;

class ShiftClosing : public test::ShiftCloseTest {};

TEST_F(ShiftClosing, AnOpenOrderBlocksTheCloseOrdersOfOtherStatusesDoNot) {
    const std::int64_t kod = OpenShiftInList();
    for (int status : {2, 3, 4}) AddOrder(kod, status, status);
    const std::int64_t open = AddOrder(kod, 1, 5);
    // The other open one's receipt was begun on a workstation that died.
    const std::int64_t marked = AddOrder(kod, 1, 6);
    exec("INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME, START_TIME) VALUES (" +
         std::to_string(marked) + ", 'm2', 'kassa-2 /opt/vorlanto/', CURRENT_TIMESTAMP)");

    // The refusal names the orders, and where a receipt is unfinished; the
    // chief is offered to settle it, and declines.
    const std::string refusal = std::string(kOpenOrdersText) +
                                "\n\nЗаказ № 5\nЗаказ № 6: чек начат на рабочем месте «kassa-2 /opt/vorlanto/» и не "
                                "завершён\n\n" + test::kMarkAdvice + "\n\nРазобрать незавершённые чеки сейчас?";
    host().answerMessageBox(ui::IDNO, refusal);
    Form_Main->BtnCloseS.Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{refusal}));
    EXPECT_EQ(StatusOf(kod), "1");
    EXPECT_FALSE(ShiftCloseDone);

    exec("UPDATE ZAKAZ SET STATUS = 3 WHERE KOD IN (" + std::to_string(open) + ", " + std::to_string(marked) + ")");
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
    RecordAttachments();
    EXPECT_EQ(Statistics(), (test::Rows{{"PK_SMENA", "not measured"},
                                        {"PK_ZAKAZ", "not measured"},
                                        {"ZAKAZ_KOD_SMENA", "not measured"},
                                        {"ZAKAZ_KOD_SMENA_CLOSE", "not measured"}}));
    const core::schema::AsideRefresh refresh = CloseAndWaitForTheRefresh(kod);
    EXPECT_EQ(refresh.failed, std::vector<std::string>{});
    EXPECT_EQ(Statistics(), (test::Rows{{"PK_SMENA", "measured"},
                                        {"PK_ZAKAZ", "measured"},
                                        {"ZAKAZ_KOD_SMENA", "measured"},
                                        {"ZAKAZ_KOD_SMENA_CLOSE", "measured"}}));
    EXPECT_EQ(AttachmentsBesidesTheProgram(), 1);
}

// Another workstation altering an index holds its row of the system tables
// until it commits: the close goes through, and the refresh after it waits
// for nothing either; it measures the others and names the held one, which
// the next close measures.
TEST_F(ShiftClosing, AnIndexHeldByAnotherAttachmentStopsNeitherTheCloseNorTheRefresh) {
    for (const char* hold : {"SET STATISTICS INDEX ZAKAZ_KOD_SMENA", "COMMENT ON INDEX ZAKAZ_KOD_SMENA IS 'a note'",
                             "ALTER INDEX ZAKAZ_KOD_SMENA INACTIVE"}) {
        SCOPED_TRACE(hold);
        exec("DELETE FROM SMENA");
        const std::int64_t kod = OpenShiftInList();
        for (int n = 1; n <= 4; ++n) AddOrder(kod, 3, n);
        HeldElsewhere held(database(), hold);
        const core::schema::AsideRefresh refresh = CloseAndWaitForTheRefresh(kod);
        ASSERT_EQ(refresh.failed.size(), 1u);
        EXPECT_EQ(refresh.failed[0].rfind("ZAKAZ_KOD_SMENA: ", 0), 0u) << refresh.failed[0];
    }
}

// Paid orders whose dishes the kitchen never got (their program died before
// the tickets, or a section printer failed) stop nothing: the guests have
// paid. The shift sheet names them, and the close's question does before it
// asks; an order another running program is sending now is not named.
TEST_F(ShiftClosing, PaidOrdersTheKitchenNeverGotAreNamedOnTheSheetAndInTheQuestionAndStopNothing) {
    const std::int64_t kod = OpenShiftInList();
    const std::int64_t twelve = AddOrder(kod, 3, 12), seven = AddOrder(kod, 3, 7), settled = AddOrder(kod, 4, 9),
                       sending = AddOrder(kod, 3, 30);
    std::unique_ptr<db::Database> other = database().attach();
    const std::int64_t running = core::attachment::Current(*other);
    auto owe = [&](std::int64_t order, const std::string& attachment) {
        exec("INSERT INTO KITCHEN_DUE (KOD_ZAKAZ, ATTACHMENT_ID, DUE_TIME) VALUES (" + std::to_string(order) + ", " +
             attachment + ", CURRENT_TIMESTAMP)");
    };
    owe(twelve, "NULL");                               // a printer failed
    owe(seven, std::to_string(running + 1000));       // its program died
    owe(settled, "NULL");
    owe(sending, std::to_string(running));            // being sent elsewhere now

    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
    EXPECT_EQ(Form_Main->L_KitchenOwed.Caption(), "Кухня не получила блюда оплаченных заказов № 7, 9, 12");

    const std::string question =
        "Кухня не получила блюда оплаченных заказов:\n\nЗаказ № 7\nЗаказ № 9\nЗаказ № 12\n\nПроверьте принтеры "
        "секций: пока смена открыта, эти блюда программа отправит на кухню при следующем запуске; после закрытия "
        "смены она их не отправит.\n\nПодтвердите закрытие смены !";
    EXPECT_EQ(Form_Main->L_KitchenOwed.Hint() + "\n\n" + kConfirmClose, question);
    host().clearMessageBoxes();
    host().answerMessageBox(ui::IDOK, question);
    Form_Main->BtnCloseS.Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{question}));
    EXPECT_EQ(StatusOf(kod), "11");
    EXPECT_TRUE(ShiftCloseDone);
    // What is owed is settled as not sent, one audit line an order; the order
    // being sent elsewhere is left to its sender.
    EXPECT_EQ(rows("SELECT KOD_ZAKAZ FROM KITCHEN_DUE"), (test::Rows{{std::to_string(sending)}}));
    EXPECT_EQ(rows("SELECT TEXT FROM MY_LOG WHERE ARM = 'Секции' ORDER BY TEXT"),
              (test::Rows{{core::kitchen_due::NotSentText(12)}, {core::kitchen_due::NotSentText(7)},
                          {core::kitchen_due::NotSentText(9)}}));
    EXPECT_EQ(core::kitchen_due::NotSentText(7),
              "Кухня не получила блюда заказа № 7: смена заказа закрыта, программа их на кухню не отправит");

    // Once nothing is owed the sheet says nothing and the question is the usual one.
    exec("DELETE FROM KITCHEN_DUE");
    const std::int64_t next = AddShift(1, "2024-03-11");
    ShowInList(next);
    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
    EXPECT_EQ(Form_Main->L_KitchenOwed.Caption(), "");
    CloseGoesThrough(next);
}

TEST(KitchenOwedText, ListsWhatFitsThenHowManyMore) {
    std::vector<std::int64_t> numbers;
    for (int n = 1; n <= 23; ++n) numbers.push_back(n);
    const std::string text = core::shift_rules::KitchenOwedText(numbers);
    std::string listed;
    for (int n = 1; n <= 21; ++n) listed += "\nЗаказ № " + std::to_string(n);
    EXPECT_EQ(text, "Кухня не получила блюда оплаченных заказов:\n" + listed +
                        "\nи ещё 2\n\nПроверьте принтеры секций: пока смена открыта, эти блюда программа "
                        "отправит на кухню при следующем запуске; после закрытия смены она их не отправит.");
    EXPECT_EQ(core::shift_rules::KitchenOwedText({}), "");
    EXPECT_EQ(core::shift_rules::KitchenOwedLine({}), "");
    EXPECT_EQ(core::shift_rules::KitchenOwedLine({41}), "Кухня не получила блюда оплаченных заказов № 41");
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

    EXPECT_EQ(Messages(), (std::vector<std::string>{kConfirmClose, std::string(kOpenOrdersText) + "\n\nЗаказ № 1"}));
    EXPECT_EQ(StatusOf(kod), "1");
    EXPECT_FALSE(ShiftCloseDone);
    EXPECT_TRUE(NewLogLines().empty());
}

// A receipt job of this shift's orders stops the close (test_shift_close_receipts.cpp);
// one of an earlier shift's order, left in the queue, is dropped and named.
TEST_F(ShiftClosing, EmptiesThePrintQueueNamingUnprintedReceiptsBeforeTheCloseLine) {
    const std::int64_t earlier = AddShift(11, "2024-03-09");
    const std::int64_t kod = OpenShiftInList();
    const std::int64_t order = AddOrder(earlier, 3, 12);
    exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 20, " + std::to_string(order) +
         ", 0)");
    exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 30, " +
         std::to_string(AddOrder(kod, 3, 13)) + ", 0)");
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
