#include "core/Unit_Gauge.h"

TForm_Gauge* Form_Gauge = nullptr;

TForm_Gauge::TForm_Gauge() : ui::Form("Form_Gauge") {
    Caption("Ход выполнения");
    BorderStyle(ui::BorderStyle::Dialog);
    BorderIcons(0);
    SetBounds(0, 0, 400, 80);
    Gauge1.SetBounds(12, 12, 370, 26);
    Gauge1.Kind(ui::GaugeKind::HorizontalBar);
    Gauge1.Progress(0);
    OnShow = ui::method(this, &TForm_Gauge::FormShow);
}

void TForm_Gauge::FormShow(ui::Object&) {
    // Above the windows it reports on; its place and size stay as they are.
    FormStyle(ui::FormStyle::StayOnTop);
}
