#pragma once
// The limit editor of the open shift's dishes.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_Limit : public ui::Form {
public:
    TForm_Limit();

    ui::DataGrid Grid_Group{this, "Grid_Group"};
    ui::DataGrid Grid_Str{this, "Grid_Str"};
    db::Query QGroup;
    db::Query QStr;
};

extern TForm_Limit* Form_Limit;
