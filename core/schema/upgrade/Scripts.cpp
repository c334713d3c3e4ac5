/*
 * Builds, purely as text, the SQL scripts that create or replace stored procedures and triggers
 * during an upgrade; nothing here touches a database. ScriptText maps a script name to one or more
 * definitions and has WrapScript join them. Current definitions are looked up in the new-database
 * schema by SchemaDefinition, while superseded bodies are assembled from string pieces and put
 * under the header that DefinitionHeader cuts from the current definition. No state is kept, so
 * each lookup splits the schema text again. The scripts depend on their order: an ALTER needs the
 * procedure to exist, and For_Nacenka_Step2 restores what For_Nacenka_Step1 emptied.
 */
#include "core/schema/upgrade/Scripts.h"

#include <cctype>
#include <stdexcept>
#include <vector>

#include "core/schema/schema.h"

namespace core::schema::upgrade::detail {
namespace {

// The cast matters: isalnum is undefined for a negative char, which a UTF-8 byte can be. Counting
// $ keeps a name such as A$B one word.
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Length of the comment or quoted text that starts at i, 0 when none does.
std::size_t skip_span(std::string_view s, std::size_t i) {
    // Reads s[i] unchecked, so i must be below s.size(). Quoted text or a block comment without
    // its end runs to the end of the text.
    const char c = s[i];
    if (c == '\'' || c == '"') {
        // A doubled quote needs no case of its own: 'it''s' is taken as two adjoining spans, 'it'
        // and 's', and the caller's next call picks up the second.
        const auto j = s.find(c, i + 1);
        return (j == std::string_view::npos ? s.size() : j + 1) - i;
    }
    if (s.compare(i, 2, "--") == 0) {
        // The newline itself stays outside the span; callers pass over it as a blank.
        const auto j = s.find('\n', i);
        return (j == std::string_view::npos ? s.size() : j) - i;
    }
    if (s.compare(i, 2, "/*") == 0) {
        const auto j = s.find("*/", i + 2);
        return (j == std::string_view::npos ? s.size() : j + 2) - i;
    }
    return 0;
}

// The statement without the comments and blanks in front of it.
std::string_view code_start(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            // Quoted text also has a span, but it is code, so it must end the scan here instead of
            // being dropped like a comment.
            ++i;
        } else if (s[i] != '\'' && s[i] != '"' && skip_span(s, i)) {
            i += skip_span(s, i);
        } else {
            break;
        }
    }
    return s.substr(i);
}

}  // namespace

// Anything that is not a word character separates words, so "P(A" gives P and A. The result is
// shorter than count when the text runs out; callers must check its size before indexing.
std::vector<std::string> LeadingWords(std::string_view statement, std::size_t count) {
    const std::string_view s = code_start(statement);
    std::vector<std::string> words;
    std::size_t i = 0;
    while (words.size() < count && i < s.size()) {
        while (i < s.size() && !is_word_char(s[i])) ++i;
        const std::size_t b = i;
        while (i < s.size() && is_word_char(s[i])) ++i;
        // Trailing punctuation leaves i equal to b at the end of the text; without this test an
        // empty word would be added.
        if (i > b) words.push_back(upper(s.substr(b, i - b)));
    }
    return words;
}

