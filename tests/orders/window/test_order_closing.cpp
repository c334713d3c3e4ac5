// Closing an order (the file for outside programs, the receipt, the queue
// job, the close itself and its audit line) and deferral.

#include <fstream>
#include <sstream>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/codepage.h"
#include "printing/Printing_Services.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"
#include "tests/orders/window/order_fixture.h"

namespace {

const char* const kCloseQuestion = "После закрытия заказа корректировки в нём будут недоступны. Продолжить?";

class OrderClosing : public test::OrderWindowTest {
protected:
    OrderClosing() { printing::ServiceRequests().clear(); }
    TForm_Zakaz& w = *Form_Zakaz;
    std::string PrtZakaz() {
        std::ifstream f(std::string(std::getenv("VORLANTO_HOME")) + "PrtZakaz.txt", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return text::from_cp1251(s.str());
    }
    std::string Queue() {
        std::string out;
        for (const auto& r : rows("SELECT STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON FROM ACTIONS_TURN ORDER BY KOD"))
            out += r[0] + " " + r[1] + " " + (r[2] == std::to_string(Order()) ? "order" : r[2]) + " " +
                   (r[3] == std::to_string(AdminKod()) ? "user" : r[3]) + "; ";
        return out;
    }
};

TEST_F(OrderClosing, CloseWritesTheFileClosesAndLogs) {
    exec("UPDATE ZAKAZ_STR SET NAME_BLUDO = 'Суп дня с гренками' WHERE NAME_BLUDO = 'Чай'");
    Load();
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    w.BtnClose.Click();

    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_NE(OrderColumn("KOD_SMENA_CLOSE"), test::kNull);
    EXPECT_EQ(PrtZakaz(), "7, Администратор, 270,00\r\n"
                          "Борщ............    240,00\r\n"
                          "Суп дня с гренка     30,00\r\n");
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Заказ|Закрыт заказ № 7, Обслуживает: Администратор, Сумма: "
                                                       "270,00, Скидка: -0,00, Касса: 270,00"}));
    // Shown read-only; the register is not in use: no receipt, no job.
    EXPECT_FALSE(w.CanEdit);
    EXPECT_FALSE(w.BtnClose.Enabled());
    EXPECT_EQ(Queue(), "");
}

TEST_F(OrderClosing, RefusedClosesChangeNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"sum discount above the total", [&] { Set("KASSA_SUMMA", "500"); },
         {"Сумма заказа отрицательная, уменьшите или удалите скидку суммой !!!"}},
        {"question cancelled", [&] { host().answerMessageBox(ui::IDCANCEL, kCloseQuestion); }, {kCloseQuestion}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host().clearMessageBoxes();
        c.arrange();
        w.BtnClose.Click();
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(OrderColumn("STATUS"), "1");
        EXPECT_TRUE(NewLogLines().empty());
        Set("KASSA_SUMMA", "0");
    }
}

TEST_F(OrderClosing, FastFoodClosesWithoutAskingAndLeavesTheWindow) {
    Form_Main->CB_FastFood.Checked(true);
    w.ModalResult(ui::mrNone);
    w.BtnClose.Click();
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(w.ModalResult(), ui::mrOk);
}

TEST_F(OrderClosing, ClientModeQueuesTheReceiptForThePrintServer) {
    Form_MyPrint->RG_FR.ItemIndex(1);
    Form_VariantsPrint->RG_KS.ItemIndex(1);
    int notices = 0;
    host().onModal<TForm_White>([&](TForm_White& f) {
        ++notices;
        EXPECT_EQ(f.Tag(), 555);
        f.ModalResult(ui::mrOk);
    });
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    w.BtnClose.Click();
    EXPECT_EQ(Queue(), "10 20 order user; ");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(OrderColumn("STATUS"), "3");
}

TEST_F(OrderClosing, AutomaticKitchenLabelsAndBill) {
    Form_Section->CB_AutoPrintLabel.Checked(true);
    Form_VariantsPrint->CB_AutoPrint.Checked(true);
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    w.BtnClose.Click();
    const std::string kod = std::to_string(Order());
    EXPECT_EQ(printing::ServiceRequests(), (std::vector<std::string>{"Labels " + kod, "Bill " + kod}));
}

TEST_F(OrderClosing, DeferralClosesWithoutShiftAndLogs) {
    const std::int64_t ls = AddAccount("Петров");
    Set("KOD_LS", std::to_string(ls));
    Load();
    ASSERT_TRUE(w.BtnOtlog.Enabled());
    host().answerMessageBox(
        ui::IDOK, "После закрытия заказа на отложеный платёж корректировки в нём будут недоступны. Продолжить?");
    w.BtnOtlog.Click();
    EXPECT_EQ(OrderColumn("STATUS"), "2");
    EXPECT_EQ(OrderColumn("KOD_SMENA_CLOSE"), test::kNull);
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Заказ|Отложенный платёж заказа № 7, Обслуживает: "
                                                       "Администратор, Л/Сч Петров, Сумма: 270,00, Скидка: -0,00, "
                                                       "Касса: 270,00"}));
    EXPECT_FALSE(w.BtnOtlog.Enabled());
    EXPECT_FALSE(w.Btn_Add.Enabled());
}

}  // namespace
