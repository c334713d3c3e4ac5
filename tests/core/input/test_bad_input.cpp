// Bad input in the windows' fields: each failure reaches the user as one
// Russian message naming the field, through the error box a user sees, and
// nothing is written; the edits bound to text columns take no more than the
// column holds.

#include <new>

#include "core/ColumnLengths.h"
#include "core/FieldInput.h"
#include "core/Unit_Name.h"
#include "accounts/Unit_FindLS.h"
#include "accounts/Unit_FindLSSmena.h"
#include "accounts/Unit_LS.h"
#include "accounts/Unit_ToLS.h"
#include "core/Unit_Person.h"
#include "orders/Unit_Bludo.h"
#include "orders/Unit_FindBludo.h"
#include "orders/Unit_Limit.h"
#include "orders/Unit_Menu.h"
#include "orders/Unit_NewNacenka.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_PZ.h"
#include "orders/Unit_Vibor.h"
#include "platform/db/error.h"
#include "platform/text/format.h"
#include "tests/orders/menu/menu_fixture.h"

namespace {

using test::MenuTest;


// Each "Щ" takes two bytes in UTF-8, so letters(150) is 300 bytes long while the messages expected
// below report 150: the limits under test count characters, not bytes.
std::string letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "Щ";
    return s;
}

class BadInput : public MenuTest {
protected:
    // Builds one menu list with one group in it and walks the windows down to that group. The
    // order matters: the group needs the list's key, and each query is opened and placed on its
    // row before the next level is opened with that key. The message boxes are cleared last, so a
    // test sees just what its own actions produce.
    BadInput() {
        // As start-up does: the edits bound to their columns, the error
        // box's Russian texts.
        core::forms::ApplyColumnLengths(Form_Base->MyDB, Form_Base->TransactionRead);
        // Replaces the text source of the application-wide error box, the one AsUser() reaches
        // through guarded(). The exact messages expected in the tests depend on it.
        ui::Application::instance().ExceptionText = core::forms::UserMessage;
        list_ = AddMenuList("Основное", 1, "2024-03-01", 0);
        group_ = AddGroup(list_, "Горячее");
        Form_Base->OpenMenuList(0);
        GoTo(Lists(), list_);
        Form_Base->OpenGroups(list_);
        GoTo(Groups(), group_);
        Form_Base->OpenDishes(group_);
        host().clearMessageBoxes();
    }
    // Runs a user's action as the host runs it: an exception goes to the
    // error box.
    void AsUser(const std::function<void()>& f) { ui::Application::instance().guarded(f); }
    std::int64_t list_ = 0, group_ = 0;
};

