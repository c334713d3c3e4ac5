/*
 * Prints dish labels for the lines of an order, using files named after the dish code in the
 * labels folder, through Excel or OpenOffice. StartLabelsAtClose checks the printer and calls
 * StartLabels, which copies what it needs from the windows into a Snapshot and starts a detached
 * thread. That thread reads the lines over its own database connection, runs PrintLabels and posts
 * the outcome back to the user interface. A counter of running threads under a mutex lets
 * WaitForWorkers wait for them. The folder and the counting mode are kept in Labels.txt.
 */
#include "printing/Labels.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Util_OpenOffice.h"
#include "platform/automation/classes.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "printing/ComOutput.h"
#include "printing/TemplateEngine.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"

namespace printing::labels {
namespace {

namespace fs = std::filesystem;
using automation::ObjectPtr;
using automation::Variant;

// Guards g_running. The threads are detached and cannot be joined, so this counter is what tells
// whether one is still at work.
std::mutex g_mutex;
std::condition_variable g_idle;
int g_running = 0;

// A path that cannot be examined counts as having no file; the error code form of the call reports
// this without throwing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// One label file on Excel: n copies of its first sheet on the printer.
void PrintExcel(const std::string& file, int n, const std::string& printer) {
    ObjectPtr xl = automation::create_object("Excel.Application");
    try {
        // Keeps Excel from stopping on a prompt that nobody would answer.
        xl->put("DisplayAlerts", false);
        xl->get("WorkBooks").to_object()->call("Open", file);
        // With a count of zero or less the file is opened and closed again without printing.
        if (n > 0) {
            xl->put("ActivePrinter", printer);
            ObjectPtr sheet = xl->get("WorkBooks", 1).to_object()->get("WorkSheets", 1).to_object();
            // The two missing arguments are the first and last page, so the whole sheet is
            // printed; the third is the number of copies.
            sheet->call("PrintOut", Variant::missing(), Variant::missing(), n);
        }
    } catch (...) {
        // Without this a failed label would leave an Excel process running.
        xl->call("Quit");
        throw;
    }
    xl->call("Quit");
}

// One label file on OpenOffice, n times, each waited for.
void PrintOpenOffice(OpenOfficeState& oo, const std::string& file, int n, const std::string& printer) {
    if (!oo.OOOpenShablon1(OOFileUrl(file))) throw std::runtime_error(oo.LastError);
    try {
        ObjectPtr window = oo.OODocument->get("CurrentController").to_object()->get("Frame").to_object()->get(
            "ContainerWindow").to_object();
        window->put("Visible", true);
        window->put("Visible", false);
        // The printer of section 5 as it stands, even an empty name: the
        // close starts labels without looking at it.
        oo.OODocument->call("setPrinter", Variant(automation::Array({Variant(oo.OOProperty("Name", printer))})));
        Variant options(automation::Array({Variant(oo.OOPropertyValue("wait", true))}));
        for (int i = 0; i < n; ++i) {
            oo.OODocument->call("print", options);
            // Asks the printer's state every 25 ms until it is no longer busy, so the next copy,
            // or closing the document, does not cut into a running print. If the state has no
            // IsBusy entry, the printer counts as idle.
            for (;;) {
                bool busy = false;
                const Variant state = oo.OODocument->call("getPrinter");
                for (const Variant& p : state.array().items())
                    if (p.to_object()->get("Name").to_string() == "IsBusy") busy = p.to_object()->get("Value").to_bool();
                if (!busy) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        }
    } catch (...) {
        // Closes and disconnects as the normal path does, then passes the error on to PrintLabels,
        // which ends the job with it.
        oo.OOCloseDocument();
        oo.OODisconnect();
        throw;
    }
    oo.OOCloseDocument();
    oo.OODisconnect();
}

void Finish() {
    {
        // The count changes under the mutex, so WaitForWorkers cannot miss the change between
        // testing it and going to sleep.
        std::lock_guard lock(g_mutex);
        --g_running;
    }
    g_idle.notify_all();
}

}  // namespace

// Labels go to the printer of section 5, which must be in mode 0 and have a name.
bool LabelPrinterReady() { return Form_MyPrint->RGS(5).ItemIndex() == 0 && !Form_MyPrint->PS(5).Caption().empty(); }

std::string LabelsPath() { return shell::program_file("Labels.txt"); }

LabelsFile ReadOrCreate() {
    const std::string path = LabelsPath();
    // On first use the file is created with the program folder and mode 0.
    if (!Exists(path)) Write({shell::program_dir(), 0});
    const std::vector<std::string> lines = shell::read_text_lines(path);
    LabelsFile f;
    if (!lines.empty()) f.folder = lines[0];
    // An empty first line stands for the program folder; Write relies on this when that folder's
    // path cannot be stored. A second line that is missing or not a number leaves the default
    // counting mode.
    if (f.folder.empty()) f.folder = shell::program_dir();
    std::int32_t mode = 0;
    if (lines.size() > 1 && text::try_str_to_int32(lines[1], mode)) f.countMode = mode;
    return f;
}

void Write(const LabelsFile& f) {
    // A line of CP1251 text: a folder with a character CP1251 lacks or a line
    // break would not read back. The program folder is then the empty line
    // that reads as it; any other such folder is refused, the file as it was.
    std::string folder = f.folder;
    if (!shell::fits_text_line(folder)) {
        if (folder != shell::program_dir()) throw std::runtime_error(FolderRefusedText(folder));
        folder.clear();
    }
    shell::write_text_lines(LabelsPath(), {folder, std::to_string(f.countMode)});
}

std::string FolderRefusedText(const std::string& folder) {
    return "Папку этикеток «" + text::printable(folder) +
           "» нельзя записать в Labels.txt: в её пути есть перевод строки или знак, которого нет в кодировке CP1251. "
           "Выберите другую папку.";
}

// PrintLabels joins folder and dish code directly, so the slash must be there: "/labels" becomes
// "/labels/", giving "/labels/12.xls" for dish 12. An empty choice stays empty, which ReadOrCreate
// reads as the program folder.
std::string FolderOf(const std::string& chosen) {
    return chosen.empty() || chosen.back() == '/' ? chosen : chosen + "/";
}

// Mode 0 gives one label per line, other modes one per portion. In those, 2.5 gives 2, 3.5 gives
// 4, and 0.3 rounds to 0 but is raised to 1. Zero and negative quantities stay at zero or below in
// both, and nothing is printed for them.
int LabelCount(double kolvo, int countMode) {
    int n = static_cast<int>(std::nearbyint(kolvo));  // halves to the even neighbour
    if (kolvo > 0 && n == 0) n = 1;
    if (countMode == 0 && n > 0) n = 1;
    return n;
}

// Reads the windows, so it runs before the thread starts; the thread then works from this copy.
// The database name and parameters are included so that it can open a connection of its own.
Snapshot TakeSnapshot() {
    const LabelsFile f = ReadOrCreate();
    Snapshot s;
    s.folder = f.folder;
    s.countMode = f.countMode;
    s.openOffice = Form_VariantsPrint->RadioGroup1.ItemIndex() == 2;
    s.printer = Form_MyPrint->PS(5).Caption();
    s.database = Form_Base->MyDB.DatabaseName;
    s.params = Form_Base->MyDB.Params.Lines();
    return s;
}

std::vector<Line> ReadLines(db::Query& q, std::int64_t order) {
    if (q.Active()) q.Close();
    q.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + std::to_string(order) + " ORDER BY KOD"};
    q.Open();
    std::vector<Line> out;
    for (q.First(); !q.Eof(); q.Next())
        out.push_back({q.FieldByName("KOD_BLUDO_MEROV").IsNull() ? 0 : q.FieldByName("KOD_BLUDO_MEROV").AsInt64(),
                       q.FieldByName("KOLVO").AsFloat()});
    q.Close();
    return out;
}

// An empty message in the result means success. The job stops at the first error, and `printed`
// then still lists the labels that came out before it.
Result PrintLabels(const Snapshot& s, const std::vector<Line>& lines) {
    printing::template_engine::UseProgramPrinters();
    Result r;
    OpenOfficeState oo;
    for (const Line& l : lines) {
        const std::string base = s.folder + std::to_string(l.dishCode);
        const std::string xls = base + ".xls", ods = base + ".ods";
        const int n = LabelCount(l.kolvo, s.countMode);
        try {
            if (!s.openOffice) {
                // A dish without a label file is passed over and is not an error.
                if (!Exists(xls)) continue;
                PrintExcel(xls, n, s.printer);
                if (n > 0) r.printed.emplace_back(xls, n);
                continue;
            }
            const bool hasXls = Exists(xls), hasOds = Exists(ods);
            // With both formats present there is no telling which is the right label, so the job
            // ends and asks the user to delete one.
            if (hasXls && hasOds) {
                r.message = "Печать этикеток настроена через OpenOffice, однако в каталоге этикеток присутствуют файлы "
                            "блюда с кодом: " +
                            std::to_string(l.dishCode) +
                            " с двумя форматами, .ods и .xls !!! Удалите один из этих файлов !";
                return r;
            }
            if (!hasXls && !hasOds) continue;
            // Connects anew for each label, because PrintOpenOffice disconnects when it is done.
            if (!oo.OOConnect()) {
                r.message = kNoOpenOfficeText;
                return r;
            }
            PrintOpenOffice(oo, hasXls ? xls : ods, n, s.printer);
            if (n > 0) r.printed.emplace_back(hasXls ? xls : ods, n);
        } catch (const std::exception& e) {
            // A label the office program refused ends the job with its reason.
            r.message = "Ошибка печати этикетки " + (s.openOffice && !Exists(xls) ? ods : xls) + ": " + e.what();
            return r;
        }
    }
    return r;
}

void StartLabels(std::int64_t order) {
    const Snapshot s = TakeSnapshot();
    {
        std::lock_guard lock(g_mutex);
        // Counted before the thread exists, so a WaitForWorkers call right after StartLabels
        // already waits for it.
        ++g_running;
    }
    // The snapshot and the order number are captured by value, as the thread outlives this call.
    std::thread([s, order] {
        Result r;
        try {
            db::Database own(s.database);
            for (const std::string& p : s.params) own.Params.Add(p);
            own.Open();
            db::Transaction tr(own);
            tr.Params = db::ReadOnlyNoWaitParams();
            tr.StartTransaction();
            db::Query q(own, tr);
            const std::vector<Line> lines = ReadLines(q, order);
            // The transaction and the connection end before printing starts, so neither is held
            // while the printer works.
            tr.Commit();
            own.Close();
            r = PrintLabels(s, lines);
        } catch (const std::exception& e) {
            // An exception leaving the thread would end the program, so it becomes the message
            // shown to the user.
            r.message = e.what();
        }
        const bool finished = r.message.empty();
        const std::string message = r.message;
        // Windows are touched only in the posted function, not on this thread. On success it
        // closes the section window, if that is still showing.
        ui::Application::instance().Post([finished, message] {
            if (!finished) ui::ShowMessage(message);
            else if (Form_Section->Showing()) Form_Section->ModalResult(ui::mrCancel);
        });
        // Comes after the post, so once WaitForWorkers returns the outcome is already queued.
        Finish();
    }).detach();
}

// True means the labels were started, not that they were printed; later errors reach the user
// through the posted message.
bool StartLabelsAtClose(std::int64_t order) {
    if (!LabelPrinterReady()) {
        // Without a printer of its own the office program would print the
        // labels wherever it likes.
        try {
            core::writer::RunWriteUnit(Form_Base->TransactionWrite, [] { Form_Main->WriteLog("Этикетки", kNoPrinterAuditText); });
        } catch (const std::exception& e) {
            // A failed log entry is shown but does not change the result: the labels are not
            // started either way.
            ui::ShowMessage(e);
        }
        return false;
    }
    StartLabels(order);
    return true;
}

void Pause(int ms) { printing::com_output::NoticePause(ms); }

void WaitForWorkers() {
    std::unique_lock lock(g_mutex);
    // Returns at once when nothing is running. It waits for the threads, not for their posted
    // messages to be handled.
    g_idle.wait(lock, [] { return g_running == 0; });
}

}  // namespace printing::labels
