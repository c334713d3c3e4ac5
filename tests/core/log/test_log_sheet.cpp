// The audit-log sheet: the filters build the log query and its label,
// deletion by condition, the search debounce, and the printouts.

#include <algorithm>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Gauge.h"
#include "core/Unit_Main.h"
#include "core/Unit_Period.h"
#include "core/Unit_Sort.h"
#include "core/Unit_Sutki.h"
#include "core/Unit_User.h"
#include "core/Unit_Util.h"
#include "platform/office/classes.h"
#include "platform/print/recording.h"
#include "printing/Unit_PrintParam.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/support/program_test.h"
#include "tests/support/sheet_texts.h"

namespace {

using text::DateTime;
using text::encode_date;
using text::encode_time;

class LogSheet : public test::ProgramTest {
protected:
    // Starts each test from an empty log, one extra person and no filter. An empty DateTime means
    // no limit on date or time, and user 0 means everybody, as the labels in the filter test show.
    LogSheet() : ProgramTest(Start::Sheets) {
        exec("DELETE FROM MY_LOG");
        petrov_ = AddPerson("Петров", 3);
        TForm_Main& m = *Form_Main;
        m.LogDateStart = m.LogDateEnd = DateTime();
        m.LogTimeStart = m.LogTimeEnd = DateTime();
        m.LogUserKod = 0;
    }
    // A log line of a given day and time.
    void Line(std::int64_t user, const std::string& fio, const std::string& area, const std::string& text,
              const std::string& date, const std::string& time) {
        // The row is inserted without a date and time, and the second statement then sets both on
        // the row with the highest KOD. This relies on a new line getting a larger KOD than the
        // lines before it.
        exec("INSERT INTO MY_LOG (K_LOGIN, NAME_PERSON, ARM, TEXT) VALUES (" + std::to_string(user) + ", '" + fio +
             "', '" + area + "', '" + text + "')");
        exec("UPDATE MY_LOG SET DATE_L = '" + date + "', TIME_L = '" + time + "' WHERE KOD = (SELECT MAX(KOD) FROM MY_LOG)");
    }
    // The lines go in out of date order, so the sheet's own sorting shows: the line of the 14th is
    // added after that of the 15th but must be listed first. The two order texts differ in the
    // case of their first letter, which the search test needs.
    void SomeLines() {
        Line(AdminKod(), "Администратор", "Система", "Открытие программы", "2024-03-15", "08:00:00");
        Line(petrov_, "Петров", "Смена", "Новый заказ № 1", "2024-03-15", "22:30:00");
        Line(petrov_, "Петров", "Смена", "новый заказ № 2", "2024-03-14", "23:00:00");
        Line(AdminKod(), "Администратор", "Настройки", "Параметр включен", "2024-03-10", "12:00:00");
    }
    // Reads the log query by row number, in the order the sheet shows. It does not open the query
    // itself, so OpenLog() or a button that reloads the log has to run first.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        db::Query& q = Form_Base->Q_Protokol;
        for (int r = 0; r < q.RecordCount(); ++r) out.push_back(q.FieldByName("TEXT").AsStringAt(r));
        return out;
    }
    std::int64_t petrov_ = 0;
};

