/*
 * Drives a touch-screen order panel: tabs of 24 dish cells under a strip with the total and the
 * lines of the current order. A press runs from Panel1MouseDown through PressButton to OrderPress,
 * which writes an order line, or, while SetupMode is on, to SetupPress, which changes the stored
 * settings of the cell. The controls in cells_ and the data in state_ and pressed_ share one
 * index, the cell number minus one. OrderOpen decides which bar buttons work, so it has to be set
 * before UpdateOrderButtons is called. The order itself is the current row of the shared query
 * Form_Base->QZakaz, which is why a new order is first made current there and then opened here.
 */
#include "orders/Unit_Prg2.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Amounts.h"
#include "core/Globals.h"
#include "core/Record.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_RG.h"
#include "orders/OrderData.h"
#include "orders/PanelLinks.h"
#include "orders/PanelRows.h"
#include "orders/Unit_FindBludo.h"
#include "orders/Unit_Image.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_SKod.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Time.h"
#include "orders/Unit_Zakaz.h"
#include "orders/Unit_Zakladki.h"
#include "platform/text/format.h"
#include "printing/Unit_Section.h"

TForm_Prg2* Form_Prg2 = nullptr;

// Cell 7 gives "2anel7". LoadPanels hands the same prefix to LoadStoredButtons, so the two must
// change together or stored cells would no longer be found. The different first letter keeps these
// rows apart from the "Panel<n>" rows of the other panel in MY_PARAM.
std::string TouchPanelKey(int n) { return "2anel" + std::to_string(n); }

namespace {

// The cell number of a cell control: the digits after its kind's name.
int CellOf(ui::Object& sender) {
    // Walks back from the end of the name over its digits, so "Panel17", "Image17", "Memo17" and
    // "Edit17" all give 17. A name without trailing digits, or with a number that does not
    // convert, gives 0, which the callers reject as out of range.
    const std::string& name = sender.Name();
    std::size_t i = name.size();
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    std::int32_t n = 0;
    if (i == name.size() || !text::try_str_to_int32(std::string_view(name).substr(i), n)) return 0;
    return n;
}

// Key codes 48 to 57 are the digits of the main row, 96 to 105 those of the numeric keypad.
// Memo1KeyDown relies on these two ranges when it subtracts 48 or 96.
bool IsDigitKey(int key) { return (key >= 48 && key <= 57) || (key >= 96 && key <= 105); }

}  // namespace

