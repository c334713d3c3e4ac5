#pragma once
// The main window: a page control of tab sheets on which the subsystems put
// their lists and buttons, and the splash sheet shown while nobody is
// logged in. It also carries the record writer and the audit log that every
// subsystem writes through.
//
// The controls of every sheet are declared here, under the names the other
// windows use; the sheets' handlers are filled in by the units that own
// their behaviour.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string_view>

#include "core/Record.h"
#include "core/RecordWriter.h"
#include "platform/serial/port.h"
#include "platform/text/datetime.h"
#include "platform/ui/ui.h"

// The program's name and version as the caption shows them.
inline constexpr const char* kProgramCaption = "Vorlanto (v5.7.14)";

class TForm_Main : public ui::Form {
public:
    TForm_Main();
    ~TForm_Main() override;

    // ------------------------------------------------------------------ frame
    ui::PageControl PageControl1{this, "PageControl1"};
    ui::TabSheet Sheet_Hello{&PageControl1, "Sheet_Hello"};
    ui::TabSheet Sheet_Smena{&PageControl1, "Sheet_Smena"};
    ui::TabSheet Sheet_Boss{&PageControl1, "Sheet_Boss"};
    ui::TabSheet Sheet_LS{&PageControl1, "Sheet_LS"};
    ui::TabSheet Sheet_Zakaz{&PageControl1, "Sheet_Zakaz"};
    ui::TabSheet Sheet_Setup{&PageControl1, "Sheet_Setup"};
    ui::TabSheet Sheet_Log{&PageControl1, "Sheet_Log"};

    // A set of sheets (ShowSheets).
    using SheetSet = std::set<const ui::TabSheet*>;
    // Every sheet's tab hidden; every sheet but the splash disabled.
    void HideAllSheets();
    // The sheets of `sheets` shown and enabled, the others hidden and
    // disabled (the splash sheet only follows with its tab); then `page`
    // becomes the active page, whether or not its tab is visible.
    void ShowSheets(const SheetSet& sheets, ui::TabSheet& page);

    // ------------------------------------------------------------------ splash sheet
    ui::Image Image1{&Sheet_Hello, "Image1"};
    ui::Image Image2{&Sheet_Hello, "Image2"};
    ui::Image Image3{&Sheet_Hello, "Image3"};
    ui::Image Image4{&Sheet_Hello, "Image4"};
    ui::Image Image5{&Sheet_Hello, "Image5"};
    ui::Label JvxLabel1{&Sheet_Hello, "JvxLabel1"};
    ui::AnalogClock JvAnalogClock1{&Sheet_Hello, "JvAnalogClock1"};
    ui::Image Image6{&Sheet_Hello, "Image6"};
    ui::Image Image7{&Sheet_Hello, "Image7"};
    ui::BitBtn Btn_Vhod{&Sheet_Hello, "Btn_Vhod"};
    ui::BitBtn Btn_Net{&Sheet_Hello, "Btn_Net"};
    // Ends the program as the title bar's close does (the kiosk restriction
    // still refuses it).
    ui::BitBtn Btn_Exit{&Sheet_Hello, "Btn_Exit"};
    // Scanned codes arrive here from the serial-port scanner.
    ui::Edit EditScanCode{&Sheet_Hello, "EditScanCode"};

