#pragma once
// The register simulator as this workstation's fiscal register for a test:
// its journal in the program folder, "AddIn.FiscalPrinter" made creatable
// in the process, and FiscalDriver set to a new object of it (all undone
// when the test ends). The test links core::startup::fiscal_sim.

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "platform/automation/object.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "tests/support/fiscal_journal.h"

namespace test {

class SimulatedRegister {
public:
    SimulatedRegister() {
        journal_ = std::string(std::getenv("VORLANTO_HOME")) + "fiscal-journal.txt";
        ::setenv("VORLANTO_FISCAL_JOURNAL", journal_.c_str(), 1);
        ::unsetenv("VORLANTO_FISCAL_FAIL");
        fiscal_sim::register_builtin();
        driver_ = automation::create_object("AddIn.FiscalPrinter");
        FiscalDriver = automation::Variant(driver_);
    }
    ~SimulatedRegister() {
        FiscalDriver = automation::Variant();
        driver_.reset();
        fiscal_sim::unregister_builtin();
        ::unsetenv("VORLANTO_FISCAL_JOURNAL");
    }
    SimulatedRegister(const SimulatedRegister&) = delete;
    SimulatedRegister& operator=(const SimulatedRegister&) = delete;

    // The item and discount lines of the journal, without their date and time.
    std::vector<std::string> Items() const {
        std::ifstream in(journal_);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.size() > 20 && (l.compare(20, 14, "ПОЗИЦИЯ") == 0 || l.compare(20, 12, "СКИДКА") == 0))
                out.push_back(l.substr(20));
        return out;
    }
    int Closed() const { return ClosedReceipts(journal_); }

    std::string journal_;
    automation::ObjectPtr driver_;
};

}  // namespace test
