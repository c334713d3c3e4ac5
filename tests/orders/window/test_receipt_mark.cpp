// An order's unfinished receipt on one workstation, seen by its handlers:
// a mark the previous version left in MY_PARAM is honoured after the
// database gained the program's own table; this workstation's own mark
// blocks only what its register's notes say may have gone through; and the
// way out is a shift chief's, checked again behind the order's lock. A
// workstation's identity and name whatever its folder and computer name
// hold, and names an earlier version recorded as they stood, shown on one
// line.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/FiscalRegister.h"
#include "core/Globals.h"
#include "core/ReceiptMark.h"
#include "core/WorkstationIdentity.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_ReceiptMark.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"
#include "printing/PrintServer.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/support/any_names.h"
#include "tests/support/simulated_register.h"
#include "tests/support/test_tmp.h"

namespace {

const char* const kCloseQuestion = "После закрытия заказа корректировки в нём будут недоступны. Продолжить?";

class ReceiptMarkHere : public test::OrderWindowTest, protected test::SimulatedRegister {
protected:
    explicit ReceiptMarkHere(const BeforeStart& beforeStart = {}) : OrderWindowTest(beforeStart) {
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(1);
        DataReady = true;
        Form_VariantsPrint->RG_KS.ItemIndex(0);
        // A cashier: a refusal is a message, with no offer to settle.
        CurrentUserStatus = kStatusCashier;
    }
    ~ReceiptMarkHere() override { core::fiscal::Confirmed(Order()); }

    std::string Kod() const { return std::to_string(Order()); }
    // The names bound as they are (any character, a CR LF too).
    void Insert(const db::StringList& sql, const std::vector<std::pair<const char*, std::string>>& texts) {
        db::Transaction w(database().db());
        w.StartTransaction();
        db::Query q(database().db(), w);
        q.SQL = sql;
        for (const auto& [name, value] : texts) q.ParamByName(name).AsString(value);
        q.ExecSQL();
        w.Commit();
    }
    void LegacyMark(const std::string& workstation) {
        Insert({"INSERT INTO MY_PARAM (NAME_PARAM, FLOAT_PARAM, STRING_PARAM, DATE_PARAM) VALUES ('ReceiptStarted', " +
                Kod() + ", :W, CURRENT_TIMESTAMP)"},
               {{"W", workstation}});
    }
    // `attachment`: the one that made it (NULL: an earlier program's mark);
    // `token`: its notes token (none: an earlier program's). The names bound as they are.
    void Mark(const std::string& id, const std::string& name, const std::string& attachment = "NULL",
              const std::string& token = {}) {
        Insert({"INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME, KOD_PERSON, START_TIME, "
                "ATTACHMENT_ID, NOTES_TOKEN) VALUES (" + Kod() + ", :I, :N, " + std::to_string(AdminKod()) +
                ", CURRENT_TIMESTAMP, " + attachment + ", " + (token.empty() ? "NULL" : "'" + token + "'") + ")"},
               {{"I", id}, {"N", name}});
    }
    void Reopen() {
        exec("UPDATE ZAKAZ SET STATUS = 1, DATE_CLOSE = NULL, KOD_SMENA_CLOSE = NULL WHERE KOD = " + Kod());
        Load();
        host().clearMessageBoxes();
    }
    // Another program's attachment to the database, running.
    struct Running {
        std::unique_ptr<db::Database> db;
        std::string attachment;
    };
    Running AnotherProgram() {
        Running r{database().attach(), {}};
        r.attachment = test::TempDatabase::rows(*r.db, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").at(0).at(0);
        return r;
    }
    int Marks() {
        return std::stoi(one("SELECT (SELECT COUNT(*) FROM RECEIPT_MARK) + (SELECT COUNT(*) FROM MY_PARAM WHERE "
                             "NAME_PARAM = 'ReceiptStarted') FROM RDB$DATABASE"));
    }
    // This workstation's register closed the order's receipt, and its close
    // did not reach the database.
    void ReceiptWentThroughHere() {
        core::fiscal::NoteClosing(Order());
        ASSERT_TRUE(core::fiscal::ReceiptRegistered(Order()));
    }
    void Close() {
        host().answerMessageBox(ui::IDOK, kCloseQuestion);
        Form_Zakaz->BtnClose.Click();
    }
    bool AddTea() {
        db::Query dish(Form_Base->MyDB, Form_Base->TransactionRead);
        dish.SQL = {"SELECT * FROM MENU_STR WHERE KOD = " + std::to_string(Dish(1))};
        dish.Open();
        std::int64_t key = 0;
        const bool done = Form_Vibor->SetZakazStr(dish, key, 1.0);
        dish.Close();
        return done;
    }
    std::string Lines() { return one("SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + Kod()); }
};

TEST_F(ReceiptMarkHere, APreviousVersionsMarkIsHonouredAfterTheUpgrade) {
    // Another workstation's: refused, naming it, whatever is tried.
    const std::string other = "kassa-2 /opt/vorlanto/";
    LegacyMark(other);
    const std::string refusal = core::receipt_mark::RefusalText("7", {"", other, {}, 0, "", true, {}});
    Close();
    EXPECT_FALSE(AddTea());
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion, refusal, refusal}));
    EXPECT_EQ(OrderColumn("STATUS"), "1");
    EXPECT_EQ(Lines(), "2");
    EXPECT_EQ(Closed(), 0);

