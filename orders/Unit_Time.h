#pragma once
// Serving times of single order lines.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_Time : public ui::Form {
public:
    TForm_Time();

    ui::DataGrid GridStrZakaz{this, "GridStrZakaz"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
    void BitBtn2Click(ui::Object& Sender);
    void GridStrZakazDblClick(ui::Object& Sender);
    void GridStrZakazGetCellParams(ui::Object& Sender, ui::CellParams& Params);

private:
    // The chosen line's list, or null when the buttons do nothing.
    db::Query* ChosenLines();
};

extern TForm_Time* Form_Time;
