/*
 * Maintains menus on three levels: lists, their groups and the dishes of a group, held in queries
 * of Form_Base. A lower level takes its key from the current row above, so they open from the top
 * down. A handler checks the rows and guards, asks the user where needed, writes inside
 * orders::WriteUnit, then reopens the affected queries and mostly finds its row again by KOD.
 * Adding or deleting groups and dishes is refused for a received list or one in use; statuses,
 * limits and barcodes can change regardless. While the search box is checked, the dish query spans
 * the whole list instead of one group.
 */
#include "orders/Unit_Menu.h"

#include <string>

#include "accounts/Unit_SetupObmen.h"
#include "core/Amounts.h"
#include "core/FieldInput.h"
#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "orders/MenuRules.h"
#include "orders/OrderData.h"
#include "orders/Unit_Bludo.h"
#include "orders/Unit_Searh.h"
#include "orders/Unit_ShtrihKod.h"
#include "platform/text/format.h"

TForm_Menu* Form_Menu = nullptr;

namespace {

const char* const kMenuArea = "Меню";

// These queries belong to Form_Base, and reopening one moves its cursor. A key needed after a
// reopen therefore has to be read before it.
db::Query& Lists() { return Form_Base->QMenuSpisok; }
db::Query& Groups() { return Form_Base->QMenuGroup; }
db::Query& Dishes() { return Form_Base->QMenuStr; }

// 0 stands for "no row". LocateKey takes it as nothing to look for, so keys can be saved and
// passed on without a separate check.
std::int64_t KeyOf(db::Query& q) { return HasRow(q) ? q.FieldByName("KOD").AsInt64() : 0; }

// Both texts come from the current list row and do not check that there is one; that is left to
// the caller.
std::string ListName() { return Lists().FieldByName("NAME_MENU").AsString(); }
std::string ListDate() { return text::format_datetime("dd.mm.yyyy", Lists().FieldByName("DATE_MENU").AsDateTime()); }

bool Received() { return orders::menu::IsReceived(Lists().FieldByName("STATUS").AsInteger()); }

// Cancel, or whatever result is not OK, counts as a refusal.
bool Confirm(const std::string& text, const std::string& caption) {
    return ui::Application::instance().MessageBox(text, caption, ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK;
}

// The structure guards: a received list first, then a list in use.
bool RefusedReceived() {
    // Reads the list row, so callers test HasRow(Lists()) earlier in the same condition. In their
    // || chains the first guard that refuses shows its message and ends the chain, so the user
    // gets one text, not two.
    if (!Received()) return false;
    ui::ShowMessage(orders::menu::kReceivedText);
    return true;
}

// Asks the database on each call, so the answer reflects the shifts at that moment. As a free
// function it reaches MenuIsFree through the global Form_Menu, which has to be set by then.
bool RefusedInUse() {
    if (Form_Menu->MenuIsFree(KeyOf(Lists()))) return false;
    ui::ShowMessage(orders::menu::kInUseText);
    return true;
}

// Hands out the one shared MyStoredProc, bound to the write transaction. A second call renames the
// same object, so set the parameters and run ExecProc before asking for another procedure.
db::StoredProc& Proc(const std::string& name) {
    db::StoredProc& p = Form_Base->MyStoredProc;
    p.SetTransaction(Form_Base->TransactionWrite);
    p.StoredProcName = name;
    return p;
}


// Puts the cursor back on a row by its key; searching from the first row, the
// last row stays current when the key is gone.
void LocateKey(db::Query& q, std::int64_t kod) {
    // With key 0 the cursor stays where the reopen left it. With rows 5, 8, 9 and key 8 the loop
    // stops on 8; with key 7 it runs to the end.
    if (!HasRow(q) || kod == 0) return;
    q.First();
    while (!q.Eof() && q.FieldByName("KOD").AsInt64() != kod) q.Next();
}

// No group row counts as closed, and so does a status other than the text "1".
bool GroupOpen() { return HasRow(Groups()) && Groups().FieldByName("STATUS").AsString() == "1"; }

}  // namespace

TForm_Menu::TForm_Menu() : ui::Form("Form_Menu") {
    Caption("Обслуживание меню");
    Label_Top.Caption(
        "Правая кнопка мышки в таблицах вызывает всплывающее меню с дополнительным сервисом для обслуживания  меню");
    Label_Hint.Caption("Пробел или двойной клик - отключение/включение блюда для печати (изменяется цвет строчки)");
    Label_Dop.Caption("Дополнительная характеристика блюда");
    DBEdit_Dop.ReadOnly(true);
    Label1.Caption("Принять меню из\r\"Merovik\"");
    BtnPriem.DoubleBuffered(true);
    BtnPriem.BevelWidth(2);
    BtnPriem.BevelOuter(ui::BevelCut::Raised);
    Timer_Open_Group.Enabled(false);
    Timer_Open_Group.Interval(380);
    Timer_Open_Var.Enabled(false);
    Timer_Open_Var.Interval(400);

    GridSpisok.Columns().Add("NAME_MENU", "Наименование меню", 130);
    GridSpisok.Columns().Add("DATE_MENU", "Дата", 70);
    GridGroup.Columns().Add("MY_SORT", "Порядок", 60);
    GridGroup.Columns().Add("NAME_GROUP", "Раздел меню", 180);
    GridGroup.Columns().Add("NAME_PARTNER_MEROV_PROGRAM", "Партнёр", 120);
    GridStr.Columns().Add("NAME", "Блюдо", 220);
    GridStr.Columns().Add("VIHOD", "Выход", 60);
    GridStr.Columns().Add("CENA", "Цена", 70).DisplayFormat(core::MoneyFormat);
    GridStr.Columns().Add("LIMIT", "Лимит", 60);
    GridStr.Columns().Add("MAX_PERCENT", "Max%скид", 70);
    GridStr.Columns().Add("SECTION", "Секция", 50);
    GridStr.Columns().Add("S_KOD", "Штрихкод", 100);
    GridStr.Columns().Add("KOD_BLUDO_MEROV_PROGRAM", "Инд.код блюда", 100);

    CB_Context.Caption("Контекстный поиск");
    E_Context.Enabled(false);
    E_Context.Color(ui::clBtnFace);

    BtnNew.Caption("Создать");
    BtnCopy.Caption("Копировать");
    BtnDelete.Caption("Удалить");
    BtnPrint.Caption("Печать");
    Btn_Settings.Caption("Настройка обмена");
    Btn_Settings.Hint("Настройка обмена с учётной программой");
    Btn_Settings.ShowHint(true);
    // The group and dish buttons carry words: a user finds them without
    // knowing the pictures of the other program.
    BtnNewGR.Caption("Новый раздел");
    BtnDelGR.Caption("Удалить раздел");
    BtnOpenGroup.Caption("Открыть раздел");
    BtnCloseGroup.Caption("Закрыть раздел");
    BtnOpenAll.Caption("Открыть всё");
    BtnOpenAll.Hint("Открыть все разделы и блюда меню");
    BtnCloseAll.Caption("Закрыть всё");
    BtnCloseAll.Hint("Закрыть все разделы и блюда меню");
    BtnNewBL.Caption("Новое блюдо");
    BtnDelBL.Caption("Удалить блюдо");
    BtnOpenBludo.Caption("Открыть блюдо");
    BtnCloseBludo.Caption("Закрыть блюдо");
    BtnOpenThisGroup.Caption("Открыть все блюда");
    BtnOpenThisGroup.Hint("Открыть все показанные блюда");
    BtnCloseThisGroup.Caption("Закрыть все блюда");
    BtnCloseThisGroup.Hint("Закрыть все показанные блюда");
    for (ui::Control* c : std::initializer_list<ui::Control*>{&BtnOpenAll, &BtnCloseAll, &BtnOpenThisGroup,
                                                              &BtnCloseThisGroup})
        c->ShowHint(true);
    Btn_Exit.Caption("Выход");
    Btn_Exit.Hint("Выход");
    Btn_Exit.Cancel(true);
    BtnDelL.Caption("Убрать с блюда лимит");
    BtnDelAllL.Caption("Убрать лимит со всех блюд");
    BitCopyL.Caption("Копировать лимиты");
    BitCopyL.Enabled(false);
    BtnPoisk.Caption("Поиск блюда по коду");
    OpenDialog1.Filter("Файлы меню *.mnu|*.mnu");

    M_CreateM.Caption("Создать");
    M_CopyM.Caption("Копировать");
    M_DeleteM.Caption("Удалить");
    M_PrintM.Caption("Печатать");
    M_EditGr.Caption("Редактировать");
    M_DelGr.Caption("Удалить");
    M_CloseGr.Caption("Закрыть");
    M_OpenGr.Caption("Открыть");
    M_EiditStr.Caption("Редактировать");
    M_DelStr.Caption("Удалить");
    M_CloseStr.Caption("Закрыть");
    N2.Caption("Закрыть весь раздел");
    M_OpenStr.Caption("Открыть");
    N3.Caption("Открыть весь раздел");
    N1.Caption("Изменить штрихкод");
    GridSpisok.PopupMenu(&PopupSpisok);
    GridGroup.PopupMenu(&PopupGr);
    GridStr.PopupMenu(&PopupStr);

    OnCreate = ui::method(this, &TForm_Menu::FormCreate);
    OnShow = ui::method(this, &TForm_Menu::FormShow);
    Timer_Open_Group.OnTimer = ui::method(this, &TForm_Menu::Timer_Open_GroupTimer);
    Timer_Open_Var.OnTimer = ui::method(this, &TForm_Menu::Timer_Open_VarTimer);
    // Double clicks share the timers' handlers, so the next level opens without waiting for the
    // delay.
    GridSpisok.OnDblClick = ui::method(this, &TForm_Menu::Timer_Open_GroupTimer);
    GridGroup.OnDblClick = ui::method(this, &TForm_Menu::Timer_Open_VarTimer);
    GridSpisok.OnKeyDown = ui::method(this, &TForm_Menu::GridSpisokKeyDown);
    GridGroup.OnKeyDown = ui::method(this, &TForm_Menu::GridGroupKeyDown);
    GridStr.OnKeyDown = ui::method(this, &TForm_Menu::GridStrKeyDown);
    GridStr.OnDblClick = ui::method(this, &TForm_Menu::GridStrDblClick);
    GridSpisok.OnGetCellParams = [](ui::Object&, ui::CellParams& p) {
        // AsIntegerAt reads the row being painted, not the current one, so drawing the grid does
        // not move the cursor. The styles are added to those the font already has: italic for a
        // list made here, bold for a status above 10.
        const int status = Lists().FieldByName("STATUS").AsIntegerAt(p.Row);
        ui::FontStyles s = p.Font.Style();
        if (status == orders::menu::kMadeHere) s |= ui::fsItalic;
        if (status > 10) s |= ui::fsBold;
        p.Font.Style(s);
    };
    GridGroup.OnGetCellParams = [](ui::Object&, ui::CellParams& p) {
        // A status other than "1", an empty one included, is painted grey as closed.
        if (Groups().FieldByName("STATUS").AsStringAt(p.Row) != "1") p.Background = ui::clBtnFace;
    };
    GridStr.OnGetCellParams = [](ui::Object&, ui::CellParams& p) {
        if (Dishes().FieldByName("STATUS").AsStringAt(p.Row) != "1") p.Background = ui::clBtnFace;
    };
    CB_Context.OnClick = ui::method(this, &TForm_Menu::CB_ContextClick);
    E_Context.OnKeyUp = ui::method(this, &TForm_Menu::E_ContextKeyUp);

    BtnNew.OnClick = ui::method(this, &TForm_Menu::BtnNewClick);
    BtnCopy.OnClick = ui::method(this, &TForm_Menu::BtnCopyClick);
    BtnDelete.OnClick = ui::method(this, &TForm_Menu::BtnDeleteClick);
    BtnPrint.OnClick = ui::method(this, &TForm_Menu::BtnPrintClick);
    BtnNewGR.OnClick = ui::method(this, &TForm_Menu::BtnNewGRClick);
    BtnDelGR.OnClick = ui::method(this, &TForm_Menu::BtnDelGRClick);
    BtnNewBL.OnClick = ui::method(this, &TForm_Menu::BtnNewBLClick);
    BtnDelBL.OnClick = ui::method(this, &TForm_Menu::BtnDelBLClick);
    BtnOpenBludo.OnClick = ui::method(this, &TForm_Menu::BtnOpenBludoClick);
    BtnCloseBludo.OnClick = ui::method(this, &TForm_Menu::BtnCloseBludoClick);
    BtnOpenThisGroup.OnClick = ui::method(this, &TForm_Menu::BtnOpenThisGroupClick);
    BtnCloseThisGroup.OnClick = ui::method(this, &TForm_Menu::BtnCloseThisGroupClick);
    // Opening and closing share a handler that tells them apart by Sender; a sender other than
    // BtnOpenGroup means close. The pair for the whole list works the same way with BtnOpenAll.
    BtnOpenGroup.OnClick = ui::method(this, &TForm_Menu::BtnOpenGroupClick);
    BtnCloseGroup.OnClick = ui::method(this, &TForm_Menu::BtnOpenGroupClick);
    BtnOpenAll.OnClick = ui::method(this, &TForm_Menu::BtnOpenAllClick);
    BtnCloseAll.OnClick = ui::method(this, &TForm_Menu::BtnOpenAllClick);
    BtnDelL.OnClick = ui::method(this, &TForm_Menu::BtnDelLClick);
    BtnDelAllL.OnClick = ui::method(this, &TForm_Menu::BtnDelAllLClick);
    BtnPoisk.OnClick = ui::method(this, &TForm_Menu::BtnPoiskClick);
    Btn_Settings.OnClick = ui::method(this, &TForm_Menu::Btn_SettingsClick);
    Btn_Exit.OnClick = ui::method(this, &TForm_Menu::Btn_ExitClick);
    // The picture and the label lie on the panel and receive the mouse themselves, so all three
    // get the same handlers and act as one button.
    for (ui::Control* c : {static_cast<ui::Control*>(&BtnPriem), static_cast<ui::Control*>(&Image1),
                           static_cast<ui::Control*>(&Label1)}) {
        c->OnClick = ui::method(this, &TForm_Menu::BtnPriemClick);
        c->OnMouseDown = ui::method(this, &TForm_Menu::BtnPriemMouseDown);
        c->OnMouseUp = ui::method(this, &TForm_Menu::BtnPriemMouseUp);
    }

    Layout();

    // A popup item does what its button does, and nothing while the button
    // is disabled (the context search disables the group buttons).
    const auto clicks = [this](ui::Control& button) { return [&button](ui::Object&) { button.ClickIfEnabled(); }; };
    M_CreateM.OnClick = clicks(BtnNew);
    M_CopyM.OnClick = clicks(BtnCopy);
    M_DeleteM.OnClick = clicks(BtnDelete);
    M_PrintM.OnClick = clicks(BtnPrint);
    M_EditGr.OnClick = ui::method(this, &TForm_Menu::M_EditGrClick);
    M_DelGr.OnClick = clicks(BtnDelGR);
    // Has to go through the buttons: bound directly, the menu item would be the Sender, and both
    // items would close the group.
    M_CloseGr.OnClick = clicks(BtnCloseGroup);
    M_OpenGr.OnClick = clicks(BtnOpenGroup);
    M_EiditStr.OnClick = ui::method(this, &TForm_Menu::M_EiditStrClick);
    M_DelStr.OnClick = clicks(BtnDelBL);
    // These two handlers ignore their Sender, so they can be bound directly. The search leaves the
    // matching buttons enabled as well.
    M_CloseStr.OnClick = ui::method(this, &TForm_Menu::BtnCloseBludoClick);
    M_OpenStr.OnClick = ui::method(this, &TForm_Menu::BtnOpenBludoClick);
    // Unlike their buttons, these close and open the dishes a context
    // search shows, across groups.
    N2.OnClick = ui::method(this, &TForm_Menu::BtnCloseThisGroupClick);
    N3.OnClick = ui::method(this, &TForm_Menu::BtnOpenThisGroupClick);
    N1.OnClick = ui::method(this, &TForm_Menu::N1Click);
    PopupGr.OnPopup = ui::method(this, &TForm_Menu::PopupGrPopup);
    PopupStr.OnPopup = ui::method(this, &TForm_Menu::PopupStrPopup);
}

// ------------------------------------------------------------------ shared openers

void TForm_Menu::OpenMenuList(std::int64_t kod) { Form_Base->OpenMenuList(kod); }

// Without a list nothing happens and the group query stays as it was. After opening, the white
// background marks the grid as current, and the timer is stopped because its pending tick has
// nothing left to open.
void TForm_Menu::OpenGroups(std::int64_t kod) {
    if (Lists().IsEmpty()) return;
    Form_Base->OpenGroups(kod);
    GridGroup.Color(ui::clWindow);
    Timer_Open_Group.Enabled(false);
}

// Has two modes. Normally it opens the dishes of group kod; with the search box checked it ignores
// kod and looks through the whole current list. Reopening after a change thus keeps the search
// result on screen instead of falling back to one group. Both modes need at least one group.
void TForm_Menu::OpenDishes(std::int64_t kod) {
    if (Groups().IsEmpty()) return;
    if (CB_Context.Checked()) {
        db::Query& q = Dishes();
        q.Close();
        // There is no filter on STATUS, so closed dishes are found too and can be opened from the
        // result.
        q.SQL = {"Select * from MENU_STR",
                 // The pattern is the text and two "%": longer than the column.
                 "Where KOD_MENU = :KM and UPPER(NAME collate win1251) LIKE CAST(:P AS VARCHAR(102) CHARACTER SET WIN1251)",
                 "ORDER BY NAME, VIHOD, DOP"};
        q.ParamByName("KM").AsInt64(KeyOf(Lists()));
        // LIKE is case-sensitive, so the text is put in upper case here and the column in the
        // query: "суп" becomes "%СУП%" and finds "Суп дня". An empty text gives "%%", which
        // matches each dish that has a name.
        q.ParamByName("P").AsString("%" + orders::menu::UpperText(E_Context.Text()) + "%");
        q.Prepare();
        q.Open();
    } else {
        Form_Base->OpenDishes(kod);
    }
    GridStr.Color(ui::clWindow);
    Timer_Open_Var.Enabled(false);
}

void TForm_Menu::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 792, 560);
    Label_Top.SetBounds(L::Margin, 6, 776, L::LabelHeight);

    // Lists, their buttons and the receive button; groups and theirs.
    constexpr int top = 30, height = 200;
    GridSpisok.SetBounds(L::Margin, top, 210, height);
    const int below = L::Column({&BtnNew, &BtnCopy, &BtnDelete, &BtnPrint, &Btn_Settings}, 226, top, 140, 26, 4);
    // Takes the height left under the column: whatever Column returns, the button ends at 30 + 200
    // = 230, level with the grids beside it.
    BtnPriem.SetBounds(226, below + 6, 140, top + height - below - 6);
    // Placed relative to the panel and centred in its height: a panel 48 high puts the 24 high
    // picture at 12.
    Image1.SetBounds(6, (BtnPriem.Height() - 24) / 2, 24, 24);
    Label1.SetBounds(34, 6, 100, BtnPriem.Height() - 12);
    GridGroup.SetBounds(374, top, 274, height);
    L::Column({&BtnNewGR, &BtnDelGR, &BtnOpenGroup, &BtnCloseGroup, &BtnOpenAll, &BtnCloseAll}, 656, top, 128, 30, 4);

    // Dishes fill the middle, their buttons beside them.
    Label_Hint.SetBounds(L::Margin, top + height + 6, 776, L::LabelHeight);
    // dishTop is 30 + 200 + 28 = 258 and the grid ends at 258 + 222 = 480, which puts the search
    // line at 488. Changing top or height shifts all of these.
    constexpr int dishTop = top + height + 28, dishHeight = 222;
    GridStr.SetBounds(L::Margin, dishTop, 632, dishHeight);
    L::Column({&BtnNewBL, &BtnDelBL, &BtnOpenBludo, &BtnCloseBludo, &BtnOpenThisGroup, &BtnCloseThisGroup}, 648,
              dishTop, 136, 33, 4);

    // The current dish's extra text and the search, then the bottom bar.
    const int line = dishTop + dishHeight + 8;
    L::Cells({{&Label_Dop, 236}, {&DBEdit_Dop, 258}, {&CB_Context, 150}, {&E_Context, 100}}, L::Margin, line,
             L::FieldHeight);
    // Cells sets the label at the top of the line; this moves it down to the middle of the fields
    // beside it.
    Label_Dop.Top(line + (L::FieldHeight - L::LabelHeight) / 2);
    const int bar = L::ButtonsBottomRight(*this, {&Btn_Exit});
    L::Cells({{&BtnDelL, 156}, {&BtnDelAllL, 184}, {&BitCopyL, 140}, {&BtnPoisk, 146}}, L::Margin, bar,
             L::ButtonHeight);
}

