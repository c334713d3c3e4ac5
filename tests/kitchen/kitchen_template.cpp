/*
 * Builds the section workbook, then stores it as form 8601 with its six variables in one write
 * transaction. The file must exist before the insert, because its bytes go into the form row.
 */
#include "tests/kitchen/kitchen_template.h"

#include <string>

#include "core/Unit_Base.h"
#include "core/schema/upgrade/Upgrade.h"
#include "platform/shell/files.h"

namespace kitchen_test {

void InsertKitchenTemplate(const std::filesystem::path& workbook) {
    core::schema::upgrade::MakeSectionWorkbook(workbook);
    TForm_Base& b = *Form_Base;
    b.TransactionWrite.StartTransaction();
    db::Query& w = b.QWrite1;
    // One query object serves every statement, so it is closed before its text is replaced and
    // again after running.
    auto run = [&w](const db::StringList& sql) {
        w.Close();
        w.SQL = sql;
        w.ExecSQL();
        w.Close();
    };
    w.Close();
    w.SQL = {"INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, HEAD_YX, TAIL_YX, START_LINE, END_LINE,",
             "UNICNAME, SHABLON, SETKA, DEFAUL, ZOOM) VALUES (8601, 1, 6, 'Кухня', 'C3', 'C4', 'A', 'C', 8601, :S, 0,",
             "1, 100)"};
    w.ParamByName("S").AsBytes(shell::read_file(workbook));
    w.ExecSQL();
    w.Close();
    // Location 3 goes with whole ranges above the lines, 1 with the group's column alone, and 0
    // with single cells of the dish row, A4 to C4.
    struct Var {
        const char *name, *loc, *from, *to;
    } vars[] = {{"num_z", "3", "A1", "C1"}, {"oficiant", "3", "A2", "C2"}, {"gruppa", "1", "B", "B"},
                {"num", "0", "A4", "A4"},   {"name", "0", "B4", "B4"},     {"kolvo", "0", "C4", "C4"}};
    for (const Var& v : vars)
        run({std::string("INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END, "
                         "STATIC_TYPE, MERGEE, WRAPP, MY_HORIZONTAL_ALIGNMENT, MY_FONT, SETKA) VALUES (8601, '") +
             v.name + "', '" + v.name + "', 1, " + v.loc + ", '" + v.from + "', '" + v.to + "', 0, 0, 0, 0, 0, 0)"});
    b.TransactionWrite.Commit();
}

}  // namespace kitchen_test
