#pragma once
// A user's steps through windows that open modally, on the Qt host.
//
// A click that opens a modal window does not return until the window
// closes, and Qt never fires a timer again while its own handler runs: a
// timer that clicked such a button would wait inside the window's loop for
// itself. So the script ticks on a timer of its own and hands each step's
// action to a separate zero timer; the ticks go on inside every nested loop.
// Each step waits until it is ready. One that does not come ready in time
// fails the test, and the script then closes whatever message box, common
// dialog and modal window is left open, innermost first, so a broken test
// ends instead of hanging.
//
//   qttest::Script s(app);
//   s.then("the dialog", [&] { return qttest::shownModal(app, host, "TfmX"); }, [&] { ... });
//   s.run([&] { click the button that opens it });   // returns when every step ran

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui_qt/qt_host.h"

namespace qttest {

// The innermost modal window when it is of class `cls` and shows on the screen.
inline ui::Form* shownModal(ui::Application& app, uiqt::QtHost& host, const std::string& cls) {
    auto forms = app.modalForms();
    if (forms.empty() || forms.back()->className() != cls) return nullptr;
    QWidget* w = host.widgetOf(*forms.back());
    return w && w->isVisible() ? forms.back() : nullptr;
}

// The message box that shows modally, or null.
inline QMessageBox* shownMessageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// Keeps the box's text and presses its OK button.
inline void answerMessageBox(std::vector<std::string>& texts) {
    QMessageBox* box = shownMessageBox();
    if (!box) return;
    texts.push_back(box->text().toStdString());
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
    else box->done(QMessageBox::Cancel);
}

// What a user's mouse does to a control's widget.
inline QWidget* widgetOf(uiqt::QtHost& host, const ui::Control& c) {
    QWidget* w = host.widgetOf(c);
    EXPECT_TRUE(w && w->isVisible()) << c.Name() << " is not on the screen";
    return w && w->isVisible() ? w : nullptr;
}
inline void clickOn(uiqt::QtHost& host, const ui::Control& c) {
    if (QWidget* w = widgetOf(host, c)) QTest::mouseClick(w, Qt::LeftButton);
}
// A click on the mark of a check box or radio button.
inline void clickMark(QWidget* w) {
    if (w) QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
}
inline void clickMark(uiqt::QtHost& host, const ui::Control& c) { clickMark(widgetOf(host, c)); }
// The upper or lower arrow of a spin or up-down control.
inline void clickArrow(uiqt::QtHost& host, const ui::Control& spin, bool down) {
    QWidget* w = widgetOf(host, spin);
    if (!w) return;
    QList<QToolButton*> arrows = w->findChildren<QToolButton*>();
    if (arrows.size() != 2) return ADD_FAILURE() << spin.Name() << " has no two arrows";
    const bool firstLower = arrows[0]->y() > arrows[1]->y();
    QTest::mouseClick(down == firstLower ? arrows[0] : arrows[1], Qt::LeftButton);
}
// The radio button of the group that shows `item`.
inline void chooseRadio(uiqt::QtHost& host, const ui::RadioGroup& group, const std::string& item) {
    QWidget* g = widgetOf(host, group);
    if (!g) return;
    for (QRadioButton* b : g->findChildren<QRadioButton*>())
        if (b->text() == QString::fromStdString(item)) return clickMark(b);
    ADD_FAILURE() << group.Name() << " has no item " << item;
}
// Opens the combo box's list by a click and clicks the item.
inline void chooseItem(uiqt::QtHost& host, const ui::ComboBox& box, const std::string& item) {
    auto* combo = qobject_cast<QComboBox*>(widgetOf(host, box));
    if (!combo) return ADD_FAILURE() << box.Name() << " is no combo box";
    const int i = combo->findText(QString::fromStdString(item));
    if (i < 0) return ADD_FAILURE() << box.Name() << " has no item " << item;
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    if (!view->isVisible()) return ADD_FAILURE() << "the list of " << box.Name() << " did not open";
    const QModelIndex at = view->model()->index(i, 0);
    view->scrollTo(at);
    // The pointer moves onto the item first: the open list takes a release
    // without a move for the end of the click that opened it.
    const QPoint p = view->visualRect(at).center();
    QTest::mouseMove(view->viewport(), p);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}
// Replaces the text of an edit as typed (select all, then the keys; digits
// and Latin letters only: QTest cannot type Cyrillic).
inline void typeInto(uiqt::QtHost& host, const ui::Control& edit, const std::string& text) {
    QWidget* w = widgetOf(host, edit);
    if (!w) return;
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    QTest::keyClicks(w, QString::fromStdString(text));
}

class Script {
public:
    // Each step may wait `stepTicks` ticks of 20 ms before it counts as failed.
    explicit Script(ui::Application& app, int stepTicks = 500) : app_(app), stepTicks_(stepTicks) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    Script& then(std::string what, std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(what), std::move(ready), std::move(act)});
        return *this;
    }
    Script& then(std::string what, std::function<void()> act) {
        return then(std::move(what), [] { return true; }, std::move(act));
    }

    // Starts the steps, runs `opener` (which may open a modal window), and
    // processes events until every step ran or the script gave up.
    void run(const std::function<void()>& opener = {}) {
        timer_.start();
        if (opener) opener();
        while (!done_) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    bool failed() const { return failed_; }

private:
    struct Step {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    void tick() {
        if (posted_) return;
        if (failed_) return closeWhatIsOpen();
        if (next_ == steps_.size()) {
            // Done only when the steps left no window open (the opener would never return).
            if (!shownMessageBox() && app_.modalForms().empty()) return finish();
            if (++waited_ < stepTicks_) return;
            ADD_FAILURE() << "the steps left a modal window open";
            failed_ = true;
            return;
        }
        const Step& s = steps_[next_];
        if (!s.ready()) {
            if (++waited_ < stepTicks_) return;
            ADD_FAILURE() << "step \"" << s.what << "\" did not come ready";
            failed_ = true;
            return;
        }
        waited_ = 0;
        ++next_;
        posted_ = true;
        QTimer::singleShot(0, &timer_, [this, act = s.act] {
            posted_ = false;
            act();
        });
    }
    void closeWhatIsOpen() {
        if (QMessageBox* box = shownMessageBox()) return box->done(QMessageBox::Cancel);
        // A common dialog of the host (font, colour, file): its own loop.
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) return d->reject();
        auto forms = app_.modalForms();
        if (!forms.empty()) return forms.back()->ModalResult(ui::mrCancel);
        finish();
    }
    void finish() {
        timer_.stop();
        done_ = true;
    }

    ui::Application& app_;
    int stepTicks_;
    QTimer timer_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int waited_ = 0;
    bool posted_ = false, failed_ = false, done_ = false;
};

}  // namespace qttest
