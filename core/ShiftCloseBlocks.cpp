/*
 * Gathers the orders and receipt jobs that stand in the way of closing a shift, and words the
 * messages shown about them. FindCloseBlocks does the reading and fills a CloseBlocks; RefusalText
 * turns that into one text without touching the database. The kitchen part works the same way:
 * KitchenOwedNumbers reads the order numbers, and the functions after it only format them. The
 * reading functions use the caller's query object for one statement after another, so whatever it
 * held before is lost.
 */
#include "core/ShiftCloseBlocks.h"

#include <algorithm>

#include "core/KitchenDue.h"
#include "platform/text/codepage.h"

namespace core::shift_rules {
namespace {

// Only loads the statement. Opening is left to the caller, so that parameters can be set in
// between, as FindCloseBlocks does with :S.
void Run(db::Query& q, const db::StringList& sql) {
    q.Close();
    q.SQL = sql;
}

// The receipt jobs of one table whose order is of the shift or was settled
// into it; a job met again (taken since the queue was read) is the later one.
void ReadJobs(db::Query& q, const db::StringList& sql, bool taken, std::int64_t shift, std::vector<ReceiptJob>& jobs) {
    Run(q, sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.FieldByName("NUMBER_ZAKAZ").IsNull()) continue;  // its order is gone
        // An order begun in shift 7 and settled into shift 8 counts for both. The NULL test comes
        // first so that an order with no closing shift is not compared by whatever number NULL
        // converts to.
        const bool ofShift = q.FieldByName("KOD_SMENA").AsInt64() == shift ||
                             (!q.FieldByName("KOD_SMENA_CLOSE").IsNull() &&
                              q.FieldByName("KOD_SMENA_CLOSE").AsInt64() == shift);
        if (!ofShift) continue;
        ReceiptJob j;
        j.job = q.FieldByName("KOD").AsInt64();
        j.order = q.FieldByName("KOD_ZAKAZ").AsInt64();
        j.number = q.FieldByName("NUMBER_ZAKAZ").AsInt64();
        j.taken = taken;
        // The queue's SELECT has no SERVER_NAME column, so `taken` must be tested before the field
        // is asked for. A waiting job keeps an empty server name.
        if (taken && !q.FieldByName("SERVER_NAME").IsNull()) j.server = q.FieldByName("SERVER_NAME").AsString();
        const auto same = std::find_if(jobs.begin(), jobs.end(), [&](const ReceiptJob& o) { return o.job == j.job; });
        if (same != jobs.end())
            *same = j;
        else
            jobs.push_back(j);
    }
    q.Close();
}

// A name as the list shows it: on one line, and cut to its width in the
// middle, where a long program folder's path is alike (a computer's name
// leads, the folder's own name ends it).
std::string Listed(const std::string& name) {
    // Cutting is done on code points, since cutting UTF-8 bytes could split a Cyrillic letter.
    std::u32string s = text::utf8_to_u32(text::printable(name));
    if (s.size() > kListedNameWidth) {
        // One place is kept for the ellipsis, and the tail gets the odd character. A width of 10
        // would give a head of 4 and a tail of 5, which make 10 with the ellipsis.
        const std::size_t head = (kListedNameWidth - 1) / 2, tail = kListedNameWidth - 1 - head;
        s = s.substr(0, head) + U"…" + s.substr(s.size() - tail);
    }
    return text::u32_to_utf8(s);
}

// Shortens the name in a copy, so the mark kept in CloseBlocks still holds the full workstation
// name.
std::string MarkLine(const receipt_mark::Mark& m) {
    receipt_mark::Mark shown = m;
    shown.workstationName = Listed(m.workstationName);
    return receipt_mark::BlockedText(shown);
}

const char* const kMarkAdvice =
    "Незавершённый чек закройте на том рабочем месте, где он начат. Если оно не вернётся, чек по журналу его кассы "
    "разберёт начальник смены или администратор (окно «Незавершённый чек»).";
const char* const kJobAdvice =
    "Чек из очереди пробьёт сервер печати. Если он не вернётся, снимите задание в «Очередь документов» (настройки "
    "печати) и пробейте чек вручную, а взятый сервером — сначала сверьте с журналом его кассы.";

}  // namespace