    // This workstation's, by the name that version recorded: its close
    // finishes without a second receipt, and the mark goes.
    exec("DELETE FROM MY_PARAM WHERE NAME_PARAM = 'ReceiptStarted'");
    LegacyMark(core::fiscal::WorkstationName());
    ReceiptWentThroughHere();
    host().clearMessageBoxes();
    Close();
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion}));
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(Marks(), 0);
}

TEST_F(ReceiptMarkHere, ThisWorkstationsOwnMarkBlocksOnlyAReceiptThatMayHaveGoneThrough) {
    const core::receipt_mark::Workstation me = core::fiscal::ThisWorkstation();
    // Killed before its register was asked: the mark is void and goes with the next change.
    Mark(me.id, me.name);
    EXPECT_TRUE(AddTea());
    EXPECT_EQ(Lines(), "3");
    EXPECT_EQ(Marks(), 0);
    EXPECT_TRUE(Messages().empty());

    // Killed after its receipt: nothing but the close may change the order,
    // and the close registers nothing again.
    Mark(me.id, me.name);
    ReceiptWentThroughHere();
    EXPECT_FALSE(AddTea());
    EXPECT_EQ(Messages(), (std::vector<std::string>{core::receipt_mark::RefusalText("7", {me.id, me.name, {}, 0, "", false, {}})}));
    EXPECT_EQ(Lines(), "3");
    host().clearMessageBoxes();
    Close();
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(Marks(), 0);
}

// The variables the tests' workstation processes are held or stopped by,
// left in a workstation's environment: the program reads none of them.
TEST_F(ReceiptMarkHere, TheTestsHoldSettingsLeftInTheEnvironmentDoNothing) {
    const test::RemovedAtEnd dir(test::TestTmp() / ("holds-" + std::to_string(::getpid())));
    std::filesystem::create_directories(dir.path());
    const std::string file = (dir.path() / "go").string();
    const test::ScopedEnv receipt("VORLANTO_RECEIPT_HOLD", file), claimed("VORLANTO_RECEIPT_CLAIMED_HOLD", file),
        wayOut("VORLANTO_WAYOUT_HOLD", file),
        kitchen("VORLANTO_KITCHEN_HOLD", file), hold("VORLANTO_PRINTSERVER_HOLD", "closing:" + file),
        stop("VORLANTO_PRINTSERVER_STOP", "closing:1");
    Close();
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion}));
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(Marks(), 0);
    EXPECT_FALSE(std::filesystem::exists(file + ".held")) << "the close was held";
}

// "Закрыть заказ" of the change dialog answers OK (the fast-food panel then
// clears the order as paid) only when the order did close: refused by
// another workstation's unfinished receipt, it answers Cancel, and the
// order stays open where the cashier took it.
TEST_F(ReceiptMarkHere, TheChangeDialogSaysTheOrderClosedOnlyWhenItDid) {
    Mark("kassa-2-id", "kassa-2 /opt/vorlanto/");
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "closed");
        if (!refused) exec("DELETE FROM RECEIPT_MARK");
        host().clearMessageBoxes();
        host().answerMessageBox(ui::IDOK, kCloseQuestion);
        int answer = -1;
        host().expectModal<TForm_Sdacha>([&](TForm_Sdacha& s) {
            s.Btn_Close.Click();
            answer = s.ModalResult();
            if (answer == 0) s.ModalResult(ui::mrCancel);
        });
        Form_Zakaz->Btn_Sdacha.Click();
        EXPECT_EQ(answer, refused ? ui::mrCancel : ui::mrOk);
        EXPECT_EQ(OrderColumn("STATUS"), refused ? "1" : "3");
        EXPECT_EQ(Closed(), refused ? 0 : 1);
    }
}

