/*
 * Runs a panel of quick-choice buttons, nine tabs of 45, where a press either adds a dish to the
 * order or, in setup mode, assigns a dish to the button. Each button pairs a ui::Panel with a
 * ButtonState of the same number, counted from 1. Assignments are stored as rows keyed by
 * QuickPanelKey, loaded at the first showing and kept in memory afterwards. The order line a
 * button is working on lasts for one showing: hiding the window puts the plain faces back, and the
 * next press starts a new line.
 */
#include "orders/Unit_Prg.h"

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Wait.h"
#include "orders/PanelLinks.h"
#include "orders/PanelRows.h"
#include "orders/Unit_FindBludo.h"
#include "orders/Unit_Group.h"
#include "orders/Unit_Klava.h"
#include "orders/Unit_SKod.h"
#include "orders/Unit_Zakladki.h"
#include "platform/text/format.h"
#include "printing/Unit_Section.h"

TForm_Prg* Form_Prg = nullptr;

// One string serves as both the control's name and the key of the stored row: button 7 is
// "Panel7". ButtonOf cuts off the five-letter prefix and LoadPanels searches by it, so all three
// must change together.
std::string QuickPanelKey(int n) { return "Panel" + std::to_string(n); }

namespace {

constexpr const char* kBadQuantityText = "Введено неверное количество !";

void FocusIfPossible(ui::Control& c) {
    if (c.CanFocus()) c.SetFocus();
}

// The button number of a cell control: its name without "Panel".
int ButtonOf(ui::Object& sender) {
    // "Panel46" gives 46. A name that is too short or has no number after the prefix gives 0,
    // which the mouse handlers ignore as out of range.
    std::int32_t n = 0;
    const std::string& name = sender.Name();
    if (name.size() <= 5 || !text::try_str_to_int32(std::string_view(name).substr(5), n)) return 0;
    return n;
}

// Virtual key codes: 48 to 57 are the digits of the main keyboard, 96 to 105 those of the numeric
// pad.
bool IsDigitKey(int key) { return (key >= 48 && key <= 57) || (key >= 96 && key <= 105); }

}  // namespace

