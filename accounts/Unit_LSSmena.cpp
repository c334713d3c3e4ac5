/*
 * Lists the deferred payments, which are orders on personal accounts with status 2 and no closing
 * shift, and lets the user view, search or settle one. BuildList only composes the statement; its
 * callers open QOpenLS, and the current row of that query feeds the notes, the order view and the
 * settlement. BtnCloseClick checks the user's status, asks for confirmation and hands the order to
 * Settle, which charges it to the open shift and reports the outcome. The list is read again
 * afterwards whatever Settle returned, because another workstation may have changed it.
 */
#include "accounts/Unit_LSSmena.h"

#include <utility>

#include "accounts/Settlement.h"
#include "accounts/Unit_FindLSSmena.h"
#include "core/FiscalRegister.h"
#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/WorkstationIdentity.h"
#include "orders/OrderData.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/format.h"
#include "printing/FiscalReceipt.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"

TForm_LSSmena* Form_LSSmena = nullptr;

namespace {

constexpr const char* kNoneText = "Нет отложенных платежей !!!";
constexpr const char* kArea = "Выбор блюд";
constexpr const char* kSettledMeanwhile =
    "Этот отложенный платёж уже закрыт на другом рабочем месте. Список отложенных платежей обновлён.";
constexpr const char* kNoShiftText = "Необходимо сначала открыть смену !!!";

std::string Str(db::Query& q, const char* f) { return q.FieldByName(f).AsString(); }

}  // namespace

TForm_LSSmena::TForm_LSSmena() : ui::Form("Form_LSSmena") {
    Caption("Лицевые счета");
    GridLS.DataSource(&DSOpenLS);
    GridLS.ReadOnly(true);
    GridLS.Columns().Add("DATE_OPEN", "Дата", 70);
    GridLS.Columns().Add("FIO", "Наименование", 150);
    GridLS.Columns().Add("PASPORT", "Паспорт", 110);
    for (auto [field, title] : {std::pair{"SUMMA", "Сумма"}, {"SKIDKA", "Скидка"}, {"KASSA", "Касса"}})
        GridLS.Columns().Add(field, title, 80).DisplayFormat("#.00");
    L_Dop.Caption("Доп. сведения");
    M_Dop.ReadOnly(true);
    BitBtn1.Caption("Посмотреть");
    BitBtn2.Caption("Найти");
    BtnClose.Caption("Закрыть отложеный платёж");
    BtnExit.Caption("Выход");
    BtnExit.Kind(ui::BitBtnKind::Cancel);
    BtnExit.ModalResult(ui::mrCancel);

    OnCreate = ui::method(this, &TForm_LSSmena::FormCreate);
    // The close event also passes a close action, which FormClose does not take; the lambda drops
    // it and so leaves the action as it was.
    OnClose = [this](ui::Object& s, ui::CloseAction&) { FormClose(s); };
    OnHide = ui::method(this, &TForm_LSSmena::FormHide);
    QOpenLS.AfterOpen = [this](db::Query& q) { QOpenLSAfterOpen(q); };
    // The notes follow the selected row. AfterOpen refreshes them as well, through
    // QOpenLSAfterOpen.
    QOpenLS.AfterScroll = [this](db::Query&) { ShowDop(); };
    BtnClose.OnClick = ui::method(this, &TForm_LSSmena::BtnCloseClick);
    // A double click starts the settlement and not the view, with the same status check and
    // confirmation as the button.
    GridLS.OnDblClick = ui::method(this, &TForm_LSSmena::GridLSDblClick);
    BitBtn1.OnClick = ui::method(this, &TForm_LSSmena::BitBtn1Click);
    BitBtn2.OnClick = ui::method(this, &TForm_LSSmena::BitBtn2Click);
    Layout();
}

void TForm_LSSmena::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_LSSmena::FormClose(ui::Object&) { QOpenLS.Close(); }

void TForm_LSSmena::FormHide(ui::Object&) { QOpenLS.Close(); }

// With no row the memo is emptied, so the notes of a payment just settled do not stay behind.
void TForm_LSSmena::ShowDop() { M_Dop.Text(db::HasRow(QOpenLS) ? Str(QOpenLS, "DOP") : std::string()); }

void TForm_LSSmena::QOpenLSAfterOpen(db::Query&) {
    // A height of zero or less means none is set, and the grid keeps its own.
    if (const int h = orders::OwnRowHeight(); h > 0) GridLS.RowHeight(h);
    ShowDop();
}

