#pragma once
// Under LeakSanitizer (the asan preset), what the Firebird client, its ICU
// and iconv, fontconfig and the LibreOffice bridge keep for the life of the
// process is theirs, not ours. Each program's main file says
// VORLANTO_LSAN_SUPPRESSIONS() once; without a sanitizer nothing reads it.
#define VORLANTO_LSAN_SUPPRESSIONS()                                  \
    extern "C" const char* __lsan_default_suppressions();             \
    extern "C" const char* __lsan_default_suppressions() {            \
        return "leak:libfbclient.so\n"                                \
               "leak:libEngine12.so\n"                                \
               "leak:libicuuc.so\n"                                   \
               "leak:libicui18n.so\n"                                 \
               "leak:libfontconfig.so\n"                              \
               "leak:libuno_sal.so\n"                                 \
               "leak:libuno_cppu.so\n"                                \
               "leak:libuno_cppuhelpergcc3.so\n"                      \
               "leak:libgcc3_uno.so\n";                               \
    }
