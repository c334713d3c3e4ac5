#pragma once
// Attaching the loaded order to a personal account: from the list, by text
// (500 ms after the last key) or by a card, through the scan router or a
// card reader typing as a keyboard into Edit3.

#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_ToLS : public ui::Form {
public:
    TForm_ToLS();

    db::Query QLS;
    db::Query QPeriod;
    ui::QuerySource DSLS{QLS};
    ui::Panel Banner{this, "Banner"};
    ui::DataGrid GridLS{this, "GridLS"};
    ui::Label L_Dop{this, "L_Dop"};
    ui::Memo M_DOP{this, "M_DOP"};
    ui::CheckBox CB_Context{this, "CB_Context"};
    ui::Edit E_Context{this, "E_Context"};
    ui::Edit Edit3{this, "Edit3"};
    ui::Button BtnNew{this, "BtnNew"};
    ui::BitBtn BtnOK{this, "BtnOK"};
    ui::BitBtn BtnExit{this, "BtnExit"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    // Feed a code into the scan router by hand.
    ui::Edit Edit1{this, "Edit1"};
    ui::Button Button1{this, "Button1"};
    ui::Timer TimerOpenStr{this, "TimerOpenStr"};
    ui::Timer Timer2{this, "Timer2"};

    // The scrambled code of a scanned card, looked up by FindLSByScanCode.
    std::string ScanCode;

    void FormShow(ui::Object& Sender);
    void FormClose(ui::Object& Sender);
    void CB_ContextClick(ui::Object& Sender);
    void E_ContextKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void E_ContextKeyUp(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void TimerOpenStrTimer(ui::Object& Sender);
    void BtnOKClick(ui::Object& Sender);
    void BtnNewClick(ui::Object& Sender);
    void GridLSDblClick(ui::Object& Sender);
    void Edit3Change(ui::Object& Sender);
    void Timer2Timer(ui::Object& Sender);
    void Button1Click(ui::Object& Sender);

    // The account whose card code equals ScanCode takes the order and the
    // window closes with OK; no such account: nothing happens.
    void FindLSByScanCode();
    // Puts the order of the order window on the current account of `ls`.
    void AttachToLS(db::Query& ls);

    // A cumulative account's percent: that of the highest threshold strictly
    // below `base`, steps ordered by threshold; 0 below every threshold.
    struct Step {
        double summa = 0;
        int percent = 0;
    };
    static int CumulativePercent(const std::vector<Step>& steps, double base);

private:
    void Layout();
    void OpenAll();
    void Whiten(bool white);
    void ShowDop();
    void FocusWedge();
    bool Wedge() const;
};

extern TForm_ToLS* Form_ToLS;
