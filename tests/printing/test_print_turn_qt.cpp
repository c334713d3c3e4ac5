// The print-job viewer on the Qt host offscreen, opened from the print
// settings by a click: its columns, one job deleted and the queue cleared,
// each after its confirmation (a cancelled one deletes nothing), and the
// print server's timers paused while it shows; the jobs print servers took
// and did not finish listed with their server and time, one settled by
// clicks and one whose server is in it refused.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>

#include "core/Unit_Base.h"
#include "core/ShiftRules.h"
#include "printing/PrintServer.h"
#include "printing/Unit_PrintTurn.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/qt/order_window_qt.h"

namespace {

// Drives the viewer with real mouse clicks and checks each step twice, in the grid and in the
// tables ACTIONS_TURN (waiting jobs) and ACTIONS_TAKEN (jobs a server took). Tests insert orders
// and jobs by SQL first, then open the viewer from the print settings window. A click that raises
// a modal box does not return until the box is closed, so the answer is always arranged before the
// click. The checks inside the viewer run in the callback given to openModal, which ends by
// clicking the close button. The order window fixture supplies the database, the shift and the
// administrator the rows refer to.
class PrintTurnQt : public qttest::OrderWindowQt {
protected:
    // Clicks the button of the next message box and keeps its text and caption.
    void answerBox(QMessageBox::StandardButton button, std::string& text, std::string& caption) {
        // The box is recognised only by being the active modal message box, so any such box that
        // comes next gets this answer. The two strings are captured by reference and filled later,
        // when the box appears; they must outlive it.
        when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
             [button, &text, &caption] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 text = box->text().toStdString();
                 caption = box->windowTitle().toStdString();
                 // A box without the requested button is not clicked.
                 if (QAbstractButton* b = box->button(button)) QTest::mouseClick(b, Qt::LeftButton);
             },
             "a message box");
    }
    int jobs() { return std::stoi(one("SELECT COUNT(*) FROM ACTIONS_TURN")); }
    int taken() { return std::stoi(one("SELECT COUNT(*) FROM ACTIONS_TAKEN")); }
    std::string addOrder(int number) {
        db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN, TIME_OPEN) "
                "VALUES (GEN_ID(MY_GEN, 1), " + std::to_string(shift) + ", " + std::to_string(admin) +
                ", 3, " + std::to_string(number) + ", 'Стол 4', CURRENT_DATE, CURRENT_TIME)");
        // The key comes from a generator that counts up, so the highest KOD is the order just
        // inserted. Callers need this key for KOD_ZAKAZ, while the grid shows the order number
        // instead.
        return one("SELECT MAX(KOD) FROM ZAKAZ");
    }
    // Every cell of the grid as the user sees it.
    static std::vector<QStringList> cells(QTableView* grid) {
        std::vector<QStringList> out;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->model()->columnCount(); ++c) row << grid->model()->index(r, c).data().toString();
            out.push_back(row);
        }
        return out;
    }
    void selectRow(QTableView* grid, int row) {
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the grid widget itself.
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

TEST_F(PrintTurnQt, ColumnsAndBothDeletionsWithTheirConfirmations) {
    const std::string order = addOrder(12);
    for (const char* kind : {"20", "10", "77"})
        db.exec(std::string("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, ") +
                kind + ", " + order + ", " + std::to_string(admin) + ")");
    // The server state is set up by hand: mode 2 is selected with DataReady lowered, then
    // ArmPrintServer starts the timers. If they were not running, the check that the viewer pauses
    // them would pass without proving anything.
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
        EXPECT_EQ(titles, (QStringList{"Заказ №", "Обслуживает", "Операция", "Минут в очереди", "Сервер печати",
                                       "Взято сервером"}));
        // An ASSERT, because the lines below index three rows.
        ASSERT_EQ(grid->model()->rowCount(), 3);
        QStringList kinds;
        for (int r = 0; r < 3; ++r) kinds << grid->model()->index(r, 2).data().toString();
        EXPECT_EQ(kinds, (QStringList{"Кассовый чек", "Бланк заказа", "???"}));
        EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QString("12"));
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QString("Администратор"));
        shot(v, "print_turn");

        std::string text, caption;
        // Cancel is tried before Ok, so the count of 3 shows that the question alone deletes
        // nothing. The same pair is repeated for clearing the queue.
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
        // The newest log row has the highest KOD. The expected text is built from both the order's
        // key and its number, 12.
        EXPECT_EQ(one("SELECT TEXT FROM MY_LOG WHERE KOD = (SELECT MAX(KOD) FROM MY_LOG)"),
                  core::shift_rules::LostReceiptText(std::stoll(order), "12"));
        // The grid must drop the row while the viewer is still open.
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
    // openModal has returned, so the viewer is closed and its result can be read.
    EXPECT_EQ(v.ModalResult(), ui::mrOk);
    // Closed in server mode: the server goes on.
    EXPECT_TRUE(Form_Base->Timer_Start.Enabled());
    EXPECT_TRUE(Form_Base->TimerClearTurn.Enabled());
    Form_VariantsPrint->Hide();
}

