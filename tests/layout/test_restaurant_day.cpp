// A restaurant's day through the real windows on the Qt host offscreen, a
// kitchen beside the hall: table names switched on and listed, a waiter's
// two orders for two tables (one table typed into the new-order dialog, one
// picked from its list), kitchen tickets for section 1 on a serial printer
// (a pseudo-terminal) and for section 2 on a PDF printer through the
// kitchen template (by "Секции", and after a restart of the program by the
// close of the next order), the pre-bill and the reports printed directly
// on a PDF printer and read back, the change, the receipt, X and Z. Each step
// checks what the windows show (grid cells, labels) as well as what the
// database, the printers and the register's journal hold.

#include <QTableView>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "core/Unit_Names.h"
#include "core/Unit_NewSmena.h"
#include "core/Unit_Person.h"
#include "core/Unit_Vhod.h"
#include "orders/Unit_Bludo.h"
#include "orders/Unit_Itog.h"
#include "orders/Unit_Menu.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"
#include "platform/office/classes.h"
#include "platform/print/printer.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/TemplateEngine.h"
#include "printing/Unit_COMport.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/kitchen/kitchen_template.h"
#include "tests/layout/day_steps.h"
#include "tests/platform/office/office_test_support.h"
#include "tests/platform/serial/test_support.h"
#include "tests/support/pdf_text.h"
#include "tests/support/pdf_words.h"

namespace {

namespace fs = std::filesystem;

const auto* const kOffice = ::testing::AddGlobalTestEnvironment(new office_test::LibreOfficeEnvironment);

// Section 1's serial printer: a pseudo-terminal, known to the program as
// port com7 before it starts, as a workstation's own port is.
struct KitchenPort {
    KitchenPort() { ::setenv("VORLANTO_COM7", pty.slave().c_str(), 1); }
    ~KitchenPort() { ::unsetenv("VORLANTO_COM7"); }
    PtyPair pty;
};

class RestaurantDay : protected KitchenPort, public qtday::DayTest {
protected:
    RestaurantDay() : DayTest("restaurant-day") {
        office::register_office_classes();
        print::add_pdf_printer("Счета", dir.file("счета"));
        print::add_pdf_printer("Кухня 2", dir.file("кухня"));
        fs::create_directories(dir.file("счета"));
        fs::create_directories(dir.file("кухня"));
    }
    ~RestaurantDay() override {
        print::set_printer(nullptr);
        print::remove_pdf_printer("Счета");
        print::remove_pdf_printer("Кухня 2");
    }

    // Every cell the grid's view shows, row by row.
    std::vector<std::vector<std::string>> cells(ui::DataGrid& g) {
        std::vector<std::vector<std::string>> out;
        auto* view = qobject_cast<QTableView*>(widget(g));
        if (!view) {
            ADD_FAILURE() << g.Name() << " shows no table";
            return out;
        }
        QApplication::processEvents();
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            out.emplace_back();
            for (int c = 0; c < view->model()->columnCount(); ++c)
                out.back().push_back(view->model()->index(r, c).data().toString().toStdString());
        }
        return out;
    }
    // The order window's grid shows each line of the order: a row with the
    // dish's name and its quantity as the database holds them.
    void expectOrderGridShowsItsLines() {
        const test::Rows lines = program_->db.rows(
            "SELECT S.NAME_BLUDO, S.KOLVO FROM ZAKAZ_STR S WHERE S.KOD_ZAKAZ = " +
            std::to_string(Form_Base->QZakaz.FieldByName("KOD").AsInt64()) + " ORDER BY S.KOD");
        const auto shown = cells(Form_Zakaz->GridStrZakaz);
        EXPECT_EQ(shown.size(), lines.size()) << ::testing::PrintToString(shown);
        for (const auto& line : lines) {
            bool found = false;
            for (const auto& row : shown)
                found = found || (std::find(row.begin(), row.end(), line[0]) != row.end() &&
                                  std::find(row.begin(), row.end(), line[1]) != row.end());
            EXPECT_TRUE(found) << "the grid shows no row for " << line[0] << " x " << line[1] << ": "
                               << ::testing::PrintToString(shown);
        }
    }
    // Whether a label or panel of `c`, other than `besides`, shows `text`.
    static bool shows(const ui::Control& c, const std::string& text, const std::vector<const ui::Control*>& besides) {
        for (const ui::Control* k : c.Controls()) {
            if (std::find(besides.begin(), besides.end(), k) != besides.end()) continue;
            const auto* l = dynamic_cast<const ui::Label*>(k);
            const auto* p = dynamic_cast<const ui::Panel*>(k);
            if ((l && l->Caption().find(text) != std::string::npos) || (p && p->Caption().find(text) != std::string::npos) ||
                shows(*k, text, besides))
                return true;
        }
        return false;
    }
    // The newest PDF a printer wrote into its folder.
    fs::path newest(const std::string& folder) {
        fs::path found;
        for (const auto& e : fs::directory_iterator(dir.file(folder)))
            if (found.empty() || e.path().filename() > found.filename()) found = e.path();
        return found;
    }
    static std::string cp866(const std::string& utf8) {
        return printing::template_engine::ToDos866(text::to_cp1251(utf8), true);
    }
    // A serial ticket: what the printer received until it went quiet.
    static std::string ticket(PtyPair& pty) { return pty.read(1 << 16, std::chrono::milliseconds(1500)); }

