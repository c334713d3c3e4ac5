/*
 * Runs the window of one order: its lines, its totals, the keypad, and the actions that print,
 * defer or close it. Key presses are turned into clicks of the window's own buttons, so keyboard
 * and touch share one set of handlers. Line quantities and deletions are handed to Form_Vibor,
 * while the order's markup, discounts and account are written here in units that first make sure
 * of the order. FormShow derives what each button may do from the order's status, the sheet in
 * front and the user's status, and several handlers then read a button's Enabled state as the
 * permission itself. That is why a change of status or account is followed by reloading the order
 * row and then calling FormShow.
 */
#include "orders/Unit_Zakaz.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <thread>

#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ToLS.h"
#include "core/Amounts.h"
#include "core/FiscalRegister.h"
#include "core/Globals.h"
#include "core/ReceiptClose.h"
#include "core/WorkstationIdentity.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_Nacenka.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Time.h"
#include "orders/Unit_Vibor.h"
#include "platform/automation/object.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "printing/FiscalReceipt.h"
#include "printing/Printing_Services.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"

using namespace orders;

TForm_Zakaz* Form_Zakaz = nullptr;

namespace {

const char* const kOrderArea = "Заказ";
const char* const kCloseCaption = "Закрытие заказа";
const char* const kNoShiftText = "Необходимо сначала открыть смену !!!";
// Asked by QuantityButton before it touches a line the kitchen already has; a yes leads to a copy
// line that takes the new quantity.
const char* const kPrintedLineText =
    "Данная строчка заказа уже отпечатана на принтере секции и количество в ней не может быть изменено. Добавить "
    "это блюдо в новую строку заказа ?";
// Shown from FormShow when a past order is opened from Form_Itogi and its menu list has been
// deleted.
const char* const kMenuGoneText =
    "Меню которое использовалось при создании этого заказа удалено, добавлять новые блюда и изменять лицевые счета "
    "будет невозможно, доступно только изменение количества в существующих стороках заказа и удаление существующих "
    "строк !!!";
const char* const kNoDishText = "Блюдо с указанным кодом в действующем меню не найдено !";

// Lines and Order are the data module's shared datasets, so moving their cursor here changes the
// current row for whoever else uses them. They are functions because Form_Base is made after this
// window: it has to be looked up at each use.
db::Query& Lines() { return Form_Base->QZakazStr; }
db::Query& Order() { return Form_Base->QZakaz; }

bool ItogiShowing() { return IsShowing(Form_Itogi); }
bool Prg2Showing() { return IsShowing(Form_Prg2); }

std::string Str(db::Query& q, const char* f) { return q.FieldByName(f).AsString(); }

// The head of the closing and deferral audit lines.
std::string WaiterAndAccount(const char* accountSep) {
    // FIO names the waiter and FIO1 the account's holder. With an account and the separator ",
    // Л/Сч " the result reads ", Обслуживает: A, Л/Сч B"; without one it stops after the waiter.
    std::string s = ", Обслуживает: " + Str(Order(), "FIO");
    if (OrderHasAccount()) s += accountSep + Str(Order(), "FIO1");
    return s;
}

// Puts its own SQL into the shared lines dataset, so a later Reopen repeats this query. Sorting by
// KOD keeps the lines in key order, which QuantityButton leans on when it goes to the last row to
// find a line just added.
void ReloadLines(std::int64_t orderKod) {
    db::Query& l = Lines();
    l.Close();
    l.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD"};
    l.ParamByName("KZ").AsInt64(orderKod);
    l.Open();
}

// The limit record of the current line's dish in the quantity dialog.
void OpenLimitRecord() {
    // Form_Vibor->ApplyKolvo takes the limit from this dataset, so it has to be opened for the
    // current line before that call and again whenever the current line has changed. Callers close
    // it when they are done.
    db::Query& q = Form_Kolvo->QReadLimit;
    q.Close();
    q.SetTransaction(Form_Base->TransactionRead);
    q.SQL = {"SELECT KOD, LIMIT, NAME FROM MENU_STR WHERE KOD = :KB"};
    q.ParamByName("KB").AsInt64(Lines().FieldByName("KOD_BLUDO").AsInt64());
    q.Open();
}

// A number above zero means the line has gone to a section printer. The grid greys the same lines
// by the same test.
bool PrintedLine() { return Lines().FieldByName("PRINT_SECTION").AsInteger() > 0; }

// The name cut or padded with dots to 16 characters, the amount right-aligned in 10.
std::string PrtLine(const std::string& name, double amount) {
    // The name is measured in characters, not bytes: a Cyrillic letter takes two bytes in UTF-8,
    // and cutting by bytes could split one. "Борщ" has 4 letters and gets 12 dots.
    std::u32string n = text::utf8_to_u32(name);
    if (n.size() > 16) n.resize(16);
    while (n.size() < 16) n.push_back(U'.');
    std::string a = Money(amount);
    if (a.size() < 10) a.insert(0, 10 - a.size(), ' ');
    return text::u32_to_utf8(n) + a;
}

// PrtZakaz.txt for outside programs: the order's head and its lines. A
// failure ends the close with the system's message (thrown). True when a
// line sells a portion: an order with nothing sold (no lines, or lines of
// no portions) is closed without a receipt, which the register refuses
// empty. The lines are read once for both.
bool WritePrtZakaz(std::int64_t kod, const std::string& itog) {
    // QRead1 is shared by the whole program, so it is closed before its SQL is replaced and again
    // once the rows are read.
    db::Query& q = Form_Base->QRead1;
    q.Close();
    q.SQL = {"SELECT NAME_BLUDO, MY_SUMMA, KOLVO FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD"};
    q.ParamByName("KZ").AsInt64(kod);
    q.Open();
    // The head line holds the order's number, the current user and the total exactly as the window
    // shows it.
    std::vector<std::string> out{OrderNumber() + ", " + CurrentUserFio + ", " + itog};
    bool sold = false;
    for (q.First(); !q.Eof(); q.Next()) {
        out.push_back(PrtLine(Str(q, "NAME_BLUDO"), q.FieldByName("MY_SUMMA").AsFloat()));
        // One line with a quantity above zero is enough: quantities 0 and 0.5 give true, while no
        // lines or only zero quantities give false.
        sold = sold || q.FieldByName("KOLVO").AsFloat() > 0;
    }
    q.Close();
    // Read by outside programs only, and written again at the next close:
    // not worth a wait for the disk on every close.
    shell::write_text_lines(shell::program_file("PrtZakaz.txt"), out, -1, shell::Sync::NotSynced);
    return sold;
}

// A job for the print server, in the running write unit.
void InsertJob(int kind, std::int64_t kod) {
    // Leaves the commit to the caller, so the job appears together with the rest of the caller's
    // changes or not at all. Kind 10 is queued for the bill and kind 20 for the receipt of a
    // close.
    db::Query& w = WriteStatement({"INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON)",
                                   "VALUES (10, :KA, :KZ, :KP)"});
    w.ParamByName("KA").AsInteger(kind);
    w.ParamByName("KZ").AsInt64(kod);
    w.ParamByName("KP").AsInt64(CurrentUserKod);
    w.ExecSQL();
    w.Close();
}

// ShowModal waits for the user, so this must be called after the commit; otherwise the transaction
// would stay open for as long as the notice stands on the screen.
void PrintNotice() {
    Form_White->Tag(555);
    Form_White->ShowModal();
}

// Queues a job for the print server in its own committed transaction.
void QueueJob(int kind, std::int64_t kod) {
    // The job's unit is finished before the notice opens, so no row stays locked while the user
    // reads it.
    WriteUnit([&] { InsertJob(kind, kod); });
    PrintNotice();
}

// After a close or a deferral: the order's row of the order list and its
// shift's row of the shift list (its totals) read again by key, so that the
// cost does not grow with the shift or with the years. The other rows are
// read again where the lists are refreshed anyway: when a sheet is shown,
// and by the opener when the order window closes.
void ReloadShiftLists(std::int64_t kod) {
    // A query of its own reads the fresh row, so the shared order list keeps its cursor and its
    // SQL.
    db::Query fresh(Form_Base->MyDB, Form_Base->TransactionRead);
    SetOrderListHead(fresh);
    fresh.SQL.Add("where Zakaz.KOD = :K");
    // Taken before the list is touched: a reopened list may no longer stand on this order, and the
    // shift's key would then come from another row.
    const std::int64_t shift = Order().FieldByName("KOD_SMENA").AsInt64();
    try {
        // When the single row cannot be refreshed in place, the whole list is opened again and
        // positioned on the order.
        if (!RefreshListRow(Order(), fresh, kod)) ReopenAt(Order(), kod);
    } catch (const db::Error&) {
        // A list of other columns than the shift sheet's: read it whole.
        ReopenAt(Order(), kod);
    }
    db::Query& shifts = Form_Base->QSmena;
    // A shift list that is not open has nothing to refresh and is not opened for this.
    if (!shifts.Active()) return;
    try {
        Form_Base->RefreshShiftRow(shift);
    } catch (const db::Error&) {
        // If refreshing one shift's row fails in the database, the list is read again whole, as
        // for the orders above.
        Reopen(shifts);
    }
}

// Blocks the calling thread. Here that is the window's own thread, so the screen stands still
// meanwhile and the wait must stay short.
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// Sets captions, grid columns and handlers and nothing that needs the data module, which does not
// exist yet at this point. The grid therefore gets its data source in FormShow.
TForm_Zakaz::TForm_Zakaz() : ui::Form("Form_Zakaz") {
    Caption("Заказ");
    Label1.Caption("Используйте: Tab,  Insert,  Delete,  Esc,  +,  -,  цифры, стрелки,  двойной клик мышкой");
    CB_EnableSkidka.Caption("Скидки разрешены");
    Btn_Add.Caption("Добавить");
    BtnDel.Caption("Удалить");
    BtnClose.Caption("Закрыть заказ");
    BtnPrint.Caption("Печать заказа");
    BtnPrintSection.Caption("Секции");
    BtnExit.Caption("Выход");
    // The modal results are what closes the window: BtnExit.Click() is used throughout the code to
    // leave with mrOk, and Btn_ScreenSaver.Click() to leave with mrCancel.
    BtnExit.ModalResult(ui::mrOk);
    Btn_ScreenSaver.ModalResult(ui::mrCancel);
    Btn_ScreenSaver.Cancel(true);
    Btn_Nacenka.Caption("Наценка");
    Btn_SkidSumm.Caption("Скидка суммой");
    BtnLS.Caption("На лицевой счёт");
    BtnOtlog.Caption("Отложенный платёж");
    Btn05.Caption("0,5");
    Btn_Vibor.Caption("Выбор");
    BitBtn1.Caption("Время");
    // The field takes no direct typing, so its text changes through the keypad handlers, which
    // keep DecimalTyped in step with it.
    E_Klava.ReadOnly(true);
    const DigitKeys digits = Digits();
    // One click handler serves the ten digit keys and reads the digit from the sender's Tag.
    SetUpDigitKeys(digits, ui::method(this, &TForm_Zakaz::Btn_OneClick), ui::method(this, &TForm_Zakaz::EditKolvo));
    Btn_Koma.Caption(",");
    Btn_Kod.Caption("K");
    Btn_Sdacha.Caption("Сдача");
    // The text is set once here; MarkupRefusal supplies the transaction and the account's key
    // before each opening.
    QLS_NAC.SQL = {"SELECT USE_NAC FROM LS WHERE KOD = :K"};
    QReadZakaz.SQL = {"SELECT PRINT FROM ZAKAZ WHERE KOD = :KD"};

    ui::GridColumns& c = GridStrZakaz.Columns();
    c.Add("NAME_BLUDO", "Наименование", 160);
    c.Add("KOLVO", "Кол-во", 50);
    c.Add("CENA", "Цена", 60).DisplayFormat(core::MoneyFormat);
    c.Add("MY_PERCENT", "% скид.", 55);
    c.Add("MY_CENA", "Цена-%", 60).DisplayFormat(core::MoneyFormat);
    c.Add("MY_SUMMA", "Сумма", 70).DisplayFormat(core::MoneyFormat);
    c.Add("SECTION", "S", 20);
    // Hidden at first; FormShow makes the column visible for orders of status 0.
    c.Add("NAME_PARTNER", "Откуда строка", 200).Visible(false);

    OnCreate = ui::method(this, &TForm_Zakaz::FormCreate);
    OnShow = ui::method(this, &TForm_Zakaz::FormShow);
    OnClose = ui::method(this, &TForm_Zakaz::FormClose);
    GridStrZakaz.OnGetCellParams = ui::method(this, &TForm_Zakaz::GridStrZakazGetCellParams);
    Btn_Add.OnClick = ui::method(this, &TForm_Zakaz::Btn_AddClick);
    BtnDel.OnClick = ui::method(this, &TForm_Zakaz::BtnDelClick);
    BtnClose.OnClick = ui::method(this, &TForm_Zakaz::BtnCloseClick);
    BtnPrint.OnClick = ui::method(this, &TForm_Zakaz::BtnPrintClick);
    BtnPrintSection.OnClick = ui::method(this, &TForm_Zakaz::BtnPrintSectionClick);
    Btn_ScreenSaver.OnClick = ui::method(this, &TForm_Zakaz::Btn_ScreenSaverClick);
    Btn_Nacenka.OnClick = ui::method(this, &TForm_Zakaz::Btn_NacenkaClick);
    Btn_SkidSumm.OnClick = ui::method(this, &TForm_Zakaz::Btn_SkidSummClick);
    BtnLS.OnClick = ui::method(this, &TForm_Zakaz::BtnLSClick);
    BtnOtlog.OnClick = ui::method(this, &TForm_Zakaz::BtnOtlogClick);
    Btn05.OnClick = ui::method(this, &TForm_Zakaz::Btn05Click);
    Btn_Vibor.OnClick = ui::method(this, &TForm_Zakaz::Btn_ViborClick);
    BitBtn1.OnClick = ui::method(this, &TForm_Zakaz::BitBtn1Click);
    Btn_Koma.OnClick = ui::method(this, &TForm_Zakaz::Btn_KomaClick);
    Btn_Back.OnClick = ui::method(this, &TForm_Zakaz::Btn_BackClick);
    Btn_OKS.OnClick = ui::method(this, &TForm_Zakaz::Btn_OKSClick);
    BtnAddPorc.OnClick = ui::method(this, &TForm_Zakaz::BtnAddPorcClick);
    Btn_Kod.OnClick = ui::method(this, &TForm_Zakaz::Btn_KodClick);
    Btn_Sdacha.OnClick = ui::method(this, &TForm_Zakaz::Btn_SdachaClick);
    // Tied to the mouse and not to a change of the box, because FormShow sets Checked from the
    // stored flag and that must not write to the order.
    CB_EnableSkidka.OnMouseUp = ui::method(this, &TForm_Zakaz::CB_EnableSkidkaMouseUp);

    // Every control but the change button, the splash button and the entry
    // field hands its keys to the window's key handler.
    ui::Control* keyed[] = {&GridStrZakaz, &CB_EnableSkidka, &Btn_Add,  &BtnDel,   &BtnClose,   &BtnPrint,
                            &BtnPrintSection, &BtnExit,     &Btn_Nacenka, &Btn_SkidSumm, &BtnLS, &BtnOtlog,
                            &Btn05,        &Btn_Vibor,       &BitBtn1,  &Btn_Koma, &Btn_Back,   &Btn_OKS,
                            &BtnAddPorc,   &Btn_Kod};
    for (ui::Control* k : keyed) k->OnKeyDown = ui::method(this, &TForm_Zakaz::EditKolvo);
    Layout();
}

// Places everything for a fixed size of 799 by 566. The left column is worked out from the bottom
// edge upwards and the lines grid takes what remains, so changing the height of one row below
// shifts the rows above it and shrinks the grid.
void TForm_Zakaz::Layout() {
    using namespace ui::layout;
    SetBounds(0, 0, 799, 566);
    // No pictures here: the keys the classic window drew as glyphs say
    // what they do in text, with a hint for the longer story.
    Btn_Back.Caption("←");
    Btn_Back.Hint("Стереть последнюю цифру");
    Btn_OKS.Caption("OK");
    Btn_OKS.Hint("Набранное количество в текущую строку");
    BtnAddPorc.Caption("+");
    BtnAddPorc.Hint("Добавить набранное количество к текущей строке");
    Btn_Kod.Hint("Добавить блюдо по набранному коду");
    Btn_ScreenSaver.Caption("Заставка");
    Btn_ScreenSaver.Hint("Вернуться на заставку");
    for (ui::Control* b : {&Btn_Back, &Btn_OKS, &BtnAddPorc, &Btn_Kod, &Btn_ScreenSaver}) b->ShowHint(true);

    // The hint line and the discounts switch above the lines, never over them.
    Label1.SetBounds(Margin, Margin + 3, 600, LabelHeight);
    CB_EnableSkidka.SetBounds(616, Margin, 799 - Margin - 616, FieldHeight);
    const int top = Margin + FieldHeight + Gap;

    // The keypad and the money buttons: a column of touch keys on the right.
    const int panelW = 284;
    // Three margins are taken off: left edge, between the columns, right edge. With a Margin of 8
    // the left column would be 799 - 24 - 284 = 491 wide.
    const int leftW = 799 - 3 * Margin - panelW;
    Panel2.SetBounds(799 - Margin - panelW, top, panelW, 566 - Margin - top);
    const ui::Rect pr = Panel2.clientRect();
    // Two half-width keys and the 6 between them fill the panel's inner width; an odd pixel stays
    // free on the right.
    const int px = pr.left + 6, pw = pr.width() - 12, half = (pw - 6) / 2;
    int y = pr.top + 6;
    for (auto [a, b] : {std::pair<ui::Control*, ui::Control*>{&Btn_Nacenka, &Btn_SkidSumm}, {&BtnLS, &BtnOtlog},
                        {&Btn_Vibor, &BitBtn1}}) {
        Row({a, b}, px, y, half, 42, 6);
        y += 42 + 6;
    }
    E_Klava.SetBounds(px, y, pw, 34);
    y += 34 + 6;
    const int sdachaH = 52;
    // The change key is fixed to the panel's bottom before the keypad is placed, because the
    // keypad fills the height between the entry field and this key.
    Btn_Sdacha.SetBounds(px, pr.bottom - 6 - sdachaH, pw, sdachaH);
    orders::PlaceKeypad(Digits(), &Btn_Koma, &Btn_Back, {px, y, px + pw, Btn_Sdacha.Top() - 6},
                        {&Btn_Kod, &BtnAddPorc, &Btn05, &Btn_OKS});
    orders::TouchFont({&E_Klava, &Btn_Koma, &Btn_Back, &Btn_OKS, &BtnAddPorc, &Btn_Kod, &Btn_Sdacha});
    orders::TouchFont({&Btn05}, 12);
    for (ui::Button* d : Digits()) orders::TouchFont({d});

    // Below the lines: the totals, the sum in words, then two rows of
    // actions, the order's own first and the way out at the bottom right.
    const int actionsB = 566 - Margin - 46;
    const int actionsA = actionsB - Gap - 58;
    Row({&Btn_Add, &BtnDel, &BtnClose}, Margin, actionsA, (leftW - 2 * Gap) / 3, 58);
    Row({&BtnPrint, &BtnPrintSection, &Btn_ScreenSaver, &BtnExit}, Margin, actionsB, (leftW - 3 * Gap) / 4, 46);
    orders::TouchFont({&Btn_Add, &BtnDel, &BtnClose}, 11);
    L_Propis.SetBounds(Margin, actionsA - Gap - LabelHeight, leftW, LabelHeight);
    const int valuesY = L_Propis.Top() - 4 - 26, titlesY = valuesY - LabelHeight;
    // Five totals share the width with four gaps between them. Titles and values use the same cell
    // width, so each value stands under its title.
    const int cell = (leftW - 4 * Gap) / 5;
    Row({&LT_Summa, &LT_Skidka, &LT_SkidS, &LT_Nacenka, &LT_Itog}, Margin, titlesY, cell, LabelHeight);
    Row({&L_Summa, &L_Skidka, &L_SkidS, &L_Nacenka, &L_Itog}, Margin, valuesY, cell, 26);
    LT_Summa.Caption("Сумма");
    LT_Skidka.Caption("Скидка");
    LT_SkidS.Caption("Скидка суммой");
    LT_Nacenka.Caption("Наценка");
    LT_Itog.Caption("К оплате");
    // The totals change with every line: fixed boxes, so nothing moves.
    for (ui::Label* l : {&Label1, &L_Summa, &L_Skidka, &L_SkidS, &L_Nacenka, &L_Itog, &L_Propis}) l->AutoSize(false);
    for (ui::Label* l : {&L_Summa, &L_Skidka, &L_SkidS, &L_Nacenka}) l->Font().Size(11);
    orders::TouchFont({&L_Itog}, 13);

    // Placed last because its height depends on titlesY, which is known once everything below the
    // lines has been placed.
    GridStrZakaz.SetBounds(Margin, top, leftW, titlesY - Gap - top);
}

// ------------------------------------------------------------------ creation and enabling

void TForm_Zakaz::FormCreate(ui::Object&) {
    // Editing starts switched off here. This code clears CanEdit but does not set it, so whoever
    // opens the order for editing has to do that.
    if (ScaleForms) {
        CanEdit = false;
        CommonFormPrologue(*this);
    }
    DecimalTyped = false;
    // Lets the next FormShow open the dish window by itself for an empty fast-food order; FormShow
    // clears it so that later calls do not repeat that.
    JustOpened = true;
}

// Works out the state of the controls in layers, and a later rule overrides an earlier one: status
// and account first, then Form_Itogi, the user's status, Form_Prg2, status 0 and last the right to
// release an account. Moving a block changes the outcome. It is also called directly after a
// close, a deferral or a release, so it must give the right result when run again on an open
// window.
void TForm_Zakaz::FormShow(ui::Object&) {
    // The data module is made after this window: the lines grid finds its
    // dataset here, and follows its current row from then on.
    if (GridStrZakaz.DataSource() != &Form_Base->DSZakazStr) GridStrZakaz.DataSource(&Form_Base->DSZakazStr);
    db::Query& z = Order();
    // Without a current order nothing is changed, and JustOpened keeps its value for a showing
    // that has one.
    if (!HasRow(z)) return;
    // Below 2 the order is open for changes. The deferral handler passes 2 and the close handler 3
    // when they finish an order, and status 0 gets further restrictions near the end of this
    // method.
    const int status = OrderStatus();
    const bool account = OrderHasAccount();

    Panel2.Enabled(true);
    Btn_Nacenka.Enabled(true);
    GridStrZakaz.DoubleBuffered(true);
    // Cleared on each showing of an existing order; BtnPrintClick sets it when it finds the order
    // deleted by someone else.
    OrderGone = 0;
    BtnLS.Caption("На лицевой счёт");
    // The setting alone decides whether an open order may get a sum discount.
    if (status < 2) Btn_SkidSumm.Enabled(Form_Nacenka && Form_Nacenka->CB_EnabledSkidSumm.Checked());
    if (Form_Main->CB_RowHeight.Checked()) {
        std::int64_t h = 0;
        // Text that is not a number, zero and negative values are ignored, and the grid keeps the
        // row height it had.
        if (text::try_str_to_int(Form_Main->E_RowHeight.Text(), h) && h > 0)
            GridStrZakaz.RowHeight(static_cast<int>(h));
    }
    Caption("Заказ № " + OrderNumber());

    // A deferred payment needs an account to stand on, so without one the deferral and the
    // discounts switch are off and the account button is on. With an account it is the other way
    // round, and the switch shows the order's stored flag.
    if (!account) {
        BtnLS.Enabled(true);
        BtnOtlog.Enabled(false);
        CB_EnableSkidka.Checked(false);
        CB_EnableSkidka.Enabled(false);
    } else {
        BtnLS.Enabled(false);
        BtnOtlog.Enabled(status < 2);
        CB_EnableSkidka.Enabled(true);
        CB_EnableSkidka.Checked(z.FieldByName("FLAG_SKIDKA").AsInteger() == 1);
    }

    // This setting forbids printing the bill of an open order; a closed order can be printed
    // either way.
    const bool printOpenForbidden = Form_Main->RG_PrintClose.ItemIndex() == 1;
    if (status < 2) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{&Btn_Add, &Btn_Vibor, &Btn_Nacenka, &BtnDel, &Btn05,
                                                                  &BtnClose, &BtnPrintSection})
            c->Enabled(true);
        BtnPrint.Enabled(!printOpenForbidden);
        // The grid's colour tells the two cases apart: window colour for an order that can be
        // changed, button grey for a finished one.
        GridStrZakaz.Color(ui::clWindow);
    } else {
        for (ui::Control* c : std::initializer_list<ui::Control*>{&BtnLS, &Btn_Add, &Btn_Vibor, &Btn_Nacenka,
                                                                  &Btn_SkidSumm, &BtnDel, &Btn05, &BtnClose,
                                                                  &CB_EnableSkidka, &BtnPrintSection})
            c->Enabled(false);
        BtnPrint.Enabled(true);
        GridStrZakaz.Color(ui::clBtnFace);
    }

    // Opened from Form_Itogi, an order may be corrected even when it is finished, so deletion and
    // quantities are switched back on whatever the status. Closing, deferral and kitchen printing
    // stay off.
    if (ItogiShowing()) {
        db::Query& q = ReadStatement({"Select KOD from SPISOK_MENU WHERE KOD = :KM"},
                                     [&](db::Query& r) { r.ParamByName("KM").AsInt64(z.FieldByName("KOD_MENU").AsInt64()); });
        // New dishes and account changes need the order's menu. When its record is gone both are
        // switched off, and the user is told that quantities and deletions still work.
        const bool menuThere = !q.IsEmpty();
        q.Close();
        Btn_Add.Enabled(menuThere);
        BtnLS.Enabled(menuThere);
        if (!menuThere) ui::ShowMessage(kMenuGoneText);
        BtnDel.Enabled(true);
        Btn05.Enabled(true);
        BtnClose.Enabled(false);
        BtnOtlog.Enabled(false);
        BtnPrintSection.Enabled(false);
        BtnPrint.Enabled(!(status < 2 && printOpenForbidden));
        GridStrZakaz.Color(ui::clWindow);
    }
    // A close clears CanEdit before it calls this method, so the deferral button goes off with it.
    if (!CanEdit) BtnOtlog.Enabled(false);
    if (ItogiShowing()) BtnPrint.Enabled(true);

    MarkupPercent = static_cast<int>(z.FieldByName("PERCENT_NACENKA").AsInteger());
    if (MarkupPercent > 0) {
        Btn_Nacenka.Caption("Наценка " + std::to_string(MarkupPercent) + "%");
    } else {
        Btn_Nacenka.Caption("Наценка 0%");
    }
    const double sumDiscount = z.FieldByName("KASSA_SUMMA").AsFloat();
    // Rounds to whole units before the test: a stored 0.4 becomes 0 and shows the plain caption,
    // while 0.5 becomes 1 and is shown as a discount.
    if (std::llround(sumDiscount) > 0)
        Btn_SkidSumm.Caption("Скидка " + text::float_to_str(sumDiscount) + Form_Main->E_Rub.Text());
    else
        Btn_SkidSumm.Caption("Скидка суммой");

    // Status numbers run downwards in rights: a larger number means a user who may do less.
    // Whoever stands below the cashier cannot close an order.
    if (CurrentUserStatus > kStatusCashier) BtnClose.Enabled(false);

    // For an order just opened, still without lines, on the shift sheet, and for users below the
    // chief, the dish window opens at once. ShowModal holds this method here until that window
    // closes, so the totals are worked out afterwards, with the lines just added.
    if (FastFood() && ShiftSheetActive() && JustOpened && !HasRow(Lines()) && CurrentUserStatus > kStatusChief) {
        if (Form_Main->CB_FF2.Checked())
            Form_Prg2->ShowModal();
        else
            Form_Prg->ShowModal();
    }
    JustOpened = false;
    ShowSumma();

    // While Form_Prg2 is showing, these actions of the order window are off. BtnDel is among them,
    // which is why KeypadActive and QuantityButton also accept Form_Prg2 showing as permission.
    if (Prg2Showing())
        for (ui::Control* c : std::initializer_list<ui::Control*>{&BtnClose, &Btn_Vibor, &Btn_ScreenSaver, &BtnDel,
                                                                  &Btn_Sdacha})
            c->Enabled(false);

    // Decided after the blocks above, so it overrides what they set for this button. An order
    // without an account passes 0 as the account's key.
    Btn_Nacenka.Enabled(MarkupMayChange(status, MarkupPercent, account ? z.FieldByName("KOD_LS").AsInt64() : 0));

    // Orders of status 0 show where each line came from, and they cannot be added to, closed or
    // changed in quantity: the whole keypad panel is off with the buttons.
    if (ui::GridColumn* from = GridStrZakaz.Columns().ByField("NAME_PARTNER")) from->Visible(status == 0);
    if (status == 0)
        for (ui::Control* c : std::initializer_list<ui::Control*>{&Btn_Add, &BtnDel, &BtnClose, &BtnPrintSection,
                                                                  &Panel2})
            c->Enabled(false);

    // Nothing else in this method switches the change button on again after the Form_Prg2 block
    // has switched it off.
    if (ShiftSheetActive() && BtnClose.Enabled()) Btn_Sdacha.Enabled(true);
    if (PreOrderSheetActive()) BtnClose.Enabled(false);

    // BtnLSClick repeats this test and decides by it, not by the caption. The two must stay alike,
    // or the button would promise one action and carry out the other.
    const bool mayRelease =
        CurrentUserStatus <= kStatusAdmin || (CurrentUserStatus == kStatusChief && Form_Main->CB_ClearLS.Checked());
    if (mayRelease && status < 2) {
        if (!account) {
            BtnLS.Caption("На лицевой счёт");
            BtnLS.Enabled(true);
            BtnOtlog.Enabled(false);
            CB_EnableSkidka.Checked(false);
            CB_EnableSkidka.Enabled(false);
        } else {
            // The same button now releases the account; its caption is the visible sign of that.
            BtnLS.Caption("Отмена Л/счёта");
            BtnLS.Enabled(true);
        }
    }
}

