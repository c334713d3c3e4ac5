/*
 * Attaches the current order of Form_Base->QZakaz to a personal account and works out the discount
 * it brings. The account comes either from the list in QLS or from a card, whose code arrives
 * through the hidden-width Edit3 or from the scan router. Both ways meet in AttachToLS, which
 * needs an open query standing on the account's row, and end with a click on BitBtn1 that closes
 * the window with mrOk. Form_Zakaz and the order queries must be ready beforehand, as they are
 * read for the log and refreshed after the write.
 */
#include "accounts/Unit_ToLS.h"

#include "accounts/Unit_LS.h"
#include "accounts/AccountSearch.h"
#include "core/Amounts.h"
#include "core/Globals.h"
#include "core/Record.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/datetime.h"
#include "platform/text/format.h"
#include "scanner_link/ScanRoutes.h"
#include "scanner_link/Unit_ComOrKey.h"
#include "scanner_link/Unit_Scan.h"

TForm_ToLS* Form_ToLS = nullptr;

namespace {


constexpr const char* kLogArea = "Л/Сч";
// The RG_Interface index at which a reader types its code into Edit3 like a keyboard.
constexpr int kKeyboardWedge = 1;

}  // namespace

TForm_ToLS::TForm_ToLS() : ui::Form("Form_ToLS") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Прикрепить заказ к лицевому счёту");
    Banner.Caption("Сделайте выбор Л/Сч вручную, или с помощью  магнитной, штрихкодовой или RFID карточки");
    GridLS.DataSource(&DSLS);
    GridLS.ReadOnly(true);
    GridLS.Columns().Add("FIO", "Наименование Л/С", 300);
    GridLS.Columns().Add("SUMMA", "Сумма", 100).DisplayFormat(core::MoneyFormat);
    GridLS.Columns().Add("DATE_REG", "Дата", 100);
    L_Dop.Caption("Дополнительная информация");
    M_DOP.ReadOnly(true);
    CB_Context.Caption("Контекстный поиск");
    // The search compares the typed text as VARCHAR(100).
    E_Context.MaxLength(100);
    BtnOK.Caption("Прикрепить заказ к выбранному Л/Сч.");
    BtnNew.Caption("Новый Л/Сч.");
    BtnExit.Caption("Выход (отмена)");
    BtnExit.Kind(ui::BitBtnKind::Cancel);
    BtnExit.ModalResult(ui::mrCancel);
    BtnExit.Cancel(true);
    // BtnOK itself gets no modal result, because the account has to be attached before the window
    // closes; this hidden button then closes it for the list and for the card alike.
    BitBtn1.ModalResult(ui::mrOk);
    BitBtn1.Visible(false);
    Button1.Visible(false);
    Edit1.Visible(false);
    TimerOpenStr.Enabled(false);
    TimerOpenStr.Interval(500);
    Timer2.Enabled(false);
    Timer2.Interval(500);

    OnShow = ui::method(this, &TForm_ToLS::FormShow);
    OnClose = [this](ui::Object& s, ui::CloseAction&) { FormClose(s); };
    CB_Context.OnClick = ui::method(this, &TForm_ToLS::CB_ContextClick);
    E_Context.OnKeyDown = ui::method(this, &TForm_ToLS::E_ContextKeyDown);
    E_Context.OnKeyUp = ui::method(this, &TForm_ToLS::E_ContextKeyUp);
    TimerOpenStr.OnTimer = ui::method(this, &TForm_ToLS::TimerOpenStrTimer);
    BtnOK.OnClick = ui::method(this, &TForm_ToLS::BtnOKClick);
    BtnNew.OnClick = ui::method(this, &TForm_ToLS::BtnNewClick);
    GridLS.OnDblClick = ui::method(this, &TForm_ToLS::GridLSDblClick);
    // A card can be read whenever the user has touched the list or the note.
    GridLS.OnMouseUp = [this](ui::Object&, ui::MouseButton, ui::ShiftState, int, int) { FocusWedge(); };
    M_DOP.OnMouseUp = GridLS.OnMouseUp;
    Edit3.OnChange = ui::method(this, &TForm_ToLS::Edit3Change);
    Timer2.OnTimer = ui::method(this, &TForm_ToLS::Timer2Timer);
    Button1.OnClick = ui::method(this, &TForm_ToLS::Button1Click);
    QLS.AfterScroll = [this](db::Query&) { ShowDop(); };
    QLS.AfterOpen = [this](db::Query&) {
        ShowDop();
        std::int32_t h = 0;
        // A text that is not a number, or a height of zero or less, leaves the grid's row height
        // as it is.
        if (Form_Main->CB_RowHeight.Checked() && text::try_str_to_int32(Form_Main->E_RowHeight.Text(), h) && h > 0)
            GridLS.RowHeight(h);
    };
    // The scan router looks the card up here once it has set ScanCode.
    ScanRoutes().FindLSByScanCode = [] {
        // Goes through the global pointer instead of capturing this, so the route does nothing
        // while that pointer is null.
        if (Form_ToLS) Form_ToLS->FindLSByScanCode();
    };
    Layout();
}

