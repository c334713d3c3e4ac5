// A quantity typed on the order window's keypad as a waiter types it, on the
// Qt host offscreen: one beyond what a line takes is refused in Russian and
// leaves the line, the order and the window as they were.

#include <QMessageBox>

#include "orders/OrderWindows.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Vibor.h"
#include "tests/orders/qt/order_window_qt.h"

namespace {

class QuantityQt : public qttest::OrderWindowQt {
protected:
    void typeOnKeypad(const std::string& digits) {
        TForm_Zakaz& z = *Form_Zakaz;
        ui::Button* keys[] = {&z.Btn_Zero, &z.Btn_One, &z.Btn_Two,   &z.Btn_Three, &z.Btn_Four,
                              &z.Btn_Five, &z.Btn_Six, &z.Btn_Seven, &z.Btn_Eight, &z.Btn_Nine};
        for (char d : digits) click(*keys[d - '0']);
    }
    // The order's one line's portions; -1 unless it has one line.
    double portions() {
        if (one("SELECT COUNT(*) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + order()) != "1") return -1;
        return number("SELECT KOLVO FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + order());
    }
};

TEST_F(QuantityQt, AQuantityBeyondALinesIsRefusedAndTheOrderStaysReadable) {
    TForm_Zakaz& z = *Form_Zakaz;
    TForm_Vibor& v = *Form_Vibor;
    // Every message box the steps bring up, read and answered.
    std::vector<std::string> said;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said.push_back(b->text().toStdString());
            b->done(QMessageBox::Ok);
        }
    });
    boxes.start(20);
    bool walked = false;
    whenModal(z, [&] {
        openModal(z.Btn_Add, v, [&] {
            click(v.BtnAdd);
            click(v.BtnExit);
        });
        ASSERT_EQ(portions(), 1);
        const std::string total = z.L_Itog.Caption();
        for (const std::string& typed : {std::string(20, '9'), std::string("10000")}) {
            said.clear();
            typeOnKeypad(typed);
            click(z.Btn_OKS);
            ASSERT_TRUE(qttest::waitFor([&] { return !said.empty(); })) << typed << ": nothing said";
            EXPECT_EQ(said, std::vector<std::string>{"Количество порций блюда не может быть больше 9999 ! "
                                                     "Количество не изменено."})
                << typed;
            EXPECT_EQ(portions(), 1) << typed;
            EXPECT_EQ(z.L_Itog.Caption(), total) << typed;
            EXPECT_TRUE(z.E_Klava.Text().empty()) << typed;
        }
        // The window goes on: the most a line takes, then a plain quantity.
        said.clear();
        typeOnKeypad("9999");
        click(z.Btn_OKS);
        EXPECT_EQ(portions(), 9999);
        typeOnKeypad("3");
        click(z.Btn_OKS);
        EXPECT_EQ(portions(), 3);
        EXPECT_EQ(z.L_Itog.Caption(), orders::Money(360));
        EXPECT_TRUE(said.empty()) << said.front();
        walked = true;
        click(z.BtnExit);
    });
    openModal(Form_Main->Btn_NewZak, *Form_NewZakaz, [&] { click(Form_NewZakaz->BitBtn1); });
    EXPECT_TRUE(walked);
    EXPECT_EQ(number("SELECT SUMMA FROM ZAKAZ WHERE KOD = " + order()), 360);
}

}  // namespace
