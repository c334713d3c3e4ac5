#pragma once
// Change of an order's purpose; ComboBox1 offers the table-name list.

#include "platform/ui/ui.h"

class TForm_ChangeName : public ui::Form {
public:
    TForm_ChangeName();

    ui::Label Label1{this, "Label1"};
    ui::ComboBox ComboBox1{this, "ComboBox1"};
    ui::CheckBox CB_Smena{this, "CB_Smena"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    // The setting "smenaklienta": staff may change an order's purpose.
    void CB_SmenaClick(ui::Object& Sender);

private:
    // Places the controls, once.
    void Layout();
};

extern TForm_ChangeName* Form_ChangeName;
