// The program entry.

#include "app/Program.h"
#include "platform/shell/lsan_suppressions.h"

// Stands at file scope, outside main, for LeakSanitizer's suppressions.
VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) { return app::RunVorlanto(argc, argv); }
