#include "platform/text/format.h"