TForm_Prg2::TForm_Prg2() : ui::Form("Form_Prg2") {
    Caption("Панель быстрого выбора");
    BorderStyle(ui::BorderStyle::None);
    AutoSize(true);
    Panel999.Alignment(ui::Alignment::LeftJustify);
    Panel999.Font().Name("Arial");
    Panel999.Font().Height(-53);
    Panel999.Font().Style(ui::fsBold);
    L_NZakaz.Alignment(ui::Alignment::RightJustify);
    L_NZakaz.Font().Name("Arial");
    L_NZakaz.Font().Height(-13);
    L_NZakaz.Font().Style(ui::fsBold);
    JvDBGrid1.Color(ui::clBtnFace);
    TabSheet1.Caption("Раздел № 1");
    TabSheet2.Caption("Раздел №2");
    TabSheet3.Caption("Раздел №3");
    TabSheet4.Caption("Раздел №4");
    TabSheet5.Caption("Раздел №5");
    TabSheet6.Caption("Раздел №6");
    TabSheet7.Caption("Раздел №7");
    TabSheet8.Caption("Раздел №8");
    TabSheet9.Caption("Раздел №9");
    Btn_Setup.Caption("Настройка кнопок");
    Btn_Setup.Hint("Настройка");
    Btn_Name.Caption("Настр.разделов");
    Btn_Name.Hint("Названия разделов");
    // Starts disabled because the panel starts in order mode. Btn_SetupClick switches this button
    // together with SetupMode, and OrderPress reads its enabled state, so the two have to stay in
    // step.
    Btn_Name.Enabled(false);
    // Words stand in for the pictures of the picture buttons.
    Btn_Font.Caption("Шрифт");
    Btn_Font.Hint("Шрифт");
    Btn_Open.Caption("Новый");
    Btn_Open.Hint("Открыть новый заказ или удалить активный заказ");
    Btn_Upd.Caption("Изм.");
    Btn_Upd.Hint("Изменить заказ в рвсширеной панели заказа");
    Btn_Close.Caption("Чек");
    Btn_Close.Hint("Закрыть заказ");
    Btn_Time.Caption("Время");
    Btn_Time.Hint("Время подачи");
    Btn_Percent.Caption("%");
    Btn_Percent.Hint("Наценки");
    Btn_Percent.Font().Name("Arial");
    Btn_Percent.Font().Height(-16);
    Btn_Percent.Font().Style(ui::fsBold);
    Btn_Section.Caption("Секции");
    Btn_Section.Hint("Секции");
    Btn_Exit.Caption("Выход");
    Btn_Exit.Hint("Выход");
    Btn_Exit.ModalResult(ui::mrCancel);
    Btn_Exit.Cancel(true);
    // The statement is fixed here once; FormShow and Btn_OpenClick bind KZ and open it. Sorting by
    // KOD keeps the lines in key order each time the grid is read again.
    QZS.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD"};
    PageControl1.Font().Name("Arial");
    PageControl1.Font().Height(-16);
    tabs_ = {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4, &TabSheet5, &TabSheet6, &TabSheet7, &TabSheet8, &TabSheet9};
    cells_.reserve(CellCount);
    // Sized before use because state(n) and pressed_ are read by index, without growing. cells_ is
    // filled by the loop below in cell order, which is what lets CellAt(n) take element n - 1.
    state_.resize(CellCount);
    pressed_.assign(CellCount, false);
    for (int n = 1; n <= CellCount; ++n) {
        const std::string num = std::to_string(n);
        // Integer division places the cell. For n = 30, 29 / 24 = 1 picks TabSheet2, 29 % 4 = 1
        // gives column 1 at x = 195, and (29 % 24) / 4 = 1 gives row 1 at y = 68. Nine tabs of 24
        // hold 216 cells, so CellCount must not go beyond that.
        ui::Panel& p = tabs_[(n - 1) / 24]->make<ui::Panel>("Panel" + num);
        p.SetBounds(195 * ((n - 1) % 4), 68 * (((n - 1) % 24) / 4), 193, 67);
        ui::Image& image = p.make<ui::Image>("Image" + num);
        image.SetBounds(2, 6, 55, 55);
        image.Stretch(true);
        ui::Memo& memo = p.make<ui::Memo>("Memo" + num);
        memo.SetBounds(61, 2, 128, 42);
        memo.ReadOnly(true);
        memo.Color(ui::clBtnFace);
        memo.Font().Height(-13);
        ui::Edit& edit = p.make<ui::Edit>("Edit" + num);
        edit.SetBounds(61, 44, 72, 21);
        edit.ReadOnly(true);
        edit.Color(ui::clBtnFace);
        ui::Button& counter = p.make<ui::Button>("Button" + num);
        counter.SetBounds(136, 44, 55, 21);
        // Hidden until the cell has added a line; ClearCounts hides it again.
        counter.Visible(false);
        cells_.push_back({&p, &image, &memo, &edit, &counter});
        // The picture, name and price cover most of the panel, so they share its mouse handlers
        // and a touch on any of them counts as a press of the cell. The counter is left out: its
        // click takes a portion back, and sharing the handler would add one at the same time.
        p.OnMouseDown = image.OnMouseDown = memo.OnMouseDown = edit.OnMouseDown =
            ui::method(this, &TForm_Prg2::Panel1MouseDown);
        p.OnMouseUp = image.OnMouseUp = memo.OnMouseUp = edit.OnMouseUp = ui::method(this, &TForm_Prg2::Panel1MouseUp);
        counter.OnClick = ui::method(this, &TForm_Prg2::Button1Click);
        memo.OnKeyDown = edit.OnKeyDown = counter.OnKeyDown = ui::method(this, &TForm_Prg2::Memo1KeyDown);
    }
    Layout();
    JvDBGrid1.ReadOnly(true);
    JvDBGrid1.DataSource(&DSZS);
    JvDBGrid1.Columns().Add("NAME_BLUDO", "Блюдо", 150);
    JvDBGrid1.Columns().Add("KOLVO", "Кол.", 36);
    JvDBGrid1.Columns().Add("MY_PERCENT", "%", 27);
    JvDBGrid1.Columns().Add("CENA", "Цена", 54).DisplayFormat(core::MoneyFormat);
    JvDBGrid1.Columns().Add("MY_CENA", "С нац.", 54).DisplayFormat(core::MoneyFormat);
    JvDBGrid1.Columns().Add("MY_SUMMA", "Сумма", 54).DisplayFormat(core::MoneyFormat);

    OnCreate = ui::method(this, &TForm_Prg2::FormCreate);
    OnShow = ui::method(this, &TForm_Prg2::FormShow);
    OnHide = ui::method(this, &TForm_Prg2::FormHide);
    PageControl1.OnChange = ui::method(this, &TForm_Prg2::PageControl1Change);
    Btn_Setup.OnClick = ui::method(this, &TForm_Prg2::Btn_SetupClick);
    Btn_Name.OnClick = ui::method(this, &TForm_Prg2::Btn_NameClick);
    Btn_Font.OnClick = ui::method(this, &TForm_Prg2::Btn_FontClick);
    Btn_Open.OnClick = ui::method(this, &TForm_Prg2::Btn_OpenClick);
    Btn_Upd.OnClick = ui::method(this, &TForm_Prg2::Btn_UpdClick);
    Btn_Close.OnClick = ui::method(this, &TForm_Prg2::Btn_CloseClick);
    Btn_Percent.OnClick = ui::method(this, &TForm_Prg2::Btn_PercentClick);
    Btn_Time.OnClick = ui::method(this, &TForm_Prg2::Btn_TimeClick);
    Btn_Section.OnClick = ui::method(this, &TForm_Prg2::Btn_SectionClick);
    Btn_Exit.OnClick = ui::method(this, &TForm_Prg2::Btn_ExitClick);
    // The bar buttons get the key handler of the cells as well, since FocusRule keeps moving the
    // focus to one of them and a typed digit must still open the dish-code window.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Btn_Setup, &Btn_Name, &Btn_Font, &Btn_Open, &Btn_Upd,
                                                             &Btn_Close, &Btn_Time, &Btn_Percent, &Btn_Section,
                                                             &Btn_Exit})
        c->OnKeyDown = ui::method(this, &TForm_Prg2::Memo1KeyDown);
}

// Tabs are numbered from 1. With at(), a number outside 1 to 9 throws instead of reading past the
// array; 0 becomes a huge index after the cast and throws too.
ui::TabSheet& TForm_Prg2::Tab(int n) { return *tabs_.at(static_cast<std::size_t>(n - 1)); }

// Takes a cell number from 1, like Tab, and throws std::out_of_range for a number that has no
// cell.
const TForm_Prg2::Cell& TForm_Prg2::CellAt(int n) const { return cells_.at(static_cast<std::size_t>(n - 1)); }

// ------------------------------------------------------------------ life cycle

void TForm_Prg2::Layout() {
    namespace L = ui::layout;
    // The heights depend on each other: the strip ends at 72 where the tabs begin, and the tabs
    // end at 515, just above the bar at 516. Six rows of cells need 5 * 68 + 67 = 407, and a tab
    // row of 30 leaves 413 of the 443. Four columns need 3 * 195 + 193 = 778 of the 787.
    SetBounds(0, 0, 787, 561);
    Panel999.SetBounds(0, 0, 392, 72);
    L_NZakaz.SetBounds(324, 2, 63, 16);
    JvDBGrid1.SetBounds(392, 0, 393, 72);
    PageControl1.SetBounds(0, 72, 787, 443);
    // Tabs high enough for their large font (its whole height and the tab's
    // frame); six rows of cells still fit.
    PageControl1.TabHeight(30);
    // The touch bar: the set-up captions are the longest.
    L::Cells({{&Btn_Setup, 124},
              {&Btn_Name, 104},
              {&Btn_Font, 54},
              {&Btn_Open, 78},
              {&Btn_Upd, 78},
              {&Btn_Close, 78},
              {&Btn_Time, 64},
              {&Btn_Percent, 62},
              {&Btn_Section, 64},
              {&Btn_Exit, 64}},
             0, 516, 45, 1);
}

