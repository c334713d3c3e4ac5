#pragma once
// The fixed texts of directly printed and serial bills.

#include "platform/ui/ui.h"

class TForm_DesignZak : public ui::Form {
public:
    TForm_DesignZak();

    ui::Edit E_Nac{this, "E_Nac"};
    ui::Edit E_Skid{this, "E_Skid"};
    ui::Edit E_Itog{this, "E_Itog"};
    ui::Edit E_Tab{this, "E_Tab"};
    ui::CheckBox CB_Tab{this, "CB_Tab"};
    ui::Memo M_Z{this, "M_Z"};
    ui::Memo M_E{this, "M_E"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // OK stores the texts; Cancel puts the stored ones back.
    void BitBtn1Click(ui::Object& Sender);
    void BitBtn2Click(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_DesignZak* Form_DesignZak;
