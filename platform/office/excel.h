#pragma once
// "Excel.Application": the spreadsheet object model automation clients
// know from Excel, on the documents of an Office (LibreOffice, or the
// document in memory). Application, Workbooks, Workbook, Worksheets,
// Worksheet, Range (also Cells, Rows, Columns, EntireRow), Font, Interior,
// Borders and Border, PageSetup; values, formulas, merging, wrapping,
// alignment, fonts and borders with Excel's constants and numbering;
// Cut/Copy/Paste and Select as Excel keeps them; printing, saving and PDF
// export.

#include "platform/automation/object.h"
#include "platform/office/document.h"

namespace office::objects {

automation::ObjectPtr make_excel_application(Office& office);

// Excel's constants that callers pass as numbers.
namespace xl {
constexpr int none = -4142, automatic = -4105;
constexpr int left = -4131, center = -4108, right = -4152, general = 1, fill = 5, justify = -4130,
              center_across = 7, distributed = -4117, top = -4160, bottom = -4107;
constexpr int continuous = 1, dash = -4115, dot = -4118, double_line = -4119, dash_dot = 4, dash_dot_dot = 5,
              slant_dash_dot = 13;
constexpr int hairline = 1, thin = 2, medium = -4138, thick = 4;
constexpr int edge_left = 7, edge_top = 8, edge_bottom = 9, edge_right = 10, inside_vertical = 11,
              inside_horizontal = 12, diagonal_down = 5, diagonal_up = 6;
constexpr int underline_single = 2, underline_double = -4119, underline_single_accounting = 4,
              underline_double_accounting = 5;
constexpr int portrait = 1, landscape = 2;
constexpr int type_pdf = 0;
}  // namespace xl

}  // namespace office::objects
