/*
 * Drives a simulated fiscal register through its automation object, by putting properties and
 * calling methods, and checks the result codes, the journal text and the state file beside the
 * journal. The fixture gives each test its own journal path through the environment and a fixed
 * clock, so journal lines can be compared whole. Two helpers run the usual call sequences for a
 * receipt and a report and hand back the first failing code; the tests change what surrounds them,
 * such as scripted failures, restarts, a killed process or a refused folder. The register outlives
 * a driver object, so what one object leaves open the next one finds.
 */
#include "platform/fiscal_sim/fiscal_sim.h"
#include "platform/registry/registry.h"
#include "tests/platform/registry/scoped_config_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>

#include "tests/support/foreign_folder.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

using automation::ObjectPtr;
using automation::Variant;

namespace {

// Must agree with the clock set in SetUp. The closing space belongs to the stamp, so cutting
// kStamp.size() characters off a journal line leaves its bare text.
const std::string kStamp = "01.03.2024 12:00:00 ";

// One line of a receipt. The price is for one unit: 150 with quantity 2 is journaled as 300.00.
struct Item {
    std::string name;
    double price;
    double quantity;
};

class FiscalSimTest : public ::testing::Test {
protected:
    // The environment and the clock come first because creating the driver object already reads
    // the settings: a failure rule that cannot be parsed throws there. The journal's folder is not
    // made here, so in most tests the simulator has to create it.
    void SetUp() override {
        journal_ = home_.dir() / "fiscal" / "journal.txt";
        ::setenv("VORLANTO_FISCAL_JOURNAL", journal_.c_str(), 1);
        ::unsetenv("VORLANTO_FISCAL_FAIL");
        text::set_clock([] { return text::encode({2024, 3, 1, 12, 0, 0, 0, 0}); });
        fiscal_sim::register_builtin();
    }
    // The class registration, the clock and the environment belong to the process, not to the
    // fixture, so each is undone here; otherwise the next test would inherit them.
    void TearDown() override {
        fiscal_sim::unregister_builtin();
        text::set_clock(nullptr);
        ::unsetenv("VORLANTO_FISCAL_JOURNAL");
        ::unsetenv("VORLANTO_FISCAL_FAIL");
    }

    // Reads the file anew at each call, so it shows what has reached the file by then. A journal
    // that does not exist gives an empty list.
    std::vector<std::string> journal() const {
        std::ifstream in(journal_);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    // Lets the expected lines be written without their time, which is the same for all under the
    // fixed clock.
    static std::vector<std::string> stamped(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines) out.push_back(kStamp + l);
        return out;
    }

    // The receipt of an order as the program registers it: each step's
    // result is checked and the first failure ends the receipt (0: success).
    static int register_receipt(const ObjectPtr& d, const std::vector<Item>& items, double discount) {
        // Zero is success; a called method returns its own result code, which can be judged
        // directly.
        auto failed = [&](const Variant& r) { return r.to_int32() != 0; };
        d->put("DeviceEnabled", true);
        // A property put returns nothing, so the outcome of enabling the device has to be read
        // from ResultCode.
        if (failed(d->get("ResultCode"))) return d->get("ResultCode").to_int32();
        if (failed(d->call("GetStatus"))) return d->get("ResultCode").to_int32();
        d->put("Password", "1");
        d->put("Mode", 1);
        d->put("TestMode", 0);
        if (failed(d->call("NewDocument"))) return d->get("ResultCode").to_int32();
        d->put("TextWrap", 2);
        for (const auto& it : items) {
            d->put("Name", it.name);
            d->put("Price", it.price);
            d->put("Quantity", it.quantity);
            d->put("Department", 0);
            if (failed(d->call("Registration"))) return d->get("ResultCode").to_int32();
        }
        // A discount of 0 leaves the step out altogether, so the journal then has no discount
        // line.
        if (discount > 0) {
            d->put("Summ", discount);
            d->put("Destination", 0);
            if (failed(d->call("SummDiscount"))) return d->get("ResultCode").to_int32();
        }
        d->put("TypeClose", 0);
        if (failed(d->call("CloseCheck"))) return d->get("ResultCode").to_int32();
        // Reached only on success. Each early return above leaves the device enabled and a receipt
        // already opened still open, which the failure tests rely on.
        d->put("DeviceEnabled", false);
        return 0;
    }

