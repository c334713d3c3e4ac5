// The shift totals, the export settings and the deferred payments worked the
// way a chief and a cashier work them: clicks on the buttons, rows, boxes and
// radio items of the windows on the Qt host.

#include <QRadioButton>
#include <QTableView>

#include "accounts/Unit_DLSetup.h"
#include "accounts/Unit_Export.h"
#include "accounts/Unit_FindLSSmena.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_LSSmena.h"
#include "accounts/Unit_SetupObmen.h"
#include "tests/orders/qt/order_window_qt.h"

namespace {

// Drives the windows with real clicks over a database that holds yesterday's closed shift beside
// the current one. The helpers find the Qt widget behind a form control and click at a point
// inside it. The checks compare what the window shows with what the tables hold afterwards.
class TotalsQt : public qttest::OrderWindowQt {
protected:
    // A closed shift of yesterday with one paid order, and a deferred order
    // of an account.
    void SetUp() override {
        OrderWindowQt::SetUp();
        db.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV,"
                " KOLVO_ZAKAZOV, SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES"
                " (GEN_ID(MY_GEN, 1), 11, CURRENT_DATE - 1, '09:00:00', " + std::to_string(admin) +
                ", 0, 0, 0, 0, 0, 0, 0, 0)");
        // The row just inserted took its key from the generator, so the highest KOD is its own.
        closed = one("SELECT MAX(KOD) FROM SMENA");
        db.exec("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP, DOP) VALUES (GEN_ID(MY_GEN, 1), 'Иванов', 0, "
                "'1', 0, 1, 'гость')");
        const std::string ls = one("SELECT MAX(KOD) FROM LS");
        // Each text holds shift, status, order number and account. The statement cuts it at the
        // first comma to put the person's key after the shift: with shift 7 and person 2, "7, 3,
        // 1, NULL" becomes 7, 2, 3, 1, NULL, which is the order of the column list.
        for (const std::string& row : {closed + ", 3, 1, NULL", closed + ", 2, 2, " + ls}) {
            db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_PERSON, STATUS, NUMBER_ZAKAZ, KOD_LS, INFO_ZAKAZ, DATE_OPEN,"
                    " TIME_OPEN, SUMMA, NEW_SUMMA) VALUES (GEN_ID(MY_GEN, 1), " + row.substr(0, row.find(',')) + ", " +
                    std::to_string(admin) + row.substr(row.find(',')) + ", 'Стол', CURRENT_DATE - 1, '12:00:00', 150,"
                    " 150)");
        }
        deferred = one("SELECT KOD FROM ZAKAZ WHERE STATUS = 2");
        db.exec("EXECUTE PROCEDURE UPDATE_ACTIVE_SMENA(" + closed + ")");
    }
    QTableView* view(ui::DataGrid& g) { return qobject_cast<QTableView*>(widget(g)); }
    // Clicks the middle of the row's first cell. visualRect gives viewport coordinates, so the
    // click goes to the viewport and not to the view, whose own origin takes in the headers. A
    // failed assert leaves only this helper.
    void clickRow(ui::DataGrid& g, int row) {
        QTableView* v = view(g);
        ASSERT_NE(v, nullptr);
        ASSERT_GT(v->model()->rowCount(), row);
        clickAt(v->viewport(), v->visualRect(v->model()->index(row, 0)).center(), g.Name());
    }
    // Compares captions without the & that marks a Qt shortcut key. The click lands 8 pixels from
    // the left edge at half height, near the round mark, since a button may be wider than the area
    // that reacts. An unknown caption fails the test without stopping it.
    void pick(ui::RadioGroup& g, const QString& item) {
        for (QRadioButton* r : widget(g)->findChildren<QRadioButton*>())
            if (r->text().remove(QLatin1Char('&')) == item) return clickAt(r, QPoint(8, r->height() / 2), item.toStdString());
        ADD_FAILURE() << g.Name() << " has no item " << item.toStdString();
    }
    std::string closed, deferred;
};

