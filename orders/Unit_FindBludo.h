#pragma once
// The dish search of the panel set-up: picks the dish and the colour of one panel
// button, or asks to clear it (Tag 100). Panel1 shows the colour being chosen.

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_FindBludo : public ui::Form {
public:
    TForm_FindBludo();

    ui::Label Label1{this, "Label1"};
    ui::Edit E_Context{this, "E_Context"};
    ui::DataGrid Grid_Str{this, "Grid_Str"};
    ui::Label Label2{this, "Label2"};
    ui::Edit DBEdit1{this, "DBEdit1"};
    ui::Panel Panel1{this, "Panel1"};
    ui::Button Btn_Color{this, "Btn_Color"};
    ui::Button Btn_Group{this, "Btn_Group"};
    ui::BitBtn BtnOk{this, "BtnOk"};
    ui::BitBtn BtnExit{this, "BtnExit"};
    ui::BitBtn BtnClear{this, "BtnClear"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::Timer TimerOpenStr{this, "TimerOpenStr"};
    db::Query QStr;
    ui::QuerySource DSStr{QStr};

    // Tag 100 asks the pressing panel to clear its button.
    static constexpr int kClearRequest = 100;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void TimerOpenStrTimer(ui::Object& Sender);
    void E_ContextKeyUp(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void BtnOkClick(ui::Object& Sender);
    void Grid_StrDblClick(ui::Object& Sender);
    void BtnClearClick(ui::Object& Sender);
    void Btn_ColorClick(ui::Object& Sender);
    void Btn_GroupClick(ui::Object& Sender);

private:
    // Places the controls, once.
    void Layout();
    void ShowGroupName();
};

extern TForm_FindBludo* Form_FindBludo;
