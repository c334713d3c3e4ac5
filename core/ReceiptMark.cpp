#include "core/ReceiptMark.h"

#include <algorithm>

#include "core/WorkstationRun.h"
#include "platform/text/codepage.h"

namespace core::receipt_mark {
namespace {

void Run(db::Query& q, const db::StringList& sql) {
    q.Close();
    q.SQL = sql;
}

// The order's marks in both tables, a mark of this version first, by the
// order (:K), the previous version's setting (:N) and the order as its
// number (:F).
const std::string kMarkRead =
    "SELECT 0 AS LEGACY, M.WORKSTATION_ID, M.WORKSTATION_NAME, M.START_TIME, M.KOD_PERSON, M.ATTACHMENT_ID,\n"
    "M.RUN_ID, M.NOTES_TOKEN, P.FIO FROM RECEIPT_MARK M LEFT OUTER JOIN PERSON P ON P.KOD = M.KOD_PERSON\n"
    "WHERE M.KOD_ZAKAZ = :K\n"
    "UNION ALL SELECT 1, NULL, STRING_PARAM, DATE_PARAM, NULL, NULL, NULL, NULL, NULL FROM MY_PARAM\n"
    "WHERE NAME_PARAM = :N AND FLOAT_PARAM = :F ORDER BY 1";

// In a block: the first row of kMarkRead into its outputs, `first` run
// before it is returned.
std::string FirstMarkInBlock(const std::string& first) {
    return "  FOR " + kMarkRead +
           "\n    INTO :LEGACY, :WORKSTATION_ID, :WORKSTATION_NAME, :START_TIME, :KOD_PERSON, :ATTACHMENT_ID, :RUN_ID,\n"
           "      :NOTES_TOKEN, :FIO\n"
           "  DO BEGIN\n" + first + "    SUSPEND;\n    LEAVE;\n  END";
}

}  // namespace

bool IsOwn(const Mark& m, const Workstation& me) {
    if (!m.legacy) return m.workstationId == text::utf8_prefix(me.id, kIdWidth);
    // The previous version recorded the name cut to its column, as it stood:
    // a control character in it is replaced in this workstation's name now.
    return text::printable(m.workstationName) == text::utf8_prefix(me.name, kLegacyNameWidth);
}

// The mark of the current row of a read of FindMark's columns.
Mark MarkOfRow(db::Query& q) {
    Mark m;
    m.legacy = q.FieldByName("LEGACY").AsInteger() != 0;
    if (!m.legacy) m.workstationId = q.FieldByName("WORKSTATION_ID").AsString();
    m.workstationName = q.FieldByName("WORKSTATION_NAME").AsString();
    if (!q.FieldByName("START_TIME").IsNull()) m.started = q.FieldByName("START_TIME").AsDateTime();
    if (!m.legacy) {
        m.person = q.FieldByName("KOD_PERSON").AsInt64();
        m.personFio = q.FieldByName("FIO").AsString();
        if (!q.FieldByName("ATTACHMENT_ID").IsNull()) m.attachment = q.FieldByName("ATTACHMENT_ID").AsInt64();
        if (!q.FieldByName("RUN_ID").IsNull()) m.run = q.FieldByName("RUN_ID").AsInt64();
        if (!q.FieldByName("NOTES_TOKEN").IsNull()) m.token = q.FieldByName("NOTES_TOKEN").AsString();
    }
    return m;
}

// The order of the current row of a read of ReadOrder's columns.
void OrderOfRow(db::Query& q, LockedOrder& o) {
    o.found = true;
    o.status = q.FieldByName("STATUS").AsInteger();
    o.number = q.FieldByName("NUMBER_ZAKAZ").AsInt64();
    o.shift = q.FieldByName("KOD_SMENA").AsInt64();
    o.opened = q.FieldByName("DATE_OPEN").AsDateTime();
    o.closedInShift = !q.FieldByName("KOD_SMENA_CLOSE").IsNull();
}

std::optional<Mark> FindMark(db::Query& q, std::int64_t kod) {
    // Both tables in one statement (one round trip on every write of an
    // order); a mark of this version comes first. The previous version's is
    // found by its index (MY_PARAM_NAME_FLOAT), never by reading the settings.
    Run(q, {kMarkRead});
    q.ParamByName("K").AsInt64(kod);
    q.ParamByName("N").AsString(kLegacyName);
    q.ParamByName("F").AsFloat(static_cast<double>(kod));
    q.Open();
    std::optional<Mark> mark;
    if (!q.IsEmpty()) {
        q.First();
        mark = MarkOfRow(q);
    }
    q.Close();
    return mark;
}

ClaimReads ReadForClaim(db::Query& q, std::int64_t kod, const std::string& ownId, const std::string& ownTokens) {
    // FindMark's read, then LockOrder's two, in the order they run one by
    // one. WHAT says which read a row comes from: 0 the committed mark, 1 the
    // order (LOCKED says how), 2 the mark under the lock.
    Run(q, {"EXECUTE BLOCK (K BIGINT = :K, N TYPE OF COLUMN MY_PARAM.NAME_PARAM = :N, F DOUBLE PRECISION = :F,",
            "I TYPE OF COLUMN RECEIPT_MARK.WORKSTATION_ID = :I, TK VARCHAR(" + std::to_string(kOwnTokensWidth) + ") = :TK)",
            "RETURNS (WHAT SMALLINT, LOCKED SMALLINT, LEGACY SMALLINT,",
            "WORKSTATION_ID TYPE OF COLUMN RECEIPT_MARK.WORKSTATION_ID,",
            "WORKSTATION_NAME TYPE OF COLUMN RECEIPT_MARK.WORKSTATION_NAME, START_TIME TIMESTAMP, KOD_PERSON BIGINT,",
            "ATTACHMENT_ID BIGINT, RUN_ID BIGINT, NOTES_TOKEN TYPE OF COLUMN RECEIPT_MARK.NOTES_TOKEN,",
            "FIO TYPE OF COLUMN PERSON.FIO,",
            "STATUS TYPE OF COLUMN ZAKAZ.STATUS, NUMBER_ZAKAZ TYPE OF COLUMN ZAKAZ.NUMBER_ZAKAZ,",
            "KOD_SMENA TYPE OF COLUMN ZAKAZ.KOD_SMENA, DATE_OPEN TYPE OF COLUMN ZAKAZ.DATE_OPEN,",
            "KOD_SMENA_CLOSE TYPE OF COLUMN ZAKAZ.KOD_SMENA_CLOSE, SUMMA_NACENKA DOUBLE PRECISION,",
            "NAME_NACENKA TYPE OF COLUMN ZAKAZ.NAME_NACENKA, SKIDKA DOUBLE PRECISION, KASSA_SUMMA DOUBLE PRECISION)",
            "AS",
            "DECLARE FOUND SMALLINT = 0;",
            "BEGIN",
            "  WHAT = 0;",
            "  LOCKED = 1;",
            FirstMarkInBlock("    IF (LEGACY = 1 OR :I IS NULL OR WORKSTATION_ID <> :I\n"
                             "      OR (NOTES_TOKEN IS NOT NULL AND POSITION(NOTES_TOKEN IN :TK) = 0)) THEN LOCKED = 0;\n"),
            "  WHAT = 1;",
            "  IF (LOCKED = 1) THEN",
            "    FOR SELECT STATUS, NUMBER_ZAKAZ, KOD_SMENA, DATE_OPEN, KOD_SMENA_CLOSE, SUMMA_NACENKA, NAME_NACENKA,",
            "      SKIDKA, KASSA_SUMMA FROM ZAKAZ WHERE KOD = :K WITH LOCK",
            "      INTO :STATUS, :NUMBER_ZAKAZ, :KOD_SMENA, :DATE_OPEN, :KOD_SMENA_CLOSE, :SUMMA_NACENKA, :NAME_NACENKA,",
            "      :SKIDKA, :KASSA_SUMMA",
            "    DO BEGIN",
            "      FOUND = 1;",
            "      SUSPEND;",
            "    END",
            "  ELSE",
            "    FOR SELECT STATUS, NUMBER_ZAKAZ, KOD_SMENA, DATE_OPEN, KOD_SMENA_CLOSE FROM ZAKAZ WHERE KOD = :K",
            "      INTO :STATUS, :NUMBER_ZAKAZ, :KOD_SMENA, :DATE_OPEN, :KOD_SMENA_CLOSE",
            "    DO SUSPEND;",
            "  IF (LOCKED = 0 OR FOUND = 0) THEN EXIT;",
            "  WHAT = 2;",
            FirstMarkInBlock(""),
            "END"});
    q.ParamByName("K").AsInt64(kod);
    q.ParamByName("N").AsString(kLegacyName);
    q.ParamByName("F").AsFloat(static_cast<double>(kod));
    // Tokens too many for the parameter: the caller judges the mark itself
    // from its notes, as it judges one that may be another's.
    const bool judgedHere = !ownId.empty() && ownTokens.size() <= kOwnTokensWidth;
    if (judgedHere)
        q.ParamByName("I").AsString(text::utf8_prefix(ownId, kIdWidth));
    else
        q.ParamByName("I").Clear();
    q.ParamByName("TK").AsString(judgedHere ? ownTokens : std::string());
    q.Open();
    ClaimReads r;
    r.locked = true;  // unless the committed mark said otherwise
    for (q.First(); !q.Eof(); q.Next()) {
        switch (q.FieldByName("WHAT").AsInteger()) {
        case 0:
            r.seen = MarkOfRow(q);
            r.locked = q.FieldByName("LOCKED").AsInteger() != 0;
            break;
        case 1:
            OrderOfRow(q, r.order);
            if (r.locked)
                r.order.sums = OrderSums{q.FieldByName("SUMMA_NACENKA").AsFloat(), q.FieldByName("NAME_NACENKA").AsString(),
                                         q.FieldByName("SKIDKA").AsFloat() + q.FieldByName("KASSA_SUMMA").AsFloat()};
            break;
        case 2:
            r.order.mark = MarkOfRow(q);
            break;
        }
    }
    q.Close();
    return r;
}

std::vector<std::int64_t> MarkedOrders(db::Query& q) {
    Run(q, {"SELECT KOD_ZAKAZ FROM RECEIPT_MARK UNION",
            "SELECT CAST(FLOAT_PARAM AS BIGINT) FROM MY_PARAM WHERE NAME_PARAM = :N AND FLOAT_PARAM IS NOT NULL"});
    q.ParamByName("N").AsString(kLegacyName);
    q.Open();
    std::vector<std::int64_t> kods;
    for (q.First(); !q.Eof(); q.Next()) kods.push_back(q.Fields(0).AsInt64());
    q.Close();
    return kods;
}

LockedOrder ReadOrder(db::Query& q, std::int64_t kod, bool lock) {
    LockedOrder o;
    Run(q, {std::string("SELECT STATUS, NUMBER_ZAKAZ, KOD_SMENA, DATE_OPEN, KOD_SMENA_CLOSE FROM ZAKAZ WHERE KOD = :K") +
            (lock ? " WITH LOCK" : "")});
    q.ParamByName("K").AsInt64(kod);
    q.Open();
    if (!q.IsEmpty()) OrderOfRow(q, o);
    q.Close();
    return o;
}

LockedOrder LockOrder(db::Query& q, std::int64_t kod) {
    LockedOrder o = ReadOrder(q, kod, true);
    if (o.found) o.mark = FindMark(q, kod);
    return o;
}

namespace {

// The mark's write, by the order (:K), the workstation (:I, :N), the person
// (:P), the run (:R) and the notes' token (:T): as a statement, and in
// PutWhileHeld's block.
const std::string kPutMark =
    "UPDATE OR INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME, KOD_PERSON, START_TIME,\n"
    "ATTACHMENT_ID, RUN_ID, NOTES_TOKEN) VALUES (:K, :I, :N, :P, CURRENT_TIMESTAMP, CURRENT_CONNECTION, :R, :T)\n"
    "MATCHING (KOD_ZAKAZ)";

void BindMark(db::Query& q, std::int64_t kod, const Workstation& me, std::int64_t person, const std::string& token) {
    if (token.empty())
        q.ParamByName("T").Clear();
    else
        q.ParamByName("T").AsString(token);
    if (const std::int64_t run = core::run::Current())
        q.ParamByName("R").AsInt64(run);
    else
        q.ParamByName("R").Clear();
    q.ParamByName("K").AsInt64(kod);
    q.ParamByName("I").AsString(text::utf8_prefix(me.id, kIdWidth));
    q.ParamByName("N").AsString(text::utf8_prefix(me.name, kNameWidth));
    q.ParamByName("P").AsInt64(person);
}

}  // namespace

namespace {

// The mark's block: the mark made (MADE 1) only where `held` (a condition on
// the block's inputs, or empty) holds, and only while the server holds this
// program's lease (:R) fresh by the rule others judge it by, renewed within
// :F ("in the future" included); MADE 2 when it does not. `inputs` are more
// of the block's inputs.
db::StringList PutBlock(const std::string& inputs, const std::string& held) {
    return {"EXECUTE BLOCK (K BIGINT = :K, I TYPE OF COLUMN RECEIPT_MARK.WORKSTATION_ID = :I,",
            "N TYPE OF COLUMN RECEIPT_MARK.WORKSTATION_NAME = :N, P BIGINT = :P, R BIGINT = :R,",
            "T TYPE OF COLUMN RECEIPT_MARK.NOTES_TOKEN = :T, F INTEGER = :F" + inputs + ")",
            "RETURNS (MADE SMALLINT)",
            "AS",
            "BEGIN",
            "  MADE = 0;",
            "  IF (:R IS NOT NULL AND NOT EXISTS(SELECT 1 FROM WORKSTATION_RUNS WHERE RUN_ID = :R",
            "      AND " + core::run::FreshOnServer(":F") + ")) THEN",
            "    MADE = 2;",
            "  ELSE IF (" + (held.empty() ? std::string("1 = 1") : held) + ") THEN",
            "  BEGIN",
            "    " + kPutMark + ";",
            "    MADE = 1;",
            "  END",
            "  SUSPEND;",
            "END"};
}

bool RunPut(db::Query& q) {
    // A program on a database with leases whose run is not made yet: others
    // could judge its mark by nothing but its attachment.
    if (core::run::Current() == 0 && core::run::Fenced()) throw LeaseNotFresh(core::run::FencedText());
    q.ParamByName("F").AsInt64(core::run::Times().fresh);
    auto put = [&] {
        q.Open();
        const int made = q.IsEmpty() ? 0 : q.FieldByName("MADE").AsInteger();
        q.Close();
        return made;
    };
    int made = put();
    // Not fresh on the server's clock, though this computer's says the
    // lease renews: the server's clock was set forward since its last
    // renewal. Renewed now, the server holds it fresh by its clock too.
    if (made == 2 && !core::run::Fenced() && core::run::RenewNow()) made = put();
    if (made == 2) throw LeaseNotFresh(core::run::FencedText());
    return made == 1;
}

}  // namespace

void Put(db::Query& q, std::int64_t kod, const Workstation& me, std::int64_t person, const std::string& token) {
    Run(q, PutBlock("", ""));
    BindMark(q, kod, me, person, token);
    RunPut(q);
}

bool PutWhileHeld(db::Query& q, std::int64_t kod, const Workstation& me, std::int64_t person, const HeldIdentity& held,
                  const std::string& token) {
    Run(q, PutBlock(", HI TYPE OF COLUMN WORKSTATION_IDENTITY.WORKSTATION_ID = :HI, HA BIGINT = :HA, HR BIGINT = :HR",
                    "EXISTS(SELECT 1 FROM WORKSTATION_IDENTITY WHERE WORKSTATION_ID = :HI AND ATTACHMENT_ID = :HA\n"
                    "      AND COALESCE(RUN_ID, 0) = :HR)"));
    BindMark(q, kod, me, person, token);
    q.ParamByName("HI").AsString(held.id);
    q.ParamByName("HA").AsInt64(held.attachment);
    q.ParamByName("HR").AsInt64(held.run);
    return RunPut(q);
}

namespace {

void DropNew(db::Query& q, std::int64_t kod, const std::string& id) {
    Run(q, {"DELETE FROM RECEIPT_MARK WHERE KOD_ZAKAZ = :K AND WORKSTATION_ID = :I"});
    q.ParamByName("K").AsInt64(kod);
    q.ParamByName("I").AsString(text::utf8_prefix(id, kIdWidth));
    q.ExecSQL();
    q.Close();
}

void DropLegacy(db::Query& q, std::int64_t kod, const std::string& name) {
    Run(q, {"DELETE FROM MY_PARAM WHERE NAME_PARAM = :N AND FLOAT_PARAM = :K AND STRING_PARAM = :S"});
    q.ParamByName("N").AsString(kLegacyName);
    q.ParamByName("K").AsFloat(static_cast<double>(kod));
    q.ParamByName("S").AsString(text::utf8_prefix(name, kLegacyNameWidth));
    q.ExecSQL();
    q.Close();
}

}  // namespace

void Drop(db::Query& q, std::int64_t kod, const Mark& mark) {
    if (mark.legacy)
        DropLegacy(q, kod, mark.workstationName);
    else
        DropNew(q, kod, mark.workstationId);
}

void DropOwn(db::Query& q, std::int64_t kod, const Workstation& me) {
    // DropNew's delete, then the previous version's marks by the names it
    // wrote, which may differ from this workstation's name in a control
    // character: in one statement.
    Run(q, {"EXECUTE BLOCK (K BIGINT = :K, I TYPE OF COLUMN RECEIPT_MARK.WORKSTATION_ID = :I,",
            "N TYPE OF COLUMN MY_PARAM.NAME_PARAM = :N, F DOUBLE PRECISION = :F)",
            "RETURNS (STRING_PARAM TYPE OF COLUMN MY_PARAM.STRING_PARAM)",
            "AS",
            "BEGIN",
            "  DELETE FROM RECEIPT_MARK WHERE KOD_ZAKAZ = :K AND WORKSTATION_ID = :I;",
            "  FOR SELECT STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM = :N AND FLOAT_PARAM = :F INTO :STRING_PARAM",
            "  DO SUSPEND;",
            "END"});
    q.ParamByName("K").AsInt64(kod);
    q.ParamByName("I").AsString(text::utf8_prefix(me.id, kIdWidth));
    q.ParamByName("N").AsString(kLegacyName);
    q.ParamByName("F").AsFloat(static_cast<double>(kod));
    q.Open();
    std::vector<std::string> own;
    for (q.First(); !q.Eof(); q.Next()) {
        Mark m;
        m.legacy = true;
        m.workstationName = q.FieldByName("STRING_PARAM").AsString();
        if (IsOwn(m, me)) own.push_back(m.workstationName);
    }
    q.Close();
    for (const std::string& name : own) DropLegacy(q, kod, name);
}

bool MarkerRunning(db::Database& database, const Mark& m) {
    return m.attachment && core::run::MayBeWorking(database, m.run, m.attachment);
}

bool EndMarker(db::Database& database, const Mark& m) {
    // The mark's attachment only if it began before the mark was made: after
    // a restore the server gives its number to another.
    return !m.attachment || core::run::EndAttachments(database, m.run, m.attachment,
                                                     m.started.days > 0 ? std::optional(m.started) : std::nullopt);
}

std::string InProgressText(const std::string& orderNumber, const Mark& m) {
    return "Чек заказа № " + orderNumber + " сейчас пробивается на рабочем месте «" + text::printable(m.workstationName) +
           "»: дождитесь, пока его закончат, или закройте заказ на том рабочем месте.";
}

std::string SilentText(const std::string& orderNumber, const Mark& m, int seconds) {
    return "Рабочее место «" + text::printable(m.workstationName) +
           "» не отвечает серверу базы данных: оно выключено, потеряло сеть или зависло. Его чек заказа № " +
           orderNumber + " мог ещё пробиваться; разобрать его можно будет через " + std::to_string(seconds) +
           " с. Если то рабочее место вернётся, закройте заказ на нём.";
}

std::string BusyText(db::Database& database, const std::string& orderNumber, const Mark& m) {
    // Its lease still fresh, the workstation may well be printing (one whose
    // connections were all dropped connects again): only a silent one is
    // said not to answer. One this program saw renew a moment ago is not
    // silent, however old the server's clock calls its lease (a clock set
    // forward).
    const core::run::Standing s = core::run::StandOf(database, m.run, m.attachment);
    return s.stand == core::run::Stand::Stopping && !s.seenRenewing &&
                   !core::run::Fresh(std::max(s.silentMs, s.observedMs), s.by)
               ? SilentText(orderNumber, m, s.waitSeconds)
               : InProgressText(orderNumber, m);
}

std::string SettlingElsewhereText(const std::string& orderNumber) {
    return "Заказ № " + orderNumber +
           " сейчас разбирают или изменяют на другом рабочем месте. Дождитесь, пока там закончат, и откройте его снова.";
}

std::string BlockedText(const Mark& m) {
    return "чек начат на рабочем месте «" + text::printable(m.workstationName) + "» и не завершён";
}

std::string SettledMeanwhileText(const std::string& orderNumber) {
    return "Чек заказа № " + orderNumber +
           " разобран на другом рабочем месте, пока заказ закрывался здесь. Чек не пробит; закройте заказ ещё раз.";
}

std::string RefusalText(const std::string& orderNumber, const Mark& m) {
    return "Чек заказа № " + orderNumber + " начат на рабочем месте «" + text::printable(m.workstationName) +
           "» и не завершён. Закройте заказ на том рабочем месте: только там известно, пробит ли чек. Если то "
           "рабочее место не вернётся, чек по журналу его кассы разберёт начальник смены или администратор.";
}

}  // namespace core::receipt_mark
