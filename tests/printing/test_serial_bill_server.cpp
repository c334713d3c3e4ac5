// The print server's bill on its serial receipt printer, read back from a
// pseudo-terminal: every copy a whole bill ending with the cut, the worker's
// own rule for "Начислено:" and its pauses (counted on the replaced sleep,
// never waited for); a printer that goes away mid-bill fails the job, the
// server logs it and takes the next one; an order without lines prints
// nothing.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/ComOutput.h"
#include "printing/PrintWorker.h"
#include "printing/TemplateEngine.h"
#include "printing/Unit_DesignZak.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_ThreadPrtToCom.h"
#include "printing/Unit_ThreadPrtToPrn.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/platform/serial/test_support.h"

namespace {

std::string S(std::int64_t v) { return std::to_string(v); }
std::string Cp866(const std::string& s) { return printing::template_engine::ToDos866(text::to_cp1251(s), true) + "\r\n"; }
std::string Money(double v) { return text::format_float("0.00", v); }

// This workstation is the print server with the serial bill printer on a
// pseudo-terminal, 20 characters wide, pausing after every counted line.
// The fixture's order: "Борщ" 120 x 2, "Чай" 30 x 1, number 7.
class SerialBillServer : public test::OrderWindowTest {
protected:
    PtyPair pty;
    std::mutex pausesMutex;
    std::vector<int> pauses;
    std::function<void()> atPause;

    SerialBillServer() {
        DataReady = false;
        Form_VariantsPrint->RG_KS.ItemIndex(2);
        Form_VariantsPrint->CBCom.Checked(true);
        DataReady = true;
        ComPrinterSlot& s = Form_MyPrint->Slot(6);
        s.port = pty.slave();
        s.width = 20;
        s.cut = true;
        Form_DesignZak->M_Z.Text("Кафе");
        Form_DesignZak->M_E.Text("Спасибо");
        ComPacingThreshold = 5;
        SetComWorkerSleep([this](int ms) {
            std::lock_guard lock(pausesMutex);
            pauses.push_back(ms);
            if (atPause) atPause();
        });
        Form_Base->ArmPrintServer(true);
        logMark_ = std::stoll(rows("SELECT COALESCE(MAX(KOD), 0) FROM MY_LOG").at(0).at(0));
    }
    ~SerialBillServer() override {
        WaitForPrintWorkers();
        SetComWorkerSleep(nullptr);
        ComPacingThreshold = kDefaultComPacingThreshold;
    }

    void Queue() {
        exec("INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (10, 10, " + S(Order()) +
             ", " + S(AdminKod()) + ")");
    }
    // One server tick and the end of the worker it started.
    void Tick() {
        host().advance(2000);
        WaitForPrintWorkers();
        host().advance(0);
    }
    std::string Printed() { return pty.read(1 << 20, std::chrono::milliseconds(300)); }
    std::vector<std::string> Log() {
        std::vector<std::string> out;
        for (const auto& r : rows("SELECT TEXT FROM MY_LOG WHERE KOD > " + S(logMark_) + " ORDER BY KOD"))
            out.push_back(r[0]);
        return out;
    }
    int Jobs() { return std::stoi(rows("SELECT COUNT(*) FROM ACTIONS_TURN").at(0).at(0)); }
    std::string Failed(const std::string& reason) { return "Не выполнена печать бланка заказа № 7: " + reason; }

    // One copy of the fixture's bill with the order's discount, its sum
    // discount and whether the accrued total shows.
    std::string Copy(double discount, double sumDiscount, bool accrued) {
        auto pad = [](const std::string& s) { return std::string(20 - text::utf8_length(s), ' ') + s; };
        auto spread = [](const std::string& caption, double v) {
            return Cp866(caption + std::string(20 - text::utf8_length(caption) - Money(v).size(), ' ') + Money(v));
        };
        const std::string fio = rows("SELECT PERSON.FIO FROM ZAKAZ JOIN PERSON ON PERSON.KOD = ZAKAZ.KOD_PERSON "
                                     "WHERE ZAKAZ.KOD = " + S(Order())).at(0).at(0);
        std::string title = "10.03.2024, N7";
        while (title.size() + text::utf8_length(fio) < 20) title += ' ';
        std::string out = Cp866("Кафе") + Cp866(title + fio) + Cp866("Борщ") + Cp866(pad(Money(120) + "x2=" + Money(240))) +
                          Cp866("Чай") + Cp866(pad(Money(30) + "x1=" + Money(30))) + "\n";
        if (accrued) out += spread("Начислено:", 270);
        if (discount > 0) out += spread("Скидка:    ", discount);
        if (sumDiscount > 0) out += spread("Скидка суммой: ", sumDiscount);
        return out + "\x1B\x21\x21" + Cp866("ИТОГО:    " + Money(270 - discount - sumDiscount)) + "\x1B\x21\x01" +
               Cp866("Спасибо") + "\x1D\x56\x01";
    }

