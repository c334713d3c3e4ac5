#pragma once
// The spreadsheet-template services that printouts through a print template
// call: open the template, put one variable, move the end block, finish. By
// default the template engine (TemplateEngine.h) on the main thread's office
// connection; a test may install a recording implementation. A failure is
// thrown (printing::template_engine::Failure, with the message for the user) and the
// document it leaves half made is closed when `doc` goes.

#include <memory>
#include <string>

#include "core/Record.h"
#include "platform/db/db.h"

namespace printing::template_services {

// The spreadsheet document being filled; what it holds is the services' own.
struct Document {
    virtual ~Document() = default;
};

class Services {
public:
    virtual ~Services() = default;
    // Opens the template of the PRINT_FORMS row current in `form`; returns the first data row.
    virtual int OpenTemplate(std::unique_ptr<Document>& doc, db::Query& form) = 0;
    // Writes the variable named field.Name; advance 0 keeps `row`, 1 adds one,
    // 2 adds one only when the variable is enabled in the template.
    virtual void PutTemplateVar(Document* doc, const R_Field& field, db::Query& form, db::Query& vars, int& row,
                                int advance) = 0;
    virtual void MoveTemplateTail(Document* doc, const std::string& tailYX, int row) = 0;
    virtual void FinishTemplate(Document* doc, db::Query& form, bool show, int row) = 0;
    // The printer a printed document goes to (empty: the office program's default).
    virtual void SetPrinter(Document*, const std::string&) {}
};

Services& services();
// nullptr puts the template engine back.
void set_services(std::unique_ptr<Services> s);

// The services of a print worker, made on the main thread for its job: the
// engine (Excel or OpenOffice) on an office connection of the worker's own,
// printing `copies` copies without asking and never showing; a test's
// services when it installed its own.
std::unique_ptr<Services> WorkerServices(bool excel, int copies);

}  // namespace printing::template_services
