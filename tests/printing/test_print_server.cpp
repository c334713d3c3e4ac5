// The print server on the headless host's virtual clock: the tick takes the
// oldest job, deletes it with its audit line and runs its worker on the
// register simulator; the worker's end re-arms the server whatever happened;
// one worker at a time whatever arms the timers; a job the server was
// stopped in is carried out again, once, at the next start; the clean-up
// drops stale jobs; the kitchen hand-over marks lines.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/FiscalRegister.h"
#include "core/Globals.h"
#include "core/ShiftRules.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Net.h"
#include "core/WorkstationIdentity.h"
#include "core/WorkstationRun.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"
#include "printing/BillNotes.h"
#include "printing/FiscalReceipt.h"
#include "printing/PrintServer.h"
#include "printing/Template_Services.h"
#include "printing/PrintWorker.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_PrintTurn.h"
#include "printing/Unit_ThreadECR.h"
#include "printing/Unit_ThreadPrtToPrn.h"
#include "printing/Unit_VariantsPrint.h"
#include "platform/text/codepage.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/support/any_names.h"
#include "tests/support/recording_templates.h"
#include "tests/support/simulated_register.h"

namespace {

std::string S(std::int64_t v) { return std::to_string(v); }

// A file's bytes; empty when there is none.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* const kArea = "Сервер печати";

// This workstation in print mode 2 with the register in use; the fixture's
// order ("Борщ" 120 x 2, "Чай" 30 x 1, number 7) is closed.
class PrintServer : public test::OrderWindowTest, protected test::SimulatedRegister {
protected:
    PrintServer() {
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(1);
        Form_VariantsPrint->RG_KS.ItemIndex(2);
        DataReady = true;
        Set("STATUS", "3");
        base().ArmPrintServer(true);
        logMark_ = Max("MY_LOG");
    }
    ~PrintServer() override { WaitForPrintWorkers(); }
    TForm_Base& base() { return *Form_Base; }
    std::int64_t Max(const std::string& table) {
        const auto r = rows("SELECT COALESCE(MAX(KOD), 0) FROM " + table);
        return std::stoll(r.at(0).at(0));
    }
    std::int64_t Queue(int kind, std::int64_t order, int status = 10) {
        exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (" + S(status) + ", " +
             S(kind) + ", " + S(order) + ", " + S(AdminKod()) + ")");
        return Max("ACTIONS_TURN");
    }
    // One server tick and, when it started a worker, that worker's end.
    void Tick() {
        host().advance(2000);
        WaitForPrintWorkers();
        host().advance(0);
    }
    std::vector<std::string> Log() {
        std::vector<std::string> out;
        for (const auto& r : rows("SELECT ARM, TEXT FROM MY_LOG WHERE KOD > " + S(logMark_) + " ORDER BY KOD"))
            out.push_back(r[0] + "|" + r[1]);
        return out;
    }
    int Jobs() { return std::stoi(rows("SELECT COUNT(*) FROM ACTIONS_TURN").at(0).at(0)); }
    std::string Taken(const char* opening) {
        return std::string(kArea) + "|" + opening + "7, Обслуживает: " + CurrentUserFio +
               ", Сумма: 270,00, Скидка: 0,00, Касса: 270,00";
    }
    std::string Record() { return std::string(kArea) + "|" + ReceiptRecordText(Order(), "7"); }
    std::int64_t SecondOrder(int number = 8) {
        const std::int64_t o = AddOrder(Shift(), 3, number);
        AddLine(o, Dish(1), "Чай", 30, 2);
        return o;
    }
    // A job of this server's (or another's, by its identity) left taken and
    // unfinished, as a server stopped dead in it leaves it.
    void LeaveTaken(std::int64_t kod, int kind, std::int64_t order, int tries = 0,
                    const std::string& server = printing::printserver::ServerId(), const std::string& name = "NULL",
                    const std::string& taken = "NULL") {
        exec("INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER, TRIES, SERVER_NAME, "
             "TAKEN_TIME) VALUES (" +
             S(kod) + ", " + S(kind) + ", " + S(order) + ", " + S(AdminKod()) + ", '" + server + "', " + S(tries) +
             ", " + name + ", " + taken + ")");
    }
    int TakenJobs() { return std::stoi(rows("SELECT COUNT(*) FROM ACTIONS_TAKEN").at(0).at(0)); }
    int Cancelled() {
        int n = 0;
        std::ifstream in(journal_);
        for (std::string l; std::getline(in, l);) n += l.ends_with(" АННУЛИРОВАН");
        return n;
    }
    std::int64_t logMark_ = 0;
};

const char* const kReceiptTaken = "В очередь поставлена печать чека заказа № ";

TEST_F(PrintServer, AReceiptJobIsTakenLoggedRegisteredAndTheServerReArmed) {
    const std::int64_t second = SecondOrder();
    Queue(20, Order());
    Queue(20, second);
    Tick();
    // One job a tick: the second waits for the next.
    EXPECT_EQ(rows("SELECT KOD_ZAKAZ FROM ACTIONS_TURN"), (test::Rows{{S(second)}}));
    EXPECT_TRUE(base().Timer_Start.Enabled());
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{Taken(kReceiptTaken), Record()}));
    Tick();
    EXPECT_EQ(Closed(), 2);
    EXPECT_EQ(Jobs(), 0);
    // Nothing left: the tick stays armed and does nothing.
    Tick();
    EXPECT_TRUE(base().Timer_Start.Enabled());
    EXPECT_EQ(Closed(), 2);
}

TEST_F(PrintServer, AFailureAtEachStepIsLoggedLeavesNoReceiptOpenAndTheRetryRegistersOnce) {
    struct Case {
        const char* rule;
        bool raise;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"DeviceEnabled", false, "Нет бумаги"}, {"GetStatus", false, "Нет бумаги"},
        {"NewDocument", false, "Нет бумаги"},   {"Registration", false, "Нет бумаги"},
        {"CloseCheck", false, "Нет бумаги"},    {"Registration", true, "Нет бумаги"},
        {"CloseCheck", true, "Нет бумаги"},     {"TypeClose", true, "Нет бумаги"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + (c.raise ? " raising" : ""));
        ::remove(journal_.c_str());
        exec("DELETE FROM MY_LOG WHERE KOD > " + S(logMark_));
        driver_->call(c.raise ? "SimRaiseAt" : "SimFailAt", c.rule, 1, -3, c.reason);
        Queue(20, Order());
        Tick();
        const std::vector<std::string> log = Log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].rfind(std::string(kArea) + "|Не выполнена печать чека заказа № 7: ", 0), 0u) << log[1];
        EXPECT_NE(log[1].find(c.reason), std::string::npos) << log[1];
        EXPECT_EQ(driver_->get("CheckState").to_int32(), 0);
        EXPECT_EQ(Closed(), 0);
        EXPECT_EQ(OrderColumn("STATUS"), "3");
        EXPECT_TRUE(base().Timer_Start.Enabled());
        // The job queued again goes through, once; a third one prints nothing.
        driver_->call("SimClearFailures");
        Queue(20, Order());
        Tick();
        Queue(20, Order());
        Tick();
        EXPECT_EQ(Closed(), 1);
        const std::vector<std::string> after = Log();
        EXPECT_EQ(std::count(after.begin(), after.end(), Record()), 1);
        EXPECT_FALSE(core::fiscal::ReceiptRegistered(Order()));
    }
}

