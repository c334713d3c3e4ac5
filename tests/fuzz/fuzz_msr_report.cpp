// A USB card reader's report: decoded or refused, never more; a decoded
// track holds only its character set, and a report of another length is
// refused.
#include "scanner_driver/untMSRTracks.h"
#include "tests/fuzz/fuzz_target.h"

VORLANTO_FUZZ_TARGET(msr_report) {
    lomvex::TMSRTrackData tracks[3];
    const bool ok = lomvex::DecodeMSRReport(input, tracks);
    fuzz::expect(!ok || input.size() == lomvex::kMSRReportLength, "a report of the wrong length decoded");
    for (int i = 0; i < 3; ++i) {
        fuzz::expect(ok || (!tracks[i].Present && tracks[i].Text.empty()), "a failed report left a track");
        fuzz::expect(tracks[i].Present || tracks[i].Text.empty(), "a blank track with text");
        const char low = i == 0 ? 0x20 : 0x30, high = i == 0 ? 0x5F : 0x3F;
        for (char c : tracks[i].Text) fuzz::expect(c >= low && c <= high, "a character outside the track's set");
    }
}
