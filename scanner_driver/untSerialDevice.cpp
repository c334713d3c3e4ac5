#include "scanner_driver/untSerialDevice.h"

#include "scanner_driver/untUtils.h"

namespace lomvex {

TSerialDevice::TSerialDevice() : owner_(std::this_thread::get_id()) {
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
    if (code != kStopFlagText) {
        Terminator_ = StopFlagToText(code);
        StopFlagText_ = TextToCharCodes(Terminator_);
    }
    PartialData_.clear();
}

void TSerialDevice::SetStopFlagText(const std::string& text) {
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
    SetStopFlag(other.GetStopFlag());
    SetPortNumber(other.GetPortNumber());
    SetTrackCount(other.GetTrackCount());
    SetStopFlagText(other.GetStopFlagText());
    SetValidTime(other.GetValidTime());
}

}  // namespace lomvex
