/*
 * Turns what scanners, card readers and keyboards send into frames for their logical devices. The
 * base class holds the setting codes and the enabled flag, and opens or closes the transport
 * through the virtual Open and Close. For serial devices a chunk runs from RxChar, which checks
 * the time gap, through ProcessData and TakeFrames to Report and OnData; unfinished bytes wait in
 * PartialData_ for the next chunk. TMSR changes how frames are cut and splits them into tracks,
 * while the USB reader builds its events from tracks that are already decoded.
 */
#include "scanner_driver/untSerialDevice.h"

#include "scanner_driver/untUtils.h"
#include "scanner_driver/untComm.h"
#include "scanner_driver/untError.h"
#include "scanner_driver/untMSR.h"
#include "scanner_driver/untScanerDevice.h"

namespace lomvex {

TSerialDevice::TSerialDevice() : owner_(std::this_thread::get_id()) {
    // The text is derived from the preset's terminator, so flag, text and terminator agree from
    // the start.
    Terminator_ = StopFlagToText(0);
    StopFlagText_ = TextToCharCodes(Terminator_);
}

TSerialDevice::~TSerialDevice() = default;

void TSerialDevice::SetParity(std::int32_t code) { Parity_ = code; }
void TSerialDevice::SetBaudRate(std::int32_t code) { BaudRate_ = code; }
void TSerialDevice::SetDataBits(std::int32_t code) { DataBits_ = code; }
void TSerialDevice::SetStopBits(std::int32_t code) { StopBits_ = code; }
void TSerialDevice::SetPortNumber(std::int32_t number) { PortNumber_ = number; }

void TSerialDevice::SetStopFlag(std::int32_t code) {
    if (!StopFlagCodeValid(code)) code = 0;
    StopFlag_ = code;
    // With the text code the current terminator stays in force until SetStopFlagText supplies
    // another.
    if (code != kStopFlagText) {
        Terminator_ = StopFlagToText(code);
        StopFlagText_ = TextToCharCodes(Terminator_);
    }
    // The bytes gathered so far were waiting for the previous terminator, so they are not carried
    // over.
    PartialData_.clear();
}

void TSerialDevice::SetStopFlagText(const std::string& text) {
    // Parsing goes into a local first because it may raise; the two members then change together
    // or not at all.
    std::string terminator = ParseStopFlagText(text);
    StopFlagText_ = text;
    Terminator_ = std::move(terminator);
}

void TSerialDevice::SetEnabled(bool value) {
    if (value == Enabled_) return;
    if (value) Open();
    else Close();
    Enabled_ = value;
}

void TSerialDevice::WriteData(const std::string&) {}

void TSerialDevice::ProcessData(const std::string&) {}

void TSerialDevice::ReportFrame(const TEventRec& event) {
    if (OnData) OnData(event);
}

void TSerialDevice::Assign(const TSerialDevice& other) {
    SetParity(other.GetParity());
    SetStopBits(other.GetStopBits());
    SetDataBits(other.GetDataBits());
    SetBaudRate(other.GetBaudRate());
    // The flag goes before the text, since a preset code would overwrite a text copied earlier.
    // The enabled state is not copied; the caller carries that over.
    SetStopFlag(other.GetStopFlag());
    SetPortNumber(other.GetPortNumber());
    SetTrackCount(other.GetTrackCount());
    SetStopFlagText(other.GetStopFlagText());
    SetValidTime(other.GetValidTime());
}

}  // namespace lomvex

// --- the serial devices ---------------------------------------------------------------

