/*
 * Finds an account by a part of its name or by a scanned card. Releasing a key starts a timer
 * whose tick runs the search on this window's own QLS, and opening or scrolling that query
 * refreshes the note under the grid. A card takes another path: the scan router sets ScanCode and
 * calls the hook installed by the constructor, which positions the separate QLS of Form_Base and
 * then leaves through the exit button.
 */
#include "accounts/Unit_FindLS.h"

#include "accounts/AccountSearch.h"
#include "core/Amounts.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "scanner_link/ScanRoutes.h"

TForm_FindLS* Form_FindLS = nullptr;

TForm_FindLS::TForm_FindLS() : ui::Form("Form_FindLS") {
    Caption("Поиск лицевого счёта осуществляйте по контексту или при помощи магнитной или другой карточки");
    GridLS.DataSource(&DSLS);
    GridLS.Columns().Add("FIO", "Наименование", 250);
    GridLS.Columns().Add("PASPORT", "Паспорт", 200);
    GridLS.Columns().Add("SUMMA", "Сумма", 80).DisplayFormat(core::MoneyFormat);
    L_Dop.Caption("Дополнительные сведения");
    M_Dop.ReadOnly(true);
    CB_Context.Caption("Контекстный поиск");
    BtnOK.Caption("OK");
    BtnOK.Kind(ui::BitBtnKind::OK);
    BtnExit.Caption("Выход (Отмена)");
    BtnExit.ModalResult(ui::mrCancel);
    MyPanel.Caption("Подготовка списка Л/счетов");
    MyPanel.Visible(false);
    Timer1.Enabled(false);
    Timer1.Interval(500);
    Edit2.Visible(false);
    Button1.Visible(false);
    // The search compares the typed text as VARCHAR(100).
    E_Context.MaxLength(100);

    OnCreate = ui::method(this, &TForm_FindLS::FormCreate);
    CB_Context.OnClick = ui::method(this, &TForm_FindLS::CB_ContextClick);
    E_Context.OnKeyDown = ui::method(this, &TForm_FindLS::E_ContextKeyDown);
    E_Context.OnKeyUp = ui::method(this, &TForm_FindLS::E_ContextKeyUp);
    Timer1.OnTimer = ui::method(this, &TForm_FindLS::Timer1Timer);
    Button1.OnClick = ui::method(this, &TForm_FindLS::Button1Click);
    BtnExit.OnClick = ui::method(this, &TForm_FindLS::BtnExitClick);
    QLS.AfterScroll = [this](db::Query&) { ShowDop(); };
    // Opening refreshes the note as well, so it fits the first row before the user moves in the
    // list.
    QLS.AfterOpen = [this](db::Query&) { ShowDop(); };
    // The scan router looks the card up here once it has set ScanCode.
    ScanRoutes().FindByScanCode = [] {
        // The hook captures nothing and goes through the global pointer, so it does nothing while
        // that pointer is null.
        if (Form_FindLS) Form_FindLS->FindByScanCode();
    };
    BtnExit.Cancel(true);
    Layout();
}

void TForm_FindLS::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_FindLS::ShowDop() { accounts::ShowNote(QLS, M_Dop); }

void TForm_FindLS::Whiten(bool white) { accounts::Whiten(GridLS, M_Dop, white); }

void TForm_FindLS::OpenAll() { accounts::OpenAllAccounts(QLS); }

// Switching the context search off brings the full list back at once; switching it on leaves the
// list alone until a key starts the timer.
void TForm_FindLS::CB_ContextClick(ui::Object&) {
    const bool context = CB_Context.Checked();
    E_Context.Enabled(context);
    E_Context.Color(context ? ui::clWindow : ui::clBtnFace);
    if (!context) OpenAll();
}

// A key going down stops the timer and a key coming up starts it, so holding a key does not set
// off a search by its repeats.
void TForm_FindLS::E_ContextKeyDown(ui::Object&, int&, ui::ShiftState) {
    Timer1.Enabled(false);
    Whiten(false);
}

void TForm_FindLS::E_ContextKeyUp(ui::Object&, int&, ui::ShiftState) {
    Whiten(false);
    Timer1.Enabled(true);
}

void TForm_FindLS::Timer1Timer(ui::Object&) {
    // Stopped before the query runs, so that one pause in typing gives one search, even when the
    // search throws.
    Timer1.Enabled(false);
    QLS.Close();
    if (CB_Context.Checked()) {
        MyPanel.Visible(true);
        try {
            accounts::OpenAccountsContaining(QLS, E_Context.Text());
        } catch (...) {
            // The notice must not stay over the list when the search fails. The error goes on to
            // the caller, and the final Whiten(true) is not reached.
            MyPanel.Visible(false);
            throw;
        }
        MyPanel.Visible(false);
    } else {
        OpenAll();
    }
    Whiten(true);
}

void TForm_FindLS::FindByScanCode() {
    db::Query& q = Form_Base->QRead2;
    q.Close();
    q.SQL = {"SELECT KOD FROM LS WHERE SCANCODE = :SC"};
    q.ParamByName("SC").AsBytes(ScanCode);
    q.Open();
    // An empty code does not count as found, even if a row with an empty SCANCODE matches it.
    const bool found = !ScanCode.empty() && !q.IsEmpty();
    const std::int64_t kod = found ? q.FieldByName("KOD").AsInt64() : 0;
    q.Close();
    if (!found) return;
    db::Query& ls = Form_Base->QLS;
    // The accounts sheet can be positioned only while its query is open and has rows; otherwise
    // the window just closes.
    if (ls.Active() && !ls.IsEmpty()) {
        ls.First();
        ls.Locate("KOD", db::Value(static_cast<long long>(kod)));
    }
    // The click runs BtnExitClick, which closes this window's list, and gives mrCancel: a card hit
    // ends like a cancel, with the choice already made in the sheet.
    BtnExit.Click();
}

void TForm_FindLS::Button1Click(ui::Object&) {
    // The flag is set first, so that whatever reacts to the new text already finds it.
    ManualScanEntry = true;
    Form_Main->EditScanCode.Text(Edit2.Text());
}

void TForm_FindLS::BtnExitClick(ui::Object&) { QLS.Close(); }

void TForm_FindLS::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 640, 470);
    const int w = Width() - 2 * L::Margin;
    constexpr int contextW = 160, dopH = 60;
    L::Cells({{&CB_Context, contextW}, {&E_Context, w - contextW - L::Gap}}, L::Margin, L::Margin, L::FieldHeight);
    const int top = L::ButtonsBottomRight(*this, {&BtnOK, &BtnExit}, 140);
    // Heights are worked out from the buttons upwards: the note, then its label, and the grid
    // takes what is left.
    const int dopTop = top - L::Gap - dopH;
    const int labelTop = dopTop - 2 - L::LabelHeight;
    const int gridTop = L::Margin + L::FieldHeight + L::Gap;
    L::Column({&GridLS}, L::Margin, gridTop, w, labelTop - L::Gap - gridTop);
    L::Column({&L_Dop}, L::Margin, labelTop, w, L::LabelHeight);
    L::Column({&M_Dop}, L::Margin, dopTop, w, dopH);
    // The "preparing" notice lies over the list while it loads.
    L::Cells({{&MyPanel, 300}}, (Width() - 300) / 2, gridTop + 60, 48);
    // The hand-fed scan code stays hidden.
    L::Cells({{&Edit2, 120}, {&Button1, 60}}, L::Margin, top, L::FieldHeight);
}
