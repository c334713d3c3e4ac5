#include "orders/OrderData.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "core/FiscalRegister.h"
#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/ShiftRules.h"
#include "core/TestHold.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_ReceiptMark.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"

namespace orders {

void Reopen(db::Query& q) {
    q.Close();
    q.Prepare();
    q.Open();
    q.First();
}

bool LocateKod(db::Query& q, std::int64_t kod) {
    return HasRow(q) && q.Locate("KOD", db::Value(static_cast<long long>(kod)));
}

bool ReopenAt(db::Query& q, std::int64_t kod) {
    Reopen(q);
    return LocateKod(q, kod);
}

bool LocateCurrentUser(db::Query& person) {
    if (person.Active() && LocateKod(person, CurrentUserKod)) return true;
    return ReopenAt(person, CurrentUserKod);
}

std::string NoCurrentUserText() {
    return "Пользователь < " + CurrentUserFio +
           " > не найден среди сотрудников: возможно, его удалили на другом рабочем месте. Заказ не создан. "
           "Войдите в программу заново.";
}

db::Query& WriteStatement(std::initializer_list<std::string> lines) { return core::writer::Statement(Form_Main->Writer, lines); }

void StartWrite() {
    Form_Base->QWrite1.Close();
    core::writer::StartWrite(Form_Base->TransactionWrite);
}

void WriteUnit(const std::function<void()>& body) {
    Form_Base->QWrite1.Close();
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, body);
}

void LockShiftRow(std::int64_t shiftKod) { core::shift_rules::LockShiftRow(WriteStatement({}), shiftKod); }

Claim ClaimOrder(std::int64_t kod, int maxStatus, bool ownReceipt) {
    Claim c;
    c.kod = kod;
    const core::fiscal::LockedForReceipt locked =
        core::fiscal::LockOrderForWrite(WriteStatement({}), kod, ownReceipt);
    c.order = locked.order;
    if (!c.order.found || c.order.status > maxStatus)
        c.result = Claim::Gone;
    else if (locked.mark == core::fiscal::MarkStand::Other)
        c.result = Claim::Marked;
    else
        c.result = Claim::Claimed;
    if (!c) Form_Base->TransactionWrite.Rollback();
    return c;
}

void OrderChangedElsewhere() {
    if (Form_Zakaz && Form_Zakaz->CheckZakazStatus()) return;
    Inform(kChangedElsewhereText);
}

