#pragma once
// The new-order dialog: who serves the order, when it opens and for which table or
// guest. It writes nothing; the new-order operations read its choices: the current
// row of the data module's QPerson, CB_Names, DateOpen and TimeOpen.

#include "platform/ui/ui.h"

class TForm_NewZakaz : public ui::Form {
public:
    TForm_NewZakaz();

    ui::DataGrid GridPerson{this, "GridPerson"};
    ui::DateTimePicker DateOpen{this, "DateOpen"};
    ui::DateTimePicker TimeOpen{this, "TimeOpen"};
    ui::ComboBox CB_Names{this, "CB_Names"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    ui::Label Label1{this, "Label1"};
    ui::Label Label2{this, "Label2"};
    ui::Label Label3{this, "Label3"};
    ui::Label L_NamesHint{this, "L_NamesHint"};  // where the list of names comes from, while it is empty

    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
    void CB_NamesEnter(ui::Object& Sender);
};

extern TForm_NewZakaz* Form_NewZakaz;
