/*
 * Declares a dialog that keeps the date and the time in two separate pickers; the class itself
 * neither combines them nor limits their range.
 */
#pragma once
// The serving date and time of one line.

#include "platform/ui/ui.h"

class TForm_DateTime : public ui::Form {
public:
    TForm_DateTime();

    ui::Label Label1{this, "Label1"};
    ui::DateTimePicker DateTimePicker1{this, "DateTimePicker1"};
    ui::Label Label2{this, "Label2"};
    ui::DateTimePicker DateTimePicker2{this, "DateTimePicker2"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
};

extern TForm_DateTime* Form_DateTime;
