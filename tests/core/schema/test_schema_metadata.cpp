// A new database holds exactly the objects of schema version 59: every table
// with its columns, types, defaults and computed formulas, the keys, the
// indices, the generator, the triggers and the procedures with their
// parameters; beyond them only the program's own lookup indices and the
// print server's record of its taken jobs. The expected lists are written
// from the schema's description, not from our SQL.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/schema/schema.h"
#include "platform/db/db.h"
#include "tests/support/temp_database.h"

namespace {

using Columns = std::vector<std::string>;

// Whitespace removed and letters upper-cased, so that formulas compare by
// their tokens only.
std::string squeeze(const std::string& s) {
    // The same treatment is given to the server's stored source and to the expected formula, so
    // line breaks, spacing and letter case cannot make them differ. With the spaces gone, tokens
    // run together: "CASE WHEN ENABLE_PERCENT = 1" becomes "CASEWHENENABLE_PERCENT=1". That is
    // fine for comparing, but the result is no longer SQL that could be run.
    std::string out;
    // The loop variable is an unsigned char because std::isspace and std::toupper have undefined
    // behaviour for negative values, which a plain char may hold for non-ASCII bytes.
    for (unsigned char c : s)
        if (!std::isspace(c)) out += static_cast<char>(std::toupper(c));
    // A formula is stored with its outer parentheses.
    if (out.size() >= 2 && out.front() == '(' && out.back() == ')') {
        // A leading '(' and a trailing ')' do not prove that the two belong together, so the
        // nesting depth is followed through the whole text. "(A+B)" reaches depth 0 only at its
        // last character and loses the pair. "(A)+(B)" reaches 0 already after "(A)" and must stay
        // as it is, since cutting its ends would leave "A)+(B".
        int depth = 0;
        bool outer = true;
        for (std::size_t i = 0; i < out.size(); ++i) {
            depth += out[i] == '(' ? 1 : out[i] == ')' ? -1 : 0;
            // Depth 0 before the last character means that the first parenthesis has closed early,
            // so the first and last ones are not a pair.
            if (depth == 0 && i + 1 < out.size()) outer = false;
        }
        // One pair is taken off, not all of them: "((A))" becomes "(A)". An expected formula
        // written without outer parentheses therefore matches a stored one that has a single pair
        // around it.
        if (outer) out = out.substr(1, out.size() - 2);
    }
    return out;
}

// Turns the numeric codes of RDB$FIELDS into the spelling used by the expected lists. Only the
// arguments that matter to a type are read: scale and precision for the three integer types, chars
// for the two text types, sub for blobs. Firebird keeps an exact numeric as an integer with a
// negative scale, so type 16 with scale -2 and precision 18 reads as "NUMERIC(18,2)", while the
// same type with scale 0 reads as "BIGINT".
std::string type_name(int type, int sub, int scale, int precision, int chars) {
    switch (type) {
        case 7: return scale < 0 ? "NUMERIC(" + std::to_string(precision) + "," + std::to_string(-scale) + ")" : "SMALLINT";
        case 8: return scale < 0 ? "NUMERIC(" + std::to_string(precision) + "," + std::to_string(-scale) + ")" : "INTEGER";
        case 16: return scale < 0 ? "NUMERIC(" + std::to_string(precision) + "," + std::to_string(-scale) + ")" : "BIGINT";
        case 27: return "DOUBLE PRECISION";
        case 12: return "DATE";
        case 13: return "TIME";
        case 35: return "TIMESTAMP";
        case 14: return "CHAR(" + std::to_string(chars) + ")";
        case 37: return "VARCHAR(" + std::to_string(chars) + ")";
        case 261:  // the segment size is 80 whether given or not
            return "BLOB SUB_TYPE " + std::to_string(sub);
        // An unexpected code still gives a readable name, so the comparison fails showing the
        // number and the rest of the columns are still listed.
        default: return "TYPE" + std::to_string(type);
    }
}

// "NAME TYPE[ CHARACTER SET NONE][ DEFAULT x][ NOT NULL]" or
// "NAME TYPE COMPUTED BY formula", the formula squeezed.
std::map<std::string, Columns> actual_columns(test::TempDatabase& t) {
    // One row per column of the non-system relations. The type lives in RDB$FIELDS, reached
    // through the column's field source, while a default or a NOT NULL flag may be set on the
    // column itself or on that source; COALESCE takes the column's own first. Views are not
    // filtered out, so a view would show up as an unexpected table. The order by position matters,
    // because the column lists are compared as sequences.
    const test::Rows rows = t.rows(
        "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE,"
        " COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$FIELD_PRECISION, 0),"
        " COALESCE(F.RDB$CHARACTER_LENGTH, 0), COALESCE(F.RDB$SEGMENT_LENGTH, 0), COALESCE(F.RDB$CHARACTER_SET_ID, -1),"
        " F.RDB$COMPUTED_SOURCE, COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE),"
        " COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0)"
        " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
        " JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME"
        " WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION");
    std::map<std::string, Columns> out;
    for (const auto& r : rows) {
        // Values arrive as text, so the codes are converted here. The COALESCE calls in the query
        // keep the numeric attributes from being NULL, which std::stoi could not parse.
        const int type = std::stoi(r[2]);
        std::string d = r[1] + " " +
                        type_name(type, std::stoi(r[3]), std::stoi(r[4]), std::stoi(r[5]), std::stoi(r[6]));
        // Only character set 0, NONE, is spelled out, and only for CHAR and VARCHAR. Another
        // character set leaves no trace in this description; the test of the text columns'
        // character set covers that side.
        if ((type == 14 || type == 37) && r[8] == "0") d += " CHARACTER SET NONE";
        // A computed column is described by its type and formula alone. Its default and NOT NULL
        // flag are not looked at, so the two branches never mix.
        if (r[9] != test::kNull) {
            d += " COMPUTED BY " + squeeze(r[9]);
        } else {
            // The stored default source already begins with the word DEFAULT, so it is appended as
            // it stands. Unlike a formula it is not squeezed: "DEFAULT 0" must agree with the
            // expected text character by character, spaces included.
            if (r[10] != test::kNull) d += " " + r[10];
            if (r[11] == "1") d += " NOT NULL";
        }
        // The map entry comes into being with the table's first column, and appending keeps the
        // query's order. Two tables with the same columns in a different order are thus reported
        // as different.
        out[r[0]].push_back(d);
    }
    return out;
}

// Builds the expected text with the same separator and the same squeeze as the actual one, so
// formulas in the expected lists may be laid out for reading. Only the formula is squeezed; the
// name and type before it must match exactly.
std::string computed(const std::string& name_and_type, const std::string& formula) {
    return name_and_type + " COMPUTED BY " + squeeze(formula);
}

// Columns stand in their position in the table, not by name, and each entry must have the exact
// form that actual_columns produces: type, then character set, then default, then NOT NULL. A
// change of the schema has to be entered here at the same position, or the whole list of that
// table fails. The order of the tables among themselves does not matter, since a map sorts them.
std::map<std::string, Columns> expected_columns() {
    return {
        {"PERSON",
         {"KOD BIGINT NOT NULL", "FIO VARCHAR(50)", "LOGIN VARCHAR(20)", "PASSW VARCHAR(100)",
          "SCANCODE VARCHAR(100)", "F VARCHAR(100)", "STATUS_PERSON SMALLINT",
          "NACENKA_ENABLED SMALLINT DEFAULT 0 NOT NULL",
          "NACENKA_NAME VARCHAR(100) DEFAULT 'Обслуживание' NOT NULL",
          "NACENKA_PERCENT SMALLINT DEFAULT 10 NOT NULL", "TIP SMALLINT DEFAULT 0 NOT NULL"}},
        {"SMENA",
         {"KOD BIGINT NOT NULL", "STATUS SMALLINT", "DATE_OPEN DATE", "TIME_OPEN TIME", "DATE_CLOSE DATE",
          "TIME_CLOSE TIME", "KOD_PERSON BIGINT", "KOD_MENU BIGINT", "KOD_MENU_MEROV BIGINT",
          "KOLVO_ZAKAZOV INTEGER", "SUMMA_ZAKAZOV DOUBLE PRECISION", "NEW_SUMMA_ZAKAZOV DOUBLE PRECISION",
          computed("SKIDKA DOUBLE PRECISION", "SUMMA_ZAKAZOV - NEW_SUMMA_ZAKAZOV"),
          "TAKE_FROM_LS DOUBLE PRECISION", "SEND_TO_LS DOUBLE PRECISION", "NUMBER_ZAKAZ INTEGER",
          "NACENKA DOUBLE PRECISION DEFAULT 0 NOT NULL",
          computed("KASSA DOUBLE PRECISION", "NEW_SUMMA_ZAKAZOV + TAKE_FROM_LS - SEND_TO_LS + NACENKA"),
          "REAL_KASSA DOUBLE PRECISION DEFAULT 0 NOT NULL"}},
        {"ZAKAZ",
         {"KOD BIGINT NOT NULL", "KOD_SMENA BIGINT", "KOD_SMENA_CLOSE BIGINT", "KOD_MENU BIGINT",
          "KOD_PERSON BIGINT", "STATUS SMALLINT DEFAULT 1", "NUMBER_ZAKAZ INTEGER",
          "INFO_ZAKAZ VARCHAR(120) CHARACTER SET NONE", "DATE_OPEN DATE", "TIME_OPEN TIME", "DATE_CLOSE DATE",
          "TIME_CLOSE TIME", "KOD_LS BIGINT", "TIP_LS SMALLINT", "PERCENT SMALLINT", "FLAG_SKIDKA SMALLINT",
          "SUMMA DOUBLE PRECISION", "NEW_SUMMA DOUBLE PRECISION",
          computed("SKIDKA DOUBLE PRECISION", "SUMMA - NEW_SUMMA"), "PRINT CHAR(2) DEFAULT '11' NOT NULL",
          "PERCENT_NACENKA SMALLINT DEFAULT 0 NOT NULL", "NAME_NACENKA VARCHAR(70)",
          "NACENKA DOUBLE PRECISION DEFAULT 0 NOT NULL", "KASSA_SUMMA DOUBLE PRECISION DEFAULT 0 NOT NULL",
          computed("SUMMA_NACENKA DOUBLE PRECISION",
                   "CAST(CAST(SUMMA*PERCENT_NACENKA/100 AS NUMERIC(12,2)) AS DOUBLE PRECISION)+NACENKA"),
          computed("KASSA DOUBLE PRECISION", "SUMMA-SKIDKA+SUMMA_NACENKA-KASSA_SUMMA"),
          "MY_INFO BLOB SUB_TYPE 1", "DATE_STATUS DATE", "TIME_STATUS TIME", "KOD_KLIENT BIGINT"}},
        {"ZAKAZ_STR",
         {"KOD BIGINT NOT NULL", "KOD_ZAKAZ BIGINT", "KOD_BLUDO BIGINT", "KOD_BLUDO_MEROV BIGINT",
          "NAME_BLUDO VARCHAR(100)", "KOD_GROUP BIGINT", "NAME_GROUP VARCHAR(100)", "KOD_PARTNER BIGINT",
          "NAME_PARTNER VARCHAR(100)", "PERCENT SMALLINT", "ENABLE_PERCENT SMALLINT", "CENA DOUBLE PRECISION",
          "KOLVO DOUBLE PRECISION", "STATUS SMALLINT", computed("SUMMA NUMERIC(18,2)", "CENA * KOLVO"),
          // The effective percent: PERCENT when ENABLE_PERCENT is 1, else 0
          // (a NULL percent counts as none).
          computed("MY_PERCENT BIGINT", "CASE WHEN ENABLE_PERCENT = 1 THEN COALESCE(PERCENT, 0) ELSE 0 END"),
          computed("MY_CENA DOUBLE PRECISION", "CENA * (100 - MY_PERCENT) / 100"),
          computed("MY_SUMMA NUMERIC(18,2)", "MY_CENA * KOLVO"),
          computed("SKIDKA NUMERIC(18,2)", "SUMMA - MY_SUMMA"), "SECTION SMALLINT DEFAULT 1 NOT NULL",
          "PRINT_SECTION SMALLINT DEFAULT 0 NOT NULL", "MY_TIME INTEGER", "START_TIME TIMESTAMP",
          computed("ALL_TIME BIGINT", "CAST(MY_TIME - ((CURRENT_TIMESTAMP - START_TIME) * 1440) AS BIGINT)"),
          "MY_ALARM INTEGER", "END_TIME TIMESTAMP"}},
        {"SPISOK_MENU",
         {"KOD BIGINT NOT NULL", "KOD_MENU BIGINT", "NAME_MENU VARCHAR(50)", "DATE_MENU DATE", "STATUS SMALLINT"}},
        {"MENU_GROUP",
         {"KOD BIGINT NOT NULL", "KOD_SPISOK_MENU BIGINT", "KOD_GROUP_MEROV_PROGRAM BIGINT",
          "NAME_GROUP VARCHAR(100)", "MY_SORT INTEGER", "KOD_PARTNER_MEROV_PROGRAM BIGINT",
          "NAME_PARTNER_MEROV_PROGRAM VARCHAR(100)", "STATUS CHAR(1) DEFAULT '1'"}},
        {"MENU_STR",
         {"KOD BIGINT NOT NULL", "KOD_MENU BIGINT", "KOD_MENU_GROUP BIGINT", "KOD_BLUDO_MEROV_PROGRAM BIGINT",
          "NAME VARCHAR(100)", "DOP VARCHAR(100)", "VIHOD VARCHAR(20)", "CENA DOUBLE PRECISION",
          "MAX_PERCENT SMALLINT", "LIMIT DOUBLE PRECISION", "STATUS CHAR(1)", "S_KOD VARCHAR(50)",
          "SECTION SMALLINT DEFAULT 1 NOT NULL", "MY_TIME INTEGER", "MY_ALARM INTEGER"}},
        {"MY_PARAM",
         {"KOD BIGINT NOT NULL", "NAME_PARAM VARCHAR(20)", "INTEGER_PARAM INTEGER", "STRING_PARAM VARCHAR(250)",
          "FLOAT_PARAM DOUBLE PRECISION", "MEMO_PARAM BLOB SUB_TYPE 1", "DATE_PARAM TIMESTAMP",
          "IMAGE_PARAM BLOB SUB_TYPE 0"}},
        {"MY_LOG",
         {"KOD BIGINT NOT NULL", "DATE_L DATE", "TIME_L TIME", "K_LOGIN BIGINT", "NAME_PERSON VARCHAR(50)",
          "ARM VARCHAR(50)", "TEXT VARCHAR(250)"}},
        {"MY_VERSION", {"NUMBER_VER INTEGER", "NAME_VER VARCHAR(50)", "OPIS VARCHAR(250)"}},
        {"SKIDKA_NAKOPL", {"KOD BIGINT NOT NULL", "SUMMA DOUBLE PRECISION", "PERCENT SMALLINT"}},
        {"LS",
         {"KOD BIGINT NOT NULL", "FIO VARCHAR(100)", "PASPORT VARCHAR(100)", "SUMMA DOUBLE PRECISION",
          "STATUS CHAR(1)", "PERCENT SMALLINT", "TIP SMALLINT", "TIP_SKIDKI SMALLINT", "DATE_REG DATE",
          "SCANCODE VARCHAR(100)", "DOP BLOB SUB_TYPE 1", "USE_NAC CHAR(1) DEFAULT 'N' NOT NULL",
          "PERCENT_NAC INTEGER DEFAULT 0 NOT NULL"}},
        {"ACTIONS_TURN",
         {"KOD BIGINT NOT NULL", "STATUS INTEGER DEFAULT 0 NOT NULL", "START_TIME TIMESTAMP",
          "KOD_ACTION INTEGER DEFAULT 0 NOT NULL", "KOD_ZAKAZ BIGINT DEFAULT 0 NOT NULL",
          "KOD_PERSON BIGINT DEFAULT 0 NOT NULL",
          computed("FLG_DEL BIGINT", "CAST((CURRENT_TIMESTAMP - START_TIME)*1440 AS BIGINT)")}},
        // The program's own: the jobs a print server has taken and not finished.
        {"ACTIONS_TAKEN",
         {"KOD BIGINT NOT NULL", "KOD_ACTION INTEGER NOT NULL", "KOD_ZAKAZ BIGINT NOT NULL",
          "KOD_PERSON BIGINT NOT NULL", "PRINT_SERVER VARCHAR(250) NOT NULL", "TRIES INTEGER DEFAULT 0 NOT NULL",
          "SERVER_NAME VARCHAR(250)", "TAKEN_TIME TIMESTAMP"}},
        // The program's own: the receipts of orders begun and not finished.
        {"RECEIPT_MARK",
         {"KOD_ZAKAZ BIGINT NOT NULL", "WORKSTATION_ID VARCHAR(1000) NOT NULL",
          "WORKSTATION_NAME VARCHAR(1000) NOT NULL", "KOD_PERSON BIGINT DEFAULT 0 NOT NULL",
          "START_TIME TIMESTAMP NOT NULL", "ATTACHMENT_ID BIGINT", "RUN_ID BIGINT",
          "NOTES_TOKEN VARCHAR(32)"}},
        // The program's own: which running program holds a workstation's identity.
        {"WORKSTATION_IDENTITY",
         {"WORKSTATION_ID VARCHAR(250) NOT NULL", "ATTACHMENT_ID BIGINT NOT NULL",
          "WORKSTATION_NAME VARCHAR(1000) NOT NULL", "TAKEN_TIME TIMESTAMP NOT NULL", "RUN_ID BIGINT"}},
        // The program's own: the orders whose kitchen tickets are still owed.
        {"KITCHEN_DUE",
         {"KOD_ZAKAZ BIGINT NOT NULL", "ATTACHMENT_ID BIGINT", "DUE_TIME TIMESTAMP NOT NULL", "RUN_ID BIGINT"}},
        // The program's own: the new orders' turn.
        {"NEW_ORDER_TURN", {"KOD SMALLINT NOT NULL"}},
        // The program's own: each run of the program and its lease.
        {"WORKSTATION_RUNS",
         {"RUN_ID BIGINT NOT NULL", "WORKSTATION_ID VARCHAR(250) NOT NULL", "WORKSTATION_NAME VARCHAR(1000) NOT NULL",
          "ATTACHMENT_ID BIGINT", "STARTED TIMESTAMP NOT NULL", "RENEWED TIMESTAMP NOT NULL",
          "RENEWALS BIGINT DEFAULT 0 NOT NULL", "RENEW_MS BIGINT", "FRESH_MS BIGINT", "FENCE_MS BIGINT",
          "RECEIPT_MS BIGINT"}},
        // The program's own: the lease's intervals, where tests shorten them.
        {"WORKSTATION_LEASE",
         {"RENEW_MS INTEGER NOT NULL", "FRESH_MS INTEGER NOT NULL", "FENCE_MS INTEGER NOT NULL",
          "RECEIPT_MS INTEGER NOT NULL"}},
        {"PRINT_SPISOK", {"KOD BIGINT NOT NULL", "KOD_SPISOK INTEGER", "NAME_SPISOK VARCHAR(100)"}},
        {"PRINT_FORMS",
         {"KOD BIGINT NOT NULL", "OBRAZ SMALLINT", "KOD_SPISKA BIGINT", "NAME_SHABLON VARCHAR(100)",
          "HEAD_YX VARCHAR(20)", "TAIL_YX VARCHAR(20)", "START_LINE VARCHAR(20)", "END_LINE VARCHAR(20)",
          "SETKA SMALLINT", "DEFAUL SMALLINT", "ZOOM SMALLINT", "UNICNAME INTEGER",
          "SHABLON BLOB SUB_TYPE 0"}},
        {"PRINT_VARIABLES",
         {"KOD BIGINT NOT NULL", "KOD_FORMA BIGINT", "NAMEVAR VARCHAR(25)", "NAME VARCHAR(50)",
          "OPIS BLOB SUB_TYPE 1", "ENABLED SMALLINT", "LOCATION SMALLINT", "X_START VARCHAR(10)",
          "X_END VARCHAR(10)", "STATIC_TYPE SMALLINT", "TEXT_STATIC VARCHAR(50)", "TEXT_BEFORE_VALUE VARCHAR(50)",
          "TEXT_AFTER_VALUE VARCHAR(50)", "MERGEE SMALLINT", "WRAPP SMALLINT", "MY_HORIZONTAL_ALIGNMENT SMALLINT",
          "HORIZONTAL_ALIGNMENT SMALLINT", "MY_FONT SMALLINT", "FONT_NAME VARCHAR(100)",
          "FONT_SIZE DOUBLE PRECISION", "FONT_BOLD SMALLINT", "FONT_ITALIC SMALLINT", "FONT_UNDERLINE SMALLINT",
          "SETKA SMALLINT"}},
    };
}

// GoogleTest builds a new fixture object for each test, so each test looks at a database of its
// own and none depends on what another left behind.
class SchemaMetadata : public ::testing::Test {
protected:
    // Made with the default options. The tests of this fixture only read from it, through rows().
    test::TempDatabase t_;
};

// The check goes in two steps. The sets of table names are compared first, which names a missing
// or surplus table directly; then the columns are compared table by table, so that one wrong
// column does not bury the others in a dump of the whole schema.
TEST_F(SchemaMetadata, TablesAndColumnsAreThoseOfVersion59) {
    const auto actual = actual_columns(t_);
    const auto expected = expected_columns();
    std::set<std::string> actual_tables, expected_tables;
    for (const auto& [k, v] : actual) actual_tables.insert(k);
    for (const auto& [k, v] : expected) expected_tables.insert(k);
    // EXPECT rather than ASSERT lets the column checks go on for the tables that are there.
    EXPECT_EQ(actual_tables, expected_tables);
    for (const auto& [table, cols] : expected) {
        // Adds the table's name to a failure below, which would otherwise show two column lists
        // without saying whose they are.
        SCOPED_TRACE(table);
        auto it = actual.find(table);
        // A table that is absent has been reported by the comparison of the sets already; here it
        // is only passed over, because the end iterator must not be dereferenced.
        if (it != actual.end()) {
            EXPECT_EQ(it->second, cols);
        }
    }
}

TEST_F(SchemaMetadata, TextColumnsAreWin1251ExceptTheOrderText) {
    // The database default comes first, as it is what a text column gets when it names no
    // character set. The two queries after it look for exceptions instead of listing everything:
    // 52 is Firebird's number for WIN1251, so the first returns just the columns that differ from
    // it, and the second counts the differing text blobs. Computed columns are left out of the
    // first.
    EXPECT_EQ(t_.rows("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), (test::Rows{{"WIN1251"}}));
    // Every text column but ZAKAZ.INFO_ZAKAZ is WIN1251 with the WIN1251
    // collation (collation 0 of the character set).
    EXPECT_EQ(t_.rows("SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_SET_ID,"
                      " COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0)"
                      " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
                      " JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME"
                      " WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$FIELD_TYPE IN (14, 37)"
                      " AND F.RDB$COMPUTED_SOURCE IS NULL"
                      " AND NOT (F.RDB$CHARACTER_SET_ID = 52 AND COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0) = 0)"),
              (test::Rows{{"ZAKAZ.INFO_ZAKAZ", "0", "0"}}));
    // Text blobs are WIN1251 too.
    EXPECT_EQ(t_.rows("SELECT COUNT(*) FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F"
                      " ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE JOIN RDB$RELATIONS R"
                      " ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"
                      " AND F.RDB$FIELD_TYPE = 261 AND F.RDB$FIELD_SUB_TYPE = 1 AND F.RDB$CHARACTER_SET_ID <> 52"),
              (test::Rows{{"0"}}));
}

// Three queries complement each other. The first joins constraints to their index segments and so
// shows the keys with their columns; a constraint without an index, such as a CHECK, would drop
// out of that join. The second lists the kinds of constraint without the join and catches it. The
// third lists the indices whose names do not begin with PK_, which the keys here do.
TEST_F(SchemaMetadata, KeysIndexAndNoOtherConstraints) {
    // Holds table, constraint type, constraint name and key column, in the order of the query's
    // columns. MY_VERSION and WORKSTATION_LEASE are missing on purpose: they have no primary key,
    // and one added to them would make the comparison fail.
    test::Rows expected;
    // These tables share one pattern, a single key column KOD and a constraint named PK_ plus the
    // table's name. Tables keyed by another column are added one by one below.
    for (const char* table : {"ACTIONS_TAKEN", "ACTIONS_TURN", "LS", "MENU_GROUP", "MENU_STR", "MY_LOG", "MY_PARAM",
                              "NEW_ORDER_TURN", "PERSON", "PRINT_FORMS", "PRINT_SPISOK", "PRINT_VARIABLES", "SKIDKA_NAKOPL", "SMENA",
                              "SPISOK_MENU", "ZAKAZ", "ZAKAZ_STR"})
        expected.push_back({table, "PRIMARY KEY", std::string("PK_") + table, "KOD"});
    // One mark per order.
    expected.push_back({"RECEIPT_MARK", "PRIMARY KEY", "PK_RECEIPT_MARK", "KOD_ZAKAZ"});
    // One owed sending per order.
    expected.push_back({"KITCHEN_DUE", "PRIMARY KEY", "PK_KITCHEN_DUE", "KOD_ZAKAZ"});
    // One holder per workstation identity.
    expected.push_back({"WORKSTATION_IDENTITY", "PRIMARY KEY", "PK_WORKSTATION_IDENTITY", "WORKSTATION_ID"});
    // One lease per run.
    expected.push_back({"WORKSTATION_RUNS", "PRIMARY KEY", "PK_WORKSTATION_RUNS", "RUN_ID"});
    // The query orders by table name, while the special cases were appended at the end, so the
    // expected rows must be sorted before they are compared. Ordering by the first column is
    // enough to fix the sequence, because each table contributes one row; a key of two columns
    // would give two.
    std::sort(expected.begin(), expected.end());
    // A unique or foreign key constraint has an index too and would appear here as an extra row,
    // so this also proves that there are none on the program's tables.
    EXPECT_EQ(t_.rows("SELECT TRIM(C.RDB$RELATION_NAME), TRIM(C.RDB$CONSTRAINT_TYPE), TRIM(C.RDB$CONSTRAINT_NAME),"
                      " TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C"
                      " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"
                      " JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME"
                      " WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"
                      " AND C.RDB$CONSTRAINT_TYPE <> 'NOT NULL' ORDER BY 1"),
              expected);
    // NOT NULL columns are kept as constraints too; nothing else is there.
    EXPECT_EQ(t_.rows("SELECT DISTINCT TRIM(C.RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS C"
                      " JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME"
                      " WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"),
              (test::Rows{{"NOT NULL"}, {"PRIMARY KEY"}}));
    // Beyond the keys: the log's date, the lookups by a reference column
    // on the tables that grow, and the previous version's receipt marks among
    // the settings. None of them is unique.
    EXPECT_EQ(t_.rows("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME),"
                      " COALESCE(I.RDB$UNIQUE_FLAG, 0) FROM RDB$INDICES I"
                      " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"
                      " WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND I.RDB$INDEX_NAME NOT STARTING WITH 'PK_'"
                      " ORDER BY 1, S.RDB$FIELD_POSITION"),
              (test::Rows{{"LS_SCANCODE", "LS", "SCANCODE", "0"},
                          {"MENU_GROUP_KOD_SPISOK_MENU", "MENU_GROUP", "KOD_SPISOK_MENU", "0"},
                          {"MENU_STR_KOD_BLUDO_MEROV", "MENU_STR", "KOD_BLUDO_MEROV_PROGRAM", "0"},
                          {"MENU_STR_KOD_BLUDO_MEROV", "MENU_STR", "KOD", "0"},
                          {"MENU_STR_KOD_MENU", "MENU_STR", "KOD_MENU", "0"},
                          {"MENU_STR_KOD_MENU_GROUP", "MENU_STR", "KOD_MENU_GROUP", "0"},
                          {"MY_LOG_DATE", "MY_LOG", "DATE_L", "0"},
                          {"MY_PARAM_NAME_FLOAT", "MY_PARAM", "NAME_PARAM", "0"},
                          {"MY_PARAM_NAME_FLOAT", "MY_PARAM", "FLOAT_PARAM", "0"},
                          {"SMENA_DATE_OPEN", "SMENA", "DATE_OPEN", "0"},
                          {"SMENA_STATUS", "SMENA", "STATUS", "0"},
                          {"ZAKAZ_DATE_CLOSE", "ZAKAZ", "DATE_CLOSE", "0"},
                          {"ZAKAZ_DATE_OPEN", "ZAKAZ", "DATE_OPEN", "0"},
                          {"ZAKAZ_KOD_LS", "ZAKAZ", "KOD_LS", "0"},
                          {"ZAKAZ_KOD_SMENA", "ZAKAZ", "KOD_SMENA", "0"},
                          {"ZAKAZ_KOD_SMENA_CLOSE", "ZAKAZ", "KOD_SMENA_CLOSE", "0"},
                          {"ZAKAZ_STR_BLUDO_ZAKAZ", "ZAKAZ_STR", "KOD_BLUDO_MEROV", "0"},
                          {"ZAKAZ_STR_BLUDO_ZAKAZ", "ZAKAZ_STR", "KOD_ZAKAZ", "0"},
                          {"ZAKAZ_STR_KOD_ZAKAZ", "ZAKAZ_STR", "KOD_ZAKAZ", "0"},
                          {"ZAKAZ_STR_KOD_ZAKAZ", "ZAKAZ_STR", "KOD", "0"}}));
}

TEST_F(SchemaMetadata, OneGeneratorStandingAbovePreOrderMarksAndTheSampleCacheName) {
    // A single shared generator is the rule: a second one, under whatever name, makes this list
    // longer and the test fail.
    EXPECT_EQ(t_.rows("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
              (test::Rows{{"MY_GEN"}}));
    // GEN_ID with step 0 reads the generator without moving it, so the check itself uses up no
    // key. Generators are outside transaction control, so a real step could not be taken back by a
    // rollback.
    const long long value = std::stoll(t_.rows("SELECT GEN_ID(MY_GEN, 0) FROM RDB$DATABASE")[0][0]);
    // The bound is strict: a generator standing at 11 fails, and the next key drawn from it would
    // be 12 or more only if it passes or stands just at the bound.
    EXPECT_GT(value, 11);
}

// The expected rows say type 1, which is BEFORE INSERT, at sequence 0 and not inactive.
// ACTIONS_TAKEN and NEW_ORDER_TURN also have a key named KOD but no trigger, so an insert into
// them must bring its key along. Since the query lists all non-system triggers, one for another
// event, such as an update, would fail the test as well.
TEST_F(SchemaMetadata, BeforeInsertTriggerOnEveryKeyedTable) {
    // Not sorted afterwards, unlike the list of keys: the names below already stand in the
    // alphabetical order that the query returns, and a new table has to be put in at its place.
    test::Rows expected;
    for (const char* table : {"ACTIONS_TURN", "LS", "MENU_GROUP", "MENU_STR", "MY_LOG", "MY_PARAM", "PERSON",
                              "PRINT_FORMS", "PRINT_SPISOK", "PRINT_VARIABLES", "SKIDKA_NAKOPL", "SMENA",
                              "SPISOK_MENU", "ZAKAZ", "ZAKAZ_STR"})
        expected.push_back({std::string(table) + "_BI0", table, "1", "0", "0"});
    EXPECT_EQ(t_.rows("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE,"
                      " RDB$TRIGGER_SEQUENCE, COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS"
                      " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME"),
              expected);
}

// Each procedure is reduced to one line of text holding its inputs, then its outputs, and the two
// maps are compared whole. A missing, renamed, reordered or retyped parameter therefore shows up
// as a different line.
TEST_F(SchemaMetadata, ProceduresWithTheirParameters) {
    // Parameter type 0 is an input and 1 an output, so ordering by type puts the inputs first, and
    // the parameter number then gives the order in which a caller passes them.
    const test::Rows rows = t_.rows(
        "SELECT TRIM(P.RDB$PROCEDURE_NAME), P.RDB$PARAMETER_TYPE, TRIM(P.RDB$PARAMETER_NAME), F.RDB$FIELD_TYPE,"
        " COALESCE(F.RDB$CHARACTER_LENGTH, 0) FROM RDB$PROCEDURE_PARAMETERS P"
        " JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE"
        " JOIN RDB$PROCEDURES PR ON PR.RDB$PROCEDURE_NAME = P.RDB$PROCEDURE_NAME"
        " WHERE COALESCE(PR.RDB$SYSTEM_FLAG, 0) = 0"
        " ORDER BY P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER");
    std::map<std::string, std::string> actual;
    for (const auto& r : rows) {
        // A reference into the map: the first parameter creates an empty line, and the later ones
        // of the same procedure extend it.
        std::string& s = actual[r[0]];
        // Written before each output parameter, so a procedure with two outputs would read "
        // RETURNS A ... RETURNS B ...". An expected line for such a procedure has to repeat the
        // word too.
        if (r[1] == "1") s += " RETURNS";
        // Sub-type, scale and precision are passed as 0, so a NUMERIC parameter would be shown as
        // its underlying integer type. The leading space stays in the text, which is why the
        // expected lines begin with one.
        s += " " + r[2] + " " + type_name(std::stoi(r[3]), 0, 0, 0, std::stoi(r[4]));
    }
    // A procedure without parameters gives no row in the join above. Naming it here creates an
    // empty entry, so an unexpected procedure of that kind cannot go unnoticed; for the others the
    // existing line is left alone.
    for (const auto& r : t_.rows("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES"
                                 " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
        actual[r[0]];
    // Note the differences in width: ADD_ZAKAZ_STR takes its KOD as INTEGER, while the other keys
    // passed to procedures are BIGINT.
    const std::map<std::string, std::string> expected = {
        {"CLOSE_ZAKAZ", " KOD_ZAKAZA BIGINT MY_KOD_SMENA BIGINT STATUS_CLOSE SMALLINT"},
        {"UPDATE_ACTIVE_SMENA", " KOD_SMENA BIGINT"},
        {"UPDATE_LS", " KOD_LS BIGINT"},
        {"BLUDO_START_TIME", " KOD BIGINT"},
        {"MYDATETIME", " RETURNS MYTIME TIMESTAMP"},
        {"ADD_ZAKAZ_STR", " KOD INTEGER"},
        {"CLOSE_SMENA", " KOD_SMENA BIGINT"},
        {"DEL_SMENA", " KOD_SMENA BIGINT"},
        {"DEL_SMENA_PERIOD", " ST DATE EN DATE STATUS INTEGER"},
        {"DEL_ZAKAZ", " KOD_ZAKAZA BIGINT"},
        {"UPDATE_ZAKAZ", " KOD_ZAKAZA BIGINT KOD_SMENA BIGINT"},
        {"EN_DIS_SKIDKA", " KOD_ZAKAZA BIGINT ENABLE_DISABLE SMALLINT"},
        {"DEL_MENUSPIS_RECORD", " KODSPISOK BIGINT"},
        {"DEL_MENUGROUP_RECORD", " KODGROUP BIGINT"},
        {"DELLIMIT", " KODSPISOK BIGINT"},
        {"OPEN_CLOSE_ALL", " KODSPISOK BIGINT MYSTATUS CHAR(1)"},
        {"OPEN_CLOSE_GROUP", " KODGROUP BIGINT MYSTATUS CHAR(1)"},
        {"TO_LS", " KOD_LS BIGINT KOD_ZAKAZA BIGINT TIP_LS SMALLINT PERCENT SMALLINT"},
        {"DEL_LS", " KOD_LS BIGINT"},
    };
    EXPECT_EQ(actual, expected);
}

}  // namespace

namespace {

// Measuring the indices again needs the right to alter their tables: the
// owner's. A user without it is refused index by index, each refusal named,
// and nothing is thrown (the shift close that asks for it goes on).
TEST(IndexStatistics, TheOwnerMeasuresThemAUserWithoutTheRightIsRefusedWithoutAnError) {
    // The schema is applied explicitly through the options, so the indices to be measured are
    // those that core::schema::Apply creates.
    test::TempDatabase t(test::TempDatabaseOptions().WithSchema(core::schema::Apply));
    // GRANT ALL covers reading and changing rows but not altering the table. With it in place,
    // KASSIR's refusal can only come from the missing right to alter, not from having no access to
    // the tables at all.
    for (const char* table : {"ZAKAZ", "ZAKAZ_STR", "SMENA", "MENU_STR", "MENU_GROUP", "LS"})
        t.exec(std::string("GRANT ALL ON ") + table + " TO KASSIR");
    // The same call is made under both names, and only the expected outcome differs. SYSDBA has
    // full rights in a Firebird database.
    struct Case {
        const char* user;
        bool refused;
    } cases[] = {{"SYSDBA", false}, {"KASSIR", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // A separate connection for each user, because rights follow the user who is attached; the
        // connection held by the temporary database would not show the refusal.
        db::Database d(t.path());
        // The parameters must be set before Open, which is when the user name and the connection
        // character set take effect.
        d.Params = {std::string("user_name=") + c.user, "lc_ctype=WIN1251"};
        d.Open();
        // Declared outside the macro, since EXPECT_NO_THROW runs its statement in a block of its
        // own and the result is needed afterwards.
        std::vector<std::string> failed;
        EXPECT_NO_THROW(failed = core::schema::RefreshIndexStatistics(d));
        if (c.refused) {
            // Without this an empty list would let the loop below pass without having checked a
            // single message. ASSERT ends the test here, as there is nothing left to examine.
            ASSERT_FALSE(failed.empty());
            for (const std::string& f : failed) EXPECT_NE(f.find("no permission for ALTER access"), std::string::npos) << f;
        } else {
            // Comparing with an empty vector, rather than asking whether the list is empty, makes
            // a failure print the refusals themselves.
            EXPECT_EQ(failed, std::vector<std::string>{});
        }
        d.Close();
    }
}

}  // namespace
