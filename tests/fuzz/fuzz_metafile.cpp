// The metafile reader of logos. Every input is drawn by libwmf in the player
// process, up to the largest picture of the budget: the short run takes
// fewer inputs than the others to stay short.
#include "tests/fuzz/picture_check.h"

VORLANTO_FUZZ_TARGET_RUNS(metafile, 25000) { fuzz::check_picture(picture::DecodeMetafile, input); }
