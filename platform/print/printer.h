#pragma once
// The printer the program draws on directly (bills, reports, the audit log):
// the printers the system knows (CUPS), PDF "printers" that write files, and
// a recording printer for tests. Coordinates are device dots of the page's
// printable area, (0,0) at its top-left corner; the y of a text is its top.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace print {

// A printer that is not there, refuses the job, or a call out of order
// (drawing outside a document). The message is for the user.
class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum FontStyle : unsigned { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

struct Font {
    std::string name = "DejaVu Sans";  // a family the system lacks prints in DejaVu Sans
    double size = 10;                  // points
    unsigned style = 0;                // FontStyle bits
    std::uint32_t color = 0;           // 0x00BBGGRR

    friend bool operator==(const Font&, const Font&) = default;
};

struct Pen {
    int width = 1;  // dots
    std::uint32_t color = 0;

    friend bool operator==(const Pen&, const Pen&) = default;
};

// The printer's canvas. `font` and `pen` are read by each drawing call.
class Canvas {
public:
    virtual ~Canvas() = default;

    Font font;
    Pen pen;

    virtual void text_out(int x, int y, std::string_view text) = 0;
    virtual int text_width(std::string_view text) = 0;
    virtual int text_height(std::string_view text) = 0;
    void move_to(int x, int y) {
        pen_x_ = x;
        pen_y_ = y;
    }
    // A line from the pen position to (x, y), which becomes the pen position.
    virtual void line_to(int x, int y) = 0;
    void line(int x1, int y1, int x2, int y2) {
        move_to(x1, y1);
        line_to(x2, y2);
    }
    // Outline with the pen, nothing filled.
    virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void fill_rect(int x1, int y1, int x2, int y2, std::uint32_t color) = 0;

protected:
    int pen_x_ = 0, pen_y_ = 0;
};

class Printer {
public:
    virtual ~Printer() = default;

    virtual std::string name() const = 0;
    // Starts a print job; throws PrintError when the printer is gone or
    // refuses it. Drawing is allowed only between begin_doc and end_doc.
    virtual void begin_doc(std::string_view title = {}) = 0;
    // Finishes the job; throws PrintError when the output failed.
    virtual void end_doc() = 0;
    virtual void new_page() = 0;
    virtual void abort_doc() = 0;
    virtual bool printing() const = 0;
    virtual int page_number() const = 0;  // 1 on the first page, 0 outside a job

    // Printable area in dots, and dots per inch.
    virtual int page_width() const = 0;
    virtual int page_height() const = 0;
    virtual int dpi_x() const = 0;
    virtual int dpi_y() const = 0;

    virtual Canvas& canvas() = 0;

    // The file the last job wrote (PDF printers), else empty.
    virtual std::filesystem::path output_file() const { return {}; }
};

// --- the printers of this machine -------------------------------------------------
// These need a running QGuiApplication (or QApplication); without one they
// throw PrintError.

// The system's printers, then the PDF printers added below.
std::vector<std::string> printer_names();
// The system's default printer; when the system names none, its first
// printer; else the first PDF printer; else "".
std::string default_printer_name();

// The system's print queues and its default as CUPS tells them through Qt.
// A test puts queues of its own in their place, so that it never depends
// on the machine's printers (std::nullopt: the system's again). Printing on
// such a queue is not possible; listing and choosing it is.
struct SystemQueues {
    std::vector<std::string> names;
    std::string default_name;  // "" when the system names no default
};
void use_system_queues(std::optional<SystemQueues> queues);

// A printer by the name `name` that writes PDF files: into `output` when it
// names a ".pdf" file (each job replaces it), otherwise into the folder
// `output`, one new numbered file per job. For machines without CUPS, and
// for tests. A system printer of the same name is hidden by it.
void add_pdf_printer(std::string name, std::filesystem::path output);
void remove_pdf_printer(std::string_view name);
// The file the next job on the PDF printer `name` writes; empty when `name`
// is no PDF printer. Needs no GUI: programs that print by themselves (the
// office program) write there.
std::filesystem::path next_pdf_file(std::string_view name);

// Opens a printer by name ("" = the default) or by its index in
// printer_names() (-1 = the default). Throws PrintError for a name or index
// that no printer has.
std::unique_ptr<Printer> open_printer(std::string_view name);
std::unique_ptr<Printer> open_printer(int index);
// A printer that writes one PDF file.
std::unique_ptr<Printer> open_pdf(std::filesystem::path file);

// --- the program's printer ------------------------------------------------------------

// What direct printing draws on: the default printer unless another was
// chosen (or a test installed a recording printer). Throws PrintError when
// there is no printer at all. Main thread only: the reference is valid until
// the next set_printer/select_printer.
Printer& printer();
void set_printer(std::unique_ptr<Printer> p);  // nullptr: back to the default on next use
void select_printer(std::string_view name);    // set_printer(open_printer(name))
void select_printer(int index);

}  // namespace print
