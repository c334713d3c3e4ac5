#pragma once
// Two example windows that stand in for the program's windows until the
// start-up brings the real ones: a main window with a menu grid, a clock
// and a modal dialog with an on-screen keypad.

#include <memory>

#include "platform/ui/ui.h"

class TForm_Example : public ui::Form {
public:
    TForm_Example();

    ui::Panel Panel_Top{this, "Panel_Top"};
    ui::Label Label_Clock{&Panel_Top, "Label_Clock"};
    ui::Label Label_Menu{this, "Label_Menu"};
    ui::DataGrid Grid_Menu{this, "Grid_Menu"};
    ui::Label Label_Comment{this, "Label_Comment"};
    ui::Edit Edit_Comment{this, "Edit_Comment"};
    ui::CheckBox Check_Receipt{this, "Check_Receipt"};
    ui::RadioGroup Radio_Payment{this, "Radio_Payment"};
    ui::Button Btn_NewOrder{this, "Btn_NewOrder"};
    ui::Button Btn_Exit{this, "Btn_Exit"};
    ui::Panel Panel_Status{this, "Panel_Status"};
    ui::Timer Timer_Clock{this, "Timer_Clock"};

    void FormCreate(ui::Object& Sender);
    void Timer_ClockTimer(ui::Object& Sender);
    void Btn_NewOrderClick(ui::Object& Sender);
    void Btn_ExitClick(ui::Object& Sender);
    void Edit_CommentChange(ui::Object& Sender);
    void Grid_MenuGetCellParams(ui::Object& Sender, ui::CellParams& Params);

    std::unique_ptr<ui::TableDataSet> QMenu;
};

class TForm_ExampleGuests : public ui::Form {
public:
    TForm_ExampleGuests();

    ui::Label Label_Guests{this, "Label_Guests"};
    ui::Edit Edit_Guests{this, "Edit_Guests"};
    ui::Panel Panel_Keys{this, "Panel_Keys"};
    ui::BitBtn BitBtn_Ok{this, "BitBtn_Ok"};
    ui::BitBtn BitBtn_Cancel{this, "BitBtn_Cancel"};

    void FormShow(ui::Object& Sender);
    void FormCloseQuery(ui::Object& Sender, bool& CanClose);
    void Edit_GuestsKeyPress(ui::Object& Sender, char32_t& Key);
    void KeyClick(ui::Object& Sender);
};

extern TForm_Example* Form_Example;
extern TForm_ExampleGuests* Form_ExampleGuests;
