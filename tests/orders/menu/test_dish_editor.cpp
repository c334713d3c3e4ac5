// The dish editor's checks and writes, its partial mode for received lists,
// the barcode dialog, the dish-code search and the price permissions.

#include "core/Globals.h"
#include "core/Unit_Main.h"
#include "orders/MenuRules.h"
#include "orders/Unit_Bludo.h"
#include "orders/Unit_EditCena.h"
#include "orders/Unit_Klava.h"
#include "orders/Unit_Searh.h"
#include "orders/Unit_ShtrihKod.h"
#include "tests/orders/menu/menu_fixture.h"

namespace {

using test::MenuTest;

// Drives the dish editor and its helper dialogs over one prepared menu list and checks three
// results: the message boxes, the rows in the tables and the new audit lines. The constructor
// fills the tables and leaves the datasets standing on a group. A test then either prepares the
// editor, calls Fill and calls the save handler directly, or queues a modal handler first and then
// shows the dialog. The handler has to be queued before the dialog opens, because the dialog does
// not return until it is closed.
class DishEditor : public MenuTest {
protected:
    // The order matters: the groups are opened by the key of the list, and the dishes by the key
    // of the group. The existing dish is put in other_ while group_ is left current, so a new dish
    // is expected in group_ and the old one must stay where it is.
    DishEditor() {
        list_ = AddMenuList("Основное", 1, "2024-03-01", 0);
        group_ = AddGroup(list_, "Горячее");
        other_ = AddGroup(list_, "Холодное");
        // The tests rely on these values later: price 90, section 2, an empty limit and barcode
        // 4600. The dish code 5000, the yield 200 and the discount 10 that they also expect are
        // not passed here.
        dish_ = AddDish(list_, other_, "Окрошка", 90, "1", 2, "NULL", "4600");
        Form_Base->OpenMenuList(0);
        GoTo(Lists(), list_);
        Form_Base->OpenGroups(list_);
        GoTo(Groups(), group_);
        Form_Base->OpenDishes(group_);
    }
    // The fields are taken as text so that malformed input reaches the editor's checks exactly as
    // written. The yield is fixed at 300 and the barcode is left as the editor prepared it.
    void Fill(const std::string& name, const std::string& cena, const std::string& pskidka, const std::string& limit,
              const std::string& section) {
        TForm_Bludo& b = *Form_Bludo;
        b.E_Name.Text(name);
        b.E_Vihod.Text("300");
        b.E_Cena.Text(cena);
        b.E_PSkidka.Text(pskidka);
        b.E_Limit.Text(limit);
        b.E_Section.Text(section);
    }
    std::int64_t list_, group_, other_, dish_;
};

TEST_F(DishEditor, ChecksRefuseBadFieldsAndWriteNothing) {
    struct Case {
        const char *name, *cena, *pskidka, *limit, *section, *message;
    };
    // Each case spoils one field and keeps the others acceptable, so the expected message shows
    // which check refused it. An empty limit is allowed, as the discount and section cases show,
    // while an empty discount or section is refused.
    const Case cases[] = {
        {"", "10", "0", "", "1", "Нет названия блюда !"},
        {"Плов", "", "0", "", "1", "Нет цены блюда !"},
        {"Плов", "12/5", "0", "", "1", "Только положительное число !"},
        {"Плов", "-3", "0", "", "1", "Только положительное число !"},
        {"Плов", "10", "101", "", "1", "Только положительное целое число в диапазоне 0 - 100 !"},
        {"Плов", "10", "-5", "", "1", "Только положительное целое число в диапазоне 0 - 100 !"},
        {"Плов", "10", "5", "1.5", "1", "Только число положительное число !"},
        {"Плов", "10", "5", "", "6", "Только положительное целое число в диапазоне 1 - 5 !"},
        {"Плов", "10", "5", "", "12", "Только положительное целое число в диапазоне 1 - 5 !"},
        // Past the character checks but still no number: the field is named.
        {"Плов", "1,2,3", "5", "", "1", "В поле \"Цена\" должно быть записано положительное число !"},
        {"Плов", "1.2,3", "5", "", "1", "В поле \"Цена\" должно быть записано положительное число !"},
        {"Плов", "10", "", "", "1", "В поле \"Макс. % скидки\" должно быть записано целое число от 0 до 100 !"},
        {"Плов", "10", "5", "1,,5", "1", "В поле \"Лимит\" должно быть записано положительное число !"},
        {"Плов", "10", "5", "", "", "В поле \"№ секции\" должно быть записано целое число от 1 до 5 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        host().clearMessageBoxes();
        // Preparing the editor again for each case keeps a refused value from leaking into the
        // next one.
        Form_Bludo->PrepareNewDish();
        Fill(c.name, c.cena, c.pskidka, c.limit, c.section);
        Form_Bludo->BitBtn1Click(Form_Bludo->BitBtn1);
        // Comparing the whole list also demands that one press gives exactly one message.
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    }
    // The one remaining row is the dish added by the constructor.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MENU_STR"), "1");
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(DishEditor, APriceTakesAPointOrACommaForTheDecimalSeparator) {
    struct Case {
        const char *cena, *limit, *storedCena, *storedLimit;
    };
    // Both separators must give the same stored number: 99,90 is kept as 99.9 and 2,5 as 2.5.
    const Case cases[] = {{"320.00", "2,5", "320", "2.5"}, {"99,90", "1,5", "99.9", "1.5"}, {"0.5", "", "0.5", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cena);
        host().clearMessageBoxes();
        Form_Bludo->PrepareNewDish();
        Fill("Плов", c.cena, "0", c.limit, "1");
        Form_Bludo->BitBtn1Click(Form_Bludo->BitBtn1);
        EXPECT_TRUE(Messages().empty());
        // The highest KOD is the row just written. An empty limit is stored as NULL, which
        // COALESCE turns into an empty text.
        const auto r = rows("SELECT CENA, COALESCE(CAST(LIMIT AS VARCHAR(20)), '') FROM MENU_STR"
                            " WHERE KOD = (SELECT MAX(KOD) FROM MENU_STR)");
        ASSERT_EQ(r.size(), 1u);
        // Only the beginning is compared, since the database may print the column's full scale, so
        // that 320 comes back with zeros after the point.
        EXPECT_EQ(r[0][0].substr(0, std::string(c.storedCena).size()), c.storedCena);
        EXPECT_EQ(r[0][1].substr(0, std::string(c.storedLimit).size()), c.storedLimit);
    }
}

TEST_F(DishEditor, TextFieldsTakeNoMoreThanTheirColumns) {
    // A name typed past the column's 100 characters is cut while typing, so
    // the write never meets the database's truncation error.
    std::string longName;
    for (int i = 0; i < 150; ++i) longName += "щ";
    Form_Bludo->PrepareNewDish();
    Fill("", "10", "5", "", "1");
    // The name and yield are entered through userSetText, as a user would type them, because the
    // cut happens during typing. Fill has left the name empty, so the saved text can come only
    // from here.
    host().expectModal<TForm_Bludo>([&](TForm_Bludo& b) {
        b.E_Name.userSetText(longName);
        b.E_Vihod.userSetText(std::string(30, '9'));
        b.BitBtn1.Click();
    });
    EXPECT_EQ(Form_Bludo->ShowModal(), ui::mrOk);
    EXPECT_TRUE(Messages().empty());
    // CHAR_LENGTH counts characters, not bytes: 150 typed letters become 100, and 30 digits of
    // yield become 20. The condition skips the constructor's dish, leaving the new row alone.
    EXPECT_EQ(one("SELECT CHAR_LENGTH(NAME) || '|' || CHAR_LENGTH(VIHOD) FROM MENU_STR WHERE KOD <> " +
                  std::to_string(dish_)),
              "100|20");
}

TEST_F(DishEditor, NewDishGetsItsOwnCodeAndAnAuditLine) {
    struct Case {
        const char *section, *stored, *limit, *storedLimit;
    };
    // Section 0 passes the check and is stored as 1, and 05 loses its leading zero. The limit goes
    // from empty to a fraction to a whole number.
    const Case cases[] = {{"0", "1", "", ""}, {"05", "5", "2,5", "2.5"}, {"5", "5", "3", "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        Form_Bludo->PrepareNewDish();
        Fill("Плов", "150,5", "100", c.limit, c.section);
        Form_Bludo->BitBtn1Click(Form_Bludo->BitBtn1);
        // A difference of zero between the dish code and KOD means that the new dish took its own
        // key as its code.
        const auto r = rows(
            "SELECT KOD_BLUDO_MEROV_PROGRAM - KOD, SECTION, COALESCE(CAST(LIMIT AS VARCHAR(20)), ''), STATUS, CENA, "
            "KOD_MENU_GROUP, KOD_MENU FROM MENU_STR WHERE KOD = (SELECT MAX(KOD) FROM MENU_STR)");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0][0], "0");
        EXPECT_EQ(r[0][1], c.stored);
        EXPECT_EQ(r[0][2].substr(0, std::string(c.storedLimit).size()), c.storedLimit);
        EXPECT_EQ(r[0][3], "1");
        EXPECT_EQ(r[0][5], std::to_string(group_));
        EXPECT_EQ(r[0][6], std::to_string(list_));
    }
    // The first line belongs to the case without a limit, so it ends right after the colon. The
    // price appears as it was typed, with the comma.
    EXPECT_EQ(NewLogLines()[0], "Блюдо|Создано новое блюдо < Плов >.  Выход: 300, Цена: 150,5, Макс. % скидки: 100, Лимит: ");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DishEditor, ChangingADishFoundBySearchKeepsItsGroupAndCode) {
    // The dish of another group is current, as a context search leaves it.
    Form_Base->OpenDishes(other_);
    GoTo(Dishes(), dish_);
    // False opens the editor in full mode, with the fields loaded from the current dish.
    Form_Bludo->PrepareChangeDish(false);
    TForm_Bludo& b = *Form_Bludo;
    EXPECT_EQ(b.Caption(), "Все поля доступны для корректировки !");
    EXPECT_EQ(b.E_Cena.Text(), "90");
    EXPECT_EQ(b.E_Limit.Text(), "");
    EXPECT_EQ(b.E_Skod.Text(), "4600");
    b.E_Name.Text("Окрошка на квасе");
    b.BitBtn1Click(b.BitBtn1);
    // The group must be read from the dish and not from the current group, which is still group_.
    // The code 5000 and the barcode must also survive the save.
    EXPECT_EQ(one("SELECT NAME || '|' || KOD_MENU_GROUP || '|' || KOD_BLUDO_MEROV_PROGRAM || '|' || S_KOD FROM MENU_STR "
                  "WHERE KOD = " + std::to_string(dish_)),
              "Окрошка на квасе|" + std::to_string(other_) + "|5000|4600");
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{"Блюдо|Изменены характеристики блюда < Окрошка на квасе >.  "
                                                      "Выход: 200, Цена: 90, Макс. % скидки: 10, Лимит: "});
}

TEST_F(DishEditor, ReceivedListOpensPartlyAndThePriceFollowsTheSectionPermission) {
    Form_Base->OpenDishes(other_);
    TForm_Bludo& b = *Form_Bludo;
    // The refusal comes second on purpose: it leaves the price disabled, so the new-dish check
    // after the loop has something to restore.
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        // The box for section 2 is the one that counts, because the dish belongs to that section.
        Form_EditCena->CheckBox2.Checked(allowed);
        b.PrepareChangeDish(true);
        EXPECT_EQ(b.Caption(), "Разрешена частичная корректировка параметров блюда !");
        EXPECT_EQ(b.E_Cena.Enabled(), allowed);
        EXPECT_EQ(b.Btn_Cena.Enabled(), allowed);
        EXPECT_FALSE(b.E_Name.Enabled());
        EXPECT_FALSE(b.E_PSkidka.Enabled());
        EXPECT_TRUE(b.E_Limit.Enabled());
        host().expectModal<TForm_Bludo>([](TForm_Bludo& f) {
            // The limit gets the focus in both passes, even when the price may be edited.
            EXPECT_EQ(f.ActiveControl(), &f.E_Limit);
            f.BitBtn2.Click();
        });
        b.ShowModal();
    }
    // A new dish is always fully editable, so preparing one has to undo the partial mode.
    b.PrepareNewDish();
    EXPECT_TRUE(b.E_Name.Enabled());
    EXPECT_TRUE(b.E_Cena.Enabled());
    EXPECT_TRUE(b.Btn_Cena.Enabled());
}