TEST_F(ReceiptMarkHere, TheWayOutIsAShiftChiefsAndChecksTheMarkAgain) {
    const std::string where = "kassa-2 /opt/vorlanto/";
    TForm_ReceiptMark& f = *Form_ReceiptMark;
    struct Case {
        const char* name;
        int status;                           // the user's
        std::function<void()> arrange;        // before the window
        std::function<void()> meanwhile;      // while it shows; null: it does not show
        ui::Control* answer;
        TForm_ReceiptMark::Outcome outcome;
        std::vector<std::string> messages;
        const char* orderStatus;
        int marks;
    };
    Running other;
    const std::string inProgress = core::receipt_mark::InProgressText("7", {"m2", where, {}, 0, "", false, {}});
    auto remark = [&] {
        exec("DELETE FROM RECEIPT_MARK");
        Mark("m2", where);
    };
    const std::vector<Case> cases = {
        {"a cashier", kStatusCashier, [&] { Mark("m2", where); }, nullptr, nullptr,
         TForm_ReceiptMark::Outcome::Refused,
         {"Решение по незавершённому чеку доступно пользователю со статусом \"Начальник смены\" или \"Администратор\" !"},
         "1", 1},
        {"no mark", kStatusChief, [&] { exec("DELETE FROM RECEIPT_MARK"); }, nullptr, nullptr,
         TForm_ReceiptMark::Outcome::Refused, {"У этого заказа нет незавершённого чека."}, "1", 0},
        {"settled elsewhere while the window showed", kStatusChief, [&] { Mark("m2", where); },
         [&] { exec("DELETE FROM RECEIPT_MARK"); }, &f.Btn_Done, TForm_ReceiptMark::Outcome::Refused,
         {"Заказ или его незавершённый чек изменились на другом рабочем месте. Ничего не изменено."}, "1", 0},
        {"its workstation running", kStatusChief,
         [&] {
             other = AnotherProgram();
             Mark("m2", where, other.attachment);
         },
         nullptr, nullptr, TForm_ReceiptMark::Outcome::Refused, {inProgress}, "1", 1},
        {"its workstation back when answered", kStatusChief, remark,
         [&] {
             other = AnotherProgram();
             exec("UPDATE RECEIPT_MARK SET ATTACHMENT_ID = " + other.attachment);
         },
         &f.Btn_Done, TForm_ReceiptMark::Outcome::Refused, {inProgress}, "1", 1},
        // Its workstation has ended since: the answer is taken.
        {"its workstation ended", kStatusChief,
         [&] {
             exec("DELETE FROM RECEIPT_MARK");
             Mark("m2", where, AnotherProgram().attachment);
         },
         [] {}, &f.Btn_NotDone, TForm_ReceiptMark::Outcome::Released,
         {"Отметка о чеке заказа № 7 снята. Закройте заказ как обычно."}, "1", 0},
        {"cancelled", kStatusChief, [&] { Mark("m2", where); }, [] {}, &f.Btn_Cancel,
         TForm_ReceiptMark::Outcome::Cancelled, {}, "1", 1},
        {"a settlement's receipt went through", kStatusChief,
         [&] {
             Set("STATUS", "2");
             Set("KOD_LS", std::to_string(AddAccount("Петров")));
         },
         [] {}, &f.Btn_Done, TForm_ReceiptMark::Outcome::Closed, {}, "4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().clearMessageBoxes();
        const std::int64_t mark = LogMark();
        CurrentUserStatus = c.status;
        c.arrange();
        if (c.meanwhile)
            host().expectModal<TForm_ReceiptMark>([&](TForm_ReceiptMark& w) {
                c.meanwhile();
                c.answer->Click();
                if (w.ModalResult() == ui::mrNone) w.ModalResult(ui::mrCancel);
            });
        EXPECT_EQ(f.Settle(Order()), c.outcome);
        other = {};
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(OrderColumn("STATUS"), c.orderStatus);
        EXPECT_EQ(Marks(), c.marks);
        const test::Rows log = LogSince(mark);
        if (c.outcome == TForm_ReceiptMark::Outcome::Closed) {
            EXPECT_EQ(log, (test::Rows{{"Заказ", "Закрыт отложенный платёж заказа № 7 без нового чека: чек, начатый на "
                                                 "рабочем месте «" + where + "», пробит по журналу его кассы"}}));
            EXPECT_EQ(OrderColumn("KOD_SMENA_CLOSE"), std::to_string(Shift()));
        } else if (c.outcome == TForm_ReceiptMark::Outcome::Released) {
            EXPECT_EQ(log, (test::Rows{{"Заказ", "Снята отметка о чеке заказа № 7, начатом на рабочем месте «" + where +
                                                 "»: чек не пробит по журналу его кассы"}}));
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
    EXPECT_EQ(Closed(), 0);
}

// «Чек пробит» on a deferred payment settles it into the open shift only
// while that shift's row says it is open: another workstation closes the
// shift (its close uncommitted when the answer is given, committed a moment
// later, while the answer waits for the shift's row). The answer is refused
// and the payment stays deferred, with its mark.
TEST_F(ReceiptMarkHere, ADeferredPaymentsReceiptDoneIsRefusedOnceItsShiftHasClosed) {
    const std::string where = "kassa-2 /opt/vorlanto/";
    Set("STATUS", "2");
    Set("KOD_LS", std::to_string(AddAccount("Петров")));
    Mark("m2", where);
    CurrentUserStatus = kStatusChief;
    const std::int64_t mark = LogMark();
    std::unique_ptr<db::Database> other = database().attach();
    db::Transaction close(*other);
    close.Params = {"write", "read_committed", "rec_version", "nowait"};
    close.StartTransaction();
    db::Query q(*other, close);
    q.SQL = {"UPDATE SMENA SET STATUS = STATUS + 10 WHERE STATUS < 10"};
    q.ExecSQL();
    std::thread closer;
    host().expectModal<TForm_ReceiptMark>([&](TForm_ReceiptMark& w) {
        closer = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            close.Commit();
        });
        w.Btn_Done.Click();
        if (w.ModalResult() == ui::mrNone) w.ModalResult(ui::mrCancel);
    });
    EXPECT_EQ(Form_ReceiptMark->Settle(Order()), TForm_ReceiptMark::Outcome::Refused);
    if (closer.joinable()) closer.join();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Необходимо сначала открыть смену !!!"}));
    EXPECT_EQ(OrderColumn("STATUS"), "2");
    EXPECT_EQ(OrderColumn("KOD_SMENA_CLOSE"), "<NULL>");
    EXPECT_EQ(Marks(), 1);
    EXPECT_TRUE(LogSince(mark).empty());
}

// ------------------------------------------------------------------ names and folders

namespace fs = std::filesystem;

// The id is kept as it stands where CP1251 holds it and it fits (every id
// recorded until now, a line break included), else as the machine id and a
// SHA-256 digest, which fits and tells any two folders apart; the name is
// always printable. The digests are the known ones of those ids, so that a
// workstation keeps its id from one version to the next.
TEST(WorkstationIdentity, TheIdAlwaysFitsAndTellsFoldersApartAndTheNameIsPrintable) {
    const test::RemovedAtEnd dir(test::TestTmp() / ("identity-" + std::to_string(::getpid())));
    fs::create_directories(dir.path());
    const std::string idFile = (dir.path() / "machine-id").string();
    const test::ScopedEnv idFrom("VORLANTO_MACHINE_ID_FILE", idFile);
    const std::string m = "0123456789abcdef0123456789abcdef";
    const struct {
        const char* what;
        std::string machine, host, folder;  // machine "": no machine id
        std::string id, name;
    } cases[] = {
        {"CP1251 all through", m, "касса-1", "/opt/Касса №1/", m + " /opt/Касса №1/", "касса-1 /opt/Касса №1/"},
        {"a Kazakh letter", m, "касса", "/home/u/Жүктемелер/",
         m + " sha256:3c528f82b11108cfc8f60563dac8fb08fbcc2f124fce93c2cbc7a05dea397964", "касса /home/u/Ж?ктемелер/"},
        {"accented Latin", m, "caisse-é", "/home/u/Téléchargements/",
         m + " sha256:20caf15c2aa28c6180a88d4d080b869891025a2e42c2c5af8f7a78b8b6f0ce1a",
         "caisse-? /home/u/T?l?chargements/"},
        {"a line break and a tab, which CP1251 holds", m, "касса\t2", "/srv/новая\nпапка/", m + " /srv/новая\nпапка/",
         "касса?2 /srv/новая?папка/"},
        {"no machine id", "", "kassa", "/opt/v/", "host:kassa /opt/v/", "kassa /opt/v/"},
    };
    // Each case as a run that begins on such a machine reads it; the
    // program's own id again at the end.
    struct ReadAgainAtEnd {
        ~ReadAgainAtEnd() { core::fiscal::ReadMachineId(); }
    } readAgain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.machine.empty()) fs::remove(idFile);
        else std::ofstream(idFile, std::ios::trunc) << c.machine << "\n";
        const test::ScopedEnv host("VORLANTO_HOST_NAME", c.host), folder("VORLANTO_HOME", c.folder);
        core::fiscal::ReadMachineId();
        EXPECT_EQ(core::fiscal::WorkstationId(), c.id);
        EXPECT_EQ(printing::printserver::ServerId(), c.id);
        EXPECT_EQ(core::fiscal::WorkstationName(), c.name);
        EXPECT_EQ(printing::printserver::ServerName(), c.name);
    }

    // Whatever the folder and the computer's name hold: an id CP1251 holds
    // that fits the print server's column, never another folder's; a name
    // of one line.
    std::ofstream(idFile, std::ios::trunc) << m << "\n";
    core::fiscal::ReadMachineId();
    std::set<std::string> ids;
    const std::string longFolder = "/srv/" + std::string(300, 'a');
    std::vector<std::string> folders = {"/srv/Жұк/", "/srv/Жүк/", "/srv/Жук/", longFolder + "1/", longFolder + "2/"};
    for (const test::AnyName& n : test::AnyFolderNames()) folders.push_back("/home/u/" + n.name + "/");
    for (const std::string& f : folders) {
        SCOPED_TRACE(f);
        const test::ScopedEnv host("VORLANTO_HOST_NAME", test::kAnyHostName), folder("VORLANTO_HOME", f);
        const std::string id = printing::printserver::ServerId();
        EXPECT_TRUE(text::representable(id, text::CodePage::Cp1251));
        EXPECT_LE(text::utf8_length(id), printing::printserver::kServerColumnWidth);
        EXPECT_TRUE(ids.insert(id).second);
        const std::string name = core::fiscal::WorkstationName();
        EXPECT_EQ(name, test::kAnyHostShown + " " + text::printable(f));
        EXPECT_EQ(name.find_first_of("\r\n"), std::string::npos);
        EXPECT_TRUE(text::representable(name, text::CodePage::Cp1251));
    }
    // The receipt mark's column holds a long folder whole, as until now.
    const test::ScopedEnv folder("VORLANTO_HOME", longFolder + "1/");
    EXPECT_EQ(core::fiscal::WorkstationId(), m + " " + longFolder + "1/");
    // No machine id and a computer name CP1251 lacks: the name made printable before the digest.
    fs::remove(idFile);
    const test::ScopedEnv host("VORLANTO_HOST_NAME", "kassa-қ");
    core::fiscal::ReadMachineId();
    EXPECT_TRUE(core::fiscal::WorkstationId().starts_with("host:kassa-? sha256:")) << core::fiscal::WorkstationId();
}

