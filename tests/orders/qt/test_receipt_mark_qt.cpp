// The way out of a receipt whose workstation does not come back, worked by
// clicks on the Qt host offscreen on another workstation, by a shift chief.
// Workstation A (a process of this binary on the Firebird server) is killed
// in the middle of its close: right after its register closed the receipt,
// or after its mark and before the register was asked. The chief meets the
// order where it blocks: the shift close names it, or the close of the
// order refuses; from there the window says which workstation began the
// receipt and when. "Чек пробит" closes the order without a new receipt,
// "Чек не пробит" takes the mark away so that the order closes as usual.
// Either way the order has one receipt in all the journals, each answer
// leaves its audit line, and the shift then closes.

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Startup.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_ReceiptMark.h"
#include "orders/Unit_Zakaz.h"
#include "platform/automation/object.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "platform/registry/registry.h"
#include "platform/shell/lsan_suppressions.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/workstations/receipt_mark_world.h"
#include "tests/orders/qt/sheet_clicks.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/platform/ui_qt/qt_script.h"
#include "tests/support/firebird_env.h"
#include "tests/support/program.h"
#include "tests/support/scoped_env.h"

namespace {

using namespace marktest;

struct Answer {
    const char* name;
    bool afterReceipt;   // A killed right after CloseCheck (the receipt went through); else before its register
    bool fromShiftClose; // the chief meets the order in the shift close's message; else in the order's close
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

// Workstation A (a process) on the order, and workstation B: this process,
// the program on the Qt host, its own register, machine and name.
class MarkQtBase : public ::testing::Test {
protected:
    std::unique_ptr<World> world;  // made once the server is known to be there
    World& w() { return *world; }
    const std::string hostA = "kassa-a";
    load::Process a;

    std::unique_ptr<test::ProgramHome> home;
    std::unique_ptr<test::ScopedEnv> machine, name, journal;
    std::unique_ptr<uiqt::QtHost> host;
    std::unique_ptr<ui::Application> app;

    // B started, its user of `status` on the shift sheet, and shown.
    void StartB(int status, const char* fio) {
        qttest::qtApplication();
        home = std::make_unique<test::ProgramHome>();
        home->WriteNetFile(w().db.connectionString(), "Net-IP");
        const char* password = std::getenv("VORLANTO_TEST_SERVER_PASSWORD");
        registry::current_user()
            .create(core::connection::kDefaultPasswordKey)
            .write_string(core::connection::kDefaultPasswordValue, password ? password : "");
        const auto env = Machine(w().root, "bbbb", "kassa-b");
        machine = std::make_unique<test::ScopedEnv>("VORLANTO_MACHINE_ID_FILE", env[0].second);
        name = std::make_unique<test::ScopedEnv>("VORLANTO_HOST_NAME", env[1].second);
        journal = std::make_unique<test::ScopedEnv>("VORLANTO_FISCAL_JOURNAL", home->Dir() + "journal.txt");
        fiscal_sim::register_builtin();
        host = std::make_unique<uiqt::QtHost>(qttest::g_argc, qttest::g_argv);
        app = std::make_unique<ui::Application>(*host);
        ASSERT_EQ(core::startup::StartProgram(*app), core::startup::Start::Started);
        // As a chief's program that has run a while: it has seen A stop.
        load::WatchLeases();
        ASSERT_TRUE(DataReady);
        DataReady = false;
        Form_MyPrint->RG_FR.ItemIndex(1);
        Form_VariantsPrint->RG_KS.ItemIndex(0);
        DataReady = true;
        FiscalDriver = automation::Variant(automation::create_object("AddIn.FiscalPrinter"));

        CurrentUserKod = status == kStatusChief ? w().chief : w().cashier;
        CurrentUserStatus = status;
        CurrentUserFio = fio;
        Form_Main->ShowSheets(Form_Main->SheetsOfStatus(status), Form_Main->Sheet_Hello);
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
        Form_Main->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host->widgetOf(*Form_Main), 5000));
    }
    void TearDown() override {
        FiscalDriver = automation::Variant();
        app.reset();
        host.reset();
        fiscal_sim::unregister_builtin();
        journal.reset();
        name.reset();
        machine.reset();
        home.reset();
    }

