#pragma once
// TPortList: the thirty-two ports of the equipment search, opened together
// with one set of line settings; whatever arrives on any of them is passed
// on unframed, escaped, with the number of its port.

#include "scanner_driver/untComm.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lomvex {

struct TSearchParams {
    std::int32_t Parity = 0;
    std::int32_t BaudRate = 7;
    std::int32_t DataBits = 4;
};

class TPortList {
public:
    TPortList();

    // Every port takes the settings (codes outside the tables: 110 bits per
    // second, 4 data bits, no parity); a port that refuses them keeps its
    // own, the others change, and the first refusal is raised afterwards.
    void SetParams(const TSearchParams& params);
    // Opens every port that can be; "Нет свободных COM-портов" when none can.
    void OpenAll();
    void CloseAll();
    int Count() const { return static_cast<int>(Ports_.size()); }
    TComm& GetItem(int index) { return *Ports_.at(static_cast<std::size_t>(index)); }

    std::string LastData;
    int LastPort = 0;
    std::function<void(TPortList&)> OnData;

private:
    std::array<std::unique_ptr<TComm>, 32> Ports_;
};

}  // namespace lomvex