// Everything that arms the server while a slow receipt prints: the tick that
// follows starts no second worker on the register (which would cancel the
// open receipt); the next job waits for the first one's end.
TEST_F(PrintServer, OneWorkerAtATimeWhateverArmsTheServer) {
    struct Case {
        const char* what;
        std::function<void()> arm;
    };
    const std::vector<Case> cases = {
        {"the viewer shown and hidden", [] { Form_PrintTurn->Show(); Form_PrintTurn->Hide(); }},
        {"the network window shown and hidden", [] { Form_Net->Show(); Form_Net->Hide(); }},
        {"\"Сервер\" chosen again", [] { Form_VariantsPrint->RG_KSClick(Form_VariantsPrint->RG_KS); }},
        {"the server armed", [] { Form_Base->ArmPrintServer(true); }},
    };
    ::setenv("VORLANTO_FISCAL_DELAY_MS", "1000", 1);
    int number = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::remove(journal_.c_str());
        const std::int64_t first = SecondOrder(number++), second = SecondOrder(number++);
        Queue(20, first);
        Queue(20, second);
        host().advance(2000);  // the first receipt's worker starts and prints for a second
        c.arm();
        host().advance(2000);
        EXPECT_EQ(rows("SELECT KOD_ZAKAZ FROM ACTIONS_TURN"), (test::Rows{{S(second)}}));
        WaitForPrintWorkers();
        host().advance(0);
        Tick();
        EXPECT_EQ(Jobs(), 0);
        EXPECT_EQ(Closed(), 2);
        EXPECT_EQ(Cancelled(), 0);
        EXPECT_EQ(driver_->get("CheckState").to_int32(), 0);
    }
    ::unsetenv("VORLANTO_FISCAL_DELAY_MS");
}

// The server was stopped dead in a receipt job, at each moment that leaves
// the register in another state: the next tick carries the job out again
// before any other, asking the register and its notes, and the order has
// exactly one receipt.
TEST_F(PrintServer, AReceiptJobTheServerWasStoppedInIsFinishedWithExactlyOneReceipt) {
    struct Case {
        const char* moment;
        std::function<void(std::int64_t order)> before;
        int cancelled;
    };
    automation::Object& d = *driver_;
    const std::vector<Case> cases = {
        {"before the receipt began", [](std::int64_t) {}, 0},
        {"with the receipt open, before CloseCheck",
         [&](std::int64_t order) {
             d.put("DeviceEnabled", true);
             d.put("Mode", 1);
             d.call("NewDocument");
             d.put("Name", "Чай");
             d.put("Price", 30.0);
             d.put("Quantity", 2.0);
             d.put("Department", 0);
             d.call("Registration");
             core::fiscal::NoteClosing(order);
         },
         1},
        {"after CloseCheck, before the record",
         [&](std::int64_t order) {
             printing::receipt::ReceiptOptions o;
             std::string failure;
             ASSERT_TRUE(printing::receipt::RegisterReceipt(d, order, printing::receipt::ReceiptVariant::PrintServer, o,
                                                            Form_Base->QRead1, failure))
                 << failure;
         },
         0},
    };
    int number = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        ::remove(journal_.c_str());
        exec("DELETE FROM MY_LOG WHERE KOD > " + S(logMark_));
        const std::int64_t order = SecondOrder(number);
        c.before(order);
        LeaveTaken(9000 + number, 20, order, 1);
        const std::int64_t queued = Queue(20, Order());
        Tick();
        EXPECT_EQ(TakenJobs(), 0);
        EXPECT_EQ(rows("SELECT KOD FROM ACTIONS_TURN"), (test::Rows{{S(queued)}}));
        EXPECT_EQ(Closed(), 1);
        EXPECT_EQ(Cancelled(), c.cancelled);
        EXPECT_EQ(Log(), (std::vector<std::string>{
                             std::string(kArea) + "|" + printing::printserver::RepeatJobText(20, S(number)),
                             std::string(kArea) + "|" + ReceiptRecordText(order, S(number))}));
        EXPECT_FALSE(core::fiscal::ReceiptRegistered(order));
        EXPECT_TRUE(base().Timer_Start.Enabled());
        exec("DELETE FROM ACTIONS_TURN");
        ++number;
    }
}

// A job that cannot be finished is left to a person with the order named:
// its order is gone, or it stopped the server every time it was tried; the
// jobs another server took are that server's own.
TEST_F(PrintServer, ATakenJobThatCannotBeFinishedIsLeftToAPersonAndAnotherServersJobsAreLeftAlone) {
    // Started kMaxJobStarts times, stopped each time.
    LeaveTaken(9001, 20, Order(), printing::printserver::kMaxJobStarts - 1);
    LeaveTaken(9002, 10, 424242);
    LeaveTaken(9003, 20, Order(), 0, "другой:/сервер/");
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(rows("SELECT KOD FROM ACTIONS_TAKEN"), (test::Rows{{"9003"}}));
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         std::string(kArea) + "|" + printing::printserver::LeftJobText(20, Order(), "7"),
                         std::string(kArea) + "|" + printing::printserver::LeftJobText(10, 424242, "")}));
    EXPECT_EQ(Log()[0], std::string(kArea) + "|Не выполнена после остановки сервера печати печать чека заказа № 7 (код заказа " +
                            S(Order()) + "): выполните вручную");
    EXPECT_TRUE(base().Timer_Start.Enabled());
}

