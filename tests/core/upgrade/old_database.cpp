#include "tests/core/upgrade/old_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "core/schema/schema.h"
#include "core/schema/upgrade/Scripts.h"
#include "platform/shell/files.h"

namespace test {

// The session's context is the base; the design texts and the workbook maker are then replaced
// with fixed ones, so the steps get the same input in each test.
core::schema::upgrade::UpgradeContext DataModule::Context(const std::filesystem::path& programFolder) {
    core::schema::upgrade::UpgradeContext ctx = Session::Context(programFolder);
    ctx.DesignTexts = DesignTexts();
    ctx.MakeWorkbook = PlaceholderWorkbook;
    return ctx;
}

// Gives 0 when no version can be read, which no database from OldSchema has, as those start at 1.
int DataModule::Version() { return core::schema::upgrade::ReadSchemaVersion(MyDB, TransactionRead).value_or(0); }

// The question is recorded before the preset answer is returned, so a test can check what was
// asked after a refusal too.
bool RecordingHost::Confirm(const std::string& caption, const std::string& text) {
    questions.push_back({caption, text});
    return answer;
}

core::schema::upgrade::DirectPrintTexts DesignTexts() {
    core::schema::upgrade::DirectPrintTexts t;
    t.ZakNac = "Наценка:";
    t.ZakSkid = "Скидка:";
    t.ZakItog = "ИТОГО:";
    t.ZakTab = "N   Наименование     К-во   Цена   Сумма";
    t.ZakHead = "Кафе\r\nулица";
    t.ZakTail = "= С П А С И Б О =";
    t.MenuHead = "М Е Н Ю";
    t.MenuTail = "Приятного аппетита\r\n";
    t.MenuTab = "Наименование   Выход   Цена";
    return t;
}

void PlaceholderWorkbook(const std::filesystem::path& file) { shell::write_file_atomic(file, kPlaceholderWorkbook); }

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    const char* tmp = std::getenv("VORLANTO_TEST_TMP");
    // The process id keeps parallel test processes apart and the counter keeps folders within one
    // process apart: process 4711 gets upgrade-4711-0, then upgrade-4711-1. An empty variable
    // counts as unset.
    path_ = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
            ("upgrade-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process id can come round again, so a folder left by an earlier run is emptied first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    std::filesystem::remove_all(path_, ec);
}

namespace {

using core::schema::upgrade::detail::LeadingWords;

// Tables and procedures the steps create.
const std::set<std::string> kStepTables = {"MY_LOG", "ACTIONS_TURN"};
// BuildVersion1 skips these so that the steps can create them; a step that creates another
// procedure needs its name here.
const std::set<std::string> kStepProcedures = {"ADD_ZAKAZ_STR", "BLUDO_START_TIME", "MYDATETIME", "CLOSE_ZAKAZ"};

// What the steps add to the tables of version 1, taken away again; and the
// columns they changed, in their form before. Each statement is committed
// on its own (a column dropped and made anew needs the drop committed).
const char* const kBackToVersion1[] = {
    "ALTER TABLE PERSON DROP NACENKA_ENABLED, DROP NACENKA_NAME, DROP NACENKA_PERCENT, DROP TIP",
    "ALTER TABLE PERSON ALTER STATUS_PERSON TO STATUS",
    "ALTER TABLE SMENA DROP KASSA, DROP REAL_KASSA",
    "ALTER TABLE SMENA DROP NACENKA",
    "ALTER TABLE SMENA ADD KASSA COMPUTED BY (NEW_SUMMA_ZAKAZOV + TAKE_FROM_LS - SEND_TO_LS)",
    "ALTER TABLE ZAKAZ DROP KASSA",
    "ALTER TABLE ZAKAZ DROP SUMMA_NACENKA",
    "ALTER TABLE ZAKAZ DROP KASSA_SUMMA, DROP NACENKA, DROP NAME_NACENKA, DROP PERCENT_NACENKA, DROP PRINT,"
    " DROP MY_INFO, DROP DATE_STATUS, DROP TIME_STATUS, DROP KOD_KLIENT",
    "ALTER TABLE ZAKAZ DROP INFO_ZAKAZ",
    "ALTER TABLE ZAKAZ ADD INFO_ZAKAZ VARCHAR(50) CHARACTER SET NONE",
    "ALTER TABLE ZAKAZ ALTER INFO_ZAKAZ POSITION 8",
    "ALTER TABLE ZAKAZ ADD KASSA COMPUTED BY (SUMMA-SKIDKA)",
    "ALTER TABLE ZAKAZ_STR DROP ALL_TIME",
    "ALTER TABLE ZAKAZ_STR DROP SECTION, DROP PRINT_SECTION, DROP MY_TIME, DROP START_TIME, DROP MY_ALARM,"
    " DROP END_TIME",
    "ALTER TABLE MENU_STR DROP S_KOD, DROP SECTION, DROP MY_TIME, DROP MY_ALARM",
    "ALTER TABLE MY_PARAM DROP IMAGE_PARAM, DROP STRING_PARAM",
    "ALTER TABLE MY_PARAM ADD STRING_PARAM VARCHAR(250) CHARACTER SET NONE",
    "ALTER TABLE MY_PARAM ALTER STRING_PARAM POSITION 4",
    "ALTER TABLE LS DROP USE_NAC, DROP PERCENT_NAC",
};

// The table a definition belongs to, "" for none.
std::string table_of(const std::vector<std::string>& w) {
    if (w.size() >= 3 && (w[0] == "CREATE" || w[0] == "ALTER") && w[1] == "TABLE") return w[2];
    // The words CREATE, INDEX, X, ON, LS give LS, and CREATE, TRIGGER, X, FOR, LS give LS as well.
    // The bound i + 1 keeps both w[1] and the word after the match in range.
    for (std::size_t i = 1; i + 1 < w.size(); ++i)
        if ((w[0] == "CREATE" && w[1] == "INDEX" && w[i] == "ON") || (w[1] == "TRIGGER" && w[i] == "FOR"))
            return w[i + 1];
    return {};
}

// Runs one statement in its own transaction. If it throws, Commit is not reached and the exception
// goes to the caller.
void run(db::Database& d, const std::string& sql) {
    db::Transaction tr(d);
    db::Query q(d, tr);
    q.ParamCheck = false;
    q.SQL.SetText(sql);
    q.ExecSQL();
    tr.Commit();
}

// The whole script shares one transaction, committed only after its last statement, unlike run,
// which commits statement by statement.
void run_script(db::Database& d, const std::string& text) {
    db::Transaction tr(d);
    db::Script s(d, tr);
    s.SQL.SetText(text);
    s.ExecuteScript();
    tr.Commit();
}

// The forms refer to the lists by KOD_SPISKA: list 2 has two forms, of which only 502 is the
// default, and list 4 has none. Variables belong to forms 502 and 504 only.
const char* const kVersion1Rows = R"(
INSERT INTO MY_VERSION (NUMBER_VER, NAME_VER, OPIS) VALUES (1, '5.0.0 Alfa', 'Первая версия базы данных');
INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM) VALUES ('ONLY_MEROV', 0);
INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('NAME_RUB', 'руб.');
INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('NAME_KOP', 'коп.');
INSERT INTO PRINT_SPISOK (KOD, KOD_SPISOK, NAME_SPISOK) VALUES (GEN_ID(MY_GEN, 1), 1, 'Печать меню');
INSERT INTO PRINT_SPISOK (KOD, KOD_SPISOK, NAME_SPISOK) VALUES (GEN_ID(MY_GEN, 1), 2, 'Печать заказа со скидкой');
INSERT INTO PRINT_SPISOK (KOD, KOD_SPISOK, NAME_SPISOK) VALUES (GEN_ID(MY_GEN, 1), 3, 'Печать заказа без скидки');
INSERT INTO PRINT_SPISOK (KOD, KOD_SPISOK, NAME_SPISOK) VALUES (GEN_ID(MY_GEN, 1), 4, 'Статистика лицевых счетов');
INSERT INTO PRINT_SPISOK (KOD, KOD_SPISOK, NAME_SPISOK) VALUES (GEN_ID(MY_GEN, 1), 5, 'Итоги смен');
INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, DEFAUL, UNICNAME) VALUES (501, 1, 1, 'Меню', 1, 501);
INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, DEFAUL, UNICNAME) VALUES (502, 1, 2, 'Счёт со скидкой', 1, 502);
INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, DEFAUL, UNICNAME) VALUES (503, 0, 2, 'Счёт узкий', 0, 503);
INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, DEFAUL, UNICNAME) VALUES (504, 1, 3, 'Счёт', 1, 504);
INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, DEFAUL, UNICNAME) VALUES (505, 1, 5, 'Итоги', 1, 505);
INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END) VALUES (502, 'kassa', 'Касса', 1, 2, 'E', 'E');
INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END) VALUES (504, 'kassa', 'Касса', 1, 2, 'E', 'E');
INSERT INTO PRINT_VARIABLES (KOD_FORMA, NAMEVAR, NAME, ENABLED, LOCATION, X_START, X_END) VALUES (504, 'name', 'Наименование блюда', 1, 0, 'A', 'A');
)";

