/*
 * Edits the free text of a pre-order and writes it to ZAKAZ.MY_INFO. The order is the row QZakaz
 * stands on when OK is pressed, so that query must stay open on the same row while the dialog is
 * up. BitBtn3Click checks the row, asks for confirmation, runs the update and the log entry in one
 * write unit, then closes the dialog through BitBtn1.
 */
#include "orders/Unit_Info.h"

#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "platform/text/format.h"

TForm_Info* Form_Info = nullptr;

TForm_Info::TForm_Info() : ui::Form("Form_Info") {
    Caption("Информация о предварительном заказе");
    BitBtn3.Caption("OK");
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn1.ModalResult(ui::mrOk);
    BitBtn1.Visible(false);
    OnCreate = ui::method(this, &TForm_Info::FormCreate);
    BitBtn3.OnClick = ui::method(this, &TForm_Info::BitBtn3Click);

    using namespace ui::layout;
    SetBounds(0, 0, 440, 320);
    Fill(Memo1, Margin, ButtonHeight + Gap);
    ButtonsBottomRight(*this, {&BitBtn3, &BitBtn2});
}

void TForm_Info::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_Info::BitBtn3Click(ui::Object&) {
    db::Query& orders = Form_Base->QZakaz;
    if (!orders.Active() || orders.IsEmpty()) return;
    // BitBtn3 carries no modal result, so a refusal here leaves the dialog open with the typed
    // text still in the memo.
    if (ui::Application::instance().MessageBox("Сохранить измёнённые данные ?", "Информация пред.заказа",
                                               ui::MB_OKCANCEL) != ui::IDOK)
        return;
    db::Query& w = Form_Base->QWrite1;
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        w.SetTransaction(Form_Base->TransactionWrite);
        w.SQL = {"UPDATE ZAKAZ SET MY_INFO = :I WHERE KOD = :K"};
        w.ParamByName("I").AsString(Memo1.Text());
        w.ParamByName("K").AsInt64(orders.FieldByName("KOD").AsInt64());
        w.ExecSQL();
        Form_Main->WriteLog("Предварительный заказ",
                            "Изменения в информации предв. заказа № " + orders.FieldByName("NUMBER_ZAKAZ").AsString() +
                                ", " + orders.FieldByName("INFO_ZAKAZ").AsString() + ", " +
                                text::date_to_str(orders.FieldByName("DATE_OPEN").AsDateTime()));
    });
    // Comes after the write unit, so mrOk is given only once the update has run.
    BitBtn1.Click();
}
