// The bitmap reader of logos and panel icons.
#include "tests/fuzz/picture_check.h"

VORLANTO_FUZZ_TARGET(bitmap) { fuzz::check_picture(picture::DecodeBitmap, input); }