void TForm_Prg2::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    Top(0);
    // Centres the panel horizontally; a screen 1024 wide and a panel 787 wide give 237 / 2 =
    // 118.5, rounded to 119. On a screen narrower than the panel the result is negative and both
    // sides are cut off equally.
    Left(static_cast<int>(std::lround((ui::Application::instance().ScreenWidth() - Width()) / 2.0)));
    SetupMode = false;
    OrderOpen = false;
    for (CellState& s : state_) s = CellState{};
}

void TForm_Prg2::FormShow(ui::Object&) {
    // The cells are read from the database on the first show and kept afterwards. Setting
    // TouchPanelLoaded back to false makes the next show read them again and return to the first
    // tab.
    if (!TouchPanelLoaded) {
        TouchPanelLoaded = true;
        LoadPanels();
        PageControl1.ActivePage(&TabSheet1);
    }
    db::Query& orders = Form_Base->QZakaz;
    QZS.Close();
    // The lines are shown here just when the order window is showing and has a current order.
    // Otherwise the grid stays closed and takes the button colour, so it looks inactive.
    if (Form_Zakaz->Showing() && orders.Active() && !orders.IsEmpty()) {
        QZS.SetTransaction(Form_Base->TransactionRead);
        QZS.ParamByName("KZ").AsInt64(orders.FieldByName("KOD").AsInt64());
        QZS.Open();
        JvDBGrid1.Color(ui::clWindow);
    } else {
        JvDBGrid1.Color(ui::clBtnFace);
    }
    // The counters stand for portions added during the present showing, so they start empty each
    // time. The next press of a dish therefore writes a new line, even if the order already has
    // that dish.
    ClearCounts();
    UpdateOrderButtons();
    // Has to come after the two calls above, because both blank and hide the number label.
    L_NZakaz.Caption(orders.Active() && !orders.IsEmpty() ? orders.FieldByName("NUMBER_ZAKAZ").AsString() : "");
    L_NZakaz.Visible(true);
    if (Btn_Open.CanFocus()) Btn_Open.SetFocus();
    // In this fast-food setting the grid of the time window shows the lines of this panel.
    // FormHide points it back to Form_Base->DSZakazStr under the same condition, so the two tests
    // should be changed together.
    if (Form_Main->CB_FastFood.Checked() && Form_Main->CB_FF2.Checked()) Form_Time->GridStrZakaz.DataSource(&DSZS);
}

void TForm_Prg2::FormHide(ui::Object&) {
    if (Form_Main->CB_FastFood.Checked() && Form_Main->CB_FF2.Checked())
        Form_Time->GridStrZakaz.DataSource(&Form_Base->DSZakazStr);
}

std::string TForm_Prg2::PriceTextOf(double price) {
    const long long m = std::llround(price * 100);
    const long long kop = m % 100 < 0 ? -(m % 100) : m % 100;
    return std::to_string(m / 100) + Form_Main->E_Rub.Text() + " " + (kop < 10 ? "0" : "") + std::to_string(kop) +
           Form_Main->E_Kop.Text();
}

// Returns the largest font height, from most downwards, at which the estimated width of the text
// fits. "12.50" counts 4 * 0.72 + 0.38 = 3.26 heights; with a width of 50 and most 16, 16 needs
// 52.16 and 15 needs 48.9, so the result is 15. An empty text returns most.
int TForm_Prg2::FittingHeight(const std::string& text, int width, int most) {
    // By the widest of the sans-serif faces a workstation may draw Arial
    // with (DejaVu Sans where Arial is missing), bold too: a digit or a
    // letter takes at most 0.72 of the height, the broad Cyrillic letters
    // a whole one, a space or a stop 0.38.
    static const std::string broad = "ЖШЩЮЫМДФжшщюымдф";
    double ems = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 character tells its length, so a Cyrillic letter counts once
        // and not twice. The broad letters are all two bytes long, and since first and following
        // bytes have separate ranges, a two-byte character can match in that list only at the
        // start of a letter.
        const std::size_t length = ch < 0x80 ? 1 : (ch >> 5) == 0x6 ? 2 : (ch >> 4) == 0xE ? 3 : 4;
        const std::string glyph = text.substr(i, length);
        i += length;
        if (glyph == " " || glyph == "." || glyph == ",") ems += 0.38;
        else if (length == 2 && broad.find(glyph) != std::string::npos) ems += 1.0;
        else ems += 0.72;
    }
    // The shrinking stops at 6 to keep the text readable, so a very long text may still be wider
    // than its field. A limit below 1 is raised to 1, which keeps the font height from becoming
    // zero.
    int h = std::max(1, most);
    while (h > 6 && ems * h > width) --h;
    return h;
}

void TForm_Prg2::ShowTotal(const std::string& text) {
    // Left of the order's number, within the display's frame.
    Panel999.Font().Height(-FittingHeight(text, L_NZakaz.Left() - 8, 53));
    Panel999.Caption(text);
}

// Works from the unpressed position of the cell. With a picture the text starts at 2 + 55 + 4 =
// 61, without one at 5. On a cell still shifted by ShowPressed, the later release would move these
// fixed positions 2 to the left, so release it first. The price text must also be set already,
// because FitPrice measures it.
void TForm_Prg2::PlaceText(int n, bool withImage) {
    const Cell& c = CellAt(n);
    if (withImage) {
        const int x = c.image->Left() + c.image->Width() + 4;
        c.memo->SetBounds(x, c.memo->Top(), c.panel->Width() - c.image->Width() - 9, c.memo->Height());
        c.edit->Left(x);
    } else {
        c.memo->SetBounds(5, c.memo->Top(), c.panel->Width() - 10, c.memo->Height());
        c.edit->Left(5);
    }
    FitPrice(n);
}

void TForm_Prg2::FitPrice(int n) {
    // The price whole: the field reaches the counter, and its font (the one
    // chosen for the cells at most) shrinks until the price fits.
    const Cell& c = CellAt(n);
    // The field stops 2 before the counter even while the counter is hidden, so the price does not
    // jump when the first portion is added. With the positions from the constructor this gives 136
    // - 2 - 61 = 73 beside a picture and 129 without one.
    c.edit->Width(std::max(1, c.counter->Left() - 2 - c.edit->Left()));
    // The panel font of cell 1 serves as the store for the chosen font, see ApplyFont. It is read
    // here instead of the font of the price field, which an earlier fit may have shrunk; starting
    // from that one, a price could never grow back. A height of 0 falls back to 13.
    const int chosen = std::abs(CellAt(1).panel->Font().Height());
    c.edit->Font().Height(-FittingHeight(c.edit->Text(), c.edit->Width() - 8, chosen > 0 ? chosen : 13));
}

