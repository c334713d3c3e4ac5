// A café's day through the real windows on the Qt host offscreen: every
// step is a mouse click or key press at the position of a widget found by
// its control's name, delivered through the window as the window system
// delivers it (so a control covered by another cannot be clicked), and each
// step checks what the database and the fiscal register's journal hold.

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "core/Unit_NewSmena.h"
#include "core/Unit_Person.h"
#include "core/Unit_Vhod.h"
#include "orders/Unit_Bludo.h"
#include "orders/Unit_Menu.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "printing/Unit_MyPrint.h"
#include "tests/layout/day_steps.h"

namespace {

class CafeDay : public qtday::DayTest {
protected:
    CafeDay() : DayTest("cafe-day") {}
};

TEST_F(CafeDay, FromTheMenuToTheZReport) {
    ASSERT_NO_FATAL_FAILURE(beginDay(60000));

    // A menu with a group and two dishes.
    addMenu(QStringLiteral("Обед"), QStringLiteral("Супы"),
            {{QStringLiteral("Борщ"), QStringLiteral("185"), QStringLiteral("1")},
             {QStringLiteral("Солянка"), QStringLiteral("210"), QStringLiteral("1")}});
    EXPECT_EQ(one("SELECT NAME_MENU FROM SPISOK_MENU"), "Обед");
    EXPECT_EQ(one("SELECT NAME_GROUP FROM MENU_GROUP"), "Супы");
    EXPECT_EQ(program_->db.rows("SELECT NAME, CENA FROM MENU_STR ORDER BY NAME"),
              (test::Rows{{"Борщ", "185"}, {"Солянка", "210"}}));

    // The fiscal register switched on in the cash and section printing settings.
    openSheet(Form_Main->Sheet_Setup);
    openSheet(Form_Main->Sheet_SetupValues);
    whenShown(*Form_MyPrint, [this] {
        pick(Form_MyPrint->RG_FR, QStringLiteral("Используется"));
        // The switch stores itself; the window's "OK" has no action of its
        // own yet, so the day leaves by "Отмена".
        click(Form_MyPrint->BtnCancel);
    });
    click(Form_Main->BtnSection);
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'fiskal'"), "1");
    EXPECT_TRUE(Form_Main->Btn_X.Enabled());
    EXPECT_TRUE(Form_Main->Btn_Z.Enabled());

    // A shift on that menu, the administrator its chief.
    const std::string question = openShift(QStringLiteral("Обед"));
    EXPECT_NE(question.find("Начальник смены \"Администратор\""), std::string::npos) << question;
    EXPECT_EQ(program_->db.rows("SELECT S.STATUS, M.NAME_MENU FROM SMENA S JOIN SPISOK_MENU M ON M.KOD = S.KOD_MENU"),
              (test::Rows{{"1", "Обед"}}));

    // A waiter with a password, then the administrator leaves and the
    // waiter (she takes the money too) logs in.
    addWaiter(QStringLiteral("Петрова Ольга"), QStringLiteral("Петрова"), QStringLiteral("12"));
    EXPECT_EQ(program_->db.rows("SELECT FIO, STATUS_PERSON FROM PERSON WHERE LOGIN = 'Петрова'"),
              (test::Rows{{"Петрова Ольга", "2"}}))
        << ::testing::PrintToString(watchdog_->answered());

    logInAs(QStringLiteral("Петрова"), QStringLiteral("12"));
    ASSERT_EQ(CurrentUserFio, "Петрова Ольга");

    // Her order (whose order it is asks nobody: that setting is off): both
    // dishes by double clicks, two portions of the second typed on the
    // keypad, the change for 1000 worked out.
    whenShown(*Form_NewZakaz, [this] {
        EXPECT_FALSE(Form_NewZakaz->CB_Names.Enabled());
        whenShown(*Form_Zakaz, [this] {
            whenShown(*Form_Vibor, [this] {
                ASSERT_TRUE(qttest::waitFor([] { return Form_Vibor->QStr.Active() && Form_Vibor->QStr.RecordCount() == 2; }));
                clickRow(Form_Vibor->Grid_Str, QStringLiteral("Борщ"), true);
                clickRow(Form_Vibor->Grid_Str, QStringLiteral("Солянка"), true);
                click(Form_Vibor->Btn_Two);
                click(Form_Vibor->Btn_OKS);
                click(Form_Vibor->BtnExit);
            });
            click(Form_Zakaz->Btn_Add);
            EXPECT_EQ(program_->db.rows("SELECT NAME_BLUDO, KOLVO FROM ZAKAZ_STR ORDER BY KOD"),
                      (test::Rows{{"Борщ", "1"}, {"Солянка", "2"}}));
            EXPECT_EQ(Form_Zakaz->L_Itog.Caption(), "605,00");

            whenShown(*Form_Sdacha, [this] {
                for (ui::Control* key : std::initializer_list<ui::Control*>{&Form_Sdacha->Btn_One, &Form_Sdacha->Btn_Zero,
                                                                            &Form_Sdacha->Btn_Zero, &Form_Sdacha->Btn_Zero})
                    click(*key);
                EXPECT_EQ(Form_Sdacha->Panel1.Caption(), "1000");
                EXPECT_EQ(Form_Sdacha->Panel2.Caption(), "395,00");
                click(Form_Sdacha->Btn_Exit);
            });
            click(Form_Zakaz->Btn_Sdacha);
            EXPECT_FALSE(Form_Sdacha->Visible());

            // Closed, with its receipt on the register.
            closeOrder();
            click(Form_Zakaz->BtnExit);
        });
        click(Form_NewZakaz->BitBtn1);
    });
    click(Form_Main->Btn_NewZak);
    EXPECT_EQ(program_->db.rows("SELECT Z.NUMBER_ZAKAZ, Z.STATUS, P.LOGIN FROM ZAKAZ Z JOIN PERSON P ON P.KOD = "
                                "Z.KOD_PERSON WHERE Z.NUMBER_ZAKAZ > 0"),
              (test::Rows{{"1", "3", "Петрова"}}));
    EXPECT_EQ(test::ClosedReceipts(journalPath()), 1);
    const std::string receipt = Journal();
    for (const char* line : {"ЧЕК 1 ПРОДАЖА", "ПОЗИЦИЯ \"Борщ\" 185.00 x 1.000 = 185.00",
                             "ПОЗИЦИЯ \"Солянка\" 210.00 x 2.000 = 420.00", "ИТОГ 605.00", "ЧЕК 1 ЗАКРЫТ"})
        EXPECT_NE(receipt.find(line), std::string::npos) << line << " not in\n" << receipt;

    // The administrator back for the X report and the shift's close with
    // the Z report.
    logInAs(QStringLiteral("Администратор"), QString());
    ASSERT_EQ(CurrentUserFio, "Администратор");
    xAndZ(1, 1, "605.00");

    endDay();
}

}  // namespace