TEST_F(PrintTurnQt, TakenJobsAreListedWithTheirServerAndSettledByClicksUnlessTheirServerIsInThem) {
    namespace ps = printing::printserver;
    const std::string order = addOrder(14), other = addOrder(15);
    db.exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 10, " + other + ", " +
            std::to_string(admin) + ")");
    // The keys 9701 and 9702 are fixed so that the hold and the final check can name them.
    // PRINT_SERVER and SERVER_NAME differ on purpose, as the grid and the messages show the
    // second.
    db.exec("INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER, SERVER_NAME, TAKEN_TIME) "
            "VALUES (9701, 20, " + order + ", " + std::to_string(admin) +
            ", 'ab12 /opt/касса/', 'касса-1 /opt/касса/', '2026-12-18 21:05:00')");
    db.exec("INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER, SERVER_NAME, TAKEN_TIME) "
            "VALUES (9702, 30, " + other + ", " + std::to_string(admin) +
            ", 'cd34 /opt/бар/', 'бар /opt/бар/', '2026-12-18 21:07:30')");
    // The second job's server is in it: its row held as that server holds it.
    ASSERT_TRUE(ps::HoldTaken(Form_Base->TransactionTaken, Form_Base->QWTaken, 9702));
    Form_VariantsPrint->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget(*Form_VariantsPrint), 5000));

    TForm_PrintTurn& v = *Form_PrintTurn;
    openModal(Form_VariantsPrint->BtnClearTurn, v, [&] {
        auto* grid = qobject_cast<QTableView*>(widget(v.Grid1));
        ASSERT_NE(grid, nullptr);
        // The waiting job comes first, then the taken ones. Minutes are filled only for the
        // waiting job, server and time only for the taken ones, and seconds are cut: 21:07:30
        // shows as 21:07.
        EXPECT_EQ(cells(grid), (std::vector<QStringList>{
                                   {"15", "Администратор", "Бланк заказа", "0", "", ""},
                                   {"14", "Администратор", "Кассовый чек", "", "касса-1 /opt/касса/", "18.12.2026 21:05"},
                                   {"15", "Администратор", "Печать секций", "", "бар /opt/бар/", "18.12.2026 21:07"}}));
        shot(v, "print_turn_taken");

        // Its server in it: refused with the server named, nothing changes.
        std::string text, caption;
        selectRow(grid, 2);
        std::string refusal;
        // One click brings two boxes in turn, and both answers must be waiting before it. This one
        // confirms the question.
        answerBox(QMessageBox::Ok, text, caption);
        when([] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 // Tells the second box from the first by its text; without this test the watcher
                 // could fire on the question and record it as the refusal.
                 return box && box->text() != "Вы действительно хотите удалить это задание из очереди ?";
             },
             [&] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 refusal = box->text().toStdString();
                 if (QAbstractButton* b = box->button(QMessageBox::Ok)) QTest::mouseClick(b, Qt::LeftButton);
             },
             "the refusal");
        click(v.BitBtn1);
        EXPECT_EQ(text, "Вы действительно хотите удалить это задание из очереди ?");
        EXPECT_EQ(refusal, ps::RunningJobText("бар /opt/бар/"));
        // Both taken rows are still there, so row 1 below is still job 9701.
        EXPECT_EQ(taken(), 2);

        // The receipt job of a server that is gone: settled, its order named.
        selectRow(grid, 1);
        answerBox(QMessageBox::Ok, text, caption);
        click(v.BitBtn1);
        // The query returns a single value: job 9701 is gone and the held one remains.
        EXPECT_EQ(one("SELECT KOD FROM ACTIONS_TAKEN"), "9702");
        EXPECT_EQ(one("SELECT TEXT FROM MY_LOG WHERE KOD = (SELECT MAX(KOD) FROM MY_LOG)"),
                  ps::SettledJobText(20, std::stoll(order), "14", "касса-1 /opt/касса/"));
        // What is left is the waiting job and the held one.
        EXPECT_EQ(cells(grid).size(), 2u);
        click(v.BitBtn3);
    });
    // Ends the hold on job 9702, which had to last through both attempts above.
    Form_Base->TransactionTaken.Rollback();
    Form_VariantsPrint->Hide();
}

}  // namespace
