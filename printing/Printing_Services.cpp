/*
 * Passes label and bill requests on to the label and bill modules, and keeps a short list of the
 * latest ones.
 */
#include "printing/Printing_Services.h"

#include "printing/Bill_Print.h"
#include "printing/Labels.h"

std::string FiscalReceiptPassword = "1";

namespace printing {

std::vector<std::string>& ServiceRequests() {
    static std::vector<std::string> requests;
    return requests;
}

void RecordServiceRequest(std::string request) {
    std::vector<std::string>& requests = ServiceRequests();
    // At 16 entries one is erased, so 15 stay and the new one makes 16 again.
    if (requests.size() >= kKeptServiceRequests)
        requests.erase(requests.begin(), requests.end() - (kKeptServiceRequests - 1));
    requests.push_back(std::move(request));
}

bool StartLabelThread(std::int64_t orderKod) {
    if (!printing::labels::StartLabelsAtClose(orderKod)) return false;
    RecordServiceRequest("Labels " + std::to_string(orderKod));
    return true;
}

void PrintBillHere(db::Query& order, int copies) {
    // Noted before printing, so a bill whose printing throws is still listed.
    RecordServiceRequest("Bill " + order.FieldByName("KOD").AsString());
    printing::bills::PrintHere(order, copies);
}

}  // namespace printing
