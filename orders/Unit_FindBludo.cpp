/*
 * Searches the dishes of the open shift's menu while the user types, and lets one be chosen for a
 * panel button. A key press restarts TimerOpenStr, whose tick reopens QStr, and the grid and the
 * group name follow that query. The window closes with mrOk both for a chosen dish and for a
 * request to clear the button; Tag tells the two apart. Btn_Group leads to Form_Group instead,
 * which fills many buttons at once.
 */
#include "orders/Unit_FindBludo.h"

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/PanelLinks.h"
#include "orders/PanelRows.h"
#include "orders/Unit_Group.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"

TForm_FindBludo* Form_FindBludo = nullptr;

TForm_FindBludo::TForm_FindBludo() : ui::Form("Form_FindBludo") {
    Caption("Выбор блюд для панели быстрого выбора");
    Label1.Caption("Контекстный поиск:");
    Label2.Caption("Группа меню:");
    DBEdit1.ReadOnly(true);
    Grid_Str.DataSource(&DSStr);
    Grid_Str.Columns().Add("NAME", "Наименование", 304);
    Grid_Str.Columns().Add("DOP", "Дополнительная информация", 240);
    BtnOk.Caption("OK");
    BtnOk.Default(true);
    BtnExit.Caption("Отмена");
    BtnExit.Kind(ui::BitBtnKind::Cancel);
    BtnClear.Caption("Очистить кнопку");
    // The button closes the window with mrOk just as a chosen dish does; BtnClearClick marks the
    // difference by setting Tag to kClearRequest. This class does not set Tag back, so it needs a
    // fresh value before each show.
    BtnClear.ModalResult(ui::mrOk);
    Btn_Color.Caption("Цвет кнопки");
    Panel1.Caption("Образец цвета кнопки");
    BitBtn1.ModalResult(ui::mrOk);
    BitBtn1.Visible(false);
    Btn_Group.Caption("Групповое заполнение");
    TimerOpenStr.Enabled(false);
    TimerOpenStr.Interval(350);
    // Opening and scrolling are both handled, so the group name is right for the first row, after
    // each move and for an empty result.
    QStr.AfterOpen = [this](db::Query&) { ShowGroupName(); };
    QStr.AfterScroll = [this](db::Query&) { ShowGroupName(); };

    Layout();
    OnCreate = ui::method(this, &TForm_FindBludo::FormCreate);
    OnShow = ui::method(this, &TForm_FindBludo::FormShow);
    OnHide = ui::method(this, &TForm_FindBludo::FormHide);
    TimerOpenStr.OnTimer = ui::method(this, &TForm_FindBludo::TimerOpenStrTimer);
    E_Context.OnKeyUp = ui::method(this, &TForm_FindBludo::E_ContextKeyUp);
    BtnOk.OnClick = ui::method(this, &TForm_FindBludo::BtnOkClick);
    Grid_Str.OnDblClick = ui::method(this, &TForm_FindBludo::Grid_StrDblClick);
    BtnClear.OnClick = ui::method(this, &TForm_FindBludo::BtnClearClick);
    Btn_Color.OnClick = ui::method(this, &TForm_FindBludo::Btn_ColorClick);
    Btn_Group.OnClick = ui::method(this, &TForm_FindBludo::Btn_GroupClick);
}

void TForm_FindBludo::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 613, 566);
    L::Fields(*this, {{&Label1, &E_Context}}, L::Margin, L::Margin, 140);
    Grid_Str.SetBounds(L::Margin, 40, 597, 389);
    L::Fields(*this, {{&Label2, &DBEdit1}}, L::Margin, 437, 140);
    const int tools = 469;
    Panel1.SetBounds(L::Margin, tools, 138, 41);
    L::Cells({{&Btn_Color, 120}, {&Btn_Group, 170}, {&BtnClear, 150}}, 154, tools, 41);
    L::ButtonsBottomRight(*this, {&BtnOk, &BtnExit});
}

void TForm_FindBludo::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

// The group fill is not offered while Form_Prg2 is on screen.
void TForm_FindBludo::FormShow(ui::Object&) { Btn_Group.Enabled(!Form_Prg2->Showing()); }

void TForm_FindBludo::FormHide(ui::Object&) { Btn_Group.Enabled(true); }

