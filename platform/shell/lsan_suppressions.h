#pragma once
// Under LeakSanitizer (the asan preset), what the Firebird client, its ICU
// and iconv, fontconfig and the LibreOffice bridge keep for the life of the
// process is theirs, not ours; so is what the D-Bus library keeps of Qt's
// look for a session bus on an X display where none runs (a test's own
// screen, a machine without a desktop). Each program's main file says
// VORLANTO_LSAN_SUPPRESSIONS() once; without a sanitizer nothing reads it.
//
// The same place sets one runtime option. GCC 12's sanitizer runtime tracks
// the dynamic TLS blocks that __tls_get_addr hands out and takes a block for
// one with the header glibc 2.19 wrote when its address lies 16 bytes past a
// page start; it then reads the two words before it as the block's bounds.
// Newer glibc writes no such header, and a block at that offset (where it
// lands depends only on the order of allocations, so a test's folder or
// argument length moves it) makes the stop-the-world tracer scan a garbage
// range and die at exit ("Tracer caught signal 11", "LeakSanitizer has
// encountered a fatal error") after a test that passed. Without the tracking
// the leak check still runs over every thread's stack, static TLS and the
// heap; only a pointer held nowhere but in a dynamic TLS block could be
// reported as a leak. An ASAN_OPTIONS or LSAN_OPTIONS given at run time
// still overrides the option.
#define VORLANTO_LSAN_SUPPRESSIONS()                                  \
    extern "C" const char* __lsan_default_suppressions();             \
    extern "C" const char* __lsan_default_suppressions() {            \
        return "leak:libfbclient.so\n"                                \
               "leak:libEngine12.so\n"                                \
               "leak:libicuuc.so\n"                                   \
               "leak:libicui18n.so\n"                                 \
               "leak:libfontconfig.so\n"                              \
               "leak:libdbus-1.so\n"                                  \
               "leak:libuno_sal.so\n"                                 \
               "leak:libuno_cppu.so\n"                                \
               "leak:libuno_cppuhelpergcc3.so\n"                      \
               "leak:libgcc3_uno.so\n";                               \
    }                                                                 \
    extern "C" const char* __lsan_default_options();                  \
    extern "C" const char* __lsan_default_options() {                 \
        return "intercept_tls_get_addr=0";                            \
    }
