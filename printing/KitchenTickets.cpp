/*
 * Turns the lines of one order into kitchen tickets and works out which of those lines may be
 * marked as sent. RunJob drives it from a Job, whose Settings were copied out of the windows
 * beforehand by TakeSettings. For a section it reads lines with ReadLines, then prints them either
 * as raw bytes (SerialTicket, then PrintSerial) or through an office document (FillTemplate, then
 * PrintFilled). The job itself writes nothing to the database: the keys come back in
 * JobResult::sent, and MarkSent is a separate, later step.
 */
#include "printing/KitchenTickets.h"

#include <algorithm>

#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/ComOutput.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"

namespace printing::kitchen {
namespace {

std::string Str(db::Query& q, const char* f) { return q.FieldByName(f).AsString(); }

R_Field Field(const char* name, int type) {
    R_Field f;
    f.Name = name;
    f.FieldType = type;
    return f;
}
R_Field TextField(const char* name, std::string v) {
    R_Field f = Field(name, kFieldString);
    f.StrValue = std::move(v);
    return f;
}

// Ends inside the WHERE clause, so callers append further conditions starting with AND, and
// ReadLines can still add the ordering last.
std::string Key(std::int64_t order) { return "SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + std::to_string(order); }

// The statement of one section's ticket.
std::vector<std::string> SectionStatement(std::int64_t order, int n, bool allLines) {
    // With allLines the lines already sent come back too; TicketName gives those the repeat mark.
    std::vector<std::string> s{Key(order), " AND SECTION = " + std::to_string(n)};
    if (!allLines) s.push_back("AND PRINT_SECTION < 1");
    return s;
}

// The combined ticket's statement: every ticked section's lines (all of them
// where its all-lines box is ticked), or, with no such box, every unsent line.
std::vector<std::string> CombinedStatement(const Job& job) {
    const Settings& s = *job.settings;
    std::vector<std::string> st{Key(job.order)};
    std::vector<int> ticked;
    bool anyAll = false;
    for (int n = 1; n <= kSections; ++n) {
        // The server goes by the section's mode and the dialog by its boxes, but both take the
        // all-lines boxes from the settings.
        const bool on = job.server ? s.section(n).mode != 1 : s.print[n - 1];
        if (!on) continue;
        ticked.push_back(n);
        anyAll = anyAll || s.all[n - 1];
    }
    if (!anyAll) {
        // The ticked sections play no part here: unsent lines of any section below 6 are taken,
        // even if nothing is ticked.
        st.push_back("AND SECTION < 6 AND PRINT_SECTION < 1");
        return st;
    }
    // The brackets cannot end up empty, because anyAll is set only after a section was added to
    // ticked. With sections 1 and 3 ticked and all lines wanted for 3, the result is AND (
    // (SECTION = 1 AND PRINT_SECTION < 1) OR SECTION = 3 ).
    st.push_back("AND (");
    for (std::size_t i = 0; i < ticked.size(); ++i) {
        const std::string n = std::to_string(ticked[i]);
        if (i) st.push_back("OR");
        st.push_back(s.all[ticked[i] - 1] ? "SECTION = " + n : "(SECTION = " + n + " AND PRINT_SECTION < 1)");
    }
    st.push_back(")");
    return st;
}

// The result runs parallel to `lines`: SerialTicket and FillTemplate pair names[i] with lines[i],
// so neither list may be filtered or sorted alone.
std::vector<std::string> Names(const std::vector<Line>& lines, bool deleted, bool upper, bool upperWithMark) {
    std::vector<std::string> out;
    for (const Line& l : lines) out.push_back(TicketName(l, deleted, upper, upperWithMark));
    return out;
}

// Skips lines sent earlier, which an all-lines ticket also carries; they need no second marking.
void AddUnsent(std::vector<std::int64_t>& keys, const std::vector<Line>& lines) {
    for (const Line& l : lines)
        if (l.printSection < 1) keys.push_back(l.kod);
}

}  // namespace

Settings TakeSettings() {
    Settings s;
    TForm_MyPrint& p = *Form_MyPrint;
    TForm_Section& d = *Form_Section;
    for (int n = 1; n <= kSections; ++n) {
        // The windows number sections from 1, the arrays from 0.
        SectionSetup& x = s.sections[n - 1];
        x.mode = p.RGS(n).ItemIndex();
        x.printer = p.PS(n).Caption();
        std::int32_t scale = 100;
        // Text that is not a number gives 100 per cent.
        x.scale = text::try_str_to_int32(p.ES(n).Text(), scale) ? scale : 100;
        x.monitor = p.CB_MS(n).Checked();
        x.slot = p.Slot(n);
        s.print[n - 1] = d.PrintBox(n).Checked();
        s.all[n - 1] = d.AllBox(n).Checked();
    }
    s.byKod = d.RadioGroup1.ItemIndex() == 1;
    s.upper = d.CB_Upper.Checked();
    s.combined = d.CB_AllPrintSection.Checked();
    // The clamp matters when no button is chosen: an index of -1 gives 0, and Settings::section(0)
    // would throw from at().
    s.combinedSection = std::clamp(d.RB_AllPrintSection.ItemIndex() + 1, 1, kSections);
    s.dialect = printing::template_engine::ReportDialect();
    return s;
}

// Ordering by group keeps a group's lines together, so FillTemplate writes its heading once; in
// order of entry the heading comes again whenever the group changes.
std::string OrderClause(bool byKod) { return byKod ? "ORDER BY KOD" : "ORDER BY KOD_GROUP"; }

std::vector<Line> ReadLines(db::Query& q, std::vector<std::string> statement, bool byKod) {
    // RunJob uses one query for all its reads, and a read that threw halfway leaves it open, so it
    // is closed before its text changes.
    if (q.Active()) q.Close();
    q.SQL.Clear();
    for (std::string& l : statement) q.SQL.Add(std::move(l));
    q.SQL.Add(OrderClause(byKod));
    q.Open();
    std::vector<Line> out;
    for (q.First(); !q.Eof(); q.Next()) {
        Line l;
        l.kod = q.FieldByName("KOD").AsInt64();
        // A line without a group gets group 0, so such lines fall under one heading when they
        // follow each other.
        l.group = q.FieldByName("KOD_GROUP").IsNull() ? 0 : q.FieldByName("KOD_GROUP").AsInt64();
        l.section = q.FieldByName("SECTION").AsInteger();
        l.printSection = q.FieldByName("PRINT_SECTION").AsInteger();
        l.groupName = Str(q, "NAME_GROUP");
        l.name = Str(q, "NAME_BLUDO");
        l.kolvo = q.FieldByName("KOLVO").AsFloat();
        out.push_back(std::move(l));
    }
    q.Close();
    return out;
}

Header ReadHeader(db::Query& q, std::int64_t order) {
    if (q.Active()) q.Close();
    q.SQL = {"SELECT ZAKAZ.NUMBER_ZAKAZ, ZAKAZ.INFO_ZAKAZ, PERSON.FIO FROM ZAKAZ JOIN PERSON ON PERSON.KOD = "
             "ZAKAZ.KOD_PERSON WHERE ZAKAZ.KOD = :K"};
    q.ParamByName("K").AsInt64(order);
    q.Open();
    Header h;
    // The join drops an order whose person is not found, so that case, like an unknown order,
    // yields a header of empty strings and no error.
    if (!q.IsEmpty()) h = {Str(q, "NUMBER_ZAKAZ"), Str(q, "INFO_ZAKAZ"), Str(q, "FIO")};
    q.Close();
    return h;
}

// Works on code points, since a Cyrillic letter takes two bytes in UTF-8. Text that is not valid
// UTF-8 comes back unchanged, and letters outside the two alphabets stay as they are.
std::string Upper(const std::string& utf8) {
    std::u32string s;
    try {
        s = text::utf8_to_u32(utf8);
    } catch (const text::EncodingError&) {
        return utf8;
    }
    for (char32_t& c : s) {
        // In both ranges the capital lies 0x20 lower, for instance U+0430 to U+0410. The letter ё
        // (U+0451) is outside the range and its capital is U+0401, hence its own case.
        if ((c >= U'a' && c <= U'z') || (c >= U'а' && c <= U'я')) c -= 0x20;
        else if (c == U'ё') c = U'Ё';
    }
    return text::u32_to_utf8(s);
}

std::string TicketName(const Line& line, bool deleted, bool upper, bool upperWithMark) {
    // The deletion mark wins over the repeat mark; a name never carries both.
    const std::string mark = deleted ? kDeleteMark : line.printSection > 0 ? kRepeatMark : "";
    if (upper && upperWithMark) return Upper(mark + line.name);
    return mark + (upper ? Upper(line.name) : line.name);
}

std::vector<std::string> SerialTicket(const ComPrinterSlot& slot, const Header& h, const std::vector<std::string>& names,
                                      const std::vector<Line>& lines, text::DateTime now) {
    using printing::com_output::PrinterBytes;
    std::vector<std::string> w;
    w.push_back(PrinterBytes(slot, "N" + h.number + " " + h.info + ", " + h.fio + " " +
                                       text::format_datetime("hh:nn", now)) +
                "\r\n\n");
    // Each character is one byte on the printer, so widths count bytes.
    const std::size_t width = static_cast<std::size_t>(std::max(slot.width, 8)), room = width - 7;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string t = PrinterBytes(slot, names[i]);
        // At width 40 a name of 70 bytes becomes two lines of 33, and the last 4 bytes share a
        // line with the quantity. A name of exactly 33 is not wrapped.
        while (t.size() > room) {
            w.push_back(t.substr(0, room) + "\r\n");
            t.erase(0, room);
        }
        const std::string qty = PrinterBytes(slot, text::format_float("0.###", lines[i].kolvo));
        // Fills the gap so that the quantity ends in the last column: 4 bytes of name and 1 of
        // quantity at width 40 get 35 spaces. When the two already fill the width, they are joined
        // without a gap.
        if (t.size() + qty.size() < width) t.append(width - t.size() - qty.size(), ' ');
        w.push_back(t + qty + "\r\n");
    }
    w.push_back(std::string(7, '\n'));
    const std::string cut = printing::com_output::CutBytes(slot.commandSet, slot.cut);
    if (!cut.empty()) w.push_back(cut);
    return w;
}

Failure PrintSerial(serial::Port& port, const ComPrinterSlot& slot, const std::vector<std::string>& writes) {
    if (!printing::com_output::OpenComPrinter(port, slot)) return printing::com_output::ConnectFailedText(slot.port);
    Failure f;
    for (const std::string& bytes : writes) {
        if (!printing::com_output::SendComBytes(port, bytes)) {
            // Part of the ticket may be on paper by now. The failure keeps its lines out of
            // RunJob's sent keys, so they are printed again next time. The port is closed on this
            // path too.
            f = printing::com_output::kSendFailedText;
            break;
        }
    }
    port.close();
    return f;
}

void FillTemplate(printing::template_engine::Engine& e, db::Query& form, db::Query& vars, const Header& h,
                  const std::vector<std::string>& names, const std::vector<Line>& lines, int scale, text::DateTime now) {
    for (db::Query* q : {&form, &vars})
        if (q->Active()) q->Close();
    form.SQL = {"SELECT * FROM PRINT_FORMS WHERE KOD_SPISKA = 6 AND DEFAUL = 1"};
    form.Open();
    if (form.IsEmpty()) {
        form.Close();
        throw printing::template_engine::Failure(printing::template_engine::kNoDefaultTemplateText);
    }
    vars.SQL = {"SELECT * FROM PRINT_VARIABLES WHERE KOD_FORMA = " + form.FieldByName("KOD").AsString()};
    vars.Open();
    // `row` is the running position of the order lines. The two header fields use the counter
    // `one`, put back to 1 before each, so `row` keeps OpenTemplate's value until the lines begin.
    int row = e.OpenTemplate(form, scale);
    int one = 1;
    e.PutTemplateVar(TextField("num_z", h.number + "    " + h.info + "    " +
                                            text::format_datetime("dd.mm.yyyy    hh:nn", now)),
                     form, vars, one, 0);
    one = 1;
    e.PutTemplateVar(TextField("oficiant", h.fio), form, vars, one, 0);
    std::int64_t group = -999;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        // The test for the first line makes it open a group whatever its code is, even one equal
        // to the starting value.
        if (i == 0 || l.group != group) {
            e.PutTemplateVar(TextField("gruppa", l.groupName), form, vars, row, printing::template_engine::NextRowIfEnabled);
            group = l.group;
        }
        // Numbers run through the whole ticket and do not restart with a group. Number, name and
        // quantity share a row, so only the quantity, put last, moves to the next one.
        e.PutTemplateVar(TextField("num", std::to_string(i + 1)), form, vars, row, printing::template_engine::KeepRow);
        e.PutTemplateVar(TextField("name", names[i]), form, vars, row, printing::template_engine::KeepRow);
        R_Field k = Field("kolvo", kFieldFloat);
        k.FloatValue = l.kolvo;
        e.PutTemplateVar(k, form, vars, row, printing::template_engine::NextRow);
    }
    // Needs the row reached after the last line, and `form` still open, as the tail's position is
    // read from it.
    e.MoveTemplateTail(form.FieldByName("TAIL_YX").AsString(), row);
    e.FinishTemplate(form, false, row);
    form.Close();
    vars.Close();
}

