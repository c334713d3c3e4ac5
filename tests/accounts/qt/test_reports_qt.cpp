// The report dialogs worked by mouse on the Qt host offscreen: the shift
// report narrowed to an account chosen in its list and printed, the dish
// choice of the per-dish statistics, and the account statistics with its
// grouping choice cancelled and then printed for all accounts.

#include <QRadioButton>
#include <QTableView>

#include <filesystem>

#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_PrintLS.h"
#include "accounts/Unit_SelectLS.h"
#include "accounts/Unit_StatisticB.h"
#include "accounts/Unit_Vib.h"
#include "platform/office/classes.h"
#include "platform/print/printer.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/qt/order_window_qt.h"
#include "tests/support/pdf_text.h"

namespace {

namespace fs = std::filesystem;

// Runs the report dialogs against one account with one paid order, and checks what comes out in a
// PDF file or in the journal of a fake office. SetUp stores the data and selects a PDF printer;
// each test picks the output through Form_VariantsPrint, registers its clicks with whenModal and
// only then calls ShowModal, which returns once those clicks have closed the dialog. The output is
// read after that. Pick and ClickRow do the mouse work on radio buttons and grid rows.
class ReportsQt : public qttest::OrderWindowQt {
protected:
    fs::path pdf = fs::temp_directory_path() / ("reports-qt-" + std::to_string(::getpid()) + ".pdf");
    void SetUp() override {
        // Comes first because the inserts below use the database, shift and admin that the base
        // class provides.
        OrderWindowQt::SetUp();
        db.exec("INSERT INTO LS (KOD, FIO, SUMMA, STATUS, PERCENT, TIP, TIP_SKIDKI, USE_NAC) VALUES "
                "(GEN_ID(MY_GEN, 1), 'Сидоров', 0, '1', 0, 1, 1, 'N')");
        const std::string ls = one("SELECT MAX(KOD) FROM LS");
        db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_SMENA_CLOSE, KOD_PERSON, STATUS, NUMBER_ZAKAZ, DATE_OPEN,"
                " TIME_OPEN, DATE_CLOSE, TIME_CLOSE, KOD_LS, SUMMA, NEW_SUMMA) VALUES (GEN_ID(MY_GEN, 1), " +
                std::to_string(shift) + ", " + std::to_string(shift) + ", " + std::to_string(admin) +
                ", 3, 1, CURRENT_DATE, '12:00:00', CURRENT_DATE, '12:30:00', " + ls + ", 240, 240)");
        // Attached to the order just inserted, found by its highest key. Two portions at 120 make
        // the 240 stored as the order's sum.
        db.exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO_MEROV, NAME_BLUDO, NAME_GROUP, NAME_PARTNER, PERCENT,"
                " ENABLE_PERCENT, CENA, KOLVO) VALUES ((SELECT MAX(KOD) FROM ZAKAZ), 0, 'Борщ', 'Горячее', 'Кухня',"
                " 0, 0, 120, 2)");
        // Closed and opened again so that the dataset is read anew after the inserts.
        Form_Base->QSmenaOpen.Close();
        Form_Base->QSmenaOpen.Open();
        print::add_pdf_printer("Отчёты", pdf);
        print::select_printer("Отчёты");
    }
    void TearDown() override {
        // The selection is dropped before the printer it refers to is removed.
        print::set_printer(nullptr);
        print::remove_pdf_printer("Отчёты");
        fs::remove(pdf);
    }
    // Records the failure itself and returns null, so that Pick stops instead of clicking on
    // nothing.
    QRadioButton* Item(ui::RadioGroup& g, const char* text) {
        for (QRadioButton* b : widget(g)->findChildren<QRadioButton*>())
            if (b->text() == QString::fromUtf8(text)) return b;
        ADD_FAILURE() << "no item " << text;
        return nullptr;
    }
    void Pick(ui::RadioGroup& g, const char* text) {
        QRadioButton* b = Item(g, text);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(8, b->height() / 2));
    }
    void ClickRow(const ui::DataGrid& g, int row) {
        auto* grid = qobject_cast<QTableView*>(widget(g));
        ASSERT_NE(grid, nullptr);
        // The grid may fill only after its window shows, so this waits until the row exists: row 0
        // needs a count of at least 1.
        ASSERT_TRUE(qttest::waitFor([&] { return grid->model()->rowCount() > row; }));
        clickAt(grid->viewport(), grid->visualRect(grid->model()->index(row, 0)).center(), g.Name());
    }
};

