// The audit-log sheet of the main window: the lines of MY_LOG under a filter
// of dates, time of day, user and a case-sensitive text search, in one of
// three orders; deletion of the lines the filter describes; and the printout
// to Excel, to OpenOffice or directly on the printer.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/FieldInput.h"
#include "core/FormLookup.h"
#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/SheetText.h"
#include "core/Unit_Base.h"
#include "core/Unit_Gauge.h"
#include "core/Unit_Main.h"
#include "core/Unit_Period.h"
#include "core/Unit_Sort.h"
#include "core/Unit_Sutki.h"
#include "core/Unit_User.h"
#include "core/Unit_Util.h"
#include "platform/automation/classes.h"
#include "platform/print/printer.h"
#include "platform/text/format.h"
#include "printing/Unit_PrintParam.h"
#include "printing/Unit_VariantsPrint.h"

namespace {

using automation::ObjectPtr;
using automation::Variant;

// Turns the filter fields of the main window into one query on MY_LOG and feeds its rows to both
// grids and the three printouts. The filter buttons store their choice in LogDateStart,
// LogDateEnd, LogTimeStart, LogTimeEnd or LogUserKod and then call OpenLog, which builds the SQL
// anew from the current state. BuildFilter serves both the reading and the deletion, so the two
// agree on conditions and label. The printouts do not query again: they walk the rows that the
// last OpenLog left in Q_Protokol, with its text search and order.
const char* const kOpenOfficeMissingText = "Проверте установлен ли у Вас OpenOffice верссии не ниже 3.2 !";

ObjectPtr Obj(const Variant& v) { return v.to_object(); }

// The conditions of the period, time and user filter and the label that
// describes them. The text search is added by the log query alone.
struct LogFilter {
    std::vector<std::string> conditions;  // the first begins with WHERE, the others with AND
    std::string label;
    // Record which parameters the conditions contain, so that bind names only parameters present
    // in the SQL.
    bool period = false, time = false;