// This workstation in a program folder and on a computer whose names hold
// what CP1251 lacks or a line cannot hold.
struct Place {
    const char* what;
    std::string host, folder;
};
void PrintTo(const Place& p, std::ostream* os) { *os << p.what; }

struct NamedComputer {
    explicit NamedComputer(const std::string& host) : name("VORLANTO_HOST_NAME", host) {}
    test::ScopedEnv name;
};

class ReceiptMarkElsewhere : private NamedComputer,
                             public ReceiptMarkHere,
                             public ::testing::WithParamInterface<Place> {
protected:
    ReceiptMarkElsewhere()
        : NamedComputer(GetParam().host), ReceiptMarkHere([](test::ProgramHome& home) {
              // The folder inside the test's own, Net.txt with it; the home restores the variable.
              const fs::path dir = home.Path() / GetParam().folder;
              fs::create_directories(dir);
              fs::copy_file(home.File("Net.txt"), dir / "Net.txt");
              ::setenv("VORLANTO_HOME", (dir.string() + "/").c_str(), 1);
          }) {}
    // The previous version could record this workstation's name: CP1251 holds it as it stands.
    static bool PreviousVersionCouldName() {
        return text::representable(shell::host_name() + " " + shell::program_dir(), text::CodePage::Cp1251);
    }
};