TEST_F(ReportsQt, ShiftTotalsOfAnAccountAndTheDishChoice) {
    TForm_ItogiPrint& d = *Form_ItogiPrint;
    // Index 1 sends the report to the selected printer, here the PDF file; index 0, set further
    // down, sends it to the office.
    Form_VariantsPrint->RadioGroup1.ItemIndex(1);
    whenModal(d, [&] {
        Pick(d.RadioGroup1, "Данные за все смены.");
        EXPECT_TRUE(d.Start_Date.Enabled());
        // On its mark: a check box takes clicks on its mark and text only.
        QTest::mouseClick(widget(d.CB_LS), Qt::LeftButton, Qt::NoModifier, QPoint(8, widget(d.CB_LS)->height() / 2));
        ASSERT_TRUE(d.CB_LS.Checked());
        openModal(d.BtnOK, *Form_SelectLS, [&] {
            ClickRow(Form_SelectLS->Grid1, 0);
            click(Form_SelectLS->BitBtn1);
        });
    });
    d.ShowModal();
    EXPECT_EQ(d.ModalResult(), ui::mrOk);
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("Итоги смен за период с"), std::string::npos) << text;
    EXPECT_NE(text.find("Борщ"), std::string::npos) << text;

    // In place before the second report is made, so the office calls land in its journal and no
    // real office is needed.
    office::FakeOffice fake;
    Form_VariantsPrint->RadioGroup1.ItemIndex(0);
    TForm_StatisticB& s = *Form_StatisticB;
    whenModal(d, [&] {
        Pick(d.RadioGroup2, "Статистика блюд");
        EXPECT_FALSE(d.CB_LS.Enabled());
        openModal(d.BtnOK, s, [&] {
            // The only dish sold is row 0; adding it must put its name and a line end into the
            // memo before the choice is confirmed.
            ClickRow(s.GridB, 0);
            click(s.BtnAdd);
            EXPECT_EQ(s.Memo1.Text(), "Борщ\r\n");
            click(s.BtnOk);
        });
    });
    d.ShowModal();
    bool sheet = false;
    // Looks through the whole journal, so the sheet's naming may come at any point among the
    // calls.
    for (const std::string& e : fake.journal()) sheet = sheet || e == "Worksheet.Name := \"Статистика блюда\"";
    EXPECT_TRUE(sheet);
}

TEST_F(ReportsQt, AccountStatisticsGroupingCancelledThenAllAccountsPrinted) {
    Form_Base->QLS.Close();
    Form_Base->QLS.Open();
    TForm_PrintLS& p = *Form_PrintLS;
    Form_VariantsPrint->RadioGroup1.ItemIndex(1);
    whenModal(p, [&] {
        Pick(p.RadioGroup1, "Все, с разделением по партнёрам");
        // Cancelling the grouping choice must leave the statistics dialog open, so a second choice
        // can be made and printed in the same modal run.
        openModal(p.BtnOK, *Form_Vib, [&] { click(Form_Vib->BitBtn2); });
        EXPECT_TRUE(p.modal());
        Pick(p.RadioGroup1, "Данные за все Л/Сч.");
        click(p.BtnOK);
    });
    p.ShowModal();
    EXPECT_EQ(p.ModalResult(), ui::mrOk);
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("Статистический анализ по всем Л/Сч."), std::string::npos) << text;
    EXPECT_NE(text.find("Сидоров"), std::string::npos) << text;
}

}  // namespace
