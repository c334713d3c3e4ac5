#pragma once
// TComm: the driver's serial port, over platform/serial. The port is used
// exclusively (a second open, here or in another program, is refused with
// -3 "Порт недоступен" naming the device node); what the reader thread
// receives is handed to the thread that created the port, where OnRxChar
// tells how many bytes wait and the owner reads them. Writes are serialized
// and bounded by WriteTimeout (-199).
//
// The receive side is bounded twice: the port's reader keeps at most
// ReadBufSize bytes that the owner has not taken (it stops reading until the
// owner catches up), and the owner's pending bytes are what it is told about.

#include "platform/serial/config.h"
#include "platform/serial/port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lomvex {

class TCustomComm {
public:
    using TNotifyEvent = std::function<void(TCustomComm& sender)>;
    using TRxCharEvent = std::function<void(TCustomComm& sender, int count)>;
    using TErrorEvent = std::function<void(TCustomComm& sender, const std::string& error)>;

    TCustomComm();
    virtual ~TCustomComm();
    TCustomComm(const TCustomComm&) = delete;
    TCustomComm& operator=(const TCustomComm&) = delete;

    // Nothing when already open. A port that cannot be opened raises -3
    // "Порт недоступен: \"<device>\" (<why>)" and stays closed; line settings the
    // device cannot carry raise their own error.
    void Open();
    // Open, then both queues discarded: a fresh start for a device's frames.
    void OpenPurged() {
        Open();
        PurgeIn();
        PurgeOut();
    }
    void Close();
    bool Connected() const { return port_.is_open(); }
    void SetConnected(bool value) { value ? Open() : Close(); }

    // -199 "Таймаут записи данных в порт" or "В порт записаны не все данные.".
    int Write(const std::string& bytes);
    // Takes up to count of the bytes that OnRxChar announced.
    std::string Read(int count);
    void PurgeIn();
    void PurgeOut();

    std::int32_t PortNumber() const { return PortNumber_; }
    void SetPortNumber(std::int32_t v) { PortNumber_ = v; }
    int ReadTimeout = 1000;    // ms
    int WriteTimeout = 1000;   // ms
    // The reader keeps at most this many bytes for the owner; next open.
    int ReadBufSize = 4096;
    int WriteBufSize = 2048;

    // Line settings: applied at once while open. A setting the device
    // refuses raises and leaves both the port and the property as they were.
    int BaudRate() const { return config_.baud; }
    void SetBaudRate(int bps);
    int Databits() const { return config_.data_bits; }
    void SetDatabits(int bits);
    serial::Parity Parity() const { return config_.parity; }
    void SetParity(serial::Parity p);
    serial::StopBits Stopbits() const { return config_.stop_bits; }
    void SetStopbits(serial::StopBits s);
    serial::FlowControl FlowControl() const { return config_.flow; }
    void SetFlowControl(serial::FlowControl f);

    // The device behind a port number (COMn through the port map).
    std::string DeviceName() const;

    TRxCharEvent OnRxChar;
    // The reader stopped: the device failed or was unplugged; once per open.
    TErrorEvent OnError;

private:
    void Apply(const serial::Config& next);
    template <class T>
    void Change(T serial::Config::*field, T value) {
        serial::Config next = config_;
        next.*field = value;
        Apply(next);
    }
    void Dispatch();

    struct Shared;
    std::int32_t PortNumber_ = 1;
    serial::Config config_;
    serial::Port port_;
    std::string pending_;   // received, announced, not yet read (owner thread)
    bool errorReported_ = false;
    std::shared_ptr<Shared> shared_;
};

class TComm : public TCustomComm {};

}  // namespace lomvex
