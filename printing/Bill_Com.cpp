#include "printing/Bill_Com.h"

#include <algorithm>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/Bill_Common.h"
#include "printing/ComOutput.h"
#include "printing/Unit_DesignZak.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"

namespace bills {
namespace {

using namespace com_output;

std::size_t Length(const std::string& s) { return text::utf8_length(s); }

std::string Money(double v) { return text::format_float("0.00", v); }

// Left-padded with `fill` to the width.
std::string PadLeft(const std::string& s, int width, char fill) {
    const std::size_t n = Length(s);
    return n >= static_cast<std::size_t>(width) ? s : std::string(static_cast<std::size_t>(width) - n, fill) + s;
}

// Caption and amount filling the width, blanks between them.
std::string Spread(const std::string& caption, const std::string& amount, int width) {
    const std::size_t used = Length(caption) + Length(amount);
    const std::size_t blanks = used < static_cast<std::size_t>(width) ? static_cast<std::size_t>(width) - used : 0;
    return caption + std::string(blanks, ' ') + amount;
}

// A failed send ends the bill; the failure is told once.
struct Sender {
    serial::Port& port;
    const ComPrinterSlot& slot;
    bool failed = false;

    bool Bytes(const std::string& bytes) {
        if (failed) return false;
        if (SendComBytes(port, bytes)) return true;
        failed = true;
        return false;
    }
    bool Line(const std::string& utf8) { return Bytes(PrinterBytes(slot, utf8) + "\r\n"); }
};

void OpenLines(db::Query& q, std::int64_t kod) {
    if (q.Active()) q.Close();
    const TForm_VariantsPrint& v = *Form_VariantsPrint;
    if (v.CB_GroupStrings.Checked())
        q.SQL = {"SELECT SECTION, KOD_BLUDO, NAME_BLUDO, CENA, MY_CENA, MY_PERCENT, SUM(KOLVO) AS KOLVO, SUM(SUMMA) AS "
                 "SUMMA, SUM(MY_SUMMA) AS MY_SUMMA",
                 "FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ", "GROUP BY SECTION, KOD_BLUDO, NAME_BLUDO, CENA, MY_CENA, MY_PERCENT",
                 "ORDER BY SECTION, NAME_BLUDO"};
    else if (v.CB_Section.Checked())
        q.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ", "ORDER BY SECTION, KOD"};
    else
        q.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ"};
    q.ParamByName("KZ").AsInt64(kod);
    q.Open();
}

// Everything between connect and disconnect; false at the first failed send.
bool SendBill(Sender& out, db::Query& order, std::int64_t kod, int status) {
    const ComPrinterSlot& slot = out.slot;
    const int width = slot.width;
    const TForm_DesignZak& design = *Form_DesignZak;
    const bool sections = Form_VariantsPrint->CB_Section.Checked();
    ComPacer pacer(ComPacingThreshold, NoticePause);

    for (int i = 0; i < design.M_Z.Lines().Count(); ++i) {
        const std::string l = design.M_Z.Lines()[i];
        if (!out.Line(l)) return false;
        pacer.Add(static_cast<int>(Length(l)), 2500);
    }

    std::string title;
    if (status < 3)
        title = text::format_datetime("dd.mm.yyyy", order.FieldByName("DATE_OPEN").AsDateTime());
    else
        title = text::format_datetime("dd.mm.yyyy", order.FieldByName("DATE_CLOSE").AsDateTime()) + ", " +
                text::format_datetime("hh:nn", order.FieldByName("TIME_CLOSE").AsDateTime());
    title += ", N" + Str(order, "NUMBER_ZAKAZ");
    const std::string name = Str(order, Form_VariantsPrint->RG_NameZakaz.ItemIndex() == 1 ? "FIO1" : "FIO");
    while (Length(title) + Length(name) < static_cast<std::size_t>(width)) title += ' ';
    if (!out.Line(title + name)) return false;

    db::Query& q = Form_Base->QRead3;
    OpenLines(q, kod);
    double total = 0, sectionSum = 0;
    int section = q.IsEmpty() ? 0 : q.FieldByName("SECTION").AsInteger();
    auto sectionLine = [&] {
        if (!out.Line(PadLeft(Money(sectionSum), width, '.'))) return false;
        pacer.Add(42, 2650);
        return true;
    };
    // A name piece leaves room for nothing else on narrow printers.
    const std::size_t piece = static_cast<std::size_t>(std::max(width - 7, 1));
    for (q.First(); !q.Eof(); q.Next()) {
        if (sections && q.FieldByName("SECTION").AsInteger() != section) {
            if (!sectionLine()) return q.Close(), false;
            sectionSum = 0;
            section = q.FieldByName("SECTION").AsInteger();
        }
        std::string dish = Str(q, "NAME_BLUDO");
        while (Length(dish) > static_cast<std::size_t>(width)) {
            const std::string head = text::utf8_prefix(dish, piece);
            if (!out.Line(head)) return q.Close(), false;
            dish = dish.substr(head.size());
        }
        if (!out.Line(dish)) return q.Close(), false;
        const double cena = Num(q, "CENA"), kolvo = Num(q, "KOLVO");
        const std::string price =
            PadLeft(Money(cena) + "x" + text::format_float("0.###", kolvo) + "=" + Money(cena * kolvo), width, ' ');
        if (!out.Line(price)) return q.Close(), false;
        total += cena * kolvo;
        sectionSum += cena * kolvo;
        pacer.Add(static_cast<int>(Length(price)), 2650);
    }
    q.Close();
    if (sections && !sectionLine()) return false;
    if (!out.Bytes("\n")) return false;

    const double markup = Num(order, "SUMMA_NACENKA"), discount = Num(order, "SKIDKA"),
                 sumDiscount = Num(order, "KASSA_SUMMA");
    auto adjustment = [&](const std::string& caption, double amount) {
        const std::string money = Money(amount), line = Spread(caption, money, width);
        if (!out.Line(line)) return false;
        pacer.Add(static_cast<int>(Length(line) - Length(money)), 2650);
        return true;
    };
    if ((markup > 0 || discount > 0 || sumDiscount > 0) && !adjustment("Начислено:", total)) return false;
    if (markup != 0) {
        std::string caption = Str(order, "NAME_NACENKA");
        const std::size_t amount = Length(Money(markup));
        if (Length(caption) + amount + 2 > static_cast<std::size_t>(width))
            caption = text::utf8_prefix(caption, width > static_cast<int>(amount) + 2 ? width - amount - 2 : 0);
        if (!adjustment(caption, markup)) return false;
        total += markup;
    }
    if (discount > 0) {
        if (!adjustment(design.E_Skid.Text() + "    ", discount)) return false;
        total -= discount;
    }
    if (sumDiscount > 0) {
        if (!adjustment("Скидка суммой: ", sumDiscount)) return false;
        total -= sumDiscount;
    }
    if (!out.Bytes(BoldOnBytes(slot.commandSet))) return false;
    if (!out.Line(design.E_Itog.Text() + "    " + Money(total))) return false;
    if (!out.Bytes(BoldOffBytes(slot.commandSet))) return false;
    for (int i = 0; i < design.M_E.Lines().Count(); ++i) {
        const std::string l = design.M_E.Lines()[i];
        if (!out.Line(l)) return false;
        pacer.Add(static_cast<int>(Length(l)), 2650);
    }
    const std::string cut = CutBytes(slot.commandSet, slot.cut);
    return cut.empty() || out.Bytes(cut);
}

}  // namespace

bool PrintZakazCom(db::Query& order) {
    const std::int64_t kod = order.FieldByName("KOD").AsInt64();
    const int status = order.FieldByName("STATUS").AsInteger();
    const std::string marks = ReadMarks(kod);
    if (NothingToPrint()) return false;
    if (ReprintRefused(status, marks)) return false;
    const ComPrinterSlot slot = Form_MyPrint->Slot(6);
    serial::Port& port = Form_Main->CommPortDriver1;
    if (!OpenComPrinter(port, slot)) {
        ui::ShowMessage(ConnectFailedText(slot.port));
        return false;
    }
    Sender out{port, slot};
    bool whole = false;
    try {
        whole = SendBill(out, order, kod, status);
    } catch (...) {
        port.close();
        throw;
    }
    port.close();
    if (!whole) {
        if (out.failed) ui::ShowMessage(kSendFailedText);
        return false;
    }
    MarkPrinted(order, kod, status, marks);
    return true;
}

}  // namespace bills
