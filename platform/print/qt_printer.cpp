// Printing through Qt print support: CUPS printers and PDF files.
// With no CUPS server Qt lists no printers and a job on an unknown name
// goes nowhere without a word, so every job checks its printer first and
// every failure becomes a PrintError.

#include "platform/print/messages.h"
#include "platform/print/printer.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

namespace print {
namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

void require_gui() {
    if (!qGuiApp) throw PrintError(messages::no_gui());
}

// Guards the two PDF lists and g_queues. It is not recursive: code that holds it must not call
// system_printers(), system_default() or pdf_target_of(), which lock it themselves.
std::mutex g_pdf_mutex;
std::map<std::string, std::filesystem::path, std::less<>> g_pdf_printers;
// The same names as the map's keys, in the order they were added; the map alone would list them
// alphabetically. Adding and removing must change both.
std::vector<std::string> g_pdf_order;

std::optional<SystemQueues> g_queues;  // a test's queues in place of the system's

std::vector<std::string> system_printers() {
    {
        // The lock covers only the look at g_queues and is released before Qt is asked for the
        // printers.
        std::lock_guard lock(g_pdf_mutex);
        if (g_queues) return g_queues->names;
    }
    std::vector<std::string> out;
    for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(n.toStdString());
    return out;
}

std::string system_default() {
    {
        std::lock_guard lock(g_pdf_mutex);
        if (g_queues) return g_queues->default_name;
    }
    return QPrinterInfo::defaultPrinterName().toStdString();
}

// The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255.
QColor color_of(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QFont qfont_of(const Font& f) {
    QString family = qs(f.name);
    // A family the system lacks would be replaced by whatever fontconfig
    // likes, possibly without Cyrillic: take DejaVu Sans instead.
    if (!QFontDatabase::hasFamily(family)) family = QStringLiteral("DejaVu Sans");
    QFont q(family);
    // Qt accepts only point sizes above zero, so zero or a negative size becomes 1 point.
    q.setPointSizeF(f.size > 0 ? f.size : 1);
    q.setBold(f.style & Bold);
    q.setItalic(f.style & Italic);
    q.setUnderline(f.style & Underline);
    q.setStrikeOut(f.style & StrikeOut);
    return q;
}

// The PDF file the next job on a target writes: the named file, or the next
// free number in the folder.
std::filesystem::path next_pdf_file_of(const std::filesystem::path& target) {
    if (target.extension() == ".pdf") return target;
    // Takes the lowest free number: with job-0001.pdf and job-0003.pdf present it gives
    // job-0002.pdf. Four digits are a minimum, so 9999 is followed by job-10000.pdf. Nothing is
    // created here, so the same path comes back until a file appears there.
    for (int n = 1;; ++n) {
        char file[32];
        std::snprintf(file, sizeof file, "job-%04d.pdf", n);
        auto p = target / file;
        if (!std::filesystem::exists(p)) return p;
    }
}

class QtPrinter;

// Draws through the painter of the printer that owns it, with coordinates passed on as device
// dots. Drawing outside a job throws, because painter() checks for one; measuring text needs only
// the device and works at any time.
class QtCanvas : public Canvas {
public:
    QtCanvas(QtPrinter& p) : p_(p) {}

    void text_out(int x, int y, std::string_view text) override;
    int text_width(std::string_view text) override;
    int text_height(std::string_view text) override;
    void line_to(int x, int y) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void fill_rect(int x1, int y1, int x2, int y2, std::uint32_t color) override;

private:
    QPainter& painter();
    // The canvas font as Qt resolved it, with its metrics on the device:
    // asking fontconfig for the family on every text costs more than the text.
    struct Resolved {
        QFont font;
        QFontMetrics metrics;
    };
    const Resolved& resolved();
    QtPrinter& p_;
    // The font that resolved_ was built from; the cache holds as long as the canvas font equals
    // it.
    std::optional<Font> resolved_for_;
    std::optional<Resolved> resolved_;
};

class QtPrinter : public Printer {
public:
    // pdf_target empty: the system printer `name`.
    QtPrinter(std::string name, std::filesystem::path pdf_target)
        : name_(std::move(name)), pdf_target_(std::move(pdf_target)), printer_(QPrinter::HighResolution),
          canvas_(*this) {
        if (pdf_target_.empty()) {
            printer_.setPrinterName(qs(name_));
        } else {
            printer_.setOutputFormat(QPrinter::PdfFormat);
            printer_.setResolution(600);
            // With no margins the printable area is the whole sheet: A4 at 600 dots per inch is
            // about 4960 by 7016 dots.
            printer_.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                               QPageLayout::Millimeter));
            printer_.setOutputFileName(qs(next_pdf_file().string()));
        }
    }
    ~QtPrinter() override {
        // A job left open is dropped here, while the printer and the painter both still exist.
        if (printing_) abort_doc();
    }

    std::string name() const override { return name_; }

