#pragma once
// The markup table and the sum-discount table on two tabs; a picker for the order
// window and, from the settings sheet, their maintenance.

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_Nacenka : public ui::Form {
public:
    TForm_Nacenka();

    ui::CheckBox CB_EnabledSkidSumm{this, "CB_EnabledSkidSumm"};
    ui::PageControl PageControl1{this, "PageControl1"};
    ui::TabSheet TabSheet1{&PageControl1, "TabSheet1"};
    ui::TabSheet TabSheet2{&PageControl1, "TabSheet2"};
    ui::DataGrid Grid1{&TabSheet1, "Grid1"};
    ui::BitBtn Btn_Ok{&TabSheet1, "Btn_Ok"};
    ui::Button Btn_Add{&TabSheet1, "Btn_Add"};
    ui::Button Btn_Del{&TabSheet1, "Btn_Del"};
    ui::Button Btn_Cancel{&TabSheet1, "Btn_Cancel"};
    ui::DataGrid Grid2{&TabSheet2, "Grid2"};
    ui::BitBtn BtnOkSkid{&TabSheet2, "BtnOkSkid"};
    ui::Button BtnAddSkid{&TabSheet2, "BtnAddSkid"};
    ui::Button BtnDelSkid{&TabSheet2, "BtnDelSkid"};
    ui::Button BtnCancelSkid{&TabSheet2, "BtnCancelSkid"};
    // The markups (Q) and the discounts by sum (Q1), each by ascending value.
    db::Query Q;
    db::Query Q1;
    ui::QuerySource DSQ{Q};
    ui::QuerySource DSQ1{Q1};
    // The grids under the names the order window knows them by.
    ui::DataGrid& JvDBGrid1 = Grid1;
    ui::DataGrid& GridSkid = Grid2;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void Btn_AddClick(ui::Object& Sender);
    void BtnAddSkidClick(ui::Object& Sender);
    void Btn_DelClick(ui::Object& Sender);
    void BtnDelSkidClick(ui::Object& Sender);
    void CB_EnabledSkidSummClick(ui::Object& Sender);
};

extern TForm_Nacenka* Form_Nacenka;