// Order keys, not the numbers shown to the user: marked open orders first, then the settling ones.
// An empty `keep` accepts every mark, and open orders without a mark are passed over.
std::vector<std::int64_t> CloseBlocks::Marked(const std::function<bool(const receipt_mark::Mark&)>& keep) const {
    std::vector<std::int64_t> kods;
    for (const OpenOrder& o : open)
        if (o.mark && (!keep || keep(*o.mark))) kods.push_back(o.kod);
    for (const SettlingOrder& s : settling)
        if (!keep || keep(s.mark)) kods.push_back(s.kod);
    return kods;
}

CloseBlocks FindCloseBlocks(db::Query& q, std::int64_t shift) {
    CloseBlocks b;
    Run(q, {"SELECT KOD, NUMBER_ZAKAZ FROM ZAKAZ WHERE KOD_SMENA = :S AND STATUS = 1 ORDER BY NUMBER_ZAKAZ, KOD"});
    q.ParamByName("S").AsInt64(shift);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        b.open.push_back({q.FieldByName("KOD").AsInt64(), q.FieldByName("NUMBER_ZAKAZ").AsInt64(), std::nullopt});
    q.Close();

    for (std::int64_t kod : receipt_mark::MarkedOrders(q)) {
        const receipt_mark::LockedOrder o = receipt_mark::ReadOrder(q, kod, false);
        const bool closing = o.found && o.status == 1 && o.shift == shift;
        // This case is not compared with `shift`: a marked order of status 2 that is not
        // closedInShift is listed whichever shift is being closed.
        const bool settling = o.found && o.status == 2 && !o.closedInShift;
        if (!closing && !settling) continue;
        std::optional<receipt_mark::Mark> mark = receipt_mark::FindMark(q, kod);
        if (!mark) continue;  // finished meanwhile
        if (settling) {
            b.settling.push_back({kod, o.number, *mark});
            continue;
        }
        auto at = std::find_if(b.open.begin(), b.open.end(), [&](const OpenOrder& x) { return x.kod == kod; });
        // The order may have come into the shift after the first SELECT. It is added at the end,
        // out of order, which is why the list is sorted again below although the SELECT had sorted
        // it.
        if (at == b.open.end()) at = b.open.insert(b.open.end(), OpenOrder{kod, o.number, std::nullopt});
        at->mark = std::move(mark);
    }
    auto byNumber = [](const auto& x, const auto& y) { return x.number != y.number ? x.number < y.number : x.kod < y.kod; };
    std::sort(b.open.begin(), b.open.end(), byNumber);
    std::sort(b.settling.begin(), b.settling.end(), byNumber);

    // The queue, then the server's record: the job's order joined by its key,
    // the queue read as the print server reads it (a job of status 0 is done).
    ReadJobs(q,
             {"SELECT T.KOD, T.KOD_ZAKAZ, Z.NUMBER_ZAKAZ, Z.KOD_SMENA, Z.KOD_SMENA_CLOSE FROM ACTIONS_TURN T",
              "LEFT OUTER JOIN ZAKAZ Z ON Z.KOD = T.KOD_ZAKAZ WHERE T.KOD_ACTION = 20 AND T.STATUS > 0"},
             false, shift, b.jobs);
    // Has to come after the queue: a job taken between the two reads is then found here and
    // replaces its waiting entry. In the reverse order it could be missed by both.
    ReadJobs(q,
             {"SELECT T.KOD, T.KOD_ZAKAZ, COALESCE(T.SERVER_NAME, T.PRINT_SERVER) AS SERVER_NAME, Z.NUMBER_ZAKAZ,",
              "Z.KOD_SMENA, Z.KOD_SMENA_CLOSE FROM ACTIONS_TAKEN T LEFT OUTER JOIN ZAKAZ Z ON Z.KOD = T.KOD_ZAKAZ",
              "WHERE T.KOD_ACTION = 20"},
             true, shift, b.jobs);
    std::sort(b.jobs.begin(), b.jobs.end(), [](const ReceiptJob& x, const ReceiptJob& y) {
        return x.number != y.number ? x.number < y.number : x.job < y.job;
    });
    return b;
}

