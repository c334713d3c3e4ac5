#pragma once
// The shift totals: every shift with its chief and revenue beside the orders of the
// selected shift; corrections, reports and the export to the accounting program.

#include <optional>
#include <string>

#include "accounts/TotalsExport.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_Itogi : public ui::Form {
public:
    TForm_Itogi();

    ui::DataGrid GridSmena{this, "GridSmena"};
    ui::DataGrid GridZakaz{this, "GridZakaz"};
    ui::CheckBox CB_DateExist{this, "CB_DateExist"};
    ui::Panel BtnSend{this, "BtnSend"};
    ui::Image Image1{&BtnSend, "Image1"};
    ui::Label Label1{&BtnSend, "Label1"};
    ui::Button BtnEdit{this, "BtnEdit"};
    ui::Button BtnPrint{this, "BtnPrint"};
    ui::SpeedButton Btn_Settnigs{this, "Btn_Settnigs"};
    ui::BitBtn BtnExit{this, "BtnExit"};
    ui::Timer Timer_Open_Zakaz{this, "Timer_Open_Zakaz"};
    ui::SaveDialog SaveDialog1{this, "SaveDialog1"};
    db::Query QSmenaI;
    db::Query QZakazI;
    ui::QuerySource DSSmenaI{QSmenaI};
    ui::QuerySource DSZakazI{QZakazI};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void Timer_Open_ZakazTimer(ui::Object& Sender);
    void QSmenaIBeforeScroll(db::Query& DataSet);
    void QSmenaIAfterScroll(db::Query& DataSet);
    void GridSmenaDblClick(ui::Object& Sender);
    void GridZakazDblClick(ui::Object& Sender);
    void GridSmenaGetCellParams(ui::Object& Sender, ui::CellParams& Params);
    void BtnEditClick(ui::Object& Sender);
    void BtnPrintClick(ui::Object& Sender);
    void CB_DateExistClick(ui::Object& Sender);
    void Btn_SettnigsClick(ui::Object& Sender);
    void BtnSendMouseDown(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void BtnSendMouseUp(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void BtnSendClick(ui::Object& Sender);

    // The costing program's sealed file and the plain file of another program.
    void WriteItogiFile();
    void WriteItogiFileOther();

    // "Передать итоги смены" and the accounting program's name below it.
    void SetSendCaption();

private:
    void Layout();
    void WriteTotals(bool sealed);
    // The totals of the selected shift, or of the pre-order; nullopt when the
    // export stops (the user was told, or cancelled). `target` is the file.
    std::optional<accounts::totalsexport::Totals> CollectTotals(bool preorder, std::string& target);
    void MarkShiftSent();
};

extern TForm_Itogi* Form_Itogi;
