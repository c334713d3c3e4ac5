#pragma once
// Opening a shift: the menu list and the shift chief. With MenuPickOnly it only picks
// a menu list for a menu change. The data module greys its grids and starts its
// timers while the menu list or group moves.

#include <cstdint>

#include "platform/ui/ui.h"

class TForm_NewSmena : public ui::Form {
public:
    TForm_NewSmena();

    ui::Label Label1{this, "Label1"};
    ui::DataGrid GridSpisok{this, "GridSpisok"};
    ui::DataGrid GridGroup{this, "GridGroup"};
    ui::DataGrid GridStr{this, "GridStr"};
    ui::DataGrid JvDBGrid1{this, "JvDBGrid1"};
    ui::Label Label2{this, "Label2"};
    ui::DateTimePicker DateTimePicker1{this, "DateTimePicker1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    ui::Timer Timer_Open_Group{this, "Timer_Open_Group"};
    ui::Timer Timer_Open_Str{this, "Timer_Open_Str"};

    bool MenuPickOnly = false;
    // The menu list drawn bold on grey.
    std::int64_t MarkedMenuKod = 0;
    // The shift being opened.
    std::int64_t NewShiftKod = 0;
};

extern TForm_NewSmena* Form_NewSmena;
