#pragma once
// A user's steps through windows that open modally, on the Qt host.
//
// A click that opens a modal window does not return until the window
// closes, and Qt never fires a timer again while its own handler runs: a
// timer that clicked such a button would wait inside the window's loop for
// itself. So the script ticks on a timer of its own and hands each step's
// action to a separate zero timer; the ticks go on inside every nested loop.
// Each step waits until it is ready. One that does not come ready in time
// fails the test, and the script then closes whatever message box and modal
// window is left open, innermost first, so a broken test ends instead of
// hanging.
//
//   qttest::Script s(app);
//   s.then("the dialog", [&] { return qttest::shownModal(app, host, "TfmX"); }, [&] { ... });
//   s.run([&] { click the button that opens it });   // returns when every step ran

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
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