void TForm_Zakaz::GridStrZakazGetCellParams(ui::Object&, ui::CellParams& P) {
    // The grid can ask for a cell with no data row behind it, or while the lines are closed for a
    // reload.
    if (P.Row < 0 || !Lines().Active()) return;
    // Reads the value of the row being painted without moving the dataset. Moving the cursor from
    // a paint would change the current line under the user.
    if (Lines().FieldByName("PRINT_SECTION").AsIntegerAt(P.Row) > 0) P.Background = ui::clBtnFace;
}

// ------------------------------------------------------------------ keys and keypad

void TForm_Zakaz::EditKolvo(ui::Object&, int& Key, ui::ShiftState) {
    // Without the right to edit, a current line or an order no key is handled, so in an order
    // still without lines even Insert and Esc do nothing through this handler.
    if (!CanEdit || !HasRow(Lines()) || !HasRow(Order())) return;
    // An open order takes keys in any case, a finished one only while Form_Itogi is showing, which
    // matches the buttons FormShow switches on.
    if (!(OrderStatus() < 2 || ItogiShowing())) return;
    // These are Windows virtual key codes, which name a key and not a character, so the comma or
    // point has several codes depending on layout and numeric pad.
    const int k = Key;
    if (const int d = KeyDigit(k); d >= 0) {
        KeyClick(*Digits()[d]);
        // Focus moves to a button that hands its keys to this same handler, so the next digit is
        // caught as well.
        Focus(Btn_OKS);
    } else if (k == 13) {
        KeyClick(Btn_OKS);
        Focus(GridStrZakaz);
    } else if (k == 8) {
        KeyClick(Btn_Back);
        Focus(Btn_OKS);
    } else if (k == 110 || k == 190 || k == 191 || k == 188) {
        KeyClick(Btn_Koma);
        Focus(Btn_OKS);
    } else if (k == 107 && !E_Klava.Text().empty()) {
        KeyClick(BtnAddPorc);
        Focus(GridStrZakaz);
    } else if (k == 107 || k == 109) {
        QuantityDialog(k == 107);
    } else if (k == 45) {
        // A typed number is taken as a dish code and added straight away; with an empty entry
        // Insert opens the dish-choice window.
        if (!E_Klava.Text().empty())
            KeyClick(Btn_Kod);
        else
            KeyClick(Btn_Add);
    } else if (k == 46) {
        KeyClick(BtnDel);
    } else if (k == 27) {
        KeyClick(BtnExit);
    }
}

