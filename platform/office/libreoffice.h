#pragma once
// The one LibreOffice of this process. It starts on the first document
// loaded (soffice with its own profile folder, reached over a local pipe),
// serves every thread until the program ends, and is ended with the
// program, also when the program dies. When LibreOffice is not installed,
// loading throws office::Error with a message saying so.

#include <functional>
#include <string>

#include "platform/office/document.h"

namespace office {

struct LaunchOptions {
    // LibreOffice's program folder (holding soffice.bin); empty: the
    // VORLANTO_LIBREOFFICE environment variable, else /usr/lib/libreoffice/program.
    std::string program_dir;
    // The profile folder of our soffice; empty: VORLANTO_OFFICE_PROFILE,
    // else $XDG_CACHE_HOME/vorlanto/libreoffice (~/.cache/...).
    std::string profile_dir;
    // Without a display (or with VORLANTO_OFFICE_HEADLESS=1) soffice runs
    // headless; with one, documents made visible appear on screen.
    enum class Display { Auto, Headless, Windowed } display = Display::Auto;
    int start_timeout_ms = 120000;
    // The office's user interface language (set in its profile on every
    // start): the program's own. Its default names follow it (sheets
    // "Лист1", the footer "Страница").
    std::string ui_language = "ru";
    // The office's locale setting and the language of its new documents (set
    // in its profile on every start): how numbers and dates show in them.
    std::string document_locale = "ru-RU";
};

// Takes effect at the next start of soffice.
void configure(const LaunchOptions& options);

Office& libreoffice();

// Printers of the program that the office program does not know: for a
// printer's name, the file its next job writes ("" when it is none of
// them). A document set to such a printer prints as a PDF into that file.
void set_file_printers(std::function<std::string(const std::string& name)> next_file);

// Starts soffice now (normally the first load does); throws office::Error.
void start_libreoffice();
bool libreoffice_running();
// Ends soffice: documents this process showed to the user stay open with
// their soffice, hidden ones are closed with it. Done at exit as well.
void stop_libreoffice();

}  // namespace office
