#include "orders/Unit_ReceiptMark.h"

#include <chrono>
#include <thread>

#include "core/Amounts.h"
#include "core/FiscalRegister.h"
#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/ShiftRules.h"
#include "core/TestHold.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/Unit_Section.h"

TForm_ReceiptMark* Form_ReceiptMark = nullptr;

namespace {

using namespace orders;

const char* const kArea = "Заказ";
const char* const kNoShiftText = "Необходимо сначала открыть смену !!!";

std::string When(text::DateTime t) {
    return text::format_datetime("dd.mm.yyyy", t) + " в " + text::format_datetime("hh:nn:ss", t);
}

bool SameMark(const core::receipt_mark::Mark& a, const core::receipt_mark::Mark& b) {
    return a.legacy == b.legacy && a.workstationId == b.workstationId && a.workstationName == b.workstationName &&
           a.started == b.started;
}

// The order's mark as committed now, read without waiting for anyone.
std::optional<core::receipt_mark::Mark> CommittedMark(db::Database& database, std::int64_t kod) {
    db::Transaction read(database);
    read.Params = {"read", "read_committed", "rec_version", "nowait"};
    read.StartTransaction();
    db::Query q(database, read);
    std::optional<core::receipt_mark::Mark> m = core::receipt_mark::FindMark(q, kod);
    read.Commit();
    return m;
}

}  // namespace

TForm_ReceiptMark::TForm_ReceiptMark() : ui::Form("Form_ReceiptMark") {
    Caption(kReceiptMarkCaption);
    for (ui::Label* l : {&L_Head, &L_Order, &L_Ask}) l->WordWrap(true);
    L_Head.Font().Style(ui::fsBold);
    L_Ask.Caption("Посмотрите журнал (контрольную ленту) фискального регистратора того рабочего места. Есть в нём "
                  "чек этого заказа на эту сумму — нажмите «Чек пробит»: заказ будет закрыт без нового чека. Чека "
                  "нет — нажмите «Чек не пробит»: отметка будет снята, и заказ закроют как обычно, с чеком.");
    Btn_Done.Caption("Чек пробит");
    Btn_NotDone.Caption("Чек не пробит");
    Btn_Cancel.Caption("Отмена");
    Btn_Cancel.Kind(ui::BitBtnKind::Cancel);
    Btn_Cancel.ModalResult(ui::mrCancel);
    OnCreate = ui::method(this, &TForm_ReceiptMark::FormCreate);
    Btn_Done.OnClick = ui::method(this, &TForm_ReceiptMark::Btn_DoneClick);
    Btn_NotDone.OnClick = ui::method(this, &TForm_ReceiptMark::Btn_NotDoneClick);
    Layout();
}

void TForm_ReceiptMark::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 560, 280);
    const int w = Width() - 2 * L::Margin;
    L_Head.SetBounds(L::Margin, L::Margin, w, 3 * L::LabelHeight);
    L_Order.SetBounds(L::Margin, L::Margin + 3 * L::LabelHeight + L::Gap, w, 2 * L::LabelHeight);
    L_Ask.SetBounds(L::Margin, L::Margin + 5 * L::LabelHeight + 2 * L::Gap, w, 5 * L::LabelHeight);
    L::ButtonsBottomRight(*this, {&Btn_Done, &Btn_NotDone, &Btn_Cancel}, 150);
}

void TForm_ReceiptMark::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

TForm_ReceiptMark::Outcome TForm_ReceiptMark::Settle(std::int64_t kod) {
    if (!Load(kod)) return Outcome::Refused;
    ShowModal();
    return outcome_;
}