void TForm_Zakaz::QuantityDialog(bool plus) {
    // The change may reload the lines and lose the current row, so the key is kept to find the
    // line again.
    const std::int64_t line = Lines().FieldByName("KOD").AsInt64();
    OpenLimitRecord();
    double kolvo = Lines().FieldByName("KOLVO").AsFloat();
    // Minus stops before zero, which the line writer would take as a deletion: 3 becomes 2 and 1.5
    // becomes 0.5, but 1 and 0.5 stay as they are.
    if (plus)
        kolvo += 1;
    else if (kolvo > 1)
        kolvo -= 1;
    Form_Kolvo->E_Name.Text(Lines().FieldByName("NAME_BLUDO").AsString());
    Form_Kolvo->E_Kolvo.Text(Money(kolvo));
    // ApplyKolvo reads the quantity from this dialog's field and the limit from its dataset, so
    // both are filled before and the dataset is closed after.
    if (Form_Kolvo->ShowModal() == ui::mrOk) Form_Vibor->ApplyKolvo();
    Form_Kolvo->QReadLimit.Close();
    ShowSumma();
    // Done after ShowSumma so that the line the user was on ends up current; the lines may be
    // closed by now, hence the test.
    if (Lines().Active()) Lines().Locate("KOD", db::Value(static_cast<long long>(line)));
    Focus(GridStrZakaz);
}

