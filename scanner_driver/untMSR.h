#pragma once
// TUSBMSR: the USB magnetic card reader. It finds the reader among the HID
// interfaces, reads its 244-byte reports on a thread of its own and decodes
// each on the creating thread.

#include "scanner_driver/untMSRThread.h"
#include "scanner_driver/untMSRTracks.h"

#include <functional>
#include <memory>
#include <string>

namespace lomvex {

class TUSBMSR {
public:
    using TEvent = std::function<void(TUSBMSR&)>;

    TUSBMSR();
    ~TUSBMSR();
    TUSBMSR(const TUSBMSR&) = delete;
    TUSBMSR& operator=(const TUSBMSR&) = delete;

    // Finds and opens the reader and starts reading; raises (naming the
    // device node) when there is none or it cannot be opened.
    void Open();
    void Close();
    bool Opened() const { return Thread_.Running(); }

    const TMSRTrackData& Track(int i) const { return Tracks_[i]; }
    const std::string& ChosenText() const { return ChosenText_; }
    const std::string& LastError() const { return LastError_; }
    const std::string& DevicePath() const { return Path_; }

    // A decoded card.
    TEvent OnData;
    // A swipe that did not decode ("Ошибка чтения карты").
    TEvent OnError;
    // The reader stopped (unplugged); LastError says why.
    TEvent OnStopped;

    // One report as the thread delivers it.
    void Deliver(const std::string& report);

private:
    std::string Path_;
    TMSRThread Thread_;
    TMSRTrackData Tracks_[3];
    std::string ChosenText_;
    std::string LastError_;
};

}  // namespace lomvex