TForm_Prg::TForm_Prg() : ui::Form("Form_Prg") {
    Caption("Панель быстрого выбора");
    BorderIcons(0);
    AutoSize(true);
    TabSheet1.Caption("Раздел № 1");
    TabSheet2.Caption("Раздел № 2");
    TabSheet3.Caption("Раздел № 3");
    TabSheet4.Caption("Раздел № 4");
    TabSheet5.Caption("Раздел № 5");
    TabSheet6.Caption("Раздел № 6");
    TabSheet7.Caption("Раздел № 7");
    TabSheet8.Caption("Раздел №8");
    TabSheet9.Caption("Раздел №9");
    Btn_Setup.Caption("Настройка кнопок");
    Btn_Name.Caption("Имена разделов");
    Btn_Name.Enabled(false);
    Btn_Kvo.Caption("Панель кол-во ВЫКЛ.");
    Btn_Clear.Caption("Очистить все панели");
    Btn_Clear.Enabled(false);
    Btn_Section.Caption("Секции");
    Btn_Exit.ModalResult(ui::mrCancel);
    Btn_Exit.Cancel(true);
    // Words stand in for the pictures of the two picture buttons.
    Btn_Exit.Caption("Выход");
    Btn_Exit.Hint("Выход");
    Btn_Exit.ShowHint(true);
    Btn_ScreenSaver.Caption("Заставка");
    Btn_ScreenSaver.Hint("Заставка");
    Btn_ScreenSaver.ShowHint(true);
    Btn_ScreenSaver.ModalResult(ui::mrCancel);
    Btn_ScreenSaver.Cancel(true);
    // Must be filled before the loop below, which picks each button's sheet by index.
    tabs_ = {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4, &TabSheet5, &TabSheet6, &TabSheet7, &TabSheet8, &TabSheet9};
    static constexpr int rowTop[9] = {0, 47, 95, 143, 190, 238, 286, 333, 381};
    buttons_.reserve(ButtonCount);
    state_.resize(ButtonCount);
    // Each sheet has 9 rows of 5. Button 58, for example, has index 57: 57 / 45 = 1 gives
    // TabSheet2, 57 % 5 = 2 gives x = 312, and (57 % 45) / 5 = 2 gives y = 95. Nine sheets hold
    // 405 buttons, so ButtonCount cannot exceed that without another tab.
    for (int n = 1; n <= ButtonCount; ++n) {
        ui::Panel& p = tabs_[(n - 1) / 45]->make<ui::Panel>(QuickPanelKey(n));
        p.SetBounds(156 * ((n - 1) % 5), rowTop[((n - 1) % 45) / 5], 155, 42);
        p.BevelWidth(2);
        p.Alignment(ui::Alignment::LeftJustify);
        p.Font().Name("MS Sans Serif");
        p.Font().Height(-11);
        p.Font().Style(ui::fsBold);
        p.OnMouseDown = ui::method(this, &TForm_Prg::Panel1MouseDown);
        p.OnMouseUp = ui::method(this, &TForm_Prg::Panel1MouseUp);
        buttons_.push_back(&p);
    }
    Layout();

    OnCreate = ui::method(this, &TForm_Prg::FormCreate);
    OnShow = ui::method(this, &TForm_Prg::FormShow);
    OnHide = ui::method(this, &TForm_Prg::FormHide);
    Btn_Setup.OnClick = ui::method(this, &TForm_Prg::Btn_SetupClick);
    Btn_Kvo.OnClick = ui::method(this, &TForm_Prg::Btn_KvoClick);
    Btn_Clear.OnClick = ui::method(this, &TForm_Prg::Btn_ClearClick);
    Btn_Name.OnClick = ui::method(this, &TForm_Prg::Btn_NameClick);
    Btn_Section.OnClick = ui::method(this, &TForm_Prg::Btn_SectionClick);
    Btn_ScreenSaver.OnClick = ui::method(this, &TForm_Prg::Btn_ScreenSaverClick);
    // All seven bottom buttons share the key handler, so a typed digit is caught whichever of them
    // has the focus.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Btn_Setup, &Btn_Name, &Btn_Kvo, &Btn_Clear, &Btn_Section,
                                                             &Btn_Exit, &Btn_ScreenSaver})
        c->OnKeyDown = ui::method(this, &TForm_Prg::Btn_SetupKeyDown);
}

void TForm_Prg::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 787, 495);
    // Nine rows of 42 fit under tabs 20 high.
    PageControl1.SetBounds(0, 0, 787, 451);
    // The last row starts at 381 and is 42 high, so with the tabs it ends at 443, inside the 451
    // of the page control.
    PageControl1.TabHeight(20);
    L::Cells({{&Btn_Setup, 126},
              {&Btn_Name, 126},
              {&Btn_Kvo, 136},
              {&Btn_Clear, 136},
              {&Btn_Section, 98},
              {&Btn_Exit, 78},
              {&Btn_ScreenSaver, 80}},
             0, 453, 42, 1);
}

ui::TabSheet& TForm_Prg::Tab(int n) { return *tabs_.at(static_cast<std::size_t>(n - 1)); }

// Button numbers start at 1 and the vector at 0. A number outside the range makes at() throw
// instead of reaching a wrong button.
ui::Panel& TForm_Prg::Button(int n) { return *buttons_.at(static_cast<std::size_t>(n - 1)); }

// The face colour itself records that the button has a line in this showing: ShowOrdered paints it
// clWindow. Repainting a button therefore changes how its next press is handled.
bool TForm_Prg::Ordered(int n) { return Button(n).Color() == ui::clWindow; }

// ------------------------------------------------------------------ life cycle

void TForm_Prg::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    SetupMode = false;
    AskQuantity = false;
    for (ButtonState& s : state_) s = ButtonState{};
}

void TForm_Prg::FormShow(ui::Object&) {
    Caption("Панель быстрого выбора");
    Btn_ScreenSaver.Enabled(!Form_Main->CB_FastFood.Checked());
    // The stored buttons are read once; later showings use the state in memory until something
    // resets QuickPanelLoaded.
    if (!QuickPanelLoaded) {
        QuickPanelLoaded = true;
        LoadPanels();
        PageControl1.ActivePage(&TabSheet1);
    }
    Cleared = false;
    FocusIfPossible(Btn_Setup);
}

