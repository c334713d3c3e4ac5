/*
 * Shows one list made of two tables, the queued jobs with TAKEN 0 and the jobs held by a server
 * with TAKEN 1, and deletes from either. Opening the window stops two timers of Form_Base and
 * reads the list; hiding it closes the query and may start them again, depending on the print
 * mode. TAKEN decides how the selected job is removed: a queued one by a DELETE in a write unit, a
 * taken one through SettleTaken. Both ways end in Reopen, because the statements change the tables
 * behind the open query.
 */
#include "printing/Unit_PrintTurn.h"

#include <functional>

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/ShiftRules.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/codepage.h"
#include "printing/LeaveButton.h"
#include "printing/PrintServer.h"
#include "printing/Unit_VariantsPrint.h"

TForm_PrintTurn* Form_PrintTurn = nullptr;

// The codes are the KOD_ACTION values of the job tables. TForm_Section::SendTickets inserts 30, so
// a code changed here has to change there too.
const char* JobKindName(int kind) {
    switch (kind) {
    case 10: return "Бланк заказа";
    case 20: return "Кассовый чек";
    case 30: return "Печать секций";
    default: return "???";
    }
}

TForm_PrintTurn::TForm_PrintTurn() : ui::Form("Form_PrintTurn") {
    Caption("Очередь печати документов");
    // The queue, and after it in the same list the jobs print servers have
    // taken and not finished (TAKEN 1), with their server and when they
    // were taken; such a job's order may be gone, and it is still listed.
    Q.SQL = {"SELECT ACTIONS_TURN.KOD, ACTIONS_TURN.STATUS, ACTIONS_TURN.START_TIME, ACTIONS_TURN.KOD_ACTION,",
             "ACTIONS_TURN.KOD_ZAKAZ, ACTIONS_TURN.KOD_PERSON, ACTIONS_TURN.FLG_DEL, ZAKAZ.NUMBER_ZAKAZ, PERSON.FIO, 0 AS TAKEN,",
             "CAST(NULL AS VARCHAR(250)) AS SERVER_NAME, CAST(NULL AS TIMESTAMP) AS TAKEN_TIME FROM ACTIONS_TURN",
             "JOIN ZAKAZ ON ZAKAZ.KOD = ACTIONS_TURN.KOD_ZAKAZ", "JOIN PERSON ON PERSON.KOD = ZAKAZ.KOD_PERSON",
             "UNION ALL",
             "SELECT T.KOD, CAST(NULL AS INTEGER), CAST(NULL AS TIMESTAMP), T.KOD_ACTION, T.KOD_ZAKAZ, T.KOD_PERSON,",
             "CAST(NULL AS BIGINT), ZAKAZ.NUMBER_ZAKAZ, PERSON.FIO, 1, COALESCE(T.SERVER_NAME, T.PRINT_SERVER),",
             "T.TAKEN_TIME FROM ACTIONS_TAKEN T",
             "LEFT OUTER JOIN ZAKAZ ON ZAKAZ.KOD = T.KOD_ZAKAZ", "LEFT OUTER JOIN PERSON ON PERSON.KOD = ZAKAZ.KOD_PERSON",
             "ORDER BY 10, 1"};
    Q.AddCalcField("OPER", db::FieldType::String);
    // The server as people know it, whatever an earlier version recorded.
    Q.AddCalcField("SERVER", db::FieldType::String);
    Q.OnCalcFields = [this](db::Query& q) { QCalcFields(q); };
    Grid1.Columns().Add("NUMBER_ZAKAZ", "Заказ №", 70);
    Grid1.Columns().Add("FIO", "Обслуживает", 150);
    Grid1.Columns().Add("OPER", "Операция", 120);
    // The minutes come from FLG_DEL, whatever its name suggests. Taken jobs select NULL there, so
    // they have no age to show.
    Grid1.Columns().Add("FLG_DEL", "Минут в очереди", 110);
    Grid1.Columns().Add("SERVER", "Сервер печати", 190);
    Grid1.Columns().Add("TAKEN_TIME", "Взято сервером", 120).DisplayFormat("dd.mm.yyyy hh:nn");
    Grid1.DataSource(&DS);
    BitBtn1.Caption("Удалить задание");
    BitBtn2.Caption("Очистить очередь");
    LeaveButton(BitBtn3, "Выход", ui::mrOk);
    BitBtn1.OnClick = ui::method(this, &TForm_PrintTurn::BitBtn1Click);
    BitBtn2.OnClick = ui::method(this, &TForm_PrintTurn::BitBtn2Click);
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    OnShow = ui::method(this, &TForm_PrintTurn::FormShow);
    OnHide = ui::method(this, &TForm_PrintTurn::FormHide);
    Layout();
}

// Unlinks the grid while it and DS both still exist, so neither refers to the other while the
// members are being destroyed.
TForm_PrintTurn::~TForm_PrintTurn() { Grid1.DataSource(nullptr); }

