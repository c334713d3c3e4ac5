/*
 * Opens the USB card reader, lets Thread_ bring its reports to the creating thread, and in Deliver
 * decodes each into Tracks_ before raising OnData or OnError.
 */
#include "scanner_driver/untMSR.h"

#include "scanner_driver/HidDev.h"

#include <stdexcept>

namespace lomvex {

TUSBMSR::TUSBMSR() {
    Thread_.OnData = [this](const std::string& r) { Deliver(r); };
    Thread_.OnStopped = [this](const std::string& why) {
        LastError_ = "Считыватель магнитных карт USB перестал отвечать: " + why;
        if (OnStopped) OnStopped(*this);
    };
}

// Stops the thread while Tracks_ and ChosenText_, which are destroyed before Thread_, still exist.
TUSBMSR::~TUSBMSR() { Close(); }

void TUSBMSR::Open() {
    Path_ = FindReaderPath();
    // Closing before the path is checked leaves Opened() false after a failed Open.
    Close();
    if (Path_.empty()) throw std::runtime_error("Считыватель магнитных карт USB не найден");
    std::shared_ptr<hid::Device> device;
    try {
        device = hid::backend().open(Path_);
    } catch (const hid::Error&) {
        throw std::runtime_error("Считыватель магнитных карт USB недоступен: \"" + Path_ +
                                 "\" (устройство не открывается; доступ к нему даёт правило udev)");
    }
    Thread_.Start(std::move(device), kMSRReportLength);
}

void TUSBMSR::Close() { Thread_.Stop(); }

void TUSBMSR::Deliver(const std::string& report) {
    if (!DecodeMSRReport(report, Tracks_)) {
        LastError_ = "Ошибка чтения карты";
        if (OnError) OnError(*this);
        return;
    }
    ChosenText_.clear();
    // The first present track wins: with track 1 blank and track 2 holding 123, the text is 123.
    // With all three blank it stays empty and OnData is still raised.
    for (const auto& t : Tracks_)
        if (t.Present) {
            ChosenText_ = t.Text;
            break;
        }
    if (OnData) OnData(*this);
}

}  // namespace lomvex
