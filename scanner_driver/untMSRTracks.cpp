#include "scanner_driver/untMSRTracks.h"

#include <bit>
#include <memory>

namespace lomvex {

void TTrack::Step(int bit, int width, const char* sentinelRest, int sentinelCode, int endCode, char base) {
    const int sentinelBits = static_cast<int>(std::char_traits<char>::length(sentinelRest));
    switch (State_) {
    case 0:
        if (bit) State_ = 1;
        return;
    case 7:
        Code_ = (Code_ << 1) | bit;
        if (++Bits_ < width) return;
        Lrc_ ^= Code_;
        if (Code_ == endCode) {
            State_ = 8;
        } else if (std::popcount(static_cast<unsigned>(Code_)) % 2 == 1) {
            // The data bits came least significant first, the parity bit last.
            int v = 0;
            for (int i = 0; i < width - 1; ++i) v |= ((Code_ >> (width - 1 - i)) & 1) << i;
            Text_ += static_cast<char>(base + v);
        }
        Code_ = 0;
        Bits_ = 0;
        return;
    case 8:
        LrcChar_ = (LrcChar_ << 1) | bit;
        if (++Bits_ < width) return;
        // The parity bit (bit 0) is left out of the comparison.
        State_ = (Lrc_ & 0x7E) == (LrcChar_ & 0x7E) ? 9 : 10;
        return;
    case 9:
    case 10: return;
    default:
        if (State_ >= 1 && State_ <= sentinelBits) {
            if (bit != sentinelRest[State_ - 1] - '0') {
                State_ = 10;
                return;
            }
            if (State_ == sentinelBits) {
                State_ = 7;
                Lrc_ = sentinelCode;
                Code_ = 0;
                Bits_ = 0;
            } else {
                ++State_;
            }
        }
    }
}

namespace {

// Feeds the bytes from the last to the first, each from bit 7 down, then
// eight 0 bits; a blank track (state 0) or a complete one (9) succeeds.
bool DecodeTrack(TTrack& t, std::string_view bytes, TMSRTrackData& out) {
    for (std::size_t i = bytes.size(); i-- > 0;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        for (int k = 7; k >= 0; --k) t.Bit((b >> k) & 1);
    }
    for (int k = 0; k < 8; ++k) t.Bit(0);
    out = {};
    if (t.State() == 0) return true;
    if (t.State() != 9) return false;
    out.Text = t.Text();
    out.Present = true;
    return true;
}

}  // namespace

bool DecodeMSRReport(std::string_view report, TMSRTrackData tracks[3]) {
    for (int i = 0; i < 3; ++i) tracks[i] = {};
    if (report.size() != kMSRReportLength) return false;
    TTrack1 t1;
    TTrack2 t2, t3;
    if (DecodeTrack(t1, report.substr(4, 96), tracks[0]) && DecodeTrack(t2, report.substr(100, 40), tracks[1]) &&
        DecodeTrack(t3, report.substr(140, 104), tracks[2]))
        return true;
    // A swipe that failed gives no tracks at all.
    for (int i = 0; i < 3; ++i) tracks[i] = {};
    return false;
}

}  // namespace lomvex