TEST_F(BadInput, EachFailureNamesItsFieldInRussianAndWritesNothing) {
    enum class Where { NewGroup, NewList, NewDish };
    // The field name has two uses: it labels the trace and it selects which edit receives the
    // input. A renamed field must therefore also be renamed in the comparisons inside the loop.
    struct Case {
        Where where;
        const char* field;
        std::string input;
        std::string message;
    };
    // The lengths sit beyond the limit of their own column: 51 letters against 50 for a menu's
    // name, 150 against 100 for a group or a dish. The order has eleven digits, more than a 32-bit
    // integer can hold (2147483647).
    const Case cases[] = {
        // The dialog itself refuses an empty or non-digit order; digits beyond
        // the column's range pass it.
        {Where::NewGroup, "Порядок", "99999999999", "В поле «Порядок» слишком большое число: «99999999999»."},
        {Where::NewGroup, "Название группы", letters(150),
         "Поле «Название группы» вмещает не больше 100 символов, а введено 150. Сократите текст."},
        {Where::NewList, "Название меню", letters(51),
         "Поле «Название меню» вмещает не больше 50 символов, а введено 51. Сократите текст."},
        {Where::NewDish, "Наименование блюда", letters(150),
         "Поле «Наименование блюда» вмещает не больше 100 символов, а введено 150. Сократите текст."},
        // The dish editor's own checks name its number fields.
        {Where::NewDish, "Цена", "1,2,3", "В поле \"Цена\" должно быть записано положительное число !"},
        {Where::NewDish, "Макс. % скидки", "", "В поле \"Макс. % скидки\" должно быть записано целое число от 0 до 100 !"},
        {Where::NewDish, "№ секции", "", "В поле \"№ секции\" должно быть записано целое число от 1 до 5 !"},
    };
    // The three row counts are joined into one string, so a row added by any of the cases changes
    // it and fails the comparison after the loop.
    const std::string before = one("SELECT COUNT(*) FROM MENU_GROUP") + "/" + one("SELECT COUNT(*) FROM SPISOK_MENU") +
                               "/" + one("SELECT COUNT(*) FROM MENU_STR");
    for (const Case& c : cases) {
        // The input is cut to 12 bytes to keep the trace short. That is six whole Cyrillic
        // letters, as an even cut does not split a two-byte letter.
        SCOPED_TRACE(std::string(c.field) + " <- \"" + c.input.substr(0, 12) + "\"");
        host().clearMessageBoxes();
        if (c.where == Where::NewDish) {
            TForm_Bludo& b = *Form_Bludo;
            // The editor is first filled with acceptable values and then one field is overwritten,
            // so the message can be put down to that field alone.
            b.PrepareNewDish();
            b.E_Name.Text("Плов");
            b.E_Vihod.Text("300");
            b.E_Cena.Text("10");
            b.E_PSkidka.Text("5");
            b.E_Limit.Text("");
            b.E_Section.Text("1");
            // The field is a const char*, so it is turned into a std::string to compare the text
            // and not the pointers. A name matching none of the three falls through to the dish's
            // name edit.
            ui::Edit* target = std::string(c.field) == "Цена"           ? &b.E_Cena
                               : std::string(c.field) == "Макс. % скидки" ? &b.E_PSkidka
                               : std::string(c.field) == "№ секции"       ? &b.E_Section
                                                                          : &b.E_Name;
            target->Text(c.input);
            AsUser([&] { b.BitBtn1Click(b.BitBtn1); });
        } else {
            // The handler is registered before the click below, because the click is what opens
            // the dialog. It spoils one field and gives the other a good value: the order case
            // uses the name "Напитки", the group name case uses the order "1".
            host().expectModal<TForm_Name>([&](TForm_Name& d) {
                d.Edit1.Text(std::string(c.field) == "Порядок" ? "Напитки" : c.input);
                if (c.where == Where::NewGroup) d.Edit2.Text(std::string(c.field) == "Порядок" ? c.input : "1");
                d.BitBtn1.Click();
            });
            InMenu([&](TForm_Menu& m) {
                Select(m, list_);
                AsUser([&] { (c.where == Where::NewGroup ? m.BtnNewGR : m.BtnNew).Click(); });
            });
        }
        // Comparing the whole list also catches a second message, or none. It covers both routes:
        // the editor's own checks and an exception that AsUser() passes to the error box.
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    }
    EXPECT_EQ(one("SELECT COUNT(*) FROM MENU_GROUP") + "/" + one("SELECT COUNT(*) FROM SPISOK_MENU") + "/" +
                  one("SELECT COUNT(*) FROM MENU_STR"),
              before);
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(BadInput, EditsBoundToTextColumnsTakeNoMoreThanTheColumnHolds) {
    struct Case {
        // Held as the common base class, since the table mixes plain edits with the combo box
        // CB_Names of the order window.
        ui::Control* edit;
        int length;
    };
    const Case cases[] = {
        {&Form_Bludo->E_Name, 100},  {&Form_Bludo->E_Dop, 100},       {&Form_Bludo->E_Vihod, 20},
        {&Form_Person->E_FIO, 50},   {&Form_Person->E_Login, 20},     {&Form_PZ->Edit1, 120},
        {&Form_NewZakaz->CB_Names, 120}, {&Form_LS->E_Name, 100},  {&Form_NewNacenka->Edit1, 250},
        // The search boxes: no name they look in is longer.
        {&Form_Menu->E_Context, 100}, {&Form_Vibor->E_Context, 100}, {&Form_Limit->E_Context, 100},
        {&Form_FindBludo->E_Context, 100}, {&Form_FindLS->E_Context, 100}, {&Form_FindLSSmena->E_Context, 100},
        {&Form_ToLS->E_Context, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit->form()->Name() + "." + c.edit->Name());
        auto* e = dynamic_cast<ui::Edit*>(c.edit);
        auto* b = dynamic_cast<ui::ComboBox*>(c.edit);
        // MaxLength() is read through whichever of the two casts succeeded, so an entry in the
        // table has to be an Edit or a ComboBox; b is used without a check when e is null.
        EXPECT_EQ(e ? e->MaxLength() : b->MaxLength(), c.length);
    }
}

// Whatever still escapes a handler raw is put into Russian by the error box.
TEST_F(BadInput, TheMenusContextSearchFindsADishByAllOfItsLongestName) {
    // Exactly the 100 characters that both the name column and the search box take, so this is the
    // longest search a user can type.
    const std::string name = letters(100);
    AddDish(list_, group_, name);
    Form_Menu->CB_Context.Checked(true);
    // The full name, then its first 99 letters, which are 2 * 99 = 198 bytes. Both are contained
    // in the name, so both must find the one dish.
    for (const std::string& typed : {name, name.substr(0, 2 * 99)}) {
        SCOPED_TRACE(typed.size() / 2);
        host().clearMessageBoxes();
        Form_Menu->E_Context.Text(typed);
        // Run through AsUser() so that a failing query ends up as a message, which the next check
        // reports, instead of an exception that ends the test.
        AsUser([&] { Form_Menu->OpenDishes(group_); });
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        EXPECT_EQ(Dishes().RecordCount(), 1);
    }
    Form_Menu->CB_Context.Checked(false);
}

TEST_F(BadInput, TheErrorBoxNeverShowsTheRawEnglishOfTheRuntimeOrFirebird) {
    struct Case {
        std::function<void()> fails;
        std::string message;
    };
    // The entries go from conversion errors through a database error to plain C++ exceptions. A
    // runtime_error that already has a Russian text keeps it and gains a full stop.
    const Case cases[] = {
        {[] { text::str_to_int(""); }, "Поле не заполнено: нужно целое число."},
        {[] { text::str_to_float("abc"); }, "Введено «abc», а нужно число."},
        {[this] { exec("UPDATE MENU_GROUP SET NAME_GROUP = '" + letters(150) + "'"); },
         "Текст длиннее, чем вмещает поле базы данных: не больше 100 символов, а введено 150. Сократите текст."},
        {[] { throw std::runtime_error("Нет связи с базой"); }, "Нет связи с базой."},
        {[] { throw std::bad_alloc(); },
         "Не хватает памяти: действие не выполнено. Закройте ненужные программы и повторите его."},
        // A search text with a character the database's code page lacks.
        {[] {
             // The query is shared by the program's windows, so it is closed before its SQL is
             // replaced.
             db::Query& q = Form_Base->QRead1;
             q.Close();
             q.SQL = {"SELECT COUNT(*) FROM MENU_GROUP WHERE NAME_GROUP CONTAINING :N"};
             q.ParamByName("N").AsString("суп 中");
             q.Open();
         },
         "Текст нельзя передать в базу данных (параметр N): у знака U+4E2D нет кода в кодировке CP1251."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        host().clearMessageBoxes();
        AsUser(c.fails);
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    }
    // The UPDATE above has no WHERE and would have renamed every group; the name from the
    // constructor shows that it changed nothing.
    EXPECT_EQ(one("SELECT NAME_GROUP FROM MENU_GROUP"), "Горячее");
}

}  // namespace