namespace lomvex {

TCommDevice::TCommDevice() : Comm_(std::make_unique<TComm>()) {
    // The port receives the same default codes the base fields hold, so both sides agree before
    // any setter is called.
    Comm_->SetPortNumber(PortNumber_);
    Comm_->SetBaudRate(BaudRateOfCode(BaudRate_));
    Comm_->SetParity(ParityOfCode(Parity_));
    Comm_->SetDatabits(DataBitsOfCode(DataBits_));
    Comm_->SetStopbits(StopBitsOfCode(StopBits_));
    Comm_->OnRxChar = [this](TCustomComm& sender, int count) { RxChar(sender, count); };
    Comm_->OnError = [this](TCustomComm&, const std::string& message) { ReportError(message); };
}

TCommDevice::~TCommDevice() {
    // The derived part is already gone and Comm_ is destroyed only after this body, so events
    // raised while the port closes must not come back into this object.
    Comm_->OnRxChar = nullptr;
    Comm_->OnError = nullptr;
}

// The port takes the setting first: one it refuses changes nothing here.
void TCommDevice::SetParity(std::int32_t code) {
    Comm_->SetParity(ParityOfCode(code));
    Stored(Parity_, code);
}
void TCommDevice::SetBaudRate(std::int32_t code) {
    Comm_->SetBaudRate(BaudRateOfCode(code));
    Stored(BaudRate_, code);
}
void TCommDevice::SetDataBits(std::int32_t code) {
    Comm_->SetDatabits(DataBitsOfCode(code));
    Stored(DataBits_, code);
}
void TCommDevice::SetStopBits(std::int32_t code) {
    Comm_->SetStopbits(StopBitsOfCode(code));
    Stored(StopBits_, code);
}

void TCommDevice::Stored(std::int32_t& field, std::int32_t code) {
    field = code;
    PartialData_.clear();
}

void TCommDevice::SetPortNumber(std::int32_t number) {
    // An invalid number is ignored without an error and the old port stays in use.
    if (!PortNumberValid(number)) return;
    TSerialDevice::SetPortNumber(number);
    Comm_->SetPortNumber(number);
    // An open device moves to the new port by closing and opening again. Only a failed re-open is
    // swallowed; a close that raises reaches the caller.
    if (Enabled_) {
        SetEnabled(false);
        try {
            SetEnabled(true);
        } catch (const std::exception&) {
            // Left disabled; the new port may be free another time.
        }
    }
    PartialData_.clear();
}

void TCommDevice::Open() {
    Comm_->OpenPurged();
    // Leftovers of an earlier session would otherwise be joined to the first frame of this one.
    // When the open raises, these lines are not reached and SetEnabled leaves the flag off.
    PartialData_.clear();
    skipping_ = false;
}

void TCommDevice::Close() { Comm_->Close(); }

bool TCommDevice::IsOpen() const { return Comm_->Connected(); }

void TCommDevice::WriteData(const std::string& text) {
    if (text.empty()) return;
    if (!IsOpen()) RaiseDriverError(E_DEVICE_NOT_ENABLED);
    Comm_->Write(TextToDeviceBytes(text));
}

void TCommDevice::RxChar(TCustomComm&, int count) {
    if (count <= 0) return;
    const std::string bytes = Comm_->Read(count);
    Received_ += bytes.size();
    const std::int64_t now = GetTickCount();
    // The gap is measured from the previous chunk, not from the start of the frame. With
    // ValidTime_ 1000 and the last chunk at tick 5000, bytes at 6000 still continue the frame,
    // while bytes at 6001 start a new one and also end skipping.
    if (LastRxTick_ + ValidTime_ < now) {
        PartialData_.clear();
        skipping_ = false;
    }
    LastRxTick_ = now;
    ProcessData(bytes);
}

void TCommDevice::ProcessData(const std::string& bytes) {
    std::string_view in = bytes;
    // The rest of an oversized frame is thrown away up to and including the next terminator: with
    // "#" as terminator, the chunk "xy#12" leaves "12". With an empty terminator skipping lasts
    // until a long enough gap or a new Open.
    if (skipping_) {
        std::size_t t = Terminator_.empty() ? std::string_view::npos : in.find(Terminator_);
        if (t == std::string_view::npos) return;
        in.remove_prefix(t + Terminator_.size());
        skipping_ = false;
    }
    PartialData_.append(in);
    TakeFrames();
    // Checked after the frames are cut, so a large chunk full of finished frames passes and only
    // the remainder counts: 65536 bytes are kept, 65537 are dropped. Setting skipping_ keeps the
    // following chunks from filling the buffer and reporting again.
    if (PartialData_.size() > kMaxPartialData) {
        PartialData_.clear();
        PartialData_.shrink_to_fit();
        skipping_ = true;
        ReportError("\"COM" + std::to_string(PortNumber_) + "\": данные без терминатора длиннее " +
                    std::to_string(kMaxPartialData) + " байт отброшены");
    }
}

void TCommDevice::TakeFrames() {
    if (Terminator_.empty()) return;   // an empty terminator never matches
    std::size_t t;
    while ((t = PartialData_.find(Terminator_)) != std::string::npos) {
        std::string frame = PartialData_.substr(0, t);
        // The frame leaves the buffer before it is reported, so a handler that changes a setting
        // meets consistent state. With "#" as terminator, "12#34#5" reports "12" and "34" and
        // keeps "5"; two terminators in a row report an empty frame.
        PartialData_.erase(0, t + Terminator_.size());
        Report(frame);
    }
}

TEventRec TCommDevice::SerialFrame(const std::string& frame) const {
    TEventRec e;
    e.Port = "COM" + std::to_string(PortNumber_);
    e.ScanData = EscapeControlChars(frame);
    return e;
}

void TCommDevice::Report(const std::string& frame) { ReportFrame(SerialFrame(frame)); }

void TMSR::TakeFrames() {
    if (Terminator_.empty()) return;
    std::size_t pos = 0;
    // The count starts over at each call because unfinished tracks stay in PartialData_ with their
    // terminators. With TrackCount_ 3 and "#", "a#b#" waits, and a following "c#" gives the frame
    // "a#b#c". A count of 1 or less ends a frame at each terminator.
    int counter = 0;
    std::size_t t;
    while ((t = PartialData_.find(Terminator_, pos)) != std::string::npos) {
        ++counter;
        if (counter < TrackCount_) {
            pos = t + Terminator_.size();
            continue;
        }
        std::string frame = PartialData_.substr(0, t);
        PartialData_.erase(0, t + Terminator_.size());
        counter = 0;
        pos = 0;
        Report(frame);
    }
}

namespace {

// The text of part between its first ";" and its first "?"; the text before
// the "?" when it has no ";"; empty without a "?" or with the ";" after it.
std::string TrackBetween(const std::string& part) {
    std::size_t q = part.find('?');
    if (q == std::string::npos) return {};
    std::size_t sc = part.find(';');
    if (sc == std::string::npos) return part.substr(0, q);
    if (sc > q) return {};
    // For "x;12?" the marks are at 1 and 4, giving two characters from position 2: "12". Anything
    // before the ";" is left out, such as a terminator kept between two tracks.
    return part.substr(sc + 1, q - sc - 1);
}

}  // namespace

// Cuts the frame after its first "?" and takes tracks 2 and 3 from the rest. "%A?;B?;C?" splits
// into "%A?" and ";B?;C?", giving "A", "B" and "C". Without a "?" the whole frame is the first
// part and track 2 is empty.
void SplitTracks(const std::string& d, std::string& track1, std::string& track2, std::string& track3) {
    const std::size_t q = d.find('?');
    const std::string s = q == std::string::npos ? d : d.substr(0, q + 1);
    const std::string r = d.substr(s.size());
    track1.clear();
    track2 = TrackBetween(r);
    const std::size_t rq = r.find('?');
    track3 = rq == std::string::npos ? std::string() : TrackBetween(r.substr(rq + 1));
    // S without its first character and its end sentinel.
    const std::size_t sq = s.find('?');
    const std::size_t end = sq == std::string::npos ? s.size() : sq;
    // The guard covers parts such as "?" or "%?", where nothing lies between the marks and end - 1
    // could wrap around.
    const std::string inner = end > 1 ? s.substr(1, end - 1) : std::string();
    // A first part that opens with ";" belongs to track 3 and replaces what was found there: ";X?"
    // gives only track 3, "X".
    if (!s.empty() && s[0] == ';') track3 = inner;
    else track1 = inner;
}

void TMSR::Report(const std::string& frame) {
    TEventRec e = SerialFrame(frame);
    // The split works on the escaped text, so the tracks carry escaped control characters just as
    // ScanData does.
    SplitTracks(e.ScanData, e.Track1, e.Track2, e.Track3);
    ReportFrame(e);
}

// --- the USB reader -------------------------------------------------------------------

TUSBReader::TUSBReader() = default;

TUSBReader::~TUSBReader() {
    if (Reader_) {
        Reader_->OnData = nullptr;
        Reader_->OnStopped = nullptr;
    }
}

// The reader is made on first use and its handlers are attached at the same time, so constructing
// a TUSBReader does not create one. IsOpen tests the pointer itself and does not create it either.
TUSBMSR& TUSBReader::Reader() {
    if (!Reader_) {
        Reader_ = std::make_unique<TUSBMSR>();
        Reader_->OnData = [this](TUSBMSR& r) {
            TEventRec e;
            e.Port = "USB";
            e.ScanData = r.ChosenText();
            e.Track1 = r.Track(0).Text;
            e.Track2 = r.Track(1).Text;
            e.Track3 = r.Track(2).Text;
            ReportFrame(e);
        };
        // Bad swipes leave no trace; a reader that is gone is told once.
        Reader_->OnStopped = [this](TUSBMSR& r) { ReportError(r.LastError()); };
    }
    return *Reader_;
}

void TUSBReader::Open() { Reader().Open(); }
void TUSBReader::Close() { Reader().Close(); }
bool TUSBReader::IsOpen() const { return Reader_ && Reader_->Opened(); }

// Fills the built-in slots rather than the registered ones, so a class registered by a host wins
// even if it came first. Objects made before this call stay as they are until they are recreated.
void InstallDeviceClasses() {
    SetBuiltInDeviceClass(DT_BARCODE_SCANER, [] { return std::make_unique<TBarCodeScaner>(); });
    SetBuiltInDeviceClass(DT_MSR, [] { return std::make_unique<TMSR>(); });
    SetBuiltInDeviceClass(DT_KEYBOARD, [] { return std::make_unique<TKeyBoard>(); });
    SetBuiltInDeviceClass(DT_USB_READER, [] { return std::make_unique<TUSBReader>(); });
}

}  // namespace lomvex