TEST_F(LogSheet, FiltersBuildTheQueryAndTheLabel) {
    // An empty DateTime leaves that filter off, and the user flag stands for petrov_ when true and
    // 0 when false. The sql lines are compared one by one, so the way the conditions are split
    // into lines is part of what is checked.
    struct Case {
        const char* name;
        DateTime dateStart, dateEnd, timeStart, timeEnd;
        bool user;
        std::vector<std::string> sql;
        const char* label;
    };
    const DateTime d15 = encode_date(2024, 3, 15), d14 = encode_date(2024, 3, 14);
    const DateTime t22 = encode_time(22, 0, 0), t2359 = encode_time(23, 59, 59);
    const std::string petrov = std::to_string(petrov_);
    // The cases vary which filter comes first, because the first condition opens with WHERE and
    // the later ones with AND. Dates and times go in as parameters, while the user's key is
    // written into the SQL as a number. A start time of -1 is the "any time" marker and gives
    // neither a condition nor a different label from an empty time.
    const std::vector<Case> cases = {
        {"today, any time, everybody", d15, d15, {}, {}, false,
         {"SELECT * FROM MY_LOG", "WHERE DATE_L >= :DS AND DATE_L <= :DE", "ORDER BY DATE_L, TIME_L, KOD"},
         "Период с: 15.03.2024 по 15.03.2024; В любое время; Данные всех пользователей."},
        {"late evening, every date", {}, {}, t22, t2359, false,
         {"SELECT * FROM MY_LOG", "WHERE TIME_L >= :TS AND TIME_L <= :TE", "ORDER BY DATE_L, TIME_L, KOD"},
         "Все даты; Время с: 22.00.00 по 23.59.59; Данные всех пользователей."},
        {"any time marker", {}, {}, DateTime{-1}, {}, true,
         {"SELECT * FROM MY_LOG", "WHERE K_LOGIN = " + petrov, "ORDER BY DATE_L, TIME_L, KOD"},
         "Все даты; В любое время; Пользователь Петров."},
        {"everything", d14, d15, t22, t2359, true,
         {"SELECT * FROM MY_LOG", "WHERE DATE_L >= :DS AND DATE_L <= :DE", "AND TIME_L >= :TS AND TIME_L <= :TE",
          "AND K_LOGIN = " + petrov, "ORDER BY DATE_L, TIME_L, KOD"},
         "Период с: 14.03.2024 по 15.03.2024; Время с: 22.00.00 по 23.59.59; Пользователь Петров."},
    };
    SomeLines();
    TForm_Main& m = *Form_Main;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All five filter fields are set in every pass, so nothing carries over from the case
        // before.
        m.LogDateStart = c.dateStart;
        m.LogDateEnd = c.dateEnd;
        m.LogTimeStart = c.timeStart;
        m.LogTimeEnd = c.timeEnd;
        m.LogUserKod = c.user ? petrov_ : 0;
        m.OpenLog();
        EXPECT_EQ(Form_Base->Q_Protokol.SQL.Lines(), c.sql);
        EXPECT_EQ(m.L_Parametr.Caption(), c.label);
    }
    // The last case's lines: Petrov's two late lines of the 14th and 15th.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"новый заказ № 2", "Новый заказ № 1"}));
}

TEST_F(LogSheet, TheSearchIsCaseSensitiveAndTheSortHasThreeOrders) {
    SomeLines();
    TForm_Main& m = *Form_Main;
    // Ticking the box is enough to enable the search edit and give it the window colour; the test
    // does not touch those properties itself.
    m.CB_ParContext.Checked(true);
    EXPECT_TRUE(m.E_ParContext.Enabled());
    EXPECT_EQ(m.E_ParContext.Color(), ui::clWindow);
    m.E_ParContext.Text("заказ");
    m.OpenLog();
    // LIKE compares case in Firebird, whereas CONTAINING would not. Hence "заказ" finds both order
    // lines, which spell it in lower case, while "Новый" below finds just the one with the capital
    // letter.
    EXPECT_EQ(Form_Base->Q_Protokol.SQL.Lines(),
              (std::vector<std::string>{"SELECT * FROM MY_LOG",
                                        "WHERE TEXT LIKE CAST(:CT AS VARCHAR(252) CHARACTER SET WIN1251)",
                                        "ORDER BY DATE_L, TIME_L, KOD"}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"новый заказ № 2", "Новый заказ № 1"}));
    m.E_ParContext.Text("Новый");
    m.OpenLog();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Новый заказ № 1"}));
    // The label leaves the search out.
    EXPECT_EQ(m.L_Parametr.Caption(), "Все даты; В любое время; Данные всех пользователей.");
    m.CB_ParContext.Checked(false);
    EXPECT_FALSE(m.E_ParContext.Enabled());

    // The number is the item chosen in the sort dialog. Every order ends in KOD, which settles the
    // sequence of lines that are equal in everything before it.
    const std::vector<std::pair<int, const char*>> orders = {{0, "ORDER BY DATE_L, TIME_L, KOD"},
                                                              {1, "ORDER BY TEXT, DATE_L, TIME_L, KOD"},
                                                              {2, "ORDER BY DATE_L, TEXT, TIME_L, KOD"}};
    for (const auto& [item, order] : orders) {
        // The init-capture makes a copy because C++17 does not let a lambda capture a structured
        // binding directly. The handler must be in place before the click below opens the dialog.
        host().expectModal<TForm_Sort>([item = item](TForm_Sort& f) {
            f.RadioGroup1.ItemIndex(item);
            f.BitBtn1.Click();
        });
        m.BitBtn5.Click();
        // ORDER BY is the last line of the query, so back() is enough and the conditions before it
        // do not matter here.
        EXPECT_EQ(Form_Base->Q_Protokol.SQL.Lines().back(), order);
    }
}