    // The X (2) or Z (3) report as the shift sheet asks for it.
    static int report(const ObjectPtr& d, int mode) {
        d->put("DeviceEnabled", true);
        if (d->call("GetStatus").to_int32() != 0) return d->get("ResultCode").to_int32();
        // Only the Z report clears away an open receipt first. The conditions are tried in order,
        // so CancelCheck is called only when there is something to cancel.
        if (mode == 3 && d->get("CheckState").to_int32() != 0 && d->call("CancelCheck").to_int32() != 0)
            return d->get("ResultCode").to_int32();
        // This 1 is the helper's own answer for a register with no open session, not a code read
        // from the device. The device stays enabled on this path.
        if (!d->get("SessionOpened").to_bool()) return 1;
        d->put("Password", mode == 3 ? "30" : "29");
        d->put("Mode", mode);
        if (d->call("SetMode").to_int32() != 0) return d->get("ResultCode").to_int32();
        // The two numberings differ: the Z report is mode 3 with type 1, while the X report is 2
        // in both.
        d->put("ReportType", mode == 3 ? 1 : 2);
        if (d->call("Report").to_int32() != 0) return d->get("ResultCode").to_int32();
        d->put("DeviceEnabled", false);
        return 0;
    }

    // Owns the folder in which the journal, its state file and the other files of a test lie.
    vorlanto_test::ScopedConfigHome home_;
    // The path that journal() reads. A test that moves the register must change this along with
    // the environment variable, as the kill test does for each run.
    std::filesystem::path journal_;
};

// Comes to 300 + 35.50 + 33.55 = 369.05, the last line being 10% of the first two (335.50). A
// discount of 30 leaves 339.05.
const std::vector<Item> kOrder = {{"Борщ", 150, 2}, {"Чай", 35.5, 1}, {"Наценка 10%", 33.55, 1}};

TEST_F(FiscalSimTest, ALinkPlantedAtTheStatesTemporaryNameIsNeverWrittenThrough) {
    // Made by the test itself, since the links have to be in place before the register first saves
    // its state.
    std::filesystem::create_directories(journal_.parent_path());
    ::chmod(journal_.parent_path().c_str(), 0700);
    const std::filesystem::path victim = home_.dir() / "victim.txt";
    { std::ofstream(victim) << "the user's own file\n"; }
    const std::string state = journal_.string() + ".state";
    // Covers both a fixed temporary name and one ending in the process id, which is known here
    // because the simulator runs in this process.
    for (const std::string& link : {state + ".tmp", state + ".tmp" + std::to_string(::getpid())})
        std::filesystem::create_symlink(victim, link);
    ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");
    ASSERT_EQ(register_receipt(d, kOrder, 0), 0);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own file\n");
    // An untouched victim proves little if nothing was saved, so the real state file must also be
    // there with its header.
    std::ifstream saved(state);
    std::string header;
    std::getline(saved, header);
    EXPECT_EQ(header, "VORLANTO-FISCAL-SIM 1");
}

TEST_F(FiscalSimTest, OrderReceiptLeavesJournalAndTotals) {
    ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");
    d->put("ApplicationHandle", std::int64_t{0x12345678});
    // Shows that the path from the environment was taken before the receipt writes to it.
    EXPECT_EQ(d->get("SimJournalFile").to_string(), journal_.string());
    EXPECT_FALSE(d->get("SessionOpened").to_bool());

    ASSERT_EQ(register_receipt(d, kOrder, 30), 0);
    EXPECT_EQ(d->get("ResultCode").to_int32(), 0);
    EXPECT_EQ(d->get("ECRErrorDescription").to_string(), "Ошибок нет");
    EXPECT_FALSE(d->get("DeviceEnabled").to_bool());
    EXPECT_EQ(d->get("CheckState").to_int32(), 0);
    EXPECT_TRUE(d->get("SessionOpened").to_bool());
    // 369.05 less the discount of 30. Amounts read as property text have a decimal comma, while
    // the journal writes a point.
    EXPECT_EQ(d->get("SimReceiptTotal").to_string(), "339,05");
    EXPECT_EQ(d->get("SimSessionTotal").to_string(), "339,05");
    EXPECT_EQ(d->get("SimSessionReceipts").to_int32(), 1);

    // The X report leaves the session open, so the Z report after it finds the same session and
    // prints the same figures; only the Z report closes it.
    ASSERT_EQ(report(d, 2), 0);
    ASSERT_EQ(report(d, 3), 0);
    EXPECT_FALSE(d->get("SessionOpened").to_bool());
    // The grand total is still there after the session has been closed.
    EXPECT_EQ(d->get("SimGrandTotal").to_string(), "339,05");
    // The whole journal is compared, so an extra, missing or misplaced line fails as well.
    EXPECT_EQ(journal(), stamped({
                             "СМЕНА 1 ОТКРЫТА",
                             "ЧЕК 1 ПРОДАЖА",
                             "ПОЗИЦИЯ \"Борщ\" 150.00 x 2.000 = 300.00 ОТДЕЛ 0",
                             "ПОЗИЦИЯ \"Чай\" 35.50 x 1.000 = 35.50 ОТДЕЛ 0",
                             "ПОЗИЦИЯ \"Наценка 10%\" 33.55 x 1.000 = 33.55 ОТДЕЛ 0",
                             "СКИДКА НА ЧЕК 30.00",
                             "ИТОГ 339.05",
                             "НАЛИЧНЫМИ 339.05",
                             "ЧЕК 1 ЗАКРЫТ",
                             "X-ОТЧЁТ СМЕНА 1: ЧЕКОВ 1, ПРОДАЖИ 339.05, АННУЛИРОВАНО 0",
                             "Z-ОТЧЁТ СМЕНА 1: ЧЕКОВ 1, ПРОДАЖИ 339.05, АННУЛИРОВАНО 0",
                             "СМЕНА 1 ЗАКРЫТА",
                         }));
    // After the Z report the register refuses reports until a receipt opens a session.
    EXPECT_EQ(report(d, 2), 1);
}

TEST_F(FiscalSimTest, TheJournalIsPrivateAndRefusedInAnotherUsersFolder) {
    ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");
    ASSERT_EQ(register_receipt(d, kOrder, 0), 0);
    struct stat st{};
    ASSERT_EQ(::stat(journal_.c_str(), &st), 0);
    // Exactly read and write for the owner, with no bits for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    // Its folder is one nobody else may write into (left as it was found).
    ASSERT_EQ(::stat(journal_.parent_path().c_str(), &st), 0);
    // Octal 022 is the write bit of group and of others; read access to the folder is not judged
    // here.
    EXPECT_EQ(st.st_mode & 022, 0u);

    // The sales tape is not written where another user could read or
    // replace it.
    test::ForeignFolder foreign(home_.dir() / "foreign");
    // Without such a folder the checks below would say nothing, so the test stops here.
    ASSERT_FALSE(foreign.path().empty());
    const std::filesystem::path elsewhere = foreign.path() / "journal.txt";
    ::setenv("VORLANTO_FISCAL_JOURNAL", elsewhere.c_str(), 1);
    ObjectPtr other = automation::create_object("AddIn.FiscalPrinter");
    // The object can still be created; the refusal comes as a result code once a receipt is tried.
    EXPECT_NE(register_receipt(other, kOrder, 0), 0);
    // rfind with position 0 looks only at the start of the text, so whatever follows this prefix
    // is left open.
    EXPECT_EQ(other->get("ECRErrorDescription").to_string().rfind("Ошибка записи журнала", 0), 0u)
        << other->get("ECRErrorDescription").to_string();
    // The refusal must come before the file is made; not even an empty journal may remain.
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

TEST_F(FiscalSimTest, ScriptedFailureAtTheSecondRegistration) {
    ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");
    // Arguments are the method, which of its calls is to fail, the result code and the text. The
    // first Registration passes and the second fails.
    d->call("SimFailAt", "Registration", 2, -3801, "Нет бумаги");
    EXPECT_EQ(register_receipt(d, kOrder, 30), -3801);
    EXPECT_EQ(d->get("ResultCode").to_int32(), -3801);
    EXPECT_EQ(d->get("ECRErrorDescription").to_string(), "Нет бумаги");
    EXPECT_TRUE(d->get("DeviceEnabled").to_bool());   // a failure leaves the device enabled

    // The receipt stays open on the register, also for the next driver object.
    ObjectPtr other = automation::create_object("AddIn.FiscalPrinter");
    EXPECT_EQ(other->get("CheckState").to_int32(), 1);
    // Only the first line was taken: 150 x 2 = 300. The refused line adds nothing.
    EXPECT_EQ(d->get("SimSubtotal").to_string(), "300");
    EXPECT_EQ(d->call("CancelCheck").to_int32(), 0);
    EXPECT_EQ(d->get("CheckState").to_int32(), 0);

    // The rule fired once: the cashier's retry goes through.
    EXPECT_EQ(register_receipt(d, kOrder, 30), 0);
    EXPECT_EQ(d->get("SimSessionReceipts").to_int32(), 1);
    EXPECT_EQ(d->get("SimSessionTotal").to_string(), "339,05");
    auto lines = journal();
    ASSERT_GE(lines.size(), 6u);
    // The failure is journaled between the accepted line and the cancellation.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              stamped({"СМЕНА 1 ОТКРЫТА", "ЧЕК 1 ПРОДАЖА", "ПОЗИЦИЯ \"Борщ\" 150.00 x 2.000 = 300.00 ОТДЕЛ 0",
                       "ОШИБКА Registration: -3801 Нет бумаги", "ЧЕК 1 АННУЛИРОВАН"}));
    // The cancelled receipt has used up number 1, so the retry is receipt 2.
    EXPECT_EQ(lines[5], kStamp + "ЧЕК 2 ПРОДАЖА");
    EXPECT_EQ(lines.back(), kStamp + "ЧЕК 2 ЗАКРЫТ");

    ASSERT_EQ(report(d, 2), 0);
    // Counts the closed receipt and the cancelled one apart; the 300 of the cancelled receipt is
    // not in the sales.
    EXPECT_EQ(journal().back(), kStamp + "X-ОТЧЁТ СМЕНА 1: ЧЕКОВ 1, ПРОДАЖИ 339.05, АННУЛИРОВАНО 1");
}