bool TForm_ToLS::Wedge() const {
    return Form_ComOrKey && Form_ComOrKey->RG_Interface.ItemIndex() == kKeyboardWedge;
}

void TForm_ToLS::FocusWedge() {
    // Edit3 is disabled when no keyboard reader is in use, so other handlers may call this without
    // asking for the interface first.
    if (Edit3.Visible() && Edit3.Enabled() && Showing()) Edit3.SetFocus();
}

void TForm_ToLS::ShowDop() { accounts::ShowNote(QLS, M_DOP); }

// The colour tells whether the list matches the search text: false from the first key on, true
// once the query has run.
void TForm_ToLS::Whiten(bool white) { accounts::Whiten(GridLS, M_DOP, white); }

void TForm_ToLS::OpenAll() { accounts::OpenAllAccounts(QLS); }

void TForm_ToLS::FormShow(ui::Object&) {
    CB_Context.Checked(false);
    E_Context.Text("");
    E_Context.Enabled(false);
    E_Context.Color(ui::clBtnFace);
    OpenAll();
    BtnNew.Enabled(Form_Main->CB_AllowNewLS.Checked());
    // When accounts may be chosen by card only, the button stays disabled even though the list is
    // shown.
    BtnOK.Enabled(!Form_Main->CB_LsOnlyCard.Checked() && !QLS.IsEmpty());
    if (Wedge()) {
        // Enabled before the focus call, which does nothing on a disabled field.
        Edit3.Enabled(true);
        FocusWedge();
    } else {
        Edit3.Text("");
        Edit3.Enabled(false);
    }
}

void TForm_ToLS::FormClose(ui::Object&) {
    // Both timers stop before QLS closes, since a late tick could open the list again or attach an
    // order after the window has closed.
    TimerOpenStr.Enabled(false);
    Timer2.Enabled(false);
    QLS.Close();
}

void TForm_ToLS::CB_ContextClick(ui::Object&) {
    const bool context = CB_Context.Checked();
    E_Context.Enabled(context);
    E_Context.Color(context ? ui::clWindow : ui::clBtnFace);
    // Ticking the box only opens the field for typing; the full list stays until the first search.
    // Clearing it loads all accounts at once.
    if (context) {
        if (Showing()) E_Context.SetFocus();
        return;
    }
    OpenAll();
    if (Wedge()) FocusWedge();
}

void TForm_ToLS::E_ContextKeyDown(ui::Object&, int&, ui::ShiftState) {
    // The wait is stopped on key down and started on key up, so a key held longer than the 500 ms
    // interval does not set off a search in between.
    TimerOpenStr.Enabled(false);
    Whiten(false);
}

void TForm_ToLS::E_ContextKeyUp(ui::Object&, int&, ui::ShiftState) {
    Whiten(false);
    TimerOpenStr.Enabled(true);
}

void TForm_ToLS::TimerOpenStrTimer(ui::Object&) {
    TimerOpenStr.Enabled(false);
    QLS.Close();
    // Read when the timer fires, as the box may have been cleared during the wait.
    if (CB_Context.Checked()) {
        accounts::OpenAccountsContaining(QLS, E_Context.Text());
    } else {
        OpenAll();
        if (Wedge()) FocusWedge();
    }
    Whiten(true);
}

void TForm_ToLS::BtnOKClick(ui::Object&) {
    if (!QLS.Active() || QLS.IsEmpty()) return;
    AttachToLS(QLS);
    QLS.Close();
    BitBtn1.Click();
}

void TForm_ToLS::GridLSDblClick(ui::Object&) {
    if (!Form_Main->CB_LsOnlyCard.Checked()) BtnOK.Click();
}

void TForm_ToLS::BtnNewClick(ui::Object&) {
    // The form is put into its new-account state before showing; the key of the saved account is
    // then expected in SharedRecord.KOD.
    Form_LS->PrepareNew();
    const int result = Form_LS->ShowModal();
    FocusWedge();
    if (result != ui::mrOk) return;
    OpenAll();
    BtnOK.Enabled(!QLS.IsEmpty());
    // Follows OpenAll, because reopening the list loses the current row; the new account is left
    // selected for BtnOK.
    orders::LocateKod(QLS, SharedRecord.KOD);
    FocusWedge();
}