TEST_P(ReceiptMarkElsewhere, TheCloseOnThisRegisterWorksAndItsOwnMarkIsItsOwn) {
    ASSERT_EQ(shell::program_dir(), home.Dir() + GetParam().folder + "/");
    const core::receipt_mark::Workstation me = core::fiscal::ThisWorkstation();
    EXPECT_EQ(me.name, text::printable(GetParam().host) + " " + text::printable(shell::program_dir()));

    // Its own close: the receipt on its register, the order closed, no mark left.
    const std::int64_t mark = LogMark();
    Close();
    EXPECT_EQ(Messages(), std::vector<std::string>{kCloseQuestion});
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(Marks(), 0);
    for (const auto& line : LogSince(mark)) EXPECT_EQ(line[1].find_first_of("\r\n"), std::string::npos) << line[1];

    // The order open again with a mark of this workstation's left by a
    // receipt that went through: the close finishes it without a second
    // receipt, and the mark goes.
    auto finishedHere = [&](const std::function<void()>& mark) {
        exec("UPDATE ZAKAZ SET STATUS = 1, DATE_CLOSE = NULL, KOD_SMENA_CLOSE = NULL WHERE KOD = " + Kod());
        Load();
        mark();
        ReceiptWentThroughHere();
        host().clearMessageBoxes();
        Close();
        EXPECT_EQ(Messages(), std::vector<std::string>{kCloseQuestion});
        EXPECT_EQ(OrderColumn("STATUS"), "3");
        EXPECT_EQ(Closed(), 1);
        EXPECT_EQ(Marks(), 0);
    };
    // Its mark as its close makes it.
    finishedHere([&] {
        db::Transaction w(database().db());
        w.StartTransaction();
        db::Query q(database().db(), w);
        core::receipt_mark::Put(q, Order(), me, AdminKod());
        w.Commit();
        EXPECT_EQ(rows("SELECT WORKSTATION_ID, WORKSTATION_NAME FROM RECEIPT_MARK"), (test::Rows{{me.id, me.name}}));
    });
    // A mark the previous version left under this workstation's name as it
    // stood, control characters and all.
    if (PreviousVersionCouldName()) finishedHere([&] { LegacyMark(shell::host_name() + " " + shell::program_dir()); });
}

INSTANTIATE_TEST_SUITE_P(Places, ReceiptMarkElsewhere,
                         ::testing::Values(Place{"AnyLetterAndALineBreak", test::kAnyHostName, test::kAnyFolderName},
                                           Place{"ALineBreakAndATab", "касса\t2", "новая\nпапка"},
                                           Place{"AnEmoji", "касса 😀", "касса 😀"}),
                         [](const ::testing::TestParamInfo<Place>& i) { return std::string(i.param.what); });

