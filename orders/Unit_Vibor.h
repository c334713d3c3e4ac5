#pragma once
// The dish-choice window: the groups and dishes of the order's menu beside the
// order's lines; the order-line writer lives here, and every screen that changes
// order lines goes through it.

#include <cstdint>

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_Vibor : public ui::Form {
public:
    TForm_Vibor();
    ~TForm_Vibor() override;

    ui::Label Label1{this, "Label1"};
    ui::DataGrid Grid_Group{this, "Grid_Group"};
    ui::DataGrid Grid_Str{this, "Grid_Str"};
    ui::DataGrid GridStrZakaz{this, "GridStrZakaz"};
    ui::Edit E_Partner{this, "E_Partner"};
    ui::CheckBox CB_Context{this, "CB_Context"};
    ui::Edit E_Context{this, "E_Context"};
    ui::Edit E_Klava{this, "E_Klava"};
    ui::Button BtnAdd{this, "BtnAdd"};
    ui::Button BtnDelete{this, "BtnDelete"};
    ui::Button BtnPlus{this, "BtnPlus"};
    ui::Button BtnPrintSection{this, "BtnPrintSection"};
    ui::Button Btn_Zero{this, "Btn_Zero"};
    ui::Button Btn_One{this, "Btn_One"};
    ui::Button Btn_Two{this, "Btn_Two"};
    ui::Button Btn_Three{this, "Btn_Three"};
    ui::Button Btn_Four{this, "Btn_Four"};
    ui::Button Btn_Five{this, "Btn_Five"};
    ui::Button Btn_Six{this, "Btn_Six"};
    ui::Button Btn_Seven{this, "Btn_Seven"};
    ui::Button Btn_Eight{this, "Btn_Eight"};
    ui::Button Btn_Nine{this, "Btn_Nine"};
    ui::Button Btn_Koma{this, "Btn_Koma"};
    ui::Button Btn_Back{this, "Btn_Back"};
    ui::Button Btn_Add{this, "Btn_Add"};
    ui::Button Btn_OKS{this, "Btn_OKS"};
    ui::BitBtn BitBtn13{this, "BitBtn13"};
    ui::BitBtn BitBtn14{this, "BitBtn14"};
    ui::Button BtnExit{this, "BtnExit"};
    // Scroll buttons of the dish list (1..6) and of the group list (7..12).
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    ui::BitBtn BitBtn4{this, "BitBtn4"};
    ui::BitBtn BitBtn5{this, "BitBtn5"};
    ui::BitBtn BitBtn6{this, "BitBtn6"};
    ui::BitBtn BitBtn7{this, "BitBtn7"};
    ui::BitBtn BitBtn8{this, "BitBtn8"};
    ui::BitBtn BitBtn9{this, "BitBtn9"};
    ui::BitBtn BitBtn10{this, "BitBtn10"};
    ui::BitBtn BitBtn11{this, "BitBtn11"};
    ui::BitBtn BitBtn12{this, "BitBtn12"};
    ui::Timer Timer_Scroll{this, "Timer_Scroll"};
    ui::Timer TimerScroll2{this, "TimerScroll2"};
    ui::Button Btn_ScreenSaver{this, "Btn_ScreenSaver"};
    ui::Timer TimerOpenStr{this, "TimerOpenStr"};
    db::Query QGroup;
    db::Query QStr;
    ui::QuerySource DSGroup{QGroup};
    ui::QuerySource DSStr{QStr};

    bool DecimalTyped = false;
    // 0 up, 1 down, for the scroll buttons.
    int ScrollDirection = 0;

    // ------------------------------------------------------------ the order-line writer
    // Adds a line for the dish current in `dishes` (lineKey 0), deletes line
    // lineKey (quantity exactly 0) or rewrites it with the dish and the new
    // quantity. False only when the dish's limit refuses; lineKey becomes the new
    // line's key after an add and 0 after a delete.
    bool SetZakazStr(db::Query& dishes, std::int64_t& lineKey, double quantity);
    // Sets the quantity of the current line of QZakazStr to Form_Kolvo->E_Kolvo
    // (limit record: Form_Kolvo->QReadLimit). False when the limit refuses.
    bool ApplyKolvo();
    void BtnDeleteClick(ui::Object& Sender);

    // ------------------------------------------------------------ the window
    // The dishes of the current group.
    void OpenDishes();
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void TimerOpenStrTimer(ui::Object& Sender);
    void CB_ContextClick(ui::Object& Sender);
    void BtnAddClick(ui::Object& Sender);
    void DigitClick(ui::Object& Sender);
    void Btn_KomaClick(ui::Object& Sender);
    void Btn_BackClick(ui::Object& Sender);
    void Btn_OKSClick(ui::Object& Sender);
    void Btn_AddClick(ui::Object& Sender);
    void BtnPlusClick(ui::Object& Sender);
    void Btn_ScreenSaverClick(ui::Object& Sender);
    void BtnPrintSectionClick(ui::Object& Sender);
    void BitBtn13Click(ui::Object& Sender);
    void BitBtn14Click(ui::Object& Sender);
    void EditKolvo(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void E_ContextKeyUp(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void E_ContextKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void GridStrZakazGetCellParams(ui::Object& Sender, ui::CellParams& Params);
    void QGroupBeforeScroll(db::Query& DataSet);
    void QGroupAfterScroll(db::Query& DataSet);
    void QStrAfterScroll(db::Query& DataSet);
    void Timer_ScrollTimer(ui::Object& Sender);
    void TimerScroll2Timer(ui::Object& Sender);

private:
    void OpenSearch();
    // The line is printed in the kitchen: ask for a copy line. False when the
    // user declined (the number pads are cleared).
    bool CopyPrintedLine();
    void OpenLimitRecord();
    void ApplyTyped(bool addToLine);
    // + and - on the numeric pad: the line's quantity one up or down through the dialog.
    void StepQuantity(int step);
    // One row of `q` in ScrollDirection, unless at its end.
    void ScrollOne(db::Query& q);
    void SetupScrollButtons();
    // Where every control stands, at the design size.
    void Layout();
};

extern TForm_Vibor* Form_Vibor;
