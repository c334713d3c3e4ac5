// The gallery: every window of the program shown in turn on the display Qt
// opens (scripts/gallery runs it on a virtual one), each written as a PNG,
// with an index page. The database holds the display test's data (a menu,
// shifts, orders with lines, accounts, a pre-order, print jobs, the log),
// and the administrator is logged in, so the windows show data.
//
//   vorlanto-gallery OUT_DIR

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Startup.h"
#include "accounts/Unit_FindLS.h"
#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_LSSmena.h"
#include "accounts/Unit_SelectLS.h"
#include "accounts/Unit_StatisticB.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Vhod.h"
#include "orders/Unit_FindBludo.h"
#include "orders/Unit_Group.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Sdacha.h"
#include "printing/Bill_Print.h"
#include "printing/Unit_SelectSab.h"
#include "printing/Unit_VariantsPrint.h"
#include "orders/OrderData.h"
#include "orders/Unit_ReceiptMark.h"
#include "orders/Unit_Time.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/ui_qt/convert.h"
#include "platform/ui_qt/qt_host.h"
#include "tests/layout/fixture_data.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/platform/ui_qt/smoke.h"
#include "tests/support/firebird_env.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

QString esc(QString s) { return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;"); }

// The dish search as the quick panel's set-up opens it: all dishes of the
// shift's menu, the search text empty.
void OpenDishSearch() {
    TForm_FindBludo& find = *Form_FindBludo;
    find.E_Context.Text("");
    find.TimerOpenStrTimer(find);
    find.ShowModal();
}

// The program's own way to a window it shows modally: `open` does what the
// user's click does (the window's opener fills it and shows it); once the
// window shows, `shown` runs (its picture, or the click to the next window)
// and the window is cancelled. A message box on the way is answered; a
// window that never shows is given up after a while. False then.
bool WhenShown(ui::Application& app, ui::Form& target, const std::function<void()>& open,
               const std::function<void()>& shown, std::vector<std::string>& answered) {
    bool done = false;
    QElapsedTimer since;
    since.start();
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (target.Visible() && target.modal()) {
            watch.stop();
            done = true;
            shown();
            target.ModalResult(ui::mrCancel);
        } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answered.push_back("message box \"" + box->text().toStdString() + "\" on the way to " + target.Name());
            box->close();
        } else if (since.elapsed() > 10000) {
            watch.stop();
            for (ui::Form* f : app.modalForms()) f->ModalResult(ui::mrCancel);
        }
    });
    watch.start();
    open();
    watch.stop();
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vorlanto-gallery OUT_DIR\n");
        return 2;
    }
    test::UseTestFirebirdLockDir();
    const QString out = QString::fromLocal8Bit(argv[1]);
    QApplication qapp(argc, argv);
    QDir().mkpath(out);

    test::TempDatabase db;
    test::ProgramHome home;
    home.WriteNetFile(db.path());
    uiqt::QtHost host(argc, argv);
    ui::Application app(host);
    // Answers what the start-up and the windows shown below ask; paused
    // while a window is opened by its opener (it would cancel it).
    std::optional<qttest::Watchdog> watchdog(std::in_place, app, 1500);
    if (core::startup::StartProgram(app) != core::startup::Start::Started) {
        std::fprintf(stderr, "gallery: the program did not start\n");
        return 1;
    }
    layouttest::FillDatabase(db);
    // What only the gallery shows: an order whose receipt another workstation
    // began and never finished, and a receipt job a print server took and
    // never finished (the display and day tests write to these orders).
    const std::string markedOrder =
        db.rows("SELECT MAX(KOD) FROM ZAKAZ WHERE STATUS = 1 AND NUMBER_ZAKAZ > 0 AND KASSA > 0").at(0).at(0);
    const std::string waiter = db.rows("SELECT MAX(KOD) FROM PERSON").at(0).at(0);
    db.exec("INSERT INTO RECEIPT_MARK (KOD_ZAKAZ, WORKSTATION_ID, WORKSTATION_NAME, KOD_PERSON, START_TIME) VALUES (" +
            markedOrder + ", 'machine-kassa-2 /opt/vorlanto/', 'kassa-2 /opt/vorlanto/', " + waiter +
            ", TIMESTAMP '2026-12-19 13:42:10')");
    db.exec("INSERT INTO ACTIONS_TAKEN (KOD, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON, PRINT_SERVER, TRIES, SERVER_NAME,"
            " TAKEN_TIME) VALUES (GEN_ID(MY_GEN, 1), 20, " + markedOrder + ", " + waiter +
            ", 'machine-bar /opt/vorlanto/', 1, 'bar /opt/vorlanto/', TIMESTAMP '2026-12-19 13:40:02')");
    // Two bill templates to choose from (the lists of bills with and without
    // a discount).
    for (const char* list : {"2", "3"})
        for (const auto& [name, preset] : {std::pair{"Счёт", "1"}, {"Счёт с логотипом", "0"}})
            db.exec(std::string("INSERT INTO PRINT_FORMS (OBRAZ, KOD_SPISKA, NAME_SHABLON, HEAD_YX, TAIL_YX, START_LINE,"
                                " END_LINE, SETKA, DEFAUL, ZOOM, UNICNAME) VALUES (0, ") +
                    list + ", '" + name + "', 'A1', 'A12', '5', '6', 0, " + preset + ", 100, 1)");
    // A workstation that asks whose order it is, from the fixture's names.
    db.exec("UPDATE MY_PARAM SET INTEGER_PARAM = 1 WHERE NAME_PARAM = 'NAME_CLIENT'");
    layouttest::ReadAgain();
    // The settings the fixture wrote (the table names among them), loaded
    // as the program's start loads them.
    {
        TForm_Base& b = *Form_Base;
        b.QRead1.Close();
        b.QRead1.SQL = {core::settings::kSettingsSql};
        b.QRead1.Open();
        b.QRead1.First();
        const bool ready = DataReady;
        DataReady = false;
        core::settings::ResetSettingsToDefaults();
        core::settings::LoadSettings(b.QRead1, &b.QSmena);
        DataReady = ready;
        b.QRead1.Close();
    }
    QApplication::processEvents();

    layouttest::LogInAsAdministrator();

    struct Shot {
        QString file, title, window;
    };
    std::vector<Shot> shots;
    auto grab = [&](ui::Form& f, const QString& name, const QString& title) {
        QApplication::processEvents();
        QTest::qWait(150);
        QWidget* w = host.widgetOf(f);
        if (!w) return;
        QString file = name + QStringLiteral(".png");
        w->grab().toImage().save(out + QLatin1Char('/') + file);
        shots.push_back({file, title, uiqt::qs(f.Name())});
    };

    // The list of a drop-down box opened over its window, as the user's click
    // on its arrow opens it: the screen where both lie (the list is a window
    // of its own, which no picture of the window holds).
    auto grabOpenList = [&](ui::Form& f, ui::ComboBox& box, const QString& title) {
        auto* combo = qobject_cast<QComboBox*>(host.widgetOf(box));
        QWidget* window = host.widgetOf(f);
        if (!combo || !window) return;
        combo->showPopup();
        QTest::qWait(300);
        QWidget* list = combo->view() ? combo->view()->window() : nullptr;
        if (!list || !list->isVisible()) {
            std::fprintf(stderr, "gallery: the list of %s.%s (%d items) did not stay open\n", f.Name().c_str(),
                         box.Name().c_str(), combo->count());
            return;
        }
        const QRect area = window->frameGeometry().united(list->frameGeometry());
        const QString file = uiqt::qs(f.Name()) + QStringLiteral("-list.png");
        QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .save(out + QLatin1Char('/') + file);
        shots.push_back({file, title, uiqt::qs(f.Name())});
        combo->hidePopup();
        QApplication::processEvents();
    };

    // The order windows show the first open order, as its opener loads it.
    const std::int64_t firstOrder = std::stoll(
        db.rows("SELECT MIN(KOD) FROM ZAKAZ WHERE STATUS = 1 AND NUMBER_ZAKAZ > 0").at(0).at(0));
    std::vector<std::string> answeredOnTheWay;
    // The order window opened on that order from the shift's list, as the
    // windows it opens find it; `then` runs while it shows.
    auto withOrder = [&](const std::function<void()>& then) {
        WhenShown(app, *Form_Zakaz, [&] {
            Form_Base->QZakaz.Locate("KOD", db::Value(firstOrder));
            Form_Main->Btn_OpenZakaz.Click();
        }, then, answeredOnTheWay);
    };
    // Windows that their openers fill before they show them: opened as the
    // user's click does, each picture taken once its window shows.
    const std::map<ui::Form*, std::function<void(const std::function<void()>&)>> openers = {
        {Form_Vibor, [&](auto grabIt) {
             withOrder([&] { WhenShown(app, *Form_Vibor, [] { Form_Zakaz->Btn_Add.Click(); }, grabIt, answeredOnTheWay); });
         }},
        {Form_Sdacha, [&](auto grabIt) {
             withOrder([&] { WhenShown(app, *Form_Sdacha, [] { Form_Zakaz->Btn_Sdacha.Click(); }, grabIt, answeredOnTheWay); });
         }},
        {Form_NewZakaz, [&](auto grabIt) {
             WhenShown(app, *Form_NewZakaz, [] { Form_Main->Btn_NewZak.Click(); }, grabIt, answeredOnTheWay);
         }},
        {Form_LSSmena, [&](auto grabIt) {
             WhenShown(app, *Form_LSSmena, [] { Form_Main->Btn_LS.Click(); }, grabIt, answeredOnTheWay);
         }},
        {Form_Prg2, [&](auto grabIt) {
             // The fast-food order screen of a workstation set to it.
             const bool fastFood = Form_Main->CB_FastFood.Checked(), touch = Form_Main->CB_FF2.Checked();
             Form_Main->CB_FastFood.Checked(true);
             Form_Main->CB_FF2.Checked(true);
             withOrder([&] { WhenShown(app, *Form_Prg2, [] { Form_Zakaz->Btn_Vibor.Click(); }, grabIt, answeredOnTheWay); });
             Form_Main->CB_FF2.Checked(touch);
             Form_Main->CB_FastFood.Checked(fastFood);
         }},
        {Form_FindBludo, [&](auto grabIt) {
             WhenShown(app, *Form_FindBludo, [] { OpenDishSearch(); }, grabIt, answeredOnTheWay);
         }},
        {Form_Group, [&](auto grabIt) {
             // Group filling, offered once the panel was cleared.
             const bool cleared = Form_Prg->Cleared;
             Form_Prg->Cleared = true;
             WhenShown(app, *Form_FindBludo, [] { OpenDishSearch(); }, [&] {
                 WhenShown(app, *Form_Group, [] { Form_FindBludo->Btn_Group.Click(); }, grabIt, answeredOnTheWay);
             }, answeredOnTheWay);
             Form_Prg->Cleared = cleared;
         }},
        {Form_StatisticB, [&](auto grabIt) {
             WhenShown(app, *Form_StatisticB, [] {
                 Form_ItogiPrint->RadioGroup2.ItemIndex(2);
                 Form_ItogiPrint->BtnOK.Click();
             }, grabIt, answeredOnTheWay);
         }},
        {Form_SelectLS, [&](auto grabIt) {
             const bool byAccount = Form_ItogiPrint->CB_LS.Checked();
             Form_ItogiPrint->CB_LS.Checked(true);
             WhenShown(app, *Form_SelectLS, [] {
                 Form_ItogiPrint->RadioGroup2.ItemIndex(0);
                 Form_ItogiPrint->BtnOK.Click();
             }, grabIt, answeredOnTheWay);
             Form_ItogiPrint->CB_LS.Checked(byAccount);
         }},
        {Form_SelectSab, [&](auto grabIt) {
             // The bill of the order, its template chosen at each print.
             const bool choose = Form_VariantsPrint->CB_SelectSab.Checked();
             Form_VariantsPrint->CB_SelectSab.Checked(true);
             Form_Base->QZakaz.Locate("KOD", db::Value(firstOrder));
             WhenShown(app, *Form_SelectSab, [] { printing::bills::PrintZakazShablon(Form_Base->QZakaz); }, grabIt, answeredOnTheWay);
             Form_VariantsPrint->CB_SelectSab.Checked(choose);
         }},
        {Form_Vhod, [&](auto grabIt) {
             // The login again, its list of logins read afresh (cancelled,
             // the administrator stays logged in).
             WhenShown(app, *Form_Vhod, [] { Form_Main->Btn_Vhod.Click(); }, grabIt, answeredOnTheWay);
         }},
        {Form_FindLS, [&](auto grabIt) {
             WhenShown(app, *Form_FindLS, [] { Form_Main->Btn_FindLS.Click(); }, grabIt, answeredOnTheWay);
         }},
    };
    std::vector<ui::Form*> forms = app.Forms();
    for (ui::Form* f : forms) {
        if (f->modal()) continue;
        if (const auto it = openers.find(f); it != openers.end()) {
            bool taken = false;
            for (const std::string& a : watchdog->answered()) answeredOnTheWay.push_back(a);
            watchdog.reset();
            it->second([&] {
                // What the window fills a moment after it shows (the dishes of
                // the statistics follow the group a quarter second later).
                QTest::qWait(400);
                grab(*f, uiqt::qs(f->Name()), uiqt::qs(f->Caption()));
                if (f == Form_NewZakaz)
                    grabOpenList(*f, Form_NewZakaz->CB_Names, uiqt::qs(f->Caption() + " / список \"Чей заказ\""));
                if (f == Form_Vhod) grabOpenList(*f, Form_Vhod->ComboBox1, uiqt::qs(f->Caption() + " / список \"Логин\""));
                taken = true;
            });
            watchdog.emplace(app, 1500);
            if (taken) continue;
            std::fprintf(stderr, "gallery: %s did not show by its opener; shown as it is\n", f->Name().c_str());
        }
        if (f == Form_Zakaz || f == Form_Vibor || f == Form_Time) orders::LoadOneOrder(firstOrder);
        if (f == Form_ReceiptMark) Form_ReceiptMark->Load(std::stoll(markedOrder));
        const bool wasVisible = f->Visible();
        if (!wasVisible) f->Show();
        QApplication::processEvents();
        if (f == Form_Main) {
            ui::TabSheet* first = f->Name() == "Form_Main" ? Form_Main->PageControl1.ActivePage() : nullptr;
            for (int i = 0; i < Form_Main->PageControl1.PageCount(); ++i) {
                ui::TabSheet& page = Form_Main->PageControl1.Pages(i);
                Form_Main->PageControl1.ActivePage(&page);
                grab(*f, uiqt::qs(f->Name() + "-" + page.Name()), uiqt::qs(f->Caption() + " / " + page.Caption()));
            }
            if (first) Form_Main->PageControl1.ActivePage(first);
        } else {
            grab(*f, uiqt::qs(f->Name()), uiqt::qs(f->Caption()));
        }
        if (!wasVisible && f->Visible()) f->Hide();
        QApplication::processEvents();
    }

    QFile index(out + QStringLiteral("/index.html"));
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    QTextStream html(&index);
    html << "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\"><title>Окна программы</title>\n"
            "<style>body{font-family:sans-serif;background:#ddd}figure{display:inline-block;vertical-align:top;"
            "margin:8px;background:#fff;padding:6px}img{border:1px solid #888;max-width:1024px}</style></head><body>\n"
         << "<h1>Окна программы (" << shots.size() << ")</h1>\n";
    for (const Shot& s : shots)
        html << "<figure><img src=\"" << s.file << "\" alt=\"" << esc(s.window) << "\"><figcaption><b>" << esc(s.window)
             << "</b> " << esc(s.title) << "</figcaption></figure>\n";
    html << "</body></html>\n";
    for (const std::string& a : watchdog->answered()) std::printf("answered: %s\n", a.c_str());
    for (const std::string& a : answeredOnTheWay) std::printf("answered: %s\n", a.c_str());
    std::printf("%zu pictures in %s\n", shots.size(), argv[1]);
    return 0;
}