TEST_F(LogSheet, TypingInTheSearchReloadsOnceAfterThePause) {
    TForm_Main& m = *Form_Main;
    m.CB_ParContext.Checked(true);
    int opens = 0;
    // Counts how often the log query is really opened, which is the cost that waiting for a pause
    // is meant to save.
    Form_Base->Q_Protokol.AfterOpen = [&](db::Query&) { ++opens; };
    // The keys come at 0, 200, 400, 600 and 800 on the host's clock, and the loop ends at 1000. No
    // reload may have happened by then, so a new key has to put off the reload that an earlier one
    // asked for.
    for (const char* typed : {"з", "за", "зак", "зака", "заказ"}) {
        m.E_ParContext.Text(typed);
        int key = 'A';
        m.E_ParContext.OnKeyUp(m.E_ParContext, key, 0);
        // From the first key until the reload the grid is disabled, so the user cannot work on
        // lines that no longer match the typed text.
        EXPECT_FALSE(m.JvDBGrid3.Enabled());
        EXPECT_EQ(m.JvDBGrid4.Color(), ui::clBtnFace);
        host().advance(200);
    }
    EXPECT_EQ(opens, 0);
    // Moves the clock to 2250, which is 1450 after the last key. The pause must have run out by
    // now, and exactly one reload covers all five keys.
    host().advance(1250);
    // The hook refers to the local counter, and the query outlives this function, so it is removed
    // before the counter goes out of scope.
    Form_Base->Q_Protokol.AfterOpen = nullptr;
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(m.JvDBGrid3.Enabled());
    EXPECT_EQ(m.JvDBGrid3.Color(), ui::clWindow);
}

// The three dialogs run in turn against the same window and their results add up: the period set
// first is still part of the label checked at the end.
TEST_F(LogSheet, TheFilterDialogs) {
    TForm_Main& m = *Form_Main;
    // The period dialog is relabelled for the log and set back afterwards.
    host().expectModal<TForm_Period>([](TForm_Period& f) {
        EXPECT_EQ(f.Caption(), "Период выборки");
        EXPECT_EQ(f.RadioGroup1.Items()[0], "Все даты");
        EXPECT_EQ(f.RadioGroup1.Items()[1], "Период");
        f.RadioGroup1.ItemIndex(1);
        f.DateStart.DateTime(encode_date(2024, 3, 1));
        f.DateEnd.DateTime(encode_date(2024, 3, 9));
        f.BitBtn1.Click();
    });
    m.BitBtn1.Click();
    // The same period dialog also serves the deletion of shifts, so its caption and first item
    // must be back to those texts once the log has finished with it.
    EXPECT_EQ(Form_Period->Caption(), "Удаление смен");
    EXPECT_EQ(Form_Period->RadioGroup1.Items()[0], "Выбранная смена");
    EXPECT_EQ(m.LogDateStart, encode_date(2024, 3, 1));
    EXPECT_EQ(m.LogDateEnd, encode_date(2024, 3, 9));

    // The end before the start is refused even with "any time" ticked.
    host().expectModal<TForm_Sutki>([this](TForm_Sutki& f) {
        // No time filter is set yet, so the dialog opens with "any time" ticked and its time
        // fields disabled. The test can still write to them from code.
        EXPECT_TRUE(f.CB_All.Checked());
        EXPECT_FALSE(f.Time_Start.Enabled());
        f.Time_Start.DateTime(encode_time(23, 0, 0));
        f.Time_End.DateTime(encode_time(22, 0, 0));
        // From 23:00 to 22:00 is refused: mrNone leaves the dialog open, and the handler goes on
        // in the same window. Moving the start to 21:00 puts it before the 22:00 entered earlier,
        // and the second click is accepted.
        f.BitBtn1.Click();
        EXPECT_EQ(Messages().back(), "Начало должно быть раньше окончания !");
        EXPECT_EQ(f.ModalResult(), ui::mrNone);
        f.CB_All.Checked(false);
        EXPECT_TRUE(f.Time_Start.Enabled());
        f.Time_Start.DateTime(encode_time(21, 0, 0));
        f.BitBtn1.Click();
    });
    m.BitBtn2.Click();
    EXPECT_EQ(m.LogTimeStart, encode_time(21, 0, 0));
    EXPECT_EQ(m.LogTimeEnd, encode_time(22, 0, 0));
    host().expectModal<TForm_Sutki>([](TForm_Sutki& f) {
        f.CB_All.Checked(true);
        f.BitBtn1.Click();
    });
    m.BitBtn2.Click();
    // Ticking "any time" does not empty the start time but stores the marker -1, the same value
    // the filter test feeds in by hand.
    EXPECT_EQ(m.LogTimeStart, DateTime{-1});

    // Opened afresh so that the query holds the current persons, among them Петров, whom the
    // constructor added and the handler below has to find.
    Form_Base->QPerson.Close();
    Form_Base->QPerson.Open();
    host().expectModal<TForm_User>([this](TForm_User& f) {
        f.CB_All.Checked(false);
        EXPECT_TRUE(f.Grid_User.Enabled());
        // The choice is made by the cursor: the window takes the user from the row on which the
        // query stands when the dialog closes with OK. A failed ASSERT leaves just this handler,
        // not the whole test.
        ASSERT_TRUE(Form_Base->QPerson.Locate("KOD", db::Value(static_cast<long long>(petrov_))));
        f.ModalResult(ui::mrOk);
    });
    m.BitBtn3.Click();
    EXPECT_EQ(m.LogUserKod, petrov_);
    // The label joins all three dialogs: the period from the first, any time from the second run
    // of the time dialog, and the chosen user.
    EXPECT_EQ(m.L_Parametr.Caption(), "Период с: 01.03.2024 по 09.03.2024; В любое время; Пользователь Петров.");
}

