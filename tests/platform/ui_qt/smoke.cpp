/*
 * Compares the model's controls with the Qt widgets made for them, and keeps modal windows from
 * stalling that comparison. showEveryWindow takes the application's forms in turn, lets Qt process
 * events and passes each to expectMatches, which recurses through the child controls. The expected
 * values are worked out from the model alone, with the helpers here bridging the places where Qt
 * reports state differently. Watchdog works beside this on its own timer, which nested event loops
 * keep serving, so it has to exist before the windows are shown.
 */
#include "tests/platform/ui_qt/smoke.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>

#include "platform/ui_qt/convert.h"
#include "platform/ui_qt/widgets.h"

namespace qttest {

namespace {

using uiqt::qs;

// The pair is replaced before the lone carriage return: "A\r\nB" becomes "A\nB", while the reverse
// order would give "A\n\nB".
QString shown(const std::string& caption) {
    return uiqt::withoutAccelerators(caption)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// QWidget::isEnabled() is false under a disabled ancestor, so one disabled parent makes the
// expected value false for its whole subtree.
bool enabledInChain(const ui::Control& c) {
    for (const ui::Control* p = &c; p; p = p->Parent())
        if (!p->Enabled()) return false;
    return true;
}

bool shownInParent(const ui::Control& c) {
    if (auto* s = dynamic_cast<const ui::TabSheet*>(&c)) return s->Visible() && s->PageControl().ActivePage() == s;
    return c.Visible();
}

// The text a widget shows for its control, where the kind has a caption.
void expectCaption(const ui::Control& c, QWidget* w) {
    using K = ui::ControlKind;
    switch (c.controlKind()) {
        case K::Form: EXPECT_EQ(w->windowTitle(), qs(c.Caption())); break;
        case K::Button:
        case K::BitBtn:
        case K::SpeedButton:
        case K::CheckBox:
        case K::RadioButton: EXPECT_EQ(static_cast<QAbstractButton*>(w)->text(), qs(c.Caption())); break;
        case K::Label: EXPECT_EQ(static_cast<QLabel*>(w)->text(), shown(c.Caption())); break;
        case K::Panel: EXPECT_EQ(dynamic_cast<uiqt::PanelWidget*>(w)->text, shown(c.Caption())); break;
        case K::GroupBox:
        case K::RadioGroup: EXPECT_EQ(static_cast<QGroupBox*>(w)->title(), qs(c.Caption())); break;
        case K::Edit: EXPECT_EQ(static_cast<QLineEdit*>(w)->text(), qs(c.Text())); break;
        case K::Memo: EXPECT_EQ(static_cast<QPlainTextEdit*>(w)->toPlainText(), uiqt::toQtLines(c.Text())); break;
        case K::ComboBox: {
            auto* cb = static_cast<QComboBox*>(w);
            EXPECT_EQ(cb->isEditable() ? cb->lineEdit()->text() : cb->currentText(), qs(c.Text()));
            break;
        }
        case K::TabSheet: {
            auto& s = static_cast<const ui::TabSheet&>(c);
            if (!s.TabVisible()) break;
            auto* pages = dynamic_cast<uiqt::PagesWidget*>(w->parentWidget());
            ASSERT_NE(pages, nullptr);
            bool found = false;
            // Matches by caption, not by index, so two sheets with equal captions can both pass on
            // a single tab.
            for (int i = 0; i < pages->tabs->count(); ++i) found = found || pages->tabs->tabText(i) == qs(c.Caption());
            EXPECT_TRUE(found) << "no tab \"" << c.Caption() << "\"";
            break;
        }
        default: break;
    }
}

}  // namespace

void expectMatches(uiqt::QtHost& host, const ui::Control& c) {
    SCOPED_TRACE(c.className() + " " + c.Name());
    QWidget* w = host.widgetOf(c);
    // A fatal failure returns from this call only: the control's children are skipped, its
    // siblings are still checked.
    ASSERT_NE(w, nullptr);
    if (c.controlKind() == ui::ControlKind::Form) {
        EXPECT_EQ(w->size(), QSize(c.Width(), c.Height()));
        EXPECT_EQ(w->pos(), QPoint(c.Left(), c.Top()));
        EXPECT_EQ(w->isVisible(), c.Visible());
    } else {
        EXPECT_EQ(w->geometry(), QRect(c.Left(), c.Top(), c.Width(), c.Height()));
        // isHidden() reflects the widget's own state, whereas isVisible() also needs every
        // ancestor shown; a child of a hidden form can be neither hidden nor visible.
        EXPECT_EQ(!w->isHidden(), shownInParent(c));
        EXPECT_EQ(w->isVisible(), c.Showing());
        EXPECT_EQ(w->parentWidget(), host.widgetOf(*c.Parent()));
    }
    EXPECT_EQ(w->isEnabled(), enabledInChain(c));
    expectCaption(c, w);
    for (const ui::Control* k : c.Controls()) expectMatches(host, *k);
}

void showEveryWindow(uiqt::QtHost& host, ui::Application& app) {
    ASSERT_FALSE(app.Forms().empty());
    // Iterates over a copy, so handlers that run on showing cannot invalidate the loop by changing
    // the list.
    std::vector<ui::Form*> forms = app.Forms();
    for (ui::Form* f : forms) {
        SCOPED_TRACE(f->className());
        bool wasVisible = f->Visible();
        if (!wasVisible) f->Show();
        QApplication::processEvents();
        expectMatches(host, *f);
        if (!wasVisible) {
            f->Hide();
            EXPECT_FALSE(host.widgetOf(*f)->isVisible());
        }
    }
}

Watchdog::Watchdog(ui::Application& app, int ms) : app_(app) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answered_.push_back("message box \"" + box->text().toStdString() + "\"");
            box->close();
        }
        for (ui::Form* f : app_.modalForms()) {
            answered_.push_back("modal window " + f->className());
            f->ModalResult(ui::mrCancel);
        }
    });
    // The timer repeats: with 3000 ms, a box opened at 1000 ms is answered at about 3000 ms, and a
    // form still modal at the next tick is recorded again.
    timer_.start(ms);
}

}  // namespace qttest
