// The menu window's copy and printing of the current list.

#include <string>

#include "core/Record.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "orders/MenuRules.h"
#include "orders/Unit_Menu.h"
#include "platform/text/format.h"

namespace {

void CloseIfOpen(db::Query& q) {
    if (q.Active()) q.Close();
}

// A closed query counts as having no row, and the order of the tests keeps IsEmpty from being
// asked of it.
bool HasRow(db::Query& q) { return q.Active() && !q.IsEmpty(); }

// Reads through QRead1, so a statement being prepared in QWrite1 is left alone. Generator values
// are not given back by a rollback: a failed copy leaves gaps in the keys, not duplicates.
std::int64_t NewKey() {
    db::Query& q = Form_Base->QRead1;
    CloseIfOpen(q);
    q.SQL = {"SELECT GEN_ID(MY_GEN, 1) FROM RDB$DATABASE"};
    q.Open();
    const std::int64_t k = q.Fields(0).AsInt64();
    q.Close();
    return k;
}

// Hands out the one shared QWrite1 without running it. Each call replaces the statement before it,
// so the parameters must be bound and ExecSQL called before the next Write.
db::Query& Write(const db::StringList& sql) {
    db::Query& q = Form_Base->QWrite1;
    CloseIfOpen(q);
    q.SetTransaction(Form_Base->TransactionWrite);
    q.SQL = sql;
    return q;
}

R_Field& Add(R_Record& r, const std::string& name, std::int32_t type) {
    R_Field& f = r.Fields[static_cast<std::size_t>(r.Count++)];
    f = R_Field{};
    f.Name = name;
    f.FieldType = type;
    return f;
}

}  // namespace

// Copies the list the window stands on by walking its own open queries: one new list row, then for
// each source group a new group row, then that group's dishes. New keys link the copies to each
// other, while names, prices and the like are carried over from the source rows.
void TForm_Menu::BtnCopyClick(ui::Object&) {
    ContextOff();
    db::Query& lists = Form_Base->QMenuSpisok;
    db::Query& groups = Form_Base->QMenuGroup;
    db::Query& dishes = Form_Base->QMenuStr;
    if (!HasRow(lists) || !groups.Active() || !dishes.Active()) return;
    // Name and date are taken now because the log line needs them after the dialog and the
    // copying.
    const std::string source = lists.FieldByName("NAME_MENU").AsString();
    const std::string sourceDate = text::format_datetime("dd.mm.yyyy", lists.FieldByName("DATE_MENU").AsDateTime());
    TForm_Name& d = *Form_Name;
    d.Caption("Введите название и дату меню");
    d.DateTimePicker1.Visible(true);
    d.DateTimePicker1.Date(text::date_of(text::now()));
    d.Edit1.Text("Копия " + source);
    d.Panel2.Visible(false);
    // Leaving here comes before the write transaction starts, so there is nothing to undo.
    if (d.ShowModal() != ui::mrOk) return;
    const std::string name = d.Edit1.Text();

    // One transaction for the whole copy: its audit line commits it.
    writer::StartWrite(Form_Base->TransactionWrite);
    try {
        const std::int64_t list = NewKey();
        db::Query& ql = Write({"Insert into SPISOK_MENU (KOD, NAME_MENU, DATE_MENU, STATUS) VALUES(:K, :N, :D, :S)"});
        ql.ParamByName("K").AsInt64(list);
        ql.ParamByName("N").AsString(name);
        ql.ParamByName("D").AsDateTime(d.DateTimePicker1.Date());
        ql.ParamByName("S").AsInteger(menu::kMadeHere);
        ql.ExecSQL();
        for (groups.First(); !groups.Eof(); groups.Next()) {
            const std::int64_t group = NewKey();
            db::Query& qg =
                Write({"Insert into MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT) VALUES(:K, :KS, :N, :S)"});
            qg.ParamByName("K").AsInt64(group);
            qg.ParamByName("KS").AsInt64(list);
            qg.ParamByName("N").AsString(groups.FieldByName("NAME_GROUP").AsString());
            // A missing sort order stays NULL in the copy and does not turn into a number.
            if (groups.FieldByName("MY_SORT").IsNull())
                qg.ParamByName("S").Clear();
            else
                qg.ParamByName("S").AsInteger(groups.FieldByName("MY_SORT").AsInteger());
            qg.ExecSQL();
            // Takes the source group's key, not the new one in group: the dishes to read still
            // belong to the old list.
            OpenDishes(groups.FieldByName("KOD").AsInt64());
            for (dishes.First(); !dishes.Eof(); dishes.Next()) {
                // A new record for each dish, so the fields of the one before do not pile up in
                // it.
                R_Record rec;
                rec.TableName = "MENU_STR";
                Add(rec, "KOD_MENU_GROUP", kFieldInteger).IntValue = group;
                Add(rec, "NAME", kFieldString).StrValue = dishes.FieldByName("NAME").AsString();
                Add(rec, "VIHOD", kFieldString).StrValue = dishes.FieldByName("VIHOD").AsString();
                Add(rec, "CENA", kFieldFloat).FloatValue = dishes.FieldByName("CENA").AsFloat();
                Add(rec, "MAX_PERCENT", kFieldInteger).IntValue = dishes.FieldByName("MAX_PERCENT").AsInteger();
                if (dishes.FieldByName("LIMIT").IsNull())
                    Add(rec, "LIMIT", kFieldNull);
                else
                    Add(rec, "LIMIT", kFieldFloat).FloatValue = dishes.FieldByName("LIMIT").AsFloat();
                Add(rec, "STATUS", kFieldString).StrValue = dishes.FieldByName("STATUS").AsString();
                Add(rec, "DOP", kFieldString).StrValue = dishes.FieldByName("DOP").AsString();
                Add(rec, "KOD_MENU", kFieldInteger).IntValue = list;
                Add(rec, "SECTION", kFieldInteger).IntValue = dishes.FieldByName("SECTION").AsInteger();
                const std::int64_t kod = Form_Main->InsertRecord(rec);
                // The column must hold the new dish's own key, which is known only once
                // InsertRecord has returned it, hence a second statement.
                db::Query& qc = Write({"UPDATE MENU_STR SET KOD_BLUDO_MEROV_PROGRAM = :K WHERE KOD = :K"});
                qc.ParamByName("K").AsInt64(kod);
                qc.ExecSQL();
            }
        }
    } catch (...) {
        // Nothing of a failed copy stays behind.
        writer::RollbackQuietly(&Form_Base->TransactionWrite);
        // Passing the error on also skips the log line and the reloading below.
        throw;
    }
    Form_Main->WriteLog("Меню", "Сделана копия меню < " + source + " > от " + sourceDate + " с именем < " + name + " >");
    // The loops have moved the window's queries to their ends, so all three levels are opened
    // again from the top down, each by the current row of the level above; key 0 stands in when
    // there is no list.
    OpenMenuList(0);
    OpenGroups(lists.IsEmpty() ? 0 : lists.FieldByName("KOD").AsInt64());
    if (HasRow(groups)) OpenDishes(groups.FieldByName("KOD").AsInt64());
}
