#pragma once
// Timers run on the main thread, on the host's clock. As in the classic
// framework a timer is enabled with an interval of 1000 ms when created,
// and switching Enabled on while it already runs does not restart it; a
// debounce restarts it with Restart() (off, then on).

#include <string>

#include "platform/ui/object.h"

namespace ui {

class Timer : public Object {
public:
    Timer(Object* owner, std::string name);
    ~Timer() override;

    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    int Interval() const { return interval_; }
    // A new interval restarts a running timer; 0 keeps it from firing.
    void Interval(int ms);
    // Stops and starts again: the next tick comes a full interval from now.
    void Restart();

    NotifyEvent OnTimer;

    // When the timer fires next (host clock), or -1 while it does not run.
    std::int64_t due() const { return due_; }

private:
    friend class Application;
    void arm();
    void disarm();
    void fire();
    bool enabled_ = true;
    int interval_ = 1000;
    std::int64_t due_ = -1;
};

}  // namespace ui
