#pragma once
// The quantity dialog: the caller fills E_Name and E_Kolvo, opens QReadLimit on the
// dish (KOD, LIMIT, NAME) and reads E_Kolvo after OK.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_Kolvo : public ui::Form {
public:
    TForm_Kolvo();

    ui::Edit E_Name{this, "E_Name"};
    ui::Edit E_Kolvo{this, "E_Kolvo"};
    ui::BitBtn BtnOk{this, "BtnOk"};
    ui::BitBtn BtnCancel{this, "BtnCancel"};
    db::Query QReadLimit;
};

extern TForm_Kolvo* Form_Kolvo;
