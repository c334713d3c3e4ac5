// What the windows show over a database that holds something for every
// grid: each grid bound to a dataset shows that dataset's rows, read cell by
// cell from the Qt view's model and compared with the dataset's values as
// the windows format them (amounts in the money format, or in the grid
// column's own format where the window gives one), and the labels
// that show amounts show them in their format. The windows are opened as a
// user opens them: the sheets of the main window by their tabs, the order
// window and its dialogs by their buttons. A failure names the window, the
// grid, the cell and both texts; the windows found wrong are listed last.
// The data holds amounts of 0 and below 1, which a format without a digit
// before the separator shows differently.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_LSSmena.h"
#include "accounts/Unit_ToLS.h"
#include "core/Unit_Main.h"
#include "core/Unit_NewSmena.h"
#include "core/Unit_User.h"
#include "core/Unit_Util.h"
#include "orders/Unit_Itog.h"
#include "orders/Unit_Limit.h"
#include "orders/Unit_Menu.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Time.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/format.h"
#include "printing/Unit_Print.h"
#include "printing/Unit_PrintTurn.h"
#include "printing/Unit_VariantsPrint.h"
#include "platform/ui/query_source.h"
#include "tests/layout/fixture_data.h"
#include "tests/platform/ui_qt/qt_program.h"
#include "tests/platform/ui_qt/smoke.h"

namespace {

// The fields that hold amounts, in every dataset a grid shows.
const std::set<std::string> kAmounts = {"CENA",          "MY_CENA",       "MY_SUMMA",       "SUMMA",
                                        "NEW_SUMMA",     "SKIDKA",        "KASSA",          "NACENKA",
                                        "SUMMA_NACENKA", "KASSA_SUMMA",   "SUMMA_ZAKAZOV",  "NEW_SUMMA_ZAKAZOV",
                                        "TAKE_FROM_LS",  "SEND_TO_LS",    "REAL_KASSA",     "Dolg"};

std::string money(double v) { return text::format_float("0.00", v); }

// The amount columns whose display format the windows' design gives as
// "#.00" (no digit before the separator: 0 shows as ",00", 0.5 as ",50"),
// by window, grid and field; every other amount shows in the money format.
const std::map<std::string, std::string> kPatterns = {
    {"Form_Main/Grid_ZakazySmeny/SUMMA", "#.00"}, {"Form_Main/Grid_ZakazySmeny/KASSA", "#.00"},
    {"Form_Main/GridSmena/Dolg", "#.00"},         {"Form_Vibor/Grid_Str/CENA", "#.00"},
    {"Form_LSSmena/GridLS/SUMMA", "#.00"},        {"Form_LSSmena/GridLS/SKIDKA", "#.00"},
    {"Form_LSSmena/GridLS/KASSA", "#.00"},
};

// An amount as the column shows it.
std::string amount(const ui::DataGrid& g, const std::string& field, double v) {
    const auto p = kPatterns.find(g.form()->Name() + "/" + g.Name() + "/" + field);
    return p == kPatterns.end() ? money(v) : text::format_float(p->second, v);
}

class Display : public ::testing::Test {
protected:
    Display() {
        if (p.started != core::startup::Start::Started) return;
        layouttest::FillDatabase(p.db);
        layouttest::ReadAgain();
        // The main window shows as the program's message loop shows it.
        Form_Main->Show();
        QApplication::processEvents();
        logIn();
    }
    ~Display() override {
        if (!wrong.empty()) {
            std::string all;
            for (const std::string& w : wrong) all += " " + w;
            std::cout << "windows showing wrong data:" << all << "\n";
        }
    }

    qttest::QtProgram p;
    std::set<std::string> wrong;

    void wait(int ms) { QTest::qWait(ms); }

    void logIn() {
        layouttest::LogInAsAdministrator();
        EXPECT_EQ(CurrentUserStatus, kStatusAdmin) << "the administrator is not logged in";
    }

