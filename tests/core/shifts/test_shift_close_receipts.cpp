// The shift close waits for every receipt that may still go into the shift's
// fiscal day: a receipt begun on a workstation and not finished (an open
// order's, or a deferred payment's settlement, of whatever shift), and a
// receipt job of the shift's orders waiting in the print queue or taken by a
// print server. The refusal names each on one screen, says how to settle
// it, lists no more than fits, and the close goes through once each is
// settled the way it says.

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_ReceiptMark.h"
#include "printing/PrintServer.h"
#include "printing/Unit_PrintTurn.h"
#include "tests/core/shifts/shift_close_fixture.h"

namespace {

using test::kConfirmClose;
using test::kJobAdvice;
using test::kMarkAdvice;
using test::kOpenOrdersText;
using test::kSettleQuestion;
using test::kUnfinishedReceiptsText;

std::string S(std::int64_t v) { return std::to_string(v); }

class ShiftCloseReceipts : public test::ShiftCloseTest {
protected:
    std::int64_t shift = 0, earlier = 0;

    void SetUp() override {
        ShiftCloseTest::SetUp();
        earlier = AddShift(11, "2024-03-01");
        shift = OpenShiftInList();
    }

    // The queue viewer's "Удалить задание" on the job, confirmed.
    void DeleteInTheViewer(std::int64_t job) {
        TForm_PrintTurn& v = *Form_PrintTurn;
        v.Show();
        ASSERT_TRUE(v.Q.Locate("KOD", db::Value(static_cast<long long>(job))));
        host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить это задание из очереди ?");
        v.BitBtn1.Click();
        v.Hide();
    }
    // The audit lines since `mark`, as "area|text".
    std::vector<std::string> Lines(std::int64_t mark) {
        std::vector<std::string> out;
        for (const auto& r : LogSince(mark)) out.push_back(r[0] + "|" + r[1]);
        return out;
    }
    // The way out's answer for the next unfinished receipt.
    void WayOutAnswers(ui::BitBtn TForm_ReceiptMark::*button) {
        host().expectModal<TForm_ReceiptMark>([button](TForm_ReceiptMark& w) { (w.*button).Click(); });
    }
};

// Each kind of unfinished receipt stops the close with its own line and the
// advice for it; settled as the advice says, the close goes through.
TEST_F(ShiftCloseReceipts, EachUnfinishedReceiptOfTheShiftsDayStopsTheCloseUntilItIsSettled) {
    struct Case {
        const char* name;
        std::function<std::int64_t()> arrange;  // the order blocked
        std::function<std::string(std::int64_t order)> line;
        const char* advice;
        bool offered;  // the way out is offered
        std::function<void(std::int64_t order)> settle;
        std::function<std::vector<std::string>(std::int64_t order)> log;  // what settling wrote
    };
    const std::string where = "kassa-2 /opt/vorlanto/";
    const std::string server = "касса-3 /opt/касса/";
    std::int64_t job = 0;
    const std::vector<Case> cases = {
        {"a deferred payment of an earlier shift, its settlement's receipt went through",
         [&] {
             const std::int64_t o = AddDeferred(earlier, 4);
             Mark(o, where);
             return o;
         },
         [&](std::int64_t) { return "Отложенный платёж заказа № 4: чек начат на рабочем месте «" + where + "» и не завершён"; },
         kMarkAdvice, true,
         [&](std::int64_t) { WayOutAnswers(&TForm_ReceiptMark::Btn_Done); },
         [&](std::int64_t) {
             return std::vector<std::string>{"Заказ|Закрыт отложенный платёж заказа № 4 без нового чека: чек, начатый "
                                             "на рабочем месте «" + where + "», пробит по журналу его кассы"};
         }},
        {"a deferred payment of this shift, marked by the previous version, its receipt not through",
         [&] {
             const std::int64_t o = AddDeferred(shift, 5);
             Mark(o, "kassa-old /opt/v/", true);
             return o;
         },
         [](std::int64_t) { return std::string("Отложенный платёж заказа № 5: чек начат на рабочем месте «kassa-old /opt/v/» и не завершён"); },
         kMarkAdvice, true,
         [&](std::int64_t) { WayOutAnswers(&TForm_ReceiptMark::Btn_NotDone); },
         [](std::int64_t) {
             return std::vector<std::string>{"Заказ|Снята отметка о чеке заказа № 5, начатом на рабочем месте "
                                             "«kassa-old /opt/v/»: чек не пробит по журналу его кассы"};
         }},
        {"a receipt job waiting in the queue",
         [&] {
             const std::int64_t o = AddClosed(shift, 7);
             job = Queue(20, o);
             return o;
         },
         [](std::int64_t) { return std::string("Заказ № 7: чек ждёт в очереди сервера печати"); }, kJobAdvice, false,
         [&](std::int64_t) { DeleteInTheViewer(job); },
         [](std::int64_t o) {
             return std::vector<std::string>{"Сервер печати|Из очереди печати удалён не выданный фискальный чек заказа № "
                                             "7 (код заказа " + S(o) + "). Зарегистрируйте чек вручную"};
         }},
        {"a receipt job a print server took",
         [&] {
             const std::int64_t o = AddClosed(shift, 8);
             job = 9801;
             Taken(job, 20, o, server);
             return o;
         },
         [&](std::int64_t) { return "Заказ № 8: чек взят сервером печати «" + server + "» и не завершён"; }, kJobAdvice,
         false, [&](std::int64_t) { DeleteInTheViewer(job); },
         [&](std::int64_t o) {
             return std::vector<std::string>{"Сервер печати|Снято вручную задание, не выполненное сервером печати: "
                                             "печать чека заказа № 8 (код заказа " + S(o) + "). Чек мог быть пробит: "
                                             "прежде чем пробивать его вручную, сверьте с журналом кассы сервера "
                                             "печати " + server};
         }},
        {"a receipt job a print server took, of a deferred payment settled into the shift",
         [&] {
             const std::int64_t o = AddOrder(earlier, 4, 9);
             exec("UPDATE ZAKAZ SET KOD_SMENA_CLOSE = " + S(shift) + " WHERE KOD = " + S(o));
             job = 9802;
             Taken(job, 20, o, server);
             return o;
         },
         [&](std::int64_t) { return "Заказ № 9: чек взят сервером печати «" + server + "» и не завершён"; }, kJobAdvice,
         false,
         // Its server came back and finished it.
         [&](std::int64_t) { exec("DELETE FROM ACTIONS_TAKEN WHERE KOD = " + S(job)); },
         [](std::int64_t) { return std::vector<std::string>{}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (StatusOf(shift) != "1") shift = OpenShiftInList();
        const std::int64_t mark = LogMark();
        const std::int64_t order = c.arrange();
        const std::string refusal = std::string(kUnfinishedReceiptsText) + "\n\n" + c.line(order) + "\n\n" + c.advice +
                                    (c.offered ? std::string("\n\n") + kSettleQuestion : std::string());
        // Declined, or only told.
        CloseRefused(shift, refusal, c.offered ? ui::IDNO : ui::IDOK);
        EXPECT_TRUE(LogSince(mark).empty());

        c.settle(order);
        if (c.offered) {
            // Settled from the refusal's offer.
            host().clearMessageBoxes();
            host().answerMessageBox(ui::IDYES, refusal);
            Form_Main->BtnCloseS.Click();
        }
        EXPECT_EQ(Lines(mark), c.log(order));
        const std::int64_t settled = LogMark();
        CloseGoesThrough(shift);
        const std::vector<std::string> closed = Lines(settled);
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].rfind("Начальник смены|Закрыта смена Н/Смены ", 0), 0u) << closed[0];
    }
}

// Only what may still go into this shift's day waits: a mark left on an
// order closed, settled or gone, a job of another shift's order, a receipt
// the queue shows done (status 0), bills and kitchen tickets stop nothing.
TEST_F(ShiftCloseReceipts, WhatCannotGoIntoTheShiftsDayStopsNothing) {
    Mark(AddClosed(shift, 1), "a /x/");
    const std::int64_t settled = AddOrder(earlier, 4, 2);
    exec("UPDATE ZAKAZ SET KOD_SMENA_CLOSE = " + S(earlier) + " WHERE KOD = " + S(settled));
    Mark(settled, "b /x/");
    Mark(987654, "c /x/");
    Mark(987655, "d /x/", true);
    // A deferred payment without a mark stays deferred: it is no receipt.
    AddDeferred(earlier, 3);
    const std::int64_t old = AddClosed(earlier, 4);
    Taken(9901, 20, old, "e /x/");
    Taken(9902, 20, 987656, "f /x/");
    const std::int64_t own = AddClosed(shift, 5);
    Queue(20, own, 0);
    Queue(10, own);
    Queue(30, own);
    Taken(9903, 10, own, "g /x/");
    Taken(9904, 30, own, "g /x/");

    CloseGoesThrough(shift);
}

// Sixty open orders: the unfinished receipts first, then as many of the
// others as fit, then how many more; the box stays on the screen
// (test_shift_close_qt.cpp measures it).
TEST_F(ShiftCloseReceipts, ALongListShowsWhatFitsThenHowManyMore) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string list;
        bool marks, jobs;
    };
    auto openOrders = [&](int n) {
        for (int i = 1; i <= n; ++i) AddOrder(shift, 1, i);
    };
    auto plain = [](int from, int to) {
        std::string s;
        for (int i = from; i <= to; ++i) s += "\nЗаказ № " + std::to_string(i);
        return s;
    };
    std::string jobs7;
    for (int i = 101; i <= 107; ++i) jobs7 += "\nЗаказ № " + std::to_string(i) + ": чек ждёт в очереди сервера печати";
    // An open order takes a line of the box, one with a name or a job
    // three: 21 lines in all.
    const std::vector<Case> cases = {
        {"sixty open orders, one marked, a receipt job",
         [&] {
             openOrders(60);
             Mark(std::stoll(one("SELECT KOD FROM ZAKAZ WHERE NUMBER_ZAKAZ = 45")), "kassa-2 /opt/v/");
             Queue(20, AddClosed(shift, 61));
         },
         plain(1, 15) + "\nЗаказ № 45: чек начат на рабочем месте «kassa-2 /opt/v/» и не завершён"
                        "\nЗаказ № 61: чек ждёт в очереди сервера печати\nи ещё 44",
         true, true},
        {"sixty open orders", [&] { openOrders(60); }, plain(1, 21) + "\nи ещё 39", false, false},
        {"twenty-one open orders: all shown", [&] { openOrders(21); }, plain(1, 21), false, false},
        {"more receipt jobs than fit, and open orders",
         [&] {
             openOrders(3);
             for (int i = 101; i <= 115; ++i) Queue(20, AddClosed(shift, i));
         },
         jobs7 + "\nи ещё 11", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM ACTIONS_TURN");
        exec("DELETE FROM RECEIPT_MARK");
        exec("DELETE FROM ZAKAZ");
        c.arrange();
        ShowInList(shift);
        std::string refusal = std::string(kOpenOrdersText) + "\n" + c.list;
        if (c.marks) refusal += std::string("\n\n") + kMarkAdvice;
        if (c.jobs) refusal += std::string("\n\n") + kJobAdvice;
        if (c.marks) refusal += std::string("\n\n") + kSettleQuestion;
        CloseRefused(shift, refusal, c.marks ? ui::IDNO : ui::IDOK);
    }
}

