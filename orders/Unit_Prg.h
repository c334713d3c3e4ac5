#pragma once
// The quick-selection panel: 405 programmable dish buttons Panel1 .. Panel405 on
// nine tabs of 45. Each button's name is also its settings key.

#include <array>
#include <vector>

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

    static constexpr int ButtonCount = 405;

    // Tab n (1 .. 9) and button n (1 .. ButtonCount).
    ui::TabSheet& Tab(int n);
    ui::Panel& Button(int n);

    bool SetupMode = false;
    bool Cleared = false;
    // A press asks for the quantity ("panelkvo").
    bool AskQuantity = false;

private:
    std::array<ui::TabSheet*, 9> tabs_;
    std::vector<ui::Panel*> buttons_;
};

extern TForm_Prg* Form_Prg;