orders::DigitKeys TForm_Zakaz::Digits() {
    // The position in the list is the digit itself: EditKolvo picks the button with Digits()[d],
    // so zero must stay first and the order must not change.
    return {&Btn_Zero, &Btn_One, &Btn_Two, &Btn_Three, &Btn_Four, &Btn_Five, &Btn_Six, &Btn_Seven, &Btn_Eight, &Btn_Nine};
}

bool TForm_Zakaz::KeypadActive(bool forBack) const {
    // On the accounts sheet orders are only looked at, so the keypad is off whatever the buttons
    // say.
    if (AccountsSheetActive()) return false;
    // BtnDel's state stands for "lines may be changed" as FormShow decided it. With Form_Prg2
    // showing BtnDel is off, yet digits are still taken; the back key is not, and clears the entry
    // instead.
    return BtnDel.Enabled() || (!forBack && Prg2Showing());
}

// The temporary works on the field and the flag together, so the text and the mark for a typed
// separator are reset as one.
void TForm_Zakaz::ClearEntry() { NumberEntry{E_Klava, DecimalTyped}.Clear(); }

void TForm_Zakaz::Btn_OneClick(ui::Object& Sender) {
    if (!KeypadActive()) return ClearEntry();
    // The cast to a reference throws if the sender is not a control, so this handler belongs on
    // buttons that carry their digit in Tag.
    NumberEntry{E_Klava, DecimalTyped}.Digit(static_cast<int>(dynamic_cast<ui::Control&>(Sender).Tag()));
    Focus(Btn_OKS);
}

