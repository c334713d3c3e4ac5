/*
 * Moves the texts and ticks of design controls to and from their MY_PARAM rows, matched by
 * NAME_PARAM. The kind of a text picks the column in both directions, so Store and Restore must
 * use the same mapping.
 */
#include "printing/DesignTexts.h"

#include "core/SettingRows.h"
#include "core/Unit_Base.h"

namespace printing::design_texts {

void Store(const std::vector<Text>& texts) {
    core::setting_rows::WriteSetting([&] {
        for (const Text& t : texts) {
            const char* column = t.kind == Text::Kind::String ? "STRING_PARAM"
                                 : t.kind == Text::Kind::Memo ? "MEMO_PARAM"
                                                              : "INTEGER_PARAM";
            // Only the column name, one of three fixed words, is joined into the SQL; value and
            // key go in as parameters.
            db::Query& q =
                core::setting_rows::Statement({std::string("UPDATE MY_PARAM SET ") + column + " = :S WHERE NAME_PARAM = :N"});
            if (t.kind == Text::Kind::Tick)
                q.ParamByName("S").AsInteger(static_cast<ui::CheckBox*>(t.control)->Checked() ? 1 : 0);
            else
                q.ParamByName("S").AsString(t.control->Text());
            q.ParamByName("N").AsString(t.key);
            q.ExecSQL();
        }
    });
}

void Restore(const std::vector<Text>& texts) {
    // QRead1 is shared, so a result still open in it is closed and lost here.
    db::Query& q = Form_Base->QRead1;
    if (q.Active()) q.Close();
    q.SQL = {"Select * FROM MY_PARAM"};
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string name = q.FieldByName("NAME_PARAM").AsString();
        // One pass over the table serves all texts. The search does not stop at a match, so
        // controls sharing a key all get the value.
        for (const Text& t : texts) {
            if (t.key != name) continue;
            // Only a stored 1 ticks the box; any other number clears it. The cast relies on Tick
            // entries being built from a CheckBox.
            if (t.kind == Text::Kind::Tick)
                static_cast<ui::CheckBox*>(t.control)->Checked(q.FieldByName("INTEGER_PARAM").AsInteger() == 1);
            else
                t.control->Text(q.FieldByName(t.kind == Text::Kind::Memo ? "MEMO_PARAM" : "STRING_PARAM").AsString());
        }
    }
    q.Close();
}

}  // namespace printing::design_texts
