// The jpeg reader of logos and panel icons.
#include "tests/fuzz/picture_check.h"

VORLANTO_FUZZ_TARGET(jpeg) { fuzz::check_picture(picture::DecodeJpeg, input); }
