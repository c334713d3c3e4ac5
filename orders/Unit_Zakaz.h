#pragma once
// The order window: the lines and totals of the order that is current in the data
// module's QZakaz. The openers set CanEdit, MarkupPercent and JustOpened before they
// show it; OrderGone tells them afterwards that the order was deleted elsewhere.

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_Zakaz : public ui::Form {
public:
    TForm_Zakaz();

    ui::Label Label1{this, "Label1"};
    ui::CheckBox CB_EnableSkidka{this, "CB_EnableSkidka"};
    ui::DataGrid GridStrZakaz{this, "GridStrZakaz"};
    ui::Button Btn_Add{this, "Btn_Add"};
    ui::Button BtnDel{this, "BtnDel"};
    ui::Button BtnClose{this, "BtnClose"};
    ui::Button BtnPrint{this, "BtnPrint"};
    ui::Button BtnPrintSection{this, "BtnPrintSection"};
    ui::Button BtnExit{this, "BtnExit"};
    ui::Button Btn_ScreenSaver{this, "Btn_ScreenSaver"};
    ui::Panel Panel2{this, "Panel2"};
    ui::Button Btn_Nacenka{&Panel2, "Btn_Nacenka"};
    ui::Button Btn_SkidSumm{&Panel2, "Btn_SkidSumm"};
    ui::Button BtnLS{&Panel2, "BtnLS"};
    ui::Button BtnOtlog{&Panel2, "BtnOtlog"};
    ui::Button Btn05{&Panel2, "Btn05"};
    ui::Button Btn_Vibor{&Panel2, "Btn_Vibor"};
    ui::Button BitBtn1{&Panel2, "BitBtn1"};
    ui::Edit E_Klava{&Panel2, "E_Klava"};
    ui::Button Btn_Zero{&Panel2, "Btn_Zero"};
    ui::Button Btn_One{&Panel2, "Btn_One"};
    ui::Button Btn_Two{&Panel2, "Btn_Two"};
    ui::Button Btn_Three{&Panel2, "Btn_Three"};
    ui::Button Btn_Four{&Panel2, "Btn_Four"};
    ui::Button Btn_Five{&Panel2, "Btn_Five"};
    ui::Button Btn_Six{&Panel2, "Btn_Six"};
    ui::Button Btn_Seven{&Panel2, "Btn_Seven"};
    ui::Button Btn_Eight{&Panel2, "Btn_Eight"};
    ui::Button Btn_Nine{&Panel2, "Btn_Nine"};
    ui::Button Btn_Koma{&Panel2, "Btn_Koma"};
    ui::Button Btn_Back{&Panel2, "Btn_Back"};
    ui::Button Btn_OKS{&Panel2, "Btn_OKS"};
    ui::Button BtnAddPorc{&Panel2, "BtnAddPorc"};
    ui::Button Btn_Kod{&Panel2, "Btn_Kod"};
    ui::Button Btn_Sdacha{&Panel2, "Btn_Sdacha"};
    ui::Label L_Summa{this, "L_Summa"};
    ui::Label L_Skidka{this, "L_Skidka"};
    ui::Label L_SkidS{this, "L_SkidS"};
    ui::Label L_Nacenka{this, "L_Nacenka"};
    ui::Label L_Itog{this, "L_Itog"};
    ui::Label L_Propis{this, "L_Propis"};
    db::Query QLS_NAC;
    db::Query QReadZakaz;

    bool JustOpened = true;
    bool CanEdit = false;
    // 1 when another workstation deleted the loaded order.
    int OrderGone = 0;
    bool DecimalTyped = false;
    // The order's markup percent shown on Btn_Nacenka.
    int MarkupPercent = 0;

    // Order services every order-editing screen uses (Zakaz_Core.cpp).
    // True when the loaded order was deleted or closed meanwhile: the caller stops.
    bool CheckZakazStatus();
    // A copy of the current line of `lines` with quantity 0, with its audit line.
    void AddZakazStr(db::Query& lines);
    // Stores the line totals in the order row and shows every total.
    void ShowSumma();
};

extern TForm_Zakaz* Form_Zakaz;
