#pragma once
// The filter of the deferred payments: a range of opening dates, one account
// (found by a part of its name, 500 ms after the last key) and the order of
// the list. Its choices stay for the rest of the run.

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_FindLSSmena : public ui::Form {
public:
    TForm_FindLSSmena();

    ui::Label L_Dates{this, "L_Dates"};
    ui::DateTimePicker Start_Date{this, "Start_Date"};
    ui::DateTimePicker Stop_Date{this, "Stop_Date"};
    ui::CheckBox CB_AllDates{this, "CB_AllDates"};
    ui::Label L_Names{this, "L_Names"};
    ui::DataGrid GridLS{this, "GridLS"};
    ui::CheckBox CB_AllNames{this, "CB_AllNames"};
    ui::CheckBox CB_Context{this, "CB_Context"};
    ui::Edit E_Context{this, "E_Context"};
    ui::RadioGroup RGSort{this, "RGSort"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    ui::Timer Timer1{this, "Timer1"};
    db::Query QLS;
    ui::QuerySource DSLS{QLS};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void CB_ContextClick(ui::Object& Sender);
    void E_ContextKeyUp(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void Timer1Timer(ui::Object& Sender);
    void BtnOkClick(ui::Object& Sender);
    void FormHide(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_FindLSSmena* Form_FindLSSmena;
