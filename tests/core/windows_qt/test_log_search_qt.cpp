// The log sheet's text search worked as an administrator works it on the Qt
// host offscreen: the tab clicked, the search ticked, the text typed into its
// box; the grids show the lines the search finds once the typing pauses.

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>

#include "platform/ui_qt/widgets.h"
#include "tests/orders/qt/order_window_qt.h"

namespace {

class LogSearchQt : public qttest::OrderWindowQt {
protected:
    TForm_Main& m = *Form_Main;

    void openLogSheet() {
        auto* pages = dynamic_cast<uiqt::PagesWidget*>(widget(m.PageControl1));
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->tabs->count(); ++i)
            if (pages->tabs->tabText(i) == QStringLiteral("Протокол"))
                QTest::mouseClick(pages->tabs, Qt::LeftButton, {}, pages->tabs->tabRect(i).center());
        ASSERT_TRUE(qttest::waitFor([&] { return m.PageControl1.ActivePage() == &m.Sheet_Log; }));
    }
    QTableView* grid(const ui::DataGrid& g) { return qobject_cast<QTableView*>(widget(g)); }
    // The texts the lines grid shows, top to bottom.
    std::vector<std::string> linesShown() {
        QApplication::processEvents();
        std::vector<std::string> out;
        QTableView* v = grid(m.JvDBGrid4);
        if (!v) return out;
        for (int r = 0; r < v->model()->rowCount(); ++r) out.push_back(v->model()->index(r, 0).data().toString().toStdString());
        return out;
    }
    bool gridsWorkable() {
        QApplication::processEvents();
        return grid(m.JvDBGrid3) && grid(m.JvDBGrid3)->isEnabled() && grid(m.JvDBGrid4)->isEnabled();
    }
};

// A search as long as a log line may be (the column's whole length, the box
// takes no more) finds that line; nothing refuses it, and the grids, greyed
// while the log is read, are workable again afterwards.
TEST_F(LogSearchQt, ASearchAsLongAsALogLineFindsIt) {
    const std::string longLine(250, 'x');
    db.exec("DELETE FROM MY_LOG");
    db.exec("INSERT INTO MY_LOG (K_LOGIN, NAME_PERSON, ARM, TEXT, DATE_L, TIME_L) VALUES (" + std::to_string(admin) +
            ", 'Администратор', 'Смена', '" + longLine + "', CURRENT_DATE, '10:00:00')");
    db.exec("INSERT INTO MY_LOG (K_LOGIN, NAME_PERSON, ARM, TEXT, DATE_L, TIME_L) VALUES (" + std::to_string(admin) +
            ", 'Администратор', 'Смена', 'Открыта смена', CURRENT_DATE, '10:01:00')");
    m.LogDateStart = m.LogDateEnd = text::DateTime();
    openLogSheet();
    ASSERT_EQ(linesShown().size(), 2u);

    QWidget* tick = widget(m.CB_ParContext);
    ASSERT_NE(tick, nullptr);
    clickAt(tick, {8, tick->height() / 2}, "CB_ParContext");
    auto* box = qobject_cast<QLineEdit*>(widget(m.E_ParContext));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(qttest::waitFor([box] { return box->isEnabled() && box->hasFocus(); }));

    // Any message box the search brings up is read and answered.
    std::string said;
    bool boxShown = false;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
        if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxShown = true;
            said = b->text().toStdString();
            b->done(QMessageBox::Ok);
        }
    });
    boxes.start(20);
    // Typed a little longer than the line: the box keeps the line's length.
    qttest::typeText(box, QString::fromStdString(longLine + "xyz"));
    EXPECT_EQ(box->text().size(), 250);
    ASSERT_TRUE(qttest::waitFor([&] { return linesShown().size() == 1 || boxShown; }, 5000));
    QTest::qWait(100);
    EXPECT_FALSE(boxShown) << said;
    EXPECT_EQ(linesShown(), std::vector<std::string>{longLine});
    EXPECT_TRUE(gridsWorkable());
}

}  // namespace
