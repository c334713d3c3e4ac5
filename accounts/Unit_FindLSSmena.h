#pragma once
// The filter of the deferred payments.

#include "platform/ui/ui.h"

class TForm_FindLSSmena : public ui::Form {
public:
    TForm_FindLSSmena();

    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

private:
    void Layout();
};

extern TForm_FindLSSmena* Form_FindLSSmena;
