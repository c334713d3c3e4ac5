#pragma once
// The whole program on the Qt host offscreen with an open shift of two
// dishes and the administrator logged in, and the means to work its windows
// as a user does: clicks at the controls' places, keys, and steps run inside
// modal windows' own loops.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTableView>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "tests/platform/ui_qt/qt_program.h"

namespace qttest {

class OrderWindowQt : public ::testing::Test {
protected:
    qttest::QtProgram program;
    test::TempDatabase& db = program.db;
    uiqt::QtHost* host = &program.host;
    std::int64_t admin = 0, shift = 0;

    void SetUp() override {
        ASSERT_EQ(program.started, core::startup::Start::Started);
        ASSERT_TRUE(DataReady);
        admin = std::stoll(one("SELECT KOD FROM PERSON WHERE LOGIN = 'Администратор'"));
        db.exec("INSERT INTO SPISOK_MENU (KOD, KOD_MENU, NAME_MENU, DATE_MENU, STATUS) VALUES (GEN_ID(MY_GEN, 1), 77,"
                " 'Обед', CURRENT_DATE, 1)");
        const std::string menu = one("SELECT MAX(KOD) FROM SPISOK_MENU");
        db.exec("INSERT INTO MENU_GROUP (KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, KOD_PARTNER_MEROV_PROGRAM, STATUS)"
                " VALUES (" + menu + ", 'Горячее', 1, 0, '1')");
        const std::string group = one("SELECT MAX(KOD) FROM MENU_GROUP");
        for (const char* dish : {"'Борщ', 120", "'Чай', 30"})
            db.exec("INSERT INTO MENU_STR (KOD, KOD_MENU_GROUP, KOD_MENU, NAME, CENA, MAX_PERCENT, LIMIT, STATUS,"
                    " SECTION, MY_TIME) VALUES (GEN_ID(MY_GEN, 1), " + group + ", " + menu + ", " + dish +
                    ", 0, NULL, '1', 1, 15)");
        db.exec("INSERT INTO SMENA (KOD, STATUS, DATE_OPEN, TIME_OPEN, KOD_PERSON, KOD_MENU, KOD_MENU_MEROV,"
                " KOLVO_ZAKAZOV, SUMMA_ZAKAZOV, NEW_SUMMA_ZAKAZOV, TAKE_FROM_LS, SEND_TO_LS, NUMBER_ZAKAZ) VALUES"
                " (GEN_ID(MY_GEN, 1), 1, CURRENT_DATE, '09:00:00', " + std::to_string(admin) + ", " + menu +
                ", 0, 0, 0, 0, 0, 0, 0)");
        shift = std::stoll(one("SELECT MAX(KOD) FROM SMENA"));

        CurrentUserKod = admin;
        CurrentUserStatus = kStatusAdmin;
        CurrentUserFio = "Администратор";
        // What a login of the administrator shows.
        Form_Main->ShowSheets(Form_Main->SheetsOfStatus(kStatusAdmin), Form_Main->Sheet_Hello);
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
        Form_Main->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(widget(*Form_Main), 5000));
    }
    std::string one(const std::string& sql) {
        test::Rows r = db.rows(sql);
        return r.empty() || r[0].empty() ? std::string() : r[0][0];
    }
    double number(const std::string& sql) {
        const std::string v = one(sql);
        return v.empty() || v == test::kNull ? -1 : std::stod(v);
    }
    std::string order() { return one("SELECT KOD FROM ZAKAZ WHERE KOD_SMENA = " + std::to_string(shift) + " AND NUMBER_ZAKAZ = 1"); }

    QWidget* widget(const ui::Control& c) { return host->widgetOf(c); }

    // The window a user sees, for a look at it: written only when
    // VORLANTO_SHOTS names a folder.
    void shot(const ui::Form& f, const char* name) {
        const char* dir = std::getenv("VORLANTO_SHOTS");
        if (dir && widget(f)) widget(f)->grab().save(QString(dir) + "/" + name + ".png");
    }

    // A press and release at `at` (the centre when null) of the control's
    // widget, delivered through its window as the mouse would: a sibling
    // lying over the control would take the click instead, so the click
    // first checks that nothing does.
    void clickAt(QWidget* w, QPoint at = {}, const std::string& name = "") {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << name;
        QWidget* top = w->window();
        const QPoint p = w->mapTo(top, at.isNull() ? w->rect().center() : at);
        QWidget* hit = top->childAt(p);
        ASSERT_TRUE(hit == w || w->isAncestorOf(hit)) << "something lies over " << name;
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, p);
    }
    void click(const ui::Control& c) { clickAt(widget(c), {}, c.Name()); }
    void key(const ui::Form& f, Qt::Key k) { QTest::keyClick(widget(f)->windowHandle(), k); }

    // Runs `step` once `ready` holds, from whichever event loop runs then
    // (a modal window's own loop included); polling, never spinning a loop
    // of its own, so the loops of nested windows end in their order. When
    // it does not hold within 10 s the test fails, and `giveUp` runs.
    static void when(std::function<bool()> ready, std::function<void()> step, const std::string& what,
                     std::function<void()> giveUp = {}) {
        auto* t = new QTimer;
        auto left = std::make_shared<int>(500);  // 10 s
        QObject::connect(t, &QTimer::timeout, [t, left, ready, step, what, giveUp] {
            const bool now = ready();
            if (!now && --*left > 0) return;
            // Stopped before the step: a step that waits in a loop of its
            // own would otherwise be run again from there.
            t->stop();
            t->deleteLater();
            if (now) {
                step();
            } else {
                ADD_FAILURE() << what << " did not come up";
                if (giveUp) giveUp();
            }
        });
        t->start(20);
    }

    // The modal `dialog` is before the user: shown and active.
    virtual bool upFront(ui::Form& dialog) {
        return dialog.modal() && widget(dialog) && widget(dialog)->isActiveWindow();
    }

    // `dialog` is about to open modally; `inside` runs in its loop and is
    // to close it. A dialog left open, or one that never came before the
    // user, is aborted, so a broken step fails instead of hanging.
    void whenModal(ui::Form& dialog, std::function<void()> inside) {
        auto abort = [&dialog] {
            if (dialog.modal() && dialog.ModalResult() == ui::mrNone) dialog.ModalResult(ui::mrAbort);
        };
        when([this, &dialog] { return upFront(dialog); },
             [&dialog, inside, abort] {
                 inside();
                 if (dialog.modal() && dialog.ModalResult() == ui::mrNone) ADD_FAILURE() << dialog.Name() << " was left open";
                 abort();
             },
             dialog.Name(), abort);
    }
    // Clicks `opener`, which opens `dialog`: returns once it closed.
    void openModal(const ui::Control& opener, ui::Form& dialog, std::function<void()> inside) {
        bool reached = false;
        whenModal(dialog, [&reached, inside] {
            reached = true;
            inside();
        });
        click(opener);
        EXPECT_TRUE(reached) << dialog.Name() << " did not come up";
        EXPECT_FALSE(dialog.modal());
    }

    // Answers the next message box with a click on its OK button and
    // keeps its text.
    void answerNextBox(std::string& text) {
        when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
             [&text] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 text = box->text().toStdString();
                 if (QAbstractButton* ok = box->button(QMessageBox::Ok)) QTest::mouseClick(ok, Qt::LeftButton);
             },
             "a message box");
    }
};

}  // namespace qttest