// A list is free when no SMENA row with a STATUS below 10 refers to it. The result is copied
// before the query closes, and QRead3 is shared, so a caller must not be reading from it at the
// time.
bool TForm_Menu::MenuIsFree(std::int64_t kod) {
    db::Query& q = Form_Base->QRead3;
    q.Close();
    q.SQL = {"SELECT KOD FROM SMENA WHERE KOD_MENU = :KM AND STATUS < 10"};
    q.ParamByName("KM").AsInt64(kod);
    q.Open();
    const bool free = q.IsEmpty();
    q.Close();
    return free;
}

// ------------------------------------------------------------------ showing and browsing

void TForm_Menu::FormCreate(ui::Object&) {
    // Scaled like the other windows, but kept at the top left corner.
    CommonFormPrologue(*this);
    if (ScaleForms) SetBounds(0, 0, Width(), Height());
}

void TForm_Menu::FormShow(ui::Object&) {
    GridSpisok.DataSource(&Form_Base->DSMenuSpisok);
    GridGroup.DataSource(&Form_Base->DSMenuGroup);
    GridStr.DataSource(&Form_Base->DSMenuStr);
    // Opened from the top down, since the key for each level is read from the row above. Without
    // groups the dish query is not asked.
    OpenMenuList(0);
    OpenGroups(KeyOf(Lists()));
    if (HasRow(Groups())) OpenDishes(KeyOf(Groups()));
    SetPriemCaption();
}