// Fixtures must never fail quietly.
class FixtureHost : public core::schema::upgrade::UpgradeHost {
public:
    bool Confirm(const std::string&, const std::string&) override { return true; }
    void Notify(const std::string&) override {}
    // Turns an error a step reports into an exception with the same text, while questions are
    // answered yes and notices dropped.
    void ShowError(const std::string& text) override { throw std::runtime_error(text); }
};

}  // namespace

// Expects a database without these tables. Triggers and procedures are held back in `code`,
// because the server refuses to drop a column that one of them uses.
void BuildVersion1(db::Database& d) {
    std::vector<std::string> code;
    for (const std::string& stmt : core::schema::Statements(core::schema::SchemaSql())) {
        const auto w = LeadingWords(stmt, 8);
        // Leaves out the step tables together with their indices and triggers, which could not be
        // created without them.
        if (kStepTables.count(table_of(w))) continue;
        if (w.size() >= 2 && w[0] == "CREATE" && (w[1] == "TRIGGER" || w[1] == "PROCEDURE")) {
            if (w[1] == "PROCEDURE" && kStepProcedures.count(w[2])) continue;
            // This one procedure is created in the form UpdateActiveSmenaForm gives; the others
            // are taken from the schema as they stand.
            code.push_back(w[1] == "PROCEDURE" && w[2] == "UPDATE_ACTIVE_SMENA"
                               ? core::schema::upgrade::detail::UpdateActiveSmenaForm("CREATE", false)
                               : stmt);
            continue;
        }
        run(d, stmt);
    }
    // The order of the list counts: SMENA, for one, must lose its KASSA column before the computed
    // one of the same name is added.
    for (const char* sql : kBackToVersion1) run(d, sql);
    // A procedure compiles against the tables as they now are.
    for (const std::string& def : code) run_script(d, core::schema::upgrade::detail::WrapScript({def}));
    // Rows come last, since STRING_PARAM is dropped and added again above and would lose values
    // such as 'руб.' inserted earlier.
    run_script(d, kVersion1Rows);
}

// Nothing is built until the returned function is called with a database; the version is captured
// by value. OldSchema(3) builds version 1 and then runs the steps from 1 to 3.
SchemaBuilder OldSchema(int version) {
    return [version](db::Database& d) {
        BuildVersion1(d);
        if (version == 1) return;
        DataModule dm(d);
        // Serves as the program folder for the steps and is deleted when the function returns, so
        // nothing may refer to its files afterwards.
        TempFolder folder;
        FixtureHost host;
        const core::schema::upgrade::Result r = core::schema::upgrade::RunSteps(dm.Context(folder.path()), host, 1, version);
        // Steps need not stop at each number, so asking for one they do not end on throws here
        // instead of giving a test the wrong schema.
        if (r.version != version) throw std::logic_error("no step leaves a database at version " + std::to_string(version));
    };
}

}  // namespace test