    std::int64_t logMark_ = 0;
};

TEST_F(SerialBillServer, EachCopyIsAWholeBillWithTheWorkersPauses) {
    struct Case {
        const char* name;
        const char* newSumma;  // NEW_SUMMA: SKIDKA is SUMMA less it
        const char* kassaSumma;
        double discount, sumDiscount;
        bool accrued;
        std::vector<int> pauses;  // of one copy
    };
    const std::vector<Case> cases = {
        // A sum discount alone: no accrued total on the server's bill.
        {"sum discount", "SUMMA", "10", 0, 10, false, {2500, 2500, 2500, 2650, 2500}},
        {"discount", "SUMMA - 20", "0", 20, 0, true, {2500, 2500, 2500, 2500, 2650, 2500}},
        {"both", "SUMMA - 20", "10", 20, 10, true, {2500, 2500, 2500, 2500, 2650, 2650, 2500}},
        {"none", "SUMMA", "0", 0, 0, false, {2500, 2500, 2500, 2500}},
    };
    Form_Main->E_NumberCopy.Text("2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set("NEW_SUMMA", c.newSumma);
        Set("KASSA_SUMMA", c.kassaSumma);
        pauses.clear();
        const std::int64_t before = host().nowMs();
        Queue();
        Tick();
        const std::string copy = Copy(c.discount, c.sumDiscount, c.accrued);
        EXPECT_EQ(Printed(), copy + copy);
        std::vector<int> both = c.pauses;
        both.insert(both.end(), c.pauses.begin(), c.pauses.end());
        EXPECT_EQ(pauses, both);
        // The pauses are the worker's: the server's clock only ticked.
        EXPECT_EQ(host().nowMs() - before, 2000);
    }
    // No marks and no line of the worker's own: only the server's.
    EXPECT_EQ(OrderColumn("PRINT"), "11");
    for (const std::string& l : Log()) EXPECT_TRUE(l.starts_with("В очередь поставлена печать бланка заказа № 7")) << l;
    EXPECT_EQ(Jobs(), 0);
}

// The worker's settings are taken when the job starts, from the windows.
TEST_F(SerialBillServer, TheCopiesAndTextsAreTheServersWhenTheJobStarts) {
    Form_Main->E_NumberCopy.Text("0");
    Form_DesignZak->E_Itog.Text("ВСЕГО:");
    Queue();
    Tick();
    const std::string out = Printed();
    EXPECT_EQ(out.find(Cp866("ИТОГО:    " + Money(270))), std::string::npos);
    EXPECT_NE(out.find(Cp866("ВСЕГО:    " + Money(270))), std::string::npos);
    // At least one copy: one cut.
    EXPECT_EQ(out.find("\x1D\x56\x01"), out.size() - 3);
}

TEST_F(SerialBillServer, APrinterGoneMidBillFailsTheJobAndTheNextJobRuns) {
    atPause = [this] { pty.close_master(); };
    Queue();
    Tick();
    EXPECT_EQ(Log().back(), Failed(printing::com_output::kSendFailedText));
    // The first pause came after the header; nothing went out after it.
    EXPECT_EQ(pauses, std::vector<int>{2500});
    EXPECT_TRUE(Form_Base->Timer_Start.Enabled());

    PtyPair second;
    Form_MyPrint->Slot(6).port = second.slave();
    atPause = nullptr;
    Queue();
    Tick();
    EXPECT_EQ(second.read(1 << 20, std::chrono::milliseconds(300)), Copy(0, 0, false));
    EXPECT_EQ(Jobs(), 0);
}

TEST_F(SerialBillServer, APortThatDoesNotOpenFailsTheJob) {
    Form_MyPrint->Slot(6).port = "/dev/vorlanto-no-such-port";
    Queue();
    Tick();
    EXPECT_EQ(Log().back(), Failed(printing::com_output::ConnectFailedText("/dev/vorlanto-no-such-port")));
    EXPECT_TRUE(Form_Base->Timer_Start.Enabled());
}

TEST_F(SerialBillServer, AnOrderWithoutLinesPrintsNothing) {
    exec("DELETE FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + S(Order()));
    Queue();
    Tick();
    EXPECT_EQ(Printed(), "");
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(Log().back(), Failed(kNoLinesText));
    EXPECT_TRUE(Form_Base->Timer_Start.Enabled());
}

}  // namespace