// A workstation's or server's name is listed on one line and cut in the
// middle where it would take the box past the screen (at 32 characters);
// a letter CP1251 holds stays as it is, a control character is shown as
// "?", as everywhere a name is shown.
TEST_F(ShiftCloseReceipts, NamesAreListedOnOneLineAndCutToTheirWidth) {
    const std::string w32(32, 'w');
    struct Case {
        std::string stored, listed;
    } cases[] = {
        {"касса-2 /opt/касса/", "касса-2 /opt/касса/"},
        {"kassa \"2\" 'x' /opt/Ёж/", "kassa \"2\" 'x' /opt/Ёж/"},
        {"kassa-2\n/opt/v\r\n/\t", "kassa-2?/opt/v?\?/?"},
        {w32, w32},
        {"Ж" + w32, "Ж" + std::string(14, 'w') + "…" + std::string(16, 'w')},
        {"kassa-7 /home/kassir/program/vorlanto-5/", "kassa-7 /home/k…gram/vorlanto-5/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        exec("DELETE FROM ACTIONS_TAKEN");
        exec("DELETE FROM RECEIPT_MARK");
        exec("DELETE FROM ZAKAZ");
        Mark(AddDeferred(earlier, 1), c.stored);
        Taken(9701, 20, AddClosed(shift, 2), c.stored);
        CloseRefused(shift, std::string(kUnfinishedReceiptsText) + "\n\nОтложенный платёж заказа № 1: чек начат на рабочем месте «" +
                         c.listed + "» и не завершён\nЗаказ № 2: чек взят сервером печати «" + c.listed +
                         "» и не завершён\n\n" + kMarkAdvice + "\n\n" + kJobAdvice + "\n\n" + kSettleQuestion,
                     ui::IDNO);
    }
}

// A user who may not settle an unfinished receipt is told what blocks the
// close and how, without the offer.
TEST_F(ShiftCloseReceipts, AUserWhoMayNotSettleIsToldWithoutTheOffer) {
    Mark(AddDeferred(earlier, 4), "kassa-2 /opt/v/");
    CurrentUserStatus = kStatusChief + 1;
    CloseRefused(shift, std::string(kUnfinishedReceiptsText) +
                 "\n\nОтложенный платёж заказа № 4: чек начат на рабочем месте «kassa-2 /opt/v/» и не завершён\n\n" +
                 kMarkAdvice);
    EXPECT_TRUE(host().modalLog().empty());
}

// The close's reads of what blocks it do not grow with the years: no
// statement walks the orders, the lines, the shifts or the log whole.
TEST_F(ShiftCloseReceipts, WhatBlocksTheCloseIsReadByKeyOrIndex) {
    for (int i = 1; i <= 30; ++i) AddClosed(earlier, i);
    AddOrder(shift, 1, 1);
    Mark(AddDeferred(earlier, 40), "kassa-2 /opt/v/");
    Queue(20, AddClosed(shift, 2));
    Taken(9601, 20, AddClosed(shift, 3), "s /x/");
    std::vector<std::string> read;
    for (db::Query* q : {&Form_Base->QRead1, &Form_Base->QWrite1})
        q->AfterOpen = [&](db::Query& r) { read.push_back(r.SQL.Text() + "\n" + r.Plan()); };
    CloseRefused(shift, std::string(kOpenOrdersText) +
                     "\n\nЗаказ № 1\nОтложенный платёж заказа № 40: чек начат на рабочем месте «kassa-2 /opt/v/» и не "
                     "завершён\nЗаказ № 2: чек ждёт в очереди сервера печати\nЗаказ № 3: чек взят сервером печати «s "
                     "/x/» и не завершён\n\n" + kMarkAdvice + "\n\n" + kJobAdvice + "\n\n" + kSettleQuestion,
                 ui::IDNO);
    for (db::Query* q : {&Form_Base->QRead1, &Form_Base->QWrite1}) q->AfterOpen = nullptr;
    ASSERT_FALSE(read.empty());
    // Read whole only the tables that hold unfinished work alone (the marks,
    // the queue "T" and the server's record "T") and the settings.
    const std::regex natural(R"(([A-Z0-9_$]+) NATURAL)");
    for (const std::string& r : read)
        for (std::sregex_iterator m(r.begin(), r.end(), natural), end; m != end; ++m)
            EXPECT_TRUE((*m)[1] == "RECEIPT_MARK" || (*m)[1] == "MY_PARAM" || (*m)[1] == "T") << r;
}

}  // namespace
