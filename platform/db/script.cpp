/*
 * Cuts a script into statements and runs them one after another through a single Query. Split
 * copies the text forward and takes quoted text and comments whole, so a terminator inside them
 * ends nothing. ExecuteScript looks at each statement with its comments removed, ends the
 * transaction itself on a commit or rollback, and gives the rest to the query as written.
 */
#include "platform/db/script.h"

#include <cctype>

#include "platform/db/detail.h"
#include "platform/db/query.h"

namespace db {
namespace {

std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// Length of the quoted text or comment starting at i, 0 when none starts there.
std::size_t skip_span(std::string_view s, std::size_t i) {
    char c = s[i];
    if (c == '\'' || c == '"') {
        // A doubled quote needs no case of its own: 'it''s' is read as two adjoining spans, 'it'
        // and 's'. A quote left open runs to the end of the text.
        auto j = s.find(c, i + 1);
        return (j == std::string_view::npos ? s.size() : j + 1) - i;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        auto j = s.find('\n', i);
        return (j == std::string_view::npos ? s.size() : j) - i;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        auto j = s.find("*/", i + 2);
        return (j == std::string_view::npos ? s.size() : j + 2) - i;
    }
    return 0;
}

std::string without_comments(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = skip_span(s, i);
        if (n && s[i] != '\'' && s[i] != '"') {
            out += ' ';
            i += n;
        } else if (n) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            out += s[i++];
        }
    }
    return trim(out);
}

// "SET TERM x": the new terminator, or empty when stmt is something else.
std::string set_term(const std::string& code) {
    std::size_t i = 0;
    auto word = [&](std::string_view w) {
        while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
        if (code.size() - i < w.size() || detail::upper_ascii(code.substr(i, w.size())) != w) return false;
        i += w.size();
        return i < code.size() && std::isspace(static_cast<unsigned char>(code[i]));
    };
    if (!word("SET") || !word("TERM")) return {};
    std::string rest = trim(code.substr(i));
    // A missing terminator, or more than one word, is no terminator change: the statement then
    // goes on as an ordinary one.
    if (rest.empty() || rest.find_first_of(" \t\r\n") != std::string::npos) return {};
    return rest;
}

}  // namespace

struct Script::Impl {
    Query query;
};

Script::Script() : impl_(std::make_unique<Impl>()) { impl_->query.ParamCheck = false; }

Script::Script(Database& db, Transaction& tr) : Script() {
    SetDatabase(db);
    SetTransaction(tr);
}

Script::~Script() = default;

void Script::SetDatabase(Database& db) { impl_->query.SetDatabase(db); }
void Script::SetTransaction(Transaction& tr) { impl_->query.SetTransaction(tr); }

std::vector<std::string> Script::Split(std::string_view text, std::string terminator) {
    // An empty terminator would match at every position without moving on, and the loop below
    // would never end.
    if (terminator.empty()) throw Error("пустой разделитель операторов скрипта");
    std::vector<std::string> out;
    std::string cur;
    auto finish = [&] {
        std::string code = without_comments(cur);
        if (!code.empty()) {
            // With ";" in force, "SET TERM ^ ;" gives "^"; from there ";" is plain text until "SET
            // TERM ; ^" restores it. A piece of blanks and comments alone never gets here.
            std::string term = set_term(code);
            if (!term.empty()) terminator = term;
            else out.push_back(trim(cur));
        }
        cur.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t n = skip_span(text, i)) {
            cur.append(text.substr(i, n));
            i += n;
        } else if (text.compare(i, terminator.size(), terminator) == 0) {
            i += terminator.size();  // before finish(), which may change the terminator
            finish();
        } else {
            cur += text[i++];
        }
    }
    // The last statement may come without a terminator.
    finish();
    return out;
}

void Script::ExecuteScript() {
    Query& q = impl_->query;
    Transaction* tr = q.GetTransaction();
    if (!tr) throw Error("у скрипта не задана транзакция");
    // The whole text is split before the first statement runs. Split works on its own copy of the
    // terminator, so a "SET TERM" in the script leaves the member as it was.
    for (const std::string& stmt : Split(SQL.Text(), Terminator)) {
        std::string code = detail::upper_ascii(without_comments(stmt));
        if (code == "COMMIT" || code == "COMMIT WORK") {
            if (tr->InTransaction()) tr->Commit();
            continue;
        }
        if (code == "ROLLBACK" || code == "ROLLBACK WORK") {
            if (tr->InTransaction()) tr->Rollback();
            continue;
        }
        q.SQL.SetText(stmt);
        q.ExecSQL();
        q.Close();
    }
}

}  // namespace db