// Takes the quantities and the ordered colour off the buttons, so the next showing does not add to
// lines of this one.
void TForm_Prg::FormHide(ui::Object&) { RefreshPanels(); }

void TForm_Prg::LoadPanels() {
    // Only buttons with a stored row come back from the query, so the rest have to be emptied
    // first.
    for (int n = 1; n <= ButtonCount; ++n) ClearButton(n);
    for (const orders::panels::StoredButton& b : orders::panels::LoadStoredButtons(Form_Base->MyDB, Form_Base->TransactionRead, orders::panels::OpenShiftMenu(), "Panel", ButtonCount)) {
        ButtonState& s = state(b.number);
        s.ButtonColour = b.colour;
        s.DishName = b.dishName;
        s.DishCode = b.dishCode;
        Button(b.number).Color(orders::panels::FaceColour(b.colour));
        Button(b.number).Caption(b.dishName);
    }
}

// Repaints from the state without altering it. LineKey and Quantity keep their old values, but
// once the ordered colour is gone the next press overwrites them.
void TForm_Prg::RefreshPanels() {
    for (int n = 1; n <= ButtonCount; ++n) {
        Button(n).Caption(state(n).DishName);
        Button(n).Color(orders::panels::FaceColour(state(n).ButtonColour));
    }
}

void TForm_Prg::ClearButton(int n) {
    state(n) = ButtonState{};
    Button(n).Caption("");
    Button(n).Color(ui::clBtnFace);
}

void TForm_Prg::ShowOrdered(int n) {
    Button(n).Caption(orders::panels::QuantityText(state(n).Quantity) + " " + state(n).DishName);
    Button(n).Color(ui::clWindow);
}

void TForm_Prg::Raise(int n) { Button(n).BevelOuter(ui::BevelCut::Raised); }

// Leaves LineKey and Quantity alone; SetupPress zeroes them before it calls this.
void TForm_Prg::AssignFromFill(int n, std::int64_t dishCode, const std::string& name, ui::Color colour) {
    ButtonState& s = state(n);
    s.DishCode = dishCode;
    s.DishName = name;
    s.ButtonColour = colour;
    Button(n).Caption(name);
    Button(n).Color(colour);
}

// ------------------------------------------------------------------ presses

void TForm_Prg::Panel1MouseDown(ui::Object& Sender, ui::MouseButton, ui::ShiftState, int, int) {
    const int n = ButtonOf(Sender);
    if (n < 1 || n > ButtonCount) return;
    if (SetupMode)
        SetupPress(n);
    else
        OrderPress(n);
}

void TForm_Prg::Panel1MouseUp(ui::Object& Sender, ui::MouseButton, ui::ShiftState, int, int) {
    const int n = ButtonOf(Sender);
    if (n >= 1 && n <= ButtonCount) Raise(n);
    // The focus goes back to the bottom row, where the shared key handler picks up typed digits.
    FocusIfPossible(Btn_Setup);
}

