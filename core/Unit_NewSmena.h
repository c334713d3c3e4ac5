#pragma once
// Opening a shift: the menu list and the shift chief. With MenuPickOnly it only picks
// a menu list for a menu change. The data module greys its grids and starts its
// timers while the menu list or group moves.

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

class TForm_NewSmena : public ui::Form {
public:
    TForm_NewSmena();

    ui::Label Label1{this, "Label1"};
    ui::DataGrid GridSpisok{this, "GridSpisok"};
    ui::DataGrid GridGroup{this, "GridGroup"};
    ui::DataGrid GridStr{this, "GridStr"};
    ui::DataGrid JvDBGrid1{this, "JvDBGrid1"};
    ui::Label Label2{this, "Label2"};
    ui::DateTimePicker DateTimePicker1{this, "DateTimePicker1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    ui::Timer Timer_Open_Group{this, "Timer_Open_Group"};
    ui::Timer Timer_Open_Str{this, "Timer_Open_Str"};

    bool MenuPickOnly = false;
    // The menu list drawn bold on grey.
    std::int64_t MarkedMenuKod = 0;
    // The shift being opened.
    std::int64_t NewShiftKod = 0;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
    void Timer_Open_GroupTimer(ui::Object& Sender);
    void Timer_Open_StrTimer(ui::Object& Sender);
    void GridSpisokGetCellParams(ui::Object& Sender, ui::CellParams& Params);
    void GridGroupGetCellParams(ui::Object& Sender, ui::CellParams& Params);
    void GridStrGetCellParams(ui::Object& Sender, ui::CellParams& Params);

    // The question OK asks, and the audit text of the opening (the question
    // without its first 29 and last 13 characters).
    std::string ConfirmationText() const;
    static std::string OpeningLogText(const std::string& confirmation);

private:
    void Layout();
};

extern TForm_NewSmena* Form_NewSmena;

// Opens the menu lists a shift may be opened with (only those received from
// the costing program while ONLY_MEROV is on) in the shared QMenuSpisok,
// newest first, with `order` as its ordering; false when there is none.
bool OpenShiftMenuLists(const char* order);
