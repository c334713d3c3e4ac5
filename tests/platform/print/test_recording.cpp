/*
 * Checks the printer that keeps a job in memory instead of sending it to a device. Calls made on
 * it and on its canvas become lines of text, and dump() returns them in order, so one string
 * comparison covers a whole job. A job runs from begin_doc through drawing and new_page to end_doc
 * or abort_doc, and calls outside that order must throw a PrintError, whose text error_of reads.
 */
#include "platform/print/recording.h"

#include "print_error.h"

#include <gtest/gtest.h>

namespace {

using print::PrintError;
using print::RecordingPrinter;

TEST(RecordingPrinter, RecordsEveryCallInOrder) {
    RecordingPrinter p;
    print::Canvas& c = p.canvas();
    p.begin_doc("Счёт");
    EXPECT_EQ(p.page_number(), 1);
    c.font.name = "MS Sans Serif";
    c.font.size = 12;
    c.font.style = print::Bold | print::Underline;
    c.text_out(100, 200, "Итого: 120,00");
    c.pen.width = 2;
    c.line(10, 300, 4000, 300);
    p.new_page();
    // Resets only the font: the pen keeps its width of 2, so the rectangle on page 2 is recorded
    // with w2.
    c.font = {};
    c.font.color = 0x0000FF;
    c.text_out(0, 0, "Стр. 2");
    c.rectangle(5, 6, 7, 8);
    c.fill_rect(1, 2, 3, 4, 0xFFFFFF);
    p.end_doc();
    EXPECT_FALSE(p.printing());
    EXPECT_EQ(p.dump(),
              "begin \"Счёт\"\n"
              "text 1 (100,200) \"Итого: 120,00\" MS Sans Serif 12 BU\n"
              "line 1 (10,300)-(4000,300) w2\n"
              "page 2\n"
              "text 2 (0,0) \"Стр. 2\" DejaVu Sans 10 #0000FF\n"
              "rect 2 (5,6)-(7,8) w2\n"
              "fill 2 (1,2)-(3,4) #FFFFFF\n"
              "end\n");
    EXPECT_EQ(p.texts(), (std::vector<std::string>{"Итого: 120,00", "Стр. 2"}));
}

TEST(RecordingPrinter, FixedMetrics) {
    RecordingPrinter p({.name = "Kitchen", .page_width = 1000, .page_height = 2000, .dpi = 300});
    print::Canvas& c = p.canvas();
    c.font.size = 12;  // 12 pt at 300 dpi: 50 dots high, 25 per character
    EXPECT_EQ(c.text_height("Q"), 50);
    // Width counts characters, not bytes: "Щи" is four bytes in UTF-8 but two characters, 2 * 25 =
    // 50.
    EXPECT_EQ(c.text_width("Щи"), 50);
    EXPECT_EQ(p.page_width(), 1000);
    EXPECT_EQ(p.page_height(), 2000);
    EXPECT_EQ(p.dpi_x(), 300);
    EXPECT_EQ(p.page_number(), 0);
}

TEST(RecordingPrinter, CallsOutOfOrderFail) {
    RecordingPrinter p;
    EXPECT_EQ(error_of([&] { p.canvas().text_out(0, 0, "x"); }), "Печать не начата");
    EXPECT_EQ(error_of([&] { p.new_page(); }), "Печать не начата");
    EXPECT_EQ(error_of([&] { p.end_doc(); }), "Печать не начата");
    p.begin_doc();
    EXPECT_EQ(error_of([&] { p.begin_doc(); }), "Принтер \"Recorder\" уже печатает");
    p.abort_doc();
    EXPECT_FALSE(p.printing());
    // The refused calls leave no line in the record.
    EXPECT_EQ(p.dump(), "begin \"\"\nabort\n");

    RecordingPrinter gone({.name = "Бар", .fail_begin = true});
    EXPECT_EQ(error_of([&] { gone.begin_doc("x"); }), "Не удалось начать печать на принтере \"Бар\"");
    // A begin_doc that fails must not record the start of a job.
    EXPECT_TRUE(gone.ops().empty());
}

}  // namespace
