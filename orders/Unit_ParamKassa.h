#pragma once
// The further cash-desk switches of the settings sheet.

#include "platform/ui/ui.h"

class TForm_ParamKassa : public ui::Form {
public:
    TForm_ParamKassa();

    ui::CheckBox CB_KassaSumma{this, "CB_KassaSumma"};
    ui::CheckBox CB_Talon{this, "CB_Talon"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};

    void FormCreate(ui::Object& Sender);
    void CB_KassaSummaClick(ui::Object& Sender);
    void CB_TalonClick(ui::Object& Sender);

private:
    // Places the controls, once.
    void Layout();
};

extern TForm_ParamKassa* Form_ParamKassa;