void TForm_PrintTurn::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 800, 400);
    L::Fill(Grid1, L::Margin, L::ButtonHeight + L::Gap);
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2, &BitBtn3}, 140);
}

void TForm_PrintTurn::QCalcFields(db::Query& q) {
    q.FieldByName("OPER").AsString(JobKindName(q.FieldByName("KOD_ACTION").AsInteger()));
    q.FieldByName("SERVER").AsString(text::printable(q.FieldByName("SERVER_NAME").AsString()));
}

// Closes the query before it is prepared and opened anew on the shared read transaction, so it can
// be called with the list open or closed.
void TForm_PrintTurn::Reopen() {
    if (Q.Active()) Q.Close();
    Q.SetTransaction(Form_Base->TransactionRead);
    Q.Prepare();
    Q.Open();
}

void TForm_PrintTurn::FormShow(ui::Object&) {
    // Both timers stop before the list is read, so neither fires while the user is choosing a job.
    Form_Base->Timer_Start.Enabled(false);
    Form_Base->TimerClearTurn.Enabled(false);
    Reopen();
}

void TForm_PrintTurn::FormHide(ui::Object&) {
    if (Q.Active()) Q.Close();
    // At item 0 or 1 the timers stay stopped; from item 2 on both start again.
    if (Form_VariantsPrint->RG_KS.ItemIndex() >= 2) {
        Form_Base->Timer_Start.Enabled(true);
        Form_Base->TimerClearTurn.Enabled(true);
    }
}

namespace {

// Only the OK answer counts as consent; any other result of the message box leaves the jobs alone.
bool Confirmed(const char* text, const char* caption) {
    return ui::Application::instance().MessageBox(text, caption, ui::MB_OKCANCEL) == ui::IDOK;
}

// One deletion unit; a database that refuses it says so and keeps the jobs.
void Delete(const std::function<void()>& unit) {
    try {
        // The unit has to commit TransactionWrite itself as its last step, as both callers do; an
        // exception before that point skips the commit.
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, unit);
    } catch (const std::exception& e) {
        ui::ShowMessage(e);
    }
}

}  // namespace

void TForm_PrintTurn::BitBtn1Click(ui::Object&) {
    if (!Q.Active() || Q.IsEmpty()) return;
    if (!Confirmed("Вы действительно хотите удалить это задание из очереди ?", "Удаление")) return;
    // The values are copied before anything is deleted: the messages and the log need them, and
    // Reopen replaces the current record.
    const std::int64_t kod = Q.FieldByName("KOD").AsInt64();
    const std::int64_t order = Q.FieldByName("KOD_ZAKAZ").AsInt64();
    const int kind = Q.FieldByName("KOD_ACTION").AsInteger();
    // The number comes from the joined order and is NULL for a taken job whose order is gone,
    // while KOD_ZAKAZ comes from the job itself and is still there.
    const std::string number = Q.FieldByName("NUMBER_ZAKAZ").AsString();
    if (Q.FieldByName("TAKEN").AsInteger() == 1) {
        // A job a print server took: settled unless its server is in it now.
        namespace ps = printing::printserver;
        const std::string server = Q.FieldByName("SERVER").AsString();
        try {
            if (ps::SettleTaken(Form_Base->MyDB, kod, ps::SettledJobText(kind, order, number, server)) ==
                ps::Settle::Running)
                ui::ShowMessage(ps::RunningJobText(server));
        } catch (const std::exception& e) {
            ui::ShowMessage(e);
        }
        Reopen();
        // A taken job must not reach the DELETE below: its KOD belongs to ACTIONS_TAKEN, not to
        // ACTIONS_TURN.
        return;
    }
    Delete([&] {
        db::Query& w = Form_Base->QWrite1;
        w.Close();
        w.SQL = {"DELETE FROM ACTIONS_TURN WHERE KOD = :K"};
        w.ParamByName("K").AsInt64(kod);
        // If the job left the queue while the question stood open, no row is deleted, and the
        // RowsAffected test keeps its receipt from being logged as dropped.
        w.ExecSQL();
        // A receipt job dropped by hand is named, so the receipt can be made up.
        if (kind == 20 && w.RowsAffected() > 0)
            core::writer::AppendLog(Form_Main->Writer, printing::printserver::kServerArea, core::shift_rules::LostReceiptText(order, number));
        Form_Base->TransactionWrite.Commit();
    });
    Reopen();
}

// Does not depend on the selected row, and asks even when the list is empty.
void TForm_PrintTurn::BitBtn2Click(ui::Object&) {
    if (!Confirmed("Вы действительно хотите очистить очередь печати ?", "Очистка очереди печати")) return;
    Delete([&] {
        core::shift_rules::EmptyPrintQueue(Form_Main->Writer, printing::printserver::kServerArea);
        Form_Base->TransactionWrite.Commit();
    });
    Reopen();
}
