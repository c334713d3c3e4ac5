#pragma once
// The print-template engine: opens a template of PRINT_FORMS in Excel or in
// OpenOffice, writes the values of its variables (PRINT_VARIABLES) into the
// header, the table rows and the end block, moves the end block below the
// table, rules the table and prints or shows the document.
//
//   printing::template_engine::Engine e(printing::template_engine::ReportDialect(), *Form_Util);
//   int row = e.OpenTemplate(form);         // throws Failure, nothing left open
//   e.PutTemplateVar(value, form, vars, own_row_1, 0);   // header
//   e.PutTemplateVar(value, form, vars, row, 1);          // table
//   e.MoveTemplateTail(tail, row);
//   e.PutTemplateVar(value, form, vars, row, 0);          // end
//   e.FinishTemplate(form, true, row);
//
// A document that is not finished (an exception on the way) is closed when
// the engine goes, so that no hidden document stays in the office program.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/Record.h"
#include "core/Util_OpenOffice.h"
#include "platform/automation/object.h"
#include "platform/db/db.h"
#include "printing/Template_Services.h"

namespace printing::template_engine {

// A template that cannot be printed, with the message for the user.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kNoOpenOfficeText = "Проверте установлен ли у Вас OpenOffice верссии не ниже 3.2 !";
inline constexpr const char* kNoDefaultTemplateText =
    "Для этого документа не выбран шаблон печати по умолчанию. Отметьте шаблон по умолчанию в настройке шаблонов "
    "печати.";
inline constexpr const char* kTemplateNotOpenedText = "Ошибка открытия шаблона !";

enum class Dialect { Excel, OpenOffice };
// The workstation's report variant: 0 Excel, anything else OpenOffice.
Dialect ReportDialect();

// RowAdvance of PutTemplateVar.
enum RowAdvance { KeepRow = 0, NextRow = 1, NextRowIfEnabled = 2 };

// Cell references: "AB7" -> column 28, row 7; an empty reference 1 and 1.
int CellColumn(std::string_view ref);
int CellRow(std::string_view ref);
// The column letters of a reference ("AB7" -> "AB").
std::string CellLetters(std::string_view ref);

// CP1251 bytes to code page 866 (Ё and ё lose their diaeresis) when
// `convert` is set; the bytes unchanged otherwise.
std::string ToDos866(std::string_view cp1251, bool convert);

// True when the variable exists and is enabled; moves `vars` to it when found.
bool IsVarEnabled(const std::string& name, db::Query& vars);

class Engine : public printing::template_services::Document {
public:
    Engine(Dialect dialect, OpenOfficeState& oo);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Opens the template of the current row of `form` (zoom 0: its ZOOM),
    // parks its end block on sheet 2 and returns the first data row.
    int OpenTemplate(db::Query& form, int zoom = 0);
    void PutTemplateVar(const R_Field& value, db::Query& form, db::Query& vars, int& row, int advance);
    void MoveTemplateTail(const std::string& tail, int row);
    // Rules the data rows and prints or shows the document (output true);
    // with output false the document stays open for the caller.
    void FinishTemplate(db::Query& form, bool output, int row);
    // Closes an unfinished document at once.
    void Abandon();

    Dialect dialect() const { return dialect_; }
    // The Excel application of the document (Excel mode).
    automation::ObjectPtr Excel;
    OpenOfficeState& OO;
    // A print worker prints this many copies (at least 1) without asking and
    // never shows the document.
    std::optional<int> WorkerCopies;
    // The printer a printed document goes to (a name of print::printer_names());
    // empty: the office program's own default.
    std::string Printer;
    // Prints the finished document `copies` times on Printer and closes it
    // (the kitchen tickets print what FinishTemplate left open).
    void Print(int copies);

private:
    automation::ObjectPtr Sheet(int index);
    automation::ObjectPtr Range(const std::string& name);
    void RowLine(const std::string& range);
    void Borders(const std::string& range, bool bottomOnly);
    int CopiesToPrint();
    void Show();

    Dialect dialect_;
    bool open_ = false;
};

// Lets the office programs print on the program's PDF printers as well.
void UseProgramPrinters();

// Sets the printer of an office document (an Excel application or an
// OpenOffice document) by its name; nothing for an empty name.
void SetDocumentPrinter(Dialect dialect, const automation::ObjectPtr& excelOrDocument, const std::string& printer,
                        OpenOfficeState& oo);

// The template file of a template row: the workbook cache of SHABLON.
std::string CachedWorkbook(db::Query& form);

}  // namespace printing::template_engine
