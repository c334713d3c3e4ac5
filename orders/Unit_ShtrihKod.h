#pragma once
// The barcode of a dish, typed or scanned. OK refuses a code that a dish of
// the open shift's menu already has.

#include "platform/ui/ui.h"

class TForm_ShtrihKod : public ui::Form {
public:
    TForm_ShtrihKod();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);

private:
    // Places the controls, once.
    void Layout();
};

extern TForm_ShtrihKod* Form_ShtrihKod;
