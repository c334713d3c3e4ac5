#pragma once
// A working day through the real windows on the Qt host offscreen: every
// step is a mouse click or key press at the position of a widget found by
// its control's name, delivered through the window as the window system
// delivers it (so a control covered by another cannot be clicked), with the
// fiscal register simulator keeping its journal in the test's own folder.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "core/Unit_NewSmena.h"
#include "core/Unit_Person.h"
#include "core/Unit_Vhod.h"
#include "orders/Unit_Bludo.h"
#include "orders/Unit_Menu.h"
#include "orders/Unit_Zakaz.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "platform/shell/shell.h"
#include "platform/ui_qt/widgets.h"
#include "tests/platform/ui_qt/qt_program.h"
#include "tests/platform/ui_qt/smoke.h"
#include "tests/support/fiscal_journal.h"

namespace qtday {

using uiqt::qs;

class DayTest : public ::testing::Test {
protected:
    explicit DayTest(std::string name) : name_(std::move(name)) {
        forgetRegister();
        ::setenv("VORLANTO_FISCAL_JOURNAL", journalPath().c_str(), 1);
        fiscal_sim::register_builtin();
        program_ = std::make_unique<qttest::QtProgram>();
    }
    ~DayTest() override {
        program_.reset();
        // The driver writes its state when it goes.
        FiscalDriver = automation::Variant();
        forgetRegister();
        fiscal_sim::unregister_builtin();
        ::unsetenv("VORLANTO_FISCAL_JOURNAL");
        std::error_code ec;  // the simulator's folder goes with its journal
        std::filesystem::remove_all(std::filesystem::path(journalPath()).parent_path(), ec);
    }
    // The simulator keeps its journal and its state beside it.
    void forgetRegister() const {
        std::remove(journalPath().c_str());
        std::remove((journalPath() + ".state").c_str());
    }
    std::string journalPath() const {
        const char* tmp = std::getenv("VORLANTO_TEST_TMP");
        // A folder of the test's own: the simulator keeps its journal in a private folder.
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name_ + "-" + std::to_string(::getpid()) + "/journal.txt";
    }
    std::string Journal() const {
        std::ifstream in(journalPath());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string one(const std::string& sql) {
        test::Rows r = program_->db.rows(sql);
        return r.empty() || r[0].empty() ? std::string() : r[0][0];
    }

    QWidget* widget(const ui::Control& c) { return program_->host.widgetOf(c); }

    // Waits until the control's widget shows, then clicks its centre through
    // its window; fails naming whatever covers it.
    bool click(ui::Control& c, bool dbl = false) {
        QWidget* w = widget(c);
        if (!w || !qttest::waitFor([&] { return w->isVisible() && w->isEnabled(); }, 3000)) {
            ADD_FAILURE() << c.form()->Name() << "." << c.Name() << " does not show enabled";
            return false;
        }
        QWidget* top = w->window();
        QPoint at = w->mapTo(top, w->rect().center());
        QWidget* hit = top->childAt(at);
        if (hit != w && !w->isAncestorOf(hit)) {
            ui::Control* other = hit ? program_->host.controlOf(hit) : nullptr;
            ADD_FAILURE() << c.form()->Name() << "." << c.Name() << " is covered at its centre by "
                          << (other ? other->Name() : std::string(hit ? hit->metaObject()->className() : "nothing"));
            return false;
        }
        if (dbl)
            QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        return true;
    }
    // Clicks into an edit, selects what it holds and types the text.
    void type(ui::Control& c, const QString& text) {
        if (!click(c)) return;
        QWidget* target = QApplication::focusWidget();
        if (!target) return;
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        qttest::typeText(target, text);
        QApplication::processEvents();
        EXPECT_EQ(c.Text(), text.toStdString()) << c.form()->Name() << "." << c.Name() << " got the typing of "
                                                << (program_->host.controlOf(target) ? program_->host.controlOf(target)->Name() : "?");
    }
    // Runs `steps` once `form` shows (modal windows block the click that
    // opened them, so their steps are scheduled before).
    void whenShown(ui::Form& form, std::function<void()> steps) {
        poll([this, &form] { return form.Visible() && widget(form) && widget(form)->isVisible(); },
             [steps] {
                 QTest::qWait(50);
                 steps();
             },
             form.Name() + " did not show");
    }
    // Runs `then` once `ready` holds, polled without blocking, so that the
    // waits of other steps go on meanwhile; fails with `failure` after 8 s.
    static void poll(std::function<bool()> ready, std::function<void()> then, std::string failure) {
        auto* timer = new QTimer;
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(timer, &QTimer::timeout, [=] {
            const bool now = ready();
            if (!now && started->elapsed() < 8000) return;
            timer->stop();
            timer->deleteLater();
            if (now)
                then();
            else
                ADD_FAILURE() << failure;
        });
        timer->start(20);
    }
    // Answers the next message box by its button's text.
    // `then` runs once it is answered (the next box's answer, say).
    void answerBox(const QString& button, std::string* text = nullptr, std::function<void()> then = {}) {
        poll([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
             [button, text, then] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 if (text) *text = box->text().toStdString();
                 if (then) QTimer::singleShot(0, then);
                 for (QAbstractButton* b : box->buttons())
                     if (b->text().remove(QLatin1Char('&')) == button) return b->click();
                 box->done(0);
             },
             "no message box came to answer with " + button.toStdString());
    }
    // Clicks a check box on its mark (a check box takes clicks on its mark
    // and its text only).
    void tick(ui::CheckBox& c) {
        QWidget* w = widget(c);
        if (!w || !qttest::waitFor([&] { return w->isVisible() && w->isEnabled(); }, 3000)) {
            ADD_FAILURE() << c.Name() << " does not show enabled";
            return;
        }
        QWidget* top = w->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, QPoint(8, w->height() / 2)));
        QApplication::processEvents();
    }
    // Clicks into a memo and types its lines, each ended by Enter but the last.
    void typeLines(ui::Memo& m, const QStringList& lines) {
        if (!click(m)) return;
        QWidget* target = QApplication::focusWidget();
        if (!target) return;
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(target, Qt::Key_Return);
            qttest::typeText(target, lines[i]);
        }
        QApplication::processEvents();
    }
    // Picks the item of a radio group by its text.
    void pick(ui::RadioGroup& g, const QString& item) {
        for (QRadioButton* r : widget(g)->findChildren<QRadioButton*>())
            if (r->text().remove(QLatin1Char('&')) == item) {
                QWidget* top = r->window();
                QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, r->mapTo(top, QPoint(8, r->height() / 2)));
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << g.Name() << " has no item " << item.toStdString();
    }
    // Clicks the row of a grid showing `text` in its first column.
    void clickRow(ui::DataGrid& g, const QString& text, bool dbl = false) {
        auto* view = qobject_cast<QTableView*>(widget(g));
        ASSERT_NE(view, nullptr);
        for (int r = 0; r < view->model()->rowCount(); ++r)
            for (int col = 0; col < view->model()->columnCount(); ++col)
                if (view->model()->index(r, col).data().toString() == text) {
                    QRect cell = view->visualRect(view->model()->index(r, col));
                    QWidget* top = view->window();
                    QPoint at = view->viewport()->mapTo(top, cell.center());
                    if (dbl)
                        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, at);
                    else
                        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
                    QApplication::processEvents();
                    return;
                }
        ADD_FAILURE() << g.Name() << " shows no row \"" << text.toStdString() << "\"";
    }
    // Opens a combo box's list with a click and clicks the item.
    void choose(ui::ComboBox& c, const QString& item) {
        auto* combo = qobject_cast<QComboBox*>(widget(c));
        ASSERT_NE(combo, nullptr);
        if (!combo->view()->isVisible()) {
            if (combo->isEditable()) {
                // A box that takes typing opens its list by its arrow: a click
                // on its text only places the cursor.
                QWidget* top = combo->window();
                QPoint at = combo->mapTo(top, QPoint(combo->width() - 8, combo->height() / 2));
                QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
                QApplication::processEvents();
            } else {
                click(c);
            }
        }
        ASSERT_TRUE(qttest::waitFor([&] { return combo->view()->isVisible(); }, 2000)) << c.Name() << ": no list";
        int i = combo->findText(item);
        ASSERT_GE(i, 0) << c.Name() << " lists no " << item.toStdString();
        QAbstractItemView* v = combo->view();
        // A release within a double-click time of opening counts as the
        // opening click's own: a user's next click comes later.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(i, 0)).center());
        EXPECT_TRUE(qttest::waitFor([&] { return !combo->view()->isVisible(); }, 1000))
            << c.Name() << ": the list stays open after a click on an item";
        EXPECT_EQ(c.Text(), item.toStdString());
        QApplication::processEvents();
    }
    // Clicks the tab of a sheet.
    void openSheet(ui::TabSheet& sheet) {
        auto* pages = dynamic_cast<uiqt::PagesWidget*>(widget(sheet.PageControl()));
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->tabs->count(); ++i)
            if (pages->tabs->tabText(i) == qs(sheet.Caption())) {
                QWidget* top = pages->window();
                QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                                  pages->tabs->mapTo(top, pages->tabs->tabRect(i).center()));
                QApplication::processEvents();
                EXPECT_EQ(sheet.PageControl().ActivePage(), &sheet) << "the tab does not show " << sheet.Name();
                return;
            }
        ADD_FAILURE() << "no tab for " << sheet.Name();
    }
    // Logs in through the login window.
    void logIn(const QString& login, const QString& password) {
        whenShown(*Form_Vhod, [=, this] {
            choose(Form_Vhod->ComboBox1, login);
            type(Form_Vhod->Edit1, password);
            click(Form_Vhod->BitBtn1);
        });
        click(Form_Main->Btn_Vhod);
    }

    // The program up, its main window shown and the administrator of the new
    // database (no password yet) logged in; a watchdog, against a hang only,
    // answers what a broken step leaves open. Run with ASSERT_NO_FATAL_FAILURE.
    void beginDay(int watchdogMs) {
        watchdogMs_ = watchdogMs;
        ASSERT_NO_FATAL_FAILURE(showProgram());
        logIn(QStringLiteral("Администратор"), QString());
        ASSERT_EQ(CurrentUserFio, "Администратор") << ::testing::PrintToString(watchdog_->answered());
    }
    // Whatever the watchdog had to answer is a failure of the day.
    void endDay() {
        for (const std::string& a : watchdog_->answered()) ADD_FAILURE() << "left unanswered: " << a;
    }
    // The program ends, as its window's close ends it, and starts again over
    // the same database and folder: its main window shown, nobody logged in,
    // nothing kept in memory from before. Run with ASSERT_NO_FATAL_FAILURE.
    void restart() {
        endDay();
        watchdog_.reset();
        std::shared_ptr<qttest::QtFiles> files = program_->files;
        program_.reset();
        shell::release_single_instance(core::startup::kSingleInstanceName);
        // The driver writes its state when it goes.
        ResetGlobals();
        core::settings::ForgetDefaults();
        program_ = std::make_unique<qttest::QtProgram>(files);
        ASSERT_NO_FATAL_FAILURE(showProgram());
    }
    // Closes the order the order window shows, confirming the question.
    void closeOrder() {
        asked_[0].clear();
        answerBox(QStringLiteral("OK"), &asked_[0]);
        click(Form_Zakaz->BtnClose);
        EXPECT_EQ(asked_[0], "После закрытия заказа корректировки в нём будут недоступны. Продолжить?");
    }

    // The steps every day takes. A menu with one group of dishes, each with
    // its price and kitchen section.
    struct Dish {
        QString name, price, section;
    };
    void addMenu(const QString& menu, const QString& group, const std::vector<Dish>& dishes) {
        openSheet(Form_Main->Sheet_Boss);
        whenShown(*Form_Menu, [=, this] {
            whenShown(*Form_Name, [=, this] {
                type(Form_Name->Edit1, menu);
                click(Form_Name->BitBtn1);
            });
            click(Form_Menu->BtnNew);
            whenShown(*Form_Name, [=, this] {
                type(Form_Name->Edit1, group);
                type(Form_Name->Edit2, QStringLiteral("1"));
                click(Form_Name->BitBtn1);
            });
            click(Form_Menu->BtnNewGR);
            qttest::waitFor([] { return Form_Base->QMenuStr.Active(); });
            for (const Dish& d : dishes) {
                whenShown(*Form_Bludo, [=, this] {
                    type(Form_Bludo->E_Name, d.name);
                    type(Form_Bludo->E_Cena, d.price);
                    type(Form_Bludo->E_PSkidka, QStringLiteral("0"));
                    type(Form_Bludo->E_Section, d.section);
                    click(Form_Bludo->BitBtn1);
                });
                click(Form_Menu->BtnNewBL);
            }
            click(Form_Menu->Btn_Exit);
        });
        click(Form_Main->BtnMenu);
    }
    // A shift on `menu`, the administrator its chief; the question asked.
    std::string openShift(const QString& menu) {
        openSheet(Form_Main->Sheet_Boss);
        asked_[3].clear();
        whenShown(*Form_NewSmena, [=, this] {
            clickRow(Form_NewSmena->GridSpisok, menu);
            clickRow(Form_NewSmena->JvDBGrid1, QStringLiteral("Администратор"));
            answerBox(QStringLiteral("OK"), &asked_[3]);
            click(Form_NewSmena->BitBtn1);
        });
        click(Form_Main->BtnNewS);
        return asked_[3];
    }
    // A waiter who takes the money too.
    void addWaiter(const QString& fio, const QString& login, const QString& password) {
        openSheet(Form_Main->Sheet_Setup);
        openSheet(Form_Main->Sheet_SetupUsers);
        whenShown(*Form_Person, [=, this] {
            type(Form_Person->E_FIO, fio);
            type(Form_Person->E_Login, login);
            choose(Form_Person->CB_Status, QStringLiteral("Сотрудник- Кассир"));
            type(Form_Person->E_Pass1, password);
            type(Form_Person->E_Pass2, password);
            click(Form_Person->BitBtn2);
        });
        click(Form_Main->Btn_NewUser);
    }
    // Whoever is logged in leaves by the splash screen and `login` logs in.
    void logInAs(const QString& login, const QString& password) {
        openSheet(Form_Main->Sheet_Smena);
        whenShown(*Form_Vhod, [=, this] {
            choose(Form_Vhod->ComboBox1, login);
            if (!password.isEmpty()) type(Form_Vhod->Edit1, password);
            click(Form_Vhod->BitBtn1);
        });
        click(Form_Main->Btn_ScreenSaver);
    }
    // The X report, then the shift's close with the Z report; the journal
    // says how many receipts and what sales the shift had.
    void xAndZ(int shift, int receipts, const std::string& sales) {
        openSheet(Form_Main->Sheet_Boss);
        click(Form_Main->Btn_X);
        const std::string x = "X-ОТЧЁТ СМЕНА " + std::to_string(shift) + ": ЧЕКОВ " + std::to_string(receipts) +
                              ", ПРОДАЖИ " + sales;
        EXPECT_NE(Journal().find(x), std::string::npos) << x << " not in\n" << Journal();
        asked_[1].clear();
        asked_[2].clear();
        answerBox(QStringLiteral("OK"), &asked_[1], [this] { answerBox(QStringLiteral("OK"), &asked_[2]); });
        click(Form_Main->BtnCloseS);
        EXPECT_EQ(asked_[1], "Подтвердите закрытие смены !");
        EXPECT_EQ(asked_[2], "Выдать Z-отчёт (закрытие смены на кассовом аппарате) ???");
        EXPECT_EQ(one("SELECT STATUS FROM SMENA WHERE KOD = (SELECT MAX(KOD) FROM SMENA)"), "11");
        EXPECT_NE(Journal().find("Z-ОТЧЁТ СМЕНА " + std::to_string(shift)), std::string::npos) << Journal();
        EXPECT_NE(Journal().find("СМЕНА " + std::to_string(shift) + " ЗАКРЫТА"), std::string::npos) << Journal();
    }

    // Started, with the watchdog, and its main window shown as the message
    // loop shows it.
    void showProgram() {
        ASSERT_EQ(program_->started, core::startup::Start::Started);
        watchdog_ = std::make_unique<qttest::Watchdog>(program_->app, watchdogMs_);
        Form_Main->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget(*Form_Main)));
    }

    std::string name_;
    int watchdogMs_ = 60000;
    std::unique_ptr<qttest::QtProgram> program_;
    std::unique_ptr<qttest::Watchdog> watchdog_;
    // What the message boxes of the shared steps asked: a box that comes
    // late, after a failed step, still finds its answer's place.
    std::string asked_[4];
};

}  // namespace qtday