void RefuseMarked(std::int64_t kod, std::int64_t number, const core::receipt_mark::Mark& mark) {
    // While the workstation that began the receipt runs (or stopped too
    // lately for its receipt to be over), the user is told that the receipt
    // is being printed there, and no way out is offered.
    if (core::receipt_mark::MarkerRunning(Form_Base->MyDB, mark))
        return Inform(core::receipt_mark::BusyText(Form_Base->MyDB, std::to_string(number), mark));
    const std::string text = core::receipt_mark::RefusalText(std::to_string(number), mark);
    if (CurrentUserStatus > kStatusChief) return Inform(text);
    if (ui::Application::instance().MessageBox(text + "\n\nРазобрать этот чек сейчас?", kReceiptMarkCaption,
                                               ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    Form_ReceiptMark->Settle(kod);
    // The order window shows the order as the decision left it.
    if (IsShowing(Form_Zakaz) && HasRow(Form_Base->QZakaz) && OrderKod() == kod && ReopenAt(Form_Base->QZakaz, kod)) {
        Reopen(Form_Base->QZakazStr);
        if (OrderStatus() > 1) Form_Zakaz->CanEdit = false;
        Form_Zakaz->FormShow(*Form_Zakaz);
    }
}

void RefuseShiftClose(const core::shift_rules::CloseBlocks& blocks) {
    const std::string text = core::shift_rules::RefusalText(blocks);
    // The way out is offered for the receipts no running workstation is carrying out.
    const std::vector<std::int64_t> marked = blocks.Marked(
        [](const core::receipt_mark::Mark& m) { return !core::receipt_mark::MarkerRunning(Form_Base->MyDB, m); });
    if (marked.empty() || CurrentUserStatus > kStatusChief) return Inform(text);
    if (ui::Application::instance().MessageBox(text + "\n\nРазобрать незавершённые чеки сейчас?", kReceiptMarkCaption,
                                               ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    for (std::int64_t kod : marked)
        if (Form_ReceiptMark->Settle(kod) == TForm_ReceiptMark::Outcome::Cancelled) break;
}

bool RefusedForMark(std::int64_t kod) {
    db::Query& q = ReadStatement({"SELECT NUMBER_ZAKAZ FROM ZAKAZ WHERE KOD = :K"},
                                 [&](db::Query& r) { r.ParamByName("K").AsInt64(kod); });
    const std::int64_t number = q.IsEmpty() ? 0 : q.FieldByName("NUMBER_ZAKAZ").AsInt64();
    q.Close();
    const std::optional<core::receipt_mark::Mark> mark = core::receipt_mark::FindMark(q, kod);
    if (!mark || core::fiscal::JudgeMark(*mark, kod, false) != core::fiscal::MarkStand::Other) return false;
    RefuseMarked(kod, number, *mark);
    return true;
}

bool ClaimHeld(const Claim& c) {
    switch (c.result) {
    case Claim::Claimed:
        return true;
    case Claim::Gone:
        OrderChangedElsewhere();
        return false;
    case Claim::Marked:
        RefuseMarked(c.kod, c.order.number, *c.order.mark);
        return false;
    case Claim::Unmarked:
        Inform(core::receipt_mark::SettledMeanwhileText(std::to_string(c.order.number)));
        return false;
    }
    return false;
}

void CloseZakaz(std::int64_t kod, int statusClose, std::int64_t shift) {
    core::shift_rules::CloseOrder(Form_Base->MyStoredProc, kod, statusClose, shift);
}

void LockShiftRowAndCloseZakaz(std::int64_t lockedShift, std::int64_t kod, int statusClose, std::int64_t shift) {
    core::shift_rules::LockShiftRowAndCloseOrder(WriteStatement({}), Form_Base->MyStoredProc, lockedShift, kod, statusClose,
                                                 shift, false);
}

bool WriteOrderUnit(std::int64_t kod, const std::function<void()>& body) {
    const int shown = std::max(1, OrderStatus());
    Claim claim;
    try {
        WriteUnit([&] {
            claim = ClaimOrder(kod, shown);
            if (claim) body();
        });
    } catch (const core::writer::Busy& e) {
        ui::ShowMessage(e.what());
        return false;
    }
    return ClaimHeld(claim);
}

namespace {

// The new order's blocks (their texts are the same for every order).
// Where the database has the new orders' turn, the number comes first, in a
// unit of its own that holds the shift's row only for itself: the turn
// taken, the row locked by key, its status judged on the row held, the
// number written by key. The order's unit then takes the turn again, which
// every shift close takes before the shift's row, reads the shift's status
// again (a close that had the turn first has committed by then) and writes
// the number and the audit line.
// Without the turn: one unit, the shift's row held for all of it.
db::StringList BlockText(const std::vector<std::string>& head, const std::vector<std::string>& body) {
    std::vector<std::string> lines = core::writer::BlockHead(head);
    lines.insert(lines.end(), body.begin(), body.end());
    db::StringList text;
    for (std::string& l : lines) text.Add(std::move(l));
    return text;
}

// The number taken: the shift's row locked by key, its status judged on the
// row held, its counter raised by key; the block goes on inside the IF.
const char* const NumberLines[] = {"  FOR SELECT STATUS, NUMBER_ZAKAZ FROM SMENA WHERE KOD = :KS WITH LOCK",
                                   "    INTO :ST, :NZ",
                                   "  DO IF (ST < 10) THEN SHIFT_OPEN = 1;",
                                   "  IF (SHIFT_OPEN = 1) THEN",
                                   "  BEGIN",
                                   "    NZ = COALESCE(NZ, 0) + 1;",
                                   "    UPDATE SMENA SET NUMBER_ZAKAZ = :NZ WHERE KOD = :KS;"};

db::StringList NumberBlockText() {
    std::vector<std::string> body{"RETURNS (SHIFT_OPEN SMALLINT, NZ BIGINT)", "AS", "DECLARE ST SMALLINT;", "BEGIN",
                                  "  SHIFT_OPEN = 0;", "  NZ = 0;",
                                  // Of the new orders only the one whose turn
                                  // it is queues on the shift's row with the
                                  // closes.
                                  "  FOR SELECT KOD FROM NEW_ORDER_TURN WITH LOCK INTO :ST DO BEGIN END"};
    body.insert(body.end(), std::begin(NumberLines), std::end(NumberLines));
    body.insert(body.end(), {"  END", "  ELSE NZ = 0;", "  SUSPEND;", "END"});
    return BlockText({"KS BIGINT = :KS"}, body);
}

// numbered: the number NZ was taken by NumberBlockText's unit.
db::StringList OrderBlockText(bool numbered) {
    std::vector<std::string> head{"KS BIGINT = :KS", "KZ BIGINT = :KZ", "TT TYPE OF COLUMN MY_LOG.TEXT = :TT"};
    if (numbered) head.push_back("N BIGINT = :N");
    std::vector<std::string> logLine;
    core::writer::LogLineInBlock(head, logLine);
    std::vector<std::string> body{"RETURNS (SHIFT_OPEN SMALLINT, NZ BIGINT)", "AS", "DECLARE ST SMALLINT;",
                                  "DECLARE HELD SMALLINT = 0;", "BEGIN", "  SHIFT_OPEN = 0;", "  NZ = 0;"};
    if (numbered)
        body.insert(body.end(), {"  FOR SELECT KOD FROM NEW_ORDER_TURN WITH LOCK INTO :ST DO HELD = 1;",
                                 // Its row gone (no shift close takes it then):
                                 // the shift's row decides, held to the commit.
                                 "  IF (HELD = 1) THEN",
                                 "  BEGIN",
                                 "    FOR SELECT STATUS FROM SMENA WHERE KOD = :KS INTO :ST",
                                 "    DO IF (ST < 10) THEN SHIFT_OPEN = 1;",
                                 "  END",
                                 "  ELSE",
                                 "  BEGIN",
                                 "    FOR SELECT STATUS FROM SMENA WHERE KOD = :KS WITH LOCK INTO :ST",
                                 "    DO IF (ST < 10) THEN SHIFT_OPEN = 1;",
                                 "  END",
                                 "  IF (SHIFT_OPEN = 1) THEN",
                                 "  BEGIN",
                                 "    NZ = N;"});
    else
        body.insert(body.end(), std::begin(NumberLines), std::end(NumberLines));
    body.insert(body.end(), {"    UPDATE ZAKAZ SET NUMBER_ZAKAZ = :NZ WHERE KOD = :KZ;",
                             // The text as the writer cuts it: to its column's width.
                             "    TX = SUBSTRING(TX || NZ || TT FROM 1 FOR " + std::to_string(kLogTextWidth) + ");"});
    body.insert(body.end(), logLine.begin(), logLine.end());
    body.insert(body.end(), {"  END", "  ELSE NZ = 0;", "  SUSPEND;", "END"});
    return BlockText(head, body);
}

const db::StringList& NumberBlock() {
    static const db::StringList text = NumberBlockText();
    return text;
}

const db::StringList& OrderBlock(bool numbered) {
    static const db::StringList with = OrderBlockText(true), without = OrderBlockText(false);
    return numbered ? with : without;
}

// Whether the database has the new orders' turn (a table the program makes
// at its start, which a start refused by the engine leaves for the next
// one): read once for each attachment. A read that fails (the connection
// lost) counts as no turn and is tried again at the next new order; the
// new order's own unit meets the failure as it would without the turn.
bool HasNewOrderTurn() {
    static std::uint64_t readFor = 0;
    static bool has = false;
    const std::uint64_t stamp = Form_Base->MyDB.MetadataStamp();
    if (stamp != readFor) {
        try {
            db::Query q(Form_Base->MyDB, Form_Base->TransactionRead);
            has = core::shift_rules::HasNewOrderTurnTable(q);
        } catch (const db::Error&) {
            return false;
        }
        readFor = stamp;
    }
    return has;
}

}  // namespace

NewOrderResult CreateOrder(std::int64_t shiftKod, const std::function<std::int64_t()>& write, const NumberedText& log,
                           const std::function<bool()>& claim) {
    // A routine action, and one that holds the shift's row for its number:
    // its statements are kept for the attachment.
    const db::KeptStatementsScope keep(Form_Base->MyDB);
    const core::writer::UnitKind kind(kNewOrderUnit);
    const bool turn = HasNewOrderTurn();
    NewOrderResult result;
    // Each unit starts by claiming the row the order is made from: one taken
    // elsewhere meanwhile gets no number, or no order where it had one.
    auto claimed = [&] {
        result = {};
        if (!claim || claim()) return true;
        result.gone = true;
        Form_Base->TransactionWrite.Rollback();
        return false;
    };
    std::int64_t number = 0;
    if (turn) {
        WriteUnit([&] {
            if (!claimed()) return;
            db::Query& num = core::writer::Statement(Form_Main->Writer, NumberBlock());
            num.ParamByName("KS").AsInt64(shiftKod);
            num.Open();
            const bool open = !num.IsEmpty() && num.FieldByName("SHIFT_OPEN").AsInteger() != 0;
            number = open ? num.FieldByName("NZ").AsInt64() : 0;
            num.Close();
            if (open)
                Form_Base->TransactionWrite.Commit();
            else
                Form_Base->TransactionWrite.Rollback();
        });
        if (number == 0) return result;
        // Where a test has the turn taken between the two units.
        core::test_hold::At("new order numbered");
    }
    WriteUnit([&] {
        if (!claimed()) return;
        const std::int64_t kod = write();
        db::Query& num = core::writer::Statement(Form_Main->Writer, OrderBlock(turn));
        num.ParamByName("KS").AsInt64(shiftKod);
        num.ParamByName("KZ").AsInt64(kod);
        if (turn) num.ParamByName("N").AsInt64(number);
        core::writer::BindLogLine(Form_Main->Writer, num, "Смена", log.head);
        num.ParamByName("TT").AsString(text::utf8_prefix(log.tail, kLogTextWidth));
        num.Open();
        const bool open = !num.IsEmpty() && num.FieldByName("SHIFT_OPEN").AsInteger() != 0;
        const std::int64_t n = open ? num.FieldByName("NZ").AsInt64() : 0;
        num.Close();
        if (!open) {
            Form_Base->TransactionWrite.Rollback();
            return;
        }
        Form_Base->TransactionWrite.Commit();
        result = {true, false, {kod, n}};
    });
    return result;
}

void SetOrderListHead(db::Query& q) {
    q.SQL = {"select Zakaz.Kod, Zakaz.Kod_Smena, Zakaz.Kod_Menu,",
             "Zakaz.Kod_Person, Zakaz.Status, Zakaz.Number_Zakaz,",
             "Zakaz.Info_Zakaz, Zakaz.Date_Open, Zakaz.Time_Open,",
             "Zakaz.Date_Close, Zakaz.Time_Close, Zakaz.Kod_Ls, Zakaz.Tip_Ls,",
             "Zakaz.Percent, Zakaz.Flag_Skidka, Zakaz.Summa, Zakaz.New_Summa,",
             "Zakaz.Skidka, Zakaz.Kassa, Zakaz.Percent_Nacenka, Zakaz.Summa_Nacenka, Zakaz.NAME_NACENKA, "
             "ZAKAZ.KOD_SMENA_CLOSE, ZAKAZ.MY_INFO, ZAKAZ.KASSA_SUMMA, PERSON.FIO, PERSON.TIP, LS.FIO",
             "from ZAKAZ",
             "Join Person On Zakaz.Kod_Person = Person.Kod",
             "LEFT OUTER Join LS On Zakaz.Kod_LS = LS.Kod"};
}

bool LoadOneOrder(std::int64_t kod) {
    db::Query& z = Form_Base->QZakaz;
    z.Close();
    SetOrderListHead(z);
    z.SQL.Add("where Zakaz.KOD = :K");
    z.ParamByName("K").AsInt64(kod);
    z.Open();
    db::Query& lines = Form_Base->QZakazStr;
    lines.Close();
    lines.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD"};
    lines.ParamByName("KZ").AsInt64(kod);
    lines.Open();
    return !z.IsEmpty();
}

db::Query& ReadStatement(std::initializer_list<std::string> lines, const std::function<void(db::Query&)>& bind) {
    db::Query& q = Form_Base->QRead1;
    q.Close();
    q.SQL.Clear();
    for (const std::string& l : lines) q.SQL.Add(l);
    if (bind) bind(q);
    q.Open();
    return q;
}

db::Query& KeptReadStatement(std::initializer_list<std::string> lines, const std::function<void(db::Query&)>& bind) {
    db::Query& q = Form_Base->QRead1;
    struct Keep {
        db::Query& q;
        ~Keep() { q.KeepPrepared = false; }
    } keep{q};
    q.KeepPrepared = true;
    return ReadStatement(lines, bind);
}

bool Confirm(const std::string& text, const std::string& caption) {
    return ui::Application::instance().MessageBox(text, caption, ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK;
}

void Inform(const std::string& text) { ui::ShowMessage(text); }

bool IsShowing(const ui::Form* f) { return f && f->Showing(); }

void DishReload::BeforeGroupMove(const db::Query& groups) const {
    if (!HasRow(groups) || groups.RecNo() <= 1 || groups.RecNo() >= groups.RecordCount()) return;
    timer.Enabled(false);
    dishes.Close();
    grid.Enabled(false);
}

void DishReload::Hold() const {
    dishes.Close();
    grid.Enabled(false);
    grid.Color(ui::clBtnFace);
    timer.Enabled(false);
    timer.Enabled(true);
}

int OwnRowHeight() {
    if (!Form_Main || !Form_Main->CB_RowHeight.Checked()) return 0;
    std::int32_t h = 0;
    return text::try_str_to_int32(Form_Main->E_RowHeight.Text(), h) && h > 0 ? h : 0;
}

OrderTotals StoreLineTotalsAndRead(std::int64_t orderKod) {
    // The lines' sums and whether the row holds them already, with what the
    // window shows beside them, in one read.
    db::Query& sums = ReadStatement({"SELECT L.S, L.NS, Z.SUMMA_NACENKA, Z.KASSA_SUMMA,",
                                     "CASE WHEN Z.SUMMA = L.S AND Z.NEW_SUMMA = L.NS THEN 1 ELSE 0 END AS STORED FROM",
                                     "(SELECT COALESCE(SUM(SUMMA), 0) AS S, COALESCE(SUM(MY_SUMMA), 0) AS NS",
                                     "FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :K) L LEFT OUTER JOIN ZAKAZ Z ON Z.KOD = :K"},
                                    [&](db::Query& q) { q.ParamByName("K").AsInt64(orderKod); });
    OrderTotals t;
    t.summa = sums.Fields(0).AsFloat();
    t.newSumma = sums.Fields(1).AsFloat();
    t.markup = sums.FieldByName("SUMMA_NACENKA").AsFloat();
    t.kassaSumma = sums.FieldByName("KASSA_SUMMA").AsFloat();
    const bool same = sums.FieldByName("STORED").AsInteger() != 0;
    sums.Close();
    // Stored already (the usual case): the order's row is not written, so
    // showing an order never waits for a workstation that holds it (one in
    // the middle of its receipt).
    if (same) return t;
    WriteUnit([&] {
        // The markup follows the sum it is reckoned on: read back as written.
        db::Query& w = WriteStatement({"UPDATE ZAKAZ SET SUMMA = :S, NEW_SUMMA = :NS WHERE KOD = :K",
                                       "RETURNING SUMMA_NACENKA, KASSA_SUMMA"});
        w.ParamByName("K").AsInt64(orderKod);
        w.ParamByName("S").AsFloat(t.summa);
        w.ParamByName("NS").AsFloat(t.newSumma);
        w.ExecSQL();
        // No row (the order deleted meanwhile): NULL, shown as 0.
        t.markup = w.FieldByName("SUMMA_NACENKA").AsFloat();
        t.kassaSumma = w.FieldByName("KASSA_SUMMA").AsFloat();
        w.Close();
    });
    return t;
}

std::string StoreLineTotalsInBlock(const std::string& order) {
    const std::string lines = " FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :" + order + ")";
    return "UPDATE ZAKAZ SET SUMMA = (SELECT COALESCE(SUM(SUMMA), 0)" + lines +
           ", NEW_SUMMA = (SELECT COALESCE(SUM(MY_SUMMA), 0)" + lines + " WHERE KOD = :" + order + ";";
}

std::pair<double, double> StoreLineTotals(std::int64_t orderKod) {
    const OrderTotals t = StoreLineTotalsAndRead(orderKod);
    return {t.summa, t.newSumma};
}

text::DateTime ServerTime() {
    db::StoredProc& p = Form_Base->MyStoredProc1;
    p.StoredProcName = "MYDATETIME";
    p.ExecProc();
    return p.FieldByName("MYTIME").AsDateTime();
}

std::string BasketNote(std::int64_t orderNumber, text::DateTime serverTime, const std::string& userFio) {
    return "N " + std::to_string(orderNumber) + " в " + text::format_datetime("hh:mm.ss", serverTime) + " " + userFio;
}

}  // namespace orders
