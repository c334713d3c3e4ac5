/*
 * Puts the template engine behind the Services interface and keeps the one installed instance in
 * current(). OpenTemplate creates the engine and hands it out as a Document; the later calls take
 * that document back and Of() turns it into the engine again, so a document belongs with the kind
 * of services that opened it. Workers get a separate object from WorkerServices, which depends on
 * whether set_services last installed a replacement.
 */
#include "printing/Template_Services.h"

#include "core/Unit_Util.h"
#include "printing/TemplateEngine.h"

namespace printing::template_services {
namespace {

// The template engine on the main thread's office connection.
class EngineServices : public Services {
public:
    int OpenTemplate(std::unique_ptr<Document>& doc, db::Query& form) override {
        // The engine reaches `doc` only after its OpenTemplate has returned. If that throws, the
        // local pointer destroys the engine and `doc` keeps what it held before.
        auto engine = std::make_unique<printing::template_engine::Engine>(printing::template_engine::ReportDialect(), *Form_Util);
        const int row = engine->OpenTemplate(form);
        doc = std::move(engine);
        return row;
    }
    void PutTemplateVar(Document* doc, const R_Field& field, db::Query& form, db::Query& vars, int& row,
                        int advance) override {
        Of(doc).PutTemplateVar(field, form, vars, row, advance);
    }
    void MoveTemplateTail(Document* doc, const std::string& tailYX, int row) override {
        Of(doc).MoveTemplateTail(tailYX, row);
    }
    void FinishTemplate(Document* doc, db::Query& form, bool show, int row) override {
        Of(doc).FinishTemplate(form, show, row);
    }
    void SetPrinter(Document* doc, const std::string& printer) override { Of(doc).Printer = printer; }

private:
    // The reference cast throws std::bad_cast for a Document that is not an Engine, so a foreign
    // document is not silently misused.
    static printing::template_engine::Engine& Of(Document* doc) { return dynamic_cast<printing::template_engine::Engine&>(*doc); }
};

// The engine on an office connection of a print worker's own.
class WorkerEngineServices : public EngineServices {
public:
    WorkerEngineServices(bool excel, int copies) : excel_(excel), copies_(copies) {}
    int OpenTemplate(std::unique_ptr<Document>& doc, db::Query& form) override {
        // The dialect comes from the job's flag here, not from ReportDialect(), and the copies are
        // set before the template is opened. The other calls are inherited, since they work on the
        // document alone.
        auto engine = std::make_unique<printing::template_engine::Engine>(
            excel_ ? printing::template_engine::Dialect::Excel : printing::template_engine::Dialect::OpenOffice, oo_);
        engine->WorkerCopies = copies_;
        const int row = engine->OpenTemplate(form);
        doc = std::move(engine);
        return row;
    }

private:
    OpenOfficeState oo_;
    bool excel_;
    int copies_;
};

// A test's own services, lent to a worker.
class Lent : public Services {
public:
    explicit Lent(Services& s) : s_(s) {}
    int OpenTemplate(std::unique_ptr<Document>& doc, db::Query& form) override { return s_.OpenTemplate(doc, form); }
    void PutTemplateVar(Document* doc, const R_Field& field, db::Query& form, db::Query& vars, int& row,
                        int advance) override {
        s_.PutTemplateVar(doc, field, form, vars, row, advance);
    }
    void MoveTemplateTail(Document* doc, const std::string& tailYX, int row) override {
        s_.MoveTemplateTail(doc, tailYX, row);
    }
    void FinishTemplate(Document* doc, db::Query& form, bool show, int row) override {
        s_.FinishTemplate(doc, form, show, row);
    }
    void SetPrinter(Document* doc, const std::string& printer) override { s_.SetPrinter(doc, printer); }

private:
    Services& s_;
};

// current() holds an object in either case, so this flag is what tells an installed replacement
// from the default.
bool replaced = false;

std::unique_ptr<Services>& current() {
    static std::unique_ptr<Services> s = std::make_unique<EngineServices>();
    return s;
}

}  // namespace

Services& services() { return *current(); }

void set_services(std::unique_ptr<Services> s) {
    replaced = s != nullptr;
    current() = s ? std::move(s) : std::make_unique<EngineServices>();
}

std::unique_ptr<Services> WorkerServices(bool excel, int copies) {
    // Lent keeps a reference, not ownership: the installed services must stay in place until the
    // worker's object is gone, because set_services destroys the old one.
    if (replaced) return std::make_unique<Lent>(*current());
    return std::make_unique<WorkerEngineServices>(excel, copies);
}

}  // namespace printing::template_services
