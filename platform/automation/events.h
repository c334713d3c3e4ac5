#pragma once
// Events from an object to its host (the connection-point picture).
//
// The object owns a ConnectionPoint that describes its event interface (names
// and numbers) and returns it from connection_point(). The host connects a
// sink object; the object fires an event by number or name, and every sink
// is invoked with it as a method call of that number. Fired on the thread
// that created the object, the sinks run at once; fired on any other thread,
// the event is queued for the creating thread and the sinks run when that
// thread processes its messages (pump.h).
//
//   auto sink = automation::make_object<automation::EventSink>();
//   sink->on(*control, "DataEvent", [&](automation::Args& a) { handle(a[0].to_int32()); });
//   automation::EventConnection link(control, sink);   // disconnects when destroyed

#include "platform/automation/object.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace automation {

struct EventInfo {
    std::string name;
    DispId id = kDispIdUnknown;
    std::size_t arg_count = 0;
};

class ConnectionPoint {
public:
    ConnectionPoint(Object& owner, std::vector<EventInfo> events);
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    const std::vector<EventInfo>& events() const { return events_; }
    DispId id_of(std::string_view name) const;   // Error DISP_E_UNKNOWNNAME

    std::uint32_t advise(ObjectPtr sink);         // the cookie that unadvise takes
    void unadvise(std::uint32_t cookie);          // Error CONNECT_E_NOCONNECTION
    bool connected() const;

    // Raises the event (see above). On the owner's thread a sink's failure
    // propagates to the caller; a queued event's failure goes to the pump's
    // error handler. False when the owner's thread has ended.
    bool fire(DispId id, std::vector<Variant> args = {});
    bool fire(std::string_view name, std::vector<Variant> args = {});

private:
    void deliver(DispId id, std::vector<Variant>& args);

    Object& owner_;
    std::vector<EventInfo> events_;
    mutable std::mutex m_;
    std::vector<std::pair<std::uint32_t, ObjectPtr>> sinks_;
    std::uint32_t next_cookie_ = 1;
};

// A sink whose handlers are set by event number or by the source's event name.
// Events without a handler are ignored. Any thread may call it.
class EventSink : public Object {
public:
    using Handler = std::function<void(Args&)>;
    EventSink() : Object(Threading::Both) {}

    EventSink& on(DispId id, Handler h);
    EventSink& on(Object& source, std::string_view event, Handler h);

protected:
    DispId do_id_of_name(std::string_view name) override;
    Variant do_invoke(DispId id, unsigned flags, Args& args) override;

private:
    std::mutex m_;
    std::unordered_map<DispId, Handler> handlers_;
    std::unordered_map<std::string, DispId> names_;
};

// A sink connected to a source while this value lives.
class EventConnection {
public:
    EventConnection() = default;
    EventConnection(ObjectPtr source, ObjectPtr sink);   // Error CONNECT_E_CANNOTCONNECT: no events
    EventConnection(EventConnection&& o) noexcept;
    EventConnection& operator=(EventConnection&& o) noexcept;
    ~EventConnection();
    void disconnect();
    bool connected() const { return static_cast<bool>(source_); }

private:
    ObjectPtr source_;
    std::uint32_t cookie_ = 0;
};

}  // namespace automation