// Tests the same choice as BtnPriemClick, so that the label names the program whose format will be
// read. Change the two conditions together. Without the settings form the default name is shown.
void TForm_Menu::SetPriemCaption() {
    if (Form_SetupObmen && Form_SetupObmen->RG1.ItemIndex() != 0)
        Label1.Caption("Принять меню из\r\"" + Form_SetupObmen->PrgName + "\"");
    else
        Label1.Caption("Принять меню из\r\"Merovik\"");
}

// Opens only what is closed: if the groups are already active they are not asked again, and the
// call goes on to the dishes. Both timers are stopped first, so the dish tick does not come a
// second time. Form double clicks and Enter arrive here too.
void TForm_Menu::Timer_Open_GroupTimer(ui::Object&) {
    Timer_Open_Group.Enabled(false);
    Timer_Open_Var.Enabled(false);
    if (!Groups().Active() && HasRow(Lists())) OpenGroups(KeyOf(Lists()));
    Timer_Open_VarTimer(*this);
}

void TForm_Menu::Timer_Open_VarTimer(ui::Object&) {
    Timer_Open_Var.Enabled(false);
    // An active dish query is left alone, so a repeated Enter or double click on the same group
    // costs nothing.
    if (!Dishes().Active() && HasRow(Groups())) OpenDishes(KeyOf(Groups()));
}