// Leaves the query closed with its text and parameters set; the caller must open it.
void TForm_LSSmena::BuildList(bool filtered) {
    TForm_FindLSSmena& f = *Form_FindLSSmena;
    QOpenLS.Close();
    // Both tables supply a column KOD. The order's key comes second and is therefore read as KOD1,
    // so swapping the two or dropping LS.KOD would break the handlers that read it. The conditions
    // on ZAKAZ in the WHERE clause also remove accounts without orders, despite the outer join.
    QOpenLS.SQL = {"Select LS.KOD, LS.FIO, LS.PASPORT, LS.SCANCODE, LS.DOP,",
                   "ZAKAZ.KOD, ZAKAZ.DATE_OPEN, ZAKAZ.KOD_LS, ZAKAZ.SUMMA,",
                   "ZAKAZ.SKIDKA, ZAKAZ.KASSA, ZAKAZ.KOD_SMENA_CLOSE FROM LS",
                   "LEFT OUTER JOIN ZAKAZ ON LS.Kod = Zakaz.Kod_LS",
                   "WHERE ZAKAZ.KOD_SMENA_CLOSE IS NULL AND ZAKAZ.STATUS = 2"};
    const bool dates = filtered && !f.CB_AllDates.Checked();
    // No account chosen in the list: no account filter.
    const bool account = filtered && !f.CB_AllNames.Checked() && db::HasRow(f.QLS);
    if (dates) QOpenLS.SQL.Add("AND ZAKAZ.DATE_OPEN >= :SD AND ZAKAZ.DATE_OPEN <= :ED");
    if (account) QOpenLS.SQL.Add("AND ZAKAZ.KOD_LS = :KLS");
    // The sort choice of the search dialog applies to the unfiltered list too. The order's key
    // comes last so that rows with equal dates and names keep a fixed order.
    QOpenLS.SQL.Add(f.RGSort.ItemIndex() == 1 ? "ORDER BY LS.FIO, ZAKAZ.DATE_OPEN, ZAKAZ.KOD"
                                              : "ORDER BY ZAKAZ.DATE_OPEN, LS.FIO, ZAKAZ.KOD");
    // A parameter exists only if its condition was added above, so the binding has to test the
    // same flags.
    if (dates) {
        QOpenLS.ParamByName("SD").AsDateTime(text::date_of(f.Start_Date.Date()));
        QOpenLS.ParamByName("ED").AsDateTime(text::date_of(f.Stop_Date.Date()));
    }
    if (account) QOpenLS.ParamByName("KLS").AsInt64(f.QLS.FieldByName("KOD").AsInt64());
}

// With nothing deferred the user gets a message and the window is not shown at all.
void TForm_LSSmena::ShowAllDeferred() {
    BuildList(false);
    QOpenLS.Open();
    if (QOpenLS.IsEmpty()) {
        ui::ShowMessage(kNoneText);
        QOpenLS.Close();
        return;
    }
    // Settling the last payment during an earlier showing leaves the button disabled, so it is
    // enabled again here.
    BtnClose.Enabled(true);
    ShowModal();
}

void TForm_LSSmena::BitBtn2Click(ui::Object&) {
    // Cancelling the search keeps the present list and its filter.
    if (Form_FindLSSmena->ShowModal() != ui::mrOk) return;
    BuildList(true);
    QOpenLS.Open();
}

void TForm_LSSmena::GridLSDblClick(ui::Object& Sender) { BtnCloseClick(Sender); }

void TForm_LSSmena::BitBtn1Click(ui::Object&) {
    if (!db::HasRow(QOpenLS)) return;
    const std::int64_t kod = QOpenLS.FieldByName("KOD1").AsInt64();
    // The order must be loaded before QZakaz is read for its markup percentage below.
    orders::LoadOneOrder(kod);
    db::Query& z = Form_Base->QZakaz;
    // The order form is shared with normal editing, so it is locked for this viewing and unlocked
    // again once it closes.
    Form_Zakaz->CanEdit = false;
    Form_Zakaz->MarkupPercent = z.IsEmpty() ? 0 : z.FieldByName("PERCENT_NACENKA").AsInteger();
    Form_Zakaz->JustOpened = true;
    Form_Zakaz->ShowModal();
    Form_Zakaz->CanEdit = true;
    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
}

void TForm_LSSmena::BtnCloseClick(ui::Object&) {
    // A routine action: its statements are kept for the attachment.
    const db::KeptStatementsScope keep(Form_Base->MyDB);
    if (!db::HasRow(QOpenLS)) return;
    // A greater status number means fewer rights, so everyone ranked below the cashier is turned
    // away.
    if (CurrentUserStatus > kStatusCashier) {
        ui::ShowMessage("Для закрытия счёта статус пользователя должен быть не ниже чем \"Пользователь-Кассир\"");
        return;
    }
    const std::int64_t kod = QOpenLS.FieldByName("KOD1").AsInt64();
    if (!orders::Confirm("Вы уверены что хотите закрыть отложенный платёж лицевого счёта \"" + Str(QOpenLS, "FIO") +
                             "\" на сумму " + text::format_float("0.00", QOpenLS.FieldByName("KASSA").AsFloat()) +
                             " ?",
                         "Закрытие отложенного платежа"))
        return;
    // The outer join keeps the order's number even when it has no matching PERSON row.
    db::Query& who = orders::ReadStatement(
        {"SELECT ZAKAZ.NUMBER_ZAKAZ, PERSON.FIO FROM ZAKAZ LEFT OUTER JOIN PERSON ON ZAKAZ.KOD_PERSON = PERSON.KOD",
         "WHERE ZAKAZ.KOD = :K"},
        [&](db::Query& r) { r.ParamByName("K").AsInt64(kod); });
    const std::string number = who.IsEmpty() ? "" : Str(who, "NUMBER_ZAKAZ");
    const std::string owner = who.IsEmpty() ? "" : Str(who, "FIO");
    who.Close();
    // The text is put together before the settlement, while the list still stands on this payment;
    // reopening it afterwards may move to another row.
    const std::string logText = "Заказ № " + number + ", Обслуживает: " + owner + ", Л/Сч: " + Str(QOpenLS, "FIO") +
                                " закрыт. Сумма: " + Str(QOpenLS, "SUMMA") + ", Скидка: " + Str(QOpenLS, "SKIDKA") +
                                ", Касса: " + Str(QOpenLS, "KASSA");
    // The result is not needed: Settle has shown its own message, and the queries below are read
    // again either way.
    Settle(kod, logText);
    orders::Reopen(QOpenLS);
    if (QOpenLS.IsEmpty()) {
        ui::ShowMessage(kNoneText);
        BtnClose.Enabled(false);
    }
    orders::Reopen(Form_Base->QZakaz);
    orders::Reopen(Form_Base->QSmenaOpen);
}

