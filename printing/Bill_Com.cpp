/*
 * Prints an order's bill line by line on a serial receipt printer. SendBill does the work for both
 * entry points: head lines, title, dishes, adjustments, total, tail and cut, in that order.
 * PrintZakazCom checks, opens the port, sends, closes it and marks the order, while SendComBill
 * runs the same sending on a port its caller has opened. Text goes out through Sender, which
 * remembers a failure, and a pacer is told how much was sent so that pauses can be made. Sums are
 * built up from price times quantity while the lines are walked.
 */
#include "printing/Bill_Com.h"

#include <algorithm>

#include "core/Amounts.h"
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

namespace printing::bills {
namespace {

using namespace printing::com_output;

// Characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, and padding by bytes would
// shift the columns.
std::size_t Length(const std::string& s) { return text::utf8_length(s); }

using core::Money;

// Left-padded with `fill` to the width.
std::string PadLeft(const std::string& s, int width, char fill) {
    const std::size_t n = Length(s);
    // Text that already fills the width comes back whole, uncut. "12.50" padded with '.' to 8
    // gives "...12.50".
    return n >= static_cast<std::size_t>(width) ? s : std::string(static_cast<std::size_t>(width) - n, fill) + s;
}

// Caption and amount filling the width, blanks between them.
std::string Spread(const std::string& caption, const std::string& amount, int width) {
    const std::size_t used = Length(caption) + Length(amount);
    // Compared before subtracting, because the sizes are unsigned and a too long pair would wrap
    // round to a huge count. Such a pair is joined without a blank and runs over the width.
    const std::size_t blanks = used < static_cast<std::size_t>(width) ? static_cast<std::size_t>(width) - used : 0;
    return caption + std::string(blanks, ' ') + amount;
}

// A failed send ends the bill; the failure is told once.
struct Sender {
    serial::Port& port;
    const ComPrinterSlot& slot;
    bool failed = false;

