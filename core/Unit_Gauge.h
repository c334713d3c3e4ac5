#pragma once
// The progress window "Ход выполнения", shown without modality while long
// work runs; the caller sets the gauge's maximum and progress.

#include "platform/ui/ui.h"

class TForm_Gauge : public ui::Form {
public:
    TForm_Gauge();

    ui::Gauge Gauge1{this, "Gauge1"};

    void FormShow(ui::Object& Sender);
};

extern TForm_Gauge* Form_Gauge;