void TForm_Zakaz::Btn_KomaClick(ui::Object&) {
    if (!KeypadActive()) return ClearEntry();
    NumberEntry{E_Klava, DecimalTyped}.Separator();
    Focus(Btn_OKS);
}

void TForm_Zakaz::Btn_BackClick(ui::Object&) {
    if (!KeypadActive(true)) return ClearEntry();
    NumberEntry{E_Klava, DecimalTyped}.Back();
}

void TForm_Zakaz::Btn05Click(ui::Object&) { QuantityButton(0); }
void TForm_Zakaz::Btn_OKSClick(ui::Object&) { QuantityButton(1); }
void TForm_Zakaz::BtnAddPorcClick(ui::Object&) { QuantityButton(2); }

// Serves three buttons: kind 0 adds half a portion, 1 sets the typed quantity, 2 adds the typed
// quantity to the line. The new value reaches ApplyKolvo through the quantity dialog's field,
// though the dialog itself is not shown.
void TForm_Zakaz::QuantityButton(int kind) {
    if (CheckZakazStatus()) return;
    // The half-portion key is refused on the accounts sheet by its own test, because it needs no
    // typed number and does not pass through the keypad's checks.
    const bool allowed = HasRow(Lines()) && (BtnDel.Enabled() || Prg2Showing()) && (kind != 0 || !AccountsSheetActive());
    if (!allowed) return ClearEntry();
    // A line the kitchen has printed keeps its quantity, so that the ticket and the order agree.
    // The change goes to a copy of the line, and the rest of the method works on that copy.
    if (PrintedLine()) {
        if (!Confirm(kPrintedLineText, "Изменение количества")) return ClearEntry();
        // The reload moves the lines cursor, which clears the entry; the typed
        // number belongs to the copy.
        const std::string typed = E_Klava.Text();
        const bool sep = DecimalTyped;
        if (!AddZakazStr(Lines())) return ClearEntry();
        // The lines are sorted by key, so after the reload the newly added copy is the last row
        // and becomes the current one.
        Reopen(Lines());
        Lines().Last();
        E_Klava.Text(typed);
        DecimalTyped = sep;
    }
    const std::string typed = E_Klava.Text();
    if (kind != 0 && typed.empty()) return;
    double n = 0;
    // Text that cannot be read as a number is dropped and the line stays unchanged.
    if (kind != 0 && !text::try_str_to_float(typed, n)) return ClearEntry();
    const double kolvo = Lines().FieldByName("KOLVO").AsFloat();
    // For a line of 1.5 with 3 typed, the three kinds give 2, 3 and 4.5. The second passes on the
    // text as typed, without a conversion there and back.
    std::string value;
    if (kind == 0)
        value = text::float_to_str(kolvo + 0.5);
    else if (kind == 1)
        value = typed;
    else
        value = text::float_to_str(n + kolvo);
    Form_Kolvo->E_Kolvo.Text(value);
    // Opened here and not earlier, because a printed line may have been replaced by its copy as
    // the current line above.
    OpenLimitRecord();
    const bool done = Form_Vibor->ApplyKolvo();
    ClearEntry();
    if (done) {
        ShowSumma();
        // After a typed quantity the cursor goes one line down, so quantities can be entered one
        // after another; on the last line it stays. The half-portion key stays put and can be
        // pressed repeatedly.
        if (kind != 0 && Lines().Active() && Lines().RecNo() < Lines().RecordCount()) {
            Lines().Next();
            ClearEntry();
        }
    }
    Form_Kolvo->QReadLimit.Close();
    Focus(GridStrZakaz);
}

void TForm_Zakaz::Btn_KodClick(ui::Object&) {
    const std::string code = E_Klava.Text();
    if (code.empty()) return;
    // The dish is looked up in Form_Vibor's own dataset, because the line writer takes the dish
    // from the current row of the query it is given.
    db::Query& q = Form_Vibor->QStr;
    q.Close();
    q.SetTransaction(Form_Base->TransactionRead);
    q.SQL = {"Select MENU_STR.*, MENU_GROUP.NAME_PARTNER_MEROV_PROGRAM from MENU_STR",
             "JOIN MENU_GROUP ON MENU_GROUP.KOD = MENU_STR.KOD_MENU_GROUP",
             "WHERE MENU_GROUP.KOD_SPISOK_MENU = :KSM AND MENU_STR.S_KOD = :SK AND MENU_STR.STATUS > '0'"};
    // Without an open shift no menu is in force and no dish is found.
    db::Query& shift = Form_Base->QSmenaOpen;
    // The menu comes from the open shift here, while Btn_AddClick takes the one stored with the
    // order.
    q.ParamByName("KSM").AsInt64(HasRow(shift) ? shift.FieldByName("KOD_MENU").AsInt64() : 0);
    // Compared as text, so leading zeros count: "07" and "7" are different codes.
    q.ParamByName("SK").AsString(code);
    q.Open();
    ClearEntry();
    if (q.IsEmpty()) {
        ui::ShowMessage(kNoDishText);
        return;
    }
    q.First();
    // Key 0 asks the line writer for a new line, here with one portion; the writer puts the new
    // line's key back into this variable.
    std::int64_t line = 0;
    Form_Vibor->SetZakazStr(q, line, 1.0);
    ShowSumma();
}

// ------------------------------------------------------------------ other buttons

void TForm_Zakaz::Btn_AddClick(ui::Object&) {
    if (CheckZakazStatus() || !CanEdit) return;
    db::Query& g = Form_Vibor->QGroup;
    g.Close();
    g.SetTransaction(Form_Base->TransactionRead);
    g.SQL = {"Select * from MENU_GROUP WHERE KOD_SPISOK_MENU = :KSM AND STATUS > '0' ORDER BY "
             "KOD_PARTNER_MEROV_PROGRAM, MY_SORT"};
    // The groups offered are those of the menu the order was created with, even if the shift now
    // uses another.
    g.ParamByName("KSM").AsInt64(Order().FieldByName("KOD_MENU").AsInt64());
    g.Open();
    // Loads the dishes of the current group, so the groups have to be open before it.
    Form_Vibor->OpenDishes();
    Form_Vibor->ShowModal();
    ShowSumma();
    // The splash button of an inner window leaves this flag set. Clicking this window's own splash
    // button closes it too, so the windows close one after another.
    if (ReturnToSplash) Btn_ScreenSaver.Click();
}