    std::string one(const std::string& sql) {
        const test::Rows r = w().db.rows(sql);
        return r.empty() || r[0].empty() ? std::string() : r[0][0];
    }
    bool modal(const std::string& cls) { return qttest::shownModal(*app, *host, cls) != nullptr; }
    void click(const ui::Control& c) { qttest::clickOn(*host, c); }
    // The box's text kept, then a click on its button.
    static void press(QMessageBox::StandardButton which, std::vector<std::string>& texts) {
        qttest::PressBoxButton(which, texts);
    }
    std::string shown(const ui::Label& l) {
        auto* label = qobject_cast<QLabel*>(host->widgetOf(l));
        return label ? label->text().toStdString() : std::string();
    }
    // Clicks the row of the shift sheet's order list that shows `text`.
    void clickOrderRow(const QString& text) { qttest::ClickOrderRow(*host, text); }
};

// A killed in the middle of its close, then B's chief.
class ReceiptMarkQt : public MarkQtBase, public ::testing::WithParamInterface<Answer> {
protected:
    void SetUp() override {
        VORLANTO_SKIP_WITHOUT_SERVER();
        world = std::make_unique<World>(false);
        ASSERT_FALSE(w().root.empty());
        load::StartOptions o{{}, Machine(w().root, "aaaa", hostA)};
        o.env.emplace_back(GetParam().afterReceipt ? "VORLANTO_WS_KILL_AFTER" : "VORLANTO_WS_KILL_BEFORE",
                           GetParam().afterReceipt ? "CloseCheck" : "DeviceEnabled");
        a = w().Task("close", 0, w().waiter, 0, o);
        ASSERT_EQ(load::Wait(a), -SIGKILL) << a.out;
        ASSERT_TRUE(w().MarkersStopped());
        ASSERT_EQ(load::ClosedReceipts(a.home), GetParam().afterReceipt ? 1 : 0);
        StartB(kStatusChief, "Старший");
    }
};

