#pragma once
// The fast-food touch panel: 216 dish cells on nine tabs of 24. Cell n is the panel
// Panel<n> holding the picture Image<n>, the name Memo<n>, the price Edit<n> and the
// portion counter Button<n>. Panel999 is the total display.

#include <array>
#include <vector>

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_Prg2 : public ui::Form {
public:
    TForm_Prg2();

    ui::Panel Panel999{this, "Panel999"};
    ui::Label L_NZakaz{&Panel999, "L_NZakaz"};
    ui::DataGrid JvDBGrid1{this, "JvDBGrid1"};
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
    ui::BitBtn Btn_Font{this, "Btn_Font"};
    ui::Button Btn_Open{this, "Btn_Open"};
    ui::Button Btn_Upd{this, "Btn_Upd"};
    ui::Button Btn_Close{this, "Btn_Close"};
    ui::BitBtn Btn_Time{this, "Btn_Time"};
    ui::Button Btn_Percent{this, "Btn_Percent"};
    ui::BitBtn Btn_Section{this, "Btn_Section"};
    ui::BitBtn Btn_Exit{this, "Btn_Exit"};
    ui::ColorDialog ColorDialog1{this, "ColorDialog1"};
    db::Query QZS;

    static constexpr int CellCount = 216;

    // One dish cell of the panel.
    struct Cell {
        ui::Panel* panel;
        ui::Image* image;
        ui::Memo* memo;
        ui::Edit* edit;
        ui::Button* counter;
    };

    // Tab n (1 .. 9) and cell n (1 .. CellCount).
    ui::TabSheet& Tab(int n);
    const Cell& CellAt(int n) const;

    bool SetupMode = false;
    // An order is open on the panel.
    bool OrderOpen = false;

private:
    std::array<ui::TabSheet*, 9> tabs_;
    std::vector<Cell> cells_;
};

extern TForm_Prg2* Form_Prg2;
