#pragma once
// The dish editor: a new dish in the current group, or the current dish
// changed (partly, for a list received from an accounting program).

#include "platform/ui/ui.h"

class TForm_Bludo : public ui::Form {
public:
    TForm_Bludo();

    ui::Label Label_Name{this, "Label_Name"};
    ui::Edit E_Name{this, "E_Name"};
    ui::Label Label_Dop{this, "Label_Dop"};
    ui::Edit E_Dop{this, "E_Dop"};
    ui::Label Label_Vihod{this, "Label_Vihod"};
    ui::Edit E_Vihod{this, "E_Vihod"};
    ui::Label Label_Cena{this, "Label_Cena"};
    ui::Edit E_Cena{this, "E_Cena"};
    ui::Button Btn_Cena{this, "Btn_Cena"};
    ui::Label Label_PSkidka{this, "Label_PSkidka"};
    ui::Edit E_PSkidka{this, "E_PSkidka"};
    ui::Label Label_Skod{this, "Label_Skod"};
    ui::Edit E_Skod{this, "E_Skod"};
    ui::Label Label_Section{this, "Label_Section"};
    ui::Edit E_Section{this, "E_Section"};
    ui::Label Label_Limit{this, "Label_Limit"};
    ui::Edit E_Limit{this, "E_Limit"};
    ui::CheckBox CB_Status{this, "CB_Status"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // Set by the menu window before each show.
    void PrepareNewDish();
    void PrepareChangeDish(bool receivedList);

    void FormShow(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
    void Btn_CenaClick(ui::Object& Sender);

    // OK inserts a new dish (true) or changes the current one.
    bool NewDish = false;

private:
    void Layout();
};

extern TForm_Bludo* Form_Bludo;
