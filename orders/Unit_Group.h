#pragma once
// The group fill of the quick-selection panel's set-up: fills consecutive buttons,
// from the pressed one (Tag) on, with every dish of one menu group, column by
// column within each tab.

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_Group : public ui::Form {
public:
    TForm_Group();

    ui::DataGrid Grid_Str{this, "Grid_Str"};
    // A panel that acts as the colour button; its colour is the fill colour.
    ui::Panel Btn_Color{this, "Btn_Color"};
    ui::Image Image1{&Btn_Color, "Image1"};
    ui::Label Label1{&Btn_Color, "Label1"};
    ui::BitBtn Btn_Ok{this, "Btn_Ok"};
    ui::BitBtn Btn_Cancel{this, "Btn_Cancel"};
    // The groups of the open shift's menu, loaded by the dish search.
    db::Query QGroups;
    ui::QuerySource DSGroups{QGroups};

    // Button number of the i-th position (1-based) of a fill: down the columns
    // of one tab, then on to the next tab.
    static int ButtonNumber(int i);

    void FormCreate(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void Btn_OkClick(ui::Object& Sender);
    void Btn_ColorClick(ui::Object& Sender);
    void Btn_ColorMouseDown(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void Btn_ColorMouseUp(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);

private:
    // Places the controls, once.
    void Layout();
    bool pressed_ = false;
};

extern TForm_Group* Form_Group;
