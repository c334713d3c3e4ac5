#include "printing/Printing_Services.h"

#include "printing/Bill_Print.h"

std::string FiscalReceiptPassword = "1";

namespace printing {

std::vector<std::string>& ServiceRequests() {
    static std::vector<std::string> requests;
    return requests;
}

void StartLabelThread(std::int64_t orderKod) { ServiceRequests().push_back("Labels " + std::to_string(orderKod)); }

void PrintBillHere(db::Query& order, int copies) {
    ServiceRequests().push_back("Bill " + order.FieldByName("KOD").AsString());
    bills::PrintHere(order, copies);
}

}  // namespace printing