    // A period and user 7 give "WHERE DATE_L >= :DS AND DATE_L <= :DE" and then "AND K_LOGIN = 7".
    // The parts need no brackets as long as each condition uses nothing but AND inside.
    void add(const std::string& condition) {
        conditions.push_back((conditions.empty() ? "WHERE " : "AND ") + condition);
    }
    // Call it once the conditions are in the query's SQL. The values are read from the form here,
    // not kept in the filter, so the form's dates and times must not change between BuildFilter
    // and this call.
    void bind(const TForm_Main& m, db::Query& q) const {
        if (period) {
            q.ParamByName("DS").AsDateTime(m.LogDateStart);
            q.ParamByName("DE").AsDateTime(m.LogDateEnd);
        }
        if (time) {
            q.ParamByName("TS").AsDateTime(m.LogTimeStart);
            q.ParamByName("TE").AsDateTime(m.LogTimeEnd);
        }
    }
};

// Looks up the user's name on QRead1 and closes whatever was open there, so a caller must not be
// reading from that query.
LogFilter BuildFilter(const TForm_Main& m) {
    LogFilter f;
    // A start date of zero stands for all dates, and the end date is then not looked at. Both ends
    // of a period belong to it.
    if (m.LogDateStart.days > 0) {
        f.period = true;
        f.label = "Период с: " + text::format_datetime("dd.mm.yyyy", m.LogDateStart) + " по " +
                  text::format_datetime("dd.mm.yyyy", m.LogDateEnd) + "; ";
        f.add("DATE_L >= :DS AND DATE_L <= :DE");
    } else {
        f.label = "Все даты; ";
    }
    // -1 is "any time"; 00:00:00 is 0 and counts as no time filter as well.
    if (m.LogTimeStart.days > 0) {
        f.time = true;
        f.label += "Время с: " + text::format_datetime("hh.nn.ss", m.LogTimeStart) + " по " +
                   text::format_datetime("hh.nn.ss", m.LogTimeEnd) + "; ";
        // The time of day is tested apart from the date: 09:00 to 12:00 over three days selects
        // the three mornings, not one unbroken span.
        f.add("TIME_L >= :TS AND TIME_L <= :TE");
    } else {
        f.label += "В любое время; ";
    }
    if (m.LogUserKod > 0) {
        db::Query& q = Form_Base->QRead1;
        q.Close();
        q.SQL = {"SELECT * FROM PERSON WHERE KOD = " + std::to_string(m.LogUserKod)};
        q.Open();
        // A user no longer in PERSON gives an empty name in the label, while the condition on the
        // key still applies.
        const std::string fio = q.IsEmpty() ? std::string() : q.FieldByName("FIO").AsString();
        q.Close();
        f.label += "Пользователь " + fio + ".";
        // The key is a number written straight into the SQL, so this condition needs no parameter
        // and no flag for bind.
        f.add("K_LOGIN = " + std::to_string(m.LogUserKod));
    } else {
        f.label += "Данные всех пользователей.";
    }
    return f;
}

// The search pattern's length: a text as long as a log line, and its two "%".
int SearchPatternLength() {
    // With no positive length for the column, 250 is assumed and the pattern may have 252
    // characters.
    const int column = core::forms::ColumnLength("MY_LOG", "TEXT");
    return (column > 0 ? column : 250) + 2;
}

// The colour goes with the enabled state, so both grids look as usable as they are.
void SetLogGrids(TForm_Main& m, bool enabled) {
    for (ui::DataGrid* g : {&m.JvDBGrid3, &m.JvDBGrid4}) {
        g->Enabled(enabled);
        g->Color(enabled ? ui::clWindow : ui::clBtnFace);
    }
}

// The grids greyed while the log is read again, and back whatever the read
// ends in: a read that failed leaves the last lines to work with.
struct GridsGreyed {
    TForm_Main& m;
    explicit GridsGreyed(TForm_Main& form) : m(form) { SetLogGrids(m, false); }
    // Enables the grids whatever their state was before. A second guard inside the first would
    // therefore bring them back too early.
    ~GridsGreyed() { SetLogGrids(m, true); }
    // A copy would run the destructor twice and enable the grids while the first guard still
    // stands.
    GridsGreyed(const GridsGreyed&) = delete;
    GridsGreyed& operator=(const GridsGreyed&) = delete;
};

// What a printed log line shows: the grids' texts of the row.
struct LogLine {
    std::string date, time, person, area, text;
};

std::string CellText(const ui::DataGrid& grid, int row, const char* field) {
    // The cast is there because the grid arrives as const, and the column is only looked up here.
    // Passing on its display format makes the printed text follow the grid; a field without a
    // column gets an empty format.
    const ui::GridColumn* column = const_cast<ui::DataGrid&>(grid).Columns().ByField(field);
    return Form_Base->DS_Protokol.displayText(row, field, column ? column->DisplayFormat() : std::string());
}

// The values follow the order of LogLine's members, all of them strings: reordering the members
// would swap printed columns without a compile error. The text comes from the second grid, the
// other four from the first.
LogLine LineAt(const TForm_Main& m, int row) {
    return {CellText(m.JvDBGrid3, row, "DATE_L"), CellText(m.JvDBGrid3, row, "TIME_L"),
            CellText(m.JvDBGrid3, row, "NAME_PERSON"), CellText(m.JvDBGrid3, row, "ARM"),
            CellText(m.JvDBGrid4, row, "TEXT")};
}

// The progress frame of the three printouts: `write(line, row)` for each log
// line, row counting from 2.
void ForEachLogLine(const TForm_Main& m, const std::function<void(const LogLine&, int)>& write) {
    db::Query& log = Form_Base->Q_Protokol;
    // A closed query counts as zero lines, so write is never called and only the headings get
    // printed.
    const int count = log.Active() ? log.RecordCount() : 0;
    ui::Gauge& gauge = Form_Gauge->Gauge1;
    gauge.MaxValue(count);
    gauge.Progress(0);
    Form_Gauge->Show();
    // Row 1 belongs to the headings. Three log lines get rows 2, 3 and 4, and the gauge shows 1, 2
    // and 3 of 3.
    int row = 2;
    for (int i = 0; i < count; ++i) {
        gauge.Progress(row - 1);
        write(LineAt(m, i), row);
        ++row;
    }
    gauge.Progress(0);
    Form_Gauge->Hide();
    // The query is put on its first line after a printout; the count also keeps this call away
    // from a closed query.
    if (count > 0) log.First();
}

// The last row used by ForEachLogLine, for framing the table: 10 log lines end in row 11, and an
// empty log leaves row 1 with the headings.
int LastRow() {
    db::Query& log = Form_Base->Q_Protokol;
    return 1 + (log.Active() ? log.RecordCount() : 0);
}

void PrintToOpenOffice(const TForm_Main& m) {
    TForm_Util& util = *Form_Util;
    // A new spreadsheet is asked for only after the connection succeeds, and OOSheet1 is read only
    // after both steps.
    if (!util.OOConnect() || !util.OONewSpreadsheet()) {
        ui::ShowMessage(kOpenOfficeMissingText);
        return;
    }
    ObjectPtr sheet = util.OOSheet1;
    ObjectPtr columns = Obj(sheet->call("getColumns"));
    const int widths[] = {2200, 1600, 3000, 3000, 8500};  // hundredths of a millimetre
    for (int c = 0; c < 5; ++c) Obj(columns->call("getByIndex", c))->put("Width", widths[c]);
    const char* heads[] = {"Дата", "Время", "Фио", "Окно программы", "Действия"};
    // getCellByPosition takes the column first and counts both from zero, so row 0 is the heading
    // row.
    for (int c = 0; c < 5; ++c) Obj(sheet->call("getCellByPosition", c, 0))->call("setString", heads[c]);
    Obj(sheet->call("getCellRangeByName", "E1:E10000"))->put("IsTextWrapped", true);

    ForEachLogLine(m, [&](const LogLine& l, int row) {
        const std::string* cells[] = {&l.date, &l.time, &l.person, &l.area, &l.text};
        // The row counts from 1 as in a spreadsheet, the call from 0: log row 2 goes to index 1.
        // setString stores the text as it stands, so a text beginning with "=" does not become a
        // formula.
        for (int c = 0; c < 5; ++c) Obj(sheet->call("getCellByPosition", c, row - 1))->call("setString", *cells[c]);
    });

    // This range is named in spreadsheet notation, where rows count from 1, so LastRow is used
    // without a shift.
    util.OOGridAll(sheet, "A1:E" + std::to_string(LastRow()));
    Obj(Obj(Obj(util.OODocument->get("CurrentController"))->get("Frame"))->get("ContainerWindow"))
        ->put("Visible", true);
    util.OODisconnect();
}

void PrintToExcel(const TForm_Main& m) {
    ObjectPtr xl = automation::create_object("Excel.Application");
    // Excel is not to stop on its own questions while the sheet is being filled.
    xl->put("DisplayAlerts", false);
    Obj(xl->get("Workbooks"))->call("Add");
    // Excel's collections count from 1. The instance has just been created, so the added workbook
    // is taken as its first.
    ObjectPtr sheet = Obj(Obj(xl->get("Workbooks", 1))->get("Worksheets", 1));
    sheet->put("Name", "Протокол");
    const std::pair<const char*, int> widths[] = {{"A:A", 11}, {"B:B", 8}, {"C:C", 16}, {"D:D", 16}, {"E:E", 55}};
    for (const auto& [column, width] : widths) Obj(sheet->get("Columns", column))->put("ColumnWidth", width);
    Obj(sheet->get("Columns", "E:E"))->put("WrapText", true);
    const char* heads[] = {"Дата", "Время", "Ф.И.О.", "Окно программы", "Действия"};
    // Cells counts rows and columns from 1, hence c + 1.
    for (int c = 0; c < 5; ++c) sheet->put_indexed("Cells", {1, c + 1}, heads[c]);
    ObjectPtr head = Obj(sheet->get("Range", "A1:E1"));
    head->put("HorizontalAlignment", 3);
    Obj(head->get("Font"))->put("Bold", true);

    ForEachLogLine(m, [&](const LogLine& l, int row) {
        sheet->put_indexed("Cells", {row, 1}, l.date);
        sheet->put_indexed("Cells", {row, 2}, l.time);
        const std::string* texts[] = {&l.person, &l.area, &l.text};
        // The three free texts pass through ExcelText before they reach a cell; date and time are
        // written as the grid shows them. Person, area and text land in columns 3, 4 and 5.
        for (int c = 0; c < 3; ++c) sheet->put_indexed("Cells", {row, c + 3}, core::sheet::ExcelText(*texts[c]));
    });

    ObjectPtr borders = Obj(Obj(sheet->get("Range", "A1:E" + std::to_string(LastRow())))->get("Borders"));
    borders->put("LineStyle", 1);
    borders->put("Weight", 2);
    borders->put("ColorIndex", 0);
    // The user saves or prints from the spreadsheet program.
    xl->put("Visible", true);
}

void PrintDirect(const TForm_Main& m) {
    const int margin = Form_PrintParam->LeftMargin();
    // The start of a column, moved left as the margin grows. With a margin of 5 the three columns
    // start at 50, 100 and 150; with 0 the first is 52.5, which nearbyint turns into 52 under the
    // default rounding to even.
    auto at = [margin](int quarter) {
        return static_cast<int>(std::nearbyint((5250.0 * quarter - 50.0 * quarter * margin) / 100.0));
    };
    const int pos[] = {0, at(1), at(2), at(3)};
    const int size = Form_PrintParam->FontDialog1.Font().Size();
    print::Printer& printer = print::printer();
    printer.begin_doc();
    // The style is set once on the canvas, while the size goes with each PrintLine call.
    printer.canvas().font.style = Form_PrintParam->FontDialog1.Font().Style();
    // The caller keeps the line number; pieces of one printed line share it, and the last of them
    // passes true.
    int line = 1;
    Form_PrintParam->PrintLine(pos[0], line, size, "Дата", false);
    Form_PrintParam->PrintLine(pos[1], line, size, "Время", false);
    Form_PrintParam->PrintLine(pos[2], line, size, "Пользователь", false);
    Form_PrintParam->PrintLine(pos[3], line, size, "Окно", true);
    ++line;
    ForEachLogLine(m, [&](const LogLine& l, int) {
        Form_PrintParam->PrintLine(pos[0], line, size, l.date, false);
        Form_PrintParam->PrintLine(pos[1], line, size, l.time, false);
        Form_PrintParam->PrintLine(pos[2], line, size, l.person, false);
        Form_PrintParam->PrintLine(pos[3], line, size, l.area, false);
        ++line;
        Form_PrintParam->PrintLine(0, line, size, l.text, true);
        ++line;
    });
    printer.end_doc();
}

}  // namespace

