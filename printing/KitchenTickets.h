#pragma once
// Kitchen tickets: the lines of one order for one kitchen section, on the
// section's serial printer as plain text or through the kitchen template
// (list 6) on its printer. Shared by the kitchen dialog (this workstation,
// print mode 0) and the print server's kitchen worker, which reads the
// settings only from the copy taken for its job.
//
// A line counts as sent only when its section's ticket reached the printer
// (or the section is shown on the kitchen monitor, or had nothing to print;
// for the print server's job also when the section prints nowhere): the
// printers hand back the keys of the lines they sent and only those are
// marked, so a printer that is off loses nothing and a line added meanwhile
// waits for the next ticket.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Util_OpenOffice.h"
#include "platform/db/db.h"
#include "platform/serial/port.h"
#include "platform/text/datetime.h"
#include "printing/ComPrinter.h"
#include "printing/TemplateEngine.h"

namespace printing::kitchen {

inline constexpr int kSections = 5;
inline constexpr const char* kDeleteMark = "< Delete > ";
inline constexpr const char* kRepeatMark = "< R > ";

struct SectionSetup {
    int mode = 1;         // 0 printer, 1 unavailable, 2 serial printer
    std::string printer;  // the printer's name (mode 0)
    int scale = 100;      // per cent; 0 keeps the template's own
    bool monitor = false; // served by the kitchen monitor: nothing printed
    ComPrinterSlot slot;  // mode 2
};

// What the tickets need of the settings windows, taken on the main thread.
struct Settings {
    std::array<SectionSetup, kSections> sections;
    std::array<bool, kSections> print{};  // the dialog's section boxes
    std::array<bool, kSections> all{};    // "all lines" of a section
    bool byKod = false;                   // in order of entry, else by group
    bool upper = false;
    bool combined = false;                // every section on one printer as well
    int combinedSection = 1;
    printing::template_engine::Dialect dialect = printing::template_engine::Dialect::OpenOffice;

    const SectionSetup& section(int n) const { return sections.at(static_cast<std::size_t>(n - 1)); }
};
Settings TakeSettings();

struct Header {
    std::string number, info, fio;
};

struct Line {
    std::int64_t kod = 0, group = 0;
    int section = 0, printSection = 0;
    std::string groupName, name;
    double kolvo = 0;
};

// " ORDER BY KOD" or " ORDER BY KOD_GROUP" as the settings say.
std::string OrderClause(bool byKod);
// Runs the statement (lines of text, no ordering yet) with the order clause
// on `q` and reads its lines; `q` is closed afterwards.
std::vector<Line> ReadLines(db::Query& q, std::vector<std::string> statement, bool byKod);
// The header of an order: number, table and its owner's name.
Header ReadHeader(db::Query& q, std::int64_t order);

// The dish name as the ticket prints it: the mark ("< Delete > " for a
// deletion notice, "< R > " for a line already sent) and the name, upper-
// cased (`upperWithMark`: the mark as well) when the settings say so.
std::string TicketName(const Line& line, bool deleted, bool upper, bool upperWithMark);
// Latin and Cyrillic letters in upper case.
std::string Upper(const std::string& utf8);

// The writes of a serial ticket, one port write each: the header with one
// more line feed, the lines (a long name wrapped at width - 7 characters,
// the quantity at the right edge), seven line feeds, the cut.
std::vector<std::string> SerialTicket(const ComPrinterSlot& slot, const Header& h, const std::vector<std::string>& names,
                                      const std::vector<Line>& lines, text::DateTime now);

// The outcome of one ticket: empty when it reached the printer, otherwise
// what went wrong (for the user, or for the server's log).
using Failure = std::string;

// Opens `port` for the slot, sends the ticket and closes the port. Stops at
// the first failed write.
Failure PrintSerial(serial::Port& port, const ComPrinterSlot& slot, const std::vector<std::string>& writes);

// Fills the kitchen template with the ticket, leaving the document open in
// `engine` (the caller prints it on the section's printer). `form` and
// `vars` are the template's queries.
void FillTemplate(printing::template_engine::Engine& engine, db::Query& form, db::Query& vars, const Header& h,
                  const std::vector<std::string>& names, const std::vector<Line>& lines, int scale, text::DateTime now);
// The filled document on `printer`, one copy; the document is closed.
void PrintFilled(printing::template_engine::Engine& engine, const std::string& printer);

// One kitchen job: the tickets of one order by the settings, the combined
// ticket, and the keys of the lines they sent.
struct Job {
    const Settings* settings = nullptr;
    std::int64_t order = 0;
    Header header;
    // The print server's job prints every available section whatever the
    // section boxes say, and upper-cases names before their mark.
    bool server = false;
    // The job is carried out again after the server stopped in it: every
    // line carries the repeat mark, as it may have printed already.
    bool repeat = false;
    db::Query* lines = nullptr;   // reads the lines
    db::Query* form = nullptr;    // the template's queries
    db::Query* vars = nullptr;
    serial::Port* port = nullptr; // the serial printers' port
    OpenOfficeState* oo = nullptr;
    text::DateTime now{};
};

struct JobResult {
    std::vector<std::int64_t> sent;   // lines to mark as sent
    std::vector<Failure> failures;    // one per ticket that did not print
};

// `step` is told each section done (1 to 5).
JobResult RunJob(const Job& job, const std::function<void(int)>& step = {});

// Marks the lines as sent (only those still unsent), in the running write
// transaction through `q`.
void MarkSent(db::Query& q, const std::vector<std::int64_t>& keys);

}  // namespace printing::kitchen