// A job's record stays while its worker runs and goes with its end (a
// kitchen job's with its lines' marks, at the next tick).
TEST_F(PrintServer, ATakenJobIsRecordedUntilItsWorkerHasEnded) {
    ::setenv("VORLANTO_FISCAL_DELAY_MS", "500", 1);
    const std::int64_t job = Queue(20, Order());
    host().advance(2000);
    EXPECT_EQ(rows("SELECT KOD, KOD_ACTION, KOD_ZAKAZ, TRIES, PRINT_SERVER, SERVER_NAME, "
                   "IIF(ABS(DATEDIFF(SECOND FROM TAKEN_TIME TO CURRENT_TIMESTAMP)) < 60, 'now', 'no') FROM ACTIONS_TAKEN"),
              (test::Rows{{S(job), "20", S(Order()), "0", core::fiscal::WorkstationId(),
                           core::fiscal::WorkstationName(), "now"}}));
    EXPECT_EQ(Jobs(), 0);
    WaitForPrintWorkers();
    host().advance(0);
    ::unsetenv("VORLANTO_FISCAL_DELAY_MS");
    EXPECT_EQ(TakenJobs(), 0);
    EXPECT_EQ(Closed(), 1);

    const test::Rows lines = rows("SELECT KOD FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(Order()) + " ORDER BY KOD");
    LeaveTaken(9100, 30, Order());
    PrintJobOutcome o;
    o.orderKod = o.kitchenOrder = Order();
    o.kind = 30;
    o.jobKod = 9100;
    o.fromServer = true;
    o.kitchenLines = {std::stoll(lines[0][0])};
    printing::printserver::WorkerCompleted(o);
    EXPECT_EQ(TakenJobs(), 1);
    Tick();
    EXPECT_EQ(TakenJobs(), 0);
    EXPECT_EQ(rows("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(Order()) + " ORDER BY KOD"),
              (test::Rows{{"1"}, {"0"}}));
}

TEST_F(PrintServer, AReceiptJobOnAServerWithoutTheRegisterIsDroppedWithATrace) {
    DataReady = false;
    Form_MyPrint->RG_FR.ItemIndex(0);
    DataReady = true;
    Queue(20, Order());
    Tick();
    EXPECT_EQ(Log().back(), std::string(kArea) + "|Не выполнена печать чека заказа № 7: " + kNoRegisterText);
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(Jobs(), 0);
    EXPECT_TRUE(base().Timer_Start.Enabled());
}

// Another running program holds this workstation's identity (a server
// cloned from its disk image): the server takes no job at all (each stays
// queued, none is dropped) and says why once, on its screen and in the log;
// once that program has ended, the next tick takes the identity over and the
// job.
TEST_F(PrintServer, WhileAnotherProgramHoldsThisIdentityNoJobIsTakenAndItIsSaidOnce) {
    namespace ps = printing::printserver;
    std::unique_ptr<db::Database> other = database().attach();
    const std::string attachment =
        test::TempDatabase::rows(*other, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").at(0).at(0);
    exec("UPDATE WORKSTATION_IDENTITY SET ATTACHMENT_ID = " + attachment + ", WORKSTATION_NAME = 'server /opt/vorlanto/'");
    Queue(20, Order());
    for (int i = 0; i < 3; ++i) Tick();
    const std::string said = ps::TickFailedText(core::fiscal::IdentityTakenText("server /opt/vorlanto/"));
    EXPECT_EQ(Log(), (std::vector<std::string>{std::string(kArea) + "|" + said}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{said}));
    EXPECT_EQ(Closed(), 0);
    EXPECT_EQ(Jobs(), 1);
    EXPECT_EQ(TakenJobs(), 0);

    other.reset();
    for (int i = 0; i < 2; ++i) Tick();
    const std::vector<std::string> log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), Record()), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(kArea) + "|" + ps::kTickWorksAgainText), 1);
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(Jobs(), 0);
    EXPECT_EQ(rows("SELECT WORKSTATION_NAME FROM WORKSTATION_IDENTITY"), (test::Rows{{core::fiscal::WorkstationName()}}));
}

// A name read from the database that an earlier version stored as it stood,
// a line break and all (the identity's holder, the workstation of a receipt
// mark): the server's audit line and its screen show it on one line, so no
// second line is forged.
TEST_F(PrintServer, ANameWithALineBreakIsLoggedOnOneLine) {
    namespace ps = printing::printserver;
    const std::string stored = "server\nНе выполнена печать чека заказа № 1 /opt/vorlanto/", shown =
        "server?Не выполнена печать чека заказа № 1 /opt/vorlanto/";
    auto bind = [&](const std::string& sql) {
        db::Transaction t(database().db());
        t.StartTransaction();
        db::Query q(database().db(), t);
        q.SQL = {sql};
        q.ParamByName("N").AsString(stored);
        q.ExecSQL();
        t.Commit();
    };
    {
        SCOPED_TRACE("the identity's holder");
        std::unique_ptr<db::Database> other = database().attach();
        const std::string attachment =
            test::TempDatabase::rows(*other, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").at(0).at(0);
        bind("UPDATE WORKSTATION_IDENTITY SET ATTACHMENT_ID = " + attachment + ", RUN_ID = NULL, WORKSTATION_NAME = :N");
        Queue(20, Order());
        Tick();
        const std::string said = ps::TickFailedText(core::fiscal::IdentityTakenText(shown));
        EXPECT_EQ(Log(), (std::vector<std::string>{std::string(kArea) + "|" + said}));
        EXPECT_EQ(Messages(), (std::vector<std::string>{said}));
        other.reset();
        exec("DELETE FROM ACTIONS_TURN");
    }
    {
        SCOPED_TRACE("a receipt mark's workstation");
        const std::int64_t mark = Max("MY_LOG");
        bind("INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME, KOD_PERSON, START_TIME) VALUES (" +
             std::to_string(Order()) + ", 'other /opt/vorlanto/', :N, 0, CURRENT_TIMESTAMP)");
        Queue(20, Order());
        Tick();
        WaitForPrintWorkers();
        const test::Rows log = rows("SELECT TEXT FROM MY_LOG WHERE KOD > " + std::to_string(mark));
        ASSERT_FALSE(log.empty());
        for (const auto& line : log) EXPECT_EQ(line.at(0).find('\n'), std::string::npos) << line.at(0);
        EXPECT_NE(log.back().at(0).find("«" + shown + "»"), std::string::npos) << log.back().at(0);
    }
    EXPECT_EQ(Closed(), 0);
}

TEST_F(PrintServer, AnOrderWithASumDiscountIsRegisteredAtTheCashTaken) {
    Set("KASSA_SUMMA", "20");
    Queue(20, Order());
    Tick();
    EXPECT_EQ(Items().back(), "СКИДКА НА ЧЕК 20.00");
    EXPECT_EQ(Closed(), 1);
}

TEST_F(PrintServer, AnUnknownKindIsDroppedWithATraceAndTheNextJobRuns) {
    Queue(77, Order());
    Queue(20, Order());
    Tick();
    EXPECT_EQ(Log(), (std::vector<std::string>{std::string(kArea) + "|" + printing::printserver::UnknownJobText(77, "7")}));
    EXPECT_TRUE(base().Timer_Start.Enabled());
    Tick();
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(Jobs(), 0);
}

// A worker that throws in the middle of its job.
class Throwing : public PrintWorker {
public:
    using PrintWorker::PrintWorker;
    std::string What = "сбой устройства";
    void Execute() override {
        Database();
        throw std::runtime_error(What);
    }
};

TEST_F(PrintServer, AWorkerThatThrowsStillEndsAndTheServerGoesOn) {
    base().Timer_Start.Enabled(false);
    auto w = std::make_unique<Throwing>("Админ", Order(), 20, AdminKod());
    w->Snapshot = TakePrintSettingsSnapshot();
    w->Outcome.orderNumber = "7";
    StartPrintWorker(std::move(w));
    WaitForPrintWorkers();
    host().advance(0);
    EXPECT_TRUE(base().Timer_Start.Enabled());
    EXPECT_EQ(Log(), (std::vector<std::string>{std::string(kArea) + "|Не выполнена печать чека заказа № 7: сбой устройства"}));
    Queue(20, Order());
    Tick();
    EXPECT_EQ(Closed(), 1);
}

// A device's or an engine's message may carry a terminal's escape
// sequence or line breaks: the audit line keeps it on one row of plain text.
TEST_F(PrintServer, AFailureTextWithAnEscapeSequenceReachesTheLogCleaned) {
    base().Timer_Start.Enabled(false);
    auto w = std::make_unique<Throwing>("Админ", Order(), 20, AdminKod());
    w->What = "сбой \x1b[2J\x1b[31mустройства\r\nпорт\t/dev/ttyS0\x07";
    w->Snapshot = TakePrintSettingsSnapshot();
    w->Outcome.orderNumber = "7";
    StartPrintWorker(std::move(w));
    WaitForPrintWorkers();
    host().advance(0);
    EXPECT_EQ(Log(), (std::vector<std::string>{std::string(kArea) +
                                               "|Не выполнена печать чека заказа № 7: сбой ?[2J?[31mустройства??порт?/dev/ttyS0?"}));
}

TEST_F(PrintServer, AJobThatEndsWhileTheViewerShowsLeavesTheServerPaused) {
    Queue(20, Order());
    host().advance(2000);
    Form_PrintTurn->Show();
    WaitForPrintWorkers();
    host().advance(0);
    EXPECT_FALSE(base().Timer_Start.Enabled());
    EXPECT_FALSE(base().TimerClearTurn.Enabled());
    Form_PrintTurn->Hide();
    EXPECT_TRUE(base().Timer_Start.Enabled());
    EXPECT_TRUE(base().TimerClearTurn.Enabled());
}

TEST_F(PrintServer, TheWorkersEndReArmsOnlyInServerMode) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        DataReady = false;
        Form_VariantsPrint->RG_KS.ItemIndex(mode);
        DataReady = true;
        base().Timer_Start.Enabled(false);
        printing::printserver::WorkerCompleted(PrintJobOutcome{});
        EXPECT_EQ(base().Timer_Start.Enabled(), mode == 2);
        EXPECT_EQ(base().TimerClearTurn.Enabled(), mode == 2);
    }
}