void TForm_Prg2::LoadPanels() {
    // All cells are emptied first because the list below brings only the stored buttons; a cell
    // missing from it has to end up blank and not keep its former dish.
    for (int n = 1; n <= CellCount; ++n) {
        const Cell& c = CellAt(n);
        state(n) = CellState{};
        c.counter->Caption("");
        c.counter->Visible(false);
        c.panel->Color(ui::clBtnFace);
        c.memo->Color(ui::clBtnFace);
        c.memo->Text("");
        c.edit->Color(ui::clBtnFace);
        c.edit->Text("");
        c.image->Visible(false);
    }
    for (const orders::panels::StoredButton& b : orders::panels::LoadStoredButtons(Form_Base->MyDB, Form_Base->TransactionRead, orders::panels::OpenShiftMenu(), "2anel", CellCount)) {
        const int n = b.number;
        const Cell& c = CellAt(n);
        CellState& s = state(n);
        s.PriceText = PriceTextOf(b.price);
        s.DishName = b.dishName;
        s.DishCode = b.dishCode;
        // A colour of 0 or less means none was chosen, and the cell keeps the button face set in
        // the first loop.
        if (b.colour > 0) {
            c.panel->Color(b.colour);
            c.edit->Color(b.colour);
            c.memo->Color(b.colour);
        }
        // The texts go in before PlaceText, which fits the font to the price found in the field.
        c.edit->Text(s.PriceText);
        c.memo->Text(s.DishName);
        bool withImage = false;
        if (b.hasImage) {
            // A stored icon that cannot be read leaves the cell without one.
            try {
                c.image->Picture().Assign(orders::panels::PictureFromBitmap(b.image));
                withImage = true;
            } catch (const std::exception&) {
                withImage = false;
            }
        }
        c.image->Visible(withImage);
        PlaceText(n, withImage);
    }
    for (int n = 1; n <= CellCount; ++n) {
        CellAt(n).panel->Visible(false);
        CellAt(n).panel->Visible(true);
    }
}

// Works in two steps: first the buttons follow OrderOpen, then a showing main form overrides part
// of them. In that second case Btn_Section and the tabs still follow OrderOpen, while Btn_Exit is
// enabled whatever its value. The number label is blanked on the way, so callers that want it set
// it afterwards.
void TForm_Prg2::UpdateOrderButtons() {
    Btn_Open.Caption(OrderOpen ? "Отменить" : "Новый");
    // While an order is open the exit is closed, so the order has to be paid or cancelled first.
    Btn_Exit.Enabled(!OrderOpen);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Btn_Upd, &Btn_Close, &Btn_Time, &Btn_Section,
                                                             &Btn_Percent, &PageControl1})
        c->Enabled(OrderOpen);
    L_NZakaz.Caption("");
    L_NZakaz.Visible(false);
    if (Form_Main->Showing()) {
        // The picker role: the order belongs to the order window.
        for (ui::Control* c :
             std::initializer_list<ui::Control*>{&Btn_Open, &Btn_Close, &Btn_Time, &Btn_Upd, &Btn_Percent})
            c->Enabled(false);
        Btn_Exit.Enabled(true);
    } else {
        Btn_Open.Enabled(true);
    }
}

// An empty caption is the sign OrderPress goes by: it then writes a new line and replaces LineKey
// and PortionCount. That is why the old values may stay in state_ here.
void TForm_Prg2::ClearCounts() {
    for (int n = 1; n <= CellCount; ++n) {
        CellAt(n).counter->Caption("");
        CellAt(n).counter->Visible(false);
    }
    L_NZakaz.Caption("");
    L_NZakaz.Visible(false);
}

// Moves the contents by 2 and lowers the bevel to look pushed in. The flag makes a repeated call
// harmless: two presses without a release would otherwise shift by 4 and the release would take
// back just 2.
void TForm_Prg2::ShowPressed(int n) {
    if (pressed_[static_cast<std::size_t>(n - 1)]) return;
    pressed_[static_cast<std::size_t>(n - 1)] = true;
    const Cell& c = CellAt(n);
    for (ui::Control* x : std::initializer_list<ui::Control*>{c.image, c.memo, c.edit, c.counter})
        x->SetBounds(x->Left() + 2, x->Top() + 2, x->Width(), x->Height());
    c.panel->BevelOuter(ui::BevelCut::Lowered);
}

void TForm_Prg2::ShowReleased(int n) {
    // A release without a matching press must not move anything. This happens in set-up mode,
    // where SetupPress has released the cell before the mouse button comes up.
    if (!pressed_[static_cast<std::size_t>(n - 1)]) return;
    pressed_[static_cast<std::size_t>(n - 1)] = false;
    const Cell& c = CellAt(n);
    for (ui::Control* x : std::initializer_list<ui::Control*>{c.image, c.memo, c.edit, c.counter})
        x->SetBounds(x->Left() - 2, x->Top() - 2, x->Width(), x->Height());
    c.panel->BevelOuter(ui::BevelCut::Raised);
}

// Takes the focus away from the cell fields after a press and gives it to the first button in this
// order that can have it. With an order open that is normally Btn_Close, and when the order
// belongs to the order window it is Btn_Exit.
void TForm_Prg2::FocusRule() {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Btn_Close, &Btn_Open, &Btn_Exit, &Btn_Setup})
        if (c->Enabled() && c->CanFocus()) {
            c->SetFocus();
            return;
        }
}

// ------------------------------------------------------------------ presses

void TForm_Prg2::Panel1MouseDown(ui::Object& Sender, ui::MouseButton, ui::ShiftState, int, int) {
    const int n = CellOf(Sender);
    if (n < 1 || n > CellCount) return;
    // The work starts on the press and not on the release, so the cell is drawn as pushed before
    // the database is used.
    PressedButton = n;
    ShowPressed(n);
    PressButton(n);
}

void TForm_Prg2::Panel1MouseUp(ui::Object& Sender, ui::MouseButton, ui::ShiftState, int, int) {
    const int n = CellOf(Sender);
    if (n >= 1 && n <= CellCount) ShowReleased(n);
    FocusRule();
}

