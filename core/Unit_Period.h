#pragma once
// The period dialog: the selected shift or a range of dates. Other sheets relabel it
// for their own period choice and set the labels back afterwards.

#include "platform/ui/ui.h"

class TForm_Period : public ui::Form {
public:
    TForm_Period();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::Label Label1{this, "Label1"};
    ui::DateTimePicker DateStart{this, "DateStart"};
    ui::Label Label2{this, "Label2"};
    ui::DateTimePicker DateEnd{this, "DateEnd"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void RadioGroup1Click(ui::Object& Sender);

    // The labels the borrowers put back after each use.
    void RestoreShiftDeletionLabels();
};

extern TForm_Period* Form_Period;