// ------------------------------------------------------------------ set-up

void TForm_Main::SetupLogSheet() {
    Sheet_Log.OnShow = ui::method(this, &TForm_Main::Sheet_LogShow);
    BitBtn1.OnClick = ui::method(this, &TForm_Main::BitBtn1Click);
    BitBtn2.OnClick = ui::method(this, &TForm_Main::BitBtn2Click);
    BitBtn3.OnClick = ui::method(this, &TForm_Main::BitBtn3Click);
    BitBtn4.OnClick = ui::method(this, &TForm_Main::BitBtn4Click);
    BitBtn5.OnClick = ui::method(this, &TForm_Main::BitBtn5Click);
    BitBtn7.OnClick = ui::method(this, &TForm_Main::BitBtn7Click);
    CB_ParContext.OnClick = ui::method(this, &TForm_Main::CB_ParContextClick);
    E_ParContext.OnKeyUp = ui::method(this, &TForm_Main::E_ParContextKeyUp);
    Timer_OpenLog.OnTimer = ui::method(this, &TForm_Main::Timer_OpenLogTimer);
}

// ------------------------------------------------------------------ the query

void TForm_Main::OpenLog() {
    if (!DataReady || !Form_Base) return;
    db::Query& q = Form_Base->Q_Protokol;
    q.Close();
    const LogFilter f = BuildFilter(*this);
    q.SQL.Clear();
    q.SQL.Add("SELECT * FROM MY_LOG");
    for (const std::string& c : f.conditions) q.SQL.Add(c);
    // Read once, so that the search condition and its parameter CT are either both there or both
    // left out.
    const bool search = CB_ParContext.Checked();
    // LIKE is case-sensitive; "%" and "_" typed by the user act as wildcards.
    // The pattern is the text and two "%": longer than the column.
    if (search)
        q.SQL.Add(std::string(f.conditions.empty() ? "WHERE" : "AND") + " TEXT LIKE CAST(:CT AS VARCHAR(" +
                  std::to_string(SearchPatternLength()) + ") CHARACTER SET WIN1251)");
    // KOD comes last in each order, so lines equal in the other columns keep a fixed sequence.
    static constexpr const char* kOrders[] = {"ORDER BY DATE_L, TIME_L, KOD", "ORDER BY TEXT, DATE_L, TIME_L, KOD",
                                              "ORDER BY DATE_L, TEXT, TIME_L, KOD"};
    const int sort = Form_Sort ? Form_Sort->RadioGroup1.ItemIndex() : 0;
    // No selection (-1) or an index above 2 falls back to the first order instead of reading
    // outside the array.
    q.SQL.Add(kOrders[sort >= 0 && sort <= 2 ? sort : 0]);
    f.bind(*this, q);
    // The text "abc" becomes "%abc%", found anywhere in the line. An empty field gives "%%", which
    // matches any text that is not null.
    if (search) q.ParamByName("CT").AsString("%" + E_ParContext.Text() + "%");
    L_Parametr.Caption(f.label);
    q.Prepare();
    q.Open();
}

