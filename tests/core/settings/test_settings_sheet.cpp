// Every control of the settings sheet writes its MY_PARAM row the moment it
// changes, as the settings catalogue says the key lives there, with the
// audit text of the sheet; loading the settings writes nothing.

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Names.h"
#include "orders/Unit_ChangeName.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Skidka.h"
#include "printing/Unit_Print.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/support/program_test.h"

namespace {



class SettingsSheet : public test::ProgramTest {
protected:
    SettingsSheet() : ProgramTest(Start::Sheets) {}
    ui::CheckBox& Box(const std::string& name) {
        // The name must be that of a component of Form_Main. The cast is to a reference, so a
        // component that is not a check box ends the test with std::bad_cast.
        return dynamic_cast<ui::CheckBox&>(*Form_Main->FindComponent(name));
    }
    std::string RowCount(const std::string& key) {
        return one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = '" + key + "'");
    }
    std::string Int(const std::string& key) {
        return one("SELECT INTEGER_PARAM FROM MY_PARAM WHERE NAME_PARAM = '" + key + "'");
    }
    std::string LastLog() {
        const std::vector<std::string> l = NewLogLines();
        // With no audit line yet the answer is an empty text, since back() may not be called on an
        // empty vector; the comparison in the test then fails with a readable message.
        return l.empty() ? std::string() : l.back();
    }
    // The pointer from FindKey is used at once, so the key must be one the settings catalogue
    // knows.
    static core::settings::Kind KindOf(const char* key) { return core::settings::FindKey(key)->kind; }
};

// The description is the audit text up to the state, which is why each one ends in a blank: the
// test puts "Настройки|" before it and "Включен" or "ВЫключен" after it.
struct ValueBox {
    const char* control;
    const char* key;
    const char* description;
};

TEST_F(SettingsSheet, ValueCheckBoxesUpdateTheirRowAndLogTheirDescription) {
    const std::vector<ValueBox> boxes = {
        {"CB_SimplyZak", "SIMPLY_ZAK", "Параметр \"Заказ оформляется на активного сотрудника\" "},
        {"CB_OnlyMerov", "ONLY_MEROV",
         "Параметр \"Разрешить использовать для смены только те меню которые получены из \"Merovik\" "},
        {"CB_SmenaClose", "SMENA_CLOSE",
         "Параметр \"Разрешить простым сотрудникам закрывать старую и открывать новую смены\" "},
        {"CB_PrintPartner", "PRINT_PARTNER", "Параметр \"Печатать в заказах партнёров\" "},
        {"CB_Card", "USE_CARD", "Параметр \"Разрешить использование карточек для сотрудников\" "},
        {"CB_CardLS", "USE_CARD_LS", "Параметр \"Разрешить использование карточек для лицевых счетов\" "},
        {"CB_AllowNewLS", "ALLOW_NEW_LS", "Параметр \"Разрешить смене создавать новые лицевые счета\" "},
        {"CB_DelSmena2", "DELSMENA_2", "Параметр \"Разрешить удалять смены с непереданными итогами\" "},
        {"CB_EditSumm", "EDIT_SUMM", "Параметр \"Разрешить корректировку накопленной суммы\" "},
        {"CB_NameClient", "NAME_CLIENT", "Параметр \"Название клиента\" "},
        {"CB_NumberZakaz", "NUMBER_ZAKAZ", "Параметр \"№ заказа\" "},
        {"CB_Period", "PERIOD", "Параметр \"Накопления учитывать за период\" "},
        {"CB_LsOnlyCard", "LS_ONLY_CARD",
         "Параметр \"Заказ оформляется на лицевой счёт только с использованием магнитной или другой карточки\" "},
        {"CB_MyZakaz", "MY_ZAKAZ", "Параметр \"Разрешить коректировку чужого заказа\" "},
        {"CB_PrintDel", "print_del_str", "Параметр \"Печать на кухню об удалении отпечатаной строки\" "},
        {"CB_DelNS", "del_str_ns", "Параметр \"Удаление отпечатаных строк только нач. смены\" "},
    };
    for (const ValueBox& b : boxes) {
        SCOPED_TRACE(b.control);
        // The checks below fit only a key whose single row stays and holds 1 or 0 in
        // INTEGER_PARAM. A key of another kind stops the whole test here.
        ASSERT_EQ(KindOf(b.key), core::settings::Kind::Value);
        ui::CheckBox& box = Box(b.control);
        // Start from the state opposite to the row, as the load left it.
        DataReady = false;
        // Cleared while DataReady is false, the box changes without a write, and the first pass of
        // the loop below is then a real change from cleared to ticked.
        box.Checked(false);
        DataReady = true;
        // Ticking comes first and clearing second, and the row count must be 1 after both: the
        // value goes to 1 and back to 0 in the same key's row, with no row added or deleted.
        for (bool on : {true, false}) {
            box.Checked(on);
            EXPECT_EQ(Int(b.key), on ? "1" : "0");
            EXPECT_EQ(RowCount(b.key), "1");
            EXPECT_EQ(LastLog(), std::string("Настройки|") + b.description + (on ? "Включен" : "ВЫключен"));
        }
        EXPECT_TRUE(Form_Main->Sheet_Setup.Enabled());
    }
}

// Both audit texts are kept whole, because here the wording itself changes with the state and
// cannot be put together from a description and an ending.
struct PresenceBox {
    const char* control;
    const char* key;
    const char* ticked;
    const char* cleared;
};

TEST_F(SettingsSheet, PresenceCheckBoxesInsertOneRowAndDeleteEveryRow) {
    const std::vector<PresenceBox> boxes = {
        {"CB_Ogranichenie", "ogranichenie", "Ограничение доступа к программам для смены включено",
         "Ограничение доступа к программам для смены выключено"},
        {"CB_NoCopy", "no_copy_schot", "Печать заказа без запроса количества копий",
         "Печать заказа с запросом количества копий"},
        {"CB_DoublePrint", "no_double_print", "Запрещена повторная печать заказов",
         "Разрешена повторная печать заказов"},
        {"CB_FastFood", "fastfood", "Включен режим ФастФуд", "Выключен режим ФастФуд"},
        {"CB_FF2", "ff2", "Включен режим ФастФуд 2", "Выключен режим ФастФуд 2"},
        {"CB_PasswordOnly", "onlypassword", "Разрешено входить только по паролю",
         "Запрещено входить только по паролю"},
        {"CB_Itogi", "button-itogi", "Скрыть кнопку \"Итоги\" в окне смены", "Показать кнопку \"Итоги\" в окне смены"},
        {"CB_Beep", "beep", "Сигнал при выборе блюда включен", "Сигнал при выборе блюда включен"},
        {"CB_DelStrZ", "DelStrZ", "Запретить смене удалять строки заказа", "Разрешить смене удалять строки заказа"},
        {"CB_DelZ", "DelZ", "Запретить смене удалять заказ", "Разрешить смене удалять заказ"},
        {"CB_ZakazNaLS", "ZakazNaLS", "Запретить смене заказ на лицевой счёт", "Разрешить смене заказ на лицевой счёт"},
        {"CB_ClearLS", "DelLsFroZakaz", "Разрешить нач.смены освобождать заказы от лицевого счёта",
         "Запретить нач.смены освобождать заказы от лицевого счёта"},
    };
    for (const PresenceBox& b : boxes) {
        SCOPED_TRACE(b.control);
        ASSERT_EQ(KindOf(b.key), core::settings::Kind::Presence);
        ui::CheckBox& box = Box(b.control);
        // For these keys the existence of a row is the setting, so the test looks at the number of
        // rows and does not read INTEGER_PARAM.
        box.Checked(true);
        EXPECT_EQ(RowCount(b.key), "1");
        EXPECT_EQ(LastLog(), std::string("Настройки|") + b.ticked);
        // A second row left by an earlier fault goes too.
        exec(std::string("INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('") + b.key + "')");
        box.Checked(false);
        EXPECT_EQ(RowCount(b.key), "0");
        EXPECT_EQ(LastLog(), std::string("Настройки|") + b.cleared);
    }
}

TEST_F(SettingsSheet, FastFoodSwitchesTheSecondModeOnlyOnAndOff) {
    Form_Main->CB_FastFood.Checked(true);
    EXPECT_TRUE(Form_Main->CB_FF2.Enabled());
    Form_Main->CB_FF2.Checked(true);
    // Clearing the first mode only disables the box of the second. Its tick and its ff2 row stay,
    // so the choice is still there when the first mode is switched on again.
    Form_Main->CB_FastFood.Checked(false);
    EXPECT_FALSE(Form_Main->CB_FF2.Enabled());
    EXPECT_TRUE(Form_Main->CB_FF2.Checked());
    EXPECT_EQ(RowCount("ff2"), "1");
}

TEST_F(SettingsSheet, HidingTheTotalsButton) {
    // The setting is worded the other way round: a ticked box hides the button, a cleared one
    // shows it. Visible and Enabled have to move together in both directions.
    Form_Main->CB_Itogi.Checked(true);
    EXPECT_FALSE(Form_Main->Button_Itogi.Visible());
    EXPECT_FALSE(Form_Main->Button_Itogi.Enabled());
    Form_Main->CB_Itogi.Checked(false);
    EXPECT_TRUE(Form_Main->Button_Itogi.Visible());
    EXPECT_TRUE(Form_Main->Button_Itogi.Enabled());
}

TEST_F(SettingsSheet, SpinValuesStayInTheirBoundsAndAreStoredAndLoggedAtEveryPress) {
    // The presses run in order on the same form, each starting from what the one before left. The
    // text in shown is expected both in the edit field and in the row.
    struct Press {
        ui::SpinButton* spin;
        bool up;
        const char* shown;
        const char* log;
    };
    TForm_Main& m = *Form_Main;
    // Both fields start one step from a bound. Copies go from 4 to 5 and stay at 5 on the second
    // press; days go from 2 to 1 and stay at 1. The press that changes nothing still has to be
    // logged.
    m.E_NumberCopy.Text("4");
    m.E_Days.Text("2");
    const std::vector<Press> presses = {
        {&m.SB_NumberCopy, true, "5", "Настройка|Количество экземпляров заказа при печати = 5"},
        {&m.SB_NumberCopy, true, "5", "Настройка|Количество экземпляров заказа при печати = 5"},
        {&m.SB_Days, false, "1", "Настройки|Новое количество дней для учёта накопительной скидки = 1"},
        {&m.SB_Days, false, "1", "Настройки|Новое количество дней для учёта накопительной скидки = 1"},
    };
    for (const Press& p : presses) {
        // The handler is called directly with the button as its own sender, which stands for one
        // click on its upper or lower half.
        p.up ? p.spin->OnUpClick(*p.spin) : p.spin->OnDownClick(*p.spin);
        const bool copies = p.spin == &m.SB_NumberCopy;
        EXPECT_EQ((copies ? m.E_NumberCopy : m.E_Days).Text(), p.shown);
        EXPECT_EQ(Int(copies ? "NUMBER_COPY" : "DAYS"), p.shown);
        EXPECT_EQ(LastLog(), p.log);
    }
    // The lower bound of the copies is 0. The row still holds 5 from the presses above, so reading
    // 0 shows that a press at the bound stores the field's value.
    m.E_NumberCopy.Text("0");
    m.SB_NumberCopy.OnDownClick(m.SB_NumberCopy);
    EXPECT_EQ(Int("NUMBER_COPY"), "0");
    // The days have no upper bound within this range: the field stands at 1 after the presses
    // above, and 200 more give 201.
    for (int i = 0; i < 200; ++i) m.SB_Days.OnUpClick(m.SB_Days);
    EXPECT_EQ(Int("DAYS"), "201");
}

TEST_F(SettingsSheet, RadioGroupsAndCurrencyNamesStoreTheirValues) {
    TForm_Main& m = *Form_Main;
    // The index of the chosen item is the stored value, so the order of the items in the group is
    // part of the meaning of the data and must not be changed alone.
    m.RG_PrintClose.ItemIndex(2);
    EXPECT_EQ(Int("PRINT_CLOSE_ZAKAZ"), "2");
    EXPECT_EQ(LastLog(), "Настройки|Режим печати заказов - предварительный заказ");
    m.RG_PrintClose.ItemIndex(1);
    EXPECT_EQ(LastLog(), "Настройки|Режим печати заказов - запретить");

    // Gender, language and the currency names are stored without an audit line. The number of
    // lines is taken here, after the print mode has logged its own, and must be the same at the
    // end.
    const std::size_t lines = NewLogLines().size();
    m.RadioGroupRod.ItemIndex(1);
    EXPECT_EQ(Int("ROD"), "1");
    m.RG_Language.ItemIndex(1);
    EXPECT_EQ(Int("my_language"), "1");
    // A Ukrainian name with its apostrophe, as typed.
    m.E_Rub.Text("грив'ня");
    // A currency name is stored when its field is left, so the exit handler is called by hand
    // after the text is set. An apostrophe pasted into a statement without being doubled would end
    // the SQL text early.
    m.E_Rub.OnExit(m.E_Rub);
    m.E_Kop.Text("коп'");
    m.E_Kop.OnExit(m.E_Kop);
    EXPECT_EQ(rows("SELECT NAME_PARAM, STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM IN ('NAME_RUB', 'NAME_KOP') "
                   "ORDER BY NAME_PARAM"),
              (test::Rows{{"NAME_KOP", "коп'"}, {"NAME_RUB", "грив'ня"}}));
    EXPECT_EQ(NewLogLines().size(), lines);
}

TEST_F(SettingsSheet, OwnFontSizeAndRowHeightReplaceTheirRowAndSizeTheGrids) {
    TForm_Main& m = *Form_Main;
    // The sizes are read before any own size is set, because they serve both as the expected
    // starting values and as what the grids must return to.
    const int normalSize = m.JvDBGrid1.Font().Size();
    const int normalHeight = m.JvDBGrid1.RowHeight();
    // Cleared: the spin buttons do nothing.
    m.SB_FontSize.OnUpClick(m.SB_FontSize);
    EXPECT_EQ(RowCount("fontsizesmena"), "0");

    // Ticking the box takes the size the grids have now, stores it and opens the field for
    // changes. Until then there is no row, and the field has no number to count from.
    m.CB_FontSize.Checked(true);
    EXPECT_EQ(core::settings::FindKey("fontsizesmena")->kind, core::settings::Kind::Replaced);
    EXPECT_EQ(Int("fontsizesmena"), std::to_string(normalSize));
    EXPECT_EQ(m.E_FontSize.Text(), std::to_string(normalSize));
    EXPECT_TRUE(m.SB_FontSize.Enabled());
    EXPECT_EQ(m.E_FontSize.Color(), ui::clWindow);
    m.SB_FontSize.OnUpClick(m.SB_FontSize);
    // A key of this kind must still have one row after a change of value: the new size takes the
    // place of the old row instead of adding a second.
    EXPECT_EQ(RowCount("fontsizesmena"), "1");
    EXPECT_EQ(Int("fontsizesmena"), std::to_string(normalSize + 1));
    // The size has to reach the grids of other forms at once, not only the grid of the main form
    // it was read from.
    EXPECT_EQ(Form_NewZakaz->GridPerson.Font().Size(), normalSize + 1);
    EXPECT_EQ(Form_Main->Grid_ZakazySmeny.Font().Size(), normalSize + 1);
    // 3 is the lowest font size: a press down leaves it as it is.
    m.E_FontSize.Text("3");
    m.SB_FontSize.OnDownClick(m.SB_FontSize);
    EXPECT_EQ(m.E_FontSize.Text(), "3");
    // Clearing takes everything back together: the row is deleted, the field is emptied and
    // greyed, its buttons are disabled, and the grids return to the size read at the start.
    m.CB_FontSize.Checked(false);
    EXPECT_EQ(RowCount("fontsizesmena"), "0");
    EXPECT_EQ(m.E_FontSize.Text(), "");
    EXPECT_EQ(m.E_FontSize.Color(), ui::clBtnFace);
    EXPECT_FALSE(m.SB_FontSize.Enabled());
    EXPECT_EQ(Form_NewZakaz->GridPerson.Font().Size(), normalSize);

    m.CB_RowHeight.Checked(true);
    EXPECT_EQ(Int("rowheight"), std::to_string(normalHeight));
    // 100 is the greatest row height, so a press up leaves it and the press down that follows
    // gives 99. That height goes to the list of names on the order form as well as to the row.
    m.E_RowHeight.Text("100");
    m.SB_RowHeight.OnUpClick(m.SB_RowHeight);
    EXPECT_EQ(m.E_RowHeight.Text(), "100");
    m.SB_RowHeight.OnDownClick(m.SB_RowHeight);
    EXPECT_EQ(Int("rowheight"), "99");
    EXPECT_EQ(Form_NewZakaz->CB_Names.Height(), 99);
    // No audit line for either.
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(SettingsSheet, LoadingTheSettingsWritesNothing) {
    // Every setting of the sheet stored in its other state.
    exec("UPDATE MY_PARAM SET INTEGER_PARAM = 1 WHERE NAME_PARAM IN ('SIMPLY_ZAK', 'SMENA_CLOSE', 'PRINT_PARTNER', "
         "'USE_CARD', 'USE_CARD_LS', 'ALLOW_NEW_LS', 'DELSMENA_2', 'EDIT_SUMM', 'NAME_CLIENT', 'NUMBER_ZAKAZ', "
         "'PERIOD', 'MY_ZAKAZ', 'print_del_str', 'del_str_ns', 'ROD', 'my_language', 'PRINT_CLOSE_ZAKAZ', "
         "'NUMBER_COPY')");
    // A bare row is enough for these keys, since only its existence is read; it is what ticking
    // the box would have left.
    for (const char* key : {"ogranichenie", "no_copy_schot", "no_double_print", "fastfood", "ff2", "onlypassword",
                            "button-itogi", "beep", "DelStrZ", "DelZ", "ZakazNaLS", "DelLsFroZakaz",
                            "NoAndroidClientNew", "NoAndroidClientSec"})
        exec(std::string("INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('") + key + "')");
    exec("INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('fontsizesmena', 12)");
    exec("INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('rowheight', 30)");
    // KOD is part of the snapshot, so a row deleted and written again under a new key would show
    // as a difference even with the same values.
    const test::Rows before = rows("SELECT KOD, NAME_PARAM, INTEGER_PARAM, STRING_PARAM FROM MY_PARAM ORDER BY KOD");

    db::Query& q = Form_Base->QRead1;
    // LoadSettings is handed a query that is already open on the settings statement, and the
    // caller closes it afterwards.
    q.SQL = {core::settings::kSettingsSql};
    q.Open();
    core::settings::LoadSettings(q, &Form_Base->QSmena);
    q.Close();

    // These three show that the load did reach the controls. Without them an unchanged table would
    // prove nothing, as a load that did no work would pass too.
    EXPECT_TRUE(Form_Main->CB_DelZ.Checked());
    EXPECT_TRUE(Form_Main->CB_FontSize.Checked());
    EXPECT_EQ(Form_Main->RG_Language.ItemIndex(), 1);
    EXPECT_EQ(rows("SELECT KOD, NAME_PARAM, INTEGER_PARAM, STRING_PARAM FROM MY_PARAM ORDER BY KOD"), before);
    EXPECT_TRUE(NewLogLines().empty());
    // The load must leave DataReady true, or later changes made by the user would be taken for
    // loading and not be stored.
    EXPECT_TRUE(DataReady);
}

TEST_F(SettingsSheet, TheTableNamesGoToBothListsAtOnceOrComeBackFromTheDatabase) {
    // The script for the window is set before the click, because the click opens the window and
    // returns only when it has been closed.
    host().expectModal<TForm_Names>([](TForm_Names& f) {
        f.Memo_Names.Text("Стол 1\r\nСтол 2\r\nБар");
        f.Btn_Save.Click();
    });
    Form_Main->Btn_Names.Click();
    // The table names are kept in MEMO_PARAM of the NAME_CLIENT row, the same row whose
    // INTEGER_PARAM holds the tick of CB_NameClient. A write to one must leave the other alone.
    EXPECT_EQ(one("SELECT MEMO_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'NAME_CLIENT'"), "Стол 1\r\nСтол 2\r\nБар");
    EXPECT_EQ(LastLog(), "Настройки|Изменена таблица наименований столов");
    for (ui::ComboBox* c : {&Form_NewZakaz->CB_Names, &Form_ChangeName->ComboBox1}) {
        // Each line of the memo becomes one item, so three lines give three. The count is asserted
        // first because the next line reads the item with index 2.
        ASSERT_EQ(c->Items().Count(), 3);
        EXPECT_EQ(c->Items()[2], "Бар");
    }

    host().expectModal<TForm_Names>([](TForm_Names& f) {
        f.Memo_Names.Text("что-то другое");
        f.Btn_Cancel.Click();
    });
    Form_Main->Btn_Names.Click();
    // After the cancel the window's memo holds the saved names again, not the text typed into it.
    // The order form's list keeps its three items; the typed text would have given one.
    EXPECT_EQ(Form_Names->Memo_Names.Text(), "Стол 1\r\nСтол 2\r\nБар");
    EXPECT_EQ(Form_NewZakaz->CB_Names.Items().Count(), 3);
}

TEST_F(SettingsSheet, CumulativeDiscountRowsAreAddedAndDeletedWithTheirValuesInTheLog) {
    host().expectModal<TForm_Skidka>([](TForm_Skidka& f) {
        EXPECT_EQ(f.Edit1.Text(), "");
        f.Edit1.Text("1500,5");
        f.Edit2.Text("7");
        // Setting the result directly closes the window as accepted without going through its OK
        // button; the next test presses BitBtn1 instead.
        f.ModalResult(ui::mrOk);
    });
    Form_Main->Btn_NewPercent.Click();
    // The amount typed with a comma is stored as the number 1500.5, while the audit line shows it
    // with the comma again.
    EXPECT_EQ(rows("SELECT SUMMA, PERCENT FROM SKIDKA_NAKOPL"), (test::Rows{{"1500.5", "7"}}));
    EXPECT_EQ(LastLog(), "Настройка|Новая строка таблицы скидок. Сумма = 1500,5  Скидка = 7");
    ASSERT_EQ(Form_Base->QSkidka.RecordCount(), 1);

    // The answer is prepared for this exact question before the click. The row added above is the
    // only one, so it is the one deleted, and its values must be read for the audit line before it
    // is gone.
    host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить эту запись?");
    Form_Main->Btn_DelPercent.Click();
    EXPECT_EQ(one("SELECT COUNT(*) FROM SKIDKA_NAKOPL"), "0");
    EXPECT_EQ(LastLog(), "Настройка|Удалена строка таблицы скидок. Сумма = 1500,5  Скидка = 7");
    // The table alone is not enough: the dataset behind the sheet's list must have been refreshed
    // too.
    EXPECT_TRUE(Form_Base->QSkidka.IsEmpty());
}

TEST_F(SettingsSheet, ACumulativeDiscountAmountTypedWithAPointIsTaken) {
    host().expectModal<TForm_Skidka>([](TForm_Skidka& f) {
        f.Edit1.Text("2500.75");
        f.Edit2.Text("9");
        f.BitBtn1.Click();
    });
    Form_Main->Btn_NewPercent.Click();
    // The absence of a message box shows that the button accepted the point and did not refuse the
    // number.
    EXPECT_TRUE(host().messageBoxes().empty());
    EXPECT_EQ(rows("SELECT SUMMA, PERCENT FROM SKIDKA_NAKOPL"), (test::Rows{{"2500.75", "9"}}));
    EXPECT_EQ(LastLog(), "Настройка|Новая строка таблицы скидок. Сумма = 2500,75  Скидка = 9");
}

TEST_F(SettingsSheet, ThePrintButtonOpensTheTemplateEditorForTemplateVariantsOnly) {
    for (int variant : {0, 1, 2}) {
        SCOPED_TRACE(variant);
        // The scripts of the pass before are dropped, since variant 1 leaves the one for
        // TForm_Print unused and it would otherwise still be waiting in the pass for variant 2.
        host().clearModalScripts();
        const std::size_t shown = host().modalLog().size();
        host().expectModal<TForm_VariantsPrint>([variant](TForm_VariantsPrint& f) {
            f.RadioGroup1.ItemIndex(variant);
            f.ModalResult(ui::mrOk);
        });
        host().onModal<TForm_Print>([](TForm_Print& f) { f.ModalResult(ui::mrCancel); });
        Form_Main->BtnShab.Click();
        // The log of windows grows over the passes, so only its increase is compared: one window
        // for variant 1, the choice itself, and two for variants 0 and 2, where the template
        // editor follows.
        EXPECT_EQ(host().modalLog().size() - shown, variant == 1 ? 1u : 2u);
    }
}

}  // namespace
