// The shift rules on the database objects they are given, without a window:
// emptying the print queue keeps a trace of every fiscal receipt it drops.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/RecordWriter.h"
#include "core/ShiftRules.h"
#include "tests/support/temp_database.h"
#include "tests/support/write_context.h"

namespace {

class ShiftRulesOnTheirOwn : public ::testing::Test {
protected:
    test::TempDatabase t;
    test::WriteObjects objects{t};
    db::Transaction& write = objects.write;
    const WriteContext& ctx = objects.ctx;
};

TEST_F(ShiftRulesOnTheirOwn, EmptyingThePrintQueueLogsEveryReceiptItDrops) {
    t.exec("DELETE FROM ACTIONS_TURN");
    t.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, KOD_LS)"
           " VALUES (501, 0, 0, 1, 1, 17, 'Стол 1', 0)");
    // A waiting receipt of order 501, one of an order gone since, a receipt
    // already printed (status 0) and a kitchen ticket (another action).
    t.exec("INSERT INTO ACTIONS_TURN (KOD, STATUS, KOD_ACTION, KOD_ZAKAZ) VALUES (1, 1, 20, 501)");
    t.exec("INSERT INTO ACTIONS_TURN (KOD, STATUS, KOD_ACTION, KOD_ZAKAZ) VALUES (2, 2, 20, 999)");
    t.exec("INSERT INTO ACTIONS_TURN (KOD, STATUS, KOD_ACTION, KOD_ZAKAZ) VALUES (3, 0, 20, 501)");
    t.exec("INSERT INTO ACTIONS_TURN (KOD, STATUS, KOD_ACTION, KOD_ZAKAZ) VALUES (4, 1, 10, 501)");
    const std::string mark = t.rows("SELECT COALESCE(MAX(KOD), 0) FROM MY_LOG").at(0).at(0);

    core::writer::StartWrite(write);
    core::shift_rules::EmptyPrintQueue(ctx, "Новая смена");
    // Nothing is committed by the rule: the caller's unit decides.
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM ACTIONS_TURN"), (test::Rows{{"4"}}));
    write.Commit();

    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM ACTIONS_TURN"), (test::Rows{{"0"}}));
    EXPECT_EQ(t.rows("SELECT ARM, TEXT FROM MY_LOG WHERE KOD > " + mark + " ORDER BY KOD"),
              (test::Rows{{"Новая смена", core::shift_rules::LostReceiptText(501, "17")},
                          {"Новая смена", core::shift_rules::LostReceiptText(999, "")}}));
    EXPECT_EQ(core::shift_rules::LostReceiptText(999, ""),
              "Из очереди печати удалён не выданный фискальный чек заказа № ? (код заказа 999). "
              "Зарегистрируйте чек вручную");
}

}  // namespace