    // Adds the dishes by double clicks in the dish choice, which the order
    // window's "Добавить" opens.
    void addDishes(const std::vector<QString>& dishes) {
        whenShown(*Form_Vibor, [=, this] {
            ASSERT_TRUE(qttest::waitFor([] { return Form_Vibor->QStr.Active() && Form_Vibor->QStr.RecordCount() == 2; }));
            // The order window's grid, under the dish choice, follows each add.
            for (const QString& d : dishes) {
                clickRow(Form_Vibor->Grid_Str, d, true);
                expectOrderGridShowsItsLines();
            }
            click(Form_Vibor->BtnExit);
        });
        click(Form_Zakaz->Btn_Add);
    }

    office_test::TempDir dir;
};

TEST_F(RestaurantDay, TwoTablesWithAKitchenFromTheMenuToTheZReport) {
    ASSERT_NO_FATAL_FAILURE(beginDay(60000));

    // A menu whose soup is cooked in section 1 and whose tea is made in section 2.
    addMenu(QStringLiteral("Ужин"), QStringLiteral("Блюда"),
            {{QStringLiteral("Борщ"), QStringLiteral("185"), QStringLiteral("1")},
             {QStringLiteral("Чай"), QStringLiteral("40"), QStringLiteral("2")}});
    EXPECT_EQ(program_->db.rows("SELECT NAME, CENA, SECTION FROM MENU_STR ORDER BY NAME"),
              (test::Rows{{"Борщ", "185", "1"}, {"Чай", "40", "2"}}));

    // Orders are named: the setting on, and the names of the tables.
    openSheet(Form_Main->Sheet_Setup);
    openSheet(Form_Main->Sheet_SetupFlags);
    tick(Form_Main->CB_NameClient);
    EXPECT_TRUE(Form_Main->CB_NameClient.Checked());
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'NAME_CLIENT'"), "1");
    openSheet(Form_Main->Sheet_SetupValues);
    whenShown(*Form_Names, [this] {
        typeLines(Form_Names->Memo_Names, {QStringLiteral("Стол 1"), QStringLiteral("Стол 2"), QStringLiteral("Стол 3")});
        EXPECT_EQ(Form_Names->Memo_Names.Lines().Count(), 3);
        click(Form_Names->Btn_Save);
    });
    click(Form_Main->Btn_Names);
    EXPECT_EQ(one("SELECT MEMO_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'NAME_CLIENT'"), "Стол 1\r\nСтол 2\r\nСтол 3");

    // Bills and reports printed directly, on the printer for bills.
    whenShown(*Form_VariantsPrint, [this] {
        pick(Form_VariantsPrint->RadioGroup1, QStringLiteral("Прямая печать"));
        click(Form_VariantsPrint->BtnExit);
    });
    click(Form_Main->BtnShab);
    EXPECT_EQ(Form_VariantsPrint->RadioGroup1.ItemIndex(), 1);
    print::select_printer("Счета");

    // The register on, section 1 on the serial printer of port com7 with
    // 24 characters a line (chosen in the port dialog), section 2 on the
    // kitchen's printer (as the printer dialog puts it).
    kitchen_test::InsertKitchenTemplate(dir.file("1SECTION.xls"));
    whenShown(*Form_MyPrint, [&, this] {
        pick(Form_MyPrint->RG_FR, QStringLiteral("Используется"));
        pick(Form_MyPrint->RGS1, QStringLiteral("COM-порт"));
        whenShown(*Form_COMport, [this] {
            choose(Form_COMport->CBNum, QStringLiteral("com7"));
            type(Form_COMport->ELength, QStringLiteral("24"));
            click(Form_COMport->BtnOk);
        });
        click(Form_MyPrint->BtnS1);
        pick(Form_MyPrint->RGS2, QStringLiteral("Доступна"));
        Form_MyPrint->PS(2).Caption("Кухня 2");
        click(Form_MyPrint->BtnOk);
    });
    click(Form_Main->BtnSection);
    EXPECT_EQ(Form_MyPrint->RGS(1).ItemIndex(), 2);
    EXPECT_EQ(Form_MyPrint->Slot(1).port, "com7");
    EXPECT_EQ(Form_MyPrint->Slot(1).width, 24);
    EXPECT_EQ(Form_MyPrint->RGS(2).ItemIndex(), 0);

    openShift(QStringLiteral("Ужин"));
    addWaiter(QStringLiteral("Петрова Ольга"), QStringLiteral("Петрова"), QStringLiteral("12"));
    logInAs(QStringLiteral("Петрова"), QStringLiteral("12"));
    ASSERT_EQ(CurrentUserFio, "Петрова Ольга");

    // Table 5's order: its name typed into the dialog. Soup and tea, then a
    // second soup; the tickets by "Секции", one to each section's printer.
    openSheet(Form_Main->Sheet_Smena);
    whenShown(*Form_NewZakaz, [&, this] {
        ASSERT_TRUE(Form_NewZakaz->CB_Names.Enabled());
        type(Form_NewZakaz->CB_Names, QStringLiteral("Стол 5"));
        whenShown(*Form_Zakaz, [&, this] {
            addDishes({QStringLiteral("Борщ"), QStringLiteral("Чай")});
            expectOrderGridShowsItsLines();
            // One more soup: the row picked, 1 typed, "+".
            clickRow(Form_Zakaz->GridStrZakaz, QStringLiteral("Борщ"));
            QTest::keyClick(widget(Form_Zakaz->GridStrZakaz), Qt::Key_1);
            EXPECT_EQ(Form_Zakaz->E_Klava.Text(), "1");
            click(Form_Zakaz->BtnAddPorc);
            EXPECT_EQ(one("SELECT SUM(KOLVO) FROM ZAKAZ_STR WHERE NAME_BLUDO = 'Борщ'"), "2");
            expectOrderGridShowsItsLines();
            EXPECT_EQ(Form_Zakaz->L_Itog.Caption(), "410,00");

            whenShown(*Form_Section, [this] {
                EXPECT_TRUE(Form_Section->CBS1_1.Checked());
                EXPECT_TRUE(Form_Section->CBS2_1.Checked());
                // Only the administrator turns the printing at the close on.
                EXPECT_FALSE(Form_Section->CB_AutoPrint.Enabled());
                click(Form_Section->BtnOk);
            });
            click(Form_Zakaz->BtnPrintSection);
            const std::string serial = ticket(pty);
            EXPECT_NE(serial.find(cp866("Стол 5")), std::string::npos) << serial;
            EXPECT_NE(serial.find(cp866("Борщ")), std::string::npos) << serial;
            EXPECT_EQ(serial.find(cp866("Чай")), std::string::npos) << serial;
            const std::string kitchen = test::PdfText(newest("кухня"));
            EXPECT_NE(kitchen.find("Стол 5"), std::string::npos) << kitchen;
            EXPECT_NE(kitchen.find("Чай"), std::string::npos) << kitchen;
            EXPECT_EQ(kitchen.find("Борщ"), std::string::npos) << kitchen;
            EXPECT_EQ(one("SELECT MIN(PRINT_SECTION) FROM ZAKAZ_STR"), "1");

            // The pre-bill, read back.
            click(Form_Zakaz->BtnPrint);
            const fs::path bill = newest("счета");
            const std::string text = test::PdfText(bill);
            for (const char* piece : {"Борщ", "Чай", "370,00", "40,00", "410,00"})
                EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
            EXPECT_EQ(test::PdfTitle(bill), "Заказ № 1");
            click(Form_Zakaz->BtnExit);
        });
        click(Form_NewZakaz->BitBtn1);
    });
    click(Form_Main->Btn_NewZak);
    EXPECT_EQ(program_->db.rows("SELECT NUMBER_ZAKAZ, INFO_ZAKAZ, STATUS FROM ZAKAZ WHERE NUMBER_ZAKAZ > 0"),
              (test::Rows{{"1", "Стол 5", "1"}}));

    // The administrator opens table 5's order, has the close of an order
    // print its tickets from now on, and closes it: everything was sent.
    logInAs(QStringLiteral("Администратор"), QString());
    ASSERT_EQ(CurrentUserFio, "Администратор");
    openSheet(Form_Main->Sheet_Smena);
    clickRow(Form_Main->Grid_ZakazySmeny, QStringLiteral("Стол 5"));
    whenShown(*Form_Zakaz, [&, this] {
        expectOrderGridShowsItsLines();
        whenShown(*Form_Section, [this] {
            tick(Form_Section->CB_AutoPrint);
            EXPECT_TRUE(Form_Section->CB_AutoPrint.Checked());
            click(Form_Section->BtnCancel);
        });
        click(Form_Zakaz->BtnPrintSection);
        closeOrder();
        click(Form_Zakaz->BtnExit);
    });
    click(Form_Main->Btn_OpenZakaz);
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'AutoPrintSection'"), "1");
    EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE NUMBER_ZAKAZ = 1"), "3");
    EXPECT_EQ(ticket(pty), "");
    EXPECT_EQ(test::ClosedReceipts(journalPath()), 1);
    EXPECT_NE(Journal().find("ИТОГ 410.00"), std::string::npos) << Journal();

    // The program is closed over lunch and started again: the printing at
    // the close and the printers are as they were left.
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_TRUE(Form_Section->CB_AutoPrint.Checked());
    EXPECT_EQ(Form_MyPrint->Slot(1).port, "com7");
    EXPECT_EQ(Form_MyPrint->PS(2).Caption(), "Кухня 2");
    const fs::path kitchenBefore = newest("кухня");
    logIn(QStringLiteral("Петрова"), QStringLiteral("12"));
    ASSERT_EQ(CurrentUserFio, "Петрова Ольга");
    openSheet(Form_Main->Sheet_Smena);
    // Table 2's order, the first after the start: its name picked from the
    // list, a soup and a tea; paid from 500 with the change worked out,
    // closed, and its tickets printed by the close without "Секции".
    whenShown(*Form_NewZakaz, [&, this] {
        choose(Form_NewZakaz->CB_Names, QStringLiteral("Стол 2"));
        whenShown(*Form_Zakaz, [&, this] {
            addDishes({QStringLiteral("Борщ"), QStringLiteral("Чай")});
            expectOrderGridShowsItsLines();
            EXPECT_EQ(Form_Zakaz->L_Itog.Caption(), "225,00");
            whenShown(*Form_Sdacha, [this] {
                for (ui::Control* key : std::initializer_list<ui::Control*>{&Form_Sdacha->Btn_Five, &Form_Sdacha->Btn_Zero,
                                                                            &Form_Sdacha->Btn_Zero})
                    click(*key);
                EXPECT_EQ(Form_Sdacha->Panel1.Caption(), "500");
                EXPECT_EQ(Form_Sdacha->Panel2.Caption(), "275,00");
                // The amount due shows beside them.
                EXPECT_TRUE(shows(*Form_Sdacha, "225,00", {&Form_Sdacha->Panel1, &Form_Sdacha->Panel2}))
                    << "the change window does not show the amount due";
                click(Form_Sdacha->Btn_Exit);
            });
            click(Form_Zakaz->Btn_Sdacha);
            closeOrder();
            // The soup's ticket on section 1's serial printer, the tea's on
            // the kitchen's printer.
            const std::string serial = ticket(pty);
            EXPECT_NE(serial.find(cp866("Стол 2")), std::string::npos) << serial;
            EXPECT_NE(serial.find(cp866("Борщ")), std::string::npos) << serial;
            EXPECT_EQ(serial.find(cp866("Чай")), std::string::npos) << serial;
            const fs::path printed = newest("кухня");
            EXPECT_NE(printed, kitchenBefore) << "nothing printed on the kitchen's printer";
            const std::string kitchen = test::PdfText(printed);
            EXPECT_NE(kitchen.find("Стол 2"), std::string::npos) << kitchen;
            EXPECT_NE(kitchen.find("Чай"), std::string::npos) << kitchen;
            EXPECT_EQ(kitchen.find("Борщ"), std::string::npos) << kitchen;
            EXPECT_EQ(one("SELECT MIN(PRINT_SECTION) FROM ZAKAZ_STR"), "1");
            click(Form_Zakaz->BtnExit);
        });
        click(Form_NewZakaz->BitBtn1);
    });
    click(Form_Main->Btn_NewZak);
    EXPECT_EQ(program_->db.rows("SELECT NUMBER_ZAKAZ, INFO_ZAKAZ, STATUS FROM ZAKAZ WHERE NUMBER_ZAKAZ > 0 ORDER BY 1"),
              (test::Rows{{"1", "Стол 5", "3"}, {"2", "Стол 2", "3"}}));
    EXPECT_EQ(test::ClosedReceipts(journalPath()), 2);
    EXPECT_NE(Journal().find("ИТОГ 225.00"), std::string::npos) << Journal();

    // The administrator: the shift's running totals and the sales by waiter.
    logInAs(QStringLiteral("Администратор"), QString());
    ASSERT_EQ(CurrentUserFio, "Администратор");
    openSheet(Form_Main->Sheet_Smena);
    // Both orders of the shift, both paid in it.
    whenShown(*Form_Itog, [this] {
        for (ui::Edit* sum : {&Form_Itog->Edit1, &Form_Itog->Edit5}) {
            double shown = 0;
            EXPECT_TRUE(text::try_str_to_float(sum->Text(), shown) && shown == 635) << sum->Name() << ": " << sum->Text();
        }
        click(Form_Itog->BtnExit);
    });
    click(Form_Main->Button_Itogi);

    openSheet(Form_Main->Sheet_Boss);
    whenShown(*Form_Itogi, [this] {
        whenShown(*Form_ItogiPrint, [this] {
            pick(Form_ItogiPrint->RadioGroup2, QStringLiteral("Суммы продаж по официантам"));
            click(Form_ItogiPrint->BtnOK);
        });
        click(Form_Itogi->BtnPrint);
        click(Form_Itogi->BtnExit);
    });
    click(Form_Main->BtnItogiS);
    const fs::path report = newest("счета");
    const std::string waiters = test::PdfText(report);
    EXPECT_NE(waiters.find("Петрова Ольга"), std::string::npos) << waiters;
    EXPECT_NE(waiters.find("635,00"), std::string::npos) << waiters;
    EXPECT_EQ(test::PdfTitle(report), "Итоги по официантам");

    xAndZ(1, 2, "635.00");
    endDay();
}

}  // namespace
