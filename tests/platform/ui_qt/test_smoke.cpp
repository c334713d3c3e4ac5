// Every window the program creates, shown once on the Qt host offscreen:
// each widget must show its control's caption, geometry, visibility and
// enabled state. The windows come from the program's own start-up list,
// so new windows are covered as they are added.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>

#include "app/program.h"
#include "platform/ui_qt/widgets.h"
#include "tests/platform/ui_qt/qt_fixture.h"

namespace {

using qttest::QtTest;
using uiqt::qs;

QString shown(const std::string& caption) {
    return uiqt::withoutAccelerators(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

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
            for (int i = 0; i < pages->tabs->count(); ++i) found = found || pages->tabs->tabText(i) == qs(c.Caption());
            EXPECT_TRUE(found) << "no tab \"" << c.Caption() << "\"";
            break;
        }
        default: break;
    }
}

void expectMatches(uiqt::QtHost& host, const ui::Control& c) {
    SCOPED_TRACE(c.className() + " " + c.Name());
    QWidget* w = host.widgetOf(c);
    ASSERT_NE(w, nullptr);
    if (c.controlKind() == ui::ControlKind::Form) {
        EXPECT_EQ(w->size(), QSize(c.Width(), c.Height()));
        EXPECT_EQ(w->pos(), QPoint(c.Left(), c.Top()));
        EXPECT_EQ(w->isVisible(), c.Visible());
    } else {
        EXPECT_EQ(w->geometry(), QRect(c.Left(), c.Top(), c.Width(), c.Height()));
        EXPECT_EQ(!w->isHidden(), shownInParent(c));
        EXPECT_EQ(w->isVisible(), c.Showing());
        EXPECT_EQ(w->parentWidget(), host.widgetOf(*c.Parent()));
    }
    EXPECT_EQ(w->isEnabled(), enabledInChain(c));
    expectCaption(c, w);
    for (const ui::Control* k : c.Controls()) expectMatches(host, *k);
}

TEST_F(QtTest, EveryWindowOfTheProgramShowsItsModel) {
    program::CreateForms(app);
    ASSERT_FALSE(app.Forms().empty());
    // A window that opens a box or a modal window while showing would wait
    // for an answer: the watchdog answers it and fails the test.
    bool stuck = false;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            stuck = true;
            m->close();
        }
        for (ui::Form* f : app.modalForms()) {
            stuck = true;
            f->ModalResult(ui::mrCancel);
        }
    });
    watchdog.start(5000);
    std::vector<ui::Form*> forms = app.Forms();
    for (ui::Form* f : forms) {
        SCOPED_TRACE(f->className());
        bool wasVisible = f->Visible();
        if (!wasVisible) f->Show();
        QApplication::processEvents();
        expectMatches(host, *f);
        // Hidden again, the window and its model agree as well.
        if (!wasVisible) {
            f->Hide();
            EXPECT_FALSE(widget(*f)->isVisible());
        }
    }
    EXPECT_FALSE(stuck) << "a window waited for an answer while showing";
}

// Model changes reach the widgets at once, with no event processing between.
TEST_F(QtTest, ModelChangesReachTheWidgetsAtOnce) {
    program::CreateForms(app);
    ui::Form& f = *app.MainForm();
    f.Show();
    std::vector<ui::Control*> all;
    std::function<void(ui::Control&)> collect = [&](ui::Control& c) {
        for (ui::Control* k : c.Controls()) {
            all.push_back(k);
            collect(*k);
        }
    };
    collect(f);
    ASSERT_FALSE(all.empty());
    f.Caption("Окно — новый заголовок");
    f.SetBounds(10, 20, 700, 500);
    for (ui::Control* c : all) {
        if (c->Align() == ui::Align::None) c->SetBounds(c->Left() + 3, c->Top() + 2, c->Width() + 5, c->Height() + 1);
        if (c->controlKind() != ui::ControlKind::TabSheet) c->Caption("Щ&ука " + c->Name());
        c->Enabled(!c->Enabled());
    }
    expectMatches(host, f);
    for (ui::Control* c : all) c->Visible(!c->Visible());
    expectMatches(host, f);
    f.Hide();
    EXPECT_FALSE(widget(f)->isVisible());
}

}  // namespace