// Adds the button's dish to the order in one of two ways. Without AskQuantity every press adds
// one: three presses write 1, 2 and 3 to the same line. With it the keypad asks for a number,
// which replaces the line's quantity. WriteLine takes the full quantity rather than the
// difference, and a line key of 0 asks for a new line whose key is kept for later presses.
void TForm_Prg::OrderPress(int n) {
    Button(n).BevelOuter(ui::BevelCut::Lowered);
    FocusIfPossible(Btn_Setup);
    if (orders::panels::OrderStopped()) return;
    ButtonState& s = state(n);
    // Code 0 marks a button with no dish.
    if (s.DishCode == 0) return;
    if (Form_Main->CB_Beep.Checked()) ui::Beep(600, 7);
    ui::Panel& button = Button(n);
    db::Query& dish = orders::panels::DishQuery();

    if (!AskQuantity) {
        // The button is off while the dish is looked up and written; every return in this branch
        // has to switch it on again.
        button.Enabled(false);
        if (!orders::panels::FindTodaysDish(dish, Form_Base->TransactionRead, orders::panels::OpenShiftMenu(), s.DishCode)) {
            ui::ShowMessage(orders::panels::kDishMissingText);
            dish.Close();
            button.Enabled(true);
            Raise(n);
            return;
        }
        if (Ordered(n)) {
            // Raised before the write, because WriteLine needs the new total, and taken back if
            // the write fails, so the state keeps matching the stored line.
            s.Quantity += 1;
            if (!orders::panels::WriteLine(dish, s.LineKey, s.Quantity).done) {
                s.Quantity -= 1;
                button.Enabled(true);
                Raise(n);
                return;
            }
        } else {
            const orders::panels::LineWrite w = orders::panels::WriteLine(dish, 0, 1);
            if (!w.done) {
                button.Enabled(true);
                Raise(n);
                return;
            }
            s.LineKey = w.lineKey;
            s.Quantity = 1;
        }
        dish.Close();
        ShowOrdered(n);
        button.Enabled(true);
        return;
    }

    if (!orders::panels::FindTodaysDish(dish, Form_Base->TransactionRead, orders::panels::OpenShiftMenu(), s.DishCode)) {
        ui::ShowMessage(orders::panels::kDishMissingText);
        dish.Close();
        Raise(n);
        return;
    }
    Form_Klava->Caption("Нет зачения - значит 1");
    Form_Klava->Edit1.Text("");
    // The keypad is shared with the login, so its masking is turned off while a quantity is typed.
    Form_Klava->Edit1.PasswordChar(0);
    const int answer = Form_Klava->ShowModal();
    // Copied out now, since resetting the keypad below blanks the field.
    const std::string entry = Form_Klava->Edit1.Text();
    // The keypad goes back to its password look for the login.
    Form_Klava->Edit1.Text("");
    Form_Klava->Edit1.PasswordChar(U'#');
    Form_Klava->Caption("");
    // Cancel on the keypad means no change.
    if (answer != ui::mrOk) {
        dish.Close();
        Raise(n);
        return;
    }
    // An empty entry means 1, as the keypad's caption says. Text that is not a number, or a
    // negative one, is refused before anything is written.
    double q = 1;
    if (!entry.empty() && (!text::try_str_to_float(entry, q) || q < 0)) {
        ui::ShowMessage(kBadQuantityText);
        dish.Close();
        Raise(n);
        return;
    }
    // Read once, before the repainting below changes what Ordered returns.
    const bool ordered = Ordered(n);
    // Nought on a button with no line of this showing would write an empty line.
    if (!ordered && q == 0) {
        dish.Close();
        Raise(n);
        return;
    }
    const orders::panels::LineWrite w = orders::panels::WriteLine(dish, ordered ? s.LineKey : 0, q);
    if (!w.done) {
        dish.Close();
        Raise(n);
        return;
    }
    dish.Close();
    if (ordered && q == 0) {
        // The writer removed the line: the button starts afresh.
        s.LineKey = 0;
        s.Quantity = 0;
        button.Caption(s.DishName);
        button.Color(orders::panels::FaceColour(s.ButtonColour));
    } else {
        if (!ordered) s.LineKey = w.lineKey;
        s.Quantity = q;
        ShowOrdered(n);
    }
    Raise(n);
}