// The log is read at each showing, so lines written in the meantime appear.
void TForm_Main::Sheet_LogShow(ui::Object&) { OpenLog(); }

// ------------------------------------------------------------------ filters

void TForm_Main::BitBtn1Click(ui::Object&) {
    TForm_Period& dialog = *Form_Period;
    // The dialog gets its own labels for this use, and they must be put back on both ways out,
    // after an exception as well.
    dialog.RadioGroup1.Items() = {"Все даты", "Период"};
    dialog.Caption("Период выборки");
    int result = ui::mrNone;
    try {
        result = dialog.ShowModal();
    } catch (...) {
        dialog.RestoreShiftDeletionLabels();
        throw;
    }
    dialog.RestoreShiftDeletionLabels();
    // Cancelling leaves the filter and the lines shown as they were.
    if (result != ui::mrOk) return;
    if (dialog.RadioGroup1.ItemIndex() == 1) {
        LogDateStart = text::date_of(dialog.DateStart.DateTime());
        LogDateEnd = text::date_of(dialog.DateEnd.DateTime());
    } else {
        // The zero start switches the period off in BuildFilter; the end date can keep its old
        // value.
        LogDateStart = text::DateTime();
    }
    OpenLog();
}

void TForm_Main::BitBtn2Click(ui::Object&) {
    if (Form_Sutki->ShowModal() != ui::mrOk) return;
    if (Form_Sutki->CB_All.Checked()) {
        // A negative start fails the test for a time above zero in BuildFilter, so no time
        // condition is added.
        LogTimeStart = text::DateTime{-1};
    } else {
        LogTimeStart = text::time_of(Form_Sutki->Time_Start.DateTime());
        LogTimeEnd = text::time_of(Form_Sutki->Time_End.DateTime());
    }
    OpenLog();
}