    // ------------------------------------------------------------------ shift orders sheet
    // Above the list: the open shift, the totals and the selection; below
    // it a row of large buttons.
    ui::Panel Panel_SmenaTop{&Sheet_Smena, "Panel_SmenaTop"};
    ui::Label L_ChiefCaption{&Panel_SmenaTop, "L_ChiefCaption"};
    ui::Label L_Chief{&Panel_SmenaTop, "L_Chief"};
    ui::Label L_DateOpenCaption{&Panel_SmenaTop, "L_DateOpenCaption"};
    ui::Label L_DateOpen{&Panel_SmenaTop, "L_DateOpen"};
    // Under it, only while there are any: the paid orders whose dishes the
    // kitchen has not got, across the sheet's width.
    ui::Panel Panel_KitchenOwed{&Sheet_Smena, "Panel_KitchenOwed"};
    ui::Label L_KitchenOwed{&Panel_KitchenOwed, "L_KitchenOwed"};
    ui::Panel Panel_SmenaButtons{&Sheet_Smena, "Panel_SmenaButtons"};
    ui::DataGrid Grid_ZakazySmeny{&Sheet_Smena, "Grid_ZakazySmeny"};
    ui::BitBtn Btn_NewZak{&Panel_SmenaButtons, "Btn_NewZak"};
    ui::BitBtn Btn_OpenZakaz{&Panel_SmenaButtons, "Btn_OpenZakaz"};
    ui::BitBtn Btn_DeleteZakaz{&Panel_SmenaButtons, "Btn_DeleteZakaz"};
    ui::BitBtn Btn_ChangeName{&Panel_SmenaButtons, "Btn_ChangeName"};
    ui::BitBtn Btn_LS{&Panel_SmenaButtons, "Btn_LS"};
    ui::BitBtn Btn_Limit{&Panel_SmenaButtons, "Btn_Limit"};
    ui::BitBtn Btn_reRead{&Panel_SmenaButtons, "Btn_reRead"};
    ui::BitBtn Btn_OpenCloseSmena{&Panel_SmenaButtons, "Btn_OpenCloseSmena"};
    ui::BitBtn Button_Itogi{&Panel_SmenaTop, "Button_Itogi"};
    ui::BitBtn Btn_ScreenSaver{&Panel_SmenaButtons, "Btn_ScreenSaver"};
    ui::BitBtn BtnHelpMultiselection{&Panel_SmenaTop, "BtnHelpMultiselection"};
    ui::BitBtn BtnSetupColorSelection{&Panel_SmenaTop, "BtnSetupColorSelection"};
    ui::Label L_SelectCount{&Panel_SmenaTop, "L_SelectCount"};
    ui::PopupMenu Popup1{this, "Popup1"};
    ui::MenuItem N1{&Popup1, "N1"};
    ui::MenuItem M_SetupTableSmena{&Popup1, "M_SetupTableSmena"};

    // ------------------------------------------------------------------ shift chief's sheet
    // The shifts on top, the menu of the selected shift below them, the
    // buttons in a row at the bottom.
    ui::Panel Panel_BossButtons{&Sheet_Boss, "Panel_BossButtons"};
    ui::DataGrid GridSmena{&Sheet_Boss, "GridSmena"};
    ui::Panel Panel_BossMenu{&Sheet_Boss, "Panel_BossMenu"};
    ui::Panel Panel_BossMenuHead{&Panel_BossMenu, "Panel_BossMenuHead"};
    ui::Label L_MenuCaption{&Panel_BossMenuHead, "L_MenuCaption"};
    ui::Label L_MenuName{&Panel_BossMenuHead, "L_MenuName"};
    ui::Label L_MenuDateCaption{&Panel_BossMenuHead, "L_MenuDateCaption"};
    ui::Label L_MenuDate{&Panel_BossMenuHead, "L_MenuDate"};
    ui::Panel Panel_BossDop{&Panel_BossMenu, "Panel_BossDop"};
    ui::Label L_DopCaption{&Panel_BossDop, "L_DopCaption"};
    ui::Edit DBE_Dop{&Panel_BossDop, "DBE_Dop"};
    ui::DataGrid Grid_GroupMenu{&Panel_BossMenu, "Grid_GroupMenu"};
    ui::DataGrid Grid_StrMenu{&Panel_BossMenu, "Grid_StrMenu"};
    ui::BitBtn BtnNewS{&Panel_BossButtons, "BtnNewS"};
    ui::BitBtn BtnCloseS{&Panel_BossButtons, "BtnCloseS"};
    ui::BitBtn BtnDelS{&Panel_BossButtons, "BtnDelS"};
    ui::BitBtn BtnMenu{&Panel_BossButtons, "BtnMenu"};
    ui::BitBtn BtnItogiS{&Panel_BossButtons, "BtnItogiS"};
    ui::BitBtn Btn_Sort{&Panel_BossButtons, "Btn_Sort"};
    ui::BitBtn Btn_X{&Panel_BossButtons, "Btn_X"};
    ui::BitBtn Btn_Z{&Panel_BossButtons, "Btn_Z"};
    ui::BitBtn Btn_ScreenSaver1{&Panel_BossButtons, "Btn_ScreenSaver1"};
    ui::PopupMenu PopupSmena{this, "PopupSmena"};
    ui::MenuItem M_CloseSmena{&PopupSmena, "M_CloseSmena"};
    ui::MenuItem M_DelSmena{&PopupSmena, "M_DelSmena"};
    ui::MenuItem M_OtmSmena{&PopupSmena, "M_OtmSmena"};
    ui::MenuItem M_ChangeMenu{&PopupSmena, "M_ChangeMenu"};
    // Debounced reloads of the menu of the selected shift.
    ui::Timer Timer_Open_Menu{this, "Timer_Open_Menu"};
    ui::Timer Timer_Open_Menu_Str{this, "Timer_Open_Menu_Str"};

