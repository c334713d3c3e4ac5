#pragma once
// The progress window, shown without modality while long work runs.

#include "platform/ui/ui.h"

class TForm_Gauge : public ui::Form {
public:
    TForm_Gauge();

    ui::Gauge Gauge1{this, "Gauge1"};
};

extern TForm_Gauge* Form_Gauge;