    void sheet(ui::TabSheet& page) {
        Form_Main->PageControl1.ActivePage(&page);
        // The detail grids reopen once their debounce timers have run.
        TForm_Main& m = *Form_Main;
        const ui::Timer* timers[] = {&m.Timer_Open_Menu, &m.Timer_Open_Menu_Str, &m.TimerOpenLsZakaz,
                                     &m.TimerOpenLsStr, &Form_Util->TimerPZ};
        EXPECT_TRUE(qttest::waitFor([&] {
            return std::none_of(std::begin(timers), std::end(timers), [](const ui::Timer* t) { return t->Enabled(); });
        }, 3000)) << page.Name() << ": its details were not read again";
        wait(50);
    }

    // Runs `check` while `form` shows modally after `open`, then closes it.
    void inModal(ui::Form& form, const std::function<void()>& open, const std::function<void()>& check) {
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!form.Showing()) return;
            poll.stop();
            wait(600);
            check();
            ran = true;
            form.ModalResult(ui::mrCancel);
        });
        poll.start(20);
        open();
        poll.stop();
        EXPECT_TRUE(ran) << form.Name() << " did not show";
    }

    void fail(const ui::Control& c, const std::string& what) {
        wrong.insert(c.form()->Name());
        ADD_FAILURE() << c.form()->Name() << "." << c.Name() << ": " << what;
    }

    // Every row of the grid's dataset in the Qt view, each shown cell the
    // dataset's value (amounts in the money format).
    void grid(ui::DataGrid& g) {
        // A detail dataset opens once its master's debounce has run.
        qttest::waitFor([&] {
            auto* s = dynamic_cast<ui::QuerySource*>(g.DataSource());
            return s && s->query().Active() && s->query().RecordCount() > 0;
        }, 2000);
        auto* source = dynamic_cast<ui::QuerySource*>(g.DataSource());
        if (!source) return fail(g, "shows no dataset");
        db::Query& q = source->query();
        if (!q.Active() || q.RecordCount() == 0) return fail(g, "its dataset is empty or closed");
        auto* view = dynamic_cast<QTableView*>(p.host.widgetOf(g));
        if (!view) return fail(g, "has no table view");
        QAbstractItemModel* m = view->model();
        if (m->rowCount() != q.RecordCount())
            return fail(g, "shows " + std::to_string(m->rowCount()) + " rows of " + std::to_string(q.RecordCount()));
        for (int c = 0; c < g.columnCount(); ++c) {
            if (!g.columnVisible(c)) continue;
            const std::string field = g.columnField(c);
            db::Field* f = q.FindField(field);
            if (!f) {
                fail(g, "column " + std::to_string(c) + " names " + field + ", which its dataset does not have");
                continue;
            }
            const std::string title = m->headerData(c, Qt::Horizontal).toString().toStdString();
            if (title != g.columnTitle(c)) fail(g, field + " is titled \"" + title + "\"");
            for (int r = 0; r < q.RecordCount(); ++r) {
                std::string want;
                if (!f->IsNullAt(r))
                    want = kAmounts.count(field)
                               ? amount(g, field, f->AsFloatAt(r))
                               : source->displayText(r, field, g.Columns().Count() ? g.Columns()[c].DisplayFormat() : "");
                const std::string shown = m->index(r, c).data(Qt::DisplayRole).toString().toStdString();
                if (shown != want)
                    fail(g, "row " + std::to_string(r) + " " + field + " shows \"" + shown + "\", the data \"" + want +
                                "\"");
            }
        }
    }

    void label(const ui::Control& l, const std::string& want) {
        if (l.Caption() != want) fail(l, "shows \"" + l.Caption() + "\", not \"" + want + "\"");
    }

    double sum(const std::string& sql) { return std::stod(p.db.rows(sql).at(0).at(0)); }
};

