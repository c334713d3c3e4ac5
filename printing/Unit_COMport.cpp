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
    BtnCancel.Caption("Отмена");
    Label2.Caption("№ порта");
    Label3.Caption("Скорость обмена");
    Layout();
}

void TForm_COMport::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 430, 300);
    int y = L::Fields(*this, {{&Label2, &CBNum, 110}, {&Label3, &CBSpeed, 110}, {&Label1, &ELength, 60}}, L::Margin,
                      L::Margin, 200);
    y += L::Gap;
    RGTable.Columns(2);
    L::Cells({{&RGTable, 200}}, L::Margin, y, 46);
    L::Cells({{&CBCut, 190}}, L::Margin + 200 + 2 * L::Gap, y + 16, L::FieldHeight);
    y += 46 + L::Gap;
    L::Cells({{&RG_TypePRT, Width() - 2 * L::Margin}}, L::Margin, y, 84);
    L::ButtonsBottomRight(*this, {&BtnOk, &BtnTest, &BtnCancel});
    // The hidden confirming button takes OK's place.
    BitBtn1.SetBounds(BtnOk.Left(), BtnOk.Top(), BtnOk.Width(), BtnOk.Height());
}
