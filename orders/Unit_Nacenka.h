#pragma once
// The markup table and the sum-discount table on two tabs; a picker for the order
// window and, from the settings sheet, their maintenance.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_Nacenka : public ui::Form {
public:
    TForm_Nacenka();

    ui::CheckBox CB_EnabledSkidSumm{this, "CB_EnabledSkidSumm"};
    ui::PageControl PageControl1{this, "PageControl1"};
    ui::TabSheet TabSheet1{&PageControl1, "TabSheet1"};
    ui::TabSheet TabSheet2{&PageControl1, "TabSheet2"};
    ui::DataGrid Grid1{&TabSheet1, "Grid1"};
    ui::Button Btn_Add{&TabSheet1, "Btn_Add"};
    ui::Button Btn_Del{&TabSheet1, "Btn_Del"};
    ui::Button Btn_Cancel{&TabSheet1, "Btn_Cancel"};
    ui::DataGrid Grid2{&TabSheet2, "Grid2"};
    ui::Button BtnAddSkid{&TabSheet2, "BtnAddSkid"};
    ui::Button BtnDelSkid{&TabSheet2, "BtnDelSkid"};
    ui::Button BtnCancelSkid{&TabSheet2, "BtnCancelSkid"};
    db::Query Q;
    db::Query Q1;
};

extern TForm_Nacenka* Form_Nacenka;
