/*
 * Prints a bill from a template stored in PRINT_FORMS and picks the way a bill is printed on this
 * workstation. PrintHere sends the order to the serial, the directly drawn or the template bill.
 * PrintZakazShablon chooses the template, opens its variables and the order's lines, and lets
 * FillBill put the values into the document before it is finished. FillBill takes its options and
 * callbacks in a BillFill and reads no window itself. The order is marked only after the copy
 * settings say that something was printed.
 */
#include "printing/Bill_Print.h"

#include <memory>

#include "core/Globals.h"
#include "core/Record.h"
#include "core/Unit_Base.h"
#include "core/Unit_Gauge.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "orders/Unit_Zakaz.h"
#include "platform/print/printer.h"
#include "platform/text/format.h"
#include "printing/Bill_Com.h"
#include "printing/Bill_Common.h"
#include "printing/Bill_Printer.h"
#include "printing/TemplateEngine.h"
#include "printing/Unit_KolCopy.h"
#include "printing/Template_Services.h"
#include "printing/Unit_SelectSab.h"
#include "printing/Unit_VariantsPrint.h"

namespace printing::bills {
namespace {

R_Field Number(const char* name, double v) {
    R_Field f;
    f.Name = name;
    f.FieldType = kFieldFloat;
    f.FloatValue = v;
    return f;
}

// The template of the list: chosen by the user, or the list's default.
// False when the choice was cancelled.
bool OpenTemplateRow(db::Query& form, int list) {
    if (form.Active()) form.Close();
    if (Form_VariantsPrint->CB_SelectSab.Checked()) {
        db::Query& q = Form_SelectSab->Q;
        if (q.Active()) q.Close();
        q.SQL = {"SELECT KOD, NAME_SHABLON, DEFAUL FROM PRINT_FORMS WHERE KOD_SPISKA = :KS"};
        q.ParamByName("KS").AsInteger(list);
        q.Open();
        q.Last();
        // Leaves the cursor on the default template, so the dialog opens there; without a default
        // it goes to the last row instead of standing past the end.
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("DEFAUL").AsInteger() > 0) break;
        if (q.Eof()) q.Last();
        // An empty list counts as cancelled, since there is no row to take the key from.
        if (Form_SelectSab->ShowModal() != ui::mrOk || q.IsEmpty()) {
            q.Close();
            return false;
        }
        // The choice is whatever row the query stands on when the dialog closes, so the key must
        // be read before Close.
        const std::int64_t kod = q.FieldByName("KOD").AsInt64();
        q.Close();
        form.SQL = {"SELECT * FROM PRINT_FORMS WHERE KOD = :KD"};
        form.ParamByName("KD").AsInt64(kod);
    } else {
        // A list without a default still gives true, with `form` open and empty; the caller tests
        // for that.
        form.SQL = {"SELECT * FROM PRINT_FORMS WHERE KOD_SPISKA = " + std::to_string(list) + " AND DEFAUL = 1"};
    }
    form.Open();
    return true;
}

// How many copies the finished template sent to the printer: none when it
// was shown instead, or the copies dialog was cancelled or said 0.
int PrintedCopies() {
    // Works the number out from the settings and the copies dialog instead of asking the printer.
    // With CB_NoCopy checked, "2" gives 2 and text that is no number gives 0; without it the
    // dialog's last result and number count.
    const std::string setting = Form_Main->E_NumberCopy.Text();
    if (!Form_Zakaz->Showing() || setting == "0") return 0;
    std::int32_t n = 0;
    if (Form_Main->CB_NoCopy.Checked()) return text::try_str_to_int32(setting, n) ? n : 0;
    if (Form_KolCopy->ModalResult() != ui::mrOk) return 0;
    return text::try_str_to_int32(Form_KolCopy->E_NumberCopy.Text(), n) ? n : 0;
}

}  // namespace

std::string BillPrinterName() {
    // The bill goes where directly drawn bills go: the printer chosen for
    // the program, else the system's default.
    try {
        return print::printer().name();
    } catch (const print::PrintError&) {
        // The name is left empty when the printer cannot be told; the bill is not stopped here.
        return {};
    }
}