// Names an earlier version recorded as they stood, a line break and all:
// every refusal and the way out show them on one line, and the way out's
// audit line is one line.
TEST_F(ReceiptMarkHere, ANameRecordedAsItStoodIsShownAndLoggedOnOneLine) {
    const struct {
        const char* what;
        bool legacy;
        std::string recorded, shown;
    } cases[] = {
        {"a mark of the mark table", false, "kassa-2\n/opt/new\tfolder/", "kassa-2?/opt/new?folder/"},
        {"a mark of the previous version", true, "kassa-3\r\n/opt/old\x7F/", "kassa-3?\?/opt/old?/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.legacy) LegacyMark(c.recorded);
        else Mark("other-machine /opt/v/", c.recorded);
        CurrentUserStatus = kStatusCashier;
        host().clearMessageBoxes();
        EXPECT_FALSE(AddTea());
        EXPECT_EQ(Messages(), std::vector<std::string>{
                                  "Чек заказа № 7 начат на рабочем месте «" + c.shown +
                                  "» и не завершён. Закройте заказ на том рабочем месте: только там известно, пробит "
                                  "ли чек. Если то рабочее место не вернётся, чек по журналу его кассы разберёт "
                                  "начальник смены или администратор."});

        CurrentUserStatus = kStatusChief;
        host().clearMessageBoxes();
        const std::int64_t mark = LogMark();
        std::string head;
        host().expectModal<TForm_ReceiptMark>([&](TForm_ReceiptMark& w) {
            head = w.L_Head.Caption();
            w.Btn_NotDone.Click();
        });
        EXPECT_EQ(Form_ReceiptMark->Settle(Order()), TForm_ReceiptMark::Outcome::Released);
        EXPECT_TRUE(head.starts_with("Чек заказа № 7 начат на рабочем месте «" + c.shown + "» ")) << head;
        EXPECT_EQ(LogSince(mark), (test::Rows{{"Заказ", "Снята отметка о чеке заказа № 7, начатом на рабочем месте «" +
                                                             c.shown + "»: чек не пробит по журналу его кассы"}}));
        EXPECT_EQ(Marks(), 0);
    }
}

// The answer given while another workstation holds the order (its receipt
// under way) is refused at once, naming the workstation, and is not carried
// out once that workstation lets go of the order: here it lets go as soon as
// the answer waits for the order's row, or once the answer has returned.
TEST_F(ReceiptMarkHere, AnAnswerWhileAnotherWorkstationHoldsTheOrderIsNeverCarriedOutAfterIt) {
    const std::string where = "kassa-2 /opt/vorlanto/";
    const std::string program = test::TempDatabase::rows(Form_Base->MyDB, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE")
                                    .at(0)
                                    .at(0);
    TForm_ReceiptMark& f = *Form_ReceiptMark;
    CurrentUserStatus = kStatusChief;
    for (ui::Control* answer : {static_cast<ui::Control*>(&f.Btn_Done), static_cast<ui::Control*>(&f.Btn_NotDone)}) {
        SCOPED_TRACE(answer->Name());
        host().clearMessageBoxes();
        const std::int64_t mark = LogMark();
        Mark("m2", where);
        // The workstation in the middle of the receipt: the order's row held
        // on an attachment of its own, let go on a thread of its own.
        Running holder = AnotherProgram();
        db::Transaction holding(*holder.db);
        holding.Params = {"write", "read_committed", "rec_version", "nowait"};
        holding.StartTransaction();
        {
            db::Query q(*holder.db, holding);
            q.SQL = {"SELECT KOD FROM ZAKAZ WHERE KOD = " + Kod() + " WITH LOCK"};
            q.Open();
            q.Close();
        }
        std::atomic<bool> answered{false};
        std::thread lettingGo;
        host().expectModal<TForm_ReceiptMark>([&](TForm_ReceiptMark& w) {
            lettingGo = std::thread([&] {
                std::unique_ptr<db::Database> watch = database().attach();
                const std::string waiting = "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = " + program +
                                            " AND MON$STATE = 1 AND MON$SQL_TEXT CONTAINING 'WITH LOCK'";
                while (!answered && test::TempDatabase::rows(*watch, waiting).at(0).at(0) == "0")
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                holding.Rollback();
            });
            answer->Click();
            answered = true;
            if (w.ModalResult() == ui::mrNone) w.ModalResult(ui::mrCancel);
        });
        EXPECT_EQ(f.Settle(Order()), TForm_ReceiptMark::Outcome::Refused);
        answered = true;
        if (lettingGo.joinable()) lettingGo.join();
        EXPECT_EQ(Messages(), (std::vector<std::string>{core::receipt_mark::InProgressText("7", {"m2", where, {}, 0, "", false, {}})}));
        EXPECT_EQ(OrderColumn("STATUS"), "1");
        EXPECT_EQ(Marks(), 1);
        EXPECT_TRUE(LogSince(mark).empty());
        exec("DELETE FROM RECEIPT_MARK");
    }
    EXPECT_EQ(Closed(), 0);
}

// While the workstation that began the receipt runs, another path is told
// that the receipt is being printed there, with no way out, even to a shift
// chief; once it has ended, the refusal offers it.
TEST_F(ReceiptMarkHere, NoWayOutIsOfferedWhileTheMarkingWorkstationRuns) {
    const std::string where = "kassa-2 /opt/vorlanto/";
    CurrentUserStatus = kStatusChief;
    Running other = AnotherProgram();
    Mark("m2", where, other.attachment);
    const core::receipt_mark::Mark mark{"m2", where, {}, 0, "", false, {}};
    EXPECT_FALSE(AddTea());
    EXPECT_EQ(Messages(), (std::vector<std::string>{core::receipt_mark::InProgressText("7", mark)}));
    const std::string refusal = core::receipt_mark::RefusalText("7", mark);

    other = {};
    host().clearMessageBoxes();
    host().answerMessageBox(ui::IDNO, refusal + "\n\nРазобрать этот чек сейчас?");
    EXPECT_FALSE(AddTea());
    EXPECT_EQ(Messages(), (std::vector<std::string>{refusal + "\n\nРазобрать этот чек сейчас?"}));
    EXPECT_EQ(Lines(), "2");
    EXPECT_EQ(Marks(), 1);
}

// A mark's token is known to these notes from before the mark's commit
// until its order's close is confirmed (or the mark is forgotten); another
// computer's token is not, and a mark without one (an earlier program's) is
// judged by its workstation alone. Notes an earlier program wrote are read
// as before, and every line stays a word and a number, which is all an
// earlier program reads.
TEST_F(ReceiptMarkHere, TheNotesKnowAMarksTokenUntilItsOrderIsConfirmed) {
    const std::string notes = shell::program_file(core::fiscal::kNotesFileName);
    std::ofstream(notes, std::ios::trunc) << "done 5\nclosing 6\n";
    auto mark = [](const std::string& token) {
        core::receipt_mark::Mark m;
        m.token = token;
        return m;
    };
    const std::string token = core::fiscal::NoteMark(7);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_TRUE(core::fiscal::NotesKnowMark(mark(token)));
    EXPECT_FALSE(core::fiscal::NotesKnowMark(mark("0123456789abcdef0123456789abcdef")));
    EXPECT_TRUE(core::fiscal::NotesKnowMark(mark("")));
    EXPECT_TRUE(core::fiscal::ReceiptRegistered(5));
    EXPECT_TRUE(core::fiscal::ReceiptRegistered(6));
    EXPECT_FALSE(core::fiscal::ReceiptRegistered(7));
    {
        std::ifstream in(notes);
        int lines = 0;
        for (std::string l; std::getline(in, l); ++lines) {
            std::istringstream words(l);
            std::string word, rest;
            long long number = 0;
            EXPECT_TRUE(words >> word >> number && !(words >> rest)) << l;
        }
        EXPECT_EQ(lines, 3);
    }
    const std::string forgotten = core::fiscal::NoteMark(8);
    core::fiscal::ForgetMark(forgotten);
    EXPECT_FALSE(core::fiscal::NotesKnowMark(mark(forgotten)));
    core::fiscal::Confirmed(7);
    EXPECT_FALSE(core::fiscal::NotesKnowMark(mark(token)));
    EXPECT_TRUE(core::fiscal::ReceiptRegistered(5));
    core::fiscal::Confirmed(5);
    core::fiscal::Confirmed(6);
}

// A line of the notes that does not read (a hand edit, a damaged disk, a
// later program's word) ends nothing: a resume honours the lines after it
// (the close finishes this workstation's own mark by its token and prints
// nothing again, the receipt being done), and every write keeps it as it
// stood, with the lines around it.
TEST_F(ReceiptMarkHere, ALineOfTheNotesThatDoesNotReadIsKeptAndTheLinesAfterItHonoured) {
    const std::string notes = shell::program_file(core::fiscal::kNotesFileName);
    const core::receipt_mark::Workstation me = core::fiscal::ThisWorkstation();
    const std::string token = "00112233445566778899aabbccddeeff";
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"a word alone", "closing"},
        {"a hand edit", "done 12 — проверить"},
        {"a number cut short", "done 12x"},
        {"no number", "mark:" + token},
        {"a later program's word", "void 12"},
        {"damaged bytes", std::string("\0\xff\x01 mark:\x80 ", 11)},
    };
    auto lines = [&] {
        std::ifstream in(notes, std::ios::binary);
        std::vector<std::string> all;
        for (std::string l; std::getline(in, l);) all.push_back(l);
        return all;
    };
    auto has = [](const std::vector<std::string>& all, const std::string& line) {
        return std::find(all.begin(), all.end(), line) != all.end();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        // Killed after its receipt went through here.
        Mark(me.id, me.name, "NULL", token);
        std::ofstream(notes, std::ios::trunc | std::ios::binary)
            << "done 100\n" << c.line << "\ndone " << Kod() << "\nmark:" << token << " " << Kod() << "\n";
        Close();
        EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion}));
        EXPECT_EQ(OrderColumn("STATUS"), "3");
        EXPECT_EQ(Closed(), 0);
        EXPECT_EQ(Marks(), 0);
        // The close wrote the notes (its mark's token): the line is there as it stood.
        EXPECT_TRUE(has(lines(), c.line));
        EXPECT_TRUE(has(lines(), "done 100"));
        core::fiscal::WriteConfirmed();
        EXPECT_EQ(lines(), (std::vector<std::string>{"done 100", c.line}));
        EXPECT_TRUE(core::fiscal::ReceiptRegistered(100));
        EXPECT_FALSE(core::fiscal::ReceiptRegistered(Order()));
    }
    core::fiscal::Confirmed(100);
}