bool TForm_LSSmena::Settle(std::int64_t kod, const std::string& logText) {
    db::Query& open = Form_Base->QSmenaOpen;
    // The shift is read afresh because it may have been closed or opened since the query was last
    // read.
    orders::Reopen(open);
    if (!db::HasRow(open)) {
        ui::ShowMessage(kNoShiftText);
        return false;
    }
    const std::int64_t shift = open.FieldByName("KOD").AsInt64();
    // Index 0 means no fiscal register; any later choice has the settlement register a receipt.
    const bool onRegister = Form_MyPrint->RG_FR.ItemIndex() > 0;
    accounts::Settlement done;
    try {
        db::Query& q = orders::WriteStatement({});
        // SettleDeferred is given two steps to call. The first registers the receipt from the sums
        // handed to it and puts an error text into failure. The second uses the same write query
        // to record what the kitchen is owed and adds the log line, so both belong to the
        // settlement itself.
        done = accounts::SettleDeferred(
            Form_Base->TransactionWrite, q, Form_Base->MyStoredProc, kod, shift, onRegister, CurrentUserKod,
            [kod](const std::optional<core::receipt_mark::OrderSums>& sums, std::string& failure) {
                return printing::receipt::RegisterReceipt(kod, printing::receipt::ReceiptVariant::Settlement, failure,
                                                          sums);
            },
            [&] {
                printing::kitchen::OweAtClose(q, kod);
                Form_Main->WriteLog(kArea, logText);
            });
    } catch (const core::writer::Busy& e) {
        ui::ShowMessage(e);
        return false;
    }
    if (done.marked) {
        orders::RefuseMarked(kod, done.number, *done.marked);
        return false;
    }
    // The shift was open when checked above but can be closed before the settlement gets to it,
    // hence the same message a second time.
    if (done.shiftClosed) {
        ui::ShowMessage(kNoShiftText);
        return false;
    }
    if (done.unmarked) {
        ui::ShowMessage(core::receipt_mark::SettledMeanwhileText(std::to_string(done.number)));
        return false;
    }
    // This return and the ones above it come before Confirmed, so after a refusal or a failed
    // receipt the note of the receipt is kept.
    if (!done.failure.empty()) {
        ui::ShowMessage(done.failure);
        return false;
    }
    // Settled, here or meanwhile elsewhere: a note of this receipt is done with.
    core::fiscal::Confirmed(kod);
    // A payment settled elsewhere also ends the receipt's note, which is why this test comes after
    // Confirmed. It returns before the kitchen step, which is meant for a settlement made here.
    if (done.gone) {
        ui::ShowMessage(kSettledMeanwhile);
        return false;
    }
    printing::kitchen::SendAtClose(kod);
    return true;
}

void TForm_LSSmena::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 760, 460);
    constexpr int shortW = 110, closeW = 200, dopW = 140;
    const int gridW = Width() - 2 * L::Margin - L::Gap - dopW;
    // The grid takes the height left above the button row. The memo starts a label's height and 2
    // lower and is shorter by the same amount, so both end on one line.
    const int gridH = Height() - 2 * L::Margin - L::ButtonHeight - L::Gap;
    L::Cells({{&GridLS, gridW}}, L::Margin, L::Margin, gridH);
    const int dopX = L::Margin + gridW + L::Gap;
    L::Column({&L_Dop}, dopX, L::Margin, dopW, L::LabelHeight);
    L::Column({&M_Dop}, dopX, L::Margin + L::LabelHeight + 2, dopW, gridH - L::LabelHeight - 2);
    // The row is three buttons of 110, one of 200 and three gaps, 530 plus the gaps. It has to
    // match the cells below, because the row's left edge is counted back from the right margin.
    constexpr int rowW = 3 * shortW + closeW + 3 * L::Gap;
    L::Cells({{&BitBtn1, shortW}, {&BitBtn2, shortW}, {&BtnClose, closeW}, {&BtnExit, shortW}},
             Width() - L::Margin - rowW, Height() - L::Margin - L::ButtonHeight, L::ButtonHeight);
}