void TForm_Zakaz::BtnDelClick(ui::Object&) {
    if (CheckZakazStatus()) return;
    // Deletion lives in Form_Vibor; clicking its button runs the same path as in the dish-choice
    // window without showing that window.
    if (HasRow(Lines()) && CanEdit) Form_Vibor->BtnDelete.Click();
}

void TForm_Zakaz::Btn_ViborClick(ui::Object&) {
    if (!CanEdit || CheckZakazStatus()) return;
    if (FastFood() && Form_Main->CB_FF2.Checked()) {
        // Form_Prg2 is told that an order is open before it is shown, because its buttons are set
        // from that mark.
        Form_Prg2->OrderOpen = true;
        Form_Prg2->UpdateOrderButtons();
        Form_Prg2->ShowModal();
        Form_Prg2->Btn_Open.Enabled(true);
        Form_Prg2->Btn_Percent.Enabled(true);
    } else {
        Form_Prg->ShowModal();
    }
    ShowSumma();
    if (ReturnToSplash) Btn_ScreenSaver.Click();
}

void TForm_Zakaz::BtnPrintSectionClick(ui::Object&) {
    if (!CanEdit || CheckZakazStatus()) return;
    // The sections are prepared before the window opens, since ShowModal does not return until it
    // is closed.
    Form_Section->PrepareSections();
    Form_Section->ShowModal();
}

void TForm_Zakaz::BitBtn1Click(ui::Object&) {
    if (CanEdit) Form_Time->ShowModal();
}

void TForm_Zakaz::Btn_SdachaClick(ui::Object&) {
    double total = 0;
    // The total is read back from the label, which therefore must hold a plain number. Unreadable
    // text, a zero total and the accounts sheet open no change window.
    if (!text::try_str_to_float(L_Itog.Caption(), total) || total == 0 || AccountsSheetActive()) return;
    // Its close is this window's close: offered for an open order, and only
    // to whom this window offers that close.
    Form_Sdacha->Prepare(total, OrderStatus() <= 1 && BtnClose.Enabled());
    Form_Sdacha->ShowModal();
}

// Closing is done by the button's modal result; the flag tells the windows behind this one to
// close as well.
void TForm_Zakaz::Btn_ScreenSaverClick(ui::Object&) { ReturnToSplash = true; }

// ------------------------------------------------------------------ closing and deferral

void TForm_Zakaz::BtnCloseClick(ui::Object&) {
    // A routine action: its statements are kept for the attachment.
    const db::KeptStatementsScope keep(Form_Base->MyDB);
    // CheckZakazStatus may hand back the amount to pay that it has just read. When it does not,
    // the amount is read separately below, so the test for a negative sum never rests on the
    // window's labels.
    std::optional<double> checked;
    if (!CanEdit || CheckZakazStatus(&checked)) return;
    const std::int64_t kod = OrderKod();
    {
        double kassa = checked.value_or(0);
        if (!checked) {
            db::Query& q = ReadStatement({"SELECT KASSA FROM ZAKAZ WHERE KOD = :K"},
                                         [&](db::Query& r) { r.ParamByName("K").AsInt64(kod); });
            kassa = q.IsEmpty() ? 0 : q.FieldByName("KASSA").AsFloat();
            q.Close();
        }
        // A sum discount can exceed the order: 300 with 500 taken off leaves -200, which cannot be
        // received, so the close stops before anything is written.
        if (kassa < 0) {
            ui::ShowMessage("Сумма заказа отрицательная, уменьшите или удалите скидку суммой !!!");
            return;
        }
    }
    // Fast-food mode skips the question; other orders are closed only after a yes.
    if (!FastFood() && !Confirm("После закрытия заказа корректировки в нём будут недоступны. Продолжить?", kCloseCaption))
        return;
    if (!HasRow(Form_Base->QSmenaOpen)) {
        ui::ShowMessage(kNoShiftText);
        return;
    }
    bool sold = false;
    try {
        // Written before the order is claimed, so a failure here leaves the order open and the
        // database untouched.
        sold = WritePrtZakaz(kod, L_Itog.Caption());
    } catch (const std::exception& e) {
        ui::ShowMessage(e);
        return;
    }
    const bool fiscal = Form_MyPrint->RG_FR.ItemIndex() > 0;
    const int printMode = Form_VariantsPrint->RG_KS.ItemIndex();
    // Print mode 0 registers the receipt on this workstation, modes 1 and 2 leave it to the print
    // server. An order with nothing sold gets neither.
    const bool localReceipt = fiscal && printMode == 0 && sold;
    // The receipt job is queued by the close's own unit, so that only the
    // close that wins the order gets one: a close lost to another
    // workstation leaves no job behind for an order receipted elsewhere.
    const bool queuedReceipt = fiscal && (printMode == 1 || printMode == 2) && sold;
    // One unit: the order claimed (its row locked, still open), the audit
    // line, the receipt while that is uncommitted, then the close itself with
    // the shift's row (which every workstation's closes share, so it is taken
    // last) and the commit. A close that loses the order to another
    // workstation prints nothing; a unit that runs again after its receipt
    // does not print again. A receipt on this workstation's register is
    // announced first by the order's mark (core/ReceiptClose.h).
    const std::string logText = "Закрыт заказ № " + OrderNumber() + WaiterAndAccount(", Л/Сч ") + ", Сумма: " +
                                L_Summa.Caption() + ", Скидка: " + L_Skidka.Caption() + ", Касса: " + L_Itog.Caption();
    // Read from the list row before the unit starts, so the steps inside work with a fixed key.
    const std::int64_t shift = Order().FieldByName("KOD_SMENA").AsInt64();
    // Lives outside the unit because the steps share it: the claim step fills it, the receipt step
    // takes the sums from it, and its result is examined after the unit.
    Claim claim;
    core::fiscal::ReceiptCloseResult done;
    try {
        Form_Base->QWrite1.Close();
        done = core::fiscal::CloseWithReceipt(
            Form_Base->TransactionWrite, Form_Base->QWrite1, kod, CurrentUserKod, localReceipt,
            {.claim = [&](bool& ownMark) {
                 // The second argument says that a receipt will be printed here. A mark found on
                 // the claimed order is reported through ownMark.
                 claim = ClaimOpenOrder(kod, localReceipt);
                 ownMark = claim && claim.order.mark.has_value();
                 return bool(claim);
             },
             .marking = {},
             .claimed = [&] { core::writer::AppendLog(Form_Main->Writer, kOrderArea, logText); },
             .receipt = [&](std::string& failure) {
                 // The receipt uses the sums read with the claim, not the window's labels, so it
                 // matches the order as it was locked.
                 return printing::receipt::RegisterReceipt(kod, printing::receipt::ReceiptVariant::OrderClose, failure,
                                                           claim.order.sums);
             },
             .close = [&] {
                 if (queuedReceipt) InsertJob(20, kod);
                 LockShiftRowAndCloseZakaz(shift, kod, 3, 0);
                 // Noted inside the unit, ahead of the commit, while SendAtClose below acts once
                 // the close is committed.
                 printing::kitchen::OweAtClose(Form_Base->QWrite1, kod);
                 Form_Base->TransactionWrite.Commit();
                 return true;
             }});
    } catch (const core::writer::Busy& e) {
        ui::ShowMessage(e);
        return;
    }
    // A failed receipt ends here: its message is shown, and none of the steps after a close, such
    // as kitchen tickets and list refresh, are run.
    if (done.result == core::fiscal::ReceiptCloseResult::Failed) {
        ui::ShowMessage(done.failure);
        return;
    }
    // Carried over into the claim so that ClaimHeld below deals with this case along with the
    // others.
    if (done.result == core::fiscal::ReceiptCloseResult::Unmarked) claim.result = Claim::Unmarked;
    // Closed meanwhile (perhaps by an earlier life of this close): a note of
    // its receipt is no longer needed.
    if (claim.result == Claim::Gone) core::fiscal::Confirmed(kod);
    // Past this point the order is known to be closed by this window; everything below is
    // follow-up that must not run for a lost order.
    if (!ClaimHeld(claim)) return;
    if (localReceipt) core::fiscal::Confirmed(kod);
    // The kitchen tickets and labels only once the order is paid and closed:
    // a close that fails has printed nothing that the next close prints again.
    printing::kitchen::SendAtClose(kod);
    if (Form_Section->CB_AutoPrintLabel.Checked() && printing::StartLabelThread(kod)) Pause(150);
    if (queuedReceipt) PrintNotice();
    if (Form_VariantsPrint->CB_AutoPrint.Checked()) BtnPrintClick(*this);
    // Comes before FormShow, which reads the status from the order's list row; with the old row
    // the window would still offer an open order's buttons.
    ReloadShiftLists(kod);
    // Cleared before FormShow so that the deferral button is switched off there too.
    CanEdit = false;
    FormShow(*this);
    if (FastFood()) BtnExit.Click();
    Form_Prg2->Panel999.Caption("");
}