TEST_F(PrintServer, BillJobs) {
    // Direct printing prints nothing on the server: deleted, logged, next tick.
    Form_VariantsPrint->RadioGroup1.ItemIndex(1);
    Queue(10, Order());
    host().advance(2000);
    EXPECT_TRUE(base().Timer_Start.Enabled());
    EXPECT_EQ(Jobs(), 0);
    EXPECT_EQ(Log().size(), 1u);
    // A template bill job for an order without lines ends as a failure the
    // server logs, and the server goes on.
    Form_VariantsPrint->RadioGroup1.ItemIndex(0);
    exec("DELETE FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(Order()));
    Queue(10, Order());
    Tick();
    EXPECT_EQ(Log().back(), std::string(kArea) + "|Не выполнена печать бланка заказа № 7: " + kNoLinesText);
    EXPECT_TRUE(base().Timer_Start.Enabled());
}

TEST_F(PrintServer, TheCleanUpDropsStaleJobsAndNamesEachReceipt) {
    const std::int64_t fresh = Queue(20, Order());
    const std::int64_t stale = Queue(20, Order());
    Queue(10, Order(), 0);  // status 0: never taken
    exec("UPDATE ACTIONS_TURN SET START_TIME = DATEADD(-4 MINUTE TO CURRENT_TIMESTAMP) WHERE KOD <> " + S(fresh));
    base().Timer_Start.Enabled(false);
    host().advance(20000);
    EXPECT_EQ(rows("SELECT KOD FROM ACTIONS_TURN"), (test::Rows{{S(fresh)}}));
    EXPECT_EQ(Log(), (std::vector<std::string>{std::string(kArea) + "|" +
                                               core::shift_rules::LostReceiptText(Order(), "7")}));
    (void)stale;
}

// The program's boot clock moves with the host's virtual clock, so that the
// clean-up's own count of a job's age goes on as the test advances it.
const ui::HeadlessHost* g_virtualHost = nullptr;
long long g_virtualBootBase = 0;
long long VirtualBootMs() { return g_virtualBootBase + (g_virtualHost ? g_virtualHost->nowMs() : 0); }

struct ClockStep {
    const char* name;
    const char* shift;  // what the step makes of the jobs' START_TIME, as seen against the server's time
};
void PrintTo(const ClockStep& s, std::ostream* os) { *os << s.name; }

class APrintServerClockStep : public PrintServer, public ::testing::WithParamInterface<ClockStep> {
protected:
    APrintServerClockStep() {
        timespec ts{};
        ::clock_gettime(CLOCK_BOOTTIME, &ts);
        g_virtualBootBase = static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000 - host().nowMs();
        g_virtualHost = &host();
        core::run::UseBootClock(&VirtualBootMs);
    }
    ~APrintServerClockStep() override {
        core::run::UseBootClock(nullptr);
        g_virtualHost = nullptr;
    }
};

// The server's clock set a day forward or back while jobs wait in the queue
// (the server busy, a wrong date fixed): the clean-up drops none of them at
// once, and none a day late: each goes once it has waited three minutes on
// the program's own clock, a receipt named as before.
TEST_P(APrintServerClockStep, DropsAQueuedJobOnlyOnceItHasWaitedThreeMinutes) {
    base().Timer_Start.Enabled(false);  // the server busy: the jobs wait
    Queue(20, Order());
    Queue(10, Order());
    host().advance(20000);  // the clean-up has seen them
    ASSERT_EQ(Jobs(), 2);
    exec(std::string("UPDATE ACTIONS_TURN SET START_TIME = ") + GetParam().shift);
    // Up to 2 min 20 s after they were queued, by the virtual clock.
    for (int tick = 0; tick < 6; ++tick) {
        host().advance(20000);
        EXPECT_EQ(Jobs(), 2) << "dropped " << (40 + 20 * tick) << " s after they were queued";
    }
    EXPECT_EQ(Log(), std::vector<std::string>{});
    // 3 min 20 s after.
    host().advance(60000);
    EXPECT_EQ(Jobs(), 0) << "kept after three minutes";
    EXPECT_EQ(Log(), (std::vector<std::string>{std::string(kArea) + "|" +
                                               core::shift_rules::LostReceiptText(Order(), "7")}));
}

INSTANTIATE_TEST_SUITE_P(Steps, APrintServerClockStep,
                         ::testing::Values(ClockStep{"ForwardBy1d", "DATEADD(-1 DAY TO START_TIME)"},
                                           ClockStep{"BackBy1d", "DATEADD(1 DAY TO START_TIME)"},
                                           ClockStep{"BackBy1week", "DATEADD(7 DAY TO START_TIME)"}),
                         [](const ::testing::TestParamInfo<ClockStep>& i) { return std::string(i.param.name); });

TEST_F(PrintServer, AStatusZeroJobIsNeverTaken) {
    Queue(20, Order(), 0);
    Tick();
    EXPECT_EQ(Jobs(), 1);
    EXPECT_EQ(Closed(), 0);
}

TEST_F(PrintServer, TheKitchenHandOverMarksTheLinesTheWorkerSentAtTheNextTick) {
    const test::Rows lines = rows("SELECT KOD FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(Order()) + " ORDER BY KOD");
    ASSERT_EQ(lines.size(), 2u);
    PrintJobOutcome o;
    o.orderKod = o.kitchenOrder = Order();
    o.kind = 30;
    o.kitchenLines = {std::stoll(lines[0][0])};
    printing::printserver::WorkerCompleted(o);
    Tick();
    EXPECT_EQ(rows("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(Order()) + " ORDER BY KOD"),
              (test::Rows{{"1"}, {"0"}}));
    EXPECT_EQ(base().PendingKitchenOrder, 0);
}

TEST_F(PrintServer, ABillJobPrintsTheDefaultTemplateWithTheTableInTheNumber) {
    std::vector<std::string> log;
    printing::template_services::set_services(std::make_unique<test::RecordingTemplates>(log));
    exec("INSERT INTO PRINT_FORMS (KOD, KOD_SPISKA, DEFAUL, NAME_SHABLON, TAIL_YX) VALUES (9101, 3, 1, 'Счёт', 'D5')");
    exec("INSERT INTO PRINT_FORMS (KOD, KOD_SPISKA, DEFAUL, NAME_SHABLON, TAIL_YX) VALUES (9102, 3, 0, 'Другой', 'D5')");
    Form_VariantsPrint->RadioGroup1.ItemIndex(2);
    Queue(10, Order());
    Tick();
    printing::template_services::set_services(nullptr);
    const std::string info = OrderColumn("INFO_ZAKAZ");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "open 9101");
    EXPECT_TRUE(log[1].starts_with("1 nz=")) << log[1];
    EXPECT_TRUE(log[1].ends_with(", №7, " + info)) << log[1];
    EXPECT_TRUE(log.back().starts_with("finish ")) << log.back();
    for (const char* shown : {"name=Борщ", "name=Чай"})
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.ends_with(shown); }), 1)
            << shown;
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find(" pred=") != std::string::npos; }), 0);
    // No marks: the server's audit line is the job's record.
    EXPECT_EQ(OrderColumn("PRINT"), "11");
    EXPECT_EQ(Log().size(), 1u);
    EXPECT_TRUE(base().Timer_Start.Enabled());
}