TEST_F(FiscalSimTest, FailuresFromTheEnvironment) {
    ::setenv("VORLANTO_FISCAL_FAIL", "DeviceEnabled:1:-1:Нет связи; !CloseCheck:1:-200:Обрыв связи", 1);
    // Rules are parted by semicolons and read as member, call number, code and text. A leading
    // exclamation mark makes the member raise an automation::Error instead of returning the code.
    ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");
    EXPECT_EQ(register_receipt(d, kOrder, 0), -1);
    EXPECT_FALSE(d->get("DeviceEnabled").to_bool());
    EXPECT_EQ(d->get("ECRErrorDescription").to_string(), "Нет связи");
    // The rule for DeviceEnabled was spent on the first run, so this one gets as far as
    // CloseCheck.
    try {
        register_receipt(d, kOrder, 0);
        ADD_FAILURE() << "CloseCheck did not raise";
    } catch (const automation::Error& e) {
        EXPECT_EQ(e.code(), -200);
        EXPECT_STREQ(e.what(), "Обрыв связи");
    }
    // The close raised before it took effect, so the receipt is still open.
    EXPECT_EQ(d->get("CheckState").to_int32(), 1);

    // A rule that does not read is refused when the register is first used.
    ::setenv("VORLANTO_FISCAL_JOURNAL", (home_.dir() / "other.txt").c_str(), 1);
    ::setenv("VORLANTO_FISCAL_FAIL", "Registration:two:-1:x", 1);
    try {
        automation::create_object("AddIn.FiscalPrinter");
        ADD_FAILURE();
    } catch (const automation::Error& e) {
        // The message has to quote the faulty rule, so that it can be found among several.
        EXPECT_EQ(e.code(), automation::hr::E_INVALIDARG);
        EXPECT_NE(std::string(e.what()).find("Registration:two:-1:x"), std::string::npos);
    }
}

