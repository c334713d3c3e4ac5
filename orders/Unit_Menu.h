/*
 * Declares the menu window: its controls, their handlers, and the helpers that open, copy, print
 * and import menus. The work runs on three nested levels, a menu list, its groups and the dishes
 * of one group, each held in one dataset of Form_Base that the window shares with its printing,
 * copying and import code. Data is loaded from the outside in: the list first, then OpenGroups
 * with the list's KOD, then OpenDishes with a group's KOD. Copying and printing walk these same
 * datasets, so they move the current rows as they go.
 */
#pragma once
// Menu maintenance: menu lists, groups and dishes. The data module reloads the
// groups and dishes through the two timers while the window shows.

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

// Members are built in declaration order, so a parent such as BtnPriem or PopupSpisok must stay
// above the controls and items that take its address.
class TForm_Menu : public ui::Form {
public:
    TForm_Menu();

    ui::Label Label_Top{this, "Label_Top"};
    ui::DataGrid GridSpisok{this, "GridSpisok"};
    ui::DataGrid GridGroup{this, "GridGroup"};
    ui::Label Label_Hint{this, "Label_Hint"};
    ui::DataGrid GridStr{this, "GridStr"};
    ui::Label Label_Dop{this, "Label_Dop"};
    ui::Edit DBEdit_Dop{this, "DBEdit_Dop"};
    // A panel used as a button, which is why it has mouse-down and mouse-up handlers beside its
    // click handler.
    ui::Panel BtnPriem{this, "BtnPriem"};
    ui::Image Image1{&BtnPriem, "Image1"};
    ui::Label Label1{&BtnPriem, "Label1"};
    ui::Timer Timer_Open_Group{this, "Timer_Open_Group"};
    ui::Timer Timer_Open_Var{this, "Timer_Open_Var"};

    // While the search is on, OpenDishes gives only the matching dishes. Work that needs whole
    // groups therefore calls ContextOff first, as BtnCopyClick and BtnPrintClick do; otherwise
    // dishes would be missing from the copy or the printout.
    ui::CheckBox CB_Context{this, "CB_Context"};
    ui::Edit E_Context{this, "E_Context"};

    // Lists.
    ui::BitBtn BtnNew{this, "BtnNew"};
    ui::BitBtn BtnCopy{this, "BtnCopy"};
    ui::BitBtn BtnDelete{this, "BtnDelete"};
    ui::BitBtn BtnPrint{this, "BtnPrint"};
    ui::BitBtn Btn_Settings{this, "Btn_Settings"};
    // Groups.
    ui::BitBtn BtnNewGR{this, "BtnNewGR"};
    ui::BitBtn BtnDelGR{this, "BtnDelGR"};
    ui::BitBtn BtnOpenGroup{this, "BtnOpenGroup"};
    ui::BitBtn BtnCloseGroup{this, "BtnCloseGroup"};
    ui::BitBtn BtnOpenAll{this, "BtnOpenAll"};
    ui::BitBtn BtnCloseAll{this, "BtnCloseAll"};
    // Dishes.
    ui::BitBtn BtnNewBL{this, "BtnNewBL"};
    ui::BitBtn BtnDelBL{this, "BtnDelBL"};
    ui::BitBtn BtnOpenBludo{this, "BtnOpenBludo"};
    ui::BitBtn BtnCloseBludo{this, "BtnCloseBludo"};
    ui::BitBtn BtnOpenThisGroup{this, "BtnOpenThisGroup"};
    ui::BitBtn BtnCloseThisGroup{this, "BtnCloseThisGroup"};
    ui::BitBtn BtnDelL{this, "BtnDelL"};
    ui::BitBtn BtnDelAllL{this, "BtnDelAllL"};
    ui::BitBtn BitCopyL{this, "BitCopyL"};
    ui::BitBtn BtnPoisk{this, "BtnPoisk"};
    ui::BitBtn Btn_Exit{this, "Btn_Exit"};

    ui::OpenDialog OpenDialog1{this, "OpenDialog1"};