TEST_F(LogSheet, DeletingByConditionLeavesOnlyItsOwnLine) {
    SomeLines();
    TForm_Main& m = *Form_Main;
    // Petrov's lines of every date go; the search does not narrow the delete.
    m.LogUserKod = petrov_;
    // The search text matches one of Petrov's two lines, so if the search took part in the delete,
    // the other line would survive.
    m.CB_ParContext.Checked(true);
    m.E_ParContext.Text("Новый");
    // The answer is queued before the click, because the question is asked while the click is
    // being handled. The text given with it ties the answer to this question.
    host().answerMessageBox(ui::IDOK, "Вы уверены что хотите удалить все выбранные Вами записи из протокола ?");
    m.BitBtn4.Click();
    // The administrator's two lines stay, followed by a new line that records the deletion. Its
    // text carries the same wording as the filter label, so the log tells which condition was
    // used.
    EXPECT_EQ(rows("SELECT TEXT FROM MY_LOG ORDER BY KOD"),
              (test::Rows{{"Открытие программы"}, {"Параметр включен"},
                          {"Удаление по условию: Все даты; В любое время; Пользователь Петров."}}));
    EXPECT_EQ(one("SELECT ARM FROM MY_LOG WHERE TEXT STARTING WITH 'Удаление'"), "Протокол");
    EXPECT_EQ(Messages().back(), "Выбранные записи удалены !");

    // A time filter takes exactly the lines in its range (the line about
    // the first deletion moved out of it).
    exec("UPDATE MY_LOG SET TIME_L = '20:00:00' WHERE TEXT STARTING WITH 'Удаление'");
    m.LogUserKod = 0;
    // Both ends belong to the range: the two remaining lines are at exactly 08:00:00 and 12:00:00,
    // and both must go, while the deletion line moved to 20:00:00 stays.
    m.LogTimeStart = encode_time(8, 0, 0);
    m.LogTimeEnd = encode_time(12, 0, 0);
    host().answerMessageBox(ui::IDOK);
    m.BitBtn4.Click();
    EXPECT_EQ(rows("SELECT TEXT FROM MY_LOG ORDER BY KOD"),
              (test::Rows{{"Удаление по условию: Все даты; В любое время; Пользователь Петров."},
                          {"Удаление по условию: Все даты; Время с: 08.00.00 по 12.00.00; Данные всех пользователей."}}));
}

