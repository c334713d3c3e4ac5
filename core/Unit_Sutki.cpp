/*
 * Asks for a span within the day or for any time at all. CB_All switches the two pickers off and
 * on, and the OK button closes the window only through the hidden BitBtn3, once the span has been
 * checked.
 */
#include "core/Unit_Sutki.h"

#include "core/Globals.h"
#include "platform/ui/layout.h"

TForm_Sutki* Form_Sutki = nullptr;

// Does nothing when ScaleForms is off, which leaves the design size. The user filter window calls
// it too.
void ScaleByScreenHeight(ui::Form& form) {
    if (!ScaleForms) return;
    form.ScaleBy(ui::Application::instance().ScreenHeight(), ui::DesignScreenHeight);
}

TForm_Sutki::TForm_Sutki() : ui::Form("Form_Sutki") {
    Caption("Время суток");
    SetBounds(0, 0, 260, 170);
    Label1.Caption("От");
    Label1.SetBounds(8, 8, 110, 16);
    Time_Start.Kind(ui::DateTimeKind::Time);
    Time_Start.SetBounds(8, 26, 110, 24);
    Label2.Caption("До");
    Label2.SetBounds(134, 8, 110, 16);
    Time_End.Kind(ui::DateTimeKind::Time);
    Time_End.SetBounds(134, 26, 110, 24);
    CB_All.Caption("Любое время суток");
    CB_All.SetBounds(8, 60, 236, 20);
    CB_All.Checked(true);
    // Matches the ticked box set above; the click handler is connected only later.
    Time_Start.Enabled(false);
    Time_Start.Color(ui::clBtnFace);
    Time_End.Enabled(false);
    Time_End.Color(ui::clBtnFace);
    BitBtn1.Caption("OK");
    BitBtn1.Default(true);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn3.Visible(false);
    BitBtn3.ModalResult(ui::mrOk);
    OnCreate = ui::method(this, &TForm_Sutki::FormCreate);
    OnShow = ui::method(this, &TForm_Sutki::FormShow);
    CB_All.OnClick = ui::method(this, &TForm_Sutki::CB_AllClick);
    BitBtn1.OnClick = ui::method(this, &TForm_Sutki::BitBtn1Click);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_Sutki::FormCreate(ui::Object&) { ScaleByScreenHeight(*this); }

// Both pickers restart from the current time at each showing, so an earlier span is lost while
// CB_All keeps its state.
void TForm_Sutki::FormShow(ui::Object&) {
    Time_Start.DateTime(text::now());
    Time_End.DateTime(text::now());
}

void TForm_Sutki::CB_AllClick(ui::Object&) {
    const bool any = CB_All.Checked();
    for (ui::DateTimePicker* p : {&Time_Start, &Time_End}) {
        p->Enabled(!any);
        p->Color(any ? ui::clBtnFace : ui::clWindow);
    }
}

// Equal times pass, but a span across midnight such as 22:00 to 06:00 is refused. BitBtn3 carries
// the mrOk result, so clicking it from here is what accepts the window.
void TForm_Sutki::BitBtn1Click(ui::Object&) {
    // Checked whatever the any-time box says.
    if (text::time_of(Time_End.DateTime()) < text::time_of(Time_Start.DateTime())) {
        ui::ShowMessage("Начало должно быть раньше окончания !");
        return;
    }
    BitBtn3.Click();
}