void TForm_Zakaz::BtnOtlogClick(ui::Object&) {
    // A routine action: its statements are kept for the attachment.
    const db::KeptStatementsScope keep(Form_Base->MyDB);
    if (!CanEdit || CheckZakazStatus()) return;
    if (!Confirm("После закрытия заказа на отложеный платёж корректировки в нём будут недоступны. Продолжить?",
                 kCloseCaption))
        return;
    const std::int64_t kod = OrderKod();
    const std::string logText = "Отложенный платёж заказа № " + OrderNumber() + WaiterAndAccount(", Л/Сч ") +
                                ", Сумма: " + L_Summa.Caption() + ", Скидка: " + L_Skidka.Caption() +
                                ", Касса: " + L_Itog.Caption();
    const std::int64_t shift = Order().FieldByName("KOD_SMENA").AsInt64();
    Claim claim;
    // The deferral follows the close without a receipt: claim, finish the order with 2 in place of
    // 3, audit line, all in one unit.
    WriteUnit([&] {
        claim = ClaimOpenOrder(kod);
        // If another workstation finished the order first, nothing is written; ClaimHeld then ends
        // the method after the unit.
        if (!claim) return;
        LockShiftRowAndCloseZakaz(shift, kod, 2, 0);
        Form_Main->WriteLog(kOrderArea, logText);
    });
    if (!ClaimHeld(claim)) return;
    ReloadShiftLists(kod);
    FormShow(*this);
    // Started from Form_Prg2, the deferral also empties that window and marks it as having no
    // order, then closes this one, so that the next order starts clean.
    if (Prg2Showing()) {
        Form_Prg2->Panel999.Caption("");
        Form_Prg2->Panel999.Color(ui::clBtnFace);
        Form_Prg2->PageControl1.Enabled(false);
        Form_Prg2->ClearCounts();
        Form_Prg2->OrderOpen = false;
        Form_Prg2->UpdateOrderButtons();
        BtnExit.Click();
    }
}

// Corrections made from Form_Itogi change past totals, so leaving the window recomputes the order
// and its shift there. In other cases closing just ends the right to edit.
void TForm_Zakaz::FormClose(ui::Object&, ui::CloseAction&) {
    CanEdit = false;
    if (!ItogiShowing()) return;
    db::Query& zi = Form_Itogi->QZakazI;
    db::Query& si = Form_Itogi->QSmenaI;
    if (!HasRow(zi)) return;
    // The keys are kept because the lists are opened again below and lose their place.
    const std::int64_t order = zi.FieldByName("KOD").AsInt64();
    const std::int64_t orderShift = zi.FieldByName("KOD_SMENA").AsInt64();
    const std::int64_t shift = HasRow(si) ? si.FieldByName("KOD").AsInt64() : 0;
    WriteUnit([&] {
        // The shift's row is locked before the recomputation, since other workstations may be
        // changing the same totals.
        LockShiftRow(orderShift);
        db::StoredProc& p = Form_Base->MyStoredProc;
        p.StoredProcName = "UPDATE_ZAKAZ";
        p.ParamByName("KOD_ZAKAZA").AsInt64(order);
        p.ParamByName("KOD_SMENA").AsInt64(orderShift);
        p.ExecProc();
    });
    ReopenAt(si, shift);
    // Runs the timer's handler directly, so the order list is reloaded now and not at the next
    // tick; the order can then be located in it.
    if (Form_Itogi->Timer_Open_Zakaz.OnTimer) Form_Itogi->Timer_Open_Zakaz.OnTimer(Form_Itogi->Timer_Open_Zakaz);
    if (zi.Active()) zi.Locate("KOD", db::Value(static_cast<long long>(order)));
    Reopen(Form_Base->QSmena);
}

void TForm_Zakaz::BtnPrintClick(ui::Object&) {
    if (!HasRow(Order())) return;
    const std::int64_t kod = OrderKod();
    const int printMode = Form_VariantsPrint->RG_KS.ItemIndex();
    // In these two modes the print server prints the bill, so only a job is queued and nothing is
    // read again here.
    if (printMode == 1 || printMode == 2) {
        QueueJob(10, kod);
        return;
    }
    if (ShiftSheetActive() || PreOrderSheetActive()) {
        // The order is read again so that the bill shows changes made on other workstations. If
        // its row is gone, the user is told, OrderGone is set and the window closes.
        if (!ReopenAt(Order(), kod)) {
            ui::ShowMessage("Заказ удалён другим пользователем. Окно редактирование заказа будет закрыто.");
            OrderGone = 1;
            BtnExit.Click();
            return;
        }
        Reopen(Lines());
        // The order may have been finished elsewhere in the meantime; the buttons are then brought
        // in line with its new status.
        if (OrderStatus() > 1) FormShow(*this);
        // The serial printer prints as many copies as the setting's first digit says.
        const std::string copies = Form_Main->E_NumberCopy.Text();
        // One digit is used: "3" and "3 x" give 3, "12" gives 1, and an empty text or one starting
        // with another character gives 0.
        printing::PrintBillHere(Order(), !copies.empty() && copies[0] >= '0' && copies[0] <= '9' ? copies[0] - '0' : 0);
    } else if (Form_Main->PageControl1.ActivePage() == &Form_Main->Sheet_LS) {
        printing::PrintBillHere(Order(), 1);
    } else if (ItogiShowing()) {
        // Orders opened from Form_Itogi are printed from that window's own order list.
        printing::PrintBillHere(Form_Itogi->QZakazI, 1);
    }
}

// ------------------------------------------------------------------ markups, discounts and account

std::string TForm_Zakaz::MarkupRefusal(int status, int markupPercent, std::int64_t accountKod) {
    // The result is the text to show the user, and an empty string means the markup may be
    // changed. The tests go from the order's status through the account to the user's rights, and
    // the first that applies gives the reason.
    if (status >= 2) return "Заказ закрыт: наценка в нём не меняется.";
    if (accountKod > 0) {
        QLS_NAC.Close();
        QLS_NAC.SetTransaction(Form_Base->TransactionRead);
        QLS_NAC.ParamByName("K").AsInt64(accountKod);
        QLS_NAC.Open();
        // An account marked "Y" brings its own markup, so the order's markup is fixed whoever the
        // user is. An account that is not found imposes nothing.
        const bool imposed = !QLS_NAC.IsEmpty() && QLS_NAC.FieldByName("USE_NAC").AsString() == "Y";
        QLS_NAC.Close();
        if (imposed) return "Заказ на лицевом счёте со своей наценкой: наценка заказа не меняется.";
    }
    // A cashier or a staff member cannot change or remove a markup once set.
    if (markupPercent > 0 && CurrentUserStatus > kStatusChief)
        return "Наценка заказа уже установлена: изменить её может только начальник смены или администратор.";
    return {};
}

std::string TForm_Zakaz::MarkupRefusal(std::int64_t orderKod) {
    // Reads the order from the database by key and not from the list row, which may be out of
    // date, and uses a local query so that no shared dataset moves.
    db::Query q(Form_Base->MyDB, Form_Base->TransactionRead);
    q.SQL = {"SELECT STATUS, PERCENT_NACENKA, KOD_LS FROM ZAKAZ WHERE KOD = :K"};
    q.ParamByName("K").AsInt64(orderKod);
    q.Open();
    // A missing or finished order also gives an empty string, so a caller must not take that as
    // proof that the order is open.
    if (q.IsEmpty() || q.FieldByName("STATUS").AsInteger() >= 2) return {};
    const int status = static_cast<int>(q.FieldByName("STATUS").AsInteger());
    const int percent = static_cast<int>(q.FieldByName("PERCENT_NACENKA").AsInteger());
    // An order without an account has a null key, passed on as 0, which the other overload treats
    // as no account.
    const std::int64_t account = q.FieldByName("KOD_LS").IsNull() ? 0 : q.FieldByName("KOD_LS").AsInt64();
    q.Close();
    return MarkupRefusal(status, percent, account);
}