// Puts the order's head fields, then walks the lines, then moves the template's tail and puts the
// totals. `row` is the running position in the document: it starts where OpenTemplate left it and
// is handed back to the caller for FinishTemplate.
void FillBill(printing::template_services::Services& s, printing::template_services::Document* doc, db::Query& form, db::Query& vars,
              db::Query& lines, db::Query& order, int& row, const BillFill& o) {
    auto put = [&](const R_Field& f, int& at, int advance) { s.PutTemplateVar(doc, f, form, vars, at, advance); };
    auto head = [&](const R_Field& f) {
        // Head fields get a counter of their own, thrown away afterwards, so they cannot move
        // `row`.
        int one = 1;
        put(f, one, 0);
    };
    const text::DateTime opened = order.FieldByName("DATE_OPEN").AsDateTime();
    std::string nz = text::date_to_str(opened) + ", №" + Str(order, "NUMBER_ZAKAZ");
    if (o.infoInNumber) nz += ", " + Str(order, "INFO_ZAKAZ");
    head(TextField("nz", nz));
    head(TextField("dateopen", order.FieldByName("DATE_OPEN").AsString()));
    head(TextField("timeopen", text::format_datetime("hh:nn", order.FieldByName("TIME_OPEN").AsDateTime())));
    head(TextField("stolik", Str(order, "INFO_ZAKAZ")));
    head(TextField("FIO-LS", Str(order, "FIO1")));
    // An order still open has no closing date, and its closing fields are not put at all.
    if (!order.FieldByName("DATE_CLOSE").IsNull()) {
        head(TextField("dateclose", order.FieldByName("DATE_CLOSE").AsString()));
        head(TextField("timeclose", text::format_datetime("hh:nn", order.FieldByName("TIME_CLOSE").AsDateTime())));
    }
    const std::string number = "№ " + Str(order, "NUMBER_ZAKAZ");
    head(TextField("numberz", number));
    if (o.preBill) head(TextField("pred", number));

    const bool partners = o.partnerTotals;
    bool anyPartner = false;
    std::string partner, group;
    // Needed beside the comparison: a first line with an empty partner or group code would equal
    // the empty starting strings and get no heading.
    bool first = true;
    double gross = 0, net = 0, partnerTotal = 0;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (o.onLine) o.onLine();
        const std::string p = Str(lines, "KOD_PARTNER"), g = Str(lines, "KOD_GROUP");
        if (first || p != partner) {
            // The sum of the partner just ended goes in before the next partner's heading, and the
            // count starts again from 0.
            if (partners && anyPartner) {
                put(Number("summa", partnerTotal), row, 1);
                partnerTotal = 0;
            }
            put(TextField("partner", Str(lines, "NAME_PARTNER")), row, 2);
            partner = p;
            anyPartner = true;
        }
        if (first || g != group) {
            put(TextField("namegr", Str(lines, "NAME_GROUP")), row, 2);
            group = g;
        }
        first = false;
        // The cells of one line are put with advance 0, as they share a row; "summa" comes last
        // with 1 and ends it.
        put(TextField("name", Str(lines, "NAME_BLUDO")), row, 0);
        put(Number("cena", Num(lines, "CENA")), row, 0);
        if (o.list == 2) {
            put(Number("my_cena", Num(lines, "MY_CENA")), row, 0);
            put(Number("proc", Num(lines, "MY_PERCENT")), row, 0);
        }
        put(Number("kolvo", Num(lines, "KOLVO")), row, 0);
        put(Number("summa", Num(lines, "MY_SUMMA")), row, 1);
        // SUMMA is the amount before the line discounts and MY_SUMMA the one after. Lines adding
        // up to 100 and 90 give gross 100, net 90 and a discount of 10.
        gross += Num(lines, "SUMMA");
        net += Num(lines, "MY_SUMMA");
        partnerTotal += Num(lines, "MY_SUMMA");
    }
    // No further line follows to trigger the last partner's sum, so it is put here.
    if (partners && anyPartner) put(Number("summa", partnerTotal), row, 1);
    // Comes after the lines, when their number is known, and before the totals, which are put from
    // `row` on.
    s.MoveTemplateTail(doc, Str(form, "TAIL_YX"), row);
    // `last` is the value that goes out again under "sitog": the net sum, or the discount when the
    // discount totals are on.
    R_Field last = Number("summa-skidka", net);
    if (o.discountTotals) {
        put(Number("all_summa", gross), row, 0);
        last = Number("all_skidka", gross - net);
        put(last, row, 0);
    }
    // The static total caption takes whatever value comes with it.
    last.Name = "sitog";
    put(last, row, 0);
    const double markup = Num(order, "SUMMA_NACENKA"), sumDiscount = Num(order, "KASSA_SUMMA");
    if (markup != 0) {
        put(TextField("nacenka_name", Str(order, "NAME_NACENKA")), row, 0);
        put(Number("nacenka_summa", markup), row, 0);
    }
    put(Number("summa-skidka", net), row, 0);
    // With net 90, a markup of 5 and a sum discount of 10, the amount to pay is 85. The same
    // figure is then put in words.
    const double kassa = net + markup - sumDiscount;
    put(Number("kassa", kassa), row, 0);
    // Called without a check, unlike onLine, so whoever fills BillFill has to set it.
    put(TextField("kassa_str", o.amountInWords(kassa)), row, 0);
    if (o.list == 2) put(Number("SkidkaSummaZakaz", sumDiscount), row, 0);
}

