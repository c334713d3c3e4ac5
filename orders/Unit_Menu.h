#pragma once
// Menu maintenance: menu lists, groups and dishes. The data module reloads the
// groups and dishes through the two timers while the window shows.

#include "platform/ui/ui.h"

class TForm_Menu : public ui::Form {
public:
    TForm_Menu();

    ui::DataGrid GridSpisok{this, "GridSpisok"};
    ui::DataGrid GridGroup{this, "GridGroup"};
    ui::DataGrid GridStr{this, "GridStr"};
    ui::Image Image1{this, "Image1"};
    ui::Panel BtnPriem{this, "BtnPriem"};
    ui::Label Label1{&BtnPriem, "Label1"};
    ui::Timer Timer_Open_Group{this, "Timer_Open_Group"};
    ui::Timer Timer_Open_Var{this, "Timer_Open_Var"};
};

extern TForm_Menu* Form_Menu;