// The result tells whether the press was carried through; in order mode an empty cell counts as
// true as well. AddFoundDish enters here too, without the drawing of a press.
bool TForm_Prg2::PressButton(int n) { return SetupMode ? SetupPress(n) : OrderPress(n); }

// Adds one portion of the dish on the cell. The first press of a showing inserts a line and keeps
// its key, later presses raise the quantity of that line. A refused write leaves the counter as it
// was.
bool TForm_Prg2::OrderPress(int n) {
    if (!Btn_Name.Enabled() && orders::panels::OrderStopped()) return false;
    CellState& s = state(n);
    if (s.DishCode == 0) return true;
    if (Form_Main->CB_Beep.Checked()) ui::Beep(600, 7);
    const Cell& c = CellAt(n);
    // Disabled while the line is written so that a second touch cannot start the same work; each
    // return below enables it again.
    c.panel->Enabled(false);
    db::Query& dish = orders::panels::DishQuery();
    // The cells are loaded once and kept, so the dish is looked up in the menu of the open shift
    // on each press. It may have left the menu since, and then nothing is written.
    if (!orders::panels::FindTodaysDish(dish, Form_Base->TransactionRead, orders::panels::OpenShiftMenu(), s.DishCode)) {
        ui::ShowMessage(orders::panels::kDishMissingText);
        dish.Close();
        c.panel->Enabled(true);
        return false;
    }
    if (!c.counter->Caption().empty()) {
        // WriteLine takes the new total and not the difference, so the count goes up first. From 2
        // it writes 3, and if that is refused the count returns to 2 and still agrees with the
        // caption.
        s.PortionCount += 1;
        if (!orders::panels::WriteLine(dish, s.LineKey, s.PortionCount).done) {
            c.panel->Enabled(true);
            s.PortionCount -= 1;
            return false;
        }
        c.counter->Caption(std::to_string(s.PortionCount));
    } else {
        // Key 0 stands for a line that does not exist yet. The key that comes back is kept twice:
        // OrderPress reads it from the state, Button1Click from the counter's Tag.
        const orders::panels::LineWrite w = orders::panels::WriteLine(dish, 0, 1);
        if (!w.done) {
            c.panel->Enabled(true);
            return false;
        }
        s.LineKey = w.lineKey;
        s.PortionCount = 1;
        c.counter->Tag(w.lineKey);
        c.counter->Caption("1");
        c.counter->Visible(true);
    }
    dish.Close();
    c.counter->Visible(true);
    c.panel->Enabled(true);
    orders::panels::ShowTotals();
    return true;
}

// Takes one portion back from the line this cell added. A counter at 3 writes 2 and shows 2; at 1
// it writes 0 and disappears, after which the next press of the cell starts a new line.
void TForm_Prg2::Button1Click(ui::Object& Sender) {
    const int n = CellOf(Sender);
    if (n < 1 || n > CellCount) return;
    const Cell& c = CellAt(n);
    CellState& s = state(n);
    std::int32_t shown = 0;
    if (!text::try_str_to_int32(c.counter->Caption(), shown) || shown < 1) return;
    db::Query& dish = orders::panels::DishQuery();
    if (!orders::panels::FindTodaysDish(dish, Form_Base->TransactionRead, orders::panels::OpenShiftMenu(), s.DishCode)) {
        // The line cannot be written without its dish row: nothing changes.
        ui::ShowMessage(orders::panels::kDishMissingText);
        dish.Close();
        return;
    }
    // A refusal only comes from a raised quantity; taking one back always goes through.
    orders::panels::WriteLine(dish, static_cast<std::int64_t>(c.counter->Tag()), shown - 1);
    dish.Close();
    // Kept equal to the caption, because OrderPress counts on from this field and not from what is
    // shown.
    s.PortionCount -= 1;
    if (shown == 1) {
        c.counter->Caption("");
        c.counter->Visible(false);
    } else {
        c.counter->Caption(std::to_string(shown - 1));
    }
    orders::panels::ShowTotals();
}

void TForm_Prg2::AddFoundDish(db::Query& found) {
    if (!found.Active()) return;
    if (found.IsEmpty()) {
        ui::ShowMessage(orders::panels::kDishMissingText);
        found.Close();
        return;
    }
    // If a cell holds the dish, its press is used, so the cell's counter and line go up as if it
    // had been touched. Otherwise there is no cell to remember a line key, and each find asks for
    // a new line with quantity 1.
    const std::int64_t code = found.FieldByName("KOD_BLUDO_MEROV_PROGRAM").AsInt64();
    for (int n = 1; n <= CellCount; ++n)
        if (state(n).DishCode == code) {
            PressButton(n);
            return;
        }
    if (Form_Main->CB_Beep.Checked()) ui::Beep(600, 7);
    orders::panels::WriteLine(found, 0, 1);
    orders::panels::ShowTotals();
}

void TForm_Prg2::Memo1KeyDown(ui::Object&, int& Key, ui::ShiftState) {
    if (!OrderOpen) return;
    if (IsDigitKey(Key)) {
        // Both key ranges lead to the same digit: 53 and 101 both give 5. The digit goes into the
        // code window before it opens, so the first key typed is not lost.
        const int digit = Key >= 96 ? Key - 96 : Key - 48;
        Form_SKod->Edit1.Text(std::to_string(digit));
        Form_SKod->ShowModal();
    }
    FocusRule();
}

void TForm_Prg2::PageControl1Change(ui::Object&) { FocusRule(); }

// ------------------------------------------------------------------ the order

