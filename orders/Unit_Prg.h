#pragma once
// The quick-selection panel: 405 programmable dish buttons Panel1 .. Panel405 on
// nine tabs of 45. Each button's name is also its settings key. In order mode a
// press adds its dish to the order loaded in the order window; in set-up mode a
// press assigns, replaces or clears the button's dish and colour (MY_PARAM rows
// "Panel<n>", shared by every workstation).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_Prg : public ui::Form {
public:
    TForm_Prg();

    ui::PageControl PageControl1{this, "PageControl1"};
    ui::TabSheet TabSheet1{&PageControl1, "TabSheet1"};
    ui::TabSheet TabSheet2{&PageControl1, "TabSheet2"};
    ui::TabSheet TabSheet3{&PageControl1, "TabSheet3"};
    ui::TabSheet TabSheet4{&PageControl1, "TabSheet4"};
    ui::TabSheet TabSheet5{&PageControl1, "TabSheet5"};
    ui::TabSheet TabSheet6{&PageControl1, "TabSheet6"};
    ui::TabSheet TabSheet7{&PageControl1, "TabSheet7"};
    ui::TabSheet TabSheet8{&PageControl1, "TabSheet8"};
    ui::TabSheet TabSheet9{&PageControl1, "TabSheet9"};
    ui::Button Btn_Setup{this, "Btn_Setup"};
    ui::Button Btn_Name{this, "Btn_Name"};
    ui::Button Btn_Kvo{this, "Btn_Kvo"};
    ui::Button Btn_Clear{this, "Btn_Clear"};
    ui::Button Btn_Section{this, "Btn_Section"};
    ui::BitBtn Btn_Exit{this, "Btn_Exit"};
    ui::BitBtn Btn_ScreenSaver{this, "Btn_ScreenSaver"};

    // The pressed dish of either panel (the line writer uses the shared read
    // queries itself).
    db::Query QDish;

    static constexpr int ButtonCount = 405;

    // Tab n (1 .. 9) and button n (1 .. ButtonCount).
    ui::TabSheet& Tab(int n);
    ui::Panel& Button(int n);

    // What one button holds.
    struct ButtonState {
        std::int64_t DishCode = 0;  // 0: empty
        std::string DishName;
        ui::Color ButtonColour = 0;  // not greater than 0: the default face
        // The line this button added during the present showing, and its
        // quantity as the panel last set it.
        std::int64_t LineKey = 0;
        double Quantity = 0;
    };
    const ButtonState& State(int n) const { return state_.at(static_cast<std::size_t>(n - 1)); }
    // The button added a line during this showing (painted clWindow).
    bool Ordered(int n);

    bool SetupMode = false;
    bool Cleared = false;
    // A press asks for the quantity ("panelkvo").
    bool AskQuantity = false;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void Panel1MouseDown(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void Panel1MouseUp(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void Btn_SetupClick(ui::Object& Sender);
    void Btn_KvoClick(ui::Object& Sender);
    void Btn_ClearClick(ui::Object& Sender);
    void Btn_NameClick(ui::Object& Sender);
    void Btn_SectionClick(ui::Object& Sender);
    void Btn_ScreenSaverClick(ui::Object& Sender);
    void Btn_SetupKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);

    // The dish-code keypad found a dish (the current row of `found`) while
    // the panel shows.
    void AddFoundDish(db::Query& found);

    // The group fill of the set-up dialogs puts a dish on button n.
    void AssignFromFill(int n, std::int64_t dishCode, const std::string& name, ui::Color colour);

private:
    // Places the bar and the page control (the buttons are placed as made).
    void Layout();
    void LoadPanels();
    void RefreshPanels();
    void OrderPress(int n);
    void SetupPress(int n);
    ButtonState& state(int n) { return state_.at(static_cast<std::size_t>(n - 1)); }
    void ClearButton(int n);
    void ShowOrdered(int n);
    void Raise(int n);

    std::array<ui::TabSheet*, 9> tabs_;
    std::vector<ui::Panel*> buttons_;
    std::vector<ButtonState> state_;
};

extern TForm_Prg* Form_Prg;

// The key of button n ("Panel<n>").
std::string QuickPanelKey(int n);
