#pragma once
// The order window: the lines and totals of the order that is current in the data
// module's QZakaz. The openers set CanEdit, MarkupPercent and JustOpened before they
// show it; OrderGone tells them afterwards that the order was deleted elsewhere.

#include <array>
#include <cstdint>
#include <optional>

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
    // Titles over the totals.
    ui::Label LT_Summa{this, "LT_Summa"};
    ui::Label LT_Skidka{this, "LT_Skidka"};
    ui::Label LT_SkidS{this, "LT_SkidS"};
    ui::Label LT_Nacenka{this, "LT_Nacenka"};
    ui::Label LT_Itog{this, "LT_Itog"};
    db::Query QLS_NAC;
    db::Query QReadZakaz;

    bool JustOpened = true;
    bool CanEdit = false;
    // 1 when another workstation deleted the loaded order.
    int OrderGone = 0;
    bool DecimalTyped = false;
    // The order's markup percent shown on Btn_Nacenka.
    int MarkupPercent = 0;

    // Order services every order-editing screen uses (Unit_Zakaz_Core.cpp).
    // True when the loaded order was deleted or closed meanwhile: the caller stops.
    // `kassa`, when given, takes the order's KASSA from the same read (left
    // empty when the check read nothing).
    bool CheckZakazStatus(std::optional<double>* kassa = nullptr);
    // A copy of the current line of `lines` with quantity 0, with its audit
    // line; false (nothing written, the user told) when the order may not be
    // written now (WriteOrderUnit).
    bool AddZakazStr(db::Query& lines);
    // Stores the line totals in the order row and shows every total.
    void ShowSumma();
    // Whether this user may change the markup of an order in this state: an
    // open order (or the shift's basket), no markup on it yet when a cashier
    // or a staff member asks, and no account (KOD_LS, 0 for none) that
    // imposes its own markup (QLS_NAC). It enables Btn_Nacenka.
    bool MarkupMayChange(int status, int markupPercent, std::int64_t accountKod) {
        return MarkupRefusal(status, markupPercent, accountKod).empty();
    }
    // Why not, for the user; empty when the markup may change.
    std::string MarkupRefusal(int status, int markupPercent, std::int64_t accountKod);
    // The same for an order as the database holds it now (for windows that
    // do not show this one, whose button is not disabled by the rule). An
    // order gone or closed meanwhile is left to the markup's own check of
    // the order, which tells the user.
    std::string MarkupRefusal(std::int64_t orderKod);

    // ------------------------------------------------------------------ the window
    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void EditKolvo(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void Btn_AddClick(ui::Object& Sender);
    void BtnDelClick(ui::Object& Sender);
    void Btn05Click(ui::Object& Sender);
    void Btn_OneClick(ui::Object& Sender);
    void Btn_KomaClick(ui::Object& Sender);
    void Btn_BackClick(ui::Object& Sender);
    void Btn_OKSClick(ui::Object& Sender);
    void BtnAddPorcClick(ui::Object& Sender);
    void Btn_KodClick(ui::Object& Sender);
    void Btn_ViborClick(ui::Object& Sender);
    void BtnPrintSectionClick(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
    void Btn_SdachaClick(ui::Object& Sender);
    void Btn_ScreenSaverClick(ui::Object& Sender);
    void GridStrZakazGetCellParams(ui::Object& Sender, ui::CellParams& Params);

    // ------------------------------------------------------------------ closing and deferral
    void BtnCloseClick(ui::Object& Sender);
    void BtnOtlogClick(ui::Object& Sender);
    void FormClose(ui::Object& Sender, ui::CloseAction& Action);
    // The bill of the order current in QZakaz.
    void BtnPrintClick(ui::Object& Sender);

    // ------------------------------------------------------------------ markups, discounts, account
    void Btn_NacenkaClick(ui::Object& Sender);
    void Btn_SkidSummClick(ui::Object& Sender);
    void CB_EnableSkidkaMouseUp(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void EnDisSkidka();
    void BtnLSClick(ui::Object& Sender);

private:
    // Where every control stands, at the design size.
    void Layout();
    std::array<ui::Button*, 10> Digits();
    // The keypad takes keys (else a key clears the entry).
    bool KeypadActive(bool forBack = false) const;
    void ClearEntry();
    // The three quantity buttons; `kind` 0 half a portion, 1 the typed
    // number, 2 the typed number added.
    void QuantityButton(int kind);
    // The quantity dialog of the + and - keys.
    void QuantityDialog(bool plus);
    // A markup (TabSheet1) or sum discount (TabSheet2) chosen from the table.
    void ChooseMoney(bool markup);
};

extern TForm_Zakaz* Form_Zakaz;
