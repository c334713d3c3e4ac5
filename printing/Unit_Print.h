#pragma once
// The print-template editor: the template lists, the templates of the
// current list and the variables of the current template, each in a grid
// over the data module's QPrintSpis, QPrintForms and QPrintVar; the current
// template's general parameters and the current variable's parameters in two
// panels, saved together; copies, deletion, loading a workbook into the
// database and unloading it for editing. The data module's template datasets
// drive it while it shows: its timers reload the templates of the current
// list and the variables of the current template.

#include <cstdint>
#include <string>

#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"

class TForm_Print : public ui::Form {
public:
    TForm_Print();

    ui::DataGrid GridSpis{this, "GridSpis"};
    ui::DataGrid GridForms{this, "GridForms"};
    ui::DataGrid GridVar{this, "GridVar"};
    ui::Label L_Show_Edit{this, "L_Show_Edit"};

    ui::GroupBox GroupBox1{this, "GroupBox1"};
    ui::Label L_Name{&GroupBox1, "L_Name"};
    ui::Edit E_Name{&GroupBox1, "E_Name"};
    ui::Label L_XY_Head{&GroupBox1, "L_XY_Head"};
    ui::Edit E_XY_Head{&GroupBox1, "E_XY_Head"};
    ui::SpeedButton SpeedButton5{&GroupBox1, "SpeedButton5"};
    ui::SpeedButton SpeedButton4{&GroupBox1, "SpeedButton4"};
    ui::SpeedButton SpeedButton2{&GroupBox1, "SpeedButton2"};
    ui::SpeedButton SpeedButton3{&GroupBox1, "SpeedButton3"};
    ui::Label L_XY_Tail{&GroupBox1, "L_XY_Tail"};
    ui::Edit E_XY_Tail{&GroupBox1, "E_XY_Tail"};
    ui::SpeedButton SpeedButton6{&GroupBox1, "SpeedButton6"};
    ui::SpeedButton SpeedButton7{&GroupBox1, "SpeedButton7"};
    ui::SpeedButton SpeedButton9{&GroupBox1, "SpeedButton9"};
    ui::SpeedButton SpeedButton8{&GroupBox1, "SpeedButton8"};
    ui::Label L_Start_Bord{&GroupBox1, "L_Start_Bord"};
    ui::Edit E_Start_Bord{&GroupBox1, "E_Start_Bord"};
    ui::SpeedButton SpeedButton11{&GroupBox1, "SpeedButton11"};
    ui::SpeedButton SpeedButton10{&GroupBox1, "SpeedButton10"};
    ui::Label L_End_Bord{&GroupBox1, "L_End_Bord"};
    ui::Edit E_End_Bord{&GroupBox1, "E_End_Bord"};
    ui::SpeedButton SpeedButton13{&GroupBox1, "SpeedButton13"};
    ui::SpeedButton SpeedButton12{&GroupBox1, "SpeedButton12"};
    ui::Label L_Zoom{&GroupBox1, "L_Zoom"};
    ui::Edit E_Zoom{&GroupBox1, "E_Zoom"};
    ui::SpeedButton SpeedButton18{&GroupBox1, "SpeedButton18"};
    ui::SpeedButton SpeedButton19{&GroupBox1, "SpeedButton19"};
    ui::CheckBox DefaultForm{&GroupBox1, "DefaultForm"};
    ui::RadioGroup RG_Setka{&GroupBox1, "RG_Setka"};
    ui::Button SpeedButton1{&GroupBox1, "SpeedButton1"};
    ui::Button BitBtn5{&GroupBox1, "BitBtn5"};

