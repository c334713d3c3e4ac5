/*
 * Plays tones through ALSA on a worker thread. play() only queues a pitch and length, loop() takes
 * them in order, and tone() synthesises each one and blocks until it has sounded. When tone()
 * fails, the fallback runs on the worker thread, not the caller's. Destruction drops queued tones
 * but waits for the one in progress.
 */
#include "platform/ui_qt/beep.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <vector>

namespace uiqt {

namespace {

// ALSA reports a missing device on stderr by default; a POS terminal
// without speakers is no error.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

constexpr unsigned kRate = 44100;

}  // namespace

// The thread uses the mutex, condition and queue as soon as it starts, so those members must be
// declared before worker_.
Beeper::Beeper(std::function<void()> fallback) : fallback_(std::move(fallback)), worker_([this] { loop(); }) {}

Beeper::~Beeper() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void Beeper::play(int frequency, int ms) {
    {
        std::lock_guard lock(mutex_);
        // A length of zero or less is stored as 0, which the worker skips without calling the
        // fallback.
        queue_.emplace_back(std::clamp(frequency, 37, 32767), std::clamp(ms, 0, 5000));
    }
    wake_.notify_one();
}

void Beeper::loop() {
    for (;;) {
        std::pair<int, int> t;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            t = queue_.front();
            queue_.pop_front();
        }
        // The lock is already released here, so play() never waits for a sounding tone.
        if (t.second > 0 && !tone(t.first, t.second) && fallback_) fallback_();
    }
}

bool Beeper::tone(int frequency, int ms) {
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t* pcm = nullptr;
    // Non-blocking open: a device held by another program must not hang us.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    // Back to blocking mode, so that writes wait for room in the device buffer.
    bool ok = snd_pcm_nonblock(pcm, 0) == 0 &&
              snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1, 100000) == 0;
    if (ok) {
        std::size_t n = static_cast<std::size_t>(kRate) * static_cast<std::size_t>(ms) / 1000;
        std::vector<std::int16_t> samples(n);
        // A 200 ms tone has 8820 samples and a ramp of 220; a 1 ms tone has 44, and the quarter
        // limit cuts its ramp to 11.
        std::size_t ramp = std::min<std::size_t>(n / 4, kRate / 200);  // 5 ms fade against clicks
        for (std::size_t i = 0; i < n; ++i) {
            double gain = 0.3;
            if (ramp && i < ramp) gain *= static_cast<double>(i) / static_cast<double>(ramp);
            if (ramp && n - i < ramp) gain *= static_cast<double>(n - i) / static_cast<double>(ramp);
            samples[i] = static_cast<std::int16_t>(32767 * gain * std::sin(2 * M_PI * frequency * static_cast<double>(i) / kRate));
        }
        const std::int16_t* p = samples.data();
        snd_pcm_uframes_t left = n;
        while (left > 0) {
            snd_pcm_sframes_t w = snd_pcm_writei(pcm, p, left);
            // A successful recovery returns 0, so the pointer stays put and the same samples are
            // written again.
            if (w < 0) w = snd_pcm_recover(pcm, static_cast<int>(w), 1);
            if (w < 0) {
                ok = false;
                break;
            }
            p += w;
            left -= static_cast<snd_pcm_uframes_t>(w);
        }
        // Waits for the buffered samples to play; closing at once would cut the tone short.
        if (ok) snd_pcm_drain(pcm);
    }
    snd_pcm_close(pcm);
    return ok;
}

}  // namespace uiqt
