#pragma once
// The new-order alert: Timer1 looks for pre-orders that outside clients have
// entered (KOD_SMENA 1), marks them as seen (2) in its own transaction, and
// announces them with a blinking window and six beeps.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_Beep : public ui::Form {
public:
    TForm_Beep();

    ui::Panel Panel1{this, "Panel1"};
    // Closes the alert as a click on the time does; Escape presses it.
    ui::Button BtnClose{this, "BtnClose"};
    ui::Timer Timer1{this, "Timer1"};
    ui::Timer Timer2{this, "Timer2"};
    ui::Timer Timer3{this, "Timer3"};
    db::Query QBeep;
    db::Query QW;
    int BeepCount = 0;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void Timer1Timer(ui::Object& Sender);
    void Timer2Timer(ui::Object& Sender);
    void Timer3Timer(ui::Object& Sender);
    void Panel1Click(ui::Object& Sender);
};

extern TForm_Beep* Form_Beep;
