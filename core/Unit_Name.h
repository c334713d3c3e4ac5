#pragma once
// The shared name dialog: a text, optionally a date and a whole order
// number. Callers set the caption and show or hide the date picker and the
// order panel, show the dialog modally and read the fields afterwards.

#include "platform/ui/ui.h"

class TForm_Name : public ui::Form {
public:
    TForm_Name();

    ui::Edit Edit1{this, "Edit1"};
    ui::DateTimePicker DateTimePicker1{this, "DateTimePicker1"};
    ui::Panel Panel2{this, "Panel2"};
    ui::Label Label2{&Panel2, "Label2"};
    ui::Edit Edit2{&Panel2, "Edit2"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormShow(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
};

extern TForm_Name* Form_Name;

// The dialog's fields as its users read them, for the messages on bad input.
inline constexpr const char* kMenuNameField = "Название меню";
inline constexpr const char* kGroupNameField = "Название группы";
inline constexpr const char* kGroupOrderField = "Порядок";
