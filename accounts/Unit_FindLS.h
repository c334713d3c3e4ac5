#pragma once
// The account search of the accounts sheet: by a part of the name (500 ms
// after the last key) or by a card. The scan router stores the scrambled
// card code in ScanCode and calls FindByScanCode.

#include <string>

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_FindLS : public ui::Form {
public:
    TForm_FindLS();

    db::Query QLS;
    ui::QuerySource DSLS{QLS};
    ui::DataGrid GridLS{this, "GridLS"};
    ui::Label L_Dop{this, "L_Dop"};
    ui::Memo M_Dop{this, "M_Dop"};
    ui::CheckBox CB_Context{this, "CB_Context"};
    ui::Edit E_Context{this, "E_Context"};
    ui::BitBtn BtnOK{this, "BtnOK"};
    ui::BitBtn BtnExit{this, "BtnExit"};
    ui::Panel MyPanel{this, "MyPanel"};
    ui::Timer Timer1{this, "Timer1"};
    // Feed a code into the scan router by hand.
    ui::Edit Edit2{this, "Edit2"};
    ui::Button Button1{this, "Button1"};

    // The scrambled code of a scanned card, looked up by FindByScanCode.
    std::string ScanCode;

    void FormCreate(ui::Object& Sender);
    void CB_ContextClick(ui::Object& Sender);
    void E_ContextKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void E_ContextKeyUp(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void Timer1Timer(ui::Object& Sender);
    void Button1Click(ui::Object& Sender);
    void BtnExitClick(ui::Object& Sender);

    // The account whose card code equals ScanCode becomes the sheet's
    // current account and the window closes; no such account: nothing.
    void FindByScanCode();

private:
    void Layout();
    void OpenAll();
    void Whiten(bool white);
    void ShowDop();
};

extern TForm_FindLS* Form_FindLS;
