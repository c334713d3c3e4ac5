// A café's day through the real windows on the Qt host offscreen: every
// step is a mouse click or key press at the position of a widget found by
// its control's name, delivered through the window as the window system
// delivers it (so a control covered by another cannot be clicked), and each
// step checks what the database and the fiscal register's journal hold.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "core/Unit_NewSmena.h"
#include "core/Unit_Person.h"
#include "core/Unit_Vhod.h"
#include "orders/Unit_Bludo.h"
#include "orders/Unit_Menu.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/fiscal_sim/fiscal_sim.h"
#include "printing/Unit_MyPrint.h"
#include "platform/ui_qt/widgets.h"
#include "tests/platform/ui_qt/qt_program.h"
#include "tests/platform/ui_qt/smoke.h"
#include "tests/support/fiscal_journal.h"

namespace {

using uiqt::qs;

class CafeDay : public ::testing::Test {
protected:
    CafeDay() {
        forgetRegister();
        ::setenv("VORLANTO_FISCAL_JOURNAL", journalPath().c_str(), 1);
        fiscal_sim::register_builtin();
        program_ = std::make_unique<qttest::QtProgram>();
    }
    ~CafeDay() override {
        program_.reset();
        // The driver writes its state when it goes.
        FiscalDriver = automation::Variant();
        forgetRegister();
        fiscal_sim::unregister_builtin();
        ::unsetenv("VORLANTO_FISCAL_JOURNAL");
    }
    // The simulator keeps its journal and its state beside it.
    static void forgetRegister() {
        std::remove(journalPath().c_str());
        std::remove((journalPath() + ".state").c_str());
    }
    static std::string journalPath() {
        const char* tmp = std::getenv("VORLANTO_TEST_TMP");
        // A folder of the test's own: the simulator keeps its journal in a private folder.
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/cafe-day-" + std::to_string(::getpid()) + "/journal.txt";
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
        if (!combo->view()->isVisible()) click(c);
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

    std::unique_ptr<qttest::QtProgram> program_;
};

TEST_F(CafeDay, FromTheMenuToTheZReport) {
    ASSERT_EQ(program_->started, core::startup::Start::Started);
    // Only against a hang: its sweep would cancel a window a slow step still needs.
    qttest::Watchdog watchdog(program_->app, 60000);
    // The message loop would show the main window.
    Form_Main->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget(*Form_Main)));

    // The administrator of a new database has no password yet.
    logIn(QStringLiteral("Администратор"), QString());
    ASSERT_EQ(CurrentUserFio, "Администратор") << ::testing::PrintToString(watchdog.answered());

    // A menu with a group and two dishes.
    openSheet(Form_Main->Sheet_Boss);
    whenShown(*Form_Menu, [this] {
        whenShown(*Form_Name, [this] {
            type(Form_Name->Edit1, QStringLiteral("Обед"));
            click(Form_Name->BitBtn1);
        });
        click(Form_Menu->BtnNew);
        whenShown(*Form_Name, [this] {
            type(Form_Name->Edit1, QStringLiteral("Супы"));
            type(Form_Name->Edit2, QStringLiteral("1"));
            click(Form_Name->BitBtn1);
        });
        click(Form_Menu->BtnNewGR);
        qttest::waitFor([] { return Form_Base->QMenuStr.Active(); });
        for (auto [name, price] : {std::pair{QStringLiteral("Борщ"), QStringLiteral("185")},
                                   std::pair{QStringLiteral("Солянка"), QStringLiteral("210")}}) {
            whenShown(*Form_Bludo, [=, this] {
                type(Form_Bludo->E_Name, name);
                type(Form_Bludo->E_Cena, price);
                type(Form_Bludo->E_PSkidka, QStringLiteral("0"));
                type(Form_Bludo->E_Section, QStringLiteral("1"));
                click(Form_Bludo->BitBtn1);
            });
            click(Form_Menu->BtnNewBL);
        }
        click(Form_Menu->Btn_Exit);
    });
    click(Form_Main->BtnMenu);
    EXPECT_EQ(one("SELECT NAME_MENU FROM SPISOK_MENU"), "Обед");
    EXPECT_EQ(one("SELECT NAME_GROUP FROM MENU_GROUP"), "Супы");
    EXPECT_EQ(program_->db.rows("SELECT NAME, CENA FROM MENU_STR ORDER BY NAME"),
              (test::Rows{{"Борщ", "185"}, {"Солянка", "210"}}));