// A bill job the server was stopped in prints again only where its
// printer never took it: the server's bill notes hold no note of the job (or
// one of another job, or of its key with another order). A note of it,
// also among lines the notes do not read, finishes the job without a print
// or an audit line. The lines the notes do not read stay as they were; the
// notes go with the job, printed or not.
TEST_F(PrintServer, ABillJobTheServerWasStoppedInPrintsAgainOnlyWhenItsPrinterNeverTookIt) {
    std::vector<std::string> log;
    printing::template_services::set_services(std::make_unique<test::RecordingTemplates>(log));
    exec("INSERT INTO PRINT_FORMS (KOD, KOD_SPISKA, DEFAUL, NAME_SHABLON, TAIL_YX) VALUES (9101, 3, 1, 'Счёт', 'D5')");
    Form_VariantsPrint->RadioGroup1.ItemIndex(2);
    const std::string notes = shell::program_file(printing::bill_notes::kFileName);
    const std::string order = S(Order());
    const std::string unread = "счёт 9601 " + order + "\r\nbill 9601\r\nbill 9601 -" + order + "\r\nbill x 1\r\n\xff\x98\r\n";
    struct Case {
        const char* what;
        std::optional<std::string> notes;  // none: no file
        bool printed;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"no notes", std::nullopt, true, ""},
        {"empty notes", "", true, ""},
        {"its note", "bill 9601 " + order + "\r\n", false, ""},
        {"its note after lines the notes do not read", unread + "\r\nbill 9601 " + order, false, unread},
        {"its note among others, on LF lines", "bill 17 3\nbill 9601 " + order + "\nbill 18 4\n", false, ""},
        {"another job's note", "bill 9602 " + order + "\r\n", true, ""},
        {"its key with another order", "bill 9601 " + S(Order() + 1) + "\r\n" + unread, true, unread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        exec("DELETE FROM MY_LOG WHERE KOD > " + S(logMark_));
        std::filesystem::remove(notes);
        if (c.notes) std::ofstream(notes, std::ios::binary) << *c.notes;
        LeaveTaken(9601, 10, Order(), 1);
        Tick();
        EXPECT_EQ(TakenJobs(), 0);
        EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("finish "); }),
                  c.printed ? 1 : 0);
        EXPECT_EQ(Log(), c.printed ? std::vector<std::string>{std::string(kArea) + "|" +
                                                              printing::printserver::RepeatJobText(10, "7")}
                                   : std::vector<std::string>{});
        EXPECT_EQ(ReadAll(notes), c.after);
        EXPECT_TRUE(base().Timer_Start.Enabled());
    }
    printing::template_services::set_services(nullptr);
}

TEST_F(PrintServer, TheSnapshotPrintsAtLeastOneCopy) {
    const struct {
        const char* setting;
        int copies;
    } cases[] = {{"0", 1}, {"1", 1}, {"3", 3}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Form_Main->E_NumberCopy.Text(c.setting);
        EXPECT_EQ(TakePrintSettingsSnapshot().copies, c.copies);
    }
}

// ------------------------------------------------------------------ the jobs servers took

// A machine id of the test's own, as /etc/machine-id would hold it, read
// as a run that begins reads it.
class MachineId {
public:
    explicit MachineId(const std::string& id) : path_(std::string(std::getenv("VORLANTO_HOME")) + "machine-id") {
        ::setenv("VORLANTO_MACHINE_ID_FILE", path_.c_str(), 1);
        Set(id);
    }
    ~MachineId() {
        ::unsetenv("VORLANTO_MACHINE_ID_FILE");
        ::remove(path_.c_str());
        core::fiscal::ReadMachineId();
    }
    void Set(const std::string& id) {
        std::ofstream(path_, std::ios::trunc) << id << "\n";
        core::fiscal::ReadMachineId();
    }

private:
    std::string path_;
};