    // ------------------------------------------------------------------ personal accounts sheet
    // The search line on top, the buttons at the bottom, the account's
    // details on the right; the accounts above their orders and lines.
    ui::Panel Panel_LSTop{&Sheet_LS, "Panel_LSTop"};
    ui::Panel Panel_LSButtons{&Sheet_LS, "Panel_LSButtons"};
    ui::Panel Panel_LSInfo{&Sheet_LS, "Panel_LSInfo"};
    ui::Panel Panel_LSDetail{&Sheet_LS, "Panel_LSDetail"};
    ui::DataGrid GridLS{&Sheet_LS, "GridLS"};
    ui::DataGrid GridLsZakaz{&Panel_LSDetail, "GridLsZakaz"};
    ui::DataGrid GridLsStr{&Panel_LSDetail, "GridLsStr"};
    ui::Memo DBMemoLS{&Panel_LSInfo, "DBMemoLS"};
    ui::Edit E_TipLs{&Panel_LSInfo, "E_TipLs"};
    ui::Edit E_TipSkidki{&Panel_LSInfo, "E_TipSkidki"};
    ui::BitBtn Btn_NewLS{&Panel_LSButtons, "Btn_NewLS"};
    ui::BitBtn Btn_EditLS{&Panel_LSButtons, "Btn_EditLS"};
    ui::BitBtn Btn_DelLS{&Panel_LSButtons, "Btn_DelLS"};
    ui::BitBtn Btn_FindLS{&Panel_LSButtons, "Btn_FindLS"};
    ui::BitBtn Btn_ClearLS{&Panel_LSButtons, "Btn_ClearLS"};
    ui::BitBtn BtnOpenZak{&Panel_LSButtons, "BtnOpenZak"};
    ui::BitBtn BtnPrintZakazLs{&Panel_LSButtons, "BtnPrintZakazLs"};
    ui::BitBtn BtnHello{&Panel_LSButtons, "BtnHello"};
    ui::CheckBox CB_Context{&Panel_LSTop, "CB_Context"};
    ui::Edit E_Context{&Panel_LSTop, "E_Context"};
    ui::Timer TimerOpenLsZakaz{this, "TimerOpenLsZakaz"};
    ui::Timer TimerOpenLsStr{this, "TimerOpenLsStr"};
    ui::Label L_DopLS{&Panel_LSInfo, "L_DopLS"};
    ui::Label L_TipLs{&Panel_LSInfo, "L_TipLs"};
    ui::Label L_TipSkidki{&Panel_LSInfo, "L_TipSkidki"};

    // ------------------------------------------------------------------ pre-orders sheet
    ui::Panel Panel_PZButtons{&Sheet_Zakaz, "Panel_PZButtons"};
    ui::DataGrid GridPZ{&Sheet_Zakaz, "GridPZ"};
    ui::DataGrid GridPZS{&Sheet_Zakaz, "GridPZS"};
    ui::BitBtn NewPZ{&Panel_PZButtons, "NewPZ"};
    ui::BitBtn Spis_PZ{&Panel_PZButtons, "Spis_PZ"};
    ui::BitBtn BtnEditChey{&Panel_PZButtons, "BtnEditChey"};
    ui::BitBtn Del_PZ{&Panel_PZButtons, "Del_PZ"};
    ui::BitBtn Period_PZ{&Panel_PZButtons, "Period_PZ"};
    ui::BitBtn BitBtn6{&Panel_PZButtons, "BitBtn6"};
    ui::BitBtn Accept_PZ{&Panel_PZButtons, "Accept_PZ"};
    ui::Panel BtnExpZak{&Panel_PZButtons, "BtnExpZak"};
    ui::Image Image8{&BtnExpZak, "Image8"};
    text::DateTime PreOrderDateStart, PreOrderDateEnd;

