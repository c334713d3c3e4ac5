#pragma once
// The numeric keypad: quantities, portion counts, the dish editor's price and the
// login password (masked). The caller sets the caption and reads Edit1.

#include "platform/ui/ui.h"

class TForm_Klava : public ui::Form {
public:
    TForm_Klava();

    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn12{this, "BitBtn12"};
    ui::BitBtn BitBtn13{this, "BitBtn13"};
    ui::Button Btn_Zero{this, "Btn_Zero"};
    ui::Button Btn_One{this, "Btn_One"};
    ui::Button Btn_Two{this, "Btn_Two"};
    ui::Button Btn_Three{this, "Btn_Three"};
    ui::Button Btn_Four{this, "Btn_Four"};
    ui::Button Btn_Five{this, "Btn_Five"};
    ui::Button Btn_Six{this, "Btn_Six"};
    ui::Button Btn_Seven{this, "Btn_Seven"};
    ui::Button Btn_Eight{this, "Btn_Eight"};
    ui::Button Btn_Nine{this, "Btn_Nine"};
    ui::Button Btn_Koma{this, "Btn_Koma"};
    ui::Button Btn_Back{this, "Btn_Back"};

    bool DecimalTyped = false;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void Btn_OneClick(ui::Object& Sender);
    void Btn_KomaClick(ui::Object& Sender);
    void Btn_BackClick(ui::Object& Sender);
    // OK; on the order window it also sets the current line's quantity.
    void BitBtn12Click(ui::Object& Sender);
};

extern TForm_Klava* Form_Klava;
