#pragma once
// Decoding the raw bit streams of a magnetic card's tracks (ISO/IEC 7811):
// track 1 in 7-bit characters, tracks 2 and 3 in 5-bit ones, each with its
// start and end sentinel, a parity bit per character and the longitudinal
// redundancy check (LRC) at the end.

#include <cstdint>
#include <string>
#include <string_view>

namespace lomvex {

class TTrack {
public:
    virtual ~TTrack() = default;
    // The next bit of the stream.
    virtual void Bit(int bit) = 0;
    // 0 waiting for the first 1 bit, 1-6 checking the start sentinel, 7
    // reading characters, 8 reading the LRC character, 9 complete, 10 error.
    int State() const { return State_; }
    const std::string& Text() const { return Text_; }

protected:
    // The shared procedure for characters of `width` bits (the parity bit
    // last) with a start sentinel of the given bits after its first 1.
    void Step(int bit, int width, const char* sentinelRest, int sentinelCode, int endCode, char base);

    std::string Text_;
    int State_ = 0;
    int Code_ = 0;
    int Bits_ = 0;
    int Lrc_ = 0;
    int LrcChar_ = 0;
};

class TTrack1 : public TTrack {
public:
    void Bit(int bit) override { Step(bit, 7, "010001", 0x51, 0x7C, 0x20); }
};

class TTrack2 : public TTrack {
public:
    void Bit(int bit) override { Step(bit, 5, "1010", 0x1A, 0x1F, 0x30); }
};

struct TMSRTrackData {
    std::string Text;
    bool Present = false;
};

constexpr std::size_t kMSRReportLength = 244;

// Decodes one report of the USB reader: tracks 1, 2 and 3 from bytes 5-100,
// 101-140 and 141-244. False for a report of another length or a track that
// fails; a blank track is no failure (it is just not present).
bool DecodeMSRReport(std::string_view report, TMSRTrackData tracks[3]);

}  // namespace lomvex