    // ------------------------------------------------------------------ settings sheet
    // More settings than one screen holds: three pages of their own, the
    // switches, the money and print values with the launchers, and the
    // users with the discount table.
    ui::PageControl PageSetup{&Sheet_Setup, "PageSetup"};
    ui::TabSheet Sheet_SetupFlags{&PageSetup, "Sheet_SetupFlags"};
    ui::TabSheet Sheet_SetupValues{&PageSetup, "Sheet_SetupValues"};
    ui::TabSheet Sheet_SetupUsers{&PageSetup, "Sheet_SetupUsers"};
    ui::GroupBox GroupBoxUsers{&Sheet_SetupUsers, "GroupBoxUsers"};
    ui::DataGrid JvDBGrid1{&GroupBoxUsers, "JvDBGrid1"};
    ui::ComboBox C_Box_Status{&GroupBoxUsers, "C_Box_Status"};
    ui::BitBtn Btn_NewUser{&GroupBoxUsers, "Btn_NewUser"};
    ui::BitBtn Btn_UpdUser{&GroupBoxUsers, "Btn_UpdUser"};
    ui::BitBtn Btn_DelUser{&GroupBoxUsers, "Btn_DelUser"};

    ui::CheckBox CB_SimplyZak{&Sheet_SetupFlags, "CB_SimplyZak"};
    ui::CheckBox CB_OnlyMerov{&Sheet_SetupFlags, "CB_OnlyMerov"};
    ui::CheckBox CB_SmenaClose{&Sheet_SetupFlags, "CB_SmenaClose"};
    ui::CheckBox CB_PrintPartner{&Sheet_SetupFlags, "CB_PrintPartner"};
    ui::CheckBox CB_Card{&Sheet_SetupFlags, "CB_Card"};
    ui::CheckBox CB_CardLS{&Sheet_SetupFlags, "CB_CardLS"};
    ui::CheckBox CB_AllowNewLS{&Sheet_SetupFlags, "CB_AllowNewLS"};
    ui::CheckBox CB_DelSmena2{&Sheet_SetupFlags, "CB_DelSmena2"};
    ui::CheckBox CB_EditSumm{&Sheet_SetupFlags, "CB_EditSumm"};
    ui::CheckBox CB_NameClient{&Sheet_SetupFlags, "CB_NameClient"};
    ui::CheckBox CB_NumberZakaz{&Sheet_SetupFlags, "CB_NumberZakaz"};
    ui::CheckBox CB_Period{&Sheet_SetupFlags, "CB_Period"};
    ui::CheckBox CB_LsOnlyCard{&Sheet_SetupFlags, "CB_LsOnlyCard"};
    ui::CheckBox CB_MyZakaz{&Sheet_SetupFlags, "CB_MyZakaz"};
    ui::CheckBox CB_PrintDel{&Sheet_SetupFlags, "CB_PrintDel"};
    ui::CheckBox CB_DelNS{&Sheet_SetupFlags, "CB_DelNS"};
    ui::CheckBox CB_Ogranichenie{&Sheet_SetupFlags, "CB_Ogranichenie"};
    ui::CheckBox CB_NoCopy{&Sheet_SetupFlags, "CB_NoCopy"};
    ui::CheckBox CB_DoublePrint{&Sheet_SetupFlags, "CB_DoublePrint"};
    ui::CheckBox CB_FastFood{&Sheet_SetupFlags, "CB_FastFood"};
    ui::CheckBox CB_FF2{&Sheet_SetupFlags, "CB_FF2"};
    ui::CheckBox CB_PasswordOnly{&Sheet_SetupFlags, "CB_PasswordOnly"};
    ui::CheckBox CB_Itogi{&Sheet_SetupFlags, "CB_Itogi"};
    ui::CheckBox CB_Beep{&Sheet_SetupFlags, "CB_Beep"};
    ui::GroupBox GroupBoxChief{&Sheet_SetupFlags, "GroupBoxChief"};
    ui::CheckBox CB_DelStrZ{&GroupBoxChief, "CB_DelStrZ"};
    ui::CheckBox CB_DelZ{&GroupBoxChief, "CB_DelZ"};
    ui::CheckBox CB_ZakazNaLS{&GroupBoxChief, "CB_ZakazNaLS"};
    ui::CheckBox CB_ClearLS{&GroupBoxChief, "CB_ClearLS"};
    ui::Label L_NumberCopy{&Sheet_SetupValues, "L_NumberCopy"};
    ui::Label L_NumberCopy2{&Sheet_SetupValues, "L_NumberCopy2"};
    ui::Label L_Days{&Sheet_SetupValues, "L_Days"};
    ui::Label L_Days2{&Sheet_SetupValues, "L_Days2"};
    ui::Label L_Rub{&Sheet_SetupValues, "L_Rub"};
    ui::Label L_Kop{&Sheet_SetupValues, "L_Kop"};
    ui::Label L_Skidki{&Sheet_SetupUsers, "L_Skidki"};
    ui::Edit E_NumberCopy{&Sheet_SetupValues, "E_NumberCopy"};
    ui::SpinButton SB_NumberCopy{&Sheet_SetupValues, "SB_NumberCopy"};
    ui::RadioGroup RG_PrintClose{&Sheet_SetupValues, "RG_PrintClose"};
    ui::Edit E_Days{&Sheet_SetupValues, "E_Days"};
    ui::SpinButton SB_Days{&Sheet_SetupValues, "SB_Days"};
    ui::RadioGroup RadioGroupRod{&Sheet_SetupValues, "RadioGroupRod"};
    ui::Edit E_Rub{&Sheet_SetupValues, "E_Rub"};
    ui::Edit E_Kop{&Sheet_SetupValues, "E_Kop"};
    ui::RadioGroup RG_Language{&Sheet_SetupValues, "RG_Language"};
    ui::CheckBox CB_FontSize{&Sheet_SetupValues, "CB_FontSize"};
    ui::Edit E_FontSize{&Sheet_SetupValues, "E_FontSize"};
    ui::SpinButton SB_FontSize{&Sheet_SetupValues, "SB_FontSize"};
    ui::CheckBox CB_RowHeight{&Sheet_SetupValues, "CB_RowHeight"};
    ui::Edit E_RowHeight{&Sheet_SetupValues, "E_RowHeight"};
    ui::SpinButton SB_RowHeight{&Sheet_SetupValues, "SB_RowHeight"};
    ui::DataGrid JvDBGrid2{&Sheet_SetupUsers, "JvDBGrid2"};
    ui::BitBtn Btn_NewPercent{&Sheet_SetupUsers, "Btn_NewPercent"};
    ui::BitBtn Btn_DelPercent{&Sheet_SetupUsers, "Btn_DelPercent"};
    ui::BitBtn Btn_Names{&Sheet_SetupValues, "Btn_Names"};
    ui::BitBtn BtnShab{&Sheet_SetupValues, "BtnShab"};
    ui::BitBtn BtnSetupScan{&Sheet_SetupValues, "BtnSetupScan"};
    ui::BitBtn Btn_Nacenka{&Sheet_SetupValues, "Btn_Nacenka"};
    ui::BitBtn Btn_Monitor{&Sheet_SetupValues, "Btn_Monitor"};
    ui::BitBtn Btn_EditCena{&Sheet_SetupValues, "Btn_EditCena"};
    ui::BitBtn BitBtn8{&Sheet_SetupValues, "BitBtn8"};
    // The panel "Настройка кассы и печати секций" works as a button.
    ui::Panel BtnSection{&Sheet_SetupValues, "BtnSection"};
    ui::Label LabelSection{&BtnSection, "LabelSection"};