// Adds a recording printer to the log fixture, so that a printout can be compared as text. The
// office tests below use the same setup but put a FakeOffice in place before they click.
class LogPrinting : public LogSheet {
protected:
    LogPrinting() {
        auto printer = std::make_unique<print::RecordingPrinter>();
        // The plain pointer is taken before the move, since the print layer owns the printer
        // afterwards and the unique_ptr here is empty.
        recorder_ = printer.get();
        print::set_printer(std::move(printer));
        // The page below is drawn in an 8-point font (a first start sets 6).
        Form_PrintParam->FontDialog1.Font().Size(8);
    }
    // Takes the recorder out of the print layer again, so that it does not stay installed for
    // later tests; recorder_ must not be used after this.
    ~LogPrinting() override { print::set_printer(nullptr); }
    // Sets the output choice that the print button works from: 0 is Excel, 1 the printer canvas
    // and 2 OpenOffice.
    void Variant(int v) { Form_VariantsPrint->RadioGroup1.ItemIndex(v); }
    // Returns the journal entries that contain the given piece, in the order they were recorded,
    // so back() on the result is the last such call.
    std::vector<std::string> JournalWith(const office::FakeOffice& fake, const std::string& piece) {
        std::vector<std::string> out;
        for (const std::string& e : fake.journal())
            if (e.find(piece) != std::string::npos) out.push_back(e);
        return out;
    }
    // Not owned; it is valid from the constructor until the destructor resets the printer.
    print::RecordingPrinter* recorder_ = nullptr;
};

TEST_F(LogPrinting, DirectlyOnThePrinterCanvas) {
    Line(AdminKod(), "Администратор", "Система", "Открытие программы", "2024-03-15", "08:00:00");
    Line(petrov_, "Петров", "Смена", "Новый заказ № 1", "2024-03-15", "09:15:00");
    Variant(1);
    Form_Main->OpenLog();
    Form_Main->BitBtn7.Click();
    // Margins 10 mm: the columns at a quarter, a half and three quarters of
    // the 190 mm line (48, 95 and 142 mm), lines 6 mm apart; the area of the
    // header and the text of each entry ruled. A4 at 600 dpi, font size 8.
    EXPECT_EQ(recorder_->dump(),
              "begin \"\"\n"
              "text 1 (236,378) \"Дата\" MS Sans Serif 22\n"
              "text 1 (1370,378) \"Время\" MS Sans Serif 22\n"
              "text 1 (2480,378) \"Пользователь\" MS Sans Serif 22\n"
              "text 1 (3590,378) \"Окно\" MS Sans Serif 22\n"
              "line 1 (236,561)-(4724,561) w2\n"
              "text 1 (236,519) \"15.03.2024\" MS Sans Serif 22\n"
              "text 1 (1370,519) \"08:00:00\" MS Sans Serif 22\n"
              "text 1 (2480,519) \"Администратор\" MS Sans Serif 22\n"
              "text 1 (3590,519) \"Система\" MS Sans Serif 22\n"
              "text 1 (236,661) \"Открытие программы\" MS Sans Serif 22\n"
              "line 1 (236,844)-(4724,844) w2\n"
              "text 1 (236,803) \"15.03.2024\" MS Sans Serif 22\n"
              "text 1 (1370,803) \"09:15:00\" MS Sans Serif 22\n"
              "text 1 (2480,803) \"Петров\" MS Sans Serif 22\n"
              "text 1 (3590,803) \"Смена\" MS Sans Serif 22\n"
              "text 1 (236,945) \"Новый заказ № 1\" MS Sans Serif 22\n"
              "line 1 (236,1128)-(4724,1128) w2\n"
              "end\n");
    // After printing, the progress window is hidden and its bar is back at zero. The maximum of 2
    // is the number of log lines printed.
    EXPECT_FALSE(Form_Gauge->Visible());
    EXPECT_EQ(Form_Gauge->Gauge1.Progress(), 0);
    EXPECT_EQ(Form_Gauge->Gauge1.MaxValue(), 2);
}

TEST_F(LogPrinting, AnEmptyLogPrintsTheHeaderOnly) {
    Form_Main->OpenLog();
    Variant(1);
    Form_Main->BitBtn7.Click();
    EXPECT_EQ(recorder_->texts(), (std::vector<std::string>{"Дата", "Время", "Пользователь", "Окно"}));
    // The two programs address cells differently. Excel counts from 1 with the row first, so the
    // second row begins with "Cells(2, "; OpenOffice counts from 0 with the column first, so its
    // first cell there is "Position(0, 1)".
    for (int variant : {0, 2}) {
        SCOPED_TRACE(variant);
        // Created anew in each pass, so the journal holds the calls of a single printout.
        office::FakeOffice fake;
        Variant(variant);
        Form_Main->BitBtn7.Click();
        // No cell below the header row.
        EXPECT_TRUE(JournalWith(fake, variant == 0 ? "Cells(2, " : "Position(0, 1)").empty());
        // The last range from A1 shows how far the table reaches. With no entries it ends in row
        // 1, so it covers the header alone.
        EXPECT_EQ(JournalWith(fake, "A1:E").back(),
                  variant == 0 ? "Worksheet.Range(\"A1:E1\")" : "Spreadsheet.getCellRangeByName(\"A1:E1\")");
    }
}