    // The failure sticks: after one failed send, later calls return false without touching the
    // port. PrintZakazCom reads `failed` afterwards to decide whether there is a message to show.
    bool Bytes(const std::string& bytes) {
        if (failed) return false;
        if (SendComBytes(port, bytes)) return true;
        failed = true;
        return false;
    }
    bool Line(const std::string& utf8) { return Bytes(PrinterBytes(slot, utf8) + "\r\n"); }
};

// Grouping wins when both options are set. Both the grouped and the section statement sort by
// SECTION first; SendBill relies on that, as it closes a section's sum whenever the number changes
// from one row to the next.
void OpenLines(db::Query& q, std::int64_t kod, const ComBillSettings& s) {
    if (q.Active()) q.Close();
    if (s.groupStrings)
        q.SQL = {"SELECT SECTION, KOD_BLUDO, NAME_BLUDO, CENA, MY_CENA, MY_PERCENT, SUM(KOLVO) AS KOLVO, SUM(SUMMA) AS "
                 "SUMMA, SUM(MY_SUMMA) AS MY_SUMMA",
                 "FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ", "GROUP BY SECTION, KOD_BLUDO, NAME_BLUDO, CENA, MY_CENA, MY_PERCENT",
                 "ORDER BY SECTION, NAME_BLUDO"};
    else if (s.sections)
        q.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ", "ORDER BY SECTION, KOD"};
    else
        q.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ"};
    q.ParamByName("KZ").AsInt64(kod);
    q.Open();
}

std::vector<std::string> MemoLines(const ui::Memo& m) {
    std::vector<std::string> out;
    for (int i = 0; i < m.Lines().Count(); ++i) out.push_back(m.Lines()[i]);
    return out;
}

// Everything between connect and disconnect; false at the first failed send.
bool SendBill(Sender& out, db::Query& order, db::Query& q, const ComBillSettings& s, ComBillLayout layout,
              const std::function<void(int)>& pause) {
    const ComPrinterSlot& slot = out.slot;
    const int width = slot.width;
    const bool worker = layout == ComBillLayout::Worker;
    // The worker sleeps 2500 ms at every pause but the discounts' ones.
    const int linePause = worker ? 2500 : 2650;
    const std::int64_t kod = order.FieldByName("KOD").AsInt64();
    const int status = order.FieldByName("STATUS").AsInteger();
    ComPacer pacer(s.pacingThreshold, pause);

    for (const std::string& l : s.head) {
        if (!out.Line(l)) return false;
        pacer.Add(static_cast<int>(Length(l)), 2500);
    }

    // Below status 3 the title has the opening date alone; from 3 on it has the closing date and
    // time.
    std::string title;
    if (status < 3)
        title = text::format_datetime("dd.mm.yyyy", order.FieldByName("DATE_OPEN").AsDateTime());
    else
        title = text::format_datetime("dd.mm.yyyy", order.FieldByName("DATE_CLOSE").AsDateTime()) + ", " +
                text::format_datetime("hh:nn", order.FieldByName("TIME_CLOSE").AsDateTime());
    title += ", N" + Str(order, "NUMBER_ZAKAZ");
    // The name is pushed to the right edge: a title of 15 characters and a name of 10 on a width
    // of 40 get 15 blanks between them. If the two already fill the width, no blank is added.
    const std::string name = Str(order, s.accountName ? "FIO1" : "FIO");
    while (Length(title) + Length(name) < static_cast<std::size_t>(width)) title += ' ';
    if (!out.Line(title + name)) return false;

    OpenLines(q, kod, s);
    double total = 0, sectionSum = 0;
    // Starts from the first row's section, so no sum is printed ahead of the first dish.
    int section = q.IsEmpty() ? 0 : q.FieldByName("SECTION").AsInteger();
    auto sectionLine = [&] {
        if (!out.Line(PadLeft(Money(sectionSum), width, '.'))) return false;
        pacer.Add(42, linePause);
        return true;
    };
    // A name piece leaves room for nothing else on narrow printers.
    const std::size_t piece = static_cast<std::size_t>(std::max(width - 7, 1));
    for (q.First(); !q.Eof(); q.Next()) {
        if (s.sections && q.FieldByName("SECTION").AsInteger() != section) {
            // The lines query is closed before each early return in this loop; the caller's
            // connection gets it back closed.
            if (!sectionLine()) return q.Close(), false;
            sectionSum = 0;
            section = q.FieldByName("SECTION").AsInteger();
        }
        std::string dish = Str(q, "NAME_BLUDO");
        // A long name is sent in pieces of width - 7. At width 40 a name of 80 characters goes out
        // as 33, 33 and 14: the loop ends once the rest fits a whole line.
        while (Length(dish) > static_cast<std::size_t>(width)) {
            const std::string head = text::utf8_prefix(dish, piece);
            if (!out.Line(head)) return q.Close(), false;
            // size() counts bytes, as substr does, so the cut falls where utf8_prefix ended and
            // not inside a letter.
            dish = dish.substr(head.size());
        }
        if (!out.Line(dish)) return q.Close(), false;
        const double cena = Num(q, "CENA"), kolvo = Num(q, "KOLVO");
        const std::string price =
            PadLeft(Money(cena) + "x" + text::format_float("0.###", kolvo) + "=" + Money(cena * kolvo), width, ' ');
        if (!out.Line(price)) return q.Close(), false;
        // The sums add the product itself, not the text Money made of it, and do not use the row's
        // SUMMA.
        total += cena * kolvo;
        sectionSum += cena * kolvo;
        pacer.Add(static_cast<int>(Length(price)), linePause);
    }
    q.Close();
    // The loop closes a section when the next one begins, so the last has to be closed here.
    if (s.sections && !sectionLine()) return false;
    if (!out.Bytes("\n")) return false;

    const double markup = Num(order, "SUMMA_NACENKA"), discount = Num(order, "SKIDKA"),
                 sumDiscount = Num(order, "KASSA_SUMMA");
    auto adjustment = [&](const std::string& caption, double amount, int pauseMs) {
        const std::string money = Money(amount), line = Spread(caption, money, width);
        if (!out.Line(line)) return false;
        // The pacer is told the length of the caption and blanks, without the amount.
        pacer.Add(static_cast<int>(Length(line) - Length(money)), pauseMs);
        return true;
    };
    // The worker's bill leaves the accrued total out when only a sum
    // discount follows.
    const bool accrued = markup > 0 || discount > 0 || (!worker && sumDiscount > 0);
    if (accrued && !adjustment("Начислено:", total, linePause)) return false;
    if (markup != 0) {
        std::string caption = Str(order, "NAME_NACENKA");
        // The caption is cut to leave the amount and two blanks: at width 40 an amount of 6
        // characters leaves it 32. When the amount leaves no room, the caption becomes empty.
        const std::size_t amount = Length(Money(markup));
        if (Length(caption) + amount + 2 > static_cast<std::size_t>(width))
            caption = text::utf8_prefix(caption, width > static_cast<int>(amount) + 2 ? width - amount - 2 : 0);
        if (!adjustment(caption, markup, linePause)) return false;
        total += markup;
    }
    if (discount > 0) {
        if (!adjustment(s.discountCaption + "    ", discount, 2650)) return false;
        total -= discount;
    }
    if (sumDiscount > 0) {
        if (!adjustment("Скидка суммой: ", sumDiscount, 2650)) return false;
        total -= sumDiscount;
    }
    // Printer commands go through Bytes, not Line, which would convert them as text and add a line
    // end. Bold is switched off again before the tail.
    if (!out.Bytes(BoldOnBytes(slot.commandSet))) return false;
    if (!out.Line(s.totalCaption + "    " + Money(total))) return false;
    if (!out.Bytes(BoldOffBytes(slot.commandSet))) return false;
    for (const std::string& l : s.tail) {
        if (!out.Line(l)) return false;
        pacer.Add(static_cast<int>(Length(l)), linePause);
    }
    const std::string cut = CutBytes(slot.commandSet, slot.cut);
    // No cut bytes means there is nothing left to send, and the bill counts as whole.
    return cut.empty() || out.Bytes(cut);
}

}  // namespace

bool PrintZakazCom(db::Query& order) {
    const std::int64_t kod = order.FieldByName("KOD").AsInt64();
    const int status = order.FieldByName("STATUS").AsInteger();
    const std::string marks = ReadMarks(kod);
    // Both checks come before the port is opened, so a refused bill sends nothing to the printer.
    if (NothingToPrint()) return false;
    if (ReprintRefused(status, marks)) return false;
    const ComBillSettings settings = TakeComBillSettings();
    const ComPrinterSlot& slot = settings.slot;
    serial::Port& port = Form_Main->CommPortDriver1;
    if (!OpenComPrinter(port, slot)) {
        ui::ShowMessage(ConnectFailedText(slot.port));
        return false;
    }
    Sender out{port, slot};
    bool whole = false;
    // An exception, from a query for instance, must not leave the port open; it is closed and the
    // exception passed on.
    try {
        whole = SendBill(out, order, Form_Base->QRead3, settings, ComBillLayout::MainThread, NoticePause);
    } catch (...) {
        port.close();
        throw;
    }
    // Closed before the message, so the port is not held while the user reads it.
    port.close();
    if (!whole) {
        if (out.failed) ui::ShowMessage(kSendFailedText);
        return false;
    }
    // Reached only by a whole bill; after a failed one the marks stay as they were and a reprint
    // is not refused on its account.
    MarkPrinted(order, kod, status, marks);
    return true;
}

// Reads the windows once into plain values, so a bill under way is not changed by later edits in
// them.
ComBillSettings TakeComBillSettings() {
    ComBillSettings s;
    s.slot = Form_MyPrint->Slot(6);
    s.pacingThreshold = ComPacingThreshold;
    const TForm_VariantsPrint& v = *Form_VariantsPrint;
    s.groupStrings = v.CB_GroupStrings.Checked();
    s.sections = v.CB_Section.Checked();
    s.accountName = v.RG_NameZakaz.ItemIndex() == 1;
    const TForm_DesignZak& d = *Form_DesignZak;
    s.head = MemoLines(d.M_Z);
    s.tail = MemoLines(d.M_E);
    s.discountCaption = d.E_Skid.Text();
    s.totalCaption = d.E_Itog.Text();
    return s;
}

// Neither opens nor closes the port, shows no message and does not mark the order: all that is
// left to the caller, as are exceptions from the queries.
bool SendComBill(serial::Port& port, db::Query& order, db::Query& lines, const ComBillSettings& settings,
                 ComBillLayout layout, const std::function<void(int ms)>& pause) {
    Sender out{port, settings.slot};
    return SendBill(out, order, lines, settings, layout, pause);
}

}  // namespace printing::bills