    // The fiscal register switched on in the cash and section printing settings.
    openSheet(Form_Main->Sheet_Setup);
    openSheet(Form_Main->Sheet_SetupValues);
    whenShown(*Form_MyPrint, [this] {
        pick(Form_MyPrint->RG_FR, QStringLiteral("Используется"));
        // The switch stores itself; the window's "OK" has no action of its
        // own yet, so the day leaves by "Отмена".
        click(Form_MyPrint->BtnCancel);
    });
    click(Form_Main->BtnSection);
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'fiskal'"), "1");
    EXPECT_TRUE(Form_Main->Btn_X.Enabled());
    EXPECT_TRUE(Form_Main->Btn_Z.Enabled());

    // A shift on that menu, the administrator its chief.
    openSheet(Form_Main->Sheet_Boss);
    std::string question;
    whenShown(*Form_NewSmena, [&, this] {
        clickRow(Form_NewSmena->GridSpisok, QStringLiteral("Обед"));
        clickRow(Form_NewSmena->JvDBGrid1, QStringLiteral("Администратор"));
        answerBox(QStringLiteral("OK"), &question);
        click(Form_NewSmena->BitBtn1);
    });
    click(Form_Main->BtnNewS);
    EXPECT_NE(question.find("Начальник смены \"Администратор\""), std::string::npos) << question;
    EXPECT_EQ(program_->db.rows("SELECT S.STATUS, M.NAME_MENU FROM SMENA S JOIN SPISOK_MENU M ON M.KOD = S.KOD_MENU"),
              (test::Rows{{"1", "Обед"}}));

    // A waiter with a password, then the administrator leaves and the
    // waiter logs in.
    openSheet(Form_Main->Sheet_Setup);
    openSheet(Form_Main->Sheet_SetupUsers);
    whenShown(*Form_Person, [this] {
        type(Form_Person->E_FIO, QStringLiteral("Петрова Ольга"));
        type(Form_Person->E_Login, QStringLiteral("Петрова"));
        // She takes the money too.
        choose(Form_Person->CB_Status, QStringLiteral("Сотрудник- Кассир"));
        type(Form_Person->E_Pass1, QStringLiteral("12"));
        type(Form_Person->E_Pass2, QStringLiteral("12"));
        click(Form_Person->BitBtn2);
    });
    click(Form_Main->Btn_NewUser);
    EXPECT_EQ(program_->db.rows("SELECT FIO, STATUS_PERSON FROM PERSON WHERE LOGIN = 'Петрова'"),
              (test::Rows{{"Петрова Ольга", "2"}}))
        << ::testing::PrintToString(watchdog.answered());

    openSheet(Form_Main->Sheet_Smena);
    whenShown(*Form_Vhod, [this] {
        choose(Form_Vhod->ComboBox1, QStringLiteral("Петрова"));
        type(Form_Vhod->Edit1, QStringLiteral("12"));
        click(Form_Vhod->BitBtn1);
    });
    click(Form_Main->Btn_ScreenSaver);
    ASSERT_EQ(CurrentUserFio, "Петрова Ольга");