TEST_F(FiscalSimTest, RegisterRefusesWhatARegisterRefuses) {
    ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");
    // One refusal: before() prepares the register, then the method is called and must give the
    // code.
    struct Case {
        const char* label;
        std::function<void()> before;
        const char* method;
        int code;
    };
    // Opens a receipt in mode 1, so that the NewDocument the table calls afterwards is the second
    // one.
    auto open = [&] {
        d->put("DeviceEnabled", true);
        d->put("Mode", 1);
        d->call("NewDocument");
    };
    // The order matters, for all cases use one object and build on what the former left. The
    // receipt opened by "receipt twice" serves the next four cases and is cancelled in "report in
    // the wrong mode". The refused zero quantity keeps it empty, so a discount of 1 is more than
    // its total of 0. The mode stays 1 to the end, so the last case shows that an unknown report
    // type is refused ahead of a wrong mode.
    const std::vector<Case> cases = {
        {"not enabled", [&] { d->put("DeviceEnabled", false); }, "GetStatus", fiscal_sim::kNotEnabled},
        {"no receipt", [&] { d->put("DeviceEnabled", true); }, "Registration", fiscal_sim::kNoReceipt},
        {"wrong mode", [&] { d->put("Mode", 2); }, "NewDocument", fiscal_sim::kWrongMode},
        {"receipt twice", open, "NewDocument", fiscal_sim::kReceiptOpen},
        {"empty receipt", [] {}, "CloseCheck", fiscal_sim::kEmptyReceipt},
        {"zero quantity", [&] { d->put("Quantity", 0); }, "Registration", fiscal_sim::kBadValue},
        {"discount on nothing", [&] { d->put("Summ", 1); }, "SummDiscount", fiscal_sim::kDiscountTooLarge},
        {"report with a receipt open", [&] { d->put("ReportType", 2); }, "Report", fiscal_sim::kReceiptOpen},
        {"report in the wrong mode", [&] { d->call("CancelCheck"); }, "Report", fiscal_sim::kWrongMode},
        {"report type unknown", [&] { d->put("ReportType", 5); }, "Report", fiscal_sim::kBadValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.before();
        EXPECT_EQ(d->call(c.method).to_int32(), c.code);
        EXPECT_EQ(d->get("ResultCode").to_int32(), c.code);
        EXPECT_EQ(d->get("ECRErrorDescription").to_string(), fiscal_sim::result_text(c.code));
    }
    EXPECT_EQ(d->call("ShowProperties").to_int32(), 0);
    // Text that is no number cannot become a price: the put itself throws, with no result code to
    // look up.
    EXPECT_THROW(d->put("Price", "дорого"), automation::Error);
}

// The state file is replaced (each time a wait for the disk) by the steps
// that change what a restart must find, and by no other: a status query, a
// mode already set, each line and discount of a receipt leave it alone. A
// receipt open at a restart is still open then, and is cancelled.
TEST_F(FiscalSimTest, TheStateIsWrittenOnlyByTheStepsARestartMustFind) {
    const std::string state = journal_.string() + ".state";
    ino_t last = 0;
    // Tells whether the state file was replaced since the previous call, by its inode: a new file
    // put under the same name has another one. A missing file counts as 0, which is also the
    // starting value.
    auto replaced = [&] {
        struct stat st {};
        const ino_t now = ::stat(state.c_str(), &st) == 0 ? st.st_ino : 0;
        const bool changed = now != last;
        last = now;
        return changed;
    };
    ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");
    // Not measured by itself: a write made while creating or enabling would show up at the first
    // step, which expects none.
    d->put("DeviceEnabled", true);
    d->put("Password", "1");
    // The steps run in this order on one object, and properties put in one stay set for the later
    // ones; "Registration again" sells the same 150 x 2.
    struct Step {
        const char* what;
        std::function<void()> run;
        bool writes;
    } steps[] = {
        {"GetStatus", [&] { d->call("GetStatus"); }, false},
        {"SetMode to 1", [&] { d->put("Mode", 1); d->call("SetMode"); }, true},
        {"SetMode to 1 again", [&] { d->call("SetMode"); }, false},
        {"NewDocument", [&] { d->call("NewDocument"); }, true},
        {"Registration", [&] { d->put("Name", "Борщ"); d->put("Price", 150); d->put("Quantity", 2);
                               d->call("Registration"); }, false},
        {"Registration again", [&] { d->call("Registration"); }, false},
        {"SummDiscount", [&] { d->put("Summ", 10); d->put("Destination", 0); d->call("SummDiscount"); }, false},
        {"GetStatus in the receipt", [&] { d->call("GetStatus"); }, false},
        {"CloseCheck", [&] { d->put("TypeClose", 0); d->call("CloseCheck"); }, true},
        {"GetStatus after it", [&] { d->call("GetStatus"); }, false},
        {"NewDocument of the next", [&] { d->call("NewDocument"); }, true},
        {"its Registration", [&] { d->call("Registration"); }, false},
    };
    for (const Step& step : steps) {
        step.run();
        // A refused step would also leave the file alone, so success is checked before the write
        // is.
        EXPECT_EQ(d->get("ResultCode").to_int32(), 0) << step.what;
        EXPECT_EQ(replaced(), step.writes) << step.what;
    }
    d.reset();
    d = automation::create_object("AddIn.FiscalPrinter");  // the register read afresh
    d->put("DeviceEnabled", true);
    EXPECT_EQ(d->get("CheckState").to_int32(), 1);
    EXPECT_EQ(d->get("SimReceiptNumber").to_int32(), 2);
    EXPECT_EQ(d->get("SimSessionReceipts").to_int32(), 1);
    // 300 + 300 - 10 = 590 from the closed receipt; the 300 in the open one is not counted.
    EXPECT_EQ(d->get("SimSessionTotal").to_string(), "590");
    EXPECT_EQ(d->call("CancelCheck").to_int32(), 0);
    EXPECT_TRUE(replaced());
    EXPECT_EQ(d->get("CheckState").to_int32(), 0);
}

TEST_F(FiscalSimTest, RegisterRemembersItsStateAcrossRestarts) {
    {
        // The inner block lets go of the driver object, so the next one has to read the register
        // from its files.
        ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");
        ASSERT_EQ(register_receipt(d, kOrder, 0), 0);
    }
    ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");   // the register is read afresh
    EXPECT_TRUE(d->get("SessionOpened").to_bool());
    EXPECT_EQ(d->get("SimReceiptNumber").to_int32(), 1);
    EXPECT_EQ(d->get("SimSessionTotal").to_string(), "369,05");
    // Released before the state file is overwritten, so that the next object reads the damaged
    // text.
    d.reset();

    std::string state_file = journal_.string() + ".state";
    { std::ofstream(state_file, std::ios::trunc) << "VORLANTO-FISCAL-SIM 1\nsession=abc\n"; }
    try {
        automation::create_object("AddIn.FiscalPrinter");
        ADD_FAILURE();
    } catch (const automation::Error& e) {
        // The header is right but the session is not a number. The error must name the file, so
        // that the user knows which one to look at.
        EXPECT_NE(std::string(e.what()).find(state_file), std::string::npos) << e.what();
    }
    // A state that cannot be read must be left as it is, not replaced by a fresh one that would
    // lose the totals.
    std::ifstream in(state_file);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "VORLANTO-FISCAL-SIM 1\nsession=abc\n");
}