namespace {

std::string trimmed(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // A blank text has to leave here, because substr with npos as its start throws.
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// The current definition with another verb in front ("ALTER", "CREATE OR ALTER").
std::string with_verb(std::string_view verb, std::string_view kind, std::string_view name) {
    // SchemaDefinition only returns text whose first word is CREATE, so cutting six characters is
    // enough. The blank after it stays: "CREATE PROCEDURE P" with ALTER becomes "ALTER PROCEDURE
    // P".
    const std::string def = SchemaDefinition(kind, name);
    return std::string(verb) + def.substr(std::string_view("CREATE").size());
}

std::string header_of(std::string_view kind, std::string_view name) {
    return DefinitionHeader(SchemaDefinition(kind, name));
}

// A procedure that keeps its parameters and does nothing.
std::string exit_only(std::string_view name) {
    // The header already ends in a newline, so AS starts a line of its own.
    return "ALTER " + header_of("PROCEDURE", name) + "AS\nBEGIN\n  EXIT;\nEND";
}

// The earlier forms of CLOSE_ZAKAZ. None of them turns a missing line sum
// into 0; they differ in what mode 5 does.
enum class Mode5 {
    None,       // the mode is stored as given
    OwnShift,   // 3, with the number of the order's own shift plus 1, not written back
    OpenShift,  // 3, with the open shift's next number, written back
};

// Assembles one body from shared pieces and the pieces that depend on mode5. V_NUMBER is declared,
// loaded, recomputed and stored in separate pieces, which have to stay in step or the procedure
// will not compile.
std::string close_zakaz_form(std::string_view verb, Mode5 mode5) {
    std::string body =
        "DECLARE VARIABLE V_KOD_SMENA BIGINT;\n"
        "DECLARE VARIABLE V_STATUS SMALLINT;\n"
        "DECLARE VARIABLE V_KOD_LS BIGINT;\n"
        "DECLARE VARIABLE V_SUMMA DOUBLE PRECISION;\n"
        "DECLARE VARIABLE V_MY_SUMMA DOUBLE PRECISION;\n"
        "DECLARE VARIABLE V_CLOSE_SMENA BIGINT;\n"
        "DECLARE VARIABLE V_NEW_STATUS SMALLINT;\n";
    if (mode5 != Mode5::None) body += "DECLARE VARIABLE V_NUMBER INTEGER;\n";
    body +=
        "BEGIN\n"
        "  SELECT KOD_SMENA, STATUS, KOD_LS FROM ZAKAZ WHERE KOD = :KOD_ZAKAZA\n"
        "  INTO :V_KOD_SMENA, :V_STATUS, :V_KOD_LS;\n";
    // Loads the order's present number first, because the UPDATE below writes V_NUMBER in every
    // mode under 10. An order numbered 12 and closed with mode 3 thus keeps 12 instead of getting
    // NULL.
    if (mode5 != Mode5::None)
        body += "  SELECT NUMBER_ZAKAZ FROM ZAKAZ WHERE KOD = :KOD_ZAKAZA INTO :V_NUMBER;\n";
    body +=
        "\n"
        "  IF (STATUS_CLOSE < 10) THEN\n"
        "  BEGIN\n"
        "    SELECT SUM(SUMMA), SUM(MY_SUMMA) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KOD_ZAKAZA\n"
        "    INTO :V_SUMMA, :V_MY_SUMMA;\n"
        "\n"
        "    IF (V_STATUS = 2) THEN\n"
        "      SELECT KOD FROM SMENA WHERE STATUS < 10 INTO :V_CLOSE_SMENA;\n"
        "    ELSE\n"
        "      V_CLOSE_SMENA = V_KOD_SMENA;\n"
        "\n"
        "    V_NEW_STATUS = STATUS_CLOSE;\n"
        "    IF (STATUS_CLOSE = 2) THEN\n"
        "      V_CLOSE_SMENA = NULL;\n";
    // With the shift's counter at 7 the order gets 8 and status 3, and the counter stays 7. A NULL
    // counter counts as 0, which gives 1.
    if (mode5 == Mode5::OwnShift)
        body +=
            "    IF (STATUS_CLOSE = 5) THEN\n"
            "    BEGIN\n"
            "      V_NEW_STATUS = 3;\n"
            "      SELECT NUMBER_ZAKAZ FROM SMENA WHERE KOD = :V_KOD_SMENA INTO :V_NUMBER;\n"
            "      V_NUMBER = COALESCE(V_NUMBER, 0) + 1;\n"
            "    END\n";
    // With the open shift's counter at 7 the order gets 8 and the counter becomes 8, so the next
    // such order gets 9.
    if (mode5 == Mode5::OpenShift)
        body +=
            "    IF (STATUS_CLOSE = 5) THEN\n"
            "    BEGIN\n"
            "      V_NEW_STATUS = 3;\n"
            "      SELECT NUMBER_ZAKAZ FROM SMENA WHERE STATUS < 10 INTO :V_NUMBER;\n"
            "      V_NUMBER = COALESCE(V_NUMBER, 0) + 1;\n"
            "      UPDATE SMENA SET NUMBER_ZAKAZ = :V_NUMBER WHERE STATUS < 10;\n"
            "    END\n";
    body +=
        "\n"
        "    UPDATE ZAKAZ SET\n"
        "      STATUS = :V_NEW_STATUS,\n"
        "      DATE_CLOSE = CURRENT_DATE,\n"
        "      TIME_CLOSE = CURRENT_TIME,\n"
        "      SUMMA = :V_SUMMA,\n"
        "      NEW_SUMMA = :V_MY_SUMMA,\n";
    if (mode5 != Mode5::None) body += "      NUMBER_ZAKAZ = :V_NUMBER,\n";
    // Modes from 10 up store status 4 and leave the sums alone. V_KOD_SMENA is replaced there so
    // that the final call recalculates the shift passed in, not the order's own. Both
    // recalculations come after the UPDATE, since UPDATE_ACTIVE_SMENA sums the stored order rows.
    body +=
        "      KOD_SMENA_CLOSE = :V_CLOSE_SMENA\n"
        "    WHERE KOD = :KOD_ZAKAZA;\n"
        "  END\n"
        "  ELSE\n"
        "  BEGIN\n"
        "    V_KOD_SMENA = MY_KOD_SMENA;\n"
        "    UPDATE ZAKAZ SET\n"
        "      STATUS = 4,\n"
        "      KOD_SMENA_CLOSE = :MY_KOD_SMENA,\n"
        "      DATE_CLOSE = CURRENT_DATE,\n"
        "      TIME_CLOSE = CURRENT_TIME\n"
        "    WHERE KOD = :KOD_ZAKAZA;\n"
        "  END\n"
        "\n"
        "  EXECUTE PROCEDURE UPDATE_LS (:V_KOD_LS);\n"
        "  EXECUTE PROCEDURE UPDATE_ACTIVE_SMENA (:V_KOD_SMENA);\n"
        "END";
    return std::string(verb) + " " + header_of("PROCEDURE", "CLOSE_ZAKAZ") + "AS\n" + body;
}

}  // namespace

// Kind and name are compared in upper case, so the caller's case does not matter. Only plain
// CREATE statements match: in "CREATE OR ALTER ..." the second word is OR.
std::string SchemaDefinition(std::string_view kind, std::string_view name) {
    const std::string want_kind = upper(kind), want_name = upper(name);
    for (const std::string& stmt : core::schema::Statements(core::schema::SchemaSql())) {
        const std::string_view code = code_start(stmt);
        const auto words = LeadingWords(code, 3);
        // The size test comes first because a short statement yields fewer than three words. The
        // returned text is a copy, so it outlives the statement list that code points into.
        if (words.size() == 3 && words[0] == "CREATE" && words[1] == want_kind && words[2] == want_name)
            return trimmed(code);
    }
    throw std::logic_error("the new-database schema has no " + want_kind + " " + want_name);
}

// Expects the text to start with CREATE and skips its length unchecked. "CREATE PROCEDURE P (A
// INTEGER) AS BEGIN END" gives "PROCEDURE P (A INTEGER)" and a newline.
std::string DefinitionHeader(const std::string& definition) {
    const std::string_view s = definition;
    std::size_t i = std::string_view("CREATE").size();
    const std::size_t begin = i;
    int depth = 0;
    while (i < s.size()) {
        // Spans are stepped over whole, so a parenthesis or an AS inside a comment or quoted name
        // neither changes the depth nor ends the header.
        if (const std::size_t n = skip_span(s, i)) {
            i += n;
        } else if (s[i] == '(') {
            ++depth, ++i;
        } else if (s[i] == ')') {
            --depth, ++i;
        } else if (is_word_char(s[i])) {
            const std::size_t b = i;
            while (i < s.size() && is_word_char(s[i])) ++i;
            // Whole words are compared, so ALIAS does not match, and an AS within parentheses, as
            // in a CAST, is passed over.
            if (depth == 0 && upper(s.substr(b, i - b)) == "AS") return trimmed(s.substr(begin, b - begin)) + "\n";
        } else {
            ++i;
        }
    }
    throw std::logic_error("a definition without its body: " + definition.substr(0, 60));
}

std::string UpdateActiveSmenaForm(std::string_view verb, bool withMarkups) {
    const char* const nacenka_decl =
        "DECLARE VARIABLE NACENKA DOUBLE PRECISION;\n"
        "DECLARE VARIABLE NACENKA_TO DOUBLE PRECISION;\n"
        "DECLARE VARIABLE NACENKA_FROM DOUBLE PRECISION;\n";
    // Each markup column added to a SELECT needs its variable in the INTO that follows and its
    // declaration above; the conditional pieces must change together.
    const bool m = withMarkups;
    std::string body =
        "DECLARE VARIABLE SUMMA_ZAKAZOV DOUBLE PRECISION;\n"
        "DECLARE VARIABLE NEW_SUMMA_ZAKAZOV DOUBLE PRECISION;\n"
        "DECLARE VARIABLE SEND_TO_LS DOUBLE PRECISION;\n"
        "DECLARE VARIABLE TAKE_FROM_LS DOUBLE PRECISION;\n";
    if (m) body += nacenka_decl;
    body += "BEGIN\n"
            "  SELECT COALESCE(SUM(SUMMA), 0), COALESCE(SUM(NEW_SUMMA), 0)";
    // COALESCE turns the NULL that SUM gives for a shift without orders into 0, so the additions
    // in the final UPDATE never meet a NULL.
    body += m ? ", COALESCE(SUM(SUMMA_NACENKA), 0)\n" : "\n";
    body += "  FROM ZAKAZ WHERE ZAKAZ.KOD_SMENA = :KOD_SMENA AND ZAKAZ.STATUS > 1\n";
    body += m ? "  INTO :SUMMA_ZAKAZOV, :NEW_SUMMA_ZAKAZOV, :NACENKA;\n" : "  INTO :SUMMA_ZAKAZOV, :NEW_SUMMA_ZAKAZOV;\n";
    body += "\n  SELECT COALESCE(SUM(NEW_SUMMA), 0)";
    body += m ? ", COALESCE(SUM(SUMMA_NACENKA), 0)\n" : "\n";
    body += "  FROM ZAKAZ WHERE ZAKAZ.KOD_SMENA = :KOD_SMENA AND ZAKAZ.STATUS IN (2, 4)\n";
    body += m ? "  INTO :SEND_TO_LS, :NACENKA_TO;\n" : "  INTO :SEND_TO_LS;\n";
    // Orders settled in this shift that another shift (or none) made,
    // whatever their status.
    body += "\n  SELECT COALESCE(SUM(NEW_SUMMA), 0)";
    body += m ? ", COALESCE(SUM(SUMMA_NACENKA), 0)\n" : "\n";
    // The IS NULL test is needed because NULL <> :KOD_SMENA is not true, and orders without a
    // shift would drop out. An order made in shift 7 and settled in shift 8 counts here for shift
    // 8.
    body += "  FROM ZAKAZ WHERE ZAKAZ.KOD_SMENA_CLOSE = :KOD_SMENA\n"
            "    AND (ZAKAZ.KOD_SMENA IS NULL OR ZAKAZ.KOD_SMENA <> :KOD_SMENA)\n";
    body += m ? "  INTO :TAKE_FROM_LS, :NACENKA_FROM;\n" : "  INTO :TAKE_FROM_LS;\n";
    body += "\n  UPDATE SMENA SET\n"
            "    SUMMA_ZAKAZOV = :SUMMA_ZAKAZOV,\n"
            "    NEW_SUMMA_ZAKAZOV = :NEW_SUMMA_ZAKAZOV,\n";
    // Markups are added to both transfer sums but not to the order totals: NEW_SUMMA 100 with
    // SUMMA_NACENKA 10 sends 110, or 100 in the form without markups.
    body += m ? "    SEND_TO_LS = :SEND_TO_LS + :NACENKA_TO,\n"
                "    TAKE_FROM_LS = :TAKE_FROM_LS + :NACENKA_FROM,\n"
                "    NACENKA = :NACENKA\n"
              : "    SEND_TO_LS = :SEND_TO_LS,\n"
                "    TAKE_FROM_LS = :TAKE_FROM_LS\n";
    body += "  WHERE KOD = :KOD_SMENA;\n"
            "END";
    return std::string(verb) + " " + header_of("PROCEDURE", "UPDATE_ACTIVE_SMENA") + "AS\n" + body;
}

// Procedure bodies are full of semicolons, so ^ ends the definitions instead, and a definition
// must not bring its own terminator. The closing SET TERM still ends in ^, because that is the
// terminator in force until it has run.
std::string WrapScript(std::initializer_list<std::string> definitions) {
    std::string text = "SET TERM ^ ;\n";
    for (const std::string& d : definitions) text += d + "^\n";
    text += "SET TERM ; ^\n";
    return text;
}

// Names are matched exactly, case included, unlike the lookups in SchemaDefinition.
std::string ScriptText(std::string_view name) {
    const std::string n(name);
    if (n == "CreateTriggerMY_LOG") return WrapScript({SchemaDefinition("TRIGGER", "MY_LOG_BI0")});
    // Empty, so that nothing holds on to ZAKAZ.KASSA while it is dropped.
    if (n == "UpdateLS1") return WrapScript({"ALTER " + header_of("PROCEDURE", "UPDATE_LS") + "AS\nBEGIN\nEND"});
    // Puts the full current body back after UpdateLS1 has emptied the procedure.
    if (n == "UpdateLS2") return WrapScript({with_verb("ALTER", "PROCEDURE", "UPDATE_LS")});
    if (n == "UpdateActiveSmena") return WrapScript({UpdateActiveSmenaForm("ALTER", true)});
    // The first form the program installs; an older database may hold none.
    if (n == "CloseZakaz") return WrapScript({close_zakaz_form("CREATE OR ALTER", Mode5::None)});
    // A plain ALTER relies on CLOSE_ZAKAZ being there already, which CloseZakaz ensures.
    if (n == "CloseZakaz2") return WrapScript({close_zakaz_form("ALTER", Mode5::OwnShift)});
    // Taken over with its plain CREATE, so the engine refuses it when the procedure already
    // exists.
    if (n == "Add_Zakaz_Str") return WrapScript({SchemaDefinition("PROCEDURE", "ADD_ZAKAZ_STR")});
    if (n == "Close_Zakaz3") return WrapScript({close_zakaz_form("ALTER", Mode5::OpenShift)});
    if (n == "Bludo_Start_Time") return WrapScript({SchemaDefinition("PROCEDURE", "BLUDO_START_TIME")});
    if (n == "MyDateTime") return WrapScript({SchemaDefinition("PROCEDURE", "MYDATETIME")});
    // Both keep their parameters, so their callers stay valid, and read no
    // column, so that the next step can drop and remake the order sums.
    if (n == "For_Nacenka_Step1") return WrapScript({exit_only("UPDATE_LS"), exit_only("UPDATE_ACTIVE_SMENA")});
    // Gives both procedures emptied by step 1 a working body again; their SQL names the markup
    // columns, so those must exist by now.
    if (n == "For_Nacenka_Step2")
        return WrapScript({UpdateActiveSmenaForm("ALTER", true), with_verb("ALTER", "PROCEDURE", "UPDATE_LS")});
    // CREATE OR ALTER works whether or not the database holds the procedure, and installs the
    // schema's own text in place of the assembled form.
    if (n == "UpdateActiveSmena2") return WrapScript({with_verb("CREATE OR ALTER", "PROCEDURE", "UPDATE_ACTIVE_SMENA")});
    if (n == "CloseZakaz4") return WrapScript({with_verb("CREATE OR ALTER", "PROCEDURE", "CLOSE_ZAKAZ")});
    if (n == "NewTrigger") return WrapScript({SchemaDefinition("TRIGGER", "ACTIONS_TURN_BI0")});
    throw std::logic_error("no upgrade script " + n);
}

}  // namespace core::schema::upgrade::detail