    // Her order (whose order it is asks nobody: that setting is off): both
    // dishes by double clicks, two portions of the second typed on the
    // keypad, the change for 1000 worked out.
    whenShown(*Form_NewZakaz, [this] {
        EXPECT_FALSE(Form_NewZakaz->CB_Names.Enabled());
        whenShown(*Form_Zakaz, [this] {
            whenShown(*Form_Vibor, [this] {
                ASSERT_TRUE(qttest::waitFor([] { return Form_Vibor->QStr.Active() && Form_Vibor->QStr.RecordCount() == 2; }));
                clickRow(Form_Vibor->Grid_Str, QStringLiteral("Борщ"), true);
                clickRow(Form_Vibor->Grid_Str, QStringLiteral("Солянка"), true);
                click(Form_Vibor->Btn_Two);
                click(Form_Vibor->Btn_OKS);
                click(Form_Vibor->BtnExit);
            });
            click(Form_Zakaz->Btn_Add);
            EXPECT_EQ(program_->db.rows("SELECT NAME_BLUDO, KOLVO FROM ZAKAZ_STR ORDER BY KOD"),
                      (test::Rows{{"Борщ", "1"}, {"Солянка", "2"}}));
            EXPECT_EQ(Form_Zakaz->L_Itog.Caption(), "605,00");

            whenShown(*Form_Sdacha, [this] {
                for (ui::Control* key : std::initializer_list<ui::Control*>{&Form_Sdacha->Btn_One, &Form_Sdacha->Btn_Zero,
                                                                            &Form_Sdacha->Btn_Zero, &Form_Sdacha->Btn_Zero})
                    click(*key);
                EXPECT_EQ(Form_Sdacha->Panel1.Caption(), "1000");
                EXPECT_EQ(Form_Sdacha->Panel2.Caption(), "395,00");
                click(Form_Sdacha->Btn_Exit);
            });
            click(Form_Zakaz->Btn_Sdacha);
            EXPECT_FALSE(Form_Sdacha->Visible());

            // Closed, with its receipt on the register.
            std::string question;
            answerBox(QStringLiteral("OK"), &question);
            click(Form_Zakaz->BtnClose);
            EXPECT_EQ(question, "После закрытия заказа корректировки в нём будут недоступны. Продолжить?");
            click(Form_Zakaz->BtnExit);
        });
        click(Form_NewZakaz->BitBtn1);
    });
    click(Form_Main->Btn_NewZak);
    EXPECT_EQ(program_->db.rows("SELECT Z.NUMBER_ZAKAZ, Z.STATUS, P.LOGIN FROM ZAKAZ Z JOIN PERSON P ON P.KOD = "
                                "Z.KOD_PERSON WHERE Z.NUMBER_ZAKAZ > 0"),
              (test::Rows{{"1", "3", "Петрова"}}));
    EXPECT_EQ(test::ClosedReceipts(journalPath()), 1);
    const std::string receipt = Journal();
    for (const char* line : {"ЧЕК 1 ПРОДАЖА", "ПОЗИЦИЯ \"Борщ\" 185.00 x 1.000 = 185.00",
                             "ПОЗИЦИЯ \"Солянка\" 210.00 x 2.000 = 420.00", "ИТОГ 605.00", "ЧЕК 1 ЗАКРЫТ"})
        EXPECT_NE(receipt.find(line), std::string::npos) << line << " not in\n" << receipt;

    // The administrator back for the X report and the shift's close with
    // the Z report.
    whenShown(*Form_Vhod, [this] {
        choose(Form_Vhod->ComboBox1, QStringLiteral("Администратор"));
        click(Form_Vhod->BitBtn1);
    });
    click(Form_Main->Btn_ScreenSaver);
    ASSERT_EQ(CurrentUserFio, "Администратор");
    openSheet(Form_Main->Sheet_Boss);
    click(Form_Main->Btn_X);
    EXPECT_NE(Journal().find("X-ОТЧЁТ СМЕНА 1: ЧЕКОВ 1, ПРОДАЖИ 605.00"), std::string::npos) << Journal();

    std::string confirm, zQuestion;
    answerBox(QStringLiteral("OK"), &confirm, [&, this] { answerBox(QStringLiteral("OK"), &zQuestion); });
    click(Form_Main->BtnCloseS);
    EXPECT_EQ(confirm, "Подтвердите закрытие смены !");
    EXPECT_EQ(zQuestion, "Выдать Z-отчёт (закрытие смены на кассовом аппарате) ???");
    EXPECT_EQ(one("SELECT STATUS FROM SMENA"), "11");
    EXPECT_NE(Journal().find("Z-ОТЧЁТ СМЕНА 1"), std::string::npos) << Journal();
    EXPECT_NE(Journal().find("СМЕНА 1 ЗАКРЫТА"), std::string::npos) << Journal();

    for (const std::string& a : watchdog.answered()) ADD_FAILURE() << "left unanswered: " << a;
}

}  // namespace
