/*
 * Keeps the application's schedule in step with a timer's enabled flag and interval. Arming books
 * a tick one interval ahead on the application's clock; disarming cancels it. The destructor
 * disarms, so the application is not left holding a destroyed timer.
 */
#include "platform/ui/timer.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"

namespace ui {

Timer::Timer(Object* owner, std::string name) : Object(owner, std::move(name)) { arm(); }

Timer::~Timer() { disarm(); }

void Timer::Enabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    if (v)
        arm();
    else
        disarm();
}

void Timer::Interval(int ms) {
    if (!assign(interval_, ms, Prop::Interval)) return;
    if (enabled_) {
        // With an interval of 0 or less, arm() returns early and the timer stays idle though
        // enabled.
        disarm();
        arm();
    }
}

void Timer::Restart() {
    // Enabled(true) alone would return early on a running timer.
    Enabled(false);
    Enabled(true);
}

void Timer::arm() {
    if (!enabled_ || interval_ <= 0) return;
    Application* a = Application::current();
    if (!a) return;  // a timer made outside a running application stays idle
    if (!a->isMainThread()) throw InvalidOperation("таймер '" + Name() + "' использован вне главного потока");
    a->schedule(this, a->clockMs() + interval_);
}

void Timer::disarm() {
    if (Application* a = Application::current()) a->cancel(this);
    due_ = -1;
}

void Timer::fire() {
    if (OnTimer) OnTimer(*this);
}

}  // namespace ui
