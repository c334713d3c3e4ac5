/*
 * Listens on ports 1 to 32 at once, setting up and opening each separately so that one failing
 * port does not hold back the rest, and reports received bytes through LastData, LastPort and
 * OnData.
 */
#include "scanner_driver/untPorts.h"

#include "scanner_driver/untUtils.h"

#include <exception>
#include <stdexcept>

namespace lomvex {

TPortList::TPortList() {
    for (std::size_t i = 0; i < Ports_.size(); ++i) {
        Ports_[i] = std::make_unique<TComm>();
        TComm& port = *Ports_[i];
        port.SetPortNumber(static_cast<std::int32_t>(i + 1));
        // The handler keeps this, so the list must stay at the same address while its ports live.
        // LastData and LastPort are set before OnData so that the receiver can read them.
        port.OnRxChar = [this](TCustomComm& sender, int count) {
            const std::string bytes = sender.Read(count);
            LastData = EscapeControlChars(bytes);
            LastPort = sender.PortNumber();
            if (OnData) OnData(*this);
        };
    }
}

void TPortList::SetParams(const TSearchParams& p) {
    std::exception_ptr first;
    for (auto& port : Ports_) {
        // A throw skips the remaining settings of this port: a refused baud rate leaves its data
        // bits and parity untouched too.
        try {
            port->SetBaudRate(BaudRateOfCode(p.BaudRate));
            port->SetDatabits(DataBitsOfCode(p.DataBits));
            port->SetParity(ParityOfCode(p.Parity));
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void TPortList::OpenAll() {
    int opened = 0;
    for (auto& port : Ports_) {
        try {
            port->OpenPurged();
            ++opened;
        } catch (const std::exception&) {
            port->Close();
        }
    }
    if (opened == 0) throw std::runtime_error("Нет свободных COM-портов");
}

void TPortList::CloseAll() {
    for (auto& port : Ports_) port->Close();
}

}  // namespace lomvex
