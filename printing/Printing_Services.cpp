#include "printing/Printing_Services.h"

std::string FiscalReceiptPassword = "1";

namespace printing {

std::vector<std::string>& ServiceRequests() {
    static std::vector<std::string> requests;
    return requests;
}

void StartLabelThread(std::int64_t orderKod) { ServiceRequests().push_back("Labels " + std::to_string(orderKod)); }

void PrintBillHere(std::int64_t orderKod) { ServiceRequests().push_back("Bill " + std::to_string(orderKod)); }

}  // namespace printing