TEST_F(LogPrinting, ToExcel) {
    Line(AdminKod(), "Администратор", "Система", "Открытие программы", "2024-03-15", "08:00:00");
    Form_Main->OpenLog();
    // Has to exist before the click, which is when the program asks for Excel.
    office::FakeOffice fake;
    Variant(0);
    Form_Main->BitBtn7.Click();
    // The whole journal is compared, so an added, missing or reordered call fails the test. Name,
    // window and action are written with a leading apostrophe, which makes Excel keep them as
    // text, while the date and time go in without one. The bordered range A1:E2 is the header plus
    // one entry, and Excel is made visible once the sheet is complete.
    EXPECT_EQ(fake.journal(), (std::vector<std::string>{
                                  "CreateObject(\"Excel.Application\")",
                                  "Application.DisplayAlerts := False",
                                  "Application.Workbooks",
                                  "Workbooks.Add",
                                  "Application.Workbooks(1)",
                                  "Workbook.Worksheets(1)",
                                  "Worksheet.Name := \"Протокол\"",
                                  "Worksheet.Columns(\"A:A\")",
                                  "Range.ColumnWidth := 11",
                                  "Worksheet.Columns(\"B:B\")",
                                  "Range.ColumnWidth := 8",
                                  "Worksheet.Columns(\"C:C\")",
                                  "Range.ColumnWidth := 16",
                                  "Worksheet.Columns(\"D:D\")",
                                  "Range.ColumnWidth := 16",
                                  "Worksheet.Columns(\"E:E\")",
                                  "Range.ColumnWidth := 55",
                                  "Worksheet.Columns(\"E:E\")",
                                  "Range.WrapText := True",
                                  "Worksheet.Cells(1, 1) := \"Дата\"",
                                  "Worksheet.Cells(1, 2) := \"Время\"",
                                  "Worksheet.Cells(1, 3) := \"Ф.И.О.\"",
                                  "Worksheet.Cells(1, 4) := \"Окно программы\"",
                                  "Worksheet.Cells(1, 5) := \"Действия\"",
                                  "Worksheet.Range(\"A1:E1\")",
                                  "Range.HorizontalAlignment := 3",
                                  "Range.Font",
                                  "Font.Bold := True",
                                  "Worksheet.Cells(2, 1) := \"15.03.2024\"",
                                  "Worksheet.Cells(2, 2) := \"08:00:00\"",
                                  "Worksheet.Cells(2, 3) := \"'Администратор\"",
                                  "Worksheet.Cells(2, 4) := \"'Система\"",
                                  "Worksheet.Cells(2, 5) := \"'Открытие программы\"",
                                  "Worksheet.Range(\"A1:E2\")",
                                  "Range.Borders",
                                  "Borders.LineStyle := 1",
                                  "Borders.Weight := 2",
                                  "Borders.ColorIndex := 0",
                                  "Application.Visible := True",
                              }));
}