TEST_F(DishEditor, KeypadReplacesThePriceOnlyWithAPositiveValue) {
    TForm_Bludo& b = *Form_Bludo;
    b.PrepareNewDish();
    b.E_Cena.Text("10");
    // The keypad is accepted each time, but zero and an empty text are not prices to take over.
    // The last value replaces the old one and keeps its comma.
    for (const char* typed : {"0", "", "250,5"}) {
        host().expectModal<TForm_Klava>([typed](TForm_Klava& k) {
            // A zero password character means that the typed digits are shown, not masked.
            EXPECT_EQ(k.Edit1.PasswordChar(), 0u);
            k.Edit1.Text(typed);
            k.ModalResult(ui::mrOk);
        });
        b.Btn_Cena.Click();
    }
    EXPECT_EQ(b.E_Cena.Text(), "250,5");
}

TEST_F(DishEditor, BarcodeDialogRefusesACodeOfTheOpenShiftsMenu) {
    TForm_ShtrihKod& d = *Form_ShtrihKod;
    const std::string taken =
        "В выбраном меню уквзанный Вами штрихкод уже назначен продукту < Окрошка >, операция отменена !!!";
    const std::string tooLong(51, '4');
    struct Case {
        bool shift;
        std::string code;
        std::string message;  // empty: accepted
    };
    // The code 4600 is refused only while a shift is open on the list that holds it. The length
    // check does not depend on the shift: 51 characters are refused either way and 50 are
    // accepted.
    const Case cases[] = {{true, "4600", taken},
                          {true, "4601", ""},
                          {true, "", ""},
                          {false, "4600", ""},
                          // A scanned code longer than the column can hold.
                          {true, tooLong, orders::menu::kLongCodeText},
                          {false, tooLong, orders::menu::kLongCodeText},
                          {true, std::string(50, '4'), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        exec("DELETE FROM SMENA");
        if (c.shift) AddShift(1, "2024-03-10", list_);
        // The dataset has to be reopened after the shift table changes, otherwise it would still
        // show the rows of the previous case.
        db::Query& open = Form_Base->QSmenaOpen;
        if (open.Active()) open.Close();
        open.Open();
        host().clearMessageBoxes();
        host().expectModal<TForm_ShtrihKod>([&](TForm_ShtrihKod& f) {
            f.Edit1.Text(c.code);
            f.BitBtn1.Click();
            // A refused code leaves the dialog open with no result. It is then cancelled here, or
            // ShowModal would not return.
            if (f.ModalResult() == ui::mrNone) f.BitBtn2.Click();
        });
        EXPECT_EQ(d.ShowModal(), c.message.empty() ? ui::mrOk : ui::mrCancel);
        EXPECT_EQ(Messages(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

TEST_F(DishEditor, SearchFindsADishCodeInAnyList) {
    const std::int64_t other = AddMenuList("Другое", 2, "2024-03-02", 0);
    // The dish gets a known code and lies in a list other than the open one, so finding it shows
    // that the search is not bound to the current list.
    exec("UPDATE MENU_STR SET KOD_BLUDO_MEROV_PROGRAM = 777 WHERE KOD = " +
         std::to_string(AddDish(other, AddGroup(other, "Г"), "Квас")));
    host().expectModal<TForm_Searh>([](TForm_Searh& f) {
        // One window serves all five searches. The last number does not fit in 64 bits and must
        // end in the ordinary not-found answer, not in a conversion error.
        for (const char* code : {"777", "12a", "5000", "1", "99999999999999999999"}) {
            f.Edit1.Text(code);
            f.BtnSearh.Click();
        }
        f.BtnExit.Click();
    });
    Form_Searh->ShowModal();
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Код <777> принадлежит блюду \"Квас\"",
                              "Код - это целое положительное число без пробелов !!!",
                              "Код <5000> принадлежит блюду \"Окрошка\"",
                              "Блюдо с таким кодом не найдено !",
                              "Блюдо с таким кодом не найдено !",
                          }));
}

TEST_F(DishEditor, PermissionCancelRestoresAndLogsTheReversal) {
    exec("INSERT INTO MY_PARAM (NAME_PARAM) VALUES ('EditCenaSection5')");
    TForm_EditCena& w = *Form_EditCena;
    // With DataReady off, setting the boxes is preparation and not a user's change, so no audit
    // lines are expected for it. The boxes then match the table: section 5 allowed, section 3 not.
    DataReady = false;
    w.CheckBox5.Checked(true);
    w.CheckBox3.Checked(false);
    DataReady = true;
    host().expectModal<TForm_EditCena>([](TForm_EditCena& f) {
        f.CheckBox3.Checked(true);
        f.CheckBox5.Checked(false);
        f.BitBtn2.Click();
    });
    EXPECT_EQ(w.ShowModal(), ui::mrCancel);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Параметры будут восстановлены"});
    // After the cancel the table holds the same single permission as before the window opened.
    EXPECT_EQ(one("SELECT LIST(NAME_PARAM) FROM MY_PARAM WHERE NAME_PARAM STARTING WITH 'EditCena'"), "EditCenaSection5");
    // Changes are written as soon as a box is switched, so a cancel has to reverse them and log
    // that too: two lines for the changes, then two for the reversal, in the same section order.
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                                 "Настройки|Добавлен параметр разрешающий менять цену меню для секции № № 3",
                                 "Настройки|Удалён параметр разрешающий менять цену меню для секции № № 5",
                                 "Настройки|Удалён параметр разрешающий менять цену меню для секции № № 3",
                                 "Настройки|Добавлен параметр разрешающий менять цену меню для секции № № 5",
                             }));
}

}  // namespace