void TForm_Prg2::Btn_OpenClick(ui::Object&) {
    // One button with two jobs: without an open order it creates one, with an open order it
    // deletes it after a question. Creating stops before anything is written if there is no open
    // shift or the current user is not found.
    db::Query& orders = Form_Base->QZakaz;
    if (!OrderOpen) {
        Btn_Percent.Caption("%");
        Form_Zakaz->OrderGone = 0;
        db::Query& open = Form_Base->QSmenaOpen;
        // Read now: the panel stays open from one order to the next while
        // the shift is closed and opened on other workstations.
        orders::Reopen(open);
        if (open.IsEmpty()) {
            ui::ShowMessage("Необходимо сначала открыть смену !!!");
            return;
        }
        db::Query& person = Form_Base->QPerson;
        if (!orders::LocateCurrentUser(person)) {
            ui::ShowMessage(orders::NoCurrentUserText());
            return;
        }
        // The new-order form is not shown here; its fields merely carry the opening date and time,
        // which the record below reads back.
        Form_NewZakaz->DateOpen.DateTime(text::today());
        Form_NewZakaz->TimeOpen.DateTime(text::now());

        const std::string fio = person.FieldByName("FIO").AsString();
        const orders::NewOrderResult made = orders::CreateOrder(
            open.FieldByName("KOD").AsInt64(),
            [&] {
                R_Record rec;
                // The field count 6 has to match the entries 0 to 5 that follow. The last argument
                // of Set goes with the member that is filled: 2 with IntValue, 1 with StrValue, 4
                // with DateValue and 5 with TimeValue.
                rec.Start("ZAKAZ", 6);
                rec.Set(0, "KOD_SMENA", 2).IntValue = open.FieldByName("KOD").AsInt64();
                rec.Set(1, "KOD_MENU", 2).IntValue = open.FieldByName("KOD_MENU").AsInt64();
                rec.Set(2, "KOD_PERSON", 2).IntValue = person.FieldByName("KOD").AsInt64();
                rec.Set(3, "INFO_ZAKAZ", 1).StrValue = Form_NewZakaz->CB_Names.Text();
                rec.Set(4, "DATE_OPEN", 4).DateValue = Form_NewZakaz->DateOpen.DateTime();
                rec.Set(5, "TIME_OPEN", 5).TimeValue = Form_NewZakaz->TimeOpen.DateTime();
                return Form_Main->InsertRecord(rec);
            },
            {"Новый заказ,  № ", ", обслуживает < " + fio + " >"});
        if (!made.ok) {
            orders::Reopen(open);
            ui::ShowMessage("Необходимо сначала открыть смену !!!");
            return;
        }
        const std::int64_t kod = made.order.kod;
        const std::int64_t number = made.order.number;
        // The dishes and "Чек" go to the list's current order: none opens
        // unless that is the order just made, as on the shift sheet.
        if (!Form_Main->ListNewOrder(kod)) return;
        // Set before UpdateOrderButtons, which enables the tabs and the order buttons from it. The
        // number label is filled after that call because the call blanks it.
        OrderOpen = true;
        QZS.Close();
        QZS.SetTransaction(Form_Base->TransactionRead);
        QZS.ParamByName("KZ").AsInt64(kod);
        QZS.Open();
        UpdateOrderButtons();
        Panel999.Color(ui::clWindow);
        JvDBGrid1.Color(ui::clWindow);
        L_NZakaz.Caption("N " + std::to_string(number));
        L_NZakaz.Visible(true);
        return;
    }

    if (ui::Application::instance().MessageBox("Вы действительно желаете удалить этот заказ ?", "Удаление заказа",
                                               ui::MB_OKCANCEL) != ui::IDOK)
        return;
    QZS.Close();
    if (orders.Active() && !orders.IsEmpty()) {
        // The key and the log text are taken from the current row while it still exists; after the
        // deletion and the reopening below, the query stands on other data.
        const std::int64_t kod = orders.FieldByName("KOD").AsInt64();
        std::string text = "Удалён заказ № " + orders.FieldByName("NUMBER_ZAKAZ").AsString() + ", Обслуживал " +
                           orders.FieldByName("FIO").AsString() + ", Сумма " +
                           text::format_float("", orders.FieldByName("SUMMA").AsFloat()) + ", Скидка " +
                           text::format_float("", orders.FieldByName("SKIDKA").AsFloat()) + ", Касса " +
                           text::format_float("", orders.FieldByName("KASSA").AsFloat());
        if (orders.FieldByName("KOD_LS").AsInt64() > 0)
            text += " Был оформлен на Л/Счёт < " + orders.FieldByName("FIO1").AsString() + " >";
        orders::Claim claim;
        // Claim, deletion and log entry share one write unit. If the claim fails, the unit ends
        // early and neither deletes nor logs anything.
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
            // Not while a receipt of the order is unfinished on another workstation.
            claim = orders::ClaimOpenOrder(kod);
            if (!claim) return;
            db::StoredProc& proc = Form_Base->MyStoredProc;
            proc.StoredProcName = "DEL_ZAKAZ";
            proc.ParamByName("KOD_ZAKAZA").AsInt64(kod);
            proc.ExecProc();
            Form_Main->WriteLog("Смена", text);
        });
        // A marked order stays open on the panel: its lines are shown again and the user is told
        // why. With any other failed claim the user is told as well, but the order is then ended
        // here just like a deleted one.
        if (claim.result == orders::Claim::Marked) {
            QZS.Open();
            orders::RefuseMarked(kod, claim.order.number, *claim.order.mark);
            return;
        }
        if (!claim) orders::Inform(orders::kChangedElsewhereText);
        orders.Close();
        orders.Open();
    }
    Panel999.Caption("");
    EndOrder();
    Btn_Percent.Caption("%");
}

// Shared end of a cancelled and a paid order. OrderOpen has to become false before
// UpdateOrderButtons, or the buttons would stay as for an open order. The total in Panel999 is
// cleared by the callers.
void TForm_Prg2::EndOrder() {
    Panel999.Color(ui::clBtnFace);
    JvDBGrid1.Color(ui::clBtnFace);
    QZS.Close();
    PageControl1.Enabled(false);
    ClearCounts();
    OrderOpen = false;
    UpdateOrderButtons();
}

void TForm_Prg2::Btn_CloseClick(ui::Object&) {
    double total = 0;
    // The total comes from the caption of the order window, so that label must be up to date. A
    // text that is not a number or a total of 0 ends the click without a message.
    if (!text::try_str_to_float(Form_Zakaz->L_Itog.Caption(), total) || total == 0) return;
    orders::panels::PrepareChange(total);
    // The panel lets go of the order only when the change window is confirmed; after a cancel
    // everything stays open and can be continued.
    if (Form_Sdacha->ShowModal() != ui::mrOk) return;
    Panel999.Caption("");
    EndOrder();
    if (Btn_Open.Enabled() && Btn_Open.CanFocus()) Btn_Open.SetFocus();
}

