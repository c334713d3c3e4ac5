#pragma once
// The fixed texts of the directly printed menu.

#include "platform/ui/ui.h"

class TForm_DesignMenu : public ui::Form {
public:
    TForm_DesignMenu();

    ui::Memo M_Z{this, "M_Z"};
    ui::Edit E_T{this, "E_T"};
    ui::Memo M_E{this, "M_E"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // OK stores the texts; Cancel puts the stored ones back.
    void BitBtn1Click(ui::Object& Sender);
    void BitBtn2Click(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_DesignMenu* Form_DesignMenu;
