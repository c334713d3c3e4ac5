#include "printing/Template_Services.h"

#include <stdexcept>

namespace template_services {
namespace {

class Unavailable : public Services {
public:
    int OpenTemplate(std::unique_ptr<Document>&, db::Query&) override {
        throw std::runtime_error("Печать по шаблону недоступна: выберите прямую печать");
    }
    void PutTemplateVar(Document*, const R_Field&, db::Query&, db::Query&, int&, int) override {}
    void MoveTemplateTail(Document*, const std::string&, int) override {}
    void FinishTemplate(Document*, db::Query&, bool, int) override {}
};

std::unique_ptr<Services>& current() {
    static std::unique_ptr<Services> s = std::make_unique<Unavailable>();
    return s;
}

}  // namespace

Services& services() { return *current(); }

void set_services(std::unique_ptr<Services> s) { current() = s ? std::move(s) : std::make_unique<Unavailable>(); }

}  // namespace template_services