    ui::GroupBox GroupBox2{this, "GroupBox2"};
    ui::Label L_Name_Var{&GroupBox2, "L_Name_Var"};
    ui::Label L_Location{&GroupBox2, "L_Location"};
    ui::Label L_Static{&GroupBox2, "L_Static"};
    ui::Memo Memo1{&GroupBox2, "Memo1"};
    ui::CheckBox Enabled_Var{&GroupBox2, "Enabled_Var"};
    ui::CheckBox CB_LineOnOff{&GroupBox2, "CB_LineOnOff"};
    ui::Label L_Start_Field{&GroupBox2, "L_Start_Field"};
    ui::Edit E_Start_Field{&GroupBox2, "E_Start_Field"};
    ui::SpeedButton SpeedButton14{&GroupBox2, "SpeedButton14"};
    ui::SpeedButton SpeedButton15{&GroupBox2, "SpeedButton15"};
    ui::SpeedButton SpeedButton22{&GroupBox2, "SpeedButton22"};
    ui::SpeedButton SpeedButton21{&GroupBox2, "SpeedButton21"};
    ui::Label L_End_Field{&GroupBox2, "L_End_Field"};
    ui::Edit E_End_Field{&GroupBox2, "E_End_Field"};
    ui::SpeedButton SpeedButton16{&GroupBox2, "SpeedButton16"};
    ui::SpeedButton SpeedButton17{&GroupBox2, "SpeedButton17"};
    ui::SpeedButton SpeedButton23{&GroupBox2, "SpeedButton23"};
    ui::SpeedButton SpeedButton24{&GroupBox2, "SpeedButton24"};
    ui::CheckBox Merge_Field{&GroupBox2, "Merge_Field"};
    ui::CheckBox Wrap_Text{&GroupBox2, "Wrap_Text"};
    ui::Label L_Text_Static{&GroupBox2, "L_Text_Static"};
    ui::Edit E_Text_Static{&GroupBox2, "E_Text_Static"};
    ui::Label L_Text_Before{&GroupBox2, "L_Text_Before"};
    ui::Edit E_Text_Before{&GroupBox2, "E_Text_Before"};
    ui::Label L_Text_After{&GroupBox2, "L_Text_After"};
    ui::Edit E_Text_After{&GroupBox2, "E_Text_After"};
    ui::CheckBox My_Font{&GroupBox2, "My_Font"};
    ui::Button BtnFont1{&GroupBox2, "BtnFont1"};
    ui::Label L_Sample1{&GroupBox2, "L_Sample1"};
    ui::CheckBox My_Align{&GroupBox2, "My_Align"};
    ui::RadioGroup RG_Alignment{&GroupBox2, "RG_Alignment"};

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
    ui::FontDialog FontDialog1{this, "FontDialog1"};
    ui::OpenDialog OpenDialog1{this, "OpenDialog1"};
    ui::SaveDialog SaveDialog1{this, "SaveDialog1"};

    // Set on every edit of the template, cleared when it is saved or dropped.
    bool Edited = false;
    // The samples' panels stay open while it is on (Btn_Constructor).
    bool ConstructorMode = false;

    // The edited mark on (SE) and off (HE), with the save and cancel buttons.
    void SE();
    void HE();
    // The current template row and variable row into the editor.
    void Zap_Forma();
    void Zap_Var();
    void DisableShablon();
    void Timer_Open_FormsTimer(ui::Object& Sender);
    void Timer_Open_VarTimer(ui::Object& Sender);

    // Steps a cell ("B12") or column ("C") reference: mode 0 previous
    // column, 1 next column, 2 previous row, 3 next row.
    static std::string StepCell(const std::string& ref, int mode);
    // The next value of MY_GEN (through the data module's QRead2).
    static std::int64_t NewKey();

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void BtnSaveClick(ui::Object& Sender);
    void BtnNewSabClick(ui::Object& Sender);
    void BtnDeleteClick(ui::Object& Sender);
    void SpeedButton1Click(ui::Object& Sender);
    void BitBtn5Click(ui::Object& Sender);
    void BtnCancelClick(ui::Object& Sender);
    void BtnExitClick(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
    void Btn_ExpImpClick(ui::Object& Sender);
    void BtnFont1Click(ui::Object& Sender);
    void Btn_ConstructorClick(ui::Object& Sender);

private:
    void Layout();
    void Wire();
    void Step(ui::Edit& field, int mode);
    void OpenForms(const char* order);
    void OpenVars();
};

extern TForm_Print* Form_Print;