bool TForm_ReceiptMark::Load(std::int64_t kod) {
    if (CurrentUserStatus > kStatusChief) {
        Inform("Решение по незавершённому чеку доступно пользователю со статусом \"Начальник смены\" или "
               "\"Администратор\" !");
        return false;
    }
    db::Query& q = ReadStatement({"SELECT Z.NUMBER_ZAKAZ, Z.STATUS, Z.KASSA, P.FIO FROM ZAKAZ Z",
                                  "LEFT OUTER JOIN PERSON P ON P.KOD = Z.KOD_PERSON WHERE Z.KOD = :K"},
                                 [&](db::Query& r) { r.ParamByName("K").AsInt64(kod); });
    const bool found = !q.IsEmpty();
    const std::int64_t number = found ? q.FieldByName("NUMBER_ZAKAZ").AsInt64() : 0;
    const int status = found ? q.FieldByName("STATUS").AsInteger() : 0;
    const double kassa = found ? q.FieldByName("KASSA").AsFloat() : 0;
    const std::string waiter = found ? q.FieldByName("FIO").AsString() : std::string();
    q.Close();
    const std::optional<core::receipt_mark::Mark> mark = found ? core::receipt_mark::FindMark(q, kod) : std::nullopt;
    if (!mark || status < 1 || status > 2) {
        Inform("У этого заказа нет незавершённого чека.");
        return false;
    }
    // Its workstation is running: the receipt may be going through now.
    if (core::receipt_mark::MarkerRunning(Form_Base->MyDB, *mark)) {
        Inform(core::receipt_mark::BusyText(Form_Base->MyDB, std::to_string(number), *mark));
        return false;
    }
    kod_ = kod;
    number_ = number;
    status_ = status;
    mark_ = *mark;
    outcome_ = Outcome::Cancelled;
    std::string head = "Чек заказа № " + std::to_string(number) + " начат на рабочем месте «" +
                       text::printable(mark->workstationName) + "»";
    if (mark->started.days != 0) head += " " + When(mark->started);
    L_Head.Caption(head + " и не завершён.");
    std::string order = (status == 2 ? "Отложенный платёж, к оплате: " : "Сумма к оплате: ") + core::Money(kassa) +
                        ". Обслуживает: " + waiter;
    if (!mark->personFio.empty()) order += ". Чек пробивал(а): " + mark->personFio;
    L_Order.Caption(order + ".");
    return true;
}

