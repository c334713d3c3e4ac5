/*
 * Shows a borderless notice that closes itself: FormShow starts the timer with the time from Tag,
 * and the tick clicks the hidden button, whose modal result is mrOk.
 */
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
    BitBtn1.Visible(false);
    BitBtn1.ModalResult(ui::mrOk);
    OnShow = ui::method(this, &TForm_White::FormShow);
    Timer1.OnTimer = ui::method(this, &TForm_White::Timer1Timer);
    Layout();
}

void TForm_White::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 320, 90);
    L::Fill(Label1);
}

void TForm_White::FormShow(ui::Object&) {
    Timer1.Enabled(false);
    // A Tag of 0 or less becomes 1 ms, so the notice still closes.
    Timer1.Interval(static_cast<int>(Tag() > 0 ? Tag() : 1));
    Timer1.Enabled(true);
}

void TForm_White::Timer1Timer(ui::Object&) {
    // Stopped before the click, so one showing gives one click.
    Timer1.Enabled(false);
    BitBtn1.Click();
}
