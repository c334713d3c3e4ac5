#include "printing/Unit_COMport.h"

TForm_COMport* Form_COMport = nullptr;

TForm_COMport::TForm_COMport() : ui::Form("Form_COMport") {
    CBNum.Items() = {"com1", "com2", "com3", "com4", "com5", "com6", "com7", "com8", "com9"};
    CBSpeed.Items() = {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200", "128000", "256000"};
    RGTable.Caption("Кодовая страница");
    RGTable.Items() = {"866", "1251"};
    RGTable.ItemIndex(0);
    Label1.Caption("Количество символов в строке:");
    ELength.Text("40");
    CBCut.Caption("Автоотрез чека");
    RG_TypePRT.Caption("Система команд принтера");
    RG_TypePRT.Items() = {"Epson стандарт", "Pelgor (600, 700)", "TM200"};
    RG_TypePRT.ItemIndex(0);
    BtnOk.Caption("OK");
    BtnTest.Caption("ТЕСТ");
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
    BitBtn1.Visible(false);
    BitBtn1.ModalResult(ui::mrOk);
}