    // ------------------------------------------------------------------ audit-log sheet
    // The filter on top, the buttons at the bottom, the lines between them
    // with the selected line's text under the list.
    ui::Panel Panel_LogTop{&Sheet_Log, "Panel_LogTop"};
    ui::Label L_ParCaption{&Panel_LogTop, "L_ParCaption"};
    ui::Label L_Parametr{&Panel_LogTop, "L_Parametr"};
    ui::Panel Panel_LogButtons{&Sheet_Log, "Panel_LogButtons"};
    ui::DataGrid JvDBGrid4{&Sheet_Log, "JvDBGrid4"};
    ui::DataGrid JvDBGrid3{&Sheet_Log, "JvDBGrid3"};
    ui::BitBtn BitBtn1{&Panel_LogButtons, "BitBtn1"};
    ui::BitBtn BitBtn2{&Panel_LogButtons, "BitBtn2"};
    ui::BitBtn BitBtn3{&Panel_LogButtons, "BitBtn3"};
    ui::BitBtn BitBtn4{&Panel_LogButtons, "BitBtn4"};
    ui::BitBtn BitBtn5{&Panel_LogButtons, "BitBtn5"};
    ui::BitBtn BitBtn7{&Panel_LogButtons, "BitBtn7"};
    ui::CheckBox CB_ParContext{&Panel_LogTop, "CB_ParContext"};
    ui::Edit E_ParContext{&Panel_LogTop, "E_ParContext"};
    ui::Timer Timer_OpenLog{this, "Timer_OpenLog"};
    // The log filter: a period while LogDateStart > 0, a time of day while
    // LogTimeStart > 0, one user while LogUserKod > 0.
    text::DateTime LogDateStart, LogDateEnd, LogTimeStart, LogTimeEnd;
    std::int64_t LogUserKod = 0;

