/*
 * Keeps the serial bill printer's settings in the MY_PARAM row named by kKey, spread over that
 * table's typed columns. Reading first sees to it that the row exists, in a write unit of its own,
 * and then parses the columns over the caller's slot. Writing deletes the row and inserts a new
 * one, so default and saved settings pass through the same Insert and its column layout.
 */
#include "printing/BillPrinterRow.h"

#include "core/RecordWriter.h"
#include "core/SettingRows.h"
#include "core/Unit_Base.h"
#include "platform/text/datetime.h"

namespace printing::bill_printer_row {
namespace {

constexpr const char* kKey = "PrtZakazCom";


void Insert(const std::string& port, int speed, int width, const std::string& letter, double codePage) {
    db::Query& q = core::setting_rows::Statement({"INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM, INTEGER_PARAM, FLOAT_PARAM, MEMO_PARAM, DATE_PARAM)",
                          "VALUES (:N, :S, :I, :F, :M, :D)"});
    q.ParamByName("N").AsString(kKey);
    q.ParamByName("S").AsString(port);
    q.ParamByName("I").AsInteger(speed);
    q.ParamByName("F").AsFloat(width);
    q.ParamByName("M").AsString(letter);
    // Not a real date: the code page is stored as a bare day count, which ReadOrCreate takes back
    // through `.days`.
    q.ParamByName("D").AsDateTime(text::DateTime{codePage});
    q.ExecSQL();
}

}  // namespace

void InsertDefaultIfMissing() {
    db::Query& q = core::setting_rows::Statement({"SELECT * FROM MY_PARAM WHERE NAME_PARAM = :N"});
    q.ParamByName("N").AsString(kKey);
    q.Open();
    const bool found = !q.IsEmpty();
    q.Close();
    if (!found) Insert("Com1", 9600, 40, "Y", 1.0);
}

ComPrinterSlot ReadOrCreate(const ComPrinterSlot& base) {
    // Has to come before the query below, which then finds a row on first use too.
    core::setting_rows::WriteSetting([] { InsertDefaultIfMissing(); });
    db::Query& q = Form_Base->QRead1;
    if (q.Active()) q.Close();
    q.SQL = {"SELECT * FROM MY_PARAM WHERE NAME_PARAM = :N"};
    q.ParamByName("N").AsString(kKey);
    q.Open();
    ComPrinterSlot slot = base;
    if (!q.IsEmpty()) {
        // Read as 64 bits and checked before narrowing: 0, a negative speed or one above 10000000
        // becomes 9600.
        const std::int64_t speed = q.FieldByName("INTEGER_PARAM").AsInt64();
        try {
            ReadPrtZakazCom(q.FieldByName("STRING_PARAM").AsString(),
                            speed > 0 && speed <= 10000000 ? static_cast<int>(speed) : 9600,
                            q.FieldByName("FLOAT_PARAM").AsFloat(), q.FieldByName("MEMO_PARAM").AsString(),
                            q.FieldByName("DATE_PARAM").AsDateTime().days, slot);
        } catch (const ComPrinterSpecError&) {
            // A width that is none: the dialog starts from its own values.
            slot = base;
        }
    }
    q.Close();
    return slot;
}

std::string Letter(const ComPrinterSlot& slot) {
    switch (slot.commandSet) {
        case 1: return slot.cut ? "A" : "a";
        case 2: return slot.cut ? "B" : "b";
        // Any set other than 1 and 2 shares this pair.
        default: return slot.cut ? "Y" : "N";
    }
}

void Write(const ComPrinterSlot& slot) {
    // One write unit for both statements, so no commit falls between them and leaves the table
    // without the row.
    core::setting_rows::WriteSetting([&] {
        db::Query& d = core::setting_rows::Statement({"DELETE FROM MY_PARAM WHERE NAME_PARAM = :N"});
        d.ParamByName("N").AsString(kKey);
        d.ExecSQL();
        Insert(slot.port, slot.speed, slot.width, Letter(slot), slot.cp866 ? 1.0 : 2.0);
    });
}

}  // namespace printing::bill_printer_row