void TForm_Zakaz::Btn_NacenkaClick(ui::Object&) { ChooseMoney(true); }
void TForm_Zakaz::Btn_SkidSummClick(ui::Object&) { ChooseMoney(false); }

// Serves both buttons through one dialog: its first page with markups or its second with sum
// discounts. The dialog is set up for choosing only, with its add and delete buttons for the page
// switched off.
void TForm_Zakaz::ChooseMoney(bool markup) {
    if (!CanEdit || CheckZakazStatus()) return;
    TForm_Nacenka& n = *Form_Nacenka;
    n.CB_EnabledSkidSumm.Visible(false);
    if (markup) {
        n.Btn_Add.Enabled(false);
        n.Btn_Del.Enabled(false);
        n.Btn_Cancel.Enabled(true);
        n.BtnCancelSkid.Enabled(true);
    } else {
        n.BtnAddSkid.Enabled(false);
        n.BtnDelSkid.Enabled(false);
        n.BtnCancelSkid.Enabled(true);
    }
    ui::TabSheet& page = markup ? n.TabSheet1 : n.TabSheet2;
    n.TabSheet1.TabVisible(markup);
    n.TabSheet2.TabVisible(!markup);
    n.PageControl1.ActivePage(&page);
    const int result = n.ShowModal();
    db::Query& table = markup ? n.Q : n.Q1;
    // Without a confirmed choice on an existing row nothing is written; the dialog's table is
    // closed on both paths.
    if (result != ui::mrOk || !HasRow(table)) {
        table.Close();
        return;
    }
    // The values are copied because the table is closed before the write begins.
    const std::string name = table.FieldByName("STRING_PARAM").AsString();
    const std::int64_t value = table.FieldByName("INTEGER_PARAM").AsInt64();
    const std::string amount = std::to_string(value);
    if (markup) Form_Prg2->Btn_Percent.Caption(value > 0 ? amount + " %" : "%");

    const std::string rub = Form_Main->E_Rub.Text();
    const std::string logText = "Заказ № " + OrderNumber() +
                                (markup ? ". Добавлена наценка << " + name + " >> " + amount + "%"
                                        : ". Добавлена скидка суммой << " + name + " >> " + amount + rub);
    table.Close();
    const std::int64_t kod = OrderKod();
    // The order may have been closed elsewhere while the dialog was open.
    if (!WriteOrderUnit(kod, [&] {
            // A markup is stored as a percentage with its name, a discount as a sum without one,
            // so the parameters set below have to match the statement chosen here.
            db::Query& w =
                markup ? WriteStatement({"UPDATE ZAKAZ SET PERCENT_NACENKA = :PN, NAME_NACENKA = :NN WHERE KOD = :K"})
                       : WriteStatement({"UPDATE ZAKAZ SET KASSA_SUMMA = :KS WHERE KOD = :K"});
            if (markup) {
                w.ParamByName("PN").AsInteger(value);
                w.ParamByName("NN").AsString(name);
            } else {
                w.ParamByName("KS").AsFloat(static_cast<double>(value));
            }
            w.ParamByName("K").AsInt64(kod);
            w.ExecSQL();
            w.Close();
            Form_Main->WriteLog(kOrderArea, logText);
        }))
        return;
    // Both casts lead to the common base class, so the code below can treat either button alike.
    ui::Button& button = markup ? static_cast<ui::Button&>(Btn_Nacenka) : static_cast<ui::Button&>(Btn_SkidSumm);
    if (value > 0) {
        button.Caption(markup ? "Наценка " + amount + "%" : "Скидка " + amount + rub);
        // A value once set locks the button for users below the chief, in line with the rule in
        // MarkupRefusal; choosing 0 leaves it available.
        if (CurrentUserStatus > kStatusChief) button.Enabled(false);
    } else {
        button.Caption(markup ? "Наценка 0%" : "Скидка суммой");
    }
    if (markup) MarkupPercent = static_cast<int>(value);
    Reopen(Lines());
    ShowSumma();
}

void TForm_Zakaz::CB_EnableSkidkaMouseUp(ui::Object&, ui::MouseButton, ui::ShiftState, int, int) { EnDisSkidka(); }

void TForm_Zakaz::EnDisSkidka() {
    if (!CanEdit) return;
    // The box's state is what gets stored: 1 for on, 0 for off. The procedure and its audit line
    // are written in one unit, so the log has no entry for a change that was not made.
    const bool on = CB_EnableSkidka.Checked();
    const std::int64_t kod = OrderKod();
    const std::string logText = "Заказ № " + OrderNumber() + ", Обслуживает: " + Str(Order(), "FIO") + ", Л/Сч " +
                                Str(Order(), "FIO1") + ", Параметр \"Скидки разрешены\" " + (on ? "Включен" : "ВЫключен");
    if (!WriteOrderUnit(kod, [&] {
            db::StoredProc& p = Form_Base->MyStoredProc;
            p.StoredProcName = "EN_DIS_SKIDKA";
            p.ParamByName("KOD_ZAKAZA").AsInt64(kod);
            p.ParamByName("ENABLE_DISABLE").AsInteger(on ? 1 : 0);
            p.ExecProc();
            Form_Main->WriteLog(kOrderArea, logText);
        }))
        return;
    // The lines are read again before the totals, which would otherwise be shown beside the old
    // discounts.
    Reopen(Lines());
    ShowSumma();
}

void TForm_Zakaz::BtnLSClick(ui::Object&) {
    if (!CanEdit) return;
    // The same right as in FormShow. With it, an open order and an account present, the button
    // releases the account; otherwise the click goes on to attaching one.
    const bool mayRelease =
        CurrentUserStatus <= kStatusAdmin || (CurrentUserStatus == kStatusChief && Form_Main->CB_ClearLS.Checked());
    if (mayRelease && OrderStatus() < 2 && OrderHasAccount()) {
        if (!Confirm("Вы действительно желаете отключить заказ от лицевого счёта ?", "Лицевой счёт")) return;
        const std::int64_t kod = OrderKod();
        // Taken before the write: once the account is detached and the row reloaded, the holder's
        // name is no longer there for the audit line.
        const std::string holder = Str(Order(), "FIO1");
        const std::string logText = "Заказ N:" + OrderNumber() + " освобождён от Л/Счёта \"" + holder + "\"";
        const std::int64_t shift = Form_Base->QSmenaOpen.FieldByName("KOD").AsInt64();
        if (!WriteOrderUnit(kod, [&] {
                // The account's discount is taken off the lines and off the order in the same
                // unit, so the two cannot disagree. The sum discount in KASSA_SUMMA is dropped
                // along with it.
                db::Query& l =
                    WriteStatement({"UPDATE ZAKAZ_STR SET PERCENT = 0, ENABLE_PERCENT = 0 WHERE KOD_ZAKAZ = :KZ"});
                l.ParamByName("KZ").AsInt64(kod);
                l.ExecSQL();
                db::Query& o = WriteStatement({"UPDATE ZAKAZ SET KOD_LS = NULL, TIP_LS = 0, PERCENT = 0, "
                                               "FLAG_SKIDKA = 0, KASSA_SUMMA = 0 WHERE KOD = :K"});
                o.ParamByName("K").AsInt64(kod);
                o.ExecSQL();
                o.Close();
                // The shift's totals change: behind its row, as every recomputation.
                LockShiftRow(shift);
                db::StoredProc& p = Form_Base->MyStoredProc;
                // Runs after both updates, so the shift's totals are computed from the order
                // without its discounts.
                p.StoredProcName = "UPDATE_ACTIVE_SMENA";
                p.ParamByName("KOD_SMENA").AsInt64(shift);
                p.ExecProc();
                Form_Main->WriteLog(kOrderArea, logText);
            }))
            return;
        // The order's row comes first, because FormShow takes the account and the status from it;
        // the lines follow so that the totals fit.
        ReopenAt(Order(), kod);
        ReloadLines(kod);
        FormShow(*this);
        return;
    }
    // With this setting on, attaching an order to an account is kept to the chief and those above.
    if (CurrentUserStatus > kStatusChief && Form_Main->CB_ZakazNaLS.Checked()) {
        ui::ShowMessage("Прикрепить заказ к лицевому счёту разрешается пользователю со статусом \"Начальник смены\" "
                        "или \"Администратор\" !");
        return;
    }
    // The attaching path checks the order's state before its dialog opens; the releasing path
    // above relies on WriteOrderUnit for that.
    if (CheckZakazStatus()) return;
    Form_ToLS->ShowModal();
}
