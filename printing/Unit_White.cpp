#include "printing/Unit_White.h"

TForm_White* Form_White = nullptr;

TForm_White::TForm_White() : ui::Form("Form_White") {
    Caption("Печать документа");
    Timer1.Enabled(false);
    BorderStyle(ui::BorderStyle::None);
    Label1.Caption("Печать документа");
    Label1.AutoSize(false);
    Label1.Alignment(ui::Alignment::Center);
    Label1.Layout(ui::TextLayout::Center);
    Label1.Font().Size(14);
    Label1.Font().Style(ui::fsBold);
    Layout();
}

void TForm_White::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 320, 90);
    L::Fill(Label1);
}