// Expects at least one block: for an empty `b` it still returns the heading about unfinished
// receipts.
std::string RefusalText(const CloseBlocks& b) {
    struct Line {
        std::string text;
        bool receipt;  // an unfinished receipt: listed before a plain open order
    };
    // The lines of the box a listed order may take (kListedLines).
    auto cost = [](const Line& l) -> std::size_t { return l.receipt ? 3 : 1; };
    std::vector<Line> lines;
    for (const OpenOrder& o : b.open)
        lines.push_back({"Заказ № " + std::to_string(o.number) + (o.mark ? ": " + MarkLine(*o.mark) : ""),
                         o.mark.has_value()});
    for (const SettlingOrder& s : b.settling)
        lines.push_back({"Отложенный платёж заказа № " + std::to_string(s.number) + ": " + MarkLine(s.mark), true});
    for (const ReceiptJob& j : b.jobs)
        lines.push_back({"Заказ № " + std::to_string(j.number) +
                             (j.taken ? ": чек взят сервером печати «" + Listed(j.server) + "» и не завершён"
                                      : ": чек ждёт в очереди сервера печати"),
                         true});

    // What is listed when not all fits: the unfinished receipts first, then
    // the open orders, each in the order above.
    std::vector<bool> shown(lines.size(), false);
    // If kListedLines were 10, four receipts and two plain orders would go like this: three
    // receipts use 9, the fourth does not fit, one plain order takes the last line, and the text
    // ends with "и ещё 2".
    std::size_t room = kListedLines;
    for (bool receipts : {true, false})
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].receipt == receipts && cost(lines[i]) <= room) {
                shown[i] = true;
                room -= cost(lines[i]);
            }

    std::string text = b.open.empty() ? kUnfinishedReceiptsText : kOpenOrdersText;
    text += "\n";
    std::size_t rest = 0;
    // Prints in the order of `lines`, not in the order of choosing, so open orders stay ahead of
    // settling ones and jobs. `rest` counts entries, not box lines.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (shown[i])
            text += "\n" + lines[i].text;
        else
            ++rest;
    }
    if (rest > 0) text += "\nи ещё " + std::to_string(rest);
    // Both pieces of advice depend on what was found, not on what was listed, so they appear even
    // if the entries concerned fell under "и ещё".
    if (!b.Marked().empty()) text += std::string("\n\n") + kMarkAdvice;
    if (!b.jobs.empty()) text += std::string("\n\n") + kJobAdvice;
    return text;
}

// The sorting matters to the texts below, which keep the order they are given; KitchenOwedText
// shows just the first numbers, which are thus the lowest.
std::vector<std::int64_t> KitchenOwedNumbers(db::Query& q, db::Database& database) {
    std::vector<std::int64_t> numbers = kitchen_due::WaitingNumbers(q, database);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// An empty result means there is nothing to report.
std::string KitchenOwedText(const std::vector<std::int64_t>& numbers) {
    if (numbers.empty()) return {};
    std::string text = kKitchenOwedText;
    text += "\n";
    const std::size_t shown = std::min(numbers.size(), kListedLines);
    for (std::size_t i = 0; i < shown; ++i) text += "\nЗаказ № " + std::to_string(numbers[i]);
    if (numbers.size() > shown) text += "\nи ещё " + std::to_string(numbers.size() - shown);
    return text + "\n\n" + kKitchenOwedAdvice;
}

// The one-line form, with no limit on the count: 5 and 7 end the line as "№ 5, 7".
std::string KitchenOwedLine(const std::vector<std::int64_t>& numbers) {
    if (numbers.empty()) return {};
    std::string head = kKitchenOwedText;
    // Removes a single byte, so kKitchenOwedText must end in an ASCII colon. KitchenStartText
    // relies on this, as it adds a colon of its own.
    head.pop_back();  // its colon
    std::string line = head + " №";
    for (std::size_t i = 0; i < numbers.size(); ++i) line += (i ? ", " : " ") + std::to_string(numbers[i]);
    return line;
}

// With no numbers a general sentence stands in, because KitchenOwedLine would return an empty text
// and leave the message starting with a colon.
std::string KitchenStartText(const std::vector<std::int64_t>& numbers, const std::vector<std::string>& failures) {
    std::string text = numbers.empty() ? std::string("Кухня не получила блюда оплаченных заказов")
                                       : KitchenOwedLine(numbers);
    text += ": программа не смогла отправить их на кухню при запуске.\n";
    std::vector<std::string> said;
    for (const std::string& f : failures) {
        // Several orders can fail for the same reason; each distinct text is printed once, where
        // it first occurs.
        if (std::find(said.begin(), said.end(), f) != said.end()) continue;
        said.push_back(f);
        text += "\n" + f;
    }
    return text + "\n\n" + kKitchenOwedAdvice;
}

}  // namespace core::shift_rules
