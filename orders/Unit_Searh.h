#pragma once
// Which dish has a given dish code, in any menu list.

#include "platform/ui/ui.h"

class TForm_Searh : public ui::Form {
public:
    TForm_Searh();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BtnSearh{this, "BtnSearh"};
    ui::BitBtn BtnExit{this, "BtnExit"};

    void FormShow(ui::Object& Sender);
    void BtnSearhClick(ui::Object& Sender);

private:
    // Places the controls, once.
    void Layout();
};

extern TForm_Searh* Form_Searh;
