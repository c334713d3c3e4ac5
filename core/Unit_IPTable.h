#pragma once
// The list of allowed database servers ("iptable" rows).

#include "platform/ui/ui.h"

class TForm_IPTable : public ui::Form {
public:
    TForm_IPTable();

    ui::ListBox ListBox1{this, "ListBox1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
};

extern TForm_IPTable* Form_IPTable;
