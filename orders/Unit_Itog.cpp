/*
 * Shows shift totals in two parallel columns, all orders and closed orders, and controls whether
 * they can be printed from here. CB_PrtItog holds the print permission: its click handler stores
 * the change in MY_PARAM and calls FormShow again, which shows or hides Btn_Print to match. Both
 * handlers do nothing until DataReady is set. Printing goes through Form_ItogiPrint and borrows
 * the query QSmenaI of Form_Itogi.
 */
#include "orders/Unit_Itog.h"

#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/OrderWindows.h"

using namespace orders;

TForm_Itog* Form_Itog = nullptr;

TForm_Itog::TForm_Itog() : ui::Form("Form_Itog") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Итоги смены");
    GroupBox1.Caption("Все заказы");
    Edit1.ReadOnly(true);
    Edit2.ReadOnly(true);
    Edit3.ReadOnly(true);
    Edit4.ReadOnly(true);
    Edit9.ReadOnly(true);
    GroupBox2.Caption("Закрытые заказы");
    Edit5.ReadOnly(true);
    Edit6.ReadOnly(true);
    Edit7.ReadOnly(true);
    Edit8.ReadOnly(true);
    Edit10.ReadOnly(true);
    Btn_Print.Caption("Печать итогов открытой смены");
    CB_PrtItog.Caption("Разрешить сотрудникам печатать итоги смены.");
    OnShow = ui::method(this, &TForm_Itog::FormShow);
    CB_PrtItog.OnClick = ui::method(this, &TForm_Itog::CB_PrtItogClick);
    Btn_Print.OnClick = ui::method(this, &TForm_Itog::Btn_PrintClick);
    BtnExit.Caption("Закрыть");
    BtnExit.Kind(ui::BitBtnKind::Cancel);

    using namespace ui::layout;
    const int w = 460, nameW = 100, boxW = (w - 2 * Margin - nameW - 2 * Gap) / 2, rowH = FieldHeight + Gap;
    SetBounds(0, 0, w, 0);
    const int boxH = 15 + Gap + 5 * rowH;
    GroupBox1.SetBounds(Margin + nameW + Gap, Margin, boxW, boxH);
    GroupBox2.SetBounds(GroupBox1.Left() + boxW + Gap, Margin, boxW, boxH);
    // The discounts by sum above Касса, so that each column reads as its sum.
    Column({&Edit1, &Edit2, &Edit3, &Edit9, &Edit4}, 8, 15 + Gap, boxW - 16, FieldHeight);
    Column({&Edit5, &Edit6, &Edit7, &Edit10, &Edit8}, 8, 15 + Gap, boxW - 16, FieldHeight);
    // The names follow the order of the two Column calls, not the label numbers: the fourth row is
    // Edit9 and Edit10, so Label5 comes before Label4.
    const char* names[] = {"Сумма", "Скидка", "Наценка", "Скидка суммой", "Касса"};
    ui::Label* rows[] = {&Label1, &Label2, &Label3, &Label5, &Label4};
    for (int i = 0; i < 5; ++i) {
        rows[i]->Caption(names[i]);
        rows[i]->SetBounds(Margin, Margin + 15 + Gap + i * rowH + (FieldHeight - LabelHeight) / 2, nameW, LabelHeight);
    }
    CB_PrtItog.SetBounds(Margin, Margin + boxH + Gap, w - 2 * Margin, FieldHeight);
    const int buttonsTop = CB_PrtItog.Top() + FieldHeight + Gap;
    Btn_Print.SetBounds(Margin, buttonsTop, 240, ButtonHeight);
    // The height is known only after the rows above are placed, and it is set before BtnExit goes
    // to the bottom right corner.
    Height(buttonsTop + ButtonHeight + Margin);
    ButtonsBottomRight(*this, {&BtnExit});
}

void TForm_Itog::FormShow(ui::Object&) {
    if (!DataReady) return;
    // Only a status below kStatusChief gives access to the box; one equal to it does not.
    const bool admin = CurrentUserStatus < kStatusChief;
    CB_PrtItog.Enabled(admin);
    CB_PrtItog.Visible(admin);
    const bool print = CB_PrtItog.Checked();
    Btn_Print.Enabled(print);
    Btn_Print.Visible(print);
}

void TForm_Itog::CB_PrtItogClick(ui::Object& Sender) {
    if (!DataReady) return;
    const bool on = CB_PrtItog.Checked();
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // The permission is the mere presence of the SmenaPrtItog row: switching on inserts it,
        // switching off deletes it.
        db::Query& w = WriteStatement({on ? "INSERT INTO MY_PARAM (NAME_PARAM) VALUES (:NP)"
                                          : "DELETE FROM MY_PARAM WHERE NAME_PARAM = :NP"});
        w.ParamByName("NP").AsString("SmenaPrtItog");
        w.ExecSQL();
        Form_Main->WriteLog("Настройки", on ? "Разрешено сотрудникам печатать итоги смены"
                                            : "Запрещено сотрудникам печатать итоги смены");
    });
    FormShow(Sender);
}

void TForm_Itog::Btn_PrintClick(ui::Object&) {
    Form_ItogiPrint->RadioGroup1.ItemIndex(0);
    Form_ItogiPrint->RadioGroup2.ItemIndex(0);
    db::Query& s = Form_Itogi->QSmenaI;
    // QSmenaI gets a temporary statement for the shifts with STATUS below 10. The outer join keeps
    // a shift whose person has no row in Person.
    s.Close();
    s.SQL = {"select Smena.*, Person.Fio From Smena", "Left outer Join Person On Smena.Kod_Person = Person.Kod",
             "WHERE SMENA.STATUS < 10"};
    s.Open();
    // Clicks the OK button of the print window from code, without showing the window here; with no
    // such shift the click is left out.
    if (!s.IsEmpty()) Form_ItogiPrint->BtnOK.Click();
    s.Close();
    // QSmenaI is left closed and with the statement of QSmena, so the temporary one does not
    // outlive this print.
    s.SQL = Form_Base->QSmena.SQL;
}