    void begin_doc(std::string_view title) override {
        if (printing_) throw PrintError(messages::already_printing(name_));
        if (pdf_target_.empty()) {
            // Looked up again for each job, since the queue may have gone after the printer was
            // opened.
            auto names = system_printers();
            if (std::find(names.begin(), names.end(), name_) == names.end())
                throw PrintError(messages::unknown_printer(name_));
        } else {
            // The path is worked out anew for each job, so a folder target gets the next number
            // after the previous job's file. It is kept for end_doc and output_file().
            output_ = next_pdf_file();
            printer_.setOutputFileName(qs(output_.string()));
            std::error_code ec;
            // An old file must not remain: end_doc would take its size for the new job's output.
            // That there is no such file is no error, so ec is ignored.
            std::filesystem::remove(output_, ec);
        }
        printer_.setDocName(qs(title));
        if (!painter_.begin(&printer_)) throw PrintError(messages::cannot_start(name_));
        // Set only once the painter has begun: after a failed start drawing still throws and the
        // destructor has nothing to abort.
        printing_ = true;
        page_ = 1;
    }

    void end_doc() override {
        if (!printing_) throw PrintError(messages::not_printing());
        // Cleared before the checks below, so a job that fails at its end still leaves the printer
        // out of a job, and a new begin_doc is possible.
        printing_ = false;
        page_ = 0;
        bool ok = painter_.end();
        if (!ok || printer_.printerState() == QPrinter::Error) throw PrintError(messages::failed(name_));
        if (!pdf_target_.empty()) {
            std::error_code ec;
            // On failure file_size returns the largest value rather than 0, so a missing file is
            // caught by ec and an empty one by the comparison.
            if (std::filesystem::file_size(output_, ec) == 0 || ec)
                throw PrintError(messages::failed(name_) + ": файл " + messages::quoted(output_.string()) + " пуст");
        }
    }

    void new_page() override {
        if (!printing_) throw PrintError(messages::not_printing());
        if (!printer_.newPage()) throw PrintError(messages::failed(name_));
        ++page_;
    }

    void abort_doc() override {
        // Does nothing outside a job, where end_doc throws, so cleanup code may call it without
        // asking first.
        if (!printing_) return;
        printing_ = false;
        page_ = 0;
        // Ending the painter is what normally finishes a job, so the abort has to come before it.
        printer_.abort();
        if (painter_.isActive()) painter_.end();
    }

    bool printing() const override { return printing_; }
    int page_number() const override { return page_; }
    int page_width() const override { return printer_.width(); }
    int page_height() const override { return printer_.height(); }
    int dpi_x() const override { return printer_.logicalDpiX(); }
    int dpi_y() const override { return printer_.logicalDpiY(); }
    Canvas& canvas() override { return canvas_; }
    std::filesystem::path output_file() const override { return output_; }

    QPainter& painter() {
        if (!printing_) throw PrintError(messages::not_printing());
        return painter_;
    }
    QPrinter& device() { return printer_; }

private:
    std::filesystem::path next_pdf_file() const { return next_pdf_file_of(pdf_target_); }

    std::string name_;
    std::filesystem::path pdf_target_;
    std::filesystem::path output_;
    QPrinter printer_;
    // Declared after printer_ and so destroyed before it: a painter must not outlive the device it
    // paints on.
    QPainter painter_;
    QtCanvas canvas_;
    bool printing_ = false;
    int page_ = 0;
};

// Defined down here because QtPrinter is only declared where QtCanvas is written.
QPainter& QtCanvas::painter() { return p_.painter(); }

const QtCanvas::Resolved& QtCanvas::resolved() {
    // Callers assign to `font` directly, with no notice to the canvas, so it is compared on each
    // use. Any field that differs, the colour included, rebuilds the entry.
    if (!resolved_ || resolved_for_ != font) {
        QFont f = qfont_of(font);
        // Metrics taken for the printer count in its dots, not the screen's: at 600 dots per inch
        // a 10 point font is about 83 dots in size.
        resolved_.emplace(Resolved{f, QFontMetrics(f, &p_.device())});
        resolved_for_ = font;
    }
    return *resolved_;
}

void QtCanvas::text_out(int x, int y, std::string_view text) {
    QPainter& pt = painter();
    const Resolved& r = resolved();
    pt.setFont(r.font);
    // Lines and text share the painter's pen, so each drawing call sets its own first.
    pt.setPen(color_of(font.color));
    // Qt places text by its baseline while y is the top: with y 100 and an ascent of 80 the
    // baseline lies at 180.
    pt.drawText(x, y + r.metrics.ascent(), qs(text));
}

int QtCanvas::text_width(std::string_view text) { return resolved().metrics.horizontalAdvance(qs(text)); }

// The height is that of one line in the current font, whatever the text, even an empty one.
int QtCanvas::text_height(std::string_view) { return resolved().metrics.height(); }

void QtCanvas::line_to(int x, int y) {
    QPainter& pt = painter();
    // A width of zero or less draws as 1 dot.
    pt.setPen(QPen(color_of(pen.color), std::max(pen.width, 1)));
    pt.drawLine(pen_x_, pen_y_, x, y);
    // Moving the pen to the end lets successive line_to calls draw a connected path.
    move_to(x, y);
}