TEST_F(TotalsQt, AChiefLooksThroughTheShiftsAndSetsUpTheExchange) {
    TForm_Itogi& w = *Form_Itogi;
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Boss);
    openModal(Form_Main->BtnItogiS, w, [&] {
        shot(w, "Itogi");
        ASSERT_EQ(view(w.GridSmena)->model()->rowCount(), 2);
        // The closed shift comes first (yesterday); its orders are listed.
        EXPECT_EQ(w.QSmenaI.FieldByName("KOD").AsString(), closed);
        EXPECT_EQ(view(w.GridZakaz)->model()->rowCount(), 2);
        // Row 1 is the current shift, which has no orders, so the order list must become empty.
        clickRow(w.GridSmena, 1);
        ASSERT_TRUE(qttest::waitFor([&] { return w.QZakazI.Active(); }));
        EXPECT_EQ(view(w.GridZakaz)->model()->rowCount(), 0);
        clickRow(w.GridSmena, 0);
        // Active alone may still describe the empty list of the other shift, so the wait also asks
        // for the two orders.
        ASSERT_TRUE(qttest::waitFor([&] { return w.QZakazI.Active() && w.QZakazI.RecordCount() == 2; }));

        click(w.CB_DateExist);
        EXPECT_TRUE(w.GridZakaz.Columns()[2].Visible());
        // The ticked box is kept as a parameter, in exactly one row.
        EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'dateInTitogi'"), "1");

        openModal(w.BtnPrint, *Form_ItogiPrint, [&] { click(Form_ItogiPrint->BtnCancel); });

        TForm_SetupObmen& s = *Form_SetupObmen;
        openModal(w.Btn_Settnigs, s, [&] {
            shot(s, "SetupObmen");
            // The name box is hidden until the other program is picked, so the pick has to come
            // before the typing.
            EXPECT_FALSE(s.ED1.Visible());
            pick(s.RG1, QString::fromUtf8("Другая программа"));
            ASSERT_TRUE(s.ED1.Visible());
            click(s.ED1);
            qttest::typeText(widget(s.ED1), QString::fromUtf8("Склад"));
            click(s.Btn_Ok);
        });
        EXPECT_EQ(w.Label1.Caption(), "Передать итоги смены\r\nв \"Склад\"");

        TForm_Export& e = *Form_Export;
        openModal(w.BtnSend, e, [&] {
            shot(e, "Export");
            EXPECT_EQ(e.Edit1.Text().size(), 8u);
            openModal(e.BitBtn4, *Form_DLSetup, [&] {
                pick(Form_DLSetup->RadioGroup1, QString::fromUtf8("Средневзвешенные с учётом скидок"));
                click(Form_DLSetup->BitBtn1);
            });
            click(e.BitBtn2);
        });
        EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'DLCenaComp'"), "1");
        // The export window was opened and left by BitBtn2, and the shift still has the status 11
        // it was inserted with.
        EXPECT_EQ(one("SELECT STATUS FROM SMENA WHERE KOD = " + closed), "11");
        click(w.BtnExit);
    });
    EXPECT_EQ(one("SELECT STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'PrgAccounting'"), "Склад");
}

TEST_F(TotalsQt, ACashierFiltersTheDeferredPaymentsAndSettlesOne) {
    TForm_LSSmena& w = *Form_LSSmena;
    openModal(Form_Main->Btn_LS, w, [&] {
        shot(w, "LSSmena");
        ASSERT_EQ(view(w.GridLS)->model()->rowCount(), 1);
        EXPECT_EQ(w.M_Dop.Text(), "гость");
        TForm_FindLSSmena& f = *Form_FindLSSmena;
        openModal(w.BitBtn2, f, [&] {
            shot(f, "FindLSSmena");
            click(f.CB_AllNames);
            // The list has to be enabled by the box before a row of it can be clicked.
            ASSERT_TRUE(f.GridLS.Enabled());
            clickRow(f.GridLS, 0);
            click(f.BitBtn1);
        });
        // The filter names the account that owns the deferred order, so its row stays.
        ASSERT_EQ(view(w.GridLS)->model()->rowCount(), 1);
        // Both boxes come up inside the click: the question, then the news
        // that the list is empty; the second answer waits for the first.
        std::string question, none;
        // Both answers are prepared before the click, because the click returns only when the
        // boxes are gone. The filled question text is the signal that the first box was answered.
        answerNextBox(question);
        when([&] { return !question.empty(); }, [&] { answerNextBox(none); }, "the question");
        click(w.BtnClose);
        // rfind at position 0 tests only the beginning of the question, so the text after it may
        // vary.
        EXPECT_EQ(question.rfind("Вы уверены что хотите закрыть отложенный платёж", 0), 0u) << question;
        EXPECT_EQ(none, "Нет отложенных платежей !!!");
        EXPECT_FALSE(w.BtnClose.Enabled());
        click(w.BtnExit);
    });
    EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + deferred), "4");
    // The order was opened in yesterday's shift but is settled in the current one, and that is the
    // shift recorded as closing it.
    EXPECT_EQ(one("SELECT KOD_SMENA_CLOSE FROM ZAKAZ WHERE KOD = " + deferred), std::to_string(shift));
}

}  // namespace
