/*
 * Fills a restaurant-style main window with a sample menu grid and a clock, and a modal dialog
 * that takes a number of guests from the keyboard or an on-screen keypad. The constructors place
 * the controls and bind the handlers, while the menu rows are made later, in FormCreate. The
 * new-order button runs the dialog and then reads the number back from the dialog's edit. The
 * windows reach each other through the global pointers, so both must exist before that button is
 * pressed.
 */
#include "app/example_forms.h"

#include <cstdlib>
#include <string>

#include "platform/text/datetime.h"

TForm_Example* Form_Example = nullptr;
TForm_ExampleGuests* Form_ExampleGuests = nullptr;

namespace {

// Pads with one zero for the clock: 7 gives "07", 12 stays "12".
std::string twoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

TForm_Example::TForm_Example() {
    Caption("Vorlanto 5.7.10 — пример окна");
    SetBounds(0, 0, 760, 520);

    Panel_Top.Align(ui::Align::Top);
    Panel_Top.Height(56);
    Panel_Top.Color(ui::clNavy);
    Panel_Top.Font().Color(ui::clWhite);
    Panel_Top.Font().Size(16);
    Panel_Top.Font().Style(ui::fsBold);
    Panel_Top.Caption("Ресторан «Морвада» · Зал 1 · Столик 12");
    Label_Clock.SetBounds(660, 18, 80, 20);
    Label_Clock.Alignment(ui::Alignment::RightJustify);
    Label_Clock.Font().Color(ui::clYellow);
    Label_Clock.Font().Size(12);

    Label_Menu.SetBounds(12, 68, 200, 16);
    Label_Menu.Caption("Меню (дорогие блюда — жирным):");
    Grid_Menu.SetBounds(12, 88, 420, 330);
    Grid_Menu.RowHeight(24);
    Grid_Menu.RowSelect(true);
    Grid_Menu.MultiSelect(true);
    Grid_Menu.Columns().Add("NAME", "Блюдо", 250);
    Grid_Menu.Columns().Add("PRICE", "Цена, грн", 90).Alignment(ui::Alignment::RightJustify);
    Grid_Menu.Columns().Add("GROUP", "Группа", 75);
    // The handler reads QMenu, which is still null here; FormCreate fills it before it gives the
    // grid a data source.
    Grid_Menu.OnGetCellParams = ui::method(this, &TForm_Example::Grid_MenuGetCellParams);

    Label_Comment.SetBounds(450, 88, 120, 16);
    Label_Comment.Caption("Комментарий к заказу:");
    Edit_Comment.SetBounds(450, 108, 290, 24);
    Edit_Comment.OnChange = ui::method(this, &TForm_Example::Edit_CommentChange);
    Check_Receipt.SetBounds(450, 144, 200, 20);
    Check_Receipt.Caption("Печатать чек");
    Check_Receipt.Checked(true);
    Radio_Payment.SetBounds(450, 174, 290, 80);
    Radio_Payment.Caption("Оплата");
    Radio_Payment.Items().Add("Наличные");
    Radio_Payment.Items().Add("Банковская карта");
    Radio_Payment.ItemIndex(0);

    Btn_NewOrder.SetBounds(450, 300, 140, 40);
    Btn_NewOrder.Caption("Новый заказ");
    Btn_NewOrder.OnClick = ui::method(this, &TForm_Example::Btn_NewOrderClick);
    Btn_Exit.SetBounds(600, 300, 140, 40);
    Btn_Exit.Caption("Выход");
    Btn_Exit.OnClick = ui::method(this, &TForm_Example::Btn_ExitClick);

    Panel_Status.Align(ui::Align::Bottom);
    Panel_Status.Height(28);
    Panel_Status.BevelOuter(ui::BevelCut::Lowered);
    Panel_Status.Alignment(ui::Alignment::LeftJustify);
    Panel_Status.Caption("  Готово. Ёлки-палки, съешь же ещё этих мягких французских булок!");

    Timer_Clock.Interval(1000);
    Timer_Clock.OnTimer = ui::method(this, &TForm_Example::Timer_ClockTimer);
    OnCreate = ui::method(this, &TForm_Example::FormCreate);
}

void TForm_Example::FormCreate(ui::Object&) {
    ui::Size s = ui::Application::instance().screenSize();
    SetBounds((s.width - Width()) / 2, (s.height - Height()) / 2, Width(), Height());
    QMenu = std::make_unique<ui::TableDataSet>(std::vector<std::string>{"NAME", "PRICE", "GROUP"},
                                               std::vector<std::vector<std::string>>{
                                                   {"Борщ украинский", "85.00", "Первые"},
                                                   {"Солянка мясная", "110.00", "Первые"},
                                                   {"Вареники с вишней", "95.00", "Вторые"},
                                                   {"Шашлык из баранины", "320.00", "Гриль"},
                                                   {"Осётр на углях", "540.00", "Гриль"},
                                                   {"Салат «Оливье»", "70.00", "Салаты"},
                                                   {"Чай с лимоном", "25.00", "Напитки"},
                                                   {"Квас хлебный", "30.00", "Напитки"},
                                               });
    QMenu->Open();
    Grid_Menu.DataSource(QMenu.get());
    // Called directly so that the clock shows the time at once instead of waiting 1000 ms for the
    // first tick.
    Timer_ClockTimer(*this);
}

void TForm_Example::Timer_ClockTimer(ui::Object&) {
    text::DateParts t = text::decode(text::now());
    Label_Clock.Caption(twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second));
}