void TForm_Main::BitBtn3Click(ui::Object&) {
    if (Form_User->ShowModal() != ui::mrOk) return;
    db::Query& person = Form_Base->QPerson;
    // The user is the row on which the dialog left QPerson. The query is asked for emptiness only
    // when open, and 0 means all users.
    LogUserKod = Form_User->CB_All.Checked() || !person.Active() || person.IsEmpty()
                     ? 0
                     : person.FieldByName("KOD").AsInt64();
    OpenLog();
}

void TForm_Main::BitBtn5Click(ui::Object&) {
    // The result is not looked at: the log is read again however the window was closed.
    Form_Sort->ShowModal();
    OpenLog();
}

void TForm_Main::CB_ParContextClick(ui::Object&) {
    if (!DataReady) return;
    const GridsGreyed greyed(*this);
    const bool on = CB_ParContext.Checked();
    E_ParContext.Color(on ? ui::clWindow : ui::clBtnFace);
    // Enabled before the focus is set, because a disabled field cannot take it.
    E_ParContext.Enabled(on);
    if (on && E_ParContext.CanFocus()) E_ParContext.SetFocus();
    OpenLog();
}

void TForm_Main::E_ParContextKeyUp(ui::Object&, int&, ui::ShiftState) {
    // The log is read once the typing pauses.
    Timer_OpenLog.Enabled(false);
    // No GridsGreyed here: the grids must stay grey after this handler returns, until the timer's
    // guard enables them.
    SetLogGrids(*this, false);
    // Switching the timer off and on starts its interval anew, so a run of quick keys leads to one
    // read.
    Timer_OpenLog.Enabled(true);
}

