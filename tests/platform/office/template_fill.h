#pragma once
// A small print template and its fill through each automation dialect,
// with the calls in the order the template engine makes them: the end
// block parked on sheet 2, header values, table rows with a line under
// each, the end block moved back below the rows, end values, the grid, and
// printing. Shared by the journal tests, the LibreOffice tests and the
// benchmark.

#include <string>
#include <vector>

#include "platform/automation/object.h"
#include "platform/office/document.h"
#include "platform/text/datetime.h"

namespace office_test {

// The workbook: a header in rows 1 to 3 (bottom-right D3), an end block in
// rows 4 and 5 (bottom-right D5), an empty second sheet. Stored as .xls.
void make_template(office::Office& office, const std::string& url);
inline constexpr const char* kTemplateHead = "D3";
inline constexpr const char* kTemplateTail = "D5";
inline constexpr int kTemplateFirstRow = 4;

struct FillLine {
    int number;
    std::string name;
    double price;
    text::DateTime date;
};

struct Fill {
    std::string title = "Заказ № 15, стол 4";
    std::vector<FillLine> lines;
    std::string total = "Итого к оплате: 1 250,00 руб.";
    int zoom = 90;
};

std::vector<FillLine> sample_lines(int count);

enum class Output { None, PrintToFile, ExportPdf };

// Each returns the row after the last table row. `pdf` is the output file
// for PrintToFile and ExportPdf. The office objects are released at the end.
int fill_with_excel(const std::string& template_path, const Fill& fill, Output output, const std::string& pdf);
int fill_with_service_manager(const std::string& template_url, const Fill& fill, Output output, const std::string& pdf);

}  // namespace office_test