bool TForm_ReceiptMark::Decide(bool wentThrough) {
    const std::string where = "«" + text::printable(mark_.workstationName) + "»";
    const std::string number = std::to_string(number_);
    const std::string log =
        wentThrough ? std::string(status_ == 2 ? "Закрыт отложенный платёж заказа № " : "Закрыт заказ № ") + number +
                          " без нового чека: чек, начатый на рабочем месте " + where + ", пробит по журналу его кассы"
                    : "Снята отметка о чеке заказа № " + number + ", начатом на рабочем месте " + where +
                          ": чек не пробит по журналу его кассы";
    std::int64_t openShift = 0;
    if (wentThrough && status_ == 2) {
        Reopen(Form_Base->QSmenaOpen);
        if (!HasRow(Form_Base->QSmenaOpen)) {
            Inform(kNoShiftText);
            return false;
        }
        openShift = Form_Base->QSmenaOpen.FieldByName("KOD").AsInt64();
    }
    // A transaction of its own that waits for no lock: a workstation that
    // holds the order is in the middle of it (its receipt, perhaps), and the
    // answer is refused at once rather than carried out after that
    // workstation is done with it. Every attempt reads the mark again behind
    // the order's lock.
    db::Database& database = Form_Base->MyDB;
    db::Transaction t(database);
    t.Params = core::writer::NoWaitTransactionParams();
    db::Query q(database, t);
    db::StoredProc proc(database, t);
    WriteContext writer = Form_Main->Writer;
    writer.TransactionWrite = &t;
    writer.QWrite1 = &q;
    writer.QWriteLog = &q;
    enum class Found { Same, Changed, InProgress, ShiftClosed, Elsewhere } found = Found::Same;
    // A stopped workstation's attachments are ended first: what the server
    // still keeps of it (its transaction holding the order, perhaps) goes,
    // and it commits nothing afterwards.
    if (!core::receipt_mark::MarkerRunning(database, mark_) && !core::receipt_mark::EndMarker(database, mark_)) {
        Inform("Сервер базы данных не отключил рабочее место «" + text::printable(mark_.workstationName) +
               "», начавшее этот чек. Ничего не изменено. Попросите администратора сервера отключить его или "
               "повторите позже.");
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    try {
        core::writer::RunWriteUnit(t, [&] {
            found = Found::Same;
            core::receipt_mark::LockedOrder o;
            for (;;) {
                try {
                    o = core::receipt_mark::LockOrder(q, kod_);
                    break;
                } catch (const db::Error& e) {
                    if (!e.LockConflict()) throw;
                    t.Rollback();
                    // The holder may be the marker in the middle of its receipt
                    // (its mark as committed now, made again on its return, or a
                    // mark that does not say who made it); any other holder
                    // (another chief) is done in a moment.
                    const std::optional<core::receipt_mark::Mark> now = CommittedMark(database, kod_);
                    if (!mark_.attachment || (now && core::receipt_mark::MarkerRunning(database, *now))) {
                        if (now) mark_ = *now;
                        found = Found::InProgress;
                        return;
                    }
                    if (std::chrono::steady_clock::now() >= until) {
                        found = Found::Elsewhere;
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    t.StartTransaction();
                }
            }
            if (!o.found || o.status != status_ || !o.mark || !SameMark(*o.mark, mark_))
                found = Found::Changed;
            else if (core::receipt_mark::MarkerRunning(database, *o.mark))
                found = Found::InProgress;
            if (found != Found::Same) {
                t.Rollback();
                return;
            }
            // Where a test holds an answer, the order's row locked.
            core::test_hold::At("way out");
            if (wentThrough) {
                // The shift's row, as every close takes it: the order's own
                // shift for an open order, the open one for a settlement.
                const std::int64_t shift = status_ == 2 ? openShift : o.shift;
                // A settlement goes only into a shift still open (another
                // workstation may have closed it since it was read).
                if (!core::shift_rules::LockShiftRow(q, shift) && status_ == 2) {
                    found = Found::ShiftClosed;
                    t.Rollback();
                    return;
                }
                core::shift_rules::CloseOrder(proc, kod_, status_ == 2 ? 10 : 3, status_ == 2 ? openShift : 0);
                printing::kitchen::OweAtClose(q, kod_);
            }
            core::receipt_mark::Drop(q, kod_, mark_);
            core::writer::WriteLog(writer, kArea, log);
        });
    } catch (const core::writer::Busy& e) {
        ui::ShowMessage(e);
        return false;
    }
    if (found == Found::InProgress) {
        Inform(core::receipt_mark::BusyText(database, number, mark_));
        return false;
    }
    if (found == Found::Elsewhere) {
        Inform(core::receipt_mark::SettlingElsewhereText(number));
        return false;
    }
    if (found == Found::ShiftClosed) {
        Inform(kNoShiftText);
        return false;
    }
    if (found == Found::Changed) {
        Inform("Заказ или его незавершённый чек изменились на другом рабочем месте. Ничего не изменено.");
        return false;
    }
    // Were it this workstation's own receipt, its note is done with.
    core::fiscal::Confirmed(kod_);
    if (wentThrough) printing::kitchen::SendAtClose(kod_);
    return true;
}

void TForm_ReceiptMark::Btn_DoneClick(ui::Object&) {
    outcome_ = Decide(true) ? Outcome::Closed : Outcome::Refused;
    ModalResult(outcome_ == Outcome::Closed ? ui::mrOk : ui::mrCancel);
}

void TForm_ReceiptMark::Btn_NotDoneClick(ui::Object&) {
    outcome_ = Decide(false) ? Outcome::Released : Outcome::Refused;
    // The order is now an ordinary open one: the chief is to close it.
    if (outcome_ == Outcome::Released)
        Inform("Отметка о чеке заказа № " + std::to_string(number_) + " снята. Закройте заказ как обычно.");
    ModalResult(outcome_ == Outcome::Released ? ui::mrOk : ui::mrCancel);
}