    // ------------------------------------------------------------------ not on a sheet
    // Keep-alive of the database connection while somebody is logged in.
    ui::Timer Timer_Passive{this, "Timer_Passive"};
    // The serial port of receipt and kitchen printers (main thread only).
    serial::Port CommPortDriver1;
    // Rows and columns reached while a template is filled.
    int CellRow = 0, CellColumn = 0;

    // ------------------------------------------------------------------ handlers
    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormClose(ui::Object& Sender, ui::CloseAction& Action);
    void Sheet_HelloShow(ui::Object& Sender);
    void Sheet_HelloHide(ui::Object& Sender);
    void Timer_PassiveTimer(ui::Object& Sender);
    void Timer_Open_MenuTimer(ui::Object& Sender);
    void Timer_Open_Menu_StrTimer(ui::Object& Sender);
    void TimerOpenLsZakazTimer(ui::Object& Sender);
    void TimerOpenLsStrTimer(ui::Object& Sender);
    // Shows (true) or hides (false) the desktop icons (kiosk restriction).
    void ShowDesktopIcons(bool show);

    // ------------------------------------------------------------------ shift chief's sheet (Unit_Main_Shift.cpp)
    void BtnNewSClick(ui::Object& Sender);
    void BtnCloseSClick(ui::Object& Sender);
    void M_CloseSmenaClick(ui::Object& Sender);
    void BtnDelSClick(ui::Object& Sender);
    void M_DelSmenaClick(ui::Object& Sender);
    void M_OtmSmenaClick(ui::Object& Sender);
    void M_ChangeMenuClick(ui::Object& Sender);
    void PopupSmenaPopup(ui::Object& Sender);
    void Btn_SortClick(ui::Object& Sender);
    void BtnItogiSClick(ui::Object& Sender);
    void BtnMenuClick(ui::Object& Sender);
    void Sheet_BossShow(ui::Object& Sender);
    void GridSmenaGetCellParams(ui::Object& Sender, ui::CellParams& Params);
    void GridSmenaDblClick(ui::Object& Sender);
    void Grid_GroupMenuDblClick(ui::Object& Sender);
    void Btn_OpenCloseSmenaClick(ui::Object& Sender);
    // The fiscal register's X and Z reports (Unit_Main_Fiscal.cpp).
    void Btn_XClick(ui::Object& Sender);
    void Btn_ZClick(ui::Object& Sender);

    // ------------------------------------------------------------------ settings sheet (Unit_Main_Settings.cpp)
    void UpdateCheckParam(ui::Object& Sender);
    void CB_OgranichenieClick(ui::Object& Sender);
    void CB_NoCopyClick(ui::Object& Sender);
    void CB_DoublePrintClick(ui::Object& Sender);
    void CB_FastFoodClick(ui::Object& Sender);
    void CB_FF2Click(ui::Object& Sender);
    void CB_PasswordOnlyClick(ui::Object& Sender);
    void CB_ItogiClick(ui::Object& Sender);
    void CB_BeepClick(ui::Object& Sender);
    void CB_DelStrZClick(ui::Object& Sender);
    void CB_DelZClick(ui::Object& Sender);
    void CB_ZakazNaLSClick(ui::Object& Sender);
    void CB_ClearLSClick(ui::Object& Sender);
    void SB_NumberCopyUpClick(ui::Object& Sender);
    void SB_NumberCopyDownClick(ui::Object& Sender);
    void RG_PrintCloseClick(ui::Object& Sender);
    void SB_DaysUpClick(ui::Object& Sender);
    void SB_DaysDownClick(ui::Object& Sender);
    void RadioGroupRodClick(ui::Object& Sender);
    void E_RubExit(ui::Object& Sender);
    void E_KopExit(ui::Object& Sender);
    void RG_LanguageClick(ui::Object& Sender);
    void CB_FontSizeClick(ui::Object& Sender);
    void SB_FontSizeUpClick(ui::Object& Sender);
    void SB_FontSizeDownClick(ui::Object& Sender);
    void CB_RowHeightClick(ui::Object& Sender);
    void SB_RowHeightUpClick(ui::Object& Sender);
    void SB_RowHeightDownClick(ui::Object& Sender);
    void Btn_NamesClick(ui::Object& Sender);
    void Btn_NewPercentClick(ui::Object& Sender);
    void Btn_DelPercentClick(ui::Object& Sender);
    void BtnShabClick(ui::Object& Sender);
    void BtnSetupScanClick(ui::Object& Sender);
    // Routes a scanned code to the windows that are waiting for one.
    void EditScanCodeChange(ui::Object& Sender);
    void Btn_NacenkaClick(ui::Object& Sender);
    void Btn_MonitorClick(ui::Object& Sender);
    void Btn_EditCenaClick(ui::Object& Sender);
    void BitBtn8Click(ui::Object& Sender);
    void BtnSectionClick(ui::Object& Sender);