void TForm_Menu::GridSpisokKeyDown(ui::Object& s, int& key, ui::ShiftState) {
    if (key == ui::vk::Return) Timer_Open_GroupTimer(s);
}

void TForm_Menu::GridGroupKeyDown(ui::Object& s, int& key, ui::ShiftState) {
    if (key == ui::vk::Return) Timer_Open_VarTimer(s);
}

void TForm_Menu::GridStrKeyDown(ui::Object& s, int& key, ui::ShiftState) {
    // Space does the same as a double click on the dish.
    if (key == ui::vk::Space) ToggleDish(s);
}

void TForm_Menu::GridStrDblClick(ui::Object& s) { ToggleDish(s); }

// ------------------------------------------------------------------ context search

void TForm_Menu::CB_ContextClick(ui::Object&) {
    // During a search the dishes shown may belong to different groups, so the buttons that act on
    // a group, on the whole list or on all shown dishes are disabled, as is adding a dish.
    // Deleting, opening and closing the current dish stay available.
    const bool on = CB_Context.Checked();
    for (ui::Control* c : std::initializer_list<ui::Control*>{&BtnCloseAll, &BtnCloseGroup, &BtnCloseThisGroup,
                                                              &BtnOpenAll, &BtnOpenGroup, &BtnOpenThisGroup,
                                                              &BtnNewGR, &BtnDelGR, &BtnNewBL})
        c->Enabled(!on);
    E_Context.Enabled(on);
    E_Context.Color(on ? ui::clWindow : ui::clBtnFace);
    // The field was enabled just above, as a disabled control cannot take the focus; CanFocus also
    // covers a form that is not visible yet.
    if (on && E_Context.CanFocus()) E_Context.SetFocus();
    GridGroup.Enabled(!on);
    GridGroup.Color(on ? ui::clBtnFace : ui::clWindow);
    // Off and then on starts the interval afresh, so quick changes of the box lead to one
    // reopening after the last of them.
    Form_Main->Timer_Open_Menu_Str.Enabled(false);
    Form_Main->Timer_Open_Menu_Str.Enabled(true);
}