void TForm_Prg2::Btn_UpdClick(ui::Object&) {
    db::Query& orders = Form_Base->QZakaz;
    if (!orders.Active() || orders.IsEmpty()) return;
    db::Query q(Form_Base->MyDB, Form_Base->TransactionRead);
    q.SQL = {"SELECT KOD FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ"};
    q.ParamByName("KZ").AsInt64(orders.FieldByName("KOD").AsInt64());
    q.Open();
    // Asked from the database with a query of its own, so the answer does not depend on whether
    // the grid is open. An order without lines is not opened in the order window.
    const bool hasLines = !q.IsEmpty();
    q.Close();
    if (!hasLines) return;
    Form_Main->Btn_OpenZakaz.Click();
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Form_Zakaz->Btn_ScreenSaver, &Form_Zakaz->Btn_Vibor,
                                                             &Form_Zakaz->BtnClose, &Form_Zakaz->Btn_Sdacha})
        c->Enabled(true);
}

void TForm_Prg2::Btn_PercentClick(ui::Object&) {
    // The order window's rule, for the order as the database holds it: this
    // panel never shows the order window whose button would know. The click
    // below runs the markup whatever that button last showed, so a refusal
    // says why here.
    db::Query& orders = Form_Base->QZakaz;
    if (orders.Active() && !orders.IsEmpty()) {
        const std::string refusal = Form_Zakaz->MarkupRefusal(orders.FieldByName("KOD").AsInt64());
        if (!refusal.empty()) {
            ui::ShowMessage(refusal);
            return;
        }
    }
    Form_Zakaz->CanEdit = true;
    Form_Zakaz->Btn_Nacenka.Click();
}

void TForm_Prg2::Btn_TimeClick(ui::Object&) { Form_Time->ShowModal(); }

void TForm_Prg2::Btn_SectionClick(ui::Object&) {
    if (orders::panels::OrderStopped()) return;
    Form_Section->PrepareSections();
    Form_Section->ShowModal();
}

void TForm_Prg2::Btn_ExitClick(ui::Object&) {
    // Users whose status number is above kStatusChief get the ReturnToSplash flag; the main form
    // is made visible for everyone.
    if (CurrentUserStatus > kStatusChief) ReturnToSplash = true;
    Form_Main->Visible(true);
}

// ------------------------------------------------------------------ set-up

void TForm_Prg2::Btn_SetupClick(ui::Object&) {
    // Entering set-up closes the buttons that work on an order and opens the tabs, which are
    // disabled while no order is open and would not take presses. Leaving it calls
    // UpdateOrderButtons, which works the states out again from OrderOpen, so none has to be
    // remembered.
    SetupMode = !SetupMode;
    if (SetupMode) {
        Btn_Setup.Caption("Приём заказов");
        for (ui::Control* c : std::initializer_list<ui::Control*>{&Btn_Exit, &Btn_Section, &Btn_Open, &Btn_Upd,
                                                                 &Btn_Close, &Btn_Time})
            c->Enabled(false);
        Btn_Name.Enabled(true);
        ClearCounts();
        PageControl1.Enabled(true);
    } else {
        Btn_Setup.Caption("Настройка кнопок");
        Btn_Name.Enabled(false);
        UpdateOrderButtons();
    }
}

void TForm_Prg2::Btn_NameClick(ui::Object&) { Form_Zakladki->ShowModal(); }

void TForm_Prg2::ApplyFont(const ui::Font& f) {
    // The panel of cell 1 keeps the font as chosen; FitPrice and Btn_FontClick read it from there.
    // It must be set before the prices are fitted, because the fit may shrink the fonts of the
    // price fields.
    CellAt(1).panel->Font().Assign(f);
    for (int n = 1; n <= CellCount; ++n)
        for (ui::Control* c : std::initializer_list<ui::Control*>{CellAt(n).memo, CellAt(n).edit, CellAt(n).counter})
            c->Font().Assign(f);
    for (int n = 1; n <= CellCount; ++n) FitPrice(n);
}

void TForm_Prg2::Btn_FontClick(ui::Object&) {
    FontDialog1.Font().Assign(CellAt(1).panel->Font());
    if (!FontDialog1.Execute()) return;
    const ui::Font& f = FontDialog1.Font();
    db::Query& w = Form_Base->QWrite1;
    // The old rows go and the new ones come in one write unit. Size and name are stored as values,
    // while bold, italic and underline are stored by the mere presence of a row. The deletion is
    // therefore what turns a style off: a font without italic simply gets no "prg2_f4" row.
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        w.SetTransaction(Form_Base->TransactionWrite);
        w.SQL = {"DELETE FROM MY_PARAM WHERE NAME_PARAM >= :S1 AND NAME_PARAM <= :S2"};
        w.ParamByName("S1").AsString("prg2_f1");
        w.ParamByName("S2").AsString("prg2_f9");
        w.ExecSQL();
        w.SQL = {"INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES(:S1, :S2)"};
        w.ParamByName("S1").AsString("prg2_f1");
        w.ParamByName("S2").AsInteger(f.Size());
        w.ExecSQL();
        w.SQL = {"INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES(:S1, :S2)"};
        w.ParamByName("S1").AsString("prg2_f2");
        w.ParamByName("S2").AsString(f.Name());
        w.ExecSQL();
        const std::pair<const char*, ui::FontStyles> styles[] = {
            {"prg2_f3", ui::fsBold}, {"prg2_f4", ui::fsItalic}, {"prg2_f5", ui::fsUnderline}};
        for (const auto& [name, style] : styles) {
            if ((f.Style() & style) == 0) continue;
            w.SQL = {"INSERT INTO MY_PARAM (NAME_PARAM) VALUES(:S1)"};
            w.ParamByName("S1").AsString(name);
            w.ExecSQL();
        }
    });
    ApplyFont(f);
}