void PrintFilled(printing::template_engine::Engine& e, const std::string& printer) {
    e.Printer = printer;
    e.Print(1);
}

// The settings pointer must be set. The port is used only by a serial ticket; form, vars and oo
// only by a template ticket.
JobResult RunJob(const Job& job, const std::function<void(int)>& step) {
    const Settings& s = *job.settings;
    JobResult r;
    // One ticket on the printer of section `n`; empty when it printed.
    auto ticket = [&](int n, const std::vector<Line>& lines) -> Failure {
        const SectionSetup& x = s.section(n);
        // The repeat mark is set on a copy. The caller's lines keep their own printSection, by
        // which AddUnsent decides; raised to 1 there, they would never be reported as sent.
        std::vector<Line> marked = lines;
        if (job.repeat)
            for (Line& l : marked) l.printSection = std::max(l.printSection, 1);
        const std::vector<std::string> names = Names(marked, false, s.upper, !job.server);
        if (x.mode != 0) return PrintSerial(*job.port, x.slot, SerialTicket(x.slot, job.header, names, lines, job.now));
        // An error from the office program or the template becomes this ticket's failure, so the
        // remaining sections still get their turn.
        try {
            printing::template_engine::Engine e(s.dialect, *job.oo);
            FillTemplate(e, *job.form, *job.vars, job.header, names, lines, x.scale, job.now);
            PrintFilled(e, x.printer);
        } catch (const std::exception& ex) {
            // FillTemplate leaves its queries open when it throws.
            for (db::Query* q : {job.form, job.vars})
                if (q->Active()) q->Close();
            return ex.what();
        }
        return {};
    };
    for (int n = 1; n <= kSections; ++n) {
        const SectionSetup& x = s.section(n);
        const bool chosen = job.server ? x.mode != 1 : s.print[n - 1] && x.mode != 1;
        // The server's job settles the order: the unsent lines of a section
        // that prints nowhere count as sent too (the dialog's local print
        // cannot tick such a section, so they wait there).
        if (chosen || (job.server && x.mode == 1)) {
            const std::vector<Line> lines =
                ReadLines(*job.lines, SectionStatement(job.order, n, chosen && s.all[n - 1]), s.byKod);
            Failure f;
            // The failure stays empty when the ticket is skipped, so lines shown on the monitor go
            // to the sent keys without being printed.
            if (chosen && !lines.empty() && !x.monitor) f = ticket(n, lines);
            if (f.empty()) AddUnsent(r.sent, lines);
            else r.failures.push_back(f);
        }
        if (step) step(n);
    }
    // Lines with a section outside 1 to 5 are not read by the loop above; the server's job settles
    // them here without a section ticket.
    if (job.server)
        AddUnsent(r.sent, ReadLines(*job.lines, {Key(job.order), "AND PRINT_SECTION < 1 AND (SECTION < 1 OR SECTION > 5)"},
                                    true));
    if (s.combined) {
        // The lines just printed by their sections still read as unsent, because MarkSent has not
        // run yet. Marking them earlier would leave them off a combined ticket of unsent lines.
        // Printing this ticket adds no keys of its own.
        const std::vector<Line> lines = ReadLines(*job.lines, CombinedStatement(job), s.byKod);
        if (!lines.empty()) {
            Failure f = ticket(s.combinedSection, lines);
            if (!f.empty()) {
                // What the combined printer did not get is sent again next time.
                r.failures.push_back(f);
                std::erase_if(r.sent, [&](std::int64_t k) {
                    return std::any_of(lines.begin(), lines.end(), [k](const Line& l) { return l.kod == k; });
                });
            }
        }
    }
    // Sorting comes first because unique removes only neighbouring duplicates.
    std::sort(r.sent.begin(), r.sent.end());
    r.sent.erase(std::unique(r.sent.begin(), r.sent.end()), r.sent.end());
    return r;
}

void MarkSent(db::Query& q, const std::vector<std::int64_t>& keys) {
    if (q.Active()) q.Close();
    // The second condition leaves a line alone that was marked since it was read. Nothing is
    // committed here, so the marks last only if the caller's transaction does.
    q.SQL = {"UPDATE ZAKAZ_STR SET PRINT_SECTION = 1 WHERE KOD = :K AND PRINT_SECTION < 1"};
    for (std::int64_t k : keys) {
        q.ParamByName("K").AsInt64(k);
        q.ExecSQL();
    }
    q.Close();
}

}  // namespace printing::kitchen