// Closes of one order retried after its receipt may have gone through leave
// a token each in the notes until the order is confirmed; however many, the
// mark made with any of them is this workstation's own, and one with none of
// them is not.
TEST_F(ReceiptMarkHere, AMarkIsJudgedByItsTokenHoweverManyTheOrderHas) {
    const core::receipt_mark::Workstation me = core::fiscal::ThisWorkstation();
    const std::string refusal = core::receipt_mark::RefusalText("7", {me.id, me.name, {}, 0, "", false, {}});
    enum class Carries { First, Last, None };
    const struct {
        const char* what;
        Carries token;
    } cases[] = {{"the first", Carries::First}, {"the last", Carries::Last}, {"another computer's", Carries::None}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reopen();
        std::vector<std::string> tokens;
        for (int i = 0; i < 70; ++i) tokens.push_back(core::fiscal::NoteMark(Order()));
        ReceiptWentThroughHere();
        const bool own = c.token != Carries::None;
        Mark(me.id, me.name, "NULL",
             c.token == Carries::First  ? tokens.front()
             : c.token == Carries::Last ? tokens.back()
                                        : "0123456789abcdef0123456789abcdef");
        // Nothing but the close may change the order.
        EXPECT_FALSE(AddTea());
        EXPECT_EQ(Messages(), std::vector<std::string>{refusal});
        host().clearMessageBoxes();
        Close();
        const std::vector<std::string> told =
            own ? std::vector<std::string>{kCloseQuestion} : std::vector<std::string>{kCloseQuestion, refusal};
        EXPECT_EQ(Messages(), told);
        EXPECT_EQ(OrderColumn("STATUS"), own ? "3" : "1");
        EXPECT_EQ(Marks(), own ? 0 : 1);
        EXPECT_EQ(Closed(), 0);
        core::fiscal::Confirmed(Order());
        exec("DELETE FROM RECEIPT_MARK");
    }
}

