/*
 * Declares the dialog that supplies a totals export with its date and file name, through controls
 * that the exporting window fills and reads directly.
 */
#pragma once
// The date and the name of a totals export file.

#include "platform/ui/ui.h"

class TForm_Export : public ui::Form {
public:
    TForm_Export();

    ui::DateTimePicker DateTimePicker1{this, "DateTimePicker1"};
    ui::Label Label1{this, "Label1"};
    ui::Edit Edit1{this, "Edit1"};
    ui::Label Label2{this, "Label2"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    // Hidden; BitBtn1Click clicks it once the name is not empty, and its mrOk ends the dialog.
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    ui::BitBtn BitBtn4{this, "BitBtn4"};

    void FormShow(ui::Object& Sender);
    void DateTimePicker1Change(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
    void BitBtn4Click(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_Export* Form_Export;
