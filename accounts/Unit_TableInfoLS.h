#pragma once
// The pick list of additional information lines for personal accounts
// (MY_PARAM rows "TableInfoLS"), with a context search that follows the
// typed text 400 ms after the last key.

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_TableInfoLS : public ui::Form {
public:
    TForm_TableInfoLS();

    ui::DataGrid Grid1{this, "Grid1"};
    ui::CheckBox CB_Context{this, "CB_Context"};
    ui::Edit E_Context{this, "E_Context"};
    ui::Button BtnAdd{this, "BtnAdd"};
    ui::Button BtnDel{this, "BtnDel"};
    ui::Timer Timer1{this, "Timer1"};
    db::Query Q1;
    ui::QuerySource DS1{Q1};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void CB_ContextClick(ui::Object& Sender);
    void E_ContextKeyUp(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void Timer1Timer(ui::Object& Sender);
    void BtnAddClick(ui::Object& Sender);
    void BtnDelClick(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_TableInfoLS* Form_TableInfoLS;