void TForm_ToLS::Edit3Change(ui::Object&) {
    if (!Wedge()) return;
    // A reader types its code one character at a time, so each change restarts the wait and 500 ms
    // of silence marks the end of the code. The empty text set by Timer2Timer must not start it
    // again.
    Timer2.Enabled(false);
    if (!Edit3.Text().empty()) Timer2.Enabled(true);
}

void TForm_ToLS::Timer2Timer(ui::Object&) {
    Timer2.Enabled(false);
    const std::string code = Edit3.Text();
    // Emptied at once, even for a code that is then rejected, so the next card does not append to
    // this one.
    Edit3.Text("");
    // A code with a character the stored codes cannot hold belongs to no account.
    const std::optional<std::string> scrambled = TForm_Scan::Scrambled(code);
    if (!scrambled) return;
    ScanCode = *scrambled;
    FindLSByScanCode();
}

void TForm_ToLS::FindLSByScanCode() {
    if (ScanCode.empty()) return;
    // A separate query, so the list in QLS and its current row are untouched when the card is
    // unknown. AttachToLS reads the account from it, so it has to stay open until that call
    // returns.
    db::Query& q = Form_Base->QRead2;
    q.Close();
    q.SQL = {"SELECT * FROM LS WHERE SCANCODE = :SC"};
    // Bound as bytes, since the converted code is compared as raw data and not as readable text.
    q.ParamByName("SC").AsBytes(ScanCode);
    q.Open();
    // An unknown card is passed over without a message, and the window stays open for the next
    // one.
    if (q.IsEmpty()) {
        q.Close();
        return;
    }
    AttachToLS(q);
    q.Close();
    BitBtn1.Click();
}

void TForm_ToLS::Button1Click(ui::Object&) {
    // Set before the text, so that whatever the text change sets off already sees the flag.
    ManualScanEntry = true;
    Form_Main->EditScanCode.Text(Edit1.Text());
}

// Returns the percent of the last step whose sum lies strictly below base, or 0 if there is none.
// The steps must be in ascending order, as the loop stops at the first one that is not below. With
// steps 1000 for 5 and 5000 for 10, a base of 1000 gives 0, 5000 gives 5 and 5000.01 gives 10.
int TForm_ToLS::CumulativePercent(const std::vector<Step>& steps, double base) {
    int percent = 0;
    for (const Step& s : steps) {
        if (!(s.summa < base)) break;
        percent = s.percent;
    }
    return percent;
}

