#include "printing/Unit_VariantsPrint.h"

#include "printing/LeaveButton.h"

TForm_VariantsPrint* Form_VariantsPrint = nullptr;

TForm_VariantsPrint::TForm_VariantsPrint() : ui::Form("Form_VariantsPrint") {
    Caption("Настройка печати заказов");
    RG_KS.Caption("Режимы печати заказов");
    RG_KS.Items() = {"Обычный", "Клиент", "Сервер"};
    RG_KS.ItemIndex(0);
    RadioGroup1.Caption("Варианты печати отчётов");
    RadioGroup1.Items() = {"MS Office (EXCEL)", "Прямая печать", "OpenOffice"};
    RadioGroup1.ItemIndex(0);
    CBCom.Caption("Печать заказа на COM порт");
    Label1.Caption("Величина символьного буфера принтера (байт):");
    E_Bufer.Text("1000");
    E_Bufer.Enabled(false);
    E_Bufer.Color(ui::clBtnFace);
    CB_Section.Caption("Сортировать блюда  по секциям + сумма секции");
    CB_Section.Enabled(false);
    RG_NameZakaz.Caption("При печати чека на COM брать информацию из поля");
    RG_NameZakaz.Items() = {"Чей заказ", "Лицевой счёт"};
    RG_NameZakaz.ItemIndex(0);
    RG_NameZakaz.Enabled(false);
    CB_AutoPrint.Caption("При закрытии заказа печатать его на принтере");
    CB_SelectSab.Caption("Перед печатью заказа выбрать шаблон");
    CB_ItogPartner.Caption("Печатать в заказе итог по каждому партнёру");
    CB_BanAndroid.Caption("Запрет на закрытие и печать заказов с Андроид клиентов");
    CB_GroupStrings.Caption("Группировка одинаковых блюд при печати  === >>");
    BitBtn1.Caption("Настройка шаблонов (EXCEL)");
    BitBtn2.Caption("Настройка прямой печати");
    Button1.Caption("Настройка COM");
    Button2.Caption("Дополнительно");
    BtnClearTurn.Caption("Очередь документов");
    BitBtn3.Caption("Информация");
    // Every change is stored as it is made; leaving stores the buffer size.
    LeaveButton(BtnExit, "Выход", ui::mrOk);
    Layout();
}

void TForm_VariantsPrint::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 600, 486);
    // The settings on the left, each set-up button beside what it sets up.
    constexpr int leftW = 370, rightW = 200, indent = 20;
    constexpr int rightX = L::Margin + leftW + L::Gap;
    constexpr int rowGap = 4;
    RG_KS.Columns(3);
    L::Cells({{&RG_KS, leftW}}, L::Margin, L::Margin, 46);
    L::Cells({{&BtnClearTurn, rightW}}, rightX, L::Margin + 8, L::ButtonHeight);
    int y = L::Margin + 46 + L::Gap;
    L::Cells({{&RadioGroup1, leftW}}, L::Margin, y, 76);
    L::Column({&BitBtn1, &BitBtn2}, rightX, y + 4, rightW, 32);
    y += 76 + L::Gap;
    // The serial bill printer and the options that depend on it.
    L::Cells({{&CBCom, leftW}}, L::Margin, y, L::FieldHeight);
    L::Cells({{&Button1, rightW}}, rightX, y - 3, 30);
    y += L::FieldHeight + rowGap;
    L::Cells({{&Label1, 284}, {&E_Bufer, 60}}, L::Margin + indent, y, L::FieldHeight);
    y += L::FieldHeight + rowGap;
    L::Cells({{&CB_Section, leftW - indent}}, L::Margin + indent, y, L::FieldHeight);
    y += L::FieldHeight + rowGap;
    RG_NameZakaz.Columns(2);
    L::Cells({{&RG_NameZakaz, leftW - indent}}, L::Margin + indent, y, 46);
    y += 46 + L::Gap;
    y = L::Column({&CB_AutoPrint, &CB_SelectSab, &CB_ItogPartner, &CB_BanAndroid}, L::Margin, y, leftW,
                  L::FieldHeight, rowGap) +
        rowGap;
    L::Cells({{&CB_GroupStrings, 330}, {&BitBtn3, 120}}, L::Margin, y, L::FieldHeight + 6);
    L::ButtonsBottomRight(*this, {&Button2, &BtnExit}, 130);
}