// A server knows its own taken jobs by its machine id with its folder, not
// by the computer's name: a job it took before the computer was renamed is
// its own, and so is one an earlier program wrote under host and folder
// (updated in the middle of it); one taken by a machine with another id, the
// same name and folder (a clone of its disk image), is not.
TEST_F(PrintServer, AServerKnowsItsTakenJobsByItsMachineIdAndFolderAndAnEarlierProgramsName) {
    MachineId machine("0123456789abcdef0123456789abcdef");
    const std::string folder = shell::program_dir(), host = shell::host_name();
    ASSERT_EQ(printing::printserver::ServerId(), "0123456789abcdef0123456789abcdef " + folder);
    ASSERT_EQ(printing::printserver::ServerName(), host + " " + folder);
    const struct {
        const char* what;
        std::string server, name;
        bool own;
    } cases[] = {
        {"its own", "0123456789abcdef0123456789abcdef " + folder, "'" + host + " " + folder + "'", true},
        {"taken before the computer was renamed", "0123456789abcdef0123456789abcdef " + folder,
         "'касса-старая " + folder + "'", true},
        {"written by an earlier program on this computer and folder", host + ":" + folder, "NULL", true},
        {"another machine of the same name and folder", "fedcba9876543210fedcba9876543210 " + folder,
         "'" + host + " " + folder + "'", false},
        {"an earlier program on another computer", "касса-2:" + folder, "NULL", false},
        {"an earlier program in another folder", host + ":/opt/другая/", "NULL", false},
    };
    int number = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::remove(journal_.c_str());
        exec("DELETE FROM MY_LOG WHERE KOD > " + S(logMark_));
        const std::int64_t order = SecondOrder(number);
        LeaveTaken(9200 + number, 20, order, 0, c.server, c.name);
        Tick();
        EXPECT_EQ(Closed(), c.own ? 1 : 0);
        EXPECT_EQ(TakenJobs(), c.own ? 0 : 1);
        if (c.own)
            EXPECT_EQ(Log(), (std::vector<std::string>{
                                 std::string(kArea) + "|" + printing::printserver::RepeatJobText(20, S(number)),
                                 std::string(kArea) + "|" + ReceiptRecordText(order, S(number))}));
        else
            EXPECT_EQ(Log(), std::vector<std::string>{});
        exec("DELETE FROM ACTIONS_TAKEN");
        ++number;
    }
    // The clone's job stays the clone's whatever this one does meanwhile;
    // given this machine's id it is this one's.
    LeaveTaken(9300, 20, SecondOrder(60), 0, "fedcba9876543210fedcba9876543210 " + folder);
    ::remove(journal_.c_str());
    Tick();
    Tick();
    EXPECT_EQ(TakenJobs(), 1);
    machine.Set("fedcba9876543210fedcba9876543210");
    Tick();
    EXPECT_EQ(TakenJobs(), 0);
    EXPECT_EQ(Closed(), 1);
}

// A server updated in the middle of a job: the database has the previous
// program's table with the job under the name that program gave this
// server (host and folder); the start gets the table its columns and the
// server carries the job out as its own.
TEST_F(PrintServer, AServerUpdatedInTheMiddleOfAJobFinishesItAfterTheStartAddsTheColumns) {
    exec("DROP TABLE ACTIONS_TAKEN");
    exec("CREATE TABLE ACTIONS_TAKEN (KOD BIGINT NOT NULL, KOD_ACTION INTEGER NOT NULL, KOD_ZAKAZ BIGINT NOT NULL, "
         "KOD_PERSON BIGINT NOT NULL, PRINT_SERVER VARCHAR(250) NOT NULL, TRIES INTEGER DEFAULT 0 NOT NULL, "
         "CONSTRAINT PK_ACTIONS_TAKEN PRIMARY KEY (KOD))");
    exec("INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER) VALUES (9600, 20, " +
         S(Order()) + ", " + S(AdminKod()) + ", '" + shell::host_name() + ":" + shell::program_dir() + "')");
    Restart();
    logMark_ = Max("MY_LOG");
    DataReady = false;
    Form_MyPrint->RG_FR.ItemIndex(1);
    Form_VariantsPrint->RG_KS.ItemIndex(2);
    DataReady = true;
    base().ArmPrintServer(true);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ACTIONS_TAKEN' AND "
                   "RDB$FIELD_NAME IN ('SERVER_NAME', 'TAKEN_TIME')"),
              (test::Rows{{"2"}}));
    Tick();
    EXPECT_EQ(TakenJobs(), 0);
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(Log(), (std::vector<std::string>{std::string(kArea) + "|" + printing::printserver::RepeatJobText(20, "7"),
                                               Record()}));
}

// A server back after the shift of its job's order has closed carries
// nothing into the next fiscal day or the next shift: the job is left to a
// person with its order named; a receipt the server had recorded as
// registered before it stopped only loses its record. A pre-order's job
// (an order of no shift) is carried out.
TEST_F(PrintServer, AJobWhoseShiftClosedAfterItWasTakenIsLeftToAPersonAndNothingPrints) {
    namespace ps = printing::printserver;
    const std::int64_t closed = AddShift(11), deleted = AddShift(11);
    struct Case {
        const char* what;
        int kind;
        std::int64_t shift;
        std::function<void(std::int64_t order, const std::string& number)> before;
        std::function<std::vector<std::string>(std::int64_t order, const std::string& number)> log;
        int receipts;
    };
    const auto left = [](int kind, bool maybe) {
        return [kind, maybe](std::int64_t o, const std::string& n) {
            return std::vector<std::string>{std::string(kArea) + "|" + ps::ClosedShiftJobText(kind, o, n, maybe)};
        };
    };
    const auto none = [](std::int64_t, const std::string&) {};
    const std::vector<Case> cases = {
        {"a receipt", 20, closed, none, left(20, false), 0},
        {"a receipt in a shift deleted since", 20, deleted, [&](std::int64_t, const std::string&) {
             exec("DELETE FROM SMENA WHERE KOD = " + S(deleted));
         }, left(20, false), 0},
        {"a receipt whose close was asked of the register", 20, closed,
         [](std::int64_t o, const std::string&) { core::fiscal::NoteClosing(o); }, left(20, true), 0},
        {"a receipt recorded as registered", 20, closed,
         [&](std::int64_t o, const std::string& n) {
             exec("INSERT INTO MY_LOG (K_LOGIN, NAME_PERSON, ARM, TEXT) VALUES ('1', 'x', '" + std::string(kArea) +
                  "', '" + ReceiptRecordText(o, n) + "')");
         },
         [&](std::int64_t o, const std::string& n) {
             return std::vector<std::string>{std::string(kArea) + "|" + ReceiptRecordText(o, n)};
         },
         0},
        {"a bill", 10, closed, none, left(10, false), 0},
        {"kitchen tickets", 30, closed, none, left(30, false), 0},
        {"a pre-order's receipt", 20, 1, none,
         [](std::int64_t o, const std::string& n) {
             return std::vector<std::string>{std::string(kArea) + "|" + ps::RepeatJobText(20, n),
                                              std::string(kArea) + "|" + ReceiptRecordText(o, n)};
         },
         1},
    };
    int number = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::remove(journal_.c_str());
        exec("DELETE FROM MY_LOG WHERE KOD > " + S(logMark_));
        const std::int64_t order = AddOrder(c.shift, 3, number);
        AddLine(order, Dish(1), "Чай", 30, 1);
        c.before(order, S(number));
        LeaveTaken(9400 + number, c.kind, order);
        Tick();
        EXPECT_EQ(TakenJobs(), 0);
        EXPECT_EQ(Closed(), c.receipts);
        EXPECT_EQ(Log(), c.log(order, S(number)));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(order) + " AND PRINT_SECTION > 0"),
                  (test::Rows{{"0"}}));
        EXPECT_TRUE(base().Timer_Start.Enabled());
        core::fiscal::Confirmed(order);
        ++number;
    }
    EXPECT_EQ(ps::ClosedShiftJobText(20, 5, "12", false),
              "Не выполнена после остановки сервера печати печать чека заказа № 12 (код заказа 5): смена заказа "
              "закрыта, зарегистрируйте чек вручную");
}