void TForm_Menu::E_ContextKeyUp(ui::Object&, int&, ui::ShiftState) {
    // The list is asked again only once the typing pauses.
    Form_Main->Timer_Open_Menu_Str.Enabled(false);
    Form_Main->Timer_Open_Menu_Str.Enabled(true);
}

// Called before work on whole lists, so that the OpenDishes that follows shows a group again and
// not the search result.
void TForm_Menu::ContextOff() { CB_Context.Checked(false); }

// ------------------------------------------------------------------ lists

void TForm_Menu::BtnNewClick(ui::Object&) {
    ContextOff();
    // Form_Name also serves the group dialog. Each user sets the caption, the date and Panel2 both
    // ways, otherwise the state of the last use would show through.
    TForm_Name& d = *Form_Name;
    d.Caption("Введите название и дату меню");
    d.DateTimePicker1.Visible(true);
    // Suggests today without the time of day.
    d.DateTimePicker1.Date(text::date_of(text::now()));
    d.Edit1.Text("");
    core::forms::BindToColumn(d.Edit1, "SPISOK_MENU", "NAME_MENU");
    d.Panel2.Visible(false);
    if (d.ShowModal() != ui::mrOk) return;
    const std::string name = core::forms::TextOf(d.Edit1, kMenuNameField);
    // Declared outside the unit because the new list is located by this key after the write.
    std::int64_t kod = 0;
    orders::WriteUnit([&] {
        kod = orders::menu::NewKey(Form_Base->QRead1);
        db::Query& q = core::writer::Statement(Form_Main->Writer, {"Insert into SPISOK_MENU (KOD, NAME_MENU, DATE_MENU, STATUS) VALUES(:K, :N, :D, :S)"});
        q.ParamByName("K").AsInt64(kod);
        q.ParamByName("N").AsString(name);
        q.ParamByName("D").AsDateTime(d.DateTimePicker1.Date());
        q.ParamByName("S").AsInteger(orders::menu::kMadeHere);
        q.ExecSQL();
        // Comes after ExecSQL, so an insert that throws leaves no log entry.
        Form_Main->WriteLog(kMenuArea, "Создано в ручную меню  < " + name + " >");
    });
    OpenMenuList(0);
    LocateKey(Lists(), kod);
}

void TForm_Menu::BtnDeleteClick(ui::Object&) {
    ContextOff();
    if (!HasRow(Lists())) return;
    const std::int64_t kod = KeyOf(Lists());
    // A received list may be deleted, only one in use is refused. The test is made directly and
    // not through RefusedInUse, because the message differs.
    if (!MenuIsFree(kod)) {
        ui::ShowMessage(orders::menu::kInUseDeleteText);
        return;
    }
    // Copied while the row is still current, for the question and for the log line written after
    // the deletion.
    const std::string name = ListName(), date = ListDate();
    if (!Confirm("Вы действительно желаете удалить меню <<" + name + ">> от " +
                     text::date_to_str(Lists().FieldByName("DATE_MENU").AsDateTime()) + " ?",
                 "Удаление меню"))
        return;
    orders::WriteUnit([&] {
        db::StoredProc& p = Proc("DEL_MENUSPIS_RECORD");
        p.ParamByName("KODSPISOK").AsInt64(kod);
        p.ExecProc();
        Form_Main->WriteLog(kMenuArea, "Удалено меню  < " + name + " > от " + date);
    });
    OpenMenuList(0);
    OpenGroups(KeyOf(Lists()));
    if (HasRow(Groups())) OpenDishes(KeyOf(Groups()));
}

// ------------------------------------------------------------------ groups

