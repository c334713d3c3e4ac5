#pragma once
// The tone of Beep(frequency, ms): a sine wave played on the default ALSA
// device by a worker thread, one tone after the other, so a beep never
// stalls the windows. A machine with no sound device stays silent; then
// `fallback` runs (the display's bell, where there is one).

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace uiqt {

class Beeper {
public:
    explicit Beeper(std::function<void()> fallback);
    ~Beeper();
    Beeper(const Beeper&) = delete;
    Beeper& operator=(const Beeper&) = delete;

    // Queues a tone; out-of-range values are clamped (37..32767 Hz, at most 5 s).
    void play(int frequency, int ms);

private:
    void loop();
    bool tone(int frequency, int ms);

    std::function<void()> fallback_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<int, int>> queue_;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace uiqt