// Lets the user pick a dish and colour for the button in the search window, then stores the
// choice. The window answers in one of three ways: any result but mrOk changes nothing, mrOk with
// Tag 100 empties the button, and mrOk otherwise assigns the dish on which its query stands.
void TForm_Prg::SetupPress(int n) {
    Raise(n);
    ButtonState& s = state(n);
    Form_Group->Tag(n);
    TForm_FindBludo& find = *Form_FindBludo;
    find.E_Context.Text("");
    ui::Object& sender = find;
    // The search handler is called directly, with the text already blanked, so that Locate then
    // looks for the present dish in an unfiltered result.
    find.TimerOpenStrTimer(sender);
    if (s.DishCode != 0) find.QStr.Locate("KOD_BLUDO_MEROV_PROGRAM", db::Value(s.DishCode));
    // A stored colour of 0 means none was chosen, so the sample shows the ordinary button colour.
    find.Panel1.Color(s.ButtonColour != 0 ? s.ButtonColour : ui::clBtnFace);
    if (find.ShowModal() != ui::mrOk) return;

    core::writer::RollbackQuietly(&Form_Base->TransactionWrite);
    const std::string key = QuickPanelKey(n);
    if (find.Tag() == 100) {
        // Reset at once, or the next ordinary choice would be taken for a request to clear.
        find.Tag(0);
        if (s.DishCode != 0) {
            core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
                orders::panels::DeleteButtonRow(Form_Main->Writer, key);
                Form_Main->WriteLog(orders::panels::kAuditArea,
                                    "Очищено значение < " + key + " > с кнопки № " + std::to_string(n));
            });
        }
        ClearButton(n);
        return;
    }

    if (!find.QStr.Active() || find.QStr.IsEmpty()) return;
    const std::int64_t code = find.QStr.FieldByName("KOD_BLUDO_MEROV_PROGRAM").AsInt64();
    const std::string name = find.QStr.FieldByName("NAME").AsString();
    // Asks once for each other button that already has this dish; a single refusal abandons the
    // assignment before anything is written.
    for (int k = 1; k <= ButtonCount; ++k) {
        if (k == n || state(k).DishCode != code) continue;
        const int answer = ui::Application::instance().MessageBox(
            "Выбранное Вами блюдо уже назначено кнопке № " + std::to_string(k) +
                ". Вы действительно желаете назначить это же блюдо другой кнопке ? Это возможно, но не желательно !!!",
            "Назначение блюд", ui::MB_OKCANCEL);
        if (answer != ui::IDOK) {
            Raise(n);
            return;
        }
    }
    const ui::Color colour = find.Panel1.Color();
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // Also a stored row whose dish is not in today's menu: one row per button.
        orders::panels::DeleteButtonRow(Form_Main->Writer, key);
        orders::panels::InsertButtonRow(Form_Main->Writer, key, code, name, n, colour);
        Form_Main->WriteLog(orders::panels::kAuditArea, "Назначено блюдо < " + name + " > для кнопки № " + std::to_string(n));
    });
    // Shown only once it is stored, so a failed write leaves the button as it was.
    s.LineKey = 0;
    s.Quantity = 0;
    AssignFromFill(n, code, name, colour);
}

// Adds one portion of a dish found outside the panel, given as the current row of the query. If a
// button has that dish, its line and face are updated just as a press would do; otherwise a
// separate line of quantity 1 is written and no button changes.
void TForm_Prg::AddFoundDish(db::Query& found) {
    if (!found.Active() || found.IsEmpty()) {
        ui::ShowMessage(orders::panels::kDishMissingText);
        found.Close();
        return;
    }
    const std::int64_t code = found.FieldByName("KOD_BLUDO_MEROV_PROGRAM").AsInt64();
    int n = 0;
    // Stops at the first match, so a dish assigned to two buttons is counted on the lower number.
    for (int k = 1; k <= ButtonCount && n == 0; ++k)
        if (state(k).DishCode == code) n = k;
    if (n == 0) {
        orders::panels::WriteLine(found, 0, 1);
    } else {
        ButtonState& s = state(n);
        if (Ordered(n)) {
            s.Quantity += 1;
            if (!orders::panels::WriteLine(found, s.LineKey, s.Quantity).done) {
                s.Quantity -= 1;
                return;
            }
        } else {
            const orders::panels::LineWrite w = orders::panels::WriteLine(found, 0, 1);
            if (!w.done) return;
            s.LineKey = w.lineKey;
            s.Quantity = 1;
        }
        found.Close();
        ShowOrdered(n);
    }
    orders::panels::ShowTotals();
    FocusIfPossible(Btn_Setup);
}

// ------------------------------------------------------------------ bottom row