void TForm_FindBludo::ShowGroupName() {
    DBEdit1.Text(QStr.Active() && !QStr.IsEmpty() ? QStr.FieldByName("NAME_GROUP").AsString() : std::string());
}

void TForm_FindBludo::TimerOpenStrTimer(ui::Object&) {
    // Switched off first, so that one pause in typing gives one query.
    TimerOpenStr.Enabled(false);
    QStr.Close();
    QStr.SetTransaction(Form_Base->TransactionRead);
    // The search text is a parameter: whatever it holds is only looked for.
    QStr.SQL = {"SELECT S.KOD, S.NAME, S.DOP, S.KOD_BLUDO_MEROV_PROGRAM, S.CENA, G.NAME_GROUP",
                "FROM MENU_STR S LEFT OUTER JOIN MENU_GROUP G ON G.KOD = S.KOD_MENU_GROUP",
                "WHERE S.KOD_MENU = :KM AND S.STATUS > '0'",
                "  AND UPPER(CAST(S.NAME AS VARCHAR(100) CHARACTER SET WIN1251) COLLATE WIN1251) CONTAINING :CT",
                "ORDER BY S.NAME"};
    QStr.ParamByName("KM").AsInt64(orders::panels::OpenShiftMenu());
    // Both sides are compared in upper case; the cast to WIN1251 in the query lets UPPER work on
    // Cyrillic names too. STATUS > '0' leaves out dishes whose active switch is off, and the outer
    // join keeps dishes without a group.
    QStr.ParamByName("CT").AsString(orders::panels::UpperText(E_Context.Text()));
    QStr.Open();
    // Reached only once the query has opened, so the grid stays grey if Open throws.
    Grid_Str.Enabled(true);
    Grid_Str.Color(ui::clWindow);
}

void TForm_FindBludo::E_ContextKeyUp(ui::Object&, int&, ui::ShiftState) {
    // Switching the timer off and on again restarts its 350 ms. Three keys typed 100 ms apart thus
    // give one query, 350 ms after the last. Meanwhile the grid is disabled, because its rows
    // belong to the previous text.
    TimerOpenStr.Enabled(false);
    Grid_Str.Enabled(false);
    Grid_Str.Color(ui::clBtnFace);
    TimerOpenStr.Enabled(true);
}

void TForm_FindBludo::BtnOkClick(ui::Object&) {
    if (QStr.Active() && !QStr.IsEmpty()) {
        ModalResult(ui::mrOk);
        return;
    }
    ui::ShowMessage("Не выбрано блюдо !");
    if (E_Context.CanFocus()) E_Context.SetFocus();
}

void TForm_FindBludo::Grid_StrDblClick(ui::Object& Sender) { BtnOkClick(Sender); }

void TForm_FindBludo::BtnClearClick(ui::Object&) { Tag(kClearRequest); }

void TForm_FindBludo::Btn_ColorClick(ui::Object&) {
    ui::ColorDialog& dialog = Form_Prg2->ColorDialog1;
    // The dialog is shared with Form_Prg2, so it is first given the colour of this window's
    // sample. After a cancel or a choice of white the sample keeps its colour.
    dialog.Color(Panel1.Color());
    if (!dialog.Execute()) return;
    if (dialog.Color() == ui::clWhite) {
        ui::ShowMessage("Кнопке нельзя назначить белый цвет !!!");
        return;
    }
    Panel1.Color(dialog.Color());
}

void TForm_FindBludo::Btn_GroupClick(ui::Object&) {
    // The fill is refused until Form_Prg reports the panel as cleared.
    if (!Form_Prg->Cleared) {
        ui::ShowMessage(
            "Перед групповым заполнением нужно очистить панель !!!. (Кнопка \"Очистить все панели\")");
        return;
    }
    db::Query& groups = Form_Group->QGroups;
    // Form_Group only displays QGroups, so the query is loaded here, before the window is shown.
    groups.Close();
    groups.SetTransaction(Form_Base->TransactionRead);
    groups.SQL = {"SELECT * FROM MENU_GROUP WHERE KOD_SPISOK_MENU = :KSP"};
    groups.ParamByName("KSP").AsInt64(orders::panels::OpenShiftMenu());
    groups.Open();
    // After a successful fill this window leaves through its Cancel button, so no mrOk asks for a
    // single dish to be assigned as well.
    if (Form_Group->ShowModal() == ui::mrOk) BtnExit.Click();
}
