/*
 * Keeps a print job as a list of operations in memory and turns that list into plain text that can
 * be compared. Drawing calls go from the canvas to record(), which stamps the current page on the
 * operation and appends it to ops_; the job methods use the same path. The canvas holds a
 * reference to its printer and takes the resolution from it. Drawing is accepted only between
 * begin_doc and end_doc or abort_doc; otherwise record() throws.
 */
#include "platform/print/recording.h"

#include "platform/print/messages.h"
#include "platform/text/codepage.h"

#include <cmath>

namespace print {
namespace {
Op op_of(Op::Kind kind) {
    Op op;
    op.kind = kind;
    return op;
}
}  // namespace

class RecordingPrinter::RecCanvas : public Canvas {
public:
    explicit RecCanvas(RecordingPrinter& p) : p_(p) {}

    void text_out(int x, int y, std::string_view text) override {
        Op op = op_of(Op::Kind::TextOut);
        op.x1 = x;
        op.y1 = y;
        op.text = std::string(text);
        op.font = font;
        p_.record(std::move(op));
    }
    int text_width(std::string_view text) override {
        // With a height of 83 dots, half is 41.5, which rounds to 42, so a text of length 5
        // measures 210.
        return static_cast<int>(text::utf8_length(text)) * static_cast<int>(std::lround(height() / 2.0));
    }
    int text_height(std::string_view) override { return height(); }
    void line_to(int x, int y) override {
        Op op = op_of(Op::Kind::Line);
        op.x1 = pen_x_;
        op.y1 = pen_y_;
        op.x2 = x;
        op.y2 = y;
        op.pen = pen;
        p_.record(std::move(op));
        // The end point becomes the next start, so consecutive calls form a connected line. Coming
        // after record(), this leaves the position alone when the line is refused.
        move_to(x, y);
    }
    void rectangle(int x1, int y1, int x2, int y2) override {
        Op op = op_of(Op::Kind::Rectangle);
        op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
        op.pen = pen;
        p_.record(std::move(op));
    }
    void fill_rect(int x1, int y1, int x2, int y2, std::uint32_t color) override {
        Op op = op_of(Op::Kind::FillRect);
        op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
        op.color = color;
        p_.record(std::move(op));
    }

private:
    // Converts points to dots at 72 points to the inch: size 10 at 600 dpi is 83.33, rounded to
    // 83.
    int height() const { return static_cast<int>(std::lround(font.size * p_.options_.dpi / 72.0)); }
    RecordingPrinter& p_;
};

RecordingPrinter::RecordingPrinter() : RecordingPrinter(Options{}) {}

RecordingPrinter::RecordingPrinter(Options options)
    : options_(std::move(options)), canvas_(std::make_unique<RecCanvas>(*this)) {}

Canvas& RecordingPrinter::canvas() { return *canvas_; }

void RecordingPrinter::record(Op op) {
    // BeginDoc is let through because begin_doc records it while printing_ is still false.
    const bool job_call = op.kind == Op::Kind::BeginDoc;
    if (!job_call && !printing_) throw PrintError(messages::not_printing());
    op.page = page_;
    ops_.push_back(std::move(op));
}

void RecordingPrinter::begin_doc(std::string_view title) {
    // Both checks come before any change, so a failed start leaves the page number and the list as
    // they were.
    if (printing_) throw PrintError(messages::already_printing(options_.name));
    if (options_.fail_begin) throw PrintError(messages::cannot_start(options_.name));
    page_ = 1;
    Op op = op_of(Op::Kind::BeginDoc);
    op.text = std::string(title);
    record(std::move(op));
    printing_ = true;
}

void RecordingPrinter::end_doc() {
    // Must precede clearing printing_, or record() would throw. With no job open it does throw.
    record(op_of(Op::Kind::EndDoc));
    printing_ = false;
}

void RecordingPrinter::new_page() {
    // Checked before the increment so that a refused call does not move the page number. The entry
    // carries the new page: the first call in a job records page 2.
    if (!printing_) throw PrintError(messages::not_printing());
    ++page_;
    record(op_of(Op::Kind::NewPage));
}

void RecordingPrinter::abort_doc() {
    // Unlike end_doc, this does nothing when no job is open.
    if (!printing_) return;
    record(op_of(Op::Kind::AbortDoc));
    printing_ = false;
}

std::vector<std::string> RecordingPrinter::texts() const {
    std::vector<std::string> out;
    for (const auto& op : ops_)
        if (op.kind == Op::Kind::TextOut) out.push_back(op.text);
    return out;
}

namespace {

std::string style_letters(unsigned style) {
    std::string s;
    if (style & Bold) s += 'B';
    if (style & Italic) s += 'I';
    if (style & Underline) s += 'U';
    if (style & StrikeOut) s += 'S';
    return s;
}

std::string number(double v) {
    std::string s = std::to_string(v);
    // 10.5 arrives as "10.500000" and is cut to "10.5". For 10 the trimming stops at the point,
    // which the next line removes, so the zero of "10" stays.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string hex(std::uint32_t c) {
    static const char* digits = "0123456789ABCDEF";
    std::string s = "#";
    // Goes from the highest of the low 24 bits down and drops anything above them.
    for (int shift = 20; shift >= 0; shift -= 4) s += digits[(c >> shift) & 0xF];
    return s;
}

std::string box(const Op& op) {
    return "(" + std::to_string(op.x1) + "," + std::to_string(op.y1) + ")-(" + std::to_string(op.x2) + "," +
           std::to_string(op.y2) + ")";
}

}  // namespace

std::string RecordingPrinter::dump() const {
    std::string out;
    for (const auto& op : ops_) {
        std::string line;
        // Has a space on both sides to sit between word and coordinates; a NewPage line ends after
        // the number and drops the last one.
        const std::string page = " " + std::to_string(op.page) + " ";
        switch (op.kind) {
        case Op::Kind::BeginDoc: line = "begin \"" + op.text + "\""; break;
        case Op::Kind::EndDoc: line = "end"; break;
        case Op::Kind::NewPage: line = "page" + page; line.pop_back(); break;
        case Op::Kind::AbortDoc: line = "abort"; break;
        case Op::Kind::TextOut: {
            line = "text" + page + "(" + std::to_string(op.x1) + "," + std::to_string(op.y1) + ") \"" + op.text +
                   "\" " + op.font.name + " " + number(op.font.size);
            std::string st = style_letters(op.font.style);
            if (!st.empty()) line += " " + st;
            if (op.font.color != 0) line += " " + hex(op.font.color);
            break;
        }
        case Op::Kind::Line: line = "line" + page + box(op) + " w" + std::to_string(op.pen.width); break;
        case Op::Kind::Rectangle: line = "rect" + page + box(op) + " w" + std::to_string(op.pen.width); break;
        case Op::Kind::FillRect: line = "fill" + page + box(op) + " " + hex(op.color); break;
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace print
