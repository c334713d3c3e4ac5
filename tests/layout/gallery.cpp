// The gallery: every window of the program shown in turn on the display Qt
// opens (scripts/gallery runs it on a virtual one), each written as a PNG,
// with an index page. The database holds a menu, an open shift and orders,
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

#include <cstdio>
#include <string>
#include <vector>

#include "core/Startup.h"
#include "core/Unit_Main.h"
#include "core/Unit_Vhod.h"
#include "platform/ui_qt/convert.h"
#include "platform/ui_qt/qt_host.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/platform/ui_qt/smoke.h"
#include "tests/support/firebird_env.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

std::string S(long long v) { return std::to_string(v); }

// A menu of two groups, an open shift with orders and their lines.
void fillDatabase(test::TempDatabase& db) {
    auto one = [&](const std::string& sql) { return std::stoll(db.rows(sql).at(0).at(0)); };
    const long long admin = one("SELECT KOD FROM PERSON WHERE LOGIN = 'Администратор'");
    db.exec("INSERT INTO PERSON (FIO, LOGIN, STATUS_PERSON) VALUES ('Иванова Анна', 'Иванова', 1)");
    const long long waiter = one("SELECT MAX(KOD) FROM PERSON");
    db.exec("INSERT INTO SPISOK_MENU (KOD, KOD_MENU, NAME_MENU, DATE_MENU, STATUS) VALUES (GEN_ID(MY_GEN, 1), 0,"
            " 'Обеденное меню', CURRENT_DATE, 1)");
    const long long menu = one("SELECT MAX(KOD) FROM SPISOK_MENU");
    struct Dish {
        const char* group;
        const char* name;
        double price;
    };
    const Dish dishes[] = {{"Супы", "Борщ", 185}, {"Супы", "Солянка", 210}, {"Горячее", "Плов", 260},
                           {"Горячее", "Котлета по-киевски", 320}, {"Напитки", "Морс", 90}, {"Напитки", "Чай", 60}};
    std::vector<long long> dishKeys;
    std::string lastGroup;
    long long group = 0;
    int sort = 0;
    for (const Dish& d : dishes) {
        if (d.group != lastGroup) {
            db.exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, STATUS) VALUES (GEN_ID(MY_GEN, 1), " +
                    S(menu) + ", '" + d.group + "', " + S(++sort) + ", '1')");
            group = one("SELECT MAX(KOD) FROM MENU_GROUP");
            lastGroup = d.group;
        }
        db.exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, NAME, CENA, MAX_PERCENT,"
                " STATUS, SECTION, MY_TIME, MY_ALARM) VALUES (GEN_ID(MY_GEN, 1), " +
                S(menu) + ", " + S(group) + ", 900, '" + d.name + "', " + std::to_string(d.price) + ", 100, '1', 1, 15, 3)");
        dishKeys.push_back(one("SELECT MAX(KOD) FROM MENU_STR"));
    }
    db.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV, KOLVO_ZAKAZOV,"
            " SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES (GEN_ID(MY_GEN, 1), 1,"
            " CURRENT_DATE, '09:00:00', " + S(admin) + ", " + S(menu) + ", 0, 3, 0, 0, 0, 0, 3)");
    const long long shift = one("SELECT MAX(KOD) FROM SMENA");
    for (int n = 1; n <= 3; ++n) {
        db.exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
                " TIME_OPEN, KOD_LS) VALUES (GEN_ID(MY_GEN, 1), " +
                S(shift) + ", " + S(menu) + ", " + S(n == 2 ? admin : waiter) + ", 1, " + S(n) + ", 'Стол " + S(n + 2) +
                "', CURRENT_DATE, '12:0" + S(n) + ":00', 0)");
        const long long order = one("SELECT MAX(KOD) FROM ZAKAZ");
        for (int i = 0; i < 2; ++i) {
            const Dish& d = dishes[(n + i * 2) % 6];
            db.exec("INSERT INTO ZAKAZ_STR (KOD, KOD_ZAKAZ, KOD_BLUDO, NAME_BLUDO, PERCENT, ENABLE_PERCENT, CENA, KOLVO,"
                    " STATUS, SECTION, PRINT_SECTION, NAME_PARTNER) VALUES (GEN_ID(MY_GEN, 1), " +
                    S(order) + ", " + S(dishKeys[(n + i * 2) % 6]) + ", '" + d.name + "', 0, 0, " +
                    std::to_string(d.price) + ", " + S(i + 1) + ", 1, 1, 0, 'Кухня')");
        }
    }
}

QString esc(QString s) { return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;"); }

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
    qttest::Watchdog watchdog(app, 1500);
    if (core::startup::StartProgram(app) != core::startup::Start::Started) {
        std::fprintf(stderr, "gallery: the program did not start\n");
        return 1;
    }
    fillDatabase(db);
    QApplication::processEvents();

    // Logs in as the administrator through the login window.
    QTimer::singleShot(200, [] {
        Form_Vhod->ComboBox1.Text("Администратор");
        Form_Vhod->Edit1.Text("");
        Form_Vhod->BitBtn1.Click();
    });
    Form_Main->Btn_Vhod.Click();
    QApplication::processEvents();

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

    std::vector<ui::Form*> forms = app.Forms();
    for (ui::Form* f : forms) {
        if (f->modal()) continue;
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
    for (const std::string& a : watchdog.answered()) std::printf("answered: %s\n", a.c_str());
    std::printf("%zu pictures in %s\n", shots.size(), argv[1]);
    return 0;
}