bool TForm_Prg2::SetupPress(int n) {
    // Released at once, because the dialogs below may keep the mouse release from arriving and
    // PlaceText needs the unpressed position.
    ShowReleased(n);
    CellState& s = state(n);
    const Cell& c = CellAt(n);
    TForm_RG& choice = *Form_RG;
    choice.RadioGroup1.Caption("Выбираем для кнопки");
    choice.RadioGroup1.Items().Clear();
    for (const char* item : {"Блюдо", "Пиктограмму", "Цвет кнопки", "Освобождаем кнопку"})
        choice.RadioGroup1.Items().Add(item);
    choice.RadioGroup1.ItemIndex(0);
    if (choice.ShowModal() != ui::mrOk) return false;
    // The number is the position in the item list above: 0 dish, 1 icon, 2 colour, 3 free the
    // button. Reordering the items means changing the comparisons below.
    const int what = choice.RadioGroup1.ItemIndex();
    const std::string key = TouchPanelKey(n);

    // Updates one column of the cell's row in its own committed transaction.
    auto updateRow = [&](const char* sql, const char* param, const std::function<void(db::Param&)>& value) {
        // The statement must contain :N for the key of the cell besides the named parameter. The
        // value is set by a callback, so the same helper serves the bytes of an icon and the
        // number of a colour.
        db::Query& w = Form_Base->QWrite1;
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
            w.SetTransaction(Form_Base->TransactionWrite);
            w.SQL = {sql};
            value(w.ParamByName(param));
            w.ParamByName("N").AsString(key);
            w.ExecSQL();
        });
    };

    bool clear = false;
    if (what == 1) {
        // The row of a cell is inserted together with its dish, and an UPDATE creates none. On an
        // empty cell the icon would have no row to go to.
        if (s.DishCode == 0) {
            ui::ShowMessage("Назначить пиктограмму можно только для кнопки, у которой есть назначенное блюдо !!!");
            return false;
        }
        if (Form_Image->ShowModal() != ui::mrOk) return false;
        const ui::Picture& picture = Form_Image->Image1.Picture();
        // Nothing was ever loaded into the picker: there is no icon to give.
        if (picture.Empty()) return false;
        const std::string bitmap = orders::panels::BitmapFromPicture(picture);
        updateRow("UPDATE MY_PARAM SET IMAGE_PARAM = :I WHERE NAME_PARAM = :N", "I",
                  [&](db::Param& p) { p.AsBytes(bitmap); });
        c.image->Picture().Assign(picture);
        c.image->Visible(true);
        PlaceText(n, true);
        return true;
    }
    if (what == 2) {
        if (s.DishCode == 0) {
            ui::ShowMessage("Назначить цвет можно только для кнопки, у которой есть назначенное блюдо !!!");
            return false;
        }
        ColorDialog1.Color(c.panel->Color());
        if (!ColorDialog1.Execute()) return false;
        const ui::Color colour = ColorDialog1.Color();
        updateRow("UPDATE MY_PARAM SET FLOAT_PARAM = :C WHERE NAME_PARAM = :N", "C",
                  [&](db::Param& p) { p.AsFloat(colour); });
        c.panel->Color(colour);
        c.memo->Color(colour);
        c.edit->Color(colour);
        return false;
    }
    if (what == 3) {
        if (ui::Application::instance().MessageBox("Вы действительно желаете освободить выбранную кнопку?",
                                                   "Освобождение кнопки", ui::MB_OKCANCEL) != ui::IDOK)
            return false;
        clear = true;
    } else if (what == 0) {
        TForm_FindBludo& find = *Form_FindBludo;
        find.E_Context.Text("");
        // The handler is called directly to fill the list now; the Locate that follows needs open
        // rows to place the cursor on the present dish.
        find.TimerOpenStrTimer(find);
        if (s.DishCode != 0) find.QStr.Locate("KOD_BLUDO_MEROV_PROGRAM", db::Value(s.DishCode));
        // This colour travels both ways: the dialog starts with that of the cell, and the value it
        // holds at the end is stored with the dish.
        find.Panel1.Color(c.panel->Color());
        if (find.ShowModal() != ui::mrOk) return false;
        // The dialog can also ask for the button to be cleared. The mark is reset to 0 so that the
        // next confirmed choice is not taken for another such request.
        if (find.Tag() == TForm_FindBludo::kClearRequest) {
            find.Tag(0);
            clear = true;
        }
    } else {
        return false;
    }

    // Drops work still pending on the shared write transaction, so that the units below do not
    // commit it along with their own.
    core::writer::RollbackQuietly(&Form_Base->TransactionWrite);
    if (clear) {
        if (s.DishCode != 0) {
            core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
                orders::panels::DeleteButtonRow(Form_Main->Writer, key);
                Form_Main->WriteLog(orders::panels::kAuditArea,
                                    "Очищено значение < " + s.DishName + " > с кнопки № " + std::to_string(n));
            });
        }
        // Reset after the write unit, because the log text above still needs the name of the dish.
        s = CellState{};
        c.memo->Text("");
        c.edit->Text("");
        c.counter->Caption("");
        c.counter->Visible(false);
        c.image->Picture().Clear();
        c.image->Visible(false);
        PlaceText(n, false);
    } else {
        TForm_FindBludo& find = *Form_FindBludo;
        if (!find.QStr.Active() || find.QStr.IsEmpty()) return false;
        const std::int64_t code = find.QStr.FieldByName("KOD_BLUDO_MEROV_PROGRAM").AsInt64();
        // A dish may sit on one cell only, since AddFoundDish stops at the first match. If cell 12
        // holds it and cell 30 is being set, the message names 12 and nothing is written. The cell
        // itself is skipped, so its own dish can be chosen again to change the colour.
        for (int k = 1; k <= CellCount; ++k)
            if (k != n && state(k).DishCode == code) {
                ui::ShowMessage("Выбранное Вами блюдо уже назначено кнопке № " + std::to_string(k));
                return false;
            }
        const std::string name = find.QStr.FieldByName("NAME").AsString();
        const std::string price = PriceTextOf(find.QStr.FieldByName("CENA").AsFloat());
        const ui::Color colour = find.Panel1.Color();
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
            // Also a stored row whose dish is not in today's menu: one row per cell.
            orders::panels::DeleteButtonRow(Form_Main->Writer, key);
            orders::panels::InsertButtonRow(Form_Main->Writer, key, code, name, n, colour);
            Form_Main->WriteLog(orders::panels::kAuditArea,
                                "Назначено блюдо < " + name + " > для кнопки № " + std::to_string(n));
        });
        // Starting from a fresh state also drops the line key and the count of the former dish, so
        // the next order press cannot change that dish's line.
        s = CellState{};
        s.DishCode = code;
        s.DishName = name;
        s.PriceText = price;
        c.memo->Text(name);
        c.edit->Text(price);
        PlaceText(n, false);
        c.counter->Caption("");
        c.counter->Visible(false);
        c.panel->Color(colour);
        c.memo->Color(colour);
        c.edit->Color(colour);
    }
    // A newly assigned dish starts without an icon, even if the cell had one before; the row was
    // replaced and the icon has to be chosen again.
    c.image->Picture().Clear();
    c.image->Visible(false);
    c.panel->Visible(false);
    c.panel->Visible(true);
    return true;
}
