#pragma once
// The choice of a template before printing.

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_SelectSab : public ui::Form {
public:
    TForm_SelectSab();

    ui::DataGrid Grid1{this, "Grid1"};
    db::Query Q;
    ui::QuerySource DS{Q};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // The list's default template is drawn bold.
    void Grid1GetCellParams(ui::Object& Sender, ui::CellParams& Params);

private:
    void Layout();
};

extern TForm_SelectSab* Form_SelectSab;