bool PrintZakazShablon(db::Query& order) {
    const std::int64_t kod = order.FieldByName("KOD").AsInt64();
    const int status = order.FieldByName("STATUS").AsInteger();
    // ReadMarks uses QRead2 and has closed it by the time `vars` takes over the same query below.
    const std::string marks = ReadMarks(kod);
    if (NothingToPrint()) return false;
    if (ReprintRefused(status, marks)) return false;

    TForm_Base& b = *Form_Base;
    db::Query& form = b.QRead1;
    db::Query& vars = b.QRead2;
    db::Query& lines = b.QRead3;
    if (lines.Active()) lines.Close();
    lines.SQL = {"Select FLAG_SKIDKA from ZAKAZ WHERE KOD = " + std::to_string(kod)};
    lines.Open();
    // Orders with FLAG_SKIDKA 1 use list 2, for which FillBill also puts the discounted price, the
    // percentage and the sum discount. Any other value, or no row, gives list 3.
    const int list = !lines.IsEmpty() && lines.FieldByName("FLAG_SKIDKA").AsInteger() == 1 ? 2 : 3;
    lines.Close();
    if (!OpenTemplateRow(form, list)) return false;
    if (form.IsEmpty()) {
        form.Close();
        ui::ShowMessage(printing::template_engine::kNoDefaultTemplateText);
        return false;
    }

    OpenBillLines(lines, kod, "SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD_PARTNER, KOD_GROUP, KOD");
    if (vars.Active()) vars.Close();
    vars.SQL = {"SELECT * FROM PRINT_VARIABLES WHERE KOD_FORMA = " + form.FieldByName("KOD").AsString()};
    vars.Open();

    TForm_Gauge& gauge = *Form_Gauge;
    // Serves both the error path and the normal end, so it checks what is showing or open before
    // closing it.
    auto closeAll = [&] {
        if (gauge.Showing()) gauge.Hide();
        for (db::Query* q : {&form, &vars, &lines})
            if (q->Active()) q->Close();
    };
    printing::template_services::Services& s = printing::template_services::services();
    std::unique_ptr<printing::template_services::Document> doc;
    try {
        int row = s.OpenTemplate(doc, form);
        s.SetPrinter(doc.get(), BillPrinterName());
        gauge.Gauge1.Progress(0);
        // One step for each line; FillBill moves the gauge on through onLine.
        gauge.Gauge1.MaxValue(lines.RecordCount());
        gauge.Show();
        BillFill fill;
        fill.list = list;
        fill.infoInNumber = Form_Main->CB_NameClient.Checked();
        fill.preBill = PreBill(status);
        fill.partnerTotals = Form_VariantsPrint->CB_ItogPartner.Checked();
        fill.discountTotals = Form_Zakaz->CB_EnableSkidka.Checked();
        fill.amountInWords = [](double v) { return Form_Util->SummaPropis(v); };
        fill.onLine = [&gauge] { gauge.Gauge1.AddProgress(1); };
        FillBill(s, doc.get(), form, vars, lines, order, row, fill);
        gauge.Hide();
        // `form` must still be open here, which is why closeAll waits until after the try block.
        s.FinishTemplate(doc.get(), form, true, row);
    } catch (const std::exception& e) {
        closeAll();
        ui::ShowMessage(e);
        return false;
    }
    closeAll();
    // Only a bill that reached the printer counts as printed.
    if (PrintedCopies() <= 0) return false;
    // Uses the marks read at the start, so the other bill's mark is kept.
    MarkPrinted(order, kod, status, marks);
    return true;
}

void PrintHere(db::Query& order, int copies) {
    // The serial choice goes before RadioGroup1. `copies` counts for the serial bill alone, and 0
    // or less still prints one; the other two ways are called once.
    if (Form_VariantsPrint->CBCom.Checked()) {
        // A copy that failed has said so; the others would only say it again.
        for (int i = 0; i < std::max(copies, 1); ++i)
            if (!PrintZakazCom(order)) break;
        return;
    }
    if (Form_VariantsPrint->RadioGroup1.ItemIndex() == 1) {
        PrintZakazPrinter(order);
        return;
    }
    PrintZakazShablon(order);
}

}  // namespace printing::bills
