/*
 * Shows the server addresses stored in MY_PARAM and lets the user add or delete them. The grid
 * reads through QIPTable in the shared read transaction, while a deletion goes through the shared
 * write transaction. Because the two are separate, each change is followed by OpenList, which runs
 * the query again. Form_Base must exist before the window is shown.
 */
#include "core/Unit_IPTable.h"

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_NewIP.h"

TForm_IPTable* Form_IPTable = nullptr;

TForm_IPTable::TForm_IPTable() : ui::Form("Form_IPTable") {
    Caption("Защита от имитаций");
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 470, 420);
    Label1.SetBounds(16, 10, 430, 80);
    Label1.AutoSize(false);
    Label1.Alignment(ui::Alignment::Center);
    Label1.Caption(
        "Программа \"Vorlanto\" в сетевом режиме сможет подключятся\r\n"
        "к серверу только с таким IP-адресом, который имеется в таблице.\r\n"
        "\r\n"
        "Если в таблице нет ни одного доступного адреса, программа сможет\r\n"
        "подключится к серверу с любым IP-адресом ! ");
    JvDBGrid1.SetBounds(16, 96, 300, 280);
    JvDBGrid1.Columns().Add("STRING_PARAM", "Список IP-адресов", 270);
    JvDBGrid1.ReadOnly(true);
    JvDBGrid1.RowSelect(true);
    JvDBGrid1.DataSource(&DSIPTable);
    // The name 'iptable' picks this list's rows out of a table that holds other parameters too;
    // the DELETE below has to use the same name.
    QIPTable.SQL = {"select STRING_PARAM from MY_PARAM WHERE NAME_PARAM = 'iptable'"};
    BitBtn1.SetBounds(330, 96, 120, 34);
    BitBtn1.Caption("Добавить");
    BitBtn2.SetBounds(330, 140, 120, 34);
    BitBtn2.Caption("Удалить");
    BitBtn3.SetBounds(330, 342, 120, 34);
    BitBtn3.Caption("Выход");
    BitBtn3.ModalResult(ui::mrOk);
    OnCreate = ui::method(this, &TForm_IPTable::FormCreate);
    OnShow = ui::method(this, &TForm_IPTable::FormShow);
    OnClose = ui::method(this, &TForm_IPTable::FormClose);
    BitBtn1.OnClick = ui::method(this, &TForm_IPTable::BitBtn1Click);
    BitBtn2.OnClick = ui::method(this, &TForm_IPTable::BitBtn2Click);
}

void TForm_IPTable::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    // Centred after the prologue, since scaling there may change the widths used here.
    Label1.Left((ClientWidth() - Label1.Width()) / 2);
}

void TForm_IPTable::OpenList() {
    // Closing first makes Open run the query afresh instead of keeping the old rows.
    QIPTable.Close();
    QIPTable.SetTransaction(Form_Base->TransactionRead);
    QIPTable.Open();
}

void TForm_IPTable::FormShow(ui::Object&) { OpenList(); }

void TForm_IPTable::FormClose(ui::Object&, ui::CloseAction&) {
    QIPTable.Close();
}

void TForm_IPTable::BitBtn1Click(ui::Object&) {
    // Form_NewIP handles the new address itself; the list is read again only after OK.
    if (Form_NewIP->ShowModal() == ui::mrOk) OpenList();
}

void TForm_IPTable::BitBtn2Click(ui::Object&) {
    // Without a current row there is no address to delete.
    if (!QIPTable.Active() || QIPTable.IsEmpty()) return;
    if (ui::Application::instance().MessageBox("Вы действительно собираетесь удалить доступнй IP-адрес ?",
                                               "Удаление доступных IP-адресов",
                                               ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
        return;
    // The address is copied before the write, so the deletion and the log line use the same value
    // whatever happens to the cursor.
    const std::string address = QIPTable.FieldByName("STRING_PARAM").AsString();
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // Deletes by value, not by row: if an address is stored twice, both rows go.
        ExecWrite({"DELETE FROM MY_PARAM WHERE NAME_PARAM = :N AND STRING_PARAM = :S"}, [&address](db::Query& w) {
            w.ParamByName("N").AsString("iptable");
            w.ParamByName("S").AsString(address);
        });
        // Logged within the same write unit as the deletion, after it, so a DELETE that throws
        // leaves no log line.
        Form_Main->WriteLog("Настройки подключения", "Удалён доступный IP-адрес: " + address);
    });
    OpenList();
}
