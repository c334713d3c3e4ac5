#pragma once
// The dish choice of the per-dish sales statistics: the groups of one
// menu, the dishes of the current group (250 ms after the last move), and
// the chosen list, reported on OK to Excel or OpenOffice.

#include <cstdint>

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_StatisticB : public ui::Form {
public:
    TForm_StatisticB();

    db::Query Qg, Qb;
    ui::QuerySource DSg{Qg}, DSb{Qb};
    ui::DataGrid GridG{this, "GridG"};
    ui::DataGrid GridB{this, "GridB"};
    ui::Label Label1{this, "Label1"};
    ui::Memo Memo1{this, "Memo1"};
    // The codes of the chosen dishes, line for line with Memo1.
    ui::Memo Memo2{this, "Memo2"};
    ui::Button BtnAdd{this, "BtnAdd"};
    ui::Button BtnDel{this, "BtnDel"};
    ui::BitBtn BtnOk{this, "BtnOk"};
    ui::BitBtn BtnCancel{this, "BtnCancel"};
    // Clicked to close the dialog with OK after the report.
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::Timer Timer1{this, "Timer1"};

    // The menu whose groups Qg lists.
    std::int64_t MenuKod = 0;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void Timer1Timer(ui::Object& Sender);
    void BtnAddClick(ui::Object& Sender);
    void BtnDelClick(ui::Object& Sender);
    void BtnOkClick(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_StatisticB* Form_StatisticB;
