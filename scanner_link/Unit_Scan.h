#pragma once
// The card-scan dialog "Сканирование карточки": a new card is read twice
// and handed, scrambled, to the staff editor that opened it. Until the
// scanner connection routes the readers here, a reading is what is typed
// into Edit3 (a keyboard-wedge reader types there too) ended by Enter; the
// two readings are kept in the hidden fields Edit1 and Edit2.

#include <string>

#include "platform/ui/ui.h"

class TForm_Scan : public ui::Form {
public:
    TForm_Scan();

    ui::Edit Edit1{this, "Edit1"};
    ui::Edit Edit2{this, "Edit2"};
    ui::Edit Edit3{this, "Edit3"};
    ui::Label Label1{this, "Label1"};
    ui::Button Button1{this, "Button1"};
    ui::Timer Timer1{this, "Timer1"};
    ui::Timer Timer2{this, "Timer2"};

    // The last card accepted, scrambled with EncodeFixed.
    std::string Code;

    void FormShow(ui::Object& Sender);
    void Edit3KeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);

    // One reading of the card.
    void Reading(const std::string& code);

private:
    void Restart();
};

extern TForm_Scan* Form_Scan;
