#include "printing/Printing_Services.h"

#include "printing/Bill_Print.h"
#include "printing/Labels.h"

std::string FiscalReceiptPassword = "1";

namespace printing {

std::vector<std::string>& ServiceRequests() {
    static std::vector<std::string> requests;
    return requests;
}

bool StartLabelThread(std::int64_t orderKod) {
    if (!printing::labels::StartLabelsAtClose(orderKod)) return false;
    ServiceRequests().push_back("Labels " + std::to_string(orderKod));
    return true;
}

void PrintBillHere(db::Query& order, int copies) {
    ServiceRequests().push_back("Bill " + order.FieldByName("KOD").AsString());
    printing::bills::PrintHere(order, copies);
}

}  // namespace printing