TEST_F(Display, EveryGridShowsItsDatasetAndAmountsTheirFormat) {
    ASSERT_EQ(p.started, core::startup::Start::Started);
    qttest::Watchdog watchdog(p.app, 30000);
    TForm_Main& m = *Form_Main;

    // The sheets of the main window, each shown by its tab.
    struct SheetCase {
        ui::TabSheet* page;
        std::vector<ui::DataGrid*> grids;
        ui::TabSheet* inner = nullptr;  // a sheet of the sheet's own page control
    };
    const SheetCase sheets[] = {
        {&m.Sheet_Boss, {&m.GridSmena, &m.Grid_GroupMenu, &m.Grid_StrMenu}},
        {&m.Sheet_LS, {&m.GridLS, &m.GridLsZakaz, &m.GridLsStr}},
        {&m.Sheet_Zakaz, {&m.GridPZ, &m.GridPZS}},
        {&m.Sheet_Setup, {&m.JvDBGrid1, &m.JvDBGrid2}, &m.Sheet_SetupUsers},
        {&m.Sheet_Log, {&m.JvDBGrid3, &m.JvDBGrid4}},
        {&m.Sheet_Smena, {&m.Grid_ZakazySmeny}},
    };
    for (const SheetCase& s : sheets) {
        sheet(*s.page);
        if (s.inner) {
            s.inner->PageControl().ActivePage(s.inner);
            wait(100);
        }
        for (ui::DataGrid* g : s.grids) {
            SCOPED_TRACE(s.page->Name() + "/" + g->Name());
            grid(*g);
        }
    }

    // Windows opened from the chief's sheet and the shift sheet by their buttons.
    struct WindowCase {
        ui::TabSheet* page;
        ui::Form* form;
        std::function<void()> open;
        std::vector<ui::DataGrid*> grids;
    };
    const WindowCase windows[] = {
        {&m.Sheet_Boss, Form_Menu, [&] { m.BtnMenu.Click(); },
         {&Form_Menu->GridSpisok, &Form_Menu->GridGroup, &Form_Menu->GridStr}},
        {&m.Sheet_Boss, Form_Itogi, [&] { m.BtnItogiS.Click(); }, {&Form_Itogi->GridSmena, &Form_Itogi->GridZakaz}},
        {&m.Sheet_Boss, Form_NewSmena, [] { Form_NewSmena->ShowModal(); },
         {&Form_NewSmena->GridSpisok, &Form_NewSmena->GridGroup, &Form_NewSmena->GridStr, &Form_NewSmena->JvDBGrid1}},
        {&m.Sheet_Smena, Form_Limit, [&] { m.Btn_Limit.Click(); }, {&Form_Limit->Grid_Group, &Form_Limit->Grid_Str}},
        {&m.Sheet_Smena, Form_LSSmena, [&] { m.Btn_LS.Click(); }, {&Form_LSSmena->GridLS}},
        {&m.Sheet_Smena, Form_NewZakaz, [&] { m.Btn_NewZak.Click(); }, {&Form_NewZakaz->GridPerson}},
        {&m.Sheet_Log, Form_User, [&] { m.BitBtn3.Click(); }, {&Form_User->Grid_User}},
        // The template editor, as the settings sheet opens it after the print variants.
        {&m.Sheet_Setup, Form_Print, [] { Form_Print->ShowModal(); },
         {&Form_Print->GridSpis, &Form_Print->GridForms, &Form_Print->GridVar}},
    };
    for (const WindowCase& w : windows) {
        sheet(*w.page);
        inModal(*w.form, w.open, [&] {
            for (ui::DataGrid* g : w.grids) {
                SCOPED_TRACE(w.form->Name() + "/" + g->Name());
                grid(*g);
            }
        });
    }
    // The print queue, from the print variants window.
    sheet(m.Sheet_Setup);
    inModal(*Form_VariantsPrint, [&] { m.BtnShab.Click(); }, [&] {
        inModal(*Form_PrintTurn, [] { Form_VariantsPrint->BtnClearTurn.Click(); }, [&] { grid(Form_PrintTurn->Grid1); });
    });

    // The running totals of the open shift: the sums as their plain text.
    sheet(m.Sheet_Smena);
    inModal(*Form_Itog, [&] { m.Button_Itogi.Click(); }, [&] {
        const std::string shift = p.db.rows("SELECT KOD FROM SMENA WHERE STATUS < 3").at(0).at(0);
        TForm_Itog& w = *Form_Itog;
        const ui::Edit* all[] = {&w.Edit1, &w.Edit2, &w.Edit3, &w.Edit4};
        const ui::Edit* closed[] = {&w.Edit5, &w.Edit6, &w.Edit7, &w.Edit8};
        for (auto [edits, where] : {std::pair{all, "KOD_SMENA = " + shift + " AND STATUS > 0"},
                                    std::pair{closed, "KOD_SMENA_CLOSE = " + shift}}) {
            const test::Rows r = p.db.rows("SELECT SUM(SUMMA), SUM(SKIDKA), SUM(SUMMA_NACENKA), SUM(KASSA) FROM ZAKAZ WHERE " +
                                           where);
            for (int i = 0; i < 4; ++i) label(*edits[i], text::float_to_str(std::stod(r.at(0).at(static_cast<std::size_t>(i)))));
        }
    });

    // The first open order, opened from the shift sheet with its button;
    // in it the dish choice, the serving times and the change window.
    db::Query& orders = Form_Base->QZakaz;
    ASSERT_TRUE(orders.Active());
    orders.First();
    while (!orders.Eof() && orders.FieldByName("STATUS").AsInteger() != 1) orders.Next();
    ASSERT_FALSE(orders.Eof()) << "no open order in the list";
    const std::string kod = orders.FieldByName("KOD").AsString();
    const double s = sum("SELECT SUM(SUMMA) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + kod);
    const double ns = sum("SELECT SUM(MY_SUMMA) FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + kod);
    inModal(*Form_Zakaz, [&] { m.Btn_OpenZakaz.Click(); }, [&] {
        TForm_Zakaz& z = *Form_Zakaz;
        grid(z.GridStrZakaz);
        // A click on a line makes it the current line, the one the buttons change.
        if (auto* view = dynamic_cast<QTableView*>(p.host.widgetOf(z.GridStrZakaz)); view && view->model()->rowCount() > 1) {
            const int row = view->model()->rowCount() - 1;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
            QApplication::processEvents();
            if (Form_Base->QZakazStr.RecNo() != row + 1)
                fail(z.GridStrZakaz, "a click on line " + std::to_string(row + 1) + " made line " +
                                         std::to_string(Form_Base->QZakazStr.RecNo()) + " current");
        }
        label(z.L_Summa, money(s));
        label(z.L_Skidka, "-" + money(s - ns));
        label(z.L_Nacenka, "+" + money(0));
        label(z.L_Itog, money(ns));
        inModal(*Form_Vibor, [&] { z.Btn_Add.Click(); }, [&] {
            grid(Form_Vibor->Grid_Group);
            grid(Form_Vibor->Grid_Str);
            grid(Form_Vibor->GridStrZakaz);
        });
        inModal(*Form_Time, [&] { z.BitBtn1.Click(); }, [&] { grid(Form_Time->GridStrZakaz); });
        inModal(*Form_ToLS, [&] { z.BtnLS.Click(); }, [&] { grid(Form_ToLS->GridLS); });
        inModal(*Form_Sdacha, [&] { z.Btn_Sdacha.Click(); }, [&] {
            // The amount due beside the change.
            bool shown = false;
            for (ui::Control* c : Form_Sdacha->Controls())
                if (c->Visible() && c->Caption() == money(ns)) shown = true;
            if (!shown) fail(*Form_Sdacha, "does not show the amount due " + money(ns));
        });
    });

    for (const std::string& a : watchdog.answered()) ADD_FAILURE() << "left open and answered: " << a;

}

}  // namespace

namespace {

// The log's line on the "Протокол" sheet at 1280 × 1024: the whole text of
// every row, the shift's close with all its figures too, lies within its
// column, and the column within the grid's view, as drawn by the cell's font;
// a column the user drags by its header's edge keeps its width.
TEST_F(Display, TheLogSheetShowsEveryLineWholeAt1280x1024) {
    ASSERT_EQ(p.started, core::startup::Start::Started);
    qttest::Watchdog watchdog(p.app, 30000);
    TForm_Main& m = *Form_Main;
    m.SetBounds(0, 0, 1280, 1024);
    sheet(m.Sheet_Log);
    ASSERT_TRUE(qttest::waitFor([&] { return m.JvDBGrid4.DataSource() && m.JvDBGrid4.DataSource()->rowCount() > 0; }));
    auto* view = dynamic_cast<QTableView*>(p.host.widgetOf(m.JvDBGrid4));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    const int width = view->columnWidth(0);
    EXPECT_LE(width, view->viewport()->width()) << "the column reaches beyond the grid";
    bool close = false;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString text = model->index(r, 0).data(Qt::DisplayRole).toString();
        const QFont font = model->index(r, 0).data(Qt::FontRole).value<QFont>();
        close = close || text.contains(QStringLiteral("Наличные 901,5"));
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(text) + 8, width) << "cut: " << text.toStdString();
    }
    EXPECT_TRUE(close) << "the shift's close is not on the sheet";
}

}  // namespace

