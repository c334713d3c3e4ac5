#include "core/ColumnLengths.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/FieldInput.h"
#include "core/FormLookup.h"

namespace core::forms {

namespace {

struct Bound {
    const char* control;  // "Form_X.Name"
    const char* table;
    const char* column;
};

// Edits with one column each. The shared name dialog serves several
// columns: its callers bind it for each use.
constexpr Bound kBound[] = {
    {"Form_Bludo.E_Name", "MENU_STR", "NAME"},
    {"Form_Bludo.E_Vihod", "MENU_STR", "VIHOD"},
    {"Form_Bludo.E_Dop", "MENU_STR", "DOP"},
    {"Form_NewZakaz.CB_Names", "ZAKAZ", "INFO_ZAKAZ"},
    {"Form_PZ.Edit1", "ZAKAZ", "INFO_ZAKAZ"},
    {"Form_Person.E_FIO", "PERSON", "FIO"},
    {"Form_Person.E_Login", "PERSON", "LOGIN"},
    {"Form_Person.E_NameNacenka", "PERSON", "NACENKA_NAME"},
    {"Form_Main.E_Rub", "MY_PARAM", "STRING_PARAM"},
    {"Form_Main.E_Kop", "MY_PARAM", "STRING_PARAM"},
    {"Form_LS.E_Name", "LS", "FIO"},
    {"Form_LS.E_Pasport", "LS", "PASPORT"},
    {"Form_NewNacenka.Edit1", "MY_PARAM", "STRING_PARAM"},  // a markup's or discount's name
    // Search boxes: no name holds a longer text, and the database refuses a
    // search parameter longer than the column it is compared with.
    {"Form_Menu.E_Context", "MENU_STR", "NAME"},
    {"Form_Vibor.E_Context", "MENU_STR", "NAME"},
    {"Form_Limit.E_Context", "MENU_STR", "NAME"},
    {"Form_FindBludo.E_Context", "MENU_STR", "NAME"},
    {"Form_FindLS.E_Context", "LS", "FIO"},
    {"Form_FindLSSmena.E_Context", "LS", "FIO"},
    {"Form_ToLS.E_Context", "LS", "FIO"},
    {"Form_Main.E_ParContext", "MY_LOG", "TEXT"},
};

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

}  // namespace

void ApplyColumnLengths(db::Database& database, db::Transaction& read) {
    db::Query q(database, read);
    q.SQL = {"SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF",
             "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE",
             "WHERE F.RDB$CHARACTER_LENGTH IS NOT NULL AND COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0"};
    const bool started = !read.InTransaction();
    if (started) read.StartTransaction();
    q.Open();
    std::map<std::string, int> lengths;
    for (int row = 0; row < q.RecordCount(); ++row)
        lengths[trimmed(q.Fields(0).AsStringAt(row)) + "." + trimmed(q.Fields(1).AsStringAt(row))] =
            q.Fields(2).AsIntegerAt(row);
    q.Close();
    if (started) read.Commit();
    SetColumnLengths(std::move(lengths));
    for (const Bound& b : kBound)
        if (FindForm(std::string_view(b.control).substr(0, std::string_view(b.control).find('.'))))
            BindToColumn(ControlAt<ui::Control>(b.control), b.table, b.column);
}

}  // namespace core::forms
