/*
 * Holds the steps the bill printers share around the printing itself. A caller reads the order's
 * marks, asks NothingToPrint and ReprintRefused, prints, and then hands the same marks to
 * MarkPrinted, which changes one of the two and writes the log line. PreBill decides in both
 * places which mark is meant, so the status passed must be the same. The queries used belong to
 * Form_Base and are shared, so each is closed before it gets a new statement.
 */
#include "printing/Bill_Common.h"

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "printing/Unit_VariantsPrint.h"

namespace printing::bills {

std::string Str(db::Query& q, const char* field) { return q.FieldByName(field).AsString(); }
double Num(db::Query& q, const char* field) { return q.FieldByName(field).AsFloat(); }

std::string ReadMarks(std::int64_t kod) {
    db::Query& q = Form_Base->QRead2;
    if (q.Active()) q.Close();
    q.SQL = {"SELECT PRINT FROM ZAKAZ WHERE KOD = :KD"};
    q.ParamByName("KD").AsInt64(kod);
    q.Open();
    std::string marks = q.IsEmpty() ? "" : Str(q, "PRINT");
    q.Close();
    // Makes marks[0] and marks[1] safe to index: "" becomes "11", "2" becomes "21", and longer
    // text is cut to two.
    marks.resize(2, '1');
    return marks;
}

void OpenBillLines(db::Query& q, std::int64_t kod, const std::string& ungrouped) {
    // Reads the checkbox, while the overload below touches no window.
    OpenBillLines(q, kod, ungrouped, Form_VariantsPrint->CB_GroupStrings.Checked());
}

void OpenBillLines(db::Query& q, std::int64_t kod, const std::string& ungrouped, bool grouped) {
    if (q.Active()) q.Close();
    if (grouped)
        q.SQL = {"SELECT KOD_PARTNER, NAME_PARTNER, KOD_GROUP, NAME_GROUP, KOD_BLUDO, NAME_BLUDO, CENA, MY_CENA, "
                 "MY_PERCENT, SUM(KOLVO) AS KOLVO, SUM(SUMMA) AS SUMMA, SUM(MY_SUMMA) AS MY_SUMMA",
                 "FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ",
                 "GROUP BY KOD_PARTNER, NAME_PARTNER, KOD_GROUP, NAME_GROUP, KOD_BLUDO, NAME_BLUDO, CENA, MY_CENA, "
                 "MY_PERCENT",
                 "ORDER BY KOD_PARTNER, KOD_GROUP, NAME_BLUDO"};
    else
        q.SQL = {ungrouped};
    q.ParamByName("KZ").AsInt64(kod);
    q.Open();
}

bool NothingToPrint() {
    // An order window with lines does not settle it: the accounts sheet is still checked next.
    if (Form_Zakaz->Showing() && Form_Base->QZakazStr.IsEmpty()) return true;
    return Form_Main->PageControl1.ActivePage() == &Form_Main->Sheet_LS && Form_Base->QLsStr.IsEmpty();
}

bool PreBill(int status) { return status < 2 && Form_Main->RG_PrintClose.ItemIndex() == 2; }

bool ReprintRefused(int status, const std::string& marks) {
    // Refusal needs the option switched on and a user status above kStatusChief; others may
    // reprint freely.
    if (!Form_Main->CB_DoublePrint.Checked() || CurrentUserStatus <= kStatusChief) return false;
    if (PreBill(status)) {
        // The first mark stands for the preliminary bill, the second for the final one, so having
        // printed one does not block the other.
        if (marks[0] != '2') return false;
        ui::ShowMessage(kPreBillRefusedText);
        return true;
    }
    if (marks[1] != '2') return false;
    ui::ShowMessage(kBillRefusedText);
    return true;
}

void MarkPrinted(db::Query& order, std::int64_t kod, int status, const std::string& marks) {
    std::string marked = marks;
    // Only the mark of the bill just printed changes: a final bill turns "21" into "22", a
    // preliminary one turns "11" into "21".
    marked[PreBill(status) ? 0 : 1] = '2';
    std::string text = "Отпечатан бланк заказа № " + Str(order, "NUMBER_ZAKAZ") + ", Обслуживает: " + Str(order, "FIO");
    if (order.FieldByName("KOD_LS").AsInt64() > 0) text += ", Л/Сч " + Str(order, "FIO1");
    // The sums in the log are the captions of the order window, not values computed from `order`.
    text += ", Сумма: " + Form_Zakaz->L_Summa.Caption() + ", Скидка: " + Form_Zakaz->L_Skidka.Caption() +
            ", Касса: " + Form_Zakaz->L_Itog.Caption();
    TForm_Base& b = *Form_Base;
    core::writer::RunWriteUnit(b.TransactionWrite, [&] {
        db::Query& w = b.QWrite1;
        if (w.Active()) w.Close();
        w.SetTransaction(b.TransactionWrite);
        w.SQL = {"UPDATE ZAKAZ SET PRINT = :S WHERE KOD = " + std::to_string(kod)};
        w.ParamByName("S").AsString(marked);
        w.ExecSQL();
        Form_Main->WriteLog("Заказ", text);
    });
}

}  // namespace printing::bills
