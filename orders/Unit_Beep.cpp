#include "orders/Unit_Beep.h"

#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "platform/text/format.h"

TForm_Beep* Form_Beep = nullptr;

TForm_Beep::TForm_Beep() : ui::Form("Form_Beep") {
    Caption("Новый заказ !!!");
    Panel1.Font().Name("Arial");
    Panel1.Font().Height(-35);
    Panel1.Font().Style(ui::fsBold);
    SetBounds(0, 0, 320, 150);
    BtnClose.Caption("Закрыть");
    BtnClose.Cancel(true);
    BtnClose.SetBounds(0, 0, 320, 40);
    BtnClose.Align(ui::Align::Bottom);
    Panel1.Align(ui::Align::Client);
    Timer1.Enabled(false);
    Timer1.Interval(180000);
    Timer2.Enabled(false);
    Timer2.Interval(300);
    Timer3.Enabled(false);
    Timer3.Interval(900);
    QBeep.SQL = {"select KOD_SMENA from ZAKAZ WHERE KOD_SMENA = 1;"};
    QW.SQL = {"UPDATE ZAKAZ SET KOD_SMENA = 2 WHERE KOD_SMENA = 1"};
    OnCreate = ui::method(this, &TForm_Beep::FormCreate);
    OnShow = ui::method(this, &TForm_Beep::FormShow);
    OnHide = ui::method(this, &TForm_Beep::FormHide);
    Timer1.OnTimer = ui::method(this, &TForm_Beep::Timer1Timer);
    Timer2.OnTimer = ui::method(this, &TForm_Beep::Timer2Timer);
    Timer3.OnTimer = ui::method(this, &TForm_Beep::Timer3Timer);
    Panel1.OnClick = ui::method(this, &TForm_Beep::Panel1Click);
    BtnClose.OnClick = ui::method(this, &TForm_Beep::Panel1Click);
}

void TForm_Beep::FormCreate(ui::Object&) { SetBounds(0, 0, Width(), Height()); }

void TForm_Beep::Timer1Timer(ui::Object&) {
    QBeep.SetTransaction(Form_Base->TransactionRead);
    QBeep.Open();
    const int found = QBeep.RecordCount();
    QBeep.Close();
    if (found == 0) return;
    // The alert's own transaction: the shared write transaction of a user's
    // action in progress is left alone.
    db::Transaction& tr = Form_Base->TransactionBeep;
    // Every workstation's alert marks the same rows: one that loses them runs again.
    core::writer::RunWriteUnit(tr, [&] {
        QW.SetTransaction(tr);
        QW.ExecSQL();
    });
    BeepCount = 0;
    if (!Showing()) Show();
    Panel1.Caption(text::time_to_str(text::now()));
    Timer2.Enabled(true);
}

void TForm_Beep::Timer2Timer(ui::Object&) {
    ++BeepCount;
    if (BeepCount > 5) Timer2.Enabled(false);
    ui::Beep(800, 150);
}

void TForm_Beep::FormShow(ui::Object&) {
    // The time of the alert, also when the window is shown by other means
    // than the poll (which writes it again right after showing it).
    Panel1.Caption(text::time_to_str(text::now()));
    FormStyle(ui::FormStyle::StayOnTop);
    Timer3.Enabled(true);
}

void TForm_Beep::Timer3Timer(ui::Object&) {
    Panel1.Font().Color(Panel1.Font().Color() == ui::clBlack ? ui::clRed : ui::clBlack);
}

void TForm_Beep::Panel1Click(ui::Object&) { Close(); }

void TForm_Beep::FormHide(ui::Object&) {
    Timer3.Enabled(false);
    if (Form_Main->PageControl1.ActivePage() == &Form_Main->Sheet_Zakaz) {
        db::Query& orders = Form_Base->QZakaz;
        orders.Close();
        orders.Open();
    }
}