void TForm_Main::Timer_OpenLogTimer(ui::Object&) {
    // Stopped first, so that one pause in the typing gives one read.
    Timer_OpenLog.Enabled(false);
    const GridsGreyed greyed(*this);
    OpenLog();
}

// ------------------------------------------------------------------ deleting

void TForm_Main::BitBtn4Click(ui::Object&) {
    if (ui::Application::instance().MessageBox("Вы уверены что хотите удалить все выбранные Вами записи из протокола ?",
                                               "Удаление", ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
        return;
    // Every line of the filter the label describes, also those the text
    // search hides; the line about the deletion itself stays.
    const LogFilter f = BuildFilter(*this);
    db::Query& q = Form_Base->QWrite1;
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        q.Close();
        q.SetTransaction(Form_Base->TransactionWrite);
        q.SQL.Clear();
        q.SQL.Add("DELETE FROM MY_LOG");
        for (const std::string& c : f.conditions) q.SQL.Add(c);
        f.bind(*this, q);
        q.ExecSQL();
        // Written after the DELETE has run; before it, a filter covering the present moment would
        // remove this line too. Both belong to the same write unit.
        WriteLog("Протокол", "Удаление по условию: " + f.label);
    });
    q.Close();
    // Read again, since the grids would otherwise go on showing the deleted lines.
    OpenLog();
    ui::ShowMessage("Выбранные записи удалены !");
}

// ------------------------------------------------------------------ printing

void TForm_Main::BitBtn7Click(ui::Object&) {
    // Takes the choice as it stands in the print options without showing them. Any index other
    // than 1 and 2, also no selection, goes to Excel.
    switch (Form_VariantsPrint->RadioGroup1.ItemIndex()) {
        case 1: PrintDirect(*this); break;
        case 2: PrintToOpenOffice(*this); break;
        default: PrintToExcel(*this); break;
    }
}