TEST_P(ReceiptMarkQt, AChiefSettlesItFromTheJournalAndTheShiftCloses) {
    const Answer& p = GetParam();
    const std::string where = hostA + " " + a.home;
    std::vector<std::string> boxes;
    std::string head, order;
    auto readWindow = [&] {
        head = shown(Form_ReceiptMark->L_Head);
        order = shown(Form_ReceiptMark->L_Order);
        // Each text whole in its label, a long program folder included.
        for (const ui::Label* l : {&Form_ReceiptMark->L_Head, &Form_ReceiptMark->L_Order, &Form_ReceiptMark->L_Ask}) {
            auto* label = qobject_cast<QLabel*>(host->widgetOf(*l));
            ASSERT_NE(label, nullptr);
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << l->Name();
        }
        click(p.afterReceipt ? static_cast<ui::Control&>(Form_ReceiptMark->Btn_Done)
                             : static_cast<ui::Control&>(Form_ReceiptMark->Btn_NotDone));
    };
    // The shift close lists the workstation on one line, its name cut in
    // the middle to 32 characters (the way out shows it whole).
    const std::string listed =
        where.size() <= 32 ? where : where.substr(0, 15) + "…" + where.substr(where.size() - 16);
    const std::string openText = "В смене остались открытые заказы, закрытие смены невозможно !\n\nЗаказ № 1: чек "
                                 "начат на рабочем месте «" + listed + "» и не завершён\n\nНезавершённый чек закройте "
                                 "на том рабочем месте, где он начат. Если оно не вернётся, чек по журналу его кассы "
                                 "разберёт начальник смены или администратор (окно «Незавершённый чек»).\n\n"
                                 "Разобрать незавершённые чеки сейчас?";
    const std::string refusal = Refusal(where) + "\n\nРазобрать этот чек сейчас?";
    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);

    if (p.fromShiftClose) {
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Boss);
        qttest::Script s(*app);
        s.then("the shift close's refusal", [] { return qttest::shownMessageBox() != nullptr; },
               [&] { press(QMessageBox::Yes, boxes); })
            .then("the way out", [&] { return modal("TForm_ReceiptMark"); }, readWindow);
        s.run([&] { click(Form_Main->BtnCloseS); });
        ASSERT_FALSE(s.failed());
        ASSERT_EQ(boxes, (std::vector<std::string>{openText}));
    } else {
        clickOrderRow(QStringLiteral("Стол 2"));
        qttest::Script s(*app);
        s.then("the order window", [&] { return modal("TForm_Zakaz"); }, [&] { click(Form_Zakaz->BtnClose); })
            .then("the close's question", [] { return qttest::shownMessageBox() != nullptr; },
                  [&] { press(QMessageBox::Ok, boxes); })
            .then("the refusal", [] { return qttest::shownMessageBox() != nullptr; },
                  [&] { press(QMessageBox::Yes, boxes); })
            .then("the way out", [&] { return modal("TForm_ReceiptMark"); }, readWindow)
            // Not through: the window says so, the order is open as it was,
            // and closes as usual.
            .then("the mark's removal", [] { return qttest::shownMessageBox() != nullptr; },
                  [&] { press(QMessageBox::Ok, boxes); })
            .then("the order window, open", [&] { return modal("TForm_Zakaz") && Form_Zakaz->BtnClose.Enabled(); },
                  [&] { click(Form_Zakaz->BtnClose); })
            .then("the close's question again", [] { return qttest::shownMessageBox() != nullptr; },
                  [&] { press(QMessageBox::Ok, boxes); })
            .then("the order window, closed", [&] { return modal("TForm_Zakaz") && !Form_Zakaz->BtnClose.Enabled(); },
                  [&] { click(Form_Zakaz->BtnExit); });
        s.run([&] { click(Form_Main->Btn_OpenZakaz); });
        ASSERT_FALSE(s.failed());
        const std::string question = "После закрытия заказа корректировки в нём будут недоступны. Продолжить?";
        ASSERT_EQ(boxes, (std::vector<std::string>{
                             question, refusal, "Отметка о чеке заказа № 1 снята. Закройте заказ как обычно.", question}));
    }

    // What the window said: the workstation, when, and the order.
    EXPECT_EQ(head.rfind("Чек заказа № 1 начат на рабочем месте «" + where + "» ", 0), 0u) << head;
    EXPECT_EQ(head.substr(head.size() - std::string(" и не завершён.").size()), " и не завершён.") << head;
    EXPECT_EQ(order, "Сумма к оплате: 190,00. Обслуживает: Официант 1. Чек пробивал(а): Официант 1.");

    EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w().order), "3");
    EXPECT_EQ(w().Marks(), 0);
    const std::vector<test::KeptReceipt> receipts = Receipts({a.home, home->Dir()});
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].items, w().AsReceipt().items);
    EXPECT_EQ(receipts[0].total, "190.00");
    EXPECT_EQ(load::ClosedReceipts(a.home), p.afterReceipt ? 1 : 0);
    const std::string decision =
        p.afterReceipt ? "Закрыт заказ № 1 без нового чека: чек, начатый на рабочем месте «" + where +
                             "», пробит по журналу его кассы"
                       : "Снята отметка о чеке заказа № 1, начатом на рабочем месте «" + where +
                             "»: чек не пробит по журналу его кассы";
    EXPECT_EQ(w().db.rows("SELECT NAME_PERSON, ARM FROM MY_LOG WHERE TEXT = '" + decision + "'"),
              (test::Rows{{"Старший", "Заказ"}}));

    // The shift closes now (no Z report asked for).
    boxes.clear();
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Boss);
    Form_Main->Sheet_BossShow(Form_Main->Sheet_Boss);
    qttest::Script close(*app);
    close.then("the shift close's question", [] { return qttest::shownMessageBox() != nullptr; },
               [&] { press(QMessageBox::Ok, boxes); })
        .then("the Z report's question", [] { return qttest::shownMessageBox() != nullptr; },
              [&] { press(QMessageBox::Cancel, boxes); });
    close.run([&] { click(Form_Main->BtnCloseS); });
    EXPECT_EQ(boxes, (std::vector<std::string>{"Подтвердите закрытие смены !",
                                               "Выдать Z-отчёт (закрытие смены на кассовом аппарате) ???"}));
    EXPECT_EQ(one("SELECT COUNT(*) FROM SMENA WHERE STATUS < 10"), "0");
}

// A's register is slow, and A is printing the order's receipt (its close
// holds the order's row meanwhile). B's cashier closes the order by clicks:
// refused within a second, told that the receipt is being printed on A, and
// the order window goes on repainting throughout; the close waits for no
// row. A then finishes: one receipt.
class BeingPrintedQt : public MarkQtBase {
protected:
    void SetUp() override {
        VORLANTO_SKIP_WITHOUT_SERVER();
        world = std::make_unique<World>(false);
        ASSERT_FALSE(w().root.empty());
        const std::string hold = w().root + "/a-hold";
        load::StartOptions o{{}, Machine(w().root, "aaaa", hostA)};
        o.env.insert(o.env.end(), {{"VORLANTO_RECEIPT_HOLD", hold}, {"VORLANTO_FISCAL_DELAY_MS", "8000"}});
        a = w().Task("close", 0, w().waiter, 0, o);
        ASSERT_TRUE(Eventually([&] { return fs::exists(hold + ".held"); })) << a.out;
        StartB(kStatusCashier, "Кассир");
        Touch(hold);  // A's register at work for 8 s
    }
};

