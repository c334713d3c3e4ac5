#pragma once
// The print-template editor. The data module's template datasets drive it while it
// shows: its timers reload the templates of the current list and the variables of
// the current template.

#include "platform/ui/ui.h"

class TForm_Print : public ui::Form {
public:
    TForm_Print();

    ui::DataGrid GridSpis{this, "GridSpis"};
    ui::DataGrid GridForms{this, "GridForms"};
    ui::DataGrid GridVar{this, "GridVar"};
    ui::Label L_Show_Edit{this, "L_Show_Edit"};
    ui::GroupBox GroupBox1{this, "GroupBox1"};
    ui::GroupBox GroupBox2{this, "GroupBox2"};
    ui::Button BtnNewSab{this, "BtnNewSab"};
    ui::Button BtnDelete{this, "BtnDelete"};
    ui::Button BtnSave{this, "BtnSave"};
    ui::Button BtnCancel{this, "BtnCancel"};
    ui::Button BtnExit{this, "BtnExit"};
    ui::Button Btn_Constructor{this, "Btn_Constructor"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::Button Btn_ExpImp{this, "Btn_ExpImp"};
    ui::Timer Timer_Open_Forms{this, "Timer_Open_Forms"};
    ui::Timer Timer_Open_Var{this, "Timer_Open_Var"};

    // Set on every edit of the template, cleared when it is saved or dropped.
    bool Edited = false;

    // The edited mark on (SE) and off (HE), with the save and cancel buttons.
    void SE();
    void HE();
    // The current template row and variable row into the editor.
    void Zap_Forma();
    void Zap_Var();
    void Timer_Open_FormsTimer(ui::Object& Sender);
    void Timer_Open_VarTimer(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_Print* Form_Print;
