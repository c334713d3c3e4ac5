#pragma once
// The quantity dialog: the caller fills E_Name and E_Kolvo, opens QReadLimit on the
// dish (KOD, LIMIT, NAME) and reads E_Kolvo after OK. Also the limit editor's
// number entry.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_Kolvo : public ui::Form {
public:
    TForm_Kolvo();

    ui::Edit E_Name{this, "E_Name"};
    ui::Edit E_Kolvo{this, "E_Kolvo"};
    ui::Panel Panel1{this, "Panel1"};
    ui::BitBtn BtnOk{this, "BtnOk"};
    ui::BitBtn BtnPlus{this, "BtnPlus"};
    ui::BitBtn BtnMinus{this, "BtnMinus"};
    ui::BitBtn Btn05{this, "Btn05"};
    ui::BitBtn BtnKlava{this, "BtnKlava"};
    ui::BitBtn BtnCancel{this, "BtnCancel"};
    // Hidden: closes the dialog with OK once the quantity passed.
    ui::BitBtn BtnClose{this, "BtnClose"};
    db::Query QReadLimit;

    void FormCreate(ui::Object& Sender);
    void FormKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void E_KolvoKeyUp(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void BtnOkClick(ui::Object& Sender);
    void BtnPlusClick(ui::Object& Sender);
    void BtnMinusClick(ui::Object& Sender);
    void Btn05Click(ui::Object& Sender);
    void BtnKlavaClick(ui::Object& Sender);

private:
    void Layout();
    void Add(double delta);
    void Minus();
};

extern TForm_Kolvo* Form_Kolvo;