// Paint events of one widget, asked for every 50 ms: the longest time
// between two of them while `watching`.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) : widget_(w) {
        w->installEventFilter(this);
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] { widget_->update(); });
        timer_.start();
    }
    ~PaintWatch() override { widget_->removeEventFilter(this); }
    void watch(bool on) {
        watching_ = on;
        last_ = Clock::now();
    }
    std::chrono::milliseconds longestGap() const { return longest_; }
    int paints() const { return paints_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == widget_ && e->type() == QEvent::Paint && watching_) {
            const auto now = Clock::now();
            longest_ = std::max(longest_, std::chrono::duration_cast<std::chrono::milliseconds>(now - last_));
            last_ = now;
            ++paints_;
        }
        return false;
    }

private:
    using Clock = std::chrono::steady_clock;
    QWidget* widget_;
    QTimer timer_;
    bool watching_ = false;
    Clock::time_point last_{};
    std::chrono::milliseconds longest_{0};
    int paints_ = 0;
};

TEST_F(BeingPrintedQt, ACloseByClicksIsRefusedWithinASecondAndTheWindowRepaints) {
    const std::string where = hostA + " " + a.home;
    std::vector<std::string> boxes;
    std::unique_ptr<PaintWatch> paints;
    std::chrono::steady_clock::time_point asked, refused;
    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
    clickOrderRow(QStringLiteral("Стол 2"));
    qttest::Script s(*app);
    s.then("the order window", [&] { return modal("TForm_Zakaz"); },
           [&] {
               paints = std::make_unique<PaintWatch>(host->widgetOf(*Form_Zakaz));
               click(Form_Zakaz->BtnClose);
           })
        .then("the close's question", [] { return qttest::shownMessageBox() != nullptr; },
              [&] {
                  paints->watch(true);
                  asked = std::chrono::steady_clock::now();
                  press(QMessageBox::Ok, boxes);
              })
        .then("the refusal", [] { return qttest::shownMessageBox() != nullptr; },
              [&] {
                  refused = std::chrono::steady_clock::now();
                  // The refusal shown a while: the window behind it repaints.
                  QTest::qWait(300);
                  paints->watch(false);
                  press(QMessageBox::Ok, boxes);
              })
        .then("the order window, still open", [&] { return modal("TForm_Zakaz") && Form_Zakaz->BtnClose.Enabled(); },
              [&] { click(Form_Zakaz->BtnExit); });
    s.run([&] { click(Form_Main->Btn_OpenZakaz); });
    ASSERT_FALSE(s.failed());
    const std::string question = "После закрытия заказа корректировки в нём будут недоступны. Продолжить?";
    EXPECT_EQ(boxes, (std::vector<std::string>{question, InProgress(where)}));
    EXPECT_LT(refused - asked, std::chrono::seconds(1));
    ASSERT_TRUE(paints);
    EXPECT_GE(paints->paints(), 3);
    EXPECT_LT(paints->longestGap(), std::chrono::milliseconds(500));
    // B changed nothing; A's receipt goes through.
    EXPECT_EQ(load::ClosedReceipts(home->Dir()), 0);
    ASSERT_EQ(load::Wait(a), 0) << a.out;
    EXPECT_EQ(one("SELECT STATUS FROM ZAKAZ WHERE KOD = " + w().order), "3");
    EXPECT_EQ(w().Marks(), 0);
    EXPECT_EQ(Receipts({a.home, home->Dir()}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, ReceiptMarkQt,
                         ::testing::Values(Answer{"WentThroughFromTheShiftClose", true, true},
                                           Answer{"DidNotFromTheOrdersClose", false, false}),
                         [](const ::testing::TestParamInfo<Answer>& i) { return std::string(i.param.name); });

}  // namespace

VORLANTO_LSAN_SUPPRESSIONS()

int main(int argc, char** argv) {
    if (load::IsWorkstationProcess()) return load::RunWorkstationProcess();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    test::UseTestFirebirdLockDir();
    test::UseTestRuntimeDir();
    test::UseTestConfigDir();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