void TForm_ToLS::AttachToLS(db::Query& ls) {
    if (!ls.Active() || ls.IsEmpty()) return;
    // Everything needed from the account is copied here, before other queries run and the write
    // begins.
    const std::int64_t account = ls.FieldByName("KOD").AsInt64();
    const std::string holder = ls.FieldByName("FIO").AsString();
    const int tip = ls.FieldByName("TIP").AsInteger();
    const bool useNac = ls.FieldByName("USE_NAC").AsString() == "Y";
    const double percentNac = ls.FieldByName("PERCENT_NAC").AsFloat();

    int percent = 0;
    // Type 1 carries a fixed percent in the account itself; other types get it from the table of
    // accumulated sums.
    if (ls.FieldByName("TIP_SKIDKI").AsInteger() == 1) {
        percent = ls.FieldByName("PERCENT").AsInteger();
    } else {
        // The account's stored total is the base unless a period is switched on, which replaces it
        // with the sum of recent orders.
        double base = ls.FieldByName("SUMMA").AsFloat();
        if (Form_Main->CB_Period.Checked()) {
            // Throws on a day count that is not a number, before anything is written.
            const std::int64_t days = text::str_to_int(Form_Main->E_Days.Text());
            const text::DateTime today = text::date_of(text::now());
            QPeriod.Close();
            QPeriod.SetDatabase(Form_Base->MyDB);
            QPeriod.SetTransaction(Form_Base->TransactionRead);
            // The lower bound is excluded and the upper one included: with today as day 1000 and
            // 30 days, D1 is 970 and the orders of days 971 to 1000 count.
            QPeriod.SQL = {"SELECT SUM(KASSA) AS S FROM ZAKAZ",
                           "WHERE KOD_LS = :K AND STATUS > 2 AND DATE_OPEN > :D1 AND DATE_OPEN <= :D2"};
            QPeriod.ParamByName("K").AsInt64(account);
            QPeriod.ParamByName("D1").AsDateTime(text::DateTime{today.days - static_cast<double>(days)});
            QPeriod.ParamByName("D2").AsDateTime(today);
            QPeriod.Open();
            // SUM over no rows is null, which means nothing was spent in the period.
            base = QPeriod.FieldByName("S").IsNull() ? 0.0 : QPeriod.FieldByName("S").AsFloat();
            QPeriod.Close();
        }
        std::vector<Step> steps;
        db::Query& s = Form_Base->QSkidka;
        s.Close();
        // The sort order is what CumulativePercent relies on.
        s.SQL = {"SELECT * FROM SKIDKA_NAKOPL ORDER BY SUMMA"};
        s.Open();
        for (s.First(); !s.Eof(); s.Next())
            steps.push_back({s.FieldByName("SUMMA").AsFloat(), s.FieldByName("PERCENT").AsInteger()});
        percent = CumulativePercent(steps, base);
    }

    db::Query& z = Form_Base->QZakaz;
    // Kept for finding the same order again after the query is reopened.
    const std::int64_t order = z.FieldByName("KOD").AsInt64();
    TForm_Zakaz& w = *Form_Zakaz;
    w.CB_EnableSkidka.Checked(true);
    // Put together before the write, so the log shows the order's sum as it stood before the
    // account's discount was applied.
    const std::string logText = "Заказ № " + z.FieldByName("NUMBER_ZAKAZ").AsString() + ", Обслуживает: " +
                                z.FieldByName("FIO").AsString() + ", Сумма: " + w.L_Summa.Caption() +
                                " прикреплён к Л/Сч: " + holder;
    // The order's row first: a second workstation attaching or closing the
    // same order waits here, bounded, instead of meeting us midway; one that
    // closed it while this dialog was open leaves it unchanged.
    if (!orders::WriteOrderUnit(order, [&] {
        db::StoredProc& p = Form_Base->MyStoredProc;
        p.StoredProcName = "TO_LS";
        p.ParamByName("KOD_LS").AsInt64(account);
        p.ParamByName("KOD_ZAKAZA").AsInt64(order);
        p.ParamByName("TIP_LS").AsInteger(tip);
        p.ParamByName("PERCENT").AsInteger(percent);
        p.ExecProc();
        // Runs after the procedure and in the same unit, so the surcharge is written together with
        // the attachment; for accounts without one this update is skipped.
        if (useNac) {
            db::Query& u = orders::WriteStatement(
                {"UPDATE ZAKAZ SET PERCENT_NACENKA = :PN, NAME_NACENKA = :NN WHERE KOD = :K"});
            u.ParamByName("PN").AsFloat(percentNac);
            u.ParamByName("NN").AsString("Наценка Л.счёта");
            u.ParamByName("K").AsInt64(order);
            u.ExecSQL();
            u.Close();
        }
        Form_Main->WriteLog(kLogArea, logText);
    }))
        return;

    // Reached only after a successful write. The order is reopened at its own row before its
    // lines, and the order window's show handler is then called directly to refresh what it
    // displays.
    orders::ReopenAt(z, order);
    orders::Reopen(Form_Base->QZakazStr);
    w.FormShow(w);
}

void TForm_ToLS::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 600, 470);
    const int w = Width() - 2 * L::Margin;
    constexpr int bannerH = 36, contextW = 160, dopH = 60;
    L::Column({&Banner}, L::Margin, L::Margin, w, bannerH);
    const int contextTop = L::Margin + bannerH + L::Gap;
    L::Cells({{&CB_Context, contextW}, {&E_Context, w - contextW - L::Gap}}, L::Margin, contextTop, L::FieldHeight);
    // The rows from here are placed upwards from the bottom edge and the ones above downwards from
    // the top; the grid takes the height left between them.
    const int top = Height() - L::Margin - L::ButtonHeight;
    const int dopTop = top - L::Gap - dopH;
    const int labelTop = dopTop - 2 - L::LabelHeight;
    const int gridTop = contextTop + L::FieldHeight + L::Gap;
    L::Column({&GridLS}, L::Margin, gridTop, w, labelTop - L::Gap - gridTop);
    L::Column({&L_Dop}, L::Margin, labelTop, w, L::LabelHeight);
    L::Column({&M_DOP}, L::Margin, dopTop, w, dopH);
    constexpr int attachW = 250, exitW = 130;
    L::Cells({{&BtnNew, L::ButtonWidth}}, L::Margin, top, L::ButtonHeight);
    // The left edge is counted back from the right margin, so the exit button ends exactly there.
    L::Cells({{&BtnOK, attachW}, {&BtnExit, exitW}}, Width() - L::Margin - attachW - L::Gap - exitW, top,
             L::ButtonHeight);
    // A card reader typing as a keyboard types into this edit; it takes no room.
    L::Cells({{&Edit3, 0}}, L::Margin + L::ButtonWidth + L::Gap, top, L::FieldHeight);
    // The hidden controls: the hand-fed scan code and the OK closer.
    L::Cells({{&Edit1, 120}, {&Button1, 60}, {&BitBtn1, 60}}, L::Margin, top, L::FieldHeight);
}
