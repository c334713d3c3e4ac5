#pragma once
// Dish labels: for every line of an order, the label workbook of its dish
// (named by the dish's costing code) printed on the printer of kitchen
// section 5, by a worker thread of its own (labels are never queued).
// Labels.txt beside the program holds the label folder and the count mode.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/db.h"

namespace printing::labels {

inline constexpr const char* kNoLabelPrinterText =
    "Для печати этикеток вам необходимо сделать доступной печать для секции №5, и настроить для неё нужный "
    "принтер. Это делается в окне \"Настройки\", кнопка \"Настройка кассы и печати секций\"";
inline constexpr const char* kNoOpenOfficeText = "Проверте установлен ли у Вас OpenOffice верссии не ниже 3.2 !";
inline constexpr const char* kNoPrinterAuditText =
    "Автоматическая печать этикеток пропущена: для секции №5 не настроен принтер";

// Section 5 is a printer of its own with a name.
bool LabelPrinterReady();

// Labels.txt: line 1 the label folder (ending in "/"), line 2 the count mode.
// An empty line 1 is the program folder: it stands there for a program
// folder that would not read back from a line of CP1251 text (a character
// CP1251 lacks, a line break). Another such folder is refused
// (FolderRefusedText).
struct LabelsFile {
    std::string folder;
    int countMode = 0;  // 0 one label per order line, 1 one per portion
};
std::string LabelsPath();
// Reads the file, writing it with its defaults (the program folder, 0) when
// missing. A count mode that is no number reads as 0.
LabelsFile ReadOrCreate();
void Write(const LabelsFile& f);
std::string FolderRefusedText(const std::string& folder);
// A chosen folder gets its "/" (a folder that has it keeps it).
std::string FolderOf(const std::string& chosen);

// How many labels an order line prints.
int LabelCount(double kolvo, int countMode);

// What a label job needs, taken on the main thread when it starts.
struct Snapshot {
    std::string folder;
    int countMode = 0;
    bool openOffice = false;  // the report variant 2; Excel otherwise
    std::string printer;      // section 5's printer
    std::string database;     // the worker's own connection
    std::vector<std::string> params;
};
Snapshot TakeSnapshot();

struct Line {
    std::int64_t dishCode = 0;
    double kolvo = 0;
};

// The job's outcome: the message that ended it early ("" when it ran to
// the end), and each label file printed with its count, for the log.
struct Result {
    std::string message;
    std::vector<std::pair<std::string, int>> printed;
};

// Prints the labels of the lines with the snapshot's office program.
Result PrintLabels(const Snapshot& s, const std::vector<Line>& lines);
// The order's lines through the given query ("... ORDER BY KOD").
std::vector<Line> ReadLines(db::Query& q, std::int64_t order);

// Starts the label worker for the order: its own connection, its own office
// objects; its messages and the closing of the kitchen dialog go through
// the main thread.
void StartLabels(std::int64_t order);
// The order close: labels only where section 5 has a printer; otherwise an
// audit line says they were skipped. True when the worker was started.
bool StartLabelsAtClose(std::int64_t order);
// The starter's short wait on the main thread (the self-closing notice).
void Pause(int ms);
// Waits until every label worker started so far has ended (tests, exit).
void WaitForWorkers();

}  // namespace printing::labels