    ui::PopupMenu PopupSpisok{this, "PopupSpisok"};
    ui::MenuItem M_CreateM{&PopupSpisok, "M_CreateM"};
    ui::MenuItem M_CopyM{&PopupSpisok, "M_CopyM"};
    ui::MenuItem M_DeleteM{&PopupSpisok, "M_DeleteM"};
    ui::MenuItem M_PrintM{&PopupSpisok, "M_PrintM"};
    ui::PopupMenu PopupGr{this, "PopupGr"};
    ui::MenuItem M_EditGr{&PopupGr, "M_EditGr"};
    ui::MenuItem M_DelGr{&PopupGr, "M_DelGr"};
    ui::MenuItem M_CloseGr{&PopupGr, "M_CloseGr"};
    ui::MenuItem M_OpenGr{&PopupGr, "M_OpenGr"};
    ui::PopupMenu PopupStr{this, "PopupStr"};
    ui::MenuItem M_EiditStr{&PopupStr, "M_EiditStr"};
    ui::MenuItem M_DelStr{&PopupStr, "M_DelStr"};
    ui::MenuItem M_CloseStr{&PopupStr, "M_CloseStr"};
    ui::MenuItem N2{&PopupStr, "N2"};
    ui::MenuItem M_OpenStr{&PopupStr, "M_OpenStr"};
    ui::MenuItem N3{&PopupStr, "N3"};
    ui::MenuItem N1{&PopupStr, "N1"};

    // ------------------------------------------------------------------ shared openers
    // Each rebuilds its dataset's text and opens it (the data module's
    // openers); the dishes follow the context search while it is on.
    void OpenMenuList(std::int64_t kod);
    // Takes the KOD of a menu list; the copy passes 0 when there is no list row. The dishes are a
    // separate step: callers check that a group row exists and then call OpenDishes with its KOD.
    void OpenGroups(std::int64_t kod);
    // Takes the KOD of a group and replaces the rows of the one dish dataset, so dishes of two
    // groups are not loaded side by side. A walk over a whole menu calls it again for each group
    // it needs.
    void OpenDishes(std::int64_t kod);
    // No open shift (STATUS below 10) works from this list.
    bool MenuIsFree(std::int64_t kod);

    // Menu files of the accounting programs (the exchange services).
    void ImportMenuFileScrambled(const std::string& path);
    // Shares all its steps with the scrambled import except the unsealing, and gives the parser a
    // different set of markers.
    void ImportMenuFilePlain(const std::string& path);

    // Copy and printing of the current list.
    void BtnCopyClick(ui::Object& Sender);
    void BtnPrintClick(ui::Object& Sender);
    void PrintMenuTemplate();
    void PrintMenuDirect();

    // ------------------------------------------------------------------ handlers
    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void Timer_Open_GroupTimer(ui::Object& Sender);
    void Timer_Open_VarTimer(ui::Object& Sender);
    void GridSpisokKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void GridGroupKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void GridStrKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void GridStrDblClick(ui::Object& Sender);
    void CB_ContextClick(ui::Object& Sender);
    void E_ContextKeyUp(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void BtnNewClick(ui::Object& Sender);
    void BtnDeleteClick(ui::Object& Sender);
    void BtnNewGRClick(ui::Object& Sender);
    void M_EditGrClick(ui::Object& Sender);
    void BtnDelGRClick(ui::Object& Sender);
    void BtnNewBLClick(ui::Object& Sender);
    void M_EiditStrClick(ui::Object& Sender);
    void BtnDelBLClick(ui::Object& Sender);
    void ToggleDish(ui::Object& Sender);
    void BtnOpenBludoClick(ui::Object& Sender);
    void BtnCloseBludoClick(ui::Object& Sender);
    void BtnOpenThisGroupClick(ui::Object& Sender);
    void BtnCloseThisGroupClick(ui::Object& Sender);
    void BtnOpenGroupClick(ui::Object& Sender);
    void BtnOpenAllClick(ui::Object& Sender);
    void BtnDelLClick(ui::Object& Sender);
    void BtnDelAllLClick(ui::Object& Sender);
    void N1Click(ui::Object& Sender);
    void BtnPoiskClick(ui::Object& Sender);
    void BtnPriemClick(ui::Object& Sender);
    void BtnPriemMouseDown(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void BtnPriemMouseUp(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void Btn_SettingsClick(ui::Object& Sender);
    void Btn_ExitClick(ui::Object& Sender);
    void PopupGrPopup(ui::Object& Sender);
    void PopupStrPopup(ui::Object& Sender);

    // The receive button's caption from the exchange settings.
    void SetPriemCaption();
    // Switches the context search off (its handler restores the buttons).
    void ContextOff();

private:
    // Places the controls; the window is designed for 792 x 560.
    void Layout();
    // STATUS is compared as text: the printout takes a dish as open only when it reads "1".
    void SetDishStatus(const char* status);
    void SetShownDishesStatus(const char* status);
    // The printout skips the dishes of a group whose STATUS is not "1", whatever the dishes' own
    // STATUS says.
    void OpenCloseGroup(bool open);
    void OpenCloseAll(bool open);
    void ReopenDishesAt(std::int64_t dishKod);
    void ReopenGroupsAt(std::int64_t groupKod, std::int64_t dishKod);
    bool pressed_ = false;
};

extern TForm_Menu* Form_Menu;
