// Small windows of the program on the Qt host offscreen, each shown as the
// program shows it: what is on the screen is what the window is for, never
// an empty box.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <regex>
#include <string>

#include "core/Unit_Dice.h"
#include "core/Unit_RG.h"
#include "core/Unit_Wait.h"
#include "orders/Unit_Beep.h"
#include "printing/Unit_Var.h"
#include "tests/platform/ui_qt/qt_program.h"

namespace {

// The share (per mille) of a widget's pixels that are not its background
// (the colour of its top left corner): what is drawn on it.
int drawnPerMille(QWidget* w) {
    const QImage img = w->grab().toImage();
    if (img.isNull() || img.width() < 2 || img.height() < 2) return 0;
    const QRgb background = img.pixel(0, 0);
    long drawn = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background) ++drawn;
    return static_cast<int>(drawn * 1000 / (static_cast<long>(img.width()) * img.height()));
}

std::string shownLabelText(QWidget* window) {
    std::string all;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisible()) all += l->text().toStdString() + "\n";
    return all;
}

struct Case {
    const char* window;
    std::function<ui::Form&()> form;
    // What the screen must show once the window is up; empty when it does.
    std::function<std::string(uiqt::QtHost&)> shows;
};

TEST(SmallWindowsQt, EachShowsWhatItIsFor) {
    qttest::QtProgram p;
    ASSERT_EQ(p.started, core::startup::Start::Started);
    uiqt::QtHost& host = p.host;
    const Case cases[] = {
        {"Form_Dice", []() -> ui::Form& { return *Form_Dice; },
         [](uiqt::QtHost& h) {
             return drawnPerMille(h.widgetOf(Form_Dice->Image1)) > 100 ? "" : "no die in the picture";
         }},
        {"Form_Wait", []() -> ui::Form& { return *Form_Wait; },
         [](uiqt::QtHost& h) {
             return drawnPerMille(h.widgetOf(Form_Wait->Image1)) > 50 ? "" : "no picture to wait by";
         }},
        {"Form_Beep", []() -> ui::Form& { return *Form_Beep; },
         [](uiqt::QtHost& h) -> std::string {
             if (!std::regex_match(Form_Beep->Panel1.Caption(), std::regex(R"(\d{1,2}:\d{2}:\d{2})")))
                 return "the alert shows no time: \"" + Form_Beep->Panel1.Caption() + "\"";
             return drawnPerMille(h.widgetOf(Form_Beep->Panel1)) > 5 ? "" : "the time is not drawn";
         }},
        {"Form_Var", []() -> ui::Form& { return *Form_Var; },
         [](uiqt::QtHost& h) -> std::string {
             const std::string text = shownLabelText(h.widgetOf(*Form_Var));
             return text.find("Настройка шаблонов печати") != std::string::npos ? "" : "no word of what it is: " + text;
         }},
        {"Form_RG", []() -> ui::Form& { return *Form_RG; },
         [](uiqt::QtHost& h) -> std::string {
             auto* g = qobject_cast<QGroupBox*>(h.widgetOf(Form_RG->RadioGroup1));
             if (!g) return "no radio group";
             return g->title().trimmed().isEmpty() ? "the choice has no title" : "";
         }},
    };
    for (const Case& c : cases) {
        ui::Form& f = c.form();
        f.Show();
        QWidget* w = host.widgetOf(f);
        ASSERT_NE(w, nullptr) << c.window;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 5000)) << c.window;
        QTest::qWait(20);
        EXPECT_FALSE(QString::fromStdString(f.Caption()).trimmed().isEmpty()) << c.window << " has no caption";
        const std::string missing = c.shows(host);
        EXPECT_EQ(missing, "") << c.window;
        f.Hide();
        QTest::qWait(10);
    }
}

}  // namespace
