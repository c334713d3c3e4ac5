// The menu window's copy and printing of the current list.

#include <string>

#include "core/FieldInput.h"
#include "core/Record.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "orders/MenuRules.h"
#include "orders/Unit_Menu.h"
#include "platform/text/format.h"

// Asks for a name and date, then writes a new list with copies of the current list's groups and
// their dishes, and reopens the window's data. A list with 2 groups of 3 dishes takes 1 list
// insert, 2 group inserts, and 6 dish inserts with an update after each.
void TForm_Menu::BtnCopyClick(ui::Object&) {
    ContextOff();
    db::Query& lists = Form_Base->QMenuSpisok;
    db::Query& groups = Form_Base->QMenuGroup;
    db::Query& dishes = Form_Base->QMenuStr;
    // The dish dataset only has to be open, not filled, because the loop below reloads it for each
    // group. A list without groups passes too and gives a copy with no groups.
    if (!HasRow(lists) || !groups.Active() || !dishes.Active()) return;
    // Name and date of the source are kept as text here because the log line needs them after the
    // copy is written.
    const std::string source = lists.FieldByName("NAME_MENU").AsString();
    const std::string sourceDate = text::format_datetime("dd.mm.yyyy", lists.FieldByName("DATE_MENU").AsDateTime());
    TForm_Name& d = *Form_Name;
    d.Caption("Введите название и дату меню");
    d.DateTimePicker1.Visible(true);
    d.DateTimePicker1.Date(text::date_of(text::now()));
    d.Edit1.Text("Копия " + source);
    core::forms::BindToColumn(d.Edit1, "SPISOK_MENU", "NAME_MENU");
    d.Panel2.Visible(false);
    // Leaving the dialog without OK returns before the write transaction is started, so there is
    // nothing to undo.
    if (d.ShowModal() != ui::mrOk) return;
    const std::string name = core::forms::TextOf(d.Edit1, kMenuNameField);

    // One transaction for the whole copy: its audit line commits it.
    core::writer::StartWrite(Form_Base->TransactionWrite);
    try {
        // The key is drawn before the insert because the groups and dishes written later refer to
        // it.
        const std::int64_t list = orders::menu::NewKey(Form_Base->QRead1);
        db::Query& ql = core::writer::Statement(Form_Main->Writer, {"Insert into SPISOK_MENU (KOD, NAME_MENU, DATE_MENU, STATUS) VALUES(:K, :N, :D, :S)"});
        ql.ParamByName("K").AsInt64(list);
        ql.ParamByName("N").AsString(name);
        ql.ParamByName("D").AsDateTime(d.DateTimePicker1.Date());
        ql.ParamByName("S").AsInteger(orders::menu::kMadeHere);
        ql.ExecSQL();
        for (groups.First(); !groups.Eof(); groups.Next()) {
            const std::int64_t group = orders::menu::NewKey(Form_Base->QRead1);
            // The statements here all come from the one Form_Main->Writer, so each is filled and
            // executed before the next is asked for.
            db::Query& qg =
                core::writer::Statement(Form_Main->Writer, {"Insert into MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT) VALUES(:K, :KS, :N, :S)"});
            qg.ParamByName("K").AsInt64(group);
            qg.ParamByName("KS").AsInt64(list);
            qg.ParamByName("N").AsString(groups.FieldByName("NAME_GROUP").AsString());
            // A group without a sort number stays without one in the copy.
            if (groups.FieldByName("MY_SORT").IsNull())
                qg.ParamByName("S").Clear();
            else
                qg.ParamByName("S").AsInteger(groups.FieldByName("MY_SORT").AsInteger());
            qg.ExecSQL();
            // Loads by the source group's KOD, while the dishes below are written under the new
            // key in `group`; mixing the two would attach the copies to the source menu.
            OpenDishes(groups.FieldByName("KOD").AsInt64());
            for (dishes.First(); !dishes.Eof(); dishes.Next()) {
                R_Record rec;
                rec.TableName = "MENU_STR";
                orders::menu::AddField(rec, "KOD_MENU_GROUP", kFieldInteger).IntValue = group;
                orders::menu::AddField(rec, "NAME", kFieldString).StrValue = dishes.FieldByName("NAME").AsString();
                orders::menu::AddField(rec, "VIHOD", kFieldString).StrValue = dishes.FieldByName("VIHOD").AsString();
                orders::menu::AddField(rec, "CENA", kFieldFloat).FloatValue = dishes.FieldByName("CENA").AsFloat();
                orders::menu::AddField(rec, "MAX_PERCENT", kFieldInteger).IntValue = dishes.FieldByName("MAX_PERCENT").AsInteger();
                // Null and 0 are kept apart, so a dish with no limit does not become a dish with a
                // limit of zero.
                if (dishes.FieldByName("LIMIT").IsNull())
                    orders::menu::AddField(rec, "LIMIT", kFieldNull);
                else
                    orders::menu::AddField(rec, "LIMIT", kFieldFloat).FloatValue = dishes.FieldByName("LIMIT").AsFloat();
                orders::menu::AddField(rec, "STATUS", kFieldString).StrValue = dishes.FieldByName("STATUS").AsString();
                orders::menu::AddField(rec, "DOP", kFieldString).StrValue = dishes.FieldByName("DOP").AsString();
                orders::menu::AddField(rec, "KOD_MENU", kFieldInteger).IntValue = list;
                orders::menu::AddField(rec, "SECTION", kFieldInteger).IntValue = dishes.FieldByName("SECTION").AsInteger();
                const std::int64_t kod = Form_Main->InsertRecord(rec);
                // The copied dish gets its own new key as its program code instead of the source
                // dish's code. This needs a second statement because the key is known only once
                // InsertRecord returns.
                db::Query& qc = core::writer::Statement(Form_Main->Writer, {"UPDATE MENU_STR SET KOD_BLUDO_MEROV_PROGRAM = :K WHERE KOD = :K"});
                qc.ParamByName("K").AsInt64(kod);
                qc.ExecSQL();
            }
        }
    } catch (...) {
        // Nothing of a failed copy stays behind.
        core::writer::RollbackQuietly(&Form_Base->TransactionWrite);
        // Passing the error on also skips the log line, so a failed copy is not reported as made.
        throw;
    }
    Form_Main->WriteLog("Меню", "Сделана копия меню < " + source + " > от " + sourceDate + " с именем < " + name + " >");
    // The loops left the group dataset at its end and the dish dataset on the last group, so all
    // three levels are opened again.
    OpenMenuList(0);
    OpenGroups(lists.IsEmpty() ? 0 : lists.FieldByName("KOD").AsInt64());
    if (HasRow(groups)) OpenDishes(groups.FieldByName("KOD").AsInt64());
}
