#include "printing/Unit_Section.h"

TForm_Section* Form_Section = nullptr;

TForm_Section::TForm_Section() : ui::Form("Form_Section") {
    Caption("Печать на принтеры секций (кухни)");
    CBS1_1.Caption("Печатать на принтер секции № 1");
    CBS1_2.Caption("Вывести на печать все строки заказа");
    CBS2_1.Caption("Печатать на принтер секции № 2");
    CBS2_2.Caption("Вывести на печать все строки заказа");
    CBS3_1.Caption("Печатать на принтер секции № 3");
    CBS3_2.Caption("Вывести на печать все строки заказа");
    CBS4_1.Caption("Печатать на принтер секции № 4");
    CBS4_2.Caption("Вывести на печать все строки заказа");
    CBS5_1.Caption("Печатать на принтер секции № 5");
    CBS5_2.Caption("Вывести на печать все строки заказа");
    RadioGroup1.Caption("При выводе на принтер секции блюда сортируются :");
    RadioGroup1.Items() = {"По группам блюд меню", "Не сортируются (в порядке ввода в заказ)"};
    RadioGroup1.ItemIndex(0);
    CB_AutoPrint.Caption("Автоматическая печать секций при закрытии заказа");
    CB_Upper.Caption("При печатати секций, все буквы на верхнем регистре");
    CB_AllPrintSection.Caption("Все секции на один принтер");
    RB_AllPrintSection.Caption("На принтер секции № :");
    RB_AllPrintSection.Items() = {"1", "2", "3", "4", "5"};
    RB_AllPrintSection.ItemIndex(0);
    GroupBox1.Caption("Печать этикеток");
    CB_AutoPrintLabel.Caption("Автоматическая печать  этикеток");
    BtnPrintLabel.Hint("Печать этикеток");
    BitBtn4.Caption("Что это");
    BitBtn5.Caption("Настроить");
    BtnOk.Caption("OK");
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
}