void TForm_Prg::Btn_SetupClick(ui::Object&) {
    // Setup mode closes the ways out of the panel and opens naming and clearing. Entering it also
    // repaints the faces, so quantities do not hide the assignments, and a later press on such a
    // button starts a new order line.
    SetupMode = !SetupMode;
    if (SetupMode) {
        Btn_Setup.Caption("Приём заказов");
        Btn_Exit.Enabled(false);
        Btn_ScreenSaver.Enabled(false);
        Btn_Section.Enabled(false);
        Btn_Name.Enabled(true);
        Btn_Clear.Enabled(true);
        RefreshPanels();
    } else {
        Btn_Setup.Caption("Настройка кнопок");
        Btn_Exit.Enabled(true);
        Btn_ScreenSaver.Enabled(true);
        Btn_Section.Enabled(true);
        Btn_Name.Enabled(false);
        Btn_Clear.Enabled(false);
    }
}

void TForm_Prg::Btn_KvoClick(ui::Object&) {
    if (!DataReady) return;
    core::writer::RollbackQuietly(&Form_Base->TransactionWrite);
    db::Query& w = Form_Base->QWrite1;
    w.SetTransaction(Form_Base->TransactionWrite);
    // The setting is the presence of a panelkvo row, so the present state decides: on deletes it,
    // off inserts it. Both statements use :NP, so one binding fits either.
    if (AskQuantity)
        w.SQL = {"DELETE FROM MY_PARAM WHERE NAME_PARAM = :NP"};
    else
        w.SQL = {"INSERT INTO MY_PARAM (NAME_PARAM) VALUES (:NP)"};
    w.ParamByName("NP").AsString("panelkvo");
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        w.ExecSQL();
    });
    // The switch and its caption change only once the row is stored.
    AskQuantity = !AskQuantity;
    Btn_Kvo.Caption(AskQuantity ? "Панель кол-во ВКЛ." : "Панель кол-во ВЫКЛ.");
}

void TForm_Prg::Btn_ClearClick(ui::Object&) {
    if (ui::Application::instance().MessageBox(
            "Вы действительно хотите очистить кнопки на всех закладках этой панели от присвоиных им блюд ?",
            "Очистка панели", ui::MB_OKCANCEL) != ui::IDOK)
        return;
    Cleared = true;
    Form_Wait->Show();
    // The wait window must not stay up after a failed write, so it is hidden before the error is
    // passed on.
    try {
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
            // All the deletes and the audit entry form one write unit instead of one for each
            // button.
            for (int n = 1; n <= ButtonCount; ++n) orders::panels::DeleteButtonRow(Form_Main->Writer, QuickPanelKey(n));
            Form_Main->WriteLog(orders::panels::kAuditArea, "Панель выбора 405 очищена от настроенных значений");
        });
    } catch (...) {
        Form_Wait->Hide();
        throw;
    }
    // The buttons are emptied once the rows are gone for good.
    for (int n = 1; n <= ButtonCount; ++n) ClearButton(n);
    // Clearing is offered only in setup mode, so the first click leaves it and the second enters
    // it again. The mode ends as it began, with the bottom row and the faces set up afresh.
    Btn_Setup.Click();
    Btn_Setup.Click();
    Form_Wait->Hide();
}

void TForm_Prg::Btn_NameClick(ui::Object&) { Form_Zakladki->ShowModal(); }

void TForm_Prg::Btn_SectionClick(ui::Object&) {
    if (orders::panels::OrderStopped()) return;
    Form_Section->PrepareSections();
    Form_Section->ShowModal();
}

// This button and Exit both close the panel with mrCancel, so the flag is what tells them apart.
void TForm_Prg::Btn_ScreenSaverClick(ui::Object&) { ReturnToSplash = true; }

void TForm_Prg::Btn_SetupKeyDown(ui::Object&, int& Key, ui::ShiftState) {
    if (IsDigitKey(Key)) {
        // Both key ranges come down to the same digit: 53 on the main keyboard and 101 on the
        // numeric pad both give 5. The code window then opens with that first digit already in its
        // field, so the keystroke is not lost.
        const int digit = Key >= 96 ? Key - 96 : Key - 48;
        Form_SKod->Edit1.Text(std::to_string(digit));
        Form_SKod->ShowModal();
    }
    FocusIfPossible(Btn_Setup);
}