// The register killed at each moment of each step a restart must find, then
// started again as the program starts it (an open receipt is cancelled) and
// used for one more receipt: the journal holds each receipt once, opened and
// then closed or cancelled (never both), each session opened and closed once,
// and the register's counters agree with the journal.
TEST_F(FiscalSimTest, AKillAtAnyMomentOfAStepLeavesTheJournalAndTheStateAgreed) {
    enum Step { kClose, kOpen, kCancel, kZReport };
    const std::pair<Step, const char*> steps[] = {
        {kClose, "CloseCheck"}, {kOpen, "NewDocument"}, {kCancel, "CancelCheck"}, {kZReport, "Report"}};
    // What the killed step is found as after the restart, at each moment.
    struct Moment {
        // Killed at "commit" the step must be found as never made; at the other three it must be
        // found complete, with its journal lines there once.
        const char* name;
        bool done;
    } const moments[] = {{"commit", false}, {"committed", true}, {"journal", true}, {"journaled", true}};
    for (const auto& [step, member] : steps) {
        for (const Moment& moment : moments) {
            const std::string what = std::string(member) + ":" + moment.name;
            SCOPED_TRACE(what);
            // A folder for each of the 16 runs, so each starts with session 1 and receipt 1.
            journal_ = home_.dir() / ("fiscal-" + std::string(member) + "-" + moment.name) / "journal.txt";
            ::setenv("VORLANTO_FISCAL_JOURNAL", journal_.c_str(), 1);
            // Done before the fork and without the kill variable. Receipt 1 is thus always closed,
            // and the killed step concerns receipt 2 or the end of session 1. The object is
            // released with this statement.
            ASSERT_EQ(register_receipt(automation::create_object("AddIn.FiscalPrinter"), kOrder, 0), 0);

            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The variable is set in the child alone, so the restart in the parent is not killed.
            // A child that gets through leaves by _exit, without running the test program's own
            // ending.
            if (child == 0) {
                ::setenv("VORLANTO_FISCAL_KILL_AT", what.c_str(), 1);
                ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");
                if (step == kClose || step == kOpen) register_receipt(d, kOrder, 10);
                if (step == kCancel) {
                    d->put("DeviceEnabled", true);
                    d->put("Mode", 1);
                    d->call("NewDocument");
                    d->put("Name", "Чай");
                    d->put("Price", 35.5);
                    d->put("Quantity", 1);
                    d->call("Registration");
                    d->call("CancelCheck");
                }
                if (step == kZReport) report(d, 3);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // Proves that the moment was really reached; a child that ended normally would make
            // the checks below meaningless.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

            ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");   // the restart
            d->put("DeviceEnabled", true);
            // Open, for example, after a close killed at "commit", or after an opening that was
            // already committed.
            if (d->get("CheckState").to_int32() != 0) {
                ASSERT_EQ(d->call("CancelCheck").to_int32(), 0);
            }
            ASSERT_EQ(register_receipt(d, kOrder, 0), 0);

            std::map<std::string, int> seen;   // "ЧЕК 2 ЗАКРЫТ" -> how many
            std::vector<std::string> outcomes;
            for (const std::string& line : journal()) {
                ASSERT_EQ(line.rfind(kStamp, 0), 0u) << line;   // no line cut or run together
                const std::string text = line.substr(kStamp.size());
                if (text.starts_with("ЧЕК ") || text.starts_with("СМЕНА ")) ++seen[text];
                // A receipt's lines here are its opening, its closing or its cancellation, so what
                // does not end in the word for a sale is an outcome.
                if (text.starts_with("ЧЕК ") && !text.ends_with("ПРОДАЖА")) outcomes.push_back(text);
            }
            for (const auto& [text, n] : seen) EXPECT_EQ(n, 1) << text;
            const std::int64_t receipts = d->get("SimReceiptNumber").to_int64();
            // Receipt numbers run on across a Z report, so the last number equals the number of
            // outcomes.
            ASSERT_EQ(static_cast<std::int64_t>(outcomes.size()), receipts);
            for (std::int64_t r = 1; r <= receipts; ++r) {
                const std::string n = "ЧЕК " + std::to_string(r);
                EXPECT_EQ(seen.count(n + " ПРОДАЖА"), 1u) << n;
                EXPECT_EQ(seen.count(n + " ЗАКРЫТ") + seen.count(n + " АННУЛИРОВАН"), 1u) << n;
            }
            // The killed step is kept whole or not at all.
            const std::string killed = "ЧЕК " + std::to_string(step == kZReport ? 1 : 2);
            if (step == kClose) {
                EXPECT_EQ(seen.count(killed + " ЗАКРЫТ"), moment.done ? 1u : 0u);
            } else if (step == kOpen) {
                // Killed at "commit", receipt 2 was never opened and the last order takes that
                // number; otherwise 2 is cancelled and the order becomes 3.
                EXPECT_EQ(receipts, moment.done ? 3 : 2);   // an opened receipt is cancelled at the restart
            } else if (step == kCancel) {
                // Holds at every moment: if the kill came before the commit, the restart finds the
                // receipt open and cancels it.
                EXPECT_EQ(seen.count(killed + " АННУЛИРОВАН"), 1u);
            }
            const bool z = step == kZReport && moment.done;
            EXPECT_EQ(seen.count("СМЕНА 1 ЗАКРЫТА"), z ? 1u : 0u);
            // After a completed Z report the last order has opened session 2.
            EXPECT_EQ(d->get("SimSessionNumber").to_int64(), z ? 2 : 1);
            // The register's count of the session's receipts is the journal's.
            int closed = 0;
            // Each match adds 1. A close killed at "commit" gives 2 (receipts 1 and 3), one killed
            // later gives 3. After a Z report only the last order is in the new session.
            for (const std::string& o : outcomes) closed += o.ends_with("ЗАКРЫТ");
            EXPECT_EQ(d->get("SimSessionReceipts").to_int32(), z ? 1 : closed);
        }
    }
}

TEST_F(FiscalSimTest, ServerLibraryRegistersTheProgId) {
    // Takes away the class that SetUp registered, so that the object created below can only come
    // through the library's registration.
    fiscal_sim::unregister_builtin();
    EXPECT_THROW(automation::create_object("AddIn.FiscalPrinter"), automation::Error);
    auto classes = fiscal_sim::register_library();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].prog_id, "AddIn.FiscalPrinter");
    EXPECT_EQ(registry::current_user().open("Software\\Classes\\AddIn.FiscalPrinter\\CLSID")->read_string(""),
              fiscal_sim::kClass.class_id);
    ObjectPtr d = automation::create_object("AddIn.FiscalPrinter");
    ASSERT_EQ(register_receipt(d, {{"Компот", 20, 3}}, 0), 0);
    EXPECT_EQ(journal().back(), kStamp + "ЧЕК 1 ЗАКРЫТ");
    // TearDown undoes only the built-in class, so the library's registration is removed here.
    automation::unregister_server(fiscal_sim::library_path());
}

}  // namespace