namespace {

// The name dialog for a group; false when cancelled.
bool AskGroup(const std::string& name, const std::string& order) {
    // Returns only whether OK was pressed. The name and order stay in Edit1 and Edit2 of
    // Form_Name, and the callers read them from there right after. A new group passes two empty
    // texts.
    TForm_Name& d = *Form_Name;
    d.Caption("Введите название группы и порядок");
    d.DateTimePicker1.Visible(false);
    d.Panel2.Visible(true);
    d.Edit1.Text(name);
    core::forms::BindToColumn(d.Edit1, "MENU_GROUP", "NAME_GROUP");
    d.Edit2.Text(order);
    return d.ShowModal() == ui::mrOk;
}

}  // namespace

void TForm_Menu::BtnNewGRClick(ui::Object&) {
    // The order matters: the row test comes first because the guards read that row, and the in-use
    // guard last because it runs a query.
    if (!HasRow(Lists()) || RefusedReceived() || RefusedInUse()) return;
    if (!AskGroup("", "")) return;
    const std::string name = core::forms::TextOf(Form_Name->Edit1, kGroupNameField);
    const std::int32_t order = core::forms::IntOf(Form_Name->Edit2, kGroupOrderField);
    orders::WriteUnit([&] {
        // No KOD is supplied, so the new key is not known here and the reopening below does not
        // search for the new group.
        db::Query& q = core::writer::Statement(Form_Main->Writer, {"Insert into MENU_GROUP (KOD_SPISOK_MENU, NAME_GROUP, MY_SORT) VALUES(:KS, :N, :S)"});
        q.ParamByName("KS").AsInt64(KeyOf(Lists()));
        q.ParamByName("N").AsString(name);
        q.ParamByName("S").AsInteger(order);
        q.ExecSQL();
        Form_Main->WriteLog(kMenuArea, "Создана группа < " + name + " > в меню  < " + ListName() + " > от " + ListDate());
    });
    OpenGroups(KeyOf(Lists()));
    if (HasRow(Groups())) OpenDishes(KeyOf(Groups()));
}

void TForm_Menu::M_EditGrClick(ui::Object&) {
    if (!HasRow(Lists()) || !HasRow(Groups()) || RefusedReceived() || RefusedInUse()) return;
    const std::int64_t kod = KeyOf(Groups());
    // Kept from before the dialog, so the log can name the group both before and after the change.
    const std::string old = Groups().FieldByName("NAME_GROUP").AsString();
    if (!AskGroup(old, Groups().FieldByName("MY_SORT").AsString())) return;
    const std::string name = core::forms::TextOf(Form_Name->Edit1, kGroupNameField);
    const std::int32_t order = core::forms::IntOf(Form_Name->Edit2, kGroupOrderField);
    orders::WriteUnit([&] {
        db::Query& q = core::writer::Statement(Form_Main->Writer, {"UPDATE MENU_GROUP SET NAME_GROUP = :N, MY_SORT = :S WHERE KOD = :K"});
        q.ParamByName("N").AsString(name);
        q.ParamByName("S").AsInteger(order);
        q.ParamByName("K").AsInt64(kod);
        q.ExecSQL();
        Form_Main->WriteLog(kMenuArea, "Изменено имя группы < " + old + " на имя < " + name + " > в меню < " + ListName() +
                                           " > от " + ListDate());
    });
    // Returns to the renamed group even if its new order moved it in the grid. Dish 0 means that
    // no dish is looked for.
    ReopenGroupsAt(kod, 0);
}

void TForm_Menu::BtnDelGRClick(ui::Object&) {
    if (!HasRow(Lists()) || !HasRow(Groups()) || RefusedReceived() || RefusedInUse()) return;
    if (!Confirm("Вы действительно хотите удалить эту группу блюд ?", "Удаление группы блюд")) return;
    const std::string name = Groups().FieldByName("NAME_GROUP").AsString();
    orders::WriteUnit([&] {
        db::StoredProc& p = Proc("DEL_MENUGROUP_RECORD");
        p.ParamByName("KODGROUP").AsInt64(KeyOf(Groups()));
        p.ExecProc();
        Form_Main->WriteLog(kMenuArea, "Удалена группа < " + name + " > в меню  < " + ListName() + " > от " + ListDate());
    });
    OpenGroups(KeyOf(Lists()));
    // If the deleted group was the last one, OpenDishes is not called below; without this Close
    // its dishes would stay on screen.
    Dishes().Close();
    if (HasRow(Groups())) OpenDishes(KeyOf(Groups()));
}

// ------------------------------------------------------------------ dishes

void TForm_Menu::BtnNewBLClick(ui::Object&) {
    // The dish query has to be active, since the new dish is meant for the group being shown. This
    // handler writes nothing itself and only reopens the dishes after OK.
    if (!Dishes().Active() || !HasRow(Groups()) || RefusedReceived() || RefusedInUse()) return;
    Form_Bludo->PrepareNewDish();
    if (Form_Bludo->ShowModal() != ui::mrOk) return;
    OpenDishes(KeyOf(Groups()));
}

void TForm_Menu::M_EiditStrClick(ui::Object&) {
    // A received list is not refused here, unlike for adding and deleting. Received() goes to the
    // dialog instead, which is told what kind of list the dish belongs to.
    if (!Dishes().Active() || !HasRow(Lists()) || RefusedInUse()) return;
    if (!HasRow(Dishes())) return;
    const std::int64_t kod = KeyOf(Dishes());
    Form_Bludo->PrepareChangeDish(Received());
    if (Form_Bludo->ShowModal() != ui::mrOk) return;
    ReopenDishesAt(kod);
}

void TForm_Menu::BtnDelBLClick(ui::Object&) {
    if (!HasRow(Dishes()) || !HasRow(Groups()) || RefusedReceived() || RefusedInUse()) return;
    if (!Confirm("Вы действительно хотите удалить это блюдо ?", "Удаление блюд")) return;
    // Taken before the DELETE, as the log line names the dish after it is gone.
    const std::string name = Dishes().FieldByName("NAME").AsString();
    orders::WriteUnit([&] {
        db::Query& q = core::writer::Statement(Form_Main->Writer, {"DELETE FROM MENU_STR WHERE KOD = :K"});
        q.ParamByName("K").AsInt64(KeyOf(Dishes()));
        q.ExecSQL();
        Form_Main->WriteLog(kMenuArea, "Удалено блюдо < " + name + " > из меню  < " + ListName() + " > от " + ListDate());
    });
    // With the search box checked this repeats the search, so the remaining matches stay visible.
    OpenDishes(KeyOf(Groups()));
}

