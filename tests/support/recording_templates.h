#pragma once
// A stand-in for the template services that records what a template
// printout asks of them: "open KOD", "ROW NAME=VALUE" for each variable
// (amounts in hundredths, the date, time and amount in words as "*"),
// "tail YX ROW" and "finish ROW". Its finish asks for the copies the way
// the engine does when the order window shows.

#include <memory>
#include <string>
#include <vector>

#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "printing/Template_Services.h"
#include "printing/Unit_KolCopy.h"

namespace test {

class RecordingTemplates : public printing::template_services::Services {
public:
    explicit RecordingTemplates(std::vector<std::string>& log) : log_(log) {}
    int OpenTemplate(std::unique_ptr<printing::template_services::Document>& doc, db::Query& form) override {
        doc = std::make_unique<printing::template_services::Document>();
        log_.push_back("open " + form.FieldByName("KOD").AsString());
        return 4;
    }
    void PutTemplateVar(printing::template_services::Document*, const R_Field& f, db::Query&, db::Query&, int& row,
                        int advance) override {
        std::string v = f.FieldType == kFieldFloat ? std::to_string(static_cast<long long>(f.FloatValue * 100))
                                                   : f.StrValue;
        if (f.Name == "dateopen" || f.Name == "timeopen" || f.Name == "kassa_str") v = "*";
        log_.push_back(std::to_string(row) + " " + f.Name + "=" + v);
        if (advance == 1 || (advance == 2 && f.Name == "partner")) ++row;
    }
    void MoveTemplateTail(printing::template_services::Document*, const std::string& tail, int row) override {
        log_.push_back("tail " + tail + " " + std::to_string(row));
    }
    void FinishTemplate(printing::template_services::Document*, db::Query&, bool show, int row) override {
        log_.push_back("finish " + std::to_string(row));
        // The engine's copies rule: the dialog is asked unless told not to.
        if (Form_Zakaz->Showing() && Form_Main->E_NumberCopy.Text() != "0" && !Form_Main->CB_NoCopy.Checked())
            Form_KolCopy->ShowModal();
    }

private:
    std::vector<std::string>& log_;
};

}  // namespace test