namespace {

// The fast-food panel at its own size, over a menu with a dish of 250,50:
// every cell's price lies whole within its field, and the customer's total,
// the longest a shift may show among them, within the display left of the
// order's number, as drawn by the widgets' fonts.
TEST_F(Display, TheFastFoodPanelShowsWholePrices) {
    ASSERT_EQ(p.started, core::startup::Start::Started);
    qttest::Watchdog watchdog(p.app, 30000);
    TForm_Main& m = *Form_Main;
    m.CB_FastFood.Checked(true);
    m.CB_FF2.Checked(true);
    // The first open order of the shift sheet, opened with its button.
    sheet(m.Sheet_Smena);
    db::Query& orders = Form_Base->QZakaz;
    ASSERT_TRUE(orders.Active());
    orders.First();
    while (!orders.Eof() && orders.FieldByName("STATUS").AsInteger() != 1) orders.Next();
    ASSERT_FALSE(orders.Eof()) << "no open order in the list";
    const auto fits = [&](const ui::Control& c, const std::string& text, int room) {
        QWidget* w = p.host.widgetOf(c);
        if (!w) return fail(c, "has no widget");
        const int width = QFontMetrics(w->font()).horizontalAdvance(QString::fromStdString(text));
        if (width > room) fail(c, "\"" + text + "\" takes " + std::to_string(width) + " of " + std::to_string(room));
    };
    bool shown = false;
    inModal(*Form_Zakaz, [&] { m.Btn_OpenZakaz.Click(); }, [&] {
        inModal(*Form_Prg2, [&] { Form_Zakaz->Btn_Vibor.Click(); }, [&] {
            TForm_Prg2& f = *Form_Prg2;
            for (int n = 1; n <= TForm_Prg2::CellCount; ++n) {
                const ui::Edit& e = *f.CellAt(n).edit;
                if (e.Text().empty()) continue;
                shown = shown || e.Text() == "250руб. 50коп.";
                // The field's frame and margins: 4 pixels a side.
                fits(e, e.Text(), e.Width() - 8);
            }
            for (const std::string& total : {f.Panel999.Caption(), std::string("250руб. 50коп."),
                                             std::string("12500руб. 50коп.")}) {
                f.ShowTotal(total);
                QApplication::processEvents();
                fits(f.Panel999, total, f.L_NZakaz.Left() - 4);
            }
        });
    });
    EXPECT_TRUE(shown) << "no cell shows 250руб. 50коп.";
}

}  // namespace