// In a search the group key has no effect. If the dish no longer matches, LocateKey ends on the
// last row.
void TForm_Menu::ReopenDishesAt(std::int64_t dishKod) {
    OpenDishes(KeyOf(Groups()));
    LocateKey(Dishes(), dishKod);
}

// The group has to be found before the dishes open, because their key is read from the current
// group row. Closing the dishes in between clears the grid when no group is left.
void TForm_Menu::ReopenGroupsAt(std::int64_t groupKod, std::int64_t dishKod) {
    OpenGroups(KeyOf(Lists()));
    LocateKey(Groups(), groupKod);
    Dishes().Close();
    if (HasRow(Groups())) ReopenDishesAt(dishKod);
}

void TForm_Menu::SetDishStatus(const char* status) {
    // Read before the write and used twice: for the update and to return to the dish afterwards.
    // The status is a text, "1" for open and "0" for closed.
    const std::int64_t kod = KeyOf(Dishes());
    orders::WriteUnit([&] {
        db::Query& q = core::writer::Statement(Form_Main->Writer, {"UPDATE MENU_STR SET STATUS = :S WHERE KOD = :K"});
        q.ParamByName("S").AsString(status);
        q.ParamByName("K").AsInt64(kod);
        q.ExecSQL();
    });
    ReopenDishesAt(kod);
}

void TForm_Menu::ToggleDish(ui::Object&) {
    if (!HasRow(Dishes())) return;
    const bool dishOpen = Dishes().FieldByName("STATUS").AsString() == "1";
    // In a closed group nothing is switched: a closed dish gets the message, an open one is left
    // as it is without a word. In an open group "1" becomes "0" and other values become "1".
    if (!GroupOpen()) {
        if (!dishOpen) ui::ShowMessage(orders::menu::kClosedGroupText);
        return;
    }
    SetDishStatus(dishOpen ? "0" : "1");
}

// Closing does not look at the group; only opening requires an open one.
void TForm_Menu::BtnCloseBludoClick(ui::Object&) {
    if (!HasRow(Dishes())) return;
    SetDishStatus("0");
}

void TForm_Menu::BtnOpenBludoClick(ui::Object&) {
    if (!HasRow(Dishes())) return;
    if (!GroupOpen()) {
        ui::ShowMessage(orders::menu::kClosedGroupText);
        return;
    }
    SetDishStatus("1");
}

void TForm_Menu::SetShownDishesStatus(const char* status) {
    // Works on the rows the grid holds, which in a search are the matches and not one group.
    db::Query& d = Dishes();
    if (!HasRow(d)) return;
    const std::int64_t current = KeyOf(d);
    orders::WriteUnit([&] {
        db::Query& q = core::writer::Statement(Form_Main->Writer, {"UPDATE MENU_STR SET STATUS = :S WHERE KOD = :K"});
        // AsInt64At reads row r without moving the cursor. One statement is run again with new
        // parameters: three rows give r = 0, 1, 2 and three updates, all within one unit.
        for (int r = 0; r < d.RecordCount(); ++r) {
            q.ParamByName("S").AsString(status);
            q.ParamByName("K").AsInt64(d.FieldByName("KOD").AsInt64At(r));
            q.ExecSQL();
        }
    });
    ReopenDishesAt(current);
}

void TForm_Menu::BtnCloseThisGroupClick(ui::Object&) { SetShownDishesStatus("0"); }

void TForm_Menu::BtnOpenThisGroupClick(ui::Object&) {
    if (HasRow(Groups())) {
        // Starts at 1, so a status that is not a number does not block the action; only a status
        // that reads as 0 does. GroupOpen is stricter and takes all but "1" as closed.
        std::int64_t st = 1;
        if (text::try_str_to_int(Groups().FieldByName("STATUS").AsString(), st) && st == 0) {
            ui::ShowMessage("Нельзя открывать блюда в закрытом разделе меню !!!");
            return;
        }
    }
    SetShownDishesStatus("1");
}

void TForm_Menu::OpenCloseGroup(bool open) {
    if (!HasRow(Groups())) return;
    // Both keys are saved first because ReopenGroupsAt moves both cursors. With no dish the second
    // is 0 and no dish is searched for.
    const std::int64_t group = KeyOf(Groups()), dish = KeyOf(Dishes());
    orders::WriteUnit([&] {
        db::StoredProc& p = Proc("OPEN_CLOSE_GROUP");
        p.ParamByName("KODGROUP").AsInt64(group);
        p.ParamByName("MYSTATUS").AsString(open ? "1" : "0");
        p.ExecProc();
    });
    ReopenGroupsAt(group, dish);
}

// Compares addresses: BtnOpenGroup opens, and the other button bound here, BtnCloseGroup, closes.
void TForm_Menu::BtnOpenGroupClick(ui::Object& s) { OpenCloseGroup(&s == &BtnOpenGroup); }

void TForm_Menu::OpenCloseAll(bool open) {
    if (!HasRow(Lists())) return;
    // Neither a group nor a dish is required, as the procedure works on the whole list; missing
    // rows give key 0.
    const std::int64_t group = KeyOf(Groups()), dish = KeyOf(Dishes());
    orders::WriteUnit([&] {
        db::StoredProc& p = Proc("OPEN_CLOSE_ALL");
        p.ParamByName("KODSPISOK").AsInt64(KeyOf(Lists()));
        p.ParamByName("MYSTATUS").AsString(open ? "1" : "0");
        p.ExecProc();
    });
    ReopenGroupsAt(group, dish);
}

void TForm_Menu::BtnOpenAllClick(ui::Object& s) { OpenCloseAll(&s == &BtnOpenAll); }

// ------------------------------------------------------------------ limits and barcodes

