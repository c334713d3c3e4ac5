/*
 * Opens a numbered COM port through platform/serial and hands what it receives to the thread that
 * constructed the object. The reader's callback only posts a Dispatch to that owner thread;
 * Dispatch moves bytes into pending_ and calls OnRxChar, and Read takes them out, posting another
 * Dispatch when pending_ runs empty while the port still holds bytes. Line settings go through
 * Apply, which reaches the port only while it is open.
 */
#include "scanner_driver/untComm.h"

#include "platform/automation/pump.h"
#include "scanner_driver/untError.h"

#include <stdexcept>
#include <thread>

namespace lomvex {

namespace {

std::string ComName(std::int32_t number) { return "COM" + std::to_string(number); }

// Linux has no separate line for "binary mode alone": without flow control
// (or with the software one) DTR and RTS are held low, as the port's
// default state asks.
serial::Config WithLines(serial::Config cfg) {
    if (cfg.flow == serial::FlowControl::None || cfg.flow == serial::FlowControl::XonXoff) {
        cfg.dtr = false;
        cfg.rts = false;
    }
    return cfg;
}

std::string Reason(const serial::Error& e) {
    switch (e.kind()) {
    case serial::ErrorKind::NotFound: return "нет такого устройства";
    case serial::ErrorKind::AccessDenied: return "нет прав доступа: пользователь должен быть в группе \"dialout\"";
    case serial::ErrorKind::Busy: return "порт занят";
    case serial::ErrorKind::NotSerial: return "это не последовательный порт";
    case serial::ErrorKind::BadName:
    case serial::ErrorKind::BadMap: return "неверное назначение порта, см. переменные \"VORLANTO_SERIAL_MAP\" и \"VORLANTO_COMn\"";
    default: return "ошибка ввода-вывода";
    }
}

// Settings a device cannot carry are the system's refusal, not a busy port.
[[noreturn]] void RaiseSettingsError(const std::string& device, const serial::Config& cfg) {
    throw std::runtime_error("Порт \"" + device + "\" не поддерживает настройки " + serial::describe(cfg));
}

}  // namespace

// Posted calls hold this by weak pointer instead of the port object itself, so a call that runs
// after the destructor finds nothing to dispatch to.
struct TCustomComm::Shared {
    TCustomComm* comm = nullptr;   // the owner thread's; null once the port is gone
    std::thread::id owner;
};

TCustomComm::TCustomComm() : shared_(std::make_shared<Shared>()) {
    shared_->comm = this;
    shared_->owner = std::this_thread::get_id();
    automation::attach_thread();
}

TCustomComm::~TCustomComm() {
    shared_->comm = nullptr;
    Close();
}

std::string TCustomComm::DeviceName() const {
    try {
        return serial::PortMap::from_environment().device(ComName(PortNumber_));
    } catch (const serial::Error&) {
        return ComName(PortNumber_);
    }
}

void TCustomComm::Open() {
    if (Connected()) return;
    const std::string name = ComName(PortNumber_);
    std::string device = name;
    try {
        // Read at every open, so that a changed assignment needs no restart.
        const serial::PortMap map = serial::PortMap::from_environment();
        device = map.device(name);
        // Zero or a negative size becomes 1, since a cast of -1 to size_t would give a huge limit.
        port_.set_receive_limit(ReadBufSize > 0 ? static_cast<std::size_t>(ReadBufSize) : 1);
        port_.open(name, WithLines(config_), map);
    } catch (const serial::Error& e) {
        // These two kinds raise a plain runtime_error, so a handler for EDriverError does not
        // catch them; the other kinds give -3.
        if (e.kind() == serial::ErrorKind::Unsupported || e.kind() == serial::ErrorKind::Refused)
            RaiseSettingsError(device, config_);
        RaiseDriverError(E_PORT_UNAVAILABLE,
                         ResultMessage(E_PORT_UNAVAILABLE) + ": \"" + device + "\" (" + Reason(e) + ")");
    }
    pending_.clear();
    errorReported_ = false;
    std::weak_ptr<Shared> weak = shared_;
    const std::thread::id owner = shared_->owner;
    try {
        port_.start_reader([weak, owner] {
            // The reader only posts; the owner takes the bytes on its thread.
            automation::post_to_thread(owner, [weak] {
                if (auto s = weak.lock(); s && s->comm) s->comm->Dispatch();
            });
        });
    } catch (...) {
        // Without a reader the port would be open but silent, so a failed start closes it before
        // the exception goes on.
        port_.close();
        throw;
    }
}

void TCustomComm::Close() {
    port_.close();
    pending_.clear();
}

void TCustomComm::Dispatch() {
    if (!Connected()) return;
    const std::size_t limit = ReadBufSize > 0 ? static_cast<std::size_t>(ReadBufSize) : 1;
    // At the limit nothing more is taken, which leaves the bytes with the reader and makes it
    // pause. The limit is tested before the take, so pending_ may pass it: 4095 waiting bytes and
    // 4096 taken make 8191.
    if (pending_.size() < limit) pending_ += port_.take_received();
    // The count covers everything unread, not just the new bytes: 10 left over and 5 taken give
    // 15.
    if (!pending_.empty() && OnRxChar) OnRxChar(*this, static_cast<int>(pending_.size()));
    if (!Connected()) return;   // the handler may close the port
    // Looked at only when nothing is pending, so bytes received before the failure are offered
    // first.
    if (!errorReported_ && pending_.empty()) {
        std::string error = port_.reader_error();
        if (!error.empty()) {
            errorReported_ = true;
            if (OnError) OnError(*this, "Порт \"" + port_.device() + "\" перестал отвечать");
        }
    }
}

std::string TCustomComm::Read(int count) {
    if (count <= 0) return {};
    // With ABCDE pending, Read(3) gives ABC and a following Read(10) gives DE.
    std::string out = pending_.substr(0, static_cast<std::size_t>(count));
    pending_.erase(0, out.size());
    // What the reader kept back while the owner was behind comes next.
    if (Connected() && pending_.empty() && port_.bytes_queued() > 0) {
        std::weak_ptr<Shared> weak = shared_;
        automation::post_to_thread(shared_->owner, [weak] {
            if (auto s = weak.lock(); s && s->comm) s->comm->Dispatch();
        });
    }
    return out;
}

int TCustomComm::Write(const std::string& bytes) {
    serial::SendResult r = port_.send(bytes, std::chrono::milliseconds(WriteTimeout > 0 ? WriteTimeout : 0));
    // The result is the full length or an exception; a partial count is never returned.
    if (r.complete()) return static_cast<int>(bytes.size());
    if (r.status == serial::SendResult::Status::TimedOut) RaiseDriverError(E_PORT_WRITE);
    RaiseDriverError(E_PORT_WRITE, kShortWriteMessage);
}

void TCustomComm::PurgeIn() {
    if (!Connected()) return;
    port_.purge_input();
    pending_.clear();
}

void TCustomComm::PurgeOut() { port_.purge_output(); }

void TCustomComm::Apply(const serial::Config& next) {
    // While the port is closed the values are merely stored, and a refusal shows at the next Open.
    if (Connected()) {
        try {
            port_.configure(WithLines(next));
        } catch (const serial::Error&) {
            RaiseSettingsError(port_.device(), next);
        }
    }
    config_ = next;
}

// Each setter configures an open port by itself, so changing 9600 8N1 to 19200 7N1 passes through
// 19200 8N1, which the device must accept too.
void TCustomComm::SetBaudRate(int bps) { Change(&serial::Config::baud, bps); }
void TCustomComm::SetDatabits(int bits) { Change(&serial::Config::data_bits, bits); }
void TCustomComm::SetParity(serial::Parity p) { Change(&serial::Config::parity, p); }
void TCustomComm::SetStopbits(serial::StopBits s) { Change(&serial::Config::stop_bits, s); }
void TCustomComm::SetFlowControl(serial::FlowControl f) { Change(&serial::Config::flow, f); }

}  // namespace lomvex