// What users typed into the log (a person's name, a guest's name in an
// order text) comes out of either program as the text it is: never a
// formula, never a number.
TEST_F(LogPrinting, TypedTextsStayTextsInEitherProgram) {
    const std::vector<std::string>& typed = test::kFormulaLikeTexts;
    // Line() puts its texts between quotes as they are.
    for (const std::string& t : typed) {
        // SqlText() gives a complete SQL literal with its quotes. The first and last characters
        // are cut off because Line() adds quotes of its own, and what is escaped inside stays
        // escaped.
        const std::string inner = test::SqlText(t).substr(1, test::SqlText(t).size() - 2);
        Line(petrov_, inner, inner, inner, "2024-03-15", "08:00:00");
    }
    Form_Main->OpenLog();
    for (const int variant : {0, 2}) {
        SCOPED_TRACE(variant == 0 ? "Excel" : "OpenOffice");
        office::FakeOffice fake;
        Variant(variant);
        Form_Main->BitBtn7.Click();
        const std::vector<office::MemoryWorkbook> books = fake.office().documents();
        // An ASSERT, because the next line reads books[0] and must not run on an empty list.
        ASSERT_EQ(books.size(), 1u);
        const auto& cells = books[0].sheets.at(0).cells;
        std::vector<std::string> shown;
        // Rows and columns count from 0 here: row 0 is the header, so the entries start at 1, and
        // columns 2, 3 and 4 are the name, the window and the action. All three hold the same
        // typed text, so collecting it from the last one is enough.
        for (int row = 1; row <= static_cast<int>(typed.size()); ++row)
            for (const int col : {2, 3, 4}) {
                const auto it = cells.find({row, col});
                ASSERT_NE(it, cells.end()) << row << ", " << col;
                EXPECT_EQ(it->second.content.kind, office::CellContent::Kind::Text) << it->second.content.text;
                if (col == 4) shown.push_back(it->second.content.text);
            }
        std::vector<std::string> expected = typed;
        // Both lists are sorted so that the comparison does not depend on the order of the rows;
        // what counts is that no text is lost or altered.
        std::sort(expected.begin(), expected.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(LogPrinting, ToOpenOffice) {
    Line(AdminKod(), "Администратор", "Система", "Открытие программы", "2024-03-15", "08:00:00");
    Form_Main->OpenLog();
    office::FakeOffice fake;
    Variant(2);
    Form_Main->BitBtn7.Click();
    std::vector<std::string> layout;
    // Keeps the entries that decide how the sheet looks and leaves out the calls that merely fetch
    // objects. The test for "BorderLine." asks for position 0, so it accepts calls on that object
    // alone and not entries that mention it further on.
    for (const std::string& e : fake.journal())
        if (e.find("setString") != std::string::npos || e.find("Width :=") != std::string::npos ||
            e.find("getCellRangeByName") != std::string::npos || e.find("IsTextWrapped") != std::string::npos ||
            e.find("BorderLine.") == 0 || e.find("Valid :=") != std::string::npos ||
            e.find("Visible :=") != std::string::npos || e.find("loadComponentFromURL") != std::string::npos)
            layout.push_back(e);
    // The sheet is loaded hidden and shown by the last call, after it has been filled. Unlike in
    // Excel, the texts carry no apostrophe: setString() stores a string as text and does not read
    // it as a formula or a number.
    EXPECT_EQ(layout, (std::vector<std::string>{
                          "Desktop.loadComponentFromURL(\"private:factory/scalc\", \"_blank\", 0, "
                          "[PropertyValue{Name=\"Hidden\",Value=True}, PropertyValue{Name=\"AsTemplate\",Value=True}])",
                          "TableColumn.Width := 2200",
                          "TableColumn.Width := 1600",
                          "TableColumn.Width := 3000",
                          "TableColumn.Width := 3000",
                          "TableColumn.Width := 8500",
                          "Cell.setString(\"Дата\")",
                          "Cell.setString(\"Время\")",
                          "Cell.setString(\"Фио\")",
                          "Cell.setString(\"Окно программы\")",
                          "Cell.setString(\"Действия\")",
                          "Spreadsheet.getCellRangeByName(\"E1:E10000\")",
                          "CellRange.IsTextWrapped := True",
                          "Cell.setString(\"15.03.2024\")",
                          "Cell.setString(\"08:00:00\")",
                          "Cell.setString(\"Администратор\")",
                          "Cell.setString(\"Система\")",
                          "Cell.setString(\"Открытие программы\")",
                          "BorderLine.OuterLineWidth := 35",
                          "BorderLine.InnerLineWidth := 0",
                          "BorderLine.Color := 1",
                          "TableBorder.IsTopLineValid := True",
                          "TableBorder.IsBottomLineValid := True",
                          "TableBorder.IsLeftLineValid := True",
                          "TableBorder.IsRightLineValid := True",
                          "TableBorder.IsHorizontalLineValid := True",
                          "TableBorder.IsVerticalLineValid := True",
                          "Spreadsheet.getCellRangeByName(\"A1:E2\")",
                          "Window.Visible := True",
                      }));
    // The connection is released: the next printout connects afresh.
    EXPECT_FALSE(Form_Util->OOServiceManager);
}

}  // namespace
