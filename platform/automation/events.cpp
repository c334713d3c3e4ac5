/*
 * Carries events from an object to the sinks connected to it. A ConnectionPoint keeps its sinks
 * under cookies; firing on the owner's thread invokes them at once, while firing elsewhere posts
 * the same delivery to the owner's queue. EventSink turns the resulting invoke into a lookup of a
 * handler by number, and EventConnection pairs one advise with one unadvise. The mutexes guard the
 * lists only: sinks and handlers run with them released.
 */
#include "platform/automation/events.h"

#include "platform/automation/pump.h"
#include "platform/registry/registry.h"

#include <algorithm>

namespace automation {

ConnectionPoint::ConnectionPoint(Object& owner, std::vector<EventInfo> events)
    : owner_(owner), events_(std::move(events)) {}

DispId ConnectionPoint::id_of(std::string_view name) const {
    for (const auto& e : events_)
        if (registry::same_name(e.name, name)) return e.id;
    throw Error(hr::DISP_E_UNKNOWNNAME, "Неизвестное событие \"" + std::string(name) + "\"", std::string(name));
}

// Cookies count up from 1. A sink advised twice gets two cookies and receives each event twice
// until one of them is withdrawn.
std::uint32_t ConnectionPoint::advise(ObjectPtr sink) {
    if (!sink) throw Error(hr::E_POINTER, "Не задан приёмник событий");
    std::lock_guard lock(m_);
    std::uint32_t cookie = next_cookie_++;
    sinks_.emplace_back(cookie, std::move(sink));
    return cookie;
}

void ConnectionPoint::unadvise(std::uint32_t cookie) {
    ObjectPtr dropped;   // released outside the lock
    {
        std::lock_guard lock(m_);
        auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s.first == cookie; });
        if (it == sinks_.end()) throw Error(hr::CONNECT_E_NOCONNECTION, "Приёмник событий не подключён");
        dropped = std::move(it->second);
        sinks_.erase(it);
    }
}

bool ConnectionPoint::connected() const {
    std::lock_guard lock(m_);
    return !sinks_.empty();
}

// Works on a copy of the list, so a sink may advise or unadvise while handling the event without
// deadlocking on m_; a sink removed meanwhile still gets this event. A sink that throws ends the
// loop, and those after it are not invoked.
void ConnectionPoint::deliver(DispId id, std::vector<Variant>& args) {
    std::vector<ObjectPtr> sinks;
    {
        std::lock_guard lock(m_);
        for (const auto& s : sinks_) sinks.push_back(s.second);
    }
    for (auto& sink : sinks) {
        std::vector<Variant> copy = args;   // a sink may write into its arguments
        sink->invoke(id, kMethod, copy);
    }
}

bool ConnectionPoint::fire(DispId id, std::vector<Variant> args) {
    if (std::this_thread::get_id() == owner_.owner_thread()) {
        deliver(id, args);
        return true;
    }
    // The task holds the object, so it lives until the event is delivered.
    ObjectPtr keep(&owner_);
    // True here means queued, not handled. The lambda is mutable because deliver takes the
    // captured arguments by non-const reference.
    return post_to_thread(owner_.owner_thread(), [keep, this, id, args = std::move(args)]() mutable {
        deliver(id, args);
    });
}

bool ConnectionPoint::fire(std::string_view name, std::vector<Variant> args) { return fire(id_of(name), std::move(args)); }

EventSink& EventSink::on(DispId id, Handler h) {
    std::lock_guard lock(m_);
    handlers_[id] = std::move(h);
    return *this;
}

EventSink& EventSink::on(Object& source, std::string_view event, Handler h) {
    ConnectionPoint* cp = source.connection_point();
    if (!cp) throw Error(hr::CONNECT_E_CANNOTCONNECT, "Объект не посылает событий");
    DispId id = cp->id_of(event);
    {
        std::lock_guard lock(m_);
        names_[registry::fold_name(event)] = id;
    }
    // The other overload locks m_ itself, and the mutex is not recursive, so the block above must
    // have released it.
    return on(id, std::move(h));
}

DispId EventSink::do_id_of_name(std::string_view name) {
    std::lock_guard lock(m_);
    auto it = names_.find(registry::fold_name(name));
    if (it == names_.end())
        throw Error(hr::DISP_E_UNKNOWNNAME, "Неизвестное имя \"" + std::string(name) + "\"", std::string(name));
    return it->second;
}

Variant EventSink::do_invoke(DispId id, unsigned flags, Args& args) {
    Handler h;
    {
        std::lock_guard lock(m_);
        auto it = handlers_.find(id);
        // Copied so that the handler runs unlocked and may itself call on(), even for its own
        // event.
        if (it != handlers_.end()) h = it->second;
    }
    if (h) h(args);
    return Variant();
}

EventConnection::EventConnection(ObjectPtr source, ObjectPtr sink) {
    if (!source) throw Error(hr::E_POINTER, "Не задан источник событий");
    ConnectionPoint* cp = source->connection_point();
    if (!cp) throw Error(hr::CONNECT_E_CANNOTCONNECT, "Объект не посылает событий");
    // advise comes first because disconnect takes a set source_ as the sign of a live connection
    // with a valid cookie.
    cookie_ = cp->advise(std::move(sink));
    source_ = std::move(source);
}

EventConnection::EventConnection(EventConnection&& o) noexcept
    : source_(std::move(o.source_)), cookie_(std::exchange(o.cookie_, 0)) {}

EventConnection& EventConnection::operator=(EventConnection&& o) noexcept {
    if (this != &o) {
        disconnect();
        source_ = std::move(o.source_);
        cookie_ = std::exchange(o.cookie_, 0);
    }
    return *this;
}

EventConnection::~EventConnection() { disconnect(); }

void EventConnection::disconnect() {
    if (!source_) return;
    try {
        if (ConnectionPoint* cp = source_->connection_point()) cp->unadvise(cookie_);
    } catch (const Error&) {
        // Already gone: nothing to undo.
    }
    source_.reset();
}

}  // namespace automation
