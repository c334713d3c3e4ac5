#pragma once
// The Qt host offscreen, with one application per test. The shared test
// main sets QT_QPA_PLATFORM=offscreen; one QApplication serves the whole
// test binary, each test gets a fresh host and model application.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "platform/ui/ui.h"
#include "platform/ui_qt/convert.h"
#include "platform/ui_qt/qt_host.h"

namespace qttest {

inline int g_argc = 1;
inline char g_arg0[] = "test_ui_qt";
inline char* g_argv[] = {g_arg0, nullptr};

inline QApplication& qtApplication() {
    // Kept for the whole binary: Qt does not like a second QApplication.
    static QApplication* app = new QApplication(g_argc, g_argv);
    return *app;
}

struct QtTest : ::testing::Test {
    QApplication& qapp = qtApplication();
    uiqt::QtHost host{g_argc, g_argv};
    ui::Application app{host};

    QWidget* widget(const ui::Control& c) {
        QWidget* w = host.widgetOf(c);
        EXPECT_NE(w, nullptr) << "no widget for " << c.Name();
        return w;
    }
    // Shows a form and waits (bounded) until Qt made its window the active one.
    bool showActive(ui::Form& f) {
        f.Show();
        QWidget* w = widget(f);
        return w && QTest::qWaitForWindowActive(w, 5000);
    }
};

// The size of a widget's text as drawn, in pixels (the host sets its fonts
// in pixels: their point size reads -1).
inline int TextPixels(const QWidget* w) { return QFontInfo(w->font()).pixelSize(); }

// Processes events until `done` holds or the time is up; false then.
inline bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A key press and release carrying a text, as a keyboard layout sends
// them (QTest::keyClicks cannot type Cyrillic).
inline void typeText(QWidget* target, const QString& text) {
    for (QChar ch : text) {
        int key = ch.toUpper().unicode();
        if (ch == QLatin1Char(' ')) key = Qt::Key_Space;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &release);
    }
}

// Counts calls of a handler.
struct Counter {
    int n = 0;
    ui::NotifyEvent handler() {
        return [this](ui::Object&) { ++n; };
    }
};

}  // namespace qttest