// Styles a cell from the PRICE of the dataset's current record, so it relies on that record being
// the row drawn. Prices from 300 up turn bold maroon: "320.00" does, "110.00" does not.
void TForm_Example::Grid_MenuGetCellParams(ui::Object&, ui::CellParams& Params) {
    if (std::atof(QMenu->FieldText("PRICE").c_str()) >= 300) {
        Params.Font.Style(ui::fsBold);
        Params.Font.Color(ui::clMaroon);
    }
    // Every second row is striped, except when highlighted, so the stripe does not cover the
    // selection colour.
    if (Params.Row % 2 == 1 && !Params.Highlight) Params.Background = ui::clCream;
}

void TForm_Example::Edit_CommentChange(ui::Object&) {
    Panel_Status.Caption("  Комментарий: " + Edit_Comment.Text());
}

void TForm_Example::Btn_NewOrderClick(ui::Object&) {
    // The dialog object outlives its closing, so the entered text can still be read here; FormShow
    // clears it at the next opening.
    if (Form_ExampleGuests->ShowModal() == ui::mrOk)
        Panel_Status.Caption("  Заказ открыт, гостей: " + Form_ExampleGuests->Edit_Guests.Text());
    else
        Panel_Status.Caption("  Заказ не открыт");
}

void TForm_Example::Btn_ExitClick(ui::Object&) { Close(); }

TForm_ExampleGuests::TForm_ExampleGuests() {
    Caption("Новый заказ");
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 300, 330);
    Label_Guests.SetBounds(16, 16, 150, 16);
    Label_Guests.Caption("Количество гостей:");
    Edit_Guests.SetBounds(16, 38, 268, 28);
    Edit_Guests.MaxLength(2);
    Edit_Guests.Font().Size(14);
    Edit_Guests.OnKeyPress = ui::method(this, &TForm_ExampleGuests::Edit_GuestsKeyPress);
    Panel_Keys.SetBounds(16, 76, 268, 190);
    Panel_Keys.BevelOuter(ui::BevelCut::None);
    static const char* const keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "С", "0", "←"};
    // Lays the keys out three to a row: i = 7 gives column 1 and row 2, so the key "2" stands at x
    // 90, y 94.
    for (int i = 0; i < 12; ++i) {
        auto& b = Panel_Keys.make<ui::SpeedButton>("Key" + std::to_string(i));
        b.SetBounds((i % 3) * 90, (i / 3) * 47, 86, 43);
        b.Caption(keys[i]);
        b.Font().Size(14);
        // KeyClick tells the keys apart by this index, so the order of `keys` and the numbers
        // tested there must change together.
        b.Tag(i);
        b.OnClick = ui::method(this, &TForm_ExampleGuests::KeyClick);
    }
    BitBtn_Ok.SetBounds(16, 280, 130, 36);
    BitBtn_Ok.Kind(ui::BitBtnKind::OK);
    BitBtn_Ok.Caption("ОК");
    BitBtn_Cancel.SetBounds(154, 280, 130, 36);
    BitBtn_Cancel.Kind(ui::BitBtnKind::Cancel);
    BitBtn_Cancel.Caption("Отмена");
    OnShow = ui::method(this, &TForm_ExampleGuests::FormShow);
    OnCloseQuery = ui::method(this, &TForm_ExampleGuests::FormCloseQuery);
}

// Runs at each showing: the dialog object is reused, so the number from the previous order has to
// be cleared.
void TForm_ExampleGuests::FormShow(ui::Object&) {
    CenterOver(*Form_Example);
    Edit_Guests.Text("");
    Edit_Guests.SetFocus();
}

// Keeps the dialog open when OK is pressed with no number entered. Cancel passes, because only the
// mrOk result is checked.
void TForm_ExampleGuests::FormCloseQuery(ui::Object&, bool& CanClose) {
    if (ModalResult() == ui::mrOk && Edit_Guests.Text().empty()) {
        ui::Application::instance().MessageBox("Укажите количество гостей.", "Новый заказ",
                                               ui::MB_OK | ui::MB_ICONWARNING);
        CanClose = false;
    }
}

void TForm_ExampleGuests::Edit_GuestsKeyPress(ui::Object&, char32_t& Key) {
    // Digits only (and Backspace).
    if (Key != 8 && (Key < U'0' || Key > U'9')) Key = 0;
}

// Edits a copy of the text and writes it back. Tag 9 clears it, tag 11 removes the last digit, and
// the other keys append their caption while there are fewer than two characters: pressing 1, 2, 5
// leaves "12".
void TForm_ExampleGuests::KeyClick(ui::Object& Sender) {
    std::int64_t k = static_cast<ui::Control&>(Sender).Tag();
    std::string t = Edit_Guests.Text();
    if (k == 9)
        t.clear();
    else if (k == 11) {
        // A digit is one byte, so pop_back removes exactly one; the check matters because pop_back
        // on an empty string is undefined.
        if (!t.empty()) t.pop_back();
    } else if (t.size() < 2)
        t += static_cast<ui::Control&>(Sender).Caption();
    Edit_Guests.Text(t);
    // Puts the caret after the last digit, so that typing goes on from where the keypad stopped.
    Edit_Guests.SelStart(static_cast<int>(t.size()));
}
