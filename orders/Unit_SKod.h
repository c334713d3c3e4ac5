/*
 * Keeps the typed code as text in Edit1 and the lookup result in the form's own QRead1, which
 * stays open after OK so that a quick panel can read the found row.
 */
#pragma once
// The dish-code keypad of the quick panels; the scanner also feeds it.

#include <array>

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_SKod : public ui::Form {
public:
    TForm_SKod();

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
    ui::Button Btn_Back{this, "Btn_Back"};
    // The dish found by its code.
    db::Query QRead1;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    // Key is a reference because the handler sets it to 0 once it has used the key.
    void FormKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void Btn_OneClick(ui::Object& Sender);
    void Btn_BackClick(ui::Object& Sender);
    void BitBtn12Click(ui::Object& Sender);

private:
    // Places the controls, once.
    void Layout();
    // The digit keys indexed by value, so Digits()[7] is Btn_Seven; the pointers lead to members
    // and live as long as the form.
    std::array<ui::Button*, 10> Digits();
};

extern TForm_SKod* Form_SKod;