void QtCanvas::rectangle(int x1, int y1, int x2, int y2) {
    QPainter& pt = painter();
    pt.setPen(QPen(color_of(pen.color), std::max(pen.width, 1)));
    // drawRect also fills with the painter's brush, so the brush is switched off to leave just the
    // outline.
    pt.setBrush(Qt::NoBrush);
    pt.drawRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))));
}

void QtCanvas::fill_rect(int x1, int y1, int x2, int y2, std::uint32_t color) {
    // The corners may come in any order. A QRect made of two points includes both, so the 1 taken
    // off leaves out the right and bottom edges: x from 0 to 10 fills dots 0 to 9, and neighbours
    // that share an edge do not overlap. Equal coordinates fill nothing.
    painter().fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1)),
                       color_of(color));
}

// An empty path means that no PDF printer has this name. The result is a copy, usable after the
// lock is gone.
std::filesystem::path pdf_target_of(std::string_view name) {
    std::lock_guard lock(g_pdf_mutex);
    auto it = g_pdf_printers.find(name);
    return it == g_pdf_printers.end() ? std::filesystem::path{} : it->second;
}

}  // namespace

std::vector<std::string> printer_names() {
    require_gui();
    // Fetched before the lock below, because system_printers() takes the same mutex.
    std::vector<std::string> out, system = system_printers();
    std::lock_guard lock(g_pdf_mutex);
    // A system printer hidden by a PDF printer is left out, so the name appears once: system A, B
    // with PDF B, C gives A, B, C. Positions in this list are the indexes open_printer(int)
    // accepts.
    for (auto& n : system)
        if (!g_pdf_printers.count(n)) out.push_back(std::move(n));
    out.insert(out.end(), g_pdf_order.begin(), g_pdf_order.end());
    return out;
}

std::string default_printer_name() {
    require_gui();
    std::string sys = system_default();
    if (!sys.empty()) return sys;
    // CUPS names no default until someone sets one: a system with printers
    // still prints, on its first one.
    for (std::string& n : system_printers()) {
        // Locked anew for each name; the loop's list was complete, and its own lock released,
        // before the first pass.
        std::lock_guard lock(g_pdf_mutex);
        if (!g_pdf_printers.count(n)) return std::move(n);
    }
    std::lock_guard lock(g_pdf_mutex);
    return g_pdf_order.empty() ? std::string() : g_pdf_order.front();
}

void use_system_queues(std::optional<SystemQueues> queues) {
    std::lock_guard lock(g_pdf_mutex);
    g_queues = std::move(queues);
}

void add_pdf_printer(std::string name, std::filesystem::path output) {
    std::lock_guard lock(g_pdf_mutex);
    // Adding a known name again changes its target but keeps its place in the order. The name is
    // copied here before the next line moves it away.
    if (!g_pdf_printers.count(name)) g_pdf_order.push_back(name);
    g_pdf_printers[std::move(name)] = std::move(output);
}

void remove_pdf_printer(std::string_view name) {
    std::lock_guard lock(g_pdf_mutex);
    auto it = g_pdf_printers.find(name);
    if (it == g_pdf_printers.end()) return;
    g_pdf_printers.erase(it);
    g_pdf_order.erase(std::find(g_pdf_order.begin(), g_pdf_order.end(), name));
}

std::filesystem::path next_pdf_file(std::string_view name) {
    const auto target = pdf_target_of(name);
    // Only a forecast: nothing is reserved, and a job started in between can take the number.
    return target.empty() ? target : next_pdf_file_of(target);
}

std::unique_ptr<Printer> open_printer(std::string_view name) {
    require_gui();
    std::string chosen(name);
    if (chosen.empty()) {
        chosen = default_printer_name();
        if (chosen.empty()) throw PrintError(messages::no_printer());
    }
    // PDF printers are looked up first, which is how they hide system printers of the same name.
    // The opened printer keeps its own copy of the target, so remove_pdf_printer does not affect
    // it.
    if (auto pdf = pdf_target_of(chosen); !pdf.empty()) return std::make_unique<QtPrinter>(chosen, pdf);
    auto names = system_printers();
    if (std::find(names.begin(), names.end(), chosen) == names.end())
        throw PrintError(messages::unknown_printer(chosen));
    return std::make_unique<QtPrinter>(chosen, std::filesystem::path{});
}

std::unique_ptr<Printer> open_printer(int index) {
    if (index == -1) return open_printer(std::string_view{});
    auto names = printer_names();
    // The range is checked before the cast, which would turn a negative index into a huge one. The
    // index then serves only to find the name, and opening goes by name.
    if (index < 0 || index >= static_cast<int>(names.size())) throw PrintError(messages::unknown_index(index));
    return open_printer(names[static_cast<std::size_t>(index)]);
}

std::unique_ptr<Printer> open_pdf(std::filesystem::path file) {
    require_gui();
    // The name "PDF" serves name() and error messages; the printer is not added to the list that
    // printer_names() returns.
    return std::make_unique<QtPrinter>("PDF", std::move(file));
}

}  // namespace print
