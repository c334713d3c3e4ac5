#include "core/ReceiptMark.h"

#include "core/WorkstationRun.h"
#include "platform/text/codepage.h"

namespace core::receipt_mark {
namespace {

void Run(db::Query& q, const db::StringList& sql) {
    q.Close();
    q.SQL = sql;
}

}  // namespace

bool IsOwn(const Mark& m, const Workstation& me) {
    if (!m.legacy) return m.workstationId == text::utf8_prefix(me.id, kIdWidth);
    // The previous version recorded the name cut to its column, as it stood:
    // a control character in it is replaced in this workstation's name now.
    return text::printable(m.workstationName) == text::utf8_prefix(me.name, kLegacyNameWidth);
}

std::optional<Mark> FindMark(db::Query& q, std::int64_t kod) {
    // Both tables in one statement (one round trip on every write of an
    // order); a mark of this version comes first. The previous version's is
    // found by its index (MY_PARAM_NAME_FLOAT), never by reading the settings.
    Run(q, {"SELECT 0 AS LEGACY, M.WORKSTATION_ID, M.WORKSTATION_NAME, M.START_TIME, M.KOD_PERSON, M.ATTACHMENT_ID,",
            "M.RUN_ID, M.NOTES_TOKEN, P.FIO FROM RECEIPT_MARK M LEFT OUTER JOIN PERSON P ON P.KOD = M.KOD_PERSON",
            "WHERE M.KOD_ZAKAZ = :K",
            "UNION ALL SELECT 1, NULL, STRING_PARAM, DATE_PARAM, NULL, NULL, NULL, NULL, NULL FROM MY_PARAM",
            "WHERE NAME_PARAM = :N AND FLOAT_PARAM = :F ORDER BY 1"});
    q.ParamByName("K").AsInt64(kod);
    q.ParamByName("N").AsString(kLegacyName);
    q.ParamByName("F").AsFloat(static_cast<double>(kod));
    q.Open();
    std::optional<Mark> mark;
    if (!q.IsEmpty()) {
        q.First();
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
        mark = m;
    }
    q.Close();
    return mark;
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
    o.found = !q.IsEmpty();
    if (o.found) {
        o.status = q.FieldByName("STATUS").AsInteger();
        o.number = q.FieldByName("NUMBER_ZAKAZ").AsInt64();
        o.shift = q.FieldByName("KOD_SMENA").AsInt64();
        o.opened = q.FieldByName("DATE_OPEN").AsDateTime();
        o.closedInShift = !q.FieldByName("KOD_SMENA_CLOSE").IsNull();
    }
    q.Close();
    return o;
}

LockedOrder LockOrder(db::Query& q, std::int64_t kod) {
    LockedOrder o = ReadOrder(q, kod, true);
    if (o.found) o.mark = FindMark(q, kod);
    return o;
}

void Put(db::Query& q, std::int64_t kod, const Workstation& me, std::int64_t person, const std::string& token) {
    Run(q, {"UPDATE OR INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME, KOD_PERSON, START_TIME,",
            "ATTACHMENT_ID, RUN_ID, NOTES_TOKEN) VALUES (:K, :I, :N, :P, CURRENT_TIMESTAMP, CURRENT_CONNECTION, :R, :T)",
            "MATCHING (KOD_ZAKAZ)"});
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
    q.ExecSQL();
    q.Close();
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
    DropNew(q, kod, me.id);
    // The previous version's marks by the names it wrote, which may differ
    // from this workstation's name in a control character.
    Run(q, {"SELECT STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM = :N AND FLOAT_PARAM = :K"});
    q.ParamByName("N").AsString(kLegacyName);
    q.ParamByName("K").AsFloat(static_cast<double>(kod));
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
    return !m.attachment || core::run::EndAttachments(database, m.run, m.attachment);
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
    const core::run::Standing s = core::run::StandOf(database, m.run, m.attachment);
    return s.stand == core::run::Stand::Stopping ? SilentText(orderNumber, m, s.waitSeconds)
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
