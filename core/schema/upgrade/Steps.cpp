/*
 * Holds the table of database upgrade steps and runs one of them at a time. A step pairs a version
 * row with a list of actions, small closures that get a StepRun and work through its one shared
 * query and the write transaction. RunStep runs the optional preparation first, then opens the
 * transaction, claims the step by locking the newest version row, runs the actions in order and
 * commits, so the version row and the changes land together. Step 57 is the exception: it commits
 * once midway, claims again and can resume after an interruption. AddSectionSample reuses the same
 * path for a pseudo-step numbered 0, which has no version row.
 */
#include "core/schema/upgrade/Steps.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "core/Record.h"
#include "core/RecordWriter.h"
#include "core/schema/upgrade/Scripts.h"
#include "platform/db/script.h"
#include "platform/shell/files.h"

namespace core::schema::upgrade::detail {

// --- the running step ------------------------------------------------------------

StepRun::StepRun(const UpgradeContext& ctx, UpgradeHost& host, const VersionRow& row)
    : ctx_(ctx), host_(host), row_(row), query_(*ctx.MyDB, *ctx.Writer.TransactionWrite) {
}

// The reference returned is to the run's single query, so the next Prepare, Exec or
// InsertVersionRow replaces the statement under anyone still holding it. Bind, execute and read
// the results before calling another method that prepares.
db::Query& StepRun::Prepare(std::string_view sql, bool withParams) {
    query_.Close();
    // Set before the text, so that the setting already holds when the text is taken in. Statements
    // with :NAME parameters need true here.
    query_.ParamCheck = withParams;
    query_.SQL.SetText(sql);
    return query_;
}

void StepRun::Exec(std::string_view sql) { Prepare(sql).ExecSQL(); }

// Uses a script object of its own on the write transaction, so the shared query is left alone and
// the script commits or rolls back with the rest of the step.
void StepRun::Script(std::string_view text) {
    db::Script script(database(), write());
    script.SQL.SetText(text);
    script.ExecuteScript();
}

// Writing this row raises MAX(NUMBER_VER), the value Claim compares, so once it is committed no
// workstation will claim the step again. It goes through the shared query and ends whatever was
// prepared there.
void StepRun::InsertVersionRow() {
    db::Query& q = Prepare("INSERT INTO MY_VERSION (NUMBER_VER, NAME_VER, OPIS) VALUES (:NV, :NM, :OPIS)", true);
    q.ParamByName("NV").AsInteger(row_.number);
    q.ParamByName("NM").AsString(row_.name);
    q.ParamByName("OPIS").AsString(row_.opis);
    q.ExecSQL();
}

// True when the step is still to be done, with the newest version row locked until the transaction
// ends. Step 25 carries row 29: at version 24 the test 24 < 29 lets it run, but if another
// workstation has finished it meanwhile the second read gives 29, and 29 < 29 turns it down.
bool StepRun::Claim() {
    // Every row is fetched, so that each is locked. A lock granted once the
    // workstation that held it has committed its step is no conflict: the
    // version is read again after it, and names that step.
    db::Query& lock = Prepare(
        "SELECT NUMBER_VER FROM MY_VERSION WHERE NUMBER_VER = (SELECT MAX(NUMBER_VER) FROM MY_VERSION) WITH LOCK");
    lock.Open();
    for (lock.First(); !lock.Eof(); lock.Next()) {
    }
    lock.Close();
    db::Query& q = Prepare("SELECT MAX(NUMBER_VER) FROM MY_VERSION");
    q.Open();
    // MAX over an empty table is NULL and counts as version 0, so a row with a positive number can
    // still be claimed.
    const int version = q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return version < row_.number;
}

// The query is local, so a statement prepared on the shared one survives this call. Generators
// stand outside transactions: if the step rolls back, the number drawn is not given out again,
// which leaves a gap but no duplicate.
std::int64_t StepRun::NewKey() {
    // Drawn in the read transaction, as the record writer draws its keys.
    db::Query q(database(), *ctx_.Writer.TransactionRead);
    q.SQL.Add("SELECT GEN_ID(MY_GEN, 1) FROM RDB$DATABASE");
    q.Open();
    const std::int64_t key = q.FieldByName("GEN_ID").AsInt64();
    q.Close();
    return key;
}

namespace {
// The rest of a step that committed part of its work was done by another
// workstation meanwhile.
struct DoneElsewhere {};
}  // namespace

// What the step has done so far becomes permanent here, even if the rest fails. An action may call
// this only if a later run can recognise the half-done state and go on from it, and only before
// the version row is written, or its own new claim would be refused. DoneElsewhere ends in
// RunStep, which rolls back the newly started transaction and returns false.
void StepRun::CommitAndContinue() {
    query_.Close();
    write().Commit();
    write().StartTransaction();
    // The commit let the step's claim go: claimed again, or given up.
    if (row_.number != 0 && !Claim()) throw DoneElsewhere{};
}

namespace {

// --- actions ---------------------------------------------------------------------

Action Version() {
    // The row comes from the run, not from the closure, so the same action serves every step that
    // lists it.
    return [](StepRun& run) { run.InsertVersionRow(); };
}

// The closure keeps only a view of the text. The table of steps lives as long as the program, so
// the text must too: pass literals, not a temporary string.
Action Sql(std::string_view sql) {
    return [sql](StepRun& run) { run.Exec(sql); };
}

// The name is resolved to its text when the step runs, not when the table is built. The name
// itself is kept as a view and has to outlive the table.
Action Script(std::string_view name) {
    return [name](StepRun& run) { run.Script(ScriptText(name)); };
}

db::Query& with_params(StepRun& run, std::string_view sql) { return run.Prepare(sql, true); }

// A plain insert that does not look for an existing setting of the same name. The columns not
// named here are left to the table's defaults.
Action IntParam(std::string_view name, int value) {
    return [name, value](StepRun& run) {
        db::Query& q = with_params(run, "INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES (:N, :I)");
        q.ParamByName("N").AsString(name);
        q.ParamByName("I").AsInteger(value);
        q.ExecSQL();
    };
}

// Number and text go into one row: step 23 stores the markup percentage 0 and its caption under
// the single name "nacenka".
Action IntStringParam(std::string_view name, int value, std::string_view text) {
    return [name, value, text](StepRun& run) {
        db::Query& q = with_params(
            run, "INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM, STRING_PARAM) VALUES (:N, :I, :S)");
        q.ParamByName("N").AsString(name);
        q.ParamByName("I").AsInteger(value);
        q.ParamByName("S").AsString(text);
        q.ExecSQL();
    };
}

// A setting whose first value is the current text of a design window.
using DesignText = std::string DirectPrintTexts::*;

// The member pointer is applied to the context's DesignTexts only when the step runs, so the table
// can be built once without a context and still store the texts of the upgrade at hand.
Action TextParam(std::string_view name, std::string_view column, DesignText text) {
    return [name, column, text](StepRun& run) {
        // A column name cannot be bound as a parameter, so it is joined into the text. It comes
        // only from StringParam and MemoParam below, which pass fixed names; the value itself is
        // bound.
        const std::string sql =
            "INSERT INTO MY_PARAM (NAME_PARAM, " + std::string(column) + ") VALUES (:N, :V)";
        db::Query& q = with_params(run, sql);
        q.ParamByName("N").AsString(name);
        q.ParamByName("V").AsString(run.ctx().DesignTexts.*text);
        q.ExecSQL();
    };
}

Action StringParam(std::string_view name, DesignText text) { return TextParam(name, "STRING_PARAM", text); }
Action MemoParam(std::string_view name, DesignText text) { return TextParam(name, "MEMO_PARAM", text); }

// --- print variables ---------------------------------------------------------------

// Where a variable lives in its template (PRINT_VARIABLES.LOCATION).
enum Location { kRow = 0, kGroup = 1, kTotals = 2, kHeader = 3, kEnd = 4 };

// An empty staticText marks an ordinary variable; variable_record turns that into STATIC_TYPE 0
// and leaves TEXT_STATIC out. Lists of these are passed on as spans, so they have to be static
// arrays like the ones below.
struct Var {
    std::string_view namevar;
    std::string_view name;
    Location location;
    std::string_view staticText = {};   // a static variable prints this text
};

// Takes the next free slot and raises Count: the first field goes to slot 0 and leaves Count at 1,
// so the callers find the field they just added at Count - 1. The slot is overwritten with an
// empty field first, so nothing of an earlier use remains. The index is checked by at(), so
// running past the slots throws instead of writing outside them.
void add_field(R_Record& r, std::string_view column, std::int32_t type) {
    R_Field& f = r.Fields.at(static_cast<std::size_t>(r.Count++));
    f = R_Field{};
    f.Name = std::string(column);
    f.FieldType = type;
}

void add_int(R_Record& r, std::string_view column, std::int64_t v) {
    add_field(r, column, kFieldInteger);
    r.Fields[r.Count - 1].IntValue = v;
}

void add_text(R_Record& r, std::string_view column, std::string_view v) {
    add_field(r, column, kFieldString);
    r.Fields[r.Count - 1].StrValue = std::string(v);
}

// A variable added to a template that already exists: switched off, for
// its workbook has no place for it until the user gives it one.
R_Record variable_record(std::int64_t form, const Var& v) {
    // Fills six fixed fields, eight flags and, for a static variable, the text: 14 or 15 fields,
    // which the record's slots must be able to hold. KOD is not set here, since the record writer
    // draws the keys.
    R_Record r;
    r.TableName = "PRINT_VARIABLES";
    add_int(r, "KOD_FORMA", form);
    add_text(r, "NAMEVAR", v.namevar);
    add_text(r, "NAME", v.name);
    add_int(r, "ENABLED", 0);
    add_int(r, "LOCATION", v.location);
    add_int(r, "STATIC_TYPE", v.staticText.empty() ? 0 : 1);
    if (!v.staticText.empty()) add_text(r, "TEXT_STATIC", v.staticText);
    // These columns are written out as 0 rather than left for the database to fill in.
    for (const char* flag : {"MERGEE", "WRAPP", "MY_HORIZONTAL_ALIGNMENT", "MY_FONT", "FONT_BOLD", "FONT_ITALIC",
                             "FONT_UNDERLINE", "SETKA"})
        add_int(r, flag, 0);
    return r;
}

// The keys are collected and the shared query closed before the caller inserts anything, so no
// cursor stays open while new rows are written. The order by KOD makes the order of the inserts
// repeatable.
std::vector<std::int64_t> templates_of(StepRun& run, int list) {
    db::Query& q = with_params(run, "SELECT KOD FROM PRINT_FORMS WHERE KOD_SPISKA = :L ORDER BY KOD");
    q.ParamByName("L").AsInteger(list);
    q.Open();
    std::vector<std::int64_t> keys;
    for (q.First(); !q.Eof(); q.Next()) keys.push_back(q.FieldByName("KOD").AsInt64());
    q.Close();
    return keys;
}

// One set of the variables for every template of each list, in list order;
// a list without templates gets none.
Action Variables(std::vector<int> lists, std::span<const Var> vars) {
    // The closure owns its copy of the list numbers but only refers to the variables. Two
    // templates in list 2 and one in list 3 would get 3 x 6 = 18 rows from the six variables of
    // step 3. Templates are looked up when the action runs, so one inserted earlier in the same
    // step is included.
    return [lists = std::move(lists), vars](StepRun& run) {
        for (int list : lists)
            for (std::int64_t form : templates_of(run, list))
                for (const Var& v : vars) core::writer::InsertRecord(run.ctx().Writer, variable_record(form, v));
    };
}

// Step 3
constexpr Var kBillTimes[] = {
    {"dateopen", "Дата открытия", kHeader},   {"timeopen", "Время открытия", kHeader},
    {"dateclose", "Дата закрытия", kHeader},  {"timeclose", "Время закрытия", kHeader},
    {"numberz", "Номер заказа", kHeader},     {"stolik", "Чей заказ (столик)", kHeader},
};
// Step 4: per account, then the totals.
constexpr Var kAccountStatistics[] = {
    {"ls", "Лицевой счёт", kRow},
    {"kolvo_ls", "Заказов по лицевому счёту", kRow},
    {"sum_ls", "Сумма по лицевому счёту", kRow},
    {"skidka_ls", "Скидка по лицевому счёту", kRow},
    {"kassa_ls", "Касса по лицевому счёту", kRow},
    {"kolvo_all_ls", "Заказов по всем лицевым счетам", kTotals},
    {"sum_all_ls", "Сумма по всем лицевым счетам", kTotals},
    {"skidka_all_ls", "Скидка по всем лицевым счетам", kTotals},
    {"kassa_all_ls", "Касса по всем лицевым счетам", kTotals},
    {"kolvo_all", "Заказов всего", kTotals},
    {"sum_all", "Сумма всего", kTotals},
    {"kassa_all", "Касса всего", kTotals},
    {"itogo_all_ls", "Итого по лицевым счетам", kTotals},
    {"itogo_all", "Итого", kTotals},
};
// Step 6
constexpr Var kPreOrder[] = {{"pred", "Предварительный заказ", kHeader, "Предварительный заказ"}};
// Step 22
constexpr Var kMarkupSum[] = {{"nacenka_summa", "Сумма наценки", kEnd}};
// Kept apart from the markup sum because the lists differ: the markup sum goes to lists 2, 3 and
// 5, this one to list 5 alone, and the two markup variables below to lists 2 and 3.
constexpr Var kTotalsCash[] = {{"itogi_kassa", "Касса", kEnd}};
constexpr Var kBillMarkup[] = {
    {"nacenka_name", "Наименование наценки", kEnd},
    {"summa-skidka", "Cумма минус скидка", kEnd},  // a Latin C, as the templates always had it
};
// Step 36
constexpr Var kSectionGroup[] = {{"gruppa", "Наименование группы", kGroup}};
// Step 48
constexpr Var kChecksBySum[] = {
    {"chek_summa_kolvo", "К-во зак. закрытых суммой", kEnd},
    {"chek_summa_summa", "Сумма зак. закрытых суммой", kEnd},
    {"chek_summa_check", "Cумма чеков зак. закрытых суммой", kEnd},  // Latin C
    {"chek_only_kolvo", "К-во чеков с пустым заказом", kEnd},
    {"chek_only_summa", "Сумма чеков с пустым заказом", kEnd},
};
// Step 49
constexpr Var kAccountName[] = {{"FIO-LS", "Ф.И.О. Лиц.счёта", kHeader}};
// Steps 58 and 59
constexpr Var kTotalsDiscountSum[] = {{"SkidkaSumma", "Скидка суммой", kEnd}};
// Same caption as the one above but another NAMEVAR and another list: this one goes to list 2 in
// step 59, the other to list 5 in step 58.
constexpr Var kBillDiscountSum[] = {{"SkidkaSummaZakaz", "Скидка суммой", kEnd}};

// --- step 5: the kitchen-section template --------------------------------------------

void prepare_section_workbook(StepRun& run) {
    // Runs as a step's preparation, before the write transaction is opened, so the slow work with
    // the spreadsheet program holds no lock on the version row. A failure here leaves the database
    // untouched. The result travels in run.workbook, which insert_section_template stores later.
    const std::filesystem::path file = run.ctx().ProgramFolder / kSectionWorkbookName;
    const SectionWorkbookMaker& make = run.ctx().MakeWorkbook;
    // A maker supplied in the context takes precedence over the built-in one. Either has to leave
    // its workbook at exactly this path, for the next line reads it back from there.
    if (make) make(file); else MakeSectionWorkbook(file);
    run.workbook = shell::read_file(file, shell::kMaxDocumentFileBytes);
    // An empty file is refused here, before anything is written; otherwise the template would be
    // stored with an empty workbook.
    if (run.workbook.empty()) throw std::runtime_error("Образец шаблона " + file.string() + " пуст");
    run.host().Notify("Добавлена возможность печати на принтеры секции и новый шаблон для этой печатной формы !");
}

// The sample's variables, placed on its workbook: the order and the waiter
// in the header above the column titles of row 3, the lines below them.
struct SampleVar {
    // The cells go to X_START and X_END as the two ends of a range, and before goes to
    // TEXT_BEFORE_VALUE. The order number, for one, spans A1 to C1 with its caption in front of
    // the value.
    std::string_view namevar, name;
    Location location;
    std::string_view from, to, before;
};
// These cells have to agree with the layout MakeSectionWorkbook produces: titles in A3 to C3, so
// the line variables sit in row 4 of the same columns. Moving a column there means moving it here
// and in the positions stored with the template below.
constexpr SampleVar kSectionSample[] = {
    {"oficiant", "Кто обслуживает", kHeader, "A2", "C2", ""},
    {"num_z", "Номер заказа", kHeader, "A1", "C1", "Заказ №"},
    {"num", "Номер по прядку", kRow, "A4", "A4", ""},
    {"name", "Наименование блюда", kRow, "B4", "B4", ""},
    {"kolvo", "Количество", kRow, "C4", "C4", ""},
};

// The 6 ties the pieces together: the template stores it as KOD_SPISKA, has_section_list looks for
// it, and the Variables({6}, ...) actions find their templates by it.
void insert_section_list(StepRun& run) {
    // The list table needs no key trigger: the key is drawn here.
    db::Query& q = with_params(
        run, "INSERT INTO PRINT_SPISOK (KOD, KOD_SPISOK, NAME_SPISOK) VALUES (GEN_ID(MY_GEN, 1), 6, :NS)");
    q.ParamByName("NS").AsString("Печать секций");
    q.ExecSQL();
}

void insert_section_template(StepRun& run) {
    // The key is drawn up front instead of being left to the insert, because the variable rows
    // below need it as KOD_FORMA.
    const std::int64_t form = run.NewKey();

    // The table's ruling (SETKA 0) runs from START_LINE to END_LINE: the
    // sample's table starts in column A.
    db::Query* q = &with_params(run,
                     "INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, HEAD_YX, TAIL_YX, START_LINE,\n"
                     "  END_LINE, UNICNAME, SHABLON, SETKA, DEFAUL)\n"
                     "VALUES (:KOD, 1, 6, :NAME, 'C3', 'C4', 'A', 'C', 11, :SHABLON, 0, 1)");
    q->ParamByName("KOD").AsInt64(form);
    q->ParamByName("NAME").AsString("Образец");
    q->ParamByName("SHABLON").AsBytes(run.workbook);
    q->ExecSQL();

    // Each pass prepares the statement again on the shared query, and so every parameter is bound
    // anew. Unlike the rows from variable_record, these are switched on at once (ENABLED 1), since
    // the sample's workbook has a place for them.
    for (const SampleVar& v : kSectionSample) {
        q = &with_params(run,
                         "INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END,\n"
                         "  STATIC_TYPE, TEXT_BEFORE_VALUE, MERGEE, WRAPP, MY_HORIZONTAL_ALIGNMENT, MY_FONT,\n"
                         "  FONT_BOLD, FONT_ITALIC, FONT_UNDERLINE, SETKA)\n"
                         "VALUES (:F, :NV, :NM, 1, :LOC, :XS, :XE, 0, :TB, :MG, 0, 0, 0, 0, 0, 0, 0)");
        q->ParamByName("F").AsInt64(form);
        q->ParamByName("NV").AsString(v.namevar);
        q->ParamByName("NM").AsString(v.name);
        q->ParamByName("LOC").AsInteger(v.location);
        q->ParamByName("XS").AsString(v.from);
        q->ParamByName("XE").AsString(v.to);
        // An absent caption is stored as NULL, not as an empty string.
        if (v.before.empty()) q->ParamByName("TB").Clear(); else q->ParamByName("TB").AsString(v.before);
        q->ParamByName("MG").AsInteger(v.location == kHeader ? 1 : 0);  // header fields span A:C
        q->ExecSQL();
    }
}

// --- step 57: the settings' text column in WIN1251 ---------------------------------

// The server no longer lets the column's definition be changed in place, and
// changing its type keeps the character set. So the text moves into a new
// column of the wanted set, which then takes the old one's name and place.
// The new column is committed before the copy can use it; a run interrupted
// after that commit finds it and goes on from there.
constexpr int kWin1251 = 52;
// The name doubles as the mark of an interrupted run: if the column is found at the start, an
// earlier run got past its commit. Renaming the constant would stop databases left in that state
// from being recognised.
constexpr const char* kNewStringParam = "STRING_PARAM_WIN1251";

// The defaults describe a column that does not exist. A charset of -1 also stands for a column
// without a recorded character set, so neither case matches kWin1251.
struct ColumnState {
    bool exists = false;
    int ordinal = 0;     // 1-based place among the table's columns
    int charset = -1;
    int collation = -1;
};

// Reads the state from the system tables. The place is counted, not taken from RDB$FIELD_POSITION,
// because the stored positions start at 0 and can have gaps after columns were dropped: with three
// columns before it, ORD is 3 and ordinal becomes 4, the 1-based number that ALTER ... POSITION
// expects. A collation set on the column itself wins over that of its domain.
ColumnState column_state(StepRun& run, std::string_view column) {
    db::Query& q = with_params(
        run,
        "SELECT F.RDB$CHARACTER_SET_ID AS CS, COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0) AS CO,\n"
        "  (SELECT COUNT(*) FROM RDB$RELATION_FIELDS P\n"
        "   WHERE P.RDB$RELATION_NAME = RF.RDB$RELATION_NAME AND P.RDB$FIELD_POSITION < RF.RDB$FIELD_POSITION) AS ORD\n"
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
        "WHERE RF.RDB$RELATION_NAME = 'MY_PARAM' AND RF.RDB$FIELD_NAME = :C");
    q.ParamByName("C").AsString(column);
    q.Open();
    ColumnState s;
    if (!q.IsEmpty()) {
        s.exists = true;
        s.charset = q.FieldByName("CS").IsNull() ? -1 : q.FieldByName("CS").AsInteger();
        s.collation = q.FieldByName("CO").AsInteger();
        s.ordinal = q.FieldByName("ORD").AsInteger() + 1;
    }
    q.Close();
    return s;
}

void string_param_to_win1251(StepRun& run) {
    // Both columns are looked at before anything changes, and the pair decides where to start.
    // Only the old one: the full move. Both: an earlier run stopped after its commit, so adding is
    // skipped. Only the new one: just the rename and the placing remain. Neither: an error.
    const ColumnState old = column_state(run, "STRING_PARAM");
    ColumnState fresh = column_state(run, kNewStringParam);
    // Collation 0 is the character set's own default, so a column in this state already has the
    // wanted definition and only the version is recorded.
    if (old.exists && old.charset == kWin1251 && old.collation == 0 && !fresh.exists) {
        run.InsertVersionRow();
        return;
    }
    if (!old.exists && !fresh.exists) throw std::runtime_error("MY_PARAM has no column STRING_PARAM");
    const std::string name = kNewStringParam;
    if (!fresh.exists) {
        run.Exec("ALTER TABLE MY_PARAM ADD " + name + " VARCHAR(250) CHARACTER SET WIN1251 COLLATE WIN1251");
        // The version row is not written yet, so if the program stops after this commit the
        // highest version is still below 57 and the step is offered again. Should another
        // workstation finish it while the claim is free, this call throws and the lines below do
        // not run.
        run.CommitAndContinue();
    }
    // Texts stored without a character set are CP1251 bytes already: they
    // are taken over unchanged.
    if (old.exists) {
        // Copies the whole column each time, so a resumed run starts the copy afresh and needs no
        // record of how far the last one got. The drop has to come after it, and before the
        // rename, which needs the old name to be free.
        run.Exec("UPDATE MY_PARAM SET " + name + " = STRING_PARAM");
        run.Exec("ALTER TABLE MY_PARAM DROP STRING_PARAM");
    }
    run.Exec("ALTER TABLE MY_PARAM ALTER " + name + " TO STRING_PARAM");
    // The new column was added at the end, so it is moved to the place noted before the old one
    // was dropped. If the old column was already gone there is no place to read, and 4 is used.
    run.Exec("ALTER TABLE MY_PARAM ALTER STRING_PARAM POSITION " + std::to_string(old.exists ? old.ordinal : 4));
    // In the same transaction as the copy, drop and rename, so the version cannot say 57 while the
    // column still has its interim name.
    run.InsertVersionRow();
}

// --- the steps -------------------------------------------------------------------

std::vector<Step> make_steps() {
    // The entries stand in upgrade order, since later ones build on columns, procedures and
    // templates made by earlier ones. Inside a step the actions run left to right. Whether
    // Version() comes first or last makes no difference to what is committed, because a step
    // without a midway commit is a single transaction.
    std::vector<Step> s;
    // The step's own number and its row's number are passed separately because they may differ, as
    // in step 25. Only step 5 gives a preparation.
    auto step = [&s](int n, VersionRow row, std::vector<Action> actions, Action prepare = {}) {
        s.push_back(Step{n, row, std::move(actions), std::move(prepare)});
    };
    auto row = [](int number, std::string_view name, std::string_view opis) { return VersionRow{number, name, opis}; };

    step(2, row(2, "5.0.1 Alfa", "Добавление параметров: 1. Лицевые счета прикрепляются только по карточкам.  2. Накопительные скидки можно учитывать за период"),
         {Version(), IntParam("DAYS", 60), IntParam("PERIOD", 0), IntParam("LS_ONLY_CARD", 0)});
    step(3, row(3, "5.0.10 Beta", "Добавление переменных в печатных формах заказа: Дата открытия, Время открытия, Дата закрытия, Время закрытия"),
         {Version(), Variables({2, 3}, kBillTimes)});
    step(4, row(4, "5.0.12 Gamma", "Изменение формы печати статистики лицевых счетов, и ещё по мелочам"),
         {Version(), Variables({4}, kAccountStatistics)});
    // The list row and the template go in before the columns are altered, and the template relies
    // on the workbook bytes left by the preparation, so insert_section_template cannot be listed
    // in a step without it.
    step(5, row(5, "5.2.1 Retail", "Добавление возможности печати на принтеры кухни"),
         {IntParam("MY_ZAKAZ", 1), insert_section_list, insert_section_template,
          Sql("ALTER TABLE MENU_STR ADD SECTION SMALLINT DEFAULT 1 NOT NULL"),
          Sql("ALTER TABLE ZAKAZ_STR ADD SECTION SMALLINT DEFAULT 1 NOT NULL, ADD PRINT_SECTION SMALLINT DEFAULT 0 NOT NULL"),
          Version()},
         prepare_section_workbook);
    step(6, row(6, "5.2.3 Retail", "Добавление переменной в печатных формах заказа для возможности печатать предварительный заказ."),
         {Version(), Variables({2, 3}, kPreOrder)});
    step(7, row(7, "5.2.5 Retail", "Добавление параметров: 1. Печать на кухню об удалении отпечатаных строк.  2. Удаление отпечатаных строк только начальником смены"),
         {Version(), IntParam("print_del_str", 0), IntParam("del_str_ns", 0)});
    step(8, row(8, "5.2.10 Retail", "Добавление в таблицу ZAKAZ поля Print для контроля количества отпечатанных бланков заказа"),
         {Version(), Sql("ALTER TABLE ZAKAZ ADD PRINT CHAR(2) DEFAULT '11' NOT NULL")});
    step(9, row(9, "5.2.11 Retail", "Добавление в базу таблицы MY_LOG"),
         {Version(), Sql("CREATE TABLE MY_LOG (KOD BIGINT NOT NULL, DATE_L DATE, TIME_L TIME, K_LOGIN BIGINT,\n"
                         "  NAME_PERSON VARCHAR(50), ARM VARCHAR(50), TEXT VARCHAR(250))")});
    step(10, row(10, "5.2.11 Retail", "Создание первичного ключа (поле KOD)"),
         {Version(), Sql("ALTER TABLE MY_LOG ADD CONSTRAINT PK_MY_LOG PRIMARY KEY (KOD)")});
    step(11, row(11, "5.2.11 Retail", "Добавление ключа по полу DATE_L"),
         {Version(), Sql("CREATE INDEX MY_LOG_DATE ON MY_LOG (DATE_L)")});
    step(12, row(12, "5.2.11 Retail", "Триггер \"Перед вставкой\" для таблицы MY_LOG"),
         {Version(), Script("CreateTriggerMY_LOG")});
    // Steps 13 to 17 depend on their order: the server refuses to drop a column that a procedure
    // still uses. So UPDATE_LS lets go of KASSA, the column is dropped, SUMMA_NACENKA is added,
    // KASSA returns with it in its formula, and the procedure is restored.
    step(13, row(13, "5.2.15 Retail", "Упрощение процедуры UPDATE_LS для того чтобы можно было удалить поле касса"),
         {Version(), Script("UpdateLS1")});
    step(14, row(14, "5.2.15 Retail", "Удаление поля KASSA из таблицы ZAKAZ"),
         {Version(), Sql("ALTER TABLE ZAKAZ DROP KASSA")});
    // The inner cast rounds the markup to two decimals before it becomes a floating value: a SUMMA
    // of 333.33 at 7 % gives 23.3331, stored as 23.33.
    step(15, row(15, "5.2.15 Retail", "Добавление в таблицу ZAKAZ поля PERCENT_NACENKA и SUMMA_NACENKA для наценки за обслуживание"),
         {Version(), Sql("ALTER TABLE ZAKAZ ADD PERCENT_NACENKA SMALLINT DEFAULT 0 NOT NULL,\n"
                         "  ADD SUMMA_NACENKA COMPUTED BY (CAST(CAST(SUMMA*PERCENT_NACENKA/100 AS NUMERIC(12,2)) AS DOUBLE PRECISION))")});
    step(16, row(16, "5.2.15 Retail", "Создание поля KASSA в таблице ZAKAZ"),
         {Version(), Sql("ALTER TABLE ZAKAZ ADD KASSA COMPUTED BY (SUMMA-SKIDKA+SUMMA_NACENKA), ADD NAME_NACENKA VARCHAR(70)")});
    step(17, row(17, "5.2.15 Retail", "Восстановление процедуры UPDATE_LS"),
         {Version(), Script("UpdateLS2")});
    step(18, row(18, "5.2.15 Retail", "Удаление поля KASSA из таблицы SMENA"),
         {Version(), Sql("ALTER TABLE SMENA DROP KASSA")});
    step(19, row(19, "5.2.15 Retail", "Создание поля NACENKA в таблице SMENA"),
         {Version(), Sql("ALTER TABLE SMENA ADD NACENKA DOUBLE PRECISION DEFAULT 0 NOT NULL")});
    // The formula names NACENKA, so this has to follow step 19, which adds that column.
    step(20, row(20, "5.2.15 Retail", "Создание поля KASSA в таблице SMENA"),
         {Version(), Sql("ALTER TABLE SMENA ADD KASSA COMPUTED BY (NEW_SUMMA_ZAKAZOV + TAKE_FROM_LS  - SEND_TO_LS + NACENKA)")});
    step(21, row(21, "5.2.15 Retail", "Изменение ХП UPDATE_ACTIVE_SMENA для учёта наценок"),
         {Version(), Script("UpdateActiveSmena"), Script("CloseZakaz")});
    // The closing update has no list filter: it moves every variable named 'kassa', in whatever
    // template, to location 4, which is kEnd.
    step(22, row(22, "5.2.15 Retail", "Добавление в формы печати заказов печати наценок"),
         {Version(), Variables({2, 3, 5}, kMarkupSum), Variables({5}, kTotalsCash), Variables({2, 3}, kBillMarkup),
          Sql("UPDATE PRINT_VARIABLES SET LOCATION = 4 WHERE NAMEVAR = 'kassa'")});
    step(23, row(23, "5.2.15 Retail", "Добавление параметра my_language и наценки 0 %"),
         {Version(), IntParam("my_language", 0), IntStringParam("nacenka", 0, " Без наценки")});
    step(24, row(24, "5.3.10 Retail", "Создание поля IMAGE_PARAM в таблице MY_PARAM"),
         {Version(), Sql("ALTER TABLE MY_PARAM ADD IMAGE_PARAM BLOB SUB_TYPE 0 SEGMENT SIZE 80")});
    // 26 to 28 were never used: this step leaves the database at 29.
    step(25, row(29, "5.3.14 Retail", "Создание ХП ADD_ZAKAZ_STR и исправление ХП CloseZakaz для упрощеной реализации"),
         {Version(), Script("UpdateActiveSmena"), Script("CloseZakaz2"), Script("Add_Zakaz_Str")});
    step(30, row(30, "5.4.2 Retail", "Исправление ХП CloseZakaz для упрощеной реализации"),
         {Version(), Script("Close_Zakaz3")});
    step(31, row(31, "5.4.3 Retail", "Создание поля MY_INFO в таблице ZAKAZ для пред.заказов"),
         {Version(), Sql("ALTER TABLE ZAKAZ ADD MY_INFO BLOB SUB_TYPE 1 SEGMENT SIZE 80")});
    step(32, row(32, "5.4.5 Retail", "Создание поля DATE_STATUS и TIME_STATUS в таблице ZAKAZ для пред.заказов"),
         {Version(), Sql("ALTER TABLE ZAKAZ ADD DATE_STATUS DATE, ADD TIME_STATUS TIME")});
    step(33, row(33, "5.4.5 Retail", "Создание поля KOD_KLIENT в таблице ZAKAZ для пред.заказов"),
         {Version(), Sql("ALTER TABLE ZAKAZ ADD KOD_KLIENT BIGINT")});
    step(34, row(34, "5.4.7 Retail", "Защита от имитаций путём ведения списка доступных адресов, и изменение наименования поля STATUS в таблице Person"),
         {Version(), Sql("ALTER TABLE PERSON ALTER STATUS TO STATUS_PERSON")});
    step(35, row(35, "5.5.1 Retail", "Добавлено поле S_KOD в таблицу MENU_STR"),
         {Version(), Sql("ALTER TABLE MENU_STR ADD S_KOD VARCHAR(50)")});
    step(36, row(36, "5.5.4 Retail", "Добавление в формы печати секций заголовка группы блюд"),
         {Version(), Variables({6}, kSectionGroup)});
    // A difference of two timestamps is in days, so times 1440 gives minutes. ALL_TIME is thus the
    // time left at the moment of reading: with MY_TIME 30 and a start 12 minutes ago it is 18, it
    // turns negative once the time is exceeded, and it is NULL while START_TIME is not set.
    step(37, row(37, "5.5.5 Retail", "Добавлено поле MY_TIME в таблицы MENU_STR и ZAKAZ_STR и START_TIME, ALL_TIME в ZAKAZ_STR"),
         {Version(), Sql("ALTER TABLE MENU_STR ADD MY_TIME INTEGER"),
          Sql("ALTER TABLE ZAKAZ_STR ADD MY_TIME INTEGER, ADD START_TIME TIMESTAMP,\n"
              "  ADD ALL_TIME COMPUTED BY (CAST(MY_TIME - ((CURRENT_TIMESTAMP - START_TIME) * 1440) AS BIGINT))")});
    step(38, row(38, "5.5.5 Retail", "Добавлена процедура BLUDO_START_TIME и новый параметр timealarm"),
         {Script("Bludo_Start_Time"), Version(), IntParam("timealarm", 5)});
    step(39, row(39, "5.5.5 Retail", "Добавлено поле MY_ALARM в таблицы MENU_STR и ZAKAZ_STR"),
         {Version(), Sql("ALTER TABLE MENU_STR ADD MY_ALARM INTEGER"), Sql("ALTER TABLE ZAKAZ_STR ADD MY_ALARM INTEGER")});
    step(40, row(40, "5.5.5 Retail", "Добавлено поле END_TIME в таблицу ZAKAZ_STR"),
         {Version(), Sql("ALTER TABLE ZAKAZ_STR ADD END_TIME TIMESTAMP")});
    step(41, row(41, "5.5.5 Retail", "Добавлена процедура MYDATETIME"),
         {Version(), Script("MyDateTime")});
    // Copies the design texts once, as they stand when the step runs. The head and tail go to the
    // memo column, the others to STRING_PARAM.
    step(42, row(42, "5.5.7 Retail", "Пар-ры прямой печ. зак. DisZakNac DisZakSkid DisZakItog DisZakHead DisZakTail"),
         {Version(), StringParam("DisZakNac", &DirectPrintTexts::ZakNac), StringParam("DisZakSkid", &DirectPrintTexts::ZakSkid),
          StringParam("DisZakItog", &DirectPrintTexts::ZakItog), MemoParam("DisZakHead", &DirectPrintTexts::ZakHead),
          MemoParam("DisZakTail", &DirectPrintTexts::ZakTail)});
    step(43, row(43, "5.5.7 Retail", "Пар-ры прямой печ. зак. DisZakTab DisZakTabE"),
         {Version(), StringParam("DisZakTab", &DirectPrintTexts::ZakTab), IntParam("DisZakTabE", 1)});
    step(44, row(44, "5.5.8 Retail", "Пар-ры печ меню DisMenuHead DisMenuTail DisMenuTab"),
         {Version(), MemoParam("DisMenuHead", &DirectPrintTexts::MenuHead), MemoParam("DisMenuTail", &DirectPrintTexts::MenuTail),
          StringParam("DisMenuTab", &DirectPrintTexts::MenuTab)});
    // Has to come before step 46, which drops two computed columns: the procedures must not depend
    // on them at that point. Step 47 brings the procedures back.
    step(45, row(45, "5.5.15 Retail", "Деактивация процедур UPDATE_LS и UPDATE_ACTIVE_SMENA"),
         {Version(), Script("For_Nacenka_Step1")});
    // KASSA is dropped first and created last because its formula uses SUMMA_NACENKA. With SUMMA
    // 1000, 10 percent, NACENKA 50, SKIDKA 100 and KASSA_SUMMA 200, the markup is 100 + 50 = 150
    // and KASSA is 1000 - 100 + 150 - 200 = 850.
    step(46, row(46, "5.5.15 Retail", "Изменение БД для введения наценки суммой и чека суммой"),
         {Version(), Sql("ALTER TABLE ZAKAZ DROP KASSA"), Sql("ALTER TABLE ZAKAZ DROP SUMMA_NACENKA"),
          Sql("ALTER TABLE ZAKAZ ADD NACENKA DOUBLE PRECISION DEFAULT 0 NOT NULL"),
          Sql("ALTER TABLE ZAKAZ ADD KASSA_SUMMA DOUBLE PRECISION DEFAULT 0 NOT NULL"),
          Sql("ALTER TABLE ZAKAZ ADD SUMMA_NACENKA COMPUTED BY (CAST(CAST(SUMMA*PERCENT_NACENKA/100 AS NUMERIC(12,2)) AS DOUBLE PRECISION)+NACENKA)"),
          Sql("ALTER TABLE ZAKAZ ADD KASSA COMPUTED BY (SUMMA-SKIDKA+SUMMA_NACENKA-KASSA_SUMMA)"),
          Sql("ALTER TABLE SMENA ADD REAL_KASSA DOUBLE PRECISION DEFAULT 0 NOT NULL")});
    step(47, row(47, "5.5.15 Retail", "Активация процедур UPDATE_LS и UPDATE_ACTIVE_SMENA изменения в Close_Zakaz"),
         {Version(), Script("For_Nacenka_Step2"), Script("UpdateActiveSmena2"), Script("CloseZakaz4")});
    step(48, row(48, "5.5.16 Retail", "Добавление в формы печати итогов печати оплат суммой"),
         {Version(), Variables({5}, kChecksBySum)});
    step(49, row(49, "5.5.21 Retail", "Добавление в формы печати заказов со скидкой и без данных Л/С"),
         {Version(), Variables({2, 3}, kAccountName)});
    step(50, row(50, "5.5.24 Retail", "Добавлено поле USE_NAC и PERCENT_NAC в таблицу LS"),
         {Version(), Sql("ALTER TABLE LS ADD USE_NAC CHAR(1) DEFAULT 'N' NOT NULL, ADD PERCENT_NAC INTEGER DEFAULT 0 NOT NULL")});
    step(51, row(51, "5.6.25 Retail", "03/11/2012  Добавлены поля NACENKA_ENABLED NACENKA_NAME NACENKA_PERCENT в таблицу PERSON"),
         {Version(), Sql("ALTER TABLE PERSON ADD NACENKA_ENABLED SMALLINT DEFAULT 0 NOT NULL,\n"
                         "  ADD NACENKA_NAME VARCHAR(100) CHARACTER SET WIN1251 DEFAULT 'Обслуживание' NOT NULL COLLATE WIN1251,\n"
                         "  ADD NACENKA_PERCENT SMALLINT DEFAULT 10 NOT NULL")});
    step(52, row(52, "5.6.27 Retail", "14/05/2013  Расширение поля INFO_ZAKAZ таблицы ZAKAZ с 50 до 120 символов"),
         {Version(), Sql("ALTER TABLE ZAKAZ ALTER INFO_ZAKAZ TYPE VARCHAR(120) CHARACTER SET NONE")});
    step(53, row(53, "5.6.28 Retail", "16/09/2013  Добавление поля TIP в таблицу PERSON"),
         {Version(), Sql("ALTER TABLE PERSON ADD TIP SMALLINT DEFAULT 0 NOT NULL")});
    // FLG_DEL is computed at each read as the minutes since START_TIME, and is NULL for a row
    // without one.
    step(54, row(54, "5.6.28 Retail", "07/10/2013  Создаём новую таблицу очереди команд ACTIONS_TURN"),
         {Version(), Sql("CREATE TABLE ACTIONS_TURN (KOD BIGINT NOT NULL, STATUS INTEGER DEFAULT 0 NOT NULL,\n"
                         "  START_TIME TIMESTAMP, KOD_ACTION INTEGER DEFAULT 0 NOT NULL, KOD_ZAKAZ BIGINT DEFAULT 0 NOT NULL,\n"
                         "  KOD_PERSON BIGINT DEFAULT 0 NOT NULL,\n"
                         "  FLG_DEL COMPUTED BY (CAST((CURRENT_TIMESTAMP - START_TIME)*1440 AS BIGINT)))")});
    step(55, row(55, "5.6.28 Retail", "07/10/2013  В таблице ACTIONS_TURN создаём первичный индекс"),
         {Version(), Sql("ALTER TABLE ACTIONS_TURN ADD CONSTRAINT PK_ACTIONS_TURN PRIMARY KEY (KOD)")});
    step(56, row(56, "5.6.28 Retail", "07/10/2013  В таблице ACTIONS_TURN создаём триггер для записи уникального значения первичного ключа"),
         {Version(), Script("NewTrigger")});
    // No Version() here: the function writes the version row itself on both of its successful
    // paths, and a second one would record the version twice.
    step(57, row(57, "5.7.10 Retail", "16/05/2014  В таблице MY_PARAM, в поле STRING_PARAM устанавливаем набор символов WIN1251 и COLLATE WIN1251"),
         {string_param_to_win1251});
    step(58, row(58, "5.7.10 Retail", "22/05/2014 Добавление в формы печати итогов поля наценки суммой"),
         {Version(), Variables({5}, kTotalsDiscountSum)});
    step(59, row(59, "5.7.10 Retail", "22/05/2014 Добавление в формы печати заказа со скидкой поля наценки суммой"),
         {Version(), Variables({2}, kBillDiscountSum)});
    return s;
}

}  // namespace

// Built on the first call and never changed afterwards, so pointers to its elements, such as those
// FindStep returns, stay good for the rest of the program.
const std::vector<Step>& Steps() {
    static const std::vector<Step> steps = make_steps();
    return steps;
}

// Searches by the step's number, not by the version it leaves behind. Step 25 leaves version 29,
// so FindStep(25) finds it while 26 to 29 give null, as does 1. Callers have to check for null.
const Step* FindStep(int number) {
    const auto& steps = Steps();
    const auto it = std::find_if(steps.begin(), steps.end(), [number](const Step& s) { return s.number == number; });
    return it == steps.end() ? nullptr : &*it;
}

namespace {

// Agrees to every question and drops every message, so a step run with it goes through without a
// dialog, including the notice that prepare_section_workbook sends. Errors still reach the caller
// as exceptions.
class QuietHost : public UpgradeHost {
public:
    bool Confirm(const std::string&, const std::string&) override { return true; }
    void Notify(const std::string&) override {}
    void ShowError(const std::string&) override {}
};

bool has_section_list(StepRun& run) {
    db::Query& q = run.Prepare("SELECT COUNT(*) FROM PRINT_SPISOK WHERE KOD_SPISOK = 6");
    q.Open();
    const bool found = q.Fields(0).AsInt64() > 0;
    q.Close();
    return found;
}

}  // namespace

// True means the step was committed here, false that another workstation has already done it; any
// other failure is rolled back and rethrown. The run lives inside the try block, so its query is
// already destroyed when a handler rolls the transaction back.
bool RunStep(const UpgradeContext& ctx, UpgradeHost& host, const Step& step) {
    db::Transaction& write = *ctx.Writer.TransactionWrite;
    try {
        StepRun run(ctx, host, step.row);
        // Outside the write transaction on purpose: the claim locks the version row, and other
        // workstations would wait for as long as the preparation takes. If it throws, the handler
        // below calls RollbackQuietly although this step has not started a transaction.
        if (step.prepare) step.prepare(run);
        core::writer::StartWrite(write);
        // Row number 0 means there is no version to claim. For real steps the claim comes before
        // the first action, so nothing is changed twice.
        if (step.row.number != 0 && !run.Claim()) {
            core::writer::RollbackQuietly(&write);
            return false;
        }
        for (const Action& a : step.actions) a(run);
        write.Commit();
        return true;
    } catch (const DoneElsewhere&) {
        // Undoes only the transaction begun after the midway commit; the part committed before it
        // stays, and the other workstation has completed it.
        core::writer::RollbackQuietly(&write);
        return false;
    } catch (...) {
        core::writer::RollbackQuietly(&write);
        throw;
    }
}

}  // namespace core::schema::upgrade::detail

namespace core::schema::upgrade {

// Adds the kitchen-section sample outside the numbered upgrades, combining what steps 5 and 36 do
// for list 6 but altering no tables. Each call inserts another template. The result of RunStep is
// not needed: with row number 0 there is no claim to lose, so it either commits or throws.
void AddSectionSample(const UpgradeContext& ctx) {
    using namespace detail;
    QuietHost host;
    static constexpr VersionRow kNoRow{0, "", ""};
    const Step sample{0, kNoRow,
                      {[](StepRun& run) {
                           // The list row is added only if missing, as the database may already
                           // have it. The order after it counts too: Variables looks up the
                           // templates of list 6, so the new one has to be inserted first to get
                           // its group heading.
                           if (!has_section_list(run)) insert_section_list(run);
                       },
                       insert_section_template, Variables({6}, kSectionGroup)},
                      prepare_section_workbook};
    RunStep(ctx, host, sample);
}

}  // namespace core::schema::upgrade
