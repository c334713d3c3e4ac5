#pragma once
// A printer that records every call, for unit tests of what the program
// prints. Text metrics follow a fixed rule, so positions are predictable:
// a text is round(size * dpi / 72) dots high and each character half as wide.

#include "platform/print/printer.h"

#include <string>
#include <vector>

namespace print {

struct Op {
    enum class Kind { BeginDoc, EndDoc, NewPage, AbortDoc, TextOut, Line, Rectangle, FillRect };
    Kind kind = Kind::BeginDoc;
    int page = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string text;  // TextOut: the text; BeginDoc: the title
    Font font;         // TextOut
    Pen pen;           // Line, Rectangle
    std::uint32_t color = 0;  // FillRect
};

class RecordingPrinter : public Printer {
public:
    struct Options {
        std::string name = "Recorder";
        int page_width = 4960;   // A4 at 600 dpi
        int page_height = 7016;
        int dpi = 600;
        bool fail_begin = false;  // begin_doc throws, as a printer that is gone
    };

    RecordingPrinter();
    explicit RecordingPrinter(Options options);

    std::string name() const override { return options_.name; }
    void begin_doc(std::string_view title = {}) override;
    void end_doc() override;
    void new_page() override;
    void abort_doc() override;
    bool printing() const override { return printing_; }
    int page_number() const override { return printing_ ? page_ : 0; }
    int page_width() const override { return options_.page_width; }
    int page_height() const override { return options_.page_height; }
    int dpi_x() const override { return options_.dpi; }
    int dpi_y() const override { return options_.dpi; }
    Canvas& canvas() override;

    const std::vector<Op>& ops() const { return ops_; }
    // The texts drawn, in order.
    std::vector<std::string> texts() const;
    // One line per call, e.g. `text 1 (100,200) "Итого" DejaVu Sans 10 B`.
    std::string dump() const;
    void clear() { ops_.clear(); }

private:
    class RecCanvas;
    friend class RecCanvas;
    void record(Op op);

    Options options_;
    std::unique_ptr<Canvas> canvas_;
    std::vector<Op> ops_;
    bool printing_ = false;
    int page_ = 0;
};

}  // namespace print
