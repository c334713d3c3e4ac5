// The print-job viewer on the Qt host offscreen, opened from the print
// settings by a click: its columns, one job deleted and the queue cleared,
// each after its confirmation (a cancelled one deletes nothing), and the
// print server's timers paused while it shows.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>

#include "core/Unit_Base.h"
#include "core/ShiftRules.h"
#include "printing/Unit_PrintTurn.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/qt/order_window_qt.h"

namespace {

class PrintTurnQt : public qttest::OrderWindowQt {
protected:
    // Clicks the button of the next message box and keeps its text and caption.
    void answerBox(QMessageBox::StandardButton button, std::string& text, std::string& caption) {
        when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
             [button, &text, &caption] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 text = box->text().toStdString();
                 caption = box->windowTitle().toStdString();
                 if (QAbstractButton* b = box->button(button)) QTest::mouseClick(b, Qt::LeftButton);
             },
             "a message box");
    }
    int jobs() { return std::stoi(one("SELECT COUNT(*) FROM ACTIONS_TURN")); }
};

TEST_F(PrintTurnQt, ColumnsAndBothDeletionsWithTheirConfirmations) {
    db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, TIME_OPEN) "
            "VALUES (GEN_ID(MY_GEN, 1), " + std::to_string(shift) + ", " + std::to_string(admin) +
            ", 3, 12, 'Стол 4', CURRENT_DATE, CURRENT_TIME)");
    const std::string order = one("SELECT MAX(KOD) FROM ZAKAZ");
    for (const char* kind : {"20", "10", "77"})
        db.exec(std::string("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, ") +
                kind + ", " + order + ", " + std::to_string(admin) + ")");
    DataReady = false;
    Form_VariantsPrint->RG_KS.ItemIndex(2);
    DataReady = true;
    Form_Base->ArmPrintServer(true);
    Form_VariantsPrint->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(*Form_VariantsPrint), 5000));

    TForm_PrintTurn& v = *Form_PrintTurn;
    openModal(Form_VariantsPrint->BtnClearTurn, v, [&] {
        EXPECT_FALSE(Form_Base->Timer_Start.Enabled());
        EXPECT_FALSE(Form_Base->TimerClearTurn.Enabled());
        auto* grid = qobject_cast<QTableView*>(widget(v.Grid1));
        ASSERT_NE(grid, nullptr);
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles, (QStringList{"Заказ №", "Обслуживает", "Операция", "Минут в очереди"}));
        ASSERT_EQ(grid->model()->rowCount(), 3);
        QStringList kinds;
        for (int r = 0; r < 3; ++r) kinds << grid->model()->index(r, 2).data().toString();
        EXPECT_EQ(kinds, (QStringList{"Кассовый чек", "Бланк заказа", "???"}));
        EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QString("12"));
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QString("Администратор"));
        shot(v, "print_turn");

        std::string text, caption;
        answerBox(QMessageBox::Cancel, text, caption);
        click(v.BitBtn1);
        EXPECT_EQ(text, "Вы действительно хотите удалить это задание из очереди ?");
        EXPECT_EQ(caption, "Удаление");
        EXPECT_EQ(jobs(), 3);

        // The receipt job (the first row) deleted: named in the log.
        answerBox(QMessageBox::Ok, text, caption);
        click(v.BitBtn1);
        EXPECT_EQ(jobs(), 2);
        EXPECT_EQ(one("SELECT COUNT(*) FROM ACTIONS_TURN WHERE KOD_ACTION = 20"), "0");
        EXPECT_EQ(one("SELECT TEXT FROM MY_LOG WHERE KOD = (SELECT MAX(KOD) FROM MY_LOG)"),
                  core::shift_rules::LostReceiptText(std::stoll(order), "12"));
        EXPECT_EQ(grid->model()->rowCount(), 2);

        answerBox(QMessageBox::Cancel, text, caption);
        click(v.BitBtn2);
        EXPECT_EQ(text, "Вы действительно хотите очистить очередь печати ?");
        EXPECT_EQ(caption, "Очистка очереди печати");
        EXPECT_EQ(jobs(), 2);
        answerBox(QMessageBox::Ok, text, caption);
        click(v.BitBtn2);
        EXPECT_EQ(jobs(), 0);
        EXPECT_EQ(grid->model()->rowCount(), 0);
        click(v.BitBtn3);
    });
    EXPECT_EQ(v.ModalResult(), ui::mrOk);
    // Closed in server mode: the server goes on.
    EXPECT_TRUE(Form_Base->Timer_Start.Enabled());
    EXPECT_TRUE(Form_Base->TimerClearTurn.Enabled());
    Form_VariantsPrint->Hide();
}

}  // namespace