void TForm_Menu::BtnDelLClick(ui::Object&) {
    if (!HasRow(Dishes()) || !HasRow(Lists())) return;
    const std::int64_t kod = KeyOf(Dishes());
    const std::string name = Dishes().FieldByName("NAME").AsString();
    orders::WriteUnit([&] {
        // NULL means no limit at all, while 0 would be a limit with no portions left.
        db::Query& q = core::writer::Statement(Form_Main->Writer, {"UPDATE MENU_STR SET LIMIT = NULL WHERE KOD = :K"});
        q.ParamByName("K").AsInt64(kod);
        q.ExecSQL();
        Form_Main->WriteLog(kMenuArea, "Убран лимит с блюда < " + name + " > в меню < " + ListName() + " > от " + ListDate());
    });
    ReopenDishesAt(kod);
}

void TForm_Menu::BtnDelAllLClick(ui::Object&) {
    if (!HasRow(Lists())) return;
    // Asked because it affects the whole list; taking the limit off one dish goes through without
    // a question.
    if (!Confirm("Вы действительно хотите убрать лимиты со всех блюд в этом меню ?", "Удаление лимитов")) return;
    const std::int64_t group = KeyOf(Groups()), dish = KeyOf(Dishes());
    orders::WriteUnit([&] {
        db::StoredProc& p = Proc("DELLIMIT");
        p.ParamByName("KODSPISOK").AsInt64(KeyOf(Lists()));
        p.ExecProc();
        Form_Main->WriteLog(kMenuArea, "Убраны лимиты со всех блюд в меню < " + ListName() + " > от " + ListDate());
    });
    ReopenGroupsAt(group, dish);
}

void TForm_Menu::N1Click(ui::Object&) {
    if (!HasRow(Dishes())) return;
    const std::int64_t kod = KeyOf(Dishes());
    const std::string name = Dishes().FieldByName("NAME").AsString();
    // Fills the dialog and is kept for the log, which records the old barcode and the new one.
    const std::string old = Dishes().FieldByName("S_KOD").AsString();
    Form_ShtrihKod->Edit1.Text(old);
    if (Form_ShtrihKod->ShowModal() != ui::mrOk) return;
    const std::string code = Form_ShtrihKod->Edit1.Text();
    orders::WriteUnit([&] {
        db::Query& q = core::writer::Statement(Form_Main->Writer, {"UPDATE MENU_STR SET S_KOD = :SK WHERE KOD = :K"});
        q.ParamByName("SK").AsString(code);
        q.ParamByName("K").AsInt64(kod);
        q.ExecSQL();
        Form_Main->WriteLog(kMenuArea, "Продукт < " + name + " > замена штрихкода с " + old + " на " + code);
    });
    ReopenDishesAt(kod);
    // Gives the focus back to the grid, so the user can go on through the dishes with the
    // keyboard.
    if (GridStr.CanFocus()) GridStr.SetFocus();
}

void TForm_Menu::BtnPoiskClick(ui::Object&) { Form_Searh->ShowModal(); }

// ------------------------------------------------------------------ receiving and exchange settings

void TForm_Menu::BtnPriemMouseDown(ui::Object&, ui::MouseButton, ui::ShiftState, int, int) {
    // The flag keeps the shift balanced. Label1 goes from 34, 6 to 36, 8 and back on release; a
    // second press without a release would move it on to 38, 10, and one release could not undo
    // that.
    if (pressed_) return;
    pressed_ = true;
    BtnPriem.BevelOuter(ui::BevelCut::Lowered);
    for (ui::Control* c : {static_cast<ui::Control*>(&Image1), static_cast<ui::Control*>(&Label1)})
        c->SetBounds(c->Left() + 2, c->Top() + 2, c->Width(), c->Height());
}

void TForm_Menu::BtnPriemMouseUp(ui::Object&, ui::MouseButton, ui::ShiftState, int, int) {
    // A release without a press before it is ignored, otherwise the picture and label would creep
    // up and to the left.
    if (!pressed_) return;
    pressed_ = false;
    BtnPriem.BevelOuter(ui::BevelCut::Raised);
    for (ui::Control* c : {static_cast<ui::Control*>(&Image1), static_cast<ui::Control*>(&Label1)})
        c->SetBounds(c->Left() - 2, c->Top() - 2, c->Width(), c->Height());
}

void TForm_Menu::BtnPriemClick(ui::Object&) {
    // Done before the file is chosen, so the search is off even if the user then cancels.
    ContextOff();
    if (!OpenDialog1.Execute()) return;
    // Index 0, or no settings form, selects the scrambled format; another index selects the plain
    // one. SetPriemCaption has to follow the same condition.
    if (Form_SetupObmen && Form_SetupObmen->RG1.ItemIndex() != 0)
        ImportMenuFilePlain(OpenDialog1.FileName());
    else
        ImportMenuFileScrambled(OpenDialog1.FileName());
}

void TForm_Menu::Btn_SettingsClick(ui::Object&) {
    // After OK the program chosen in RG1 or its name may differ, so the receive label is set
    // again.
    if (Form_SetupObmen->ShowModal() == ui::mrOk) SetPriemCaption();
}

void TForm_Menu::Btn_ExitClick(ui::Object&) {
    // FormShow does not reset the search box, so without this the form would open next time with
    // the search still on.
    ContextOff();
    ModalResult(ui::mrCancel);
}

void TForm_Menu::PopupGrPopup(ui::Object&) {
    if (!HasRow(Lists())) return;
    // Only a received list greys these items out. Whether the list is in use is checked on the
    // click, not each time the menu pops up.
    const bool editable = !Received();
    M_EditGr.Enabled(editable);
    M_DelGr.Enabled(editable);
}

void TForm_Menu::PopupStrPopup(ui::Object&) {
    if (!HasRow(Lists()) || !HasRow(Dishes())) return;
    M_DelStr.Enabled(!Received());
    // Stays enabled for a received list as well, in line with M_EiditStrClick, which opens the
    // dialog for such lists too.
    M_EiditStr.Enabled(true);
}