    // ------------------------------------------------------------------ audit-log sheet (Unit_Main_Log.cpp)
    // Builds the log query and the filter label from the filter state and opens it.
    void OpenLog();
    void Sheet_LogShow(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
    void BitBtn2Click(ui::Object& Sender);
    void BitBtn3Click(ui::Object& Sender);
    void BitBtn4Click(ui::Object& Sender);
    void BitBtn5Click(ui::Object& Sender);
    void BitBtn7Click(ui::Object& Sender);
    void CB_ParContextClick(ui::Object& Sender);
    void E_ParContextKeyUp(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void Timer_OpenLogTimer(ui::Object& Sender);

    // ------------------------------------------------------------------ shift orders sheet (Unit_Main_Orders.cpp)
    void Sheet_SmenaShow(ui::Object& Sender);
    // The numbers of the paid orders whose dishes the kitchen has not got
    // (core/KitchenDue.h), for the shift sheet and the shift close; none
    // where the database cannot say.
    std::vector<std::int64_t> KitchenOwedNumbers();
    // The shift sheet's line of them, read again (after the sheet shows,
    // "Обновить", and each sending of owed tickets).
    void ShowKitchenOwed();
    void Grid_ZakazySmenyGetCellParams(ui::Object& Sender, ui::CellParams& Params);
    void Btn_reReadClick(ui::Object& Sender);
    void M_SetupTableSmenaClick(ui::Object& Sender);
    void N1Click(ui::Object& Sender);
    void BtnHelpMultiselectionClick(ui::Object& Sender);
    void Grid_ZakazySmenyMouseUp(ui::Object& Sender);
    void Grid_ZakazySmenyMouseWheelDown(ui::Object& Sender);
    void BtnSetupColorSelectionClick(ui::Object& Sender);
    void Btn_ChangeNameClick(ui::Object& Sender);
    void Btn_LimitClick(ui::Object& Sender);
    void Btn_NewZakClick(ui::Object& Sender);
    // The shift sheet's list at an order just made in the open shift: a list
    // that still shows a shift another workstation has closed since it was
    // read follows the order into the open shift. False when it is not listed.
    bool ListNewOrder(std::int64_t kod);
    void Btn_OpenZakazClick(ui::Object& Sender);
    void Btn_LSClick(ui::Object& Sender);
    void Grid_ZakazySmenyDblClick(ui::Object& Sender);
    void Btn_DeleteZakazClick(ui::Object& Sender);
    void Button_ItogiClick(ui::Object& Sender);

    // ------------------------------------------------------------------ personal accounts sheet (Unit_Main_Accounts.cpp)
    void Sheet_LSShow(ui::Object& Sender);
    void PageControl1Change(ui::Object& Sender);
    void GridLSDblClick(ui::Object& Sender);
    void Btn_NewLSClick(ui::Object& Sender);
    void Btn_EditLSClick(ui::Object& Sender);
    void Btn_FindLSClick(ui::Object& Sender);
    void Btn_DelLSClick(ui::Object& Sender);
    void Btn_ClearLSClick(ui::Object& Sender);
    void BtnOpenZakClick(ui::Object& Sender);
    void BtnPrintZakazLsClick(ui::Object& Sender);
    void GridLsZakazDblClick(ui::Object& Sender);
    void GridLsZakazGetCellParams(ui::Object& Sender, ui::CellParams& Params);
    // The orders of the current account, then the lines of the current order.
    void OpenLsZakaz();
    void OpenLsStr();

    // ------------------------------------------------------------------ login, staff, connection (Unit_Main_Login.cpp)
    void Btn_VhodClick(ui::Object& Sender);
    void Btn_ScreenSaverClick(ui::Object& Sender);
    void Btn_NetClick(ui::Object& Sender);
    void Btn_NewUserClick(ui::Object& Sender);
    void Btn_UpdUserClick(ui::Object& Sender);
    void Btn_DelUserClick(ui::Object& Sender);
    void JvDBGrid1GetCellParams(ui::Object& Sender, ui::CellParams& Params);
    void JvDBGrid1DblClick(ui::Object& Sender);
    // The sheets a user of this status works on.
    SheetSet SheetsOfStatus(int status);
    // The kiosk restriction as it applies to a user of this status.
    void ApplyKioskRestriction(int status);
    // The colour chooser of the selection-colour dialog.
    ui::ColorDialog MyColorDialog{this, "MyColorDialog"};

    // ------------------------------------------------------------------ the write convention
    // Filled by the data module with its shared transactions and queries.
    WriteContext Writer;

    // Takes the record by value: the shared record may be refilled by the
    // caller as soon as this returns.
    std::int64_t InsertRecord(R_Record rec) { return core::writer::InsertRecord(Writer, rec); }
    void UpdateRecord(R_Record rec) { core::writer::UpdateRecord(Writer, rec); }
    void WriteLog(std::string_view area, std::string_view text) { core::writer::WriteLog(Writer, area, text); }

    // ------------------------------------------------------------------ pre-order sheet (Unit_Main_Panels.cpp)
    void Sheet_ZakazShow(ui::Object& Sender);
    void Sheet_ZakazHide(ui::Object& Sender);
    // The lines of the current pre-order into Q_PZS.
    void OpenPZStr();
    void TimerPZTimer(ui::Object& Sender);
    void GridPZGetCellParams(ui::Object& Sender, ui::CellParams& Params);
    void NewPZClick(ui::Object& Sender);
    void Spis_PZClick(ui::Object& Sender);
    void BtnEditCheyClick(ui::Object& Sender);
    void Del_PZClick(ui::Object& Sender);
    void Period_PZClick(ui::Object& Sender);
    void BitBtn6Click(ui::Object& Sender);
    void Accept_PZClick(ui::Object& Sender);
    void GridPZDblClick(ui::Object& Sender);
    void BtnExpZakClick(ui::Object& Sender);
    void Image8Click(ui::Object& Sender);
    void BtnExpZakMouseDown(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void BtnExpZakMouseUp(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);

private:
    void LoadLogos();
    // Where every control of every sheet lies; Align panels keep it right
    // when the window is scaled or resized.
    void Layout();
    void LayoutSetupSheet();
    // The set-up of the shift chief's, settings and audit-log sheets: their
    // grid columns and handlers (in the files of their handlers).
    void SetupShiftSheet();
    void SetupSettingsSheet();
    void SetupLogSheet();
    void SetupOrdersSheet();
    void SetupAccountsSheet();
    void SetupPreOrderSheet();

    void BindLoginHandlers();
    void BindScanHandlers();
};

// The program's one instance; created first at start-up.
extern TForm_Main* Form_Main;

// The first steps of the creation handlers of most windows: when the
// windows are to be scaled, scale this one to the screen and centre it
// over the main window.
void CommonFormPrologue(ui::Form& form);
// The prologue's scaling step alone, for a window placed by its own rule:
// its text gets the size of every other window's.
void ScaleFormToScreen(ui::Form& form);

// Gives `c` the focus when it can take it now; a window not shown yet, or a
// disabled or hidden control, leaves the focus where it is.
void FocusControl(ui::Control& c);

// Runs one statement on the data module's QWrite1 in the write transaction
// (started by the caller); `bind` sets its parameters. A failure rolls the
// write transaction back before it goes on to the caller.
void ExecWrite(const db::StringList& sql, const std::function<void(db::Query&)>& bind);

// Whether the splash pictures name a logo: the first of the names given
// that exists in `folder` (empty when none), in the order the loader tries
// them.
std::string FirstLogo(const std::string& folder, std::initializer_list<const char*> names);
