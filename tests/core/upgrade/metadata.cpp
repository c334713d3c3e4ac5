/*
 * Reads a Firebird database's system tables and turns each definition into one line of text, so
 * that two schemas can be compared as sorted lists of lines. Each query goes through add_rows,
 * which hands every row to a formatter that picks columns by position, so a select list and its
 * formatter must change together. DumpMetadata and DumpColumns share the column query and
 * formatter, and both sort their lines before joining them. MetadataDifference relies on that
 * sorting when it splits two dumps and reports what only one of them has.
 */
#include "tests/core/upgrade/metadata.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

#include "tests/support/temp_database.h"

namespace test {
namespace {

// Trimmed, and on one line: a definition's line breaks are shown as "\n".
std::string trim(const std::string& s) {
    // System names are often stored padded with blanks, so both ends are cut. Line breaks inside
    // the text become two visible characters because MetadataDifference splits at real ones:
    // "A\r\nB" comes out as A, \r, \n, B on a single line.
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::string out;
    for (char c : s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1)) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Names the server makes up (RDB$123, INTEG_45) say nothing about the schema.
std::string named(const std::string& name) {
    // rfind with position 0 is a prefix test. INTEG_45 in one database and INTEG_51 in another
    // both become "<auto>", so their lines compare equal if the rest agrees.
    const std::string n = trim(name);
    if (n.rfind("RDB$", 0) == 0 || n.rfind("INTEG_", 0) == 0) return "<auto>";
    return n;
}

// The type columns of RDB$FIELDS, in the order the queries below select them.
const char* const kType =
    "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, "
    "F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE, F.RDB$CHARACTER_SET_ID, F.RDB$COLLATION_ID, "
    "F.RDB$SEGMENT_LENGTH, F.RDB$DIMENSIONS, F.RDB$COMPUTED_SOURCE";

// Formats the eleven kType columns, starting at index `from`. The labels must stay in the order of
// kType, and the row must reach at least from + 10, as no bounds are checked.
std::string type_text(const std::vector<std::string>& row, std::size_t from) {
    static const char* const names[] = {"type", "sub", "len", "chars", "prec", "scale",
                                        "cs", "coll", "seg", "dims", "computed"};
    std::string out;
    for (std::size_t i = 0; i < std::size(names); ++i) out += std::string(" ") + names[i] + "=" + trim(row[from + i]);
    return out;
}

void add_rows(std::vector<std::string>& lines, db::Database& d, const std::string& sql,
              const std::function<std::string(const std::vector<std::string>&)>& line) {
    for (const auto& row : TempDatabase::rows(d, sql)) lines.push_back(line(row));
}

// Needs RDB$RELATIONS under the alias R in the query. A null system flag counts as a user
// relation.
const char* const kUserRelations =
    "COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0";

// The condition may use the aliases RF, F and R. For nullability and default the column's own
// value wins and the domain's is the fallback, so a column that is NOT NULL only through its
// domain still shows notnull=1.
std::string columns_sql(const std::string& where) {
    return std::string("SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, ") + kType +
           ", RF.RDB$COLLATION_ID, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0),"
           " COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE), RF.RDB$FIELD_SOURCE"
           " FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
           " JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME WHERE " +
           where;
}

// Names are at 0 and 1 and the type at 2 to 12, so the columns that columns_sql adds after kType
// start at 13.
std::string column_line(const std::vector<std::string>& r) {
    return "column " + trim(r[0]) + "." + trim(r[1]) + type_text(r, 2) + " rf_coll=" + trim(r[13]) +
           " notnull=" + trim(r[14]) + " default=" + trim(r[15]) + " domain=" + named(r[16]);
}

}  // namespace

std::string DumpMetadata(db::Database& d) {
    std::vector<std::string> lines;
    // Views are kept out of the table lines by their VIEW_BLR; the column query after this has no
    // such filter.
    add_rows(lines, d,
             std::string("SELECT R.RDB$RELATION_NAME FROM RDB$RELATIONS R WHERE ") + kUserRelations +
                 " AND R.RDB$VIEW_BLR IS NULL",
             [](const auto& r) { return "table " + trim(r[0]); });
    add_rows(lines, d, columns_sql(kUserRelations), column_line);

    // Indices with their columns in order.
    std::map<std::string, std::vector<std::pair<int, std::string>>> segments;
    // Keyed by the real index name, not by named(), which would throw the columns of all
    // server-named indices together under "<auto>".
    for (const auto& r : TempDatabase::rows(
             d, "SELECT S.RDB$INDEX_NAME, S.RDB$FIELD_POSITION, S.RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS S"
                " JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"))
        segments[trim(r[0])].emplace_back(std::stoi(r[1]), trim(r[2]));
    add_rows(lines, d,
             "SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, "
             "I.RDB$INDEX_INACTIVE, I.RDB$EXPRESSION_SOURCE FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0",
             [&](const auto& r) {
                 auto seg = segments[trim(r[0])];
                 // Pairs sort by numeric position first, so position 10 comes after 2. An index
                 // without segments, such as one on an expression, gets an empty column list and
                 // is told apart by its expr text.
                 std::sort(seg.begin(), seg.end());
                 std::string cols;
                 for (const auto& [pos, name] : seg) cols += (cols.empty() ? "" : ",") + name;
                 return "index " + named(r[0]) + " on " + trim(r[1]) + "(" + cols + ") unique=" + trim(r[2]) +
                        " desc=" + trim(r[3]) + " inactive=" + trim(r[4]) + " expr=" + trim(r[5]);
             });
    // NOT NULL constraints are left out because the column lines already carry notnull.
    add_rows(lines, d,
             "SELECT C.RDB$CONSTRAINT_NAME, C.RDB$CONSTRAINT_TYPE, C.RDB$RELATION_NAME, C.RDB$INDEX_NAME "
             "FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$CONSTRAINT_TYPE <> 'NOT NULL' AND C.RDB$RELATION_NAME NOT STARTING WITH 'RDB$'",
             [](const auto& r) {
                 return "constraint " + named(r[0]) + " " + trim(r[1]) + " on " + trim(r[2]) + " index " + named(r[3]);
             });
    add_rows(lines, d,
             "SELECT T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_SEQUENCE, "
             "T.RDB$TRIGGER_INACTIVE, T.RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS T WHERE COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0",
             [](const auto& r) {
                 return "trigger " + trim(r[0]) + " on " + trim(r[1]) + " type=" + trim(r[2]) + " pos=" + trim(r[3]) +
                        " inactive=" + trim(r[4]) + " source=" + trim(r[5]);
             });
    add_rows(lines, d,
             "SELECT P.RDB$PROCEDURE_NAME, P.RDB$PROCEDURE_TYPE, P.RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES P "
             "WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 AND P.RDB$PACKAGE_NAME IS NULL",
             [](const auto& r) {
                 return "procedure " + trim(r[0]) + " kind=" + trim(r[1]) + " source=" + trim(r[2]);
             });
    // Parameter type 0 is an input, anything else is shown as an output. The type takes 4 to 14,
    // so the null flag is at 15.
    add_rows(lines, d,
             std::string("SELECT PP.RDB$PROCEDURE_NAME, PP.RDB$PARAMETER_TYPE, PP.RDB$PARAMETER_NUMBER, "
                         "PP.RDB$PARAMETER_NAME, ") +
                 kType +
                 ", COALESCE(PP.RDB$NULL_FLAG, 0), PP.RDB$DEFAULT_SOURCE, PP.RDB$PARAMETER_MECHANISM"
                 " FROM RDB$PROCEDURE_PARAMETERS PP JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = PP.RDB$FIELD_SOURCE"
                 " WHERE COALESCE(PP.RDB$SYSTEM_FLAG, 0) = 0 AND PP.RDB$PACKAGE_NAME IS NULL",
             [](const auto& r) {
                 return "parameter " + trim(r[0]) + (trim(r[1]) == "0" ? " in " : " out ") + trim(r[2]) + " " +
                        trim(r[3]) + type_text(r, 4) + " notnull=" + trim(r[15]) + " default=" + trim(r[16]) +
                        " mechanism=" + trim(r[17]);
             });
    add_rows(lines, d,
             "SELECT G.RDB$GENERATOR_NAME FROM RDB$GENERATORS G WHERE COALESCE(G.RDB$SYSTEM_FLAG, 0) = 0",
             [](const auto& r) { return "generator " + trim(r[0]); });
    // Domains starting with RDB$ are those the server makes for columns declared with a plain
    // type; their type is already in the column lines.
    add_rows(lines, d,
             std::string("SELECT F.RDB$FIELD_NAME, ") + kType +
                 ", F.RDB$NULL_FLAG, F.RDB$DEFAULT_SOURCE, F.RDB$VALIDATION_SOURCE FROM RDB$FIELDS F"
                 " WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$FIELD_NAME NOT STARTING WITH 'RDB$'",
             [](const auto& r) {
                 return "domain " + trim(r[0]) + type_text(r, 1) + " notnull=" + trim(r[12]) +
                        " default=" + trim(r[13]) + " check=" + trim(r[14]);
             });

    // Sorting makes the result independent of the order the server returns rows in, and
    // set_difference in MetadataDifference requires it.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Both texts must be sorted dumps. A definition that changed gives two lines, one "- " with the
// wanted form and one "+ " with the found form. Repeats are counted: a line twice in `want` and
// once in `got` is reported missing once.
std::string MetadataDifference(const std::string& want, const std::string& got) {
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::size_t b = 0;
        // Only text ended by a line break becomes a line, which fits the dumps, as they end each
        // line with one.
        for (std::size_t e; (e = text.find('\n', b)) != std::string::npos; b = e + 1) out.push_back(text.substr(b, e - b));
        return out;
    };
    const std::vector<std::string> a = lines(want), b = lines(got);
    std::vector<std::string> missing, extra;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(missing));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(extra));
    std::string out;
    for (const auto& l : missing) out += "- " + l + "\n";
    for (const auto& l : extra) out += "+ " + l + "\n";
    return out;
}

std::string DumpColumns(db::Database& d, const std::string& table) {
    std::vector<std::string> lines;
    // The name must be spelled as the system tables store it, normally in upper case. An unknown
    // table gives an empty text, not an error.
    add_rows(lines, d, columns_sql("RF.RDB$RELATION_NAME = '" + table + "'"), column_line);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace test