// The viewer lists the jobs print servers took and did not finish after
// the queue, with the server as people know it and when it took them, also
// when the order is gone; a person settles one as a queued job is deleted,
// after the same confirmation, with the order named; one whose server holds
// it (carrying it out now) is refused with the server named and stays; one
// finished meanwhile is simply gone. Clearing the queue leaves them.
TEST_F(PrintServer, TheViewerListsTakenJobsAndAPersonSettlesThemUnlessTheirServerIsInThem) {
    namespace ps = printing::printserver;
    base().ArmPrintServer(false);
    Queue(10, Order());
    LeaveTaken(9501, 20, Order(), 1, "fedcba9876543210 /opt/касса/", "'касса-2 /opt/касса/'", "'2026-12-18 21:05:09'");
    LeaveTaken(9502, 30, Order(), 0, "касса-3:/opt/v/");
    LeaveTaken(9503, 10, 424242, 0, "abc /opt/v/", "'касса-4 /opt/v/'", "'2026-12-18 08:00:00'");
    TForm_PrintTurn& v = *Form_PrintTurn;
    v.Show();
    auto shown = [&] {
        test::Rows out;
        const ui::DataSetSource* ds = v.Grid1.DataSource();
        const ui::GridColumns& cols = v.Grid1.Columns();
        for (int r = 0; r < ds->rowCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < cols.Count(); ++c) row.push_back(ds->displayText(r, cols[c].FieldName(), cols[c].DisplayFormat()));
            out.push_back(row);
        }
        return out;
    };
    const std::string fio = CurrentUserFio;
    EXPECT_EQ(shown(), (test::Rows{{"7", fio, "Бланк заказа", "0", "", ""},
                                   {"7", fio, "Кассовый чек", "", "касса-2 /opt/касса/", "18.12.2026 21:05"},
                                   {"7", fio, "Печать секций", "", "касса-3:/opt/v/", ""},
                                   {"", "", "Бланк заказа", "", "касса-4 /opt/v/", "18.12.2026 08:00"}}));
    auto select = [&](std::int64_t kod) { ASSERT_TRUE(v.Q.Locate("KOD", S(kod))); };

    // Cancelled: nothing.
    select(9501);
    host().answerMessageBox(ui::IDCANCEL, "Вы действительно хотите удалить это задание из очереди ?");
    v.BitBtn1.Click();
    EXPECT_EQ(TakenJobs(), 3);
    // Its server in it: refused, named.
    ASSERT_TRUE(ps::HoldTaken(base().TransactionTaken, base().QWTaken, 9501));
    host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить это задание из очереди ?");
    host().answerMessageBox(ui::IDOK, ps::RunningJobText("касса-2 /opt/касса/"));
    v.BitBtn1.Click();
    EXPECT_EQ(TakenJobs(), 3);
    EXPECT_EQ(Log(), std::vector<std::string>{});
    // Settled: gone, with the order and the server named.
    base().TransactionTaken.Rollback();
    select(9501);
    host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить это задание из очереди ?");
    v.BitBtn1.Click();
    EXPECT_EQ(rows("SELECT KOD FROM ACTIONS_TAKEN ORDER BY KOD"), (test::Rows{{"9502"}, {"9503"}}));
    EXPECT_EQ(Log(), (std::vector<std::string>{std::string(kArea) + "|" +
                                               ps::SettledJobText(20, Order(), "7", "касса-2 /opt/касса/")}));
    // For a receipt, the advice: the server may have registered it before it stopped.
    EXPECT_EQ(Log()[0], std::string(kArea) + "|Снято вручную задание, не выполненное сервером печати: печать чека "
                                             "заказа № 7 (код заказа " + S(Order()) + "). Чек мог быть пробит: прежде "
                                             "чем пробивать его вручную, сверьте с журналом кассы сервера печати "
                                             "касса-2 /opt/касса/");
    EXPECT_EQ(shown().size(), 3u);
    // Its order gone: named by its key.
    select(9503);
    host().answerMessageBox(ui::IDOK);
    v.BitBtn1.Click();
    EXPECT_EQ(Log().back(), std::string(kArea) + "|" + ps::SettledJobText(10, 424242, "", "касса-4 /opt/v/"));
    // Any other job's settle has nothing to check at a register.
    EXPECT_EQ(Log().back(), std::string(kArea) + "|Снято вручную задание, не выполненное сервером печати: печать "
                                                 "бланка заказа (код заказа 424242, заказ удалён), сервер печати "
                                                 "касса-4 /opt/v/");
    // Finished by its server meanwhile: gone, nothing written.
    select(9502);
    exec("DELETE FROM ACTIONS_TAKEN WHERE KOD = 9502");
    host().answerMessageBox(ui::IDOK);
    const std::size_t lines = Log().size();
    v.BitBtn1.Click();
    EXPECT_EQ(Log().size(), lines);
    EXPECT_EQ(shown().size(), 1u);
    // The queue cleared: a taken job stays.
    LeaveTaken(9504, 20, Order(), 0, "x /y/");
    host().answerMessageBox(ui::IDOK, "Вы действительно хотите очистить очередь печати ?");
    v.BitBtn2.Click();
    EXPECT_EQ(Jobs(), 0);
    EXPECT_EQ(TakenJobs(), 1);
    EXPECT_EQ(shown().size(), 1u);
    // A server of the longest name: the audit line keeps the advice, the
    // name gives way at the line's width.
    const std::string longName(250, 'z');
    exec("UPDATE ACTIONS_TAKEN SET SERVER_NAME = '" + longName + "' WHERE KOD = 9504");
    v.FormShow(v);
    select(9504);
    host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить это задание из очереди ?");
    v.BitBtn1.Click();
    const std::string head = "Снято вручную задание, не выполненное сервером печати: печать чека заказа № 7 (код заказа " +
                             S(Order()) + "). Чек мог быть пробит: прежде чем пробивать его вручную, сверьте с журналом "
                             "кассы сервера печати ";
    const std::string line = Log().back().substr(std::string(kArea).size() + 1);
    ASSERT_EQ(line.rfind(head, 0), 0u) << line;
    EXPECT_EQ(line.substr(head.size()), std::string(250 - text::utf8_length(head), 'z'));
    EXPECT_EQ(host().pendingAnswers(), 0u);
    v.Hide();
}

// ------------------------------------------------------------------ names and trouble