// The machine id is read once per run: changed while the program runs, it
// neither makes this workstation's own mark another's nor adds a row of
// identity; the close finishes the receipt here.
TEST_F(ReceiptMarkHere, AMachineIdChangedWhileTheProgramRunsLeavesItTheSameWorkstation) {
    const core::receipt_mark::Workstation me = core::fiscal::ThisWorkstation();
    const test::Rows identities = rows("SELECT WORKSTATION_ID, RUN_ID FROM WORKSTATION_IDENTITY ORDER BY 1");
    Mark(me.id, me.name);
    const test::RemovedAtEnd dir(test::TestTmp() / ("changed-id-" + std::to_string(::getpid())));
    fs::create_directories(dir.path());
    const std::string idFile = (dir.path() / "machine-id").string();
    std::ofstream(idFile) << "fedcba9876543210fedcba9876543210\n";
    const test::ScopedEnv changed("VORLANTO_MACHINE_ID_FILE", idFile);
    EXPECT_EQ(core::fiscal::ThisWorkstation().id, me.id);

    Close();
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion}));
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(Marks(), 0);
    EXPECT_EQ(rows("SELECT WORKSTATION_ID, RUN_ID FROM WORKSTATION_IDENTITY ORDER BY 1"), identities);
}

// Another running program holds this workstation's identity (a cloned
// terminal that kept its machine id): no receipt here, nothing marked, and a
// mark of this identity is that program's, not this one's, until it has
// ended; the next receipt then takes the identity over.
TEST_F(ReceiptMarkHere, AnotherProgramWithThisIdentityClosesNoReceiptHereUntilItEnds) {
    const core::receipt_mark::Workstation me = core::fiscal::ThisWorkstation();
    const std::string id = text::utf8_prefix(me.id, core::fiscal::kIdentityWidth);
    const std::string identity = "SELECT ATTACHMENT_ID FROM WORKSTATION_IDENTITY WHERE WORKSTATION_ID = '" + id + "'";
    const std::string ours = one("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    const std::string program = one(identity);
    ASSERT_NE(program, ours) << "the program's own attachment holds it, not the test's";
    Running other = AnotherProgram();
    exec("UPDATE WORKSTATION_IDENTITY SET ATTACHMENT_ID = " + other.attachment + ", WORKSTATION_NAME = 'kassa " +
         "/opt/vorlanto/' WHERE WORKSTATION_ID = '" + id + "'");

    Close();
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion,
                                                    core::fiscal::IdentityRefusalText("kassa /opt/vorlanto/")}));
    EXPECT_EQ(OrderColumn("STATUS"), "1");
    EXPECT_EQ(Marks(), 0);
    EXPECT_EQ(Closed(), 0);

    // That program's mark: not voided here, whatever this register's notes
    // say; that program may be printing it.
    Mark(me.id, me.name, other.attachment);
    host().clearMessageBoxes();
    EXPECT_FALSE(AddTea());
    EXPECT_EQ(Messages(), (std::vector<std::string>{core::receipt_mark::InProgressText("7", {me.id, me.name, {}, 0, "", false, {}})}));
    EXPECT_EQ(Marks(), 1);
    exec("DELETE FROM RECEIPT_MARK");

    other = {};
    host().clearMessageBoxes();
    Close();
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion}));
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(one(identity), program);
}

}  // namespace