// A computer whose name holds letters CP1251 lacks and a line break: the
// server takes its jobs and records itself by a name it can store, on one
// line.
TEST_F(PrintServer, AServerOnAComputerNamedWithAnyLetterTakesItsJobs) {
    const test::ScopedEnv computer("VORLANTO_HOST_NAME", test::kAnyHostName);
    ::setenv("VORLANTO_FISCAL_DELAY_MS", "500", 1);
    Queue(20, Order());
    host().clearMessageBoxes();
    host().advance(2000);
    EXPECT_EQ(rows("SELECT SERVER_NAME FROM ACTIONS_TAKEN"),
              (test::Rows{{test::kAnyHostShown + " " + text::printable(shell::program_dir())}}));
    WaitForPrintWorkers();
    host().advance(0);
    ::unsetenv("VORLANTO_FISCAL_DELAY_MS");
    EXPECT_EQ(Closed(), 1);
    EXPECT_EQ(TakenJobs(), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{Taken(kReceiptTaken), Record()}));
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// A program folder too long for the server's column: the server records a
// digest of its id, and knows as its own a job the previous version took
// under the id cut to the column; another long folder alike in the first
// 250 characters is another server.
TEST_F(PrintServer, AServerInALongFolderKnowsItsRowsInEachFormTheyWereRecorded) {
    const std::string folder = home.Dir() + std::string(200, 'a') + "/" + std::string(100, 'b');
    std::filesystem::create_directories(folder);
    const test::ScopedEnv at("VORLANTO_HOME", folder + "/");
    const std::string cut = text::utf8_prefix(core::fiscal::WorkstationIdAsItStands(), 250);
    ASSERT_NE(printing::printserver::ServerId(), cut);
    const struct {
        const char* what;
        std::string server;
        bool own;
    } cases[] = {
        {"as the previous version recorded it, cut to the column", cut, true},
        {"as this version records it", printing::printserver::ServerId(), true},
        {"another long folder alike in its first 250 characters",
         [&] {
             const test::ScopedEnv other("VORLANTO_HOME", folder + "c/");
             return printing::printserver::ServerId();
         }(),
         false},
    };
    int number = 80;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::remove(journal_.c_str());
        const std::int64_t order = SecondOrder(number);
        LeaveTaken(9900 + number, 20, order, 0, c.server);
        Tick();
        EXPECT_EQ(Closed(), c.own ? 1 : 0);
        EXPECT_EQ(TakenJobs(), c.own ? 0 : 1);
        exec("DELETE FROM ACTIONS_TAKEN");
        ++number;
    }
}

// A tick the database refuses (here: another server's record holds the key
// of the next job) says so once in the log and on the screen, whatever the
// number of ticks it fails, and again for a failure of another kind
// (another workstation holds the next job's row); the first tick that works
// says so, and the jobs go through.
TEST_F(PrintServer, AFailingTickSaysSoOnceAndSaysWhenItWorksAgain) {
    namespace ps = printing::printserver;
    auto queue = [&](std::int64_t kod) {
        exec("INSERT INTO ACTIONS_TURN (KOD, STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (" + S(kod) + ", 10, 20, " +
             S(Order()) + ", " + S(AdminKod()) + ")");
    };
    const std::string failed = std::string(kArea) + "|Сервер печати не может взять задание из очереди и пробует снова "
                                                    "каждые 2 секунды. Причина: ";
    LeaveTaken(9800, 10, Order(), 0, "другой:/сервер/");
    queue(9800);
    host().clearMessageBoxes();
    for (int i = 0; i < 5; ++i) Tick();
    std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].starts_with(failed)) << log[0];
    EXPECT_NE(log[0].find("PK_ACTIONS_TAKEN"), std::string::npos) << log[0];
    EXPECT_EQ(log[0].find_first_of("\r\n"), std::string::npos) << log[0];
    EXPECT_EQ(Messages(), std::vector<std::string>{log[0].substr(std::string(kArea).size() + 1)});
    EXPECT_TRUE(base().Timer_Start.Enabled());
    EXPECT_EQ(Jobs(), 1);

    // Another kind: the next job's row held by another workstation's
    // transaction (each tick waits for it as long as a lock is waited for).
    queue(9700);
    db::Transaction hold(database().db());
    hold.StartTransaction();
    db::Query holding(database().db(), hold);
    holding.SQL = {"UPDATE ACTIONS_TURN SET STATUS = STATUS WHERE KOD = 9700"};
    holding.ExecSQL();
    for (int i = 0; i < 2; ++i) Tick();
    hold.Rollback();
    log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[1].starts_with(failed)) << log[1];
    EXPECT_NE(log[1], log[0]);
    EXPECT_EQ(Messages().size(), 2u);

    // A person settles the other server's record: the tick that works takes
    // the first job and says so, once; both jobs are carried out (the second
    // registers nothing: the order has its receipt).
    exec("DELETE FROM ACTIONS_TAKEN");
    for (int i = 0; i < 4; ++i) Tick();
    log = Log();
    ASSERT_GE(log.size(), 4u);
    // (The worker's record of the receipt, on its own connection, may come
    // before the tick's line or after it.)
    EXPECT_EQ(log[2], Taken(kReceiptTaken));
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(kArea) + "|" + ps::kTickWorksAgainText), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), Record()), 1);
    EXPECT_EQ(Messages().back(), ps::kTickWorksAgainText);
    EXPECT_EQ(Messages().size(), 3u);
    EXPECT_EQ(Jobs(), 0);
    EXPECT_EQ(Closed(), 1);
    EXPECT_TRUE(base().Timer_Start.Enabled());
}

// Names an earlier version recorded as they stood, a line break and a tab
// in them: the viewer shows them, its settle logs them and its refusal names
// them, each on one line.
TEST_F(PrintServer, TheViewerShowsAndLogsAServersNameOnOneLine) {
    namespace ps = printing::printserver;
    base().ArmPrintServer(false);
    LeaveTaken(9601, 20, Order(), 0, "abc /opt/v/", "'касса-2\n/opt/новая\tпапка/'");
    LeaveTaken(9602, 30, Order(), 0, "касса-3:/opt/\nv/");
    TForm_PrintTurn& v = *Form_PrintTurn;
    v.Show();
    std::vector<std::string> servers;
    const ui::DataSetSource* ds = v.Grid1.DataSource();
    for (int r = 0; r < ds->rowCount(); ++r) servers.push_back(ds->displayText(r, "SERVER", ""));
    EXPECT_EQ(servers, (std::vector<std::string>{"касса-2?/opt/новая?папка/", "касса-3:/opt/?v/"}));

    ASSERT_TRUE(v.Q.Locate("KOD", S(9601)));
    ASSERT_TRUE(ps::HoldTaken(base().TransactionTaken, base().QWTaken, 9601));
    host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить это задание из очереди ?");
    host().answerMessageBox(ui::IDOK, "Это задание сейчас выполняет сервер печати касса-2?/opt/новая?папка/. Снять его "
                                      "можно, когда сервер печати его закончит или будет остановлен.");
    v.BitBtn1.Click();
    EXPECT_EQ(host().pendingAnswers(), 0u);
    base().TransactionTaken.Rollback();
    for (std::int64_t kod : {9601, 9602}) {
        ASSERT_TRUE(v.Q.Locate("KOD", S(kod)));
        host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить это задание из очереди ?");
        v.BitBtn1.Click();
    }
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         std::string(kArea) + "|Снято вручную задание, не выполненное сервером печати: печать чека "
                                              "заказа № 7 (код заказа " + S(Order()) +
                             "). Чек мог быть пробит: прежде чем пробивать его вручную, сверьте с журналом кассы "
                             "сервера печати касса-2?/opt/новая?папка/",
                         std::string(kArea) + "|Снято вручную задание, не выполненное сервером печати: печать секций "
                                              "заказа № 7 (код заказа " + S(Order()) + "), сервер печати касса-3:/opt/?v/"}));
    EXPECT_EQ(TakenJobs(), 0);
    v.Hide();
}

}  // namespace
