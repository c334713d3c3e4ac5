/*
 * Checks the layout of one window that is already shown and returns what it finds as a list of
 * failures. A Checker walks the program's control tree and asks the Qt host for the widget behind
 * each control, so positions come from the program's side and fonts, icons and focus rules from
 * Qt. On the way down it compares children with their parent's area and with each other, measures
 * texts, and notes whether a button leaves the window. The Escape test comes last, since it may
 * close the window.
 */
#include "tests/layout/layout_checks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QTest>
#include <QRegularExpression>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <array>
#include <sstream>

#include "platform/ui/grid.h"
#include "platform/ui_qt/convert.h"

namespace layouttest {

// Gives for example "Form_Main/Page: Button [overlap] ...", where the part after the slash appears
// only for controls found on a sheet of a page control.
std::string Failure::line() const {
    return window + ": " + control + " [" + check + "] " + detail;
}

namespace {

using K = ui::ControlKind;

// As the host shows it: CR LF or a lone CR breaks the line.
QString shownText(const std::string& caption) {
    // The pair has to be replaced first: with the lone CR first, "A\r\nB" would become three lines
    // instead of two, and the measured height would be too large.
    return uiqt::withoutAccelerators(caption)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Left and top, then width and height, as in "(10,20 100x25)".
std::string rect(const ui::Rect& r) {
    std::ostringstream o;
    o << "(" << r.left << "," << r.top << " " << r.width() << "x" << r.height() << ")";
    return o.str();
}

bool isButton(K k) { return k == K::Button || k == K::BitBtn || k == K::SpeedButton; }

// A control can be enabled itself and still be dead because a parent is disabled, so the whole
// chain up to the form has to be enabled.
bool enabledInChain(const ui::Control& c) {
    for (const ui::Control* p = &c; p; p = p->Parent())
        if (!p->Enabled()) return false;
    return true;
}

// The size a text needs in a font: the widest line, and the lines' height.
QSize textSize(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
    // The first line takes the font's height, each further one the line spacing: with 16 and 18,
    // three lines need 16 + 2 x 18 = 52.
    int h = fm.height() + fm.lineSpacing() * (static_cast<int>(lines.size()) - 1);
    return {w, h};
}

// Serves one window and one run: the failures are moved out at the end, and exits_ is never set
// back.
class Checker {
public:
    Checker(uiqt::QtHost& host, ui::Form& form) : host_(host), form_(form), window_(form.Name()) {}

    std::vector<Failure> run() {
        // Where the window stands once shown (its show handlers may place
        // it), against the work area under a title bar.
        const ui::Rect at = form_.BoundsRect();
        // Touching the edge is allowed: a right side equal to WorkWidth passes, one pixel more
        // fails.
        if (at.left < 0 || at.top < 0 || at.right > WorkWidth || at.bottom > WorkHeight)
            fail(form_, "screen",
                 rect(at) + " reaches past the " + std::to_string(WorkWidth) + "x" + std::to_string(WorkHeight) +
                     " a window has of a " + std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) +
                     " screen under a title bar");
        // Before leave(), which relies on the exits_ this walk collects and whose Escape may close
        // the window the walk needs.
        tree(form_);
        leave();
        return std::move(failures_);
    }

private:
    // Files the failure under the current window_ label; a control without a name is reported by
    // its class.
    void fail(const ui::Control& c, const std::string& check, const std::string& detail) {
        failures_.push_back({window_, c.Name().empty() ? c.className() : c.Name(), check, detail});
    }

    // Checks the shown children of `c` and below; every sheet of a page
    // control in turn.
    void tree(ui::Control& c) {
        if (auto* pc = dynamic_cast<ui::PageControl*>(&c)) {
            // Remembered so the window is left on the sheet it was found on.
            ui::TabSheet* first = pc->ActivePage();
            for (int i = 0; i < pc->PageCount(); ++i) {
                ui::TabSheet& page = pc->Pages(i);
                if (!page.Visible()) continue;
                // Controls on a sheet in the background do not count as showing, so each sheet is
                // brought to the front and the pending events handled before its children are
                // looked at.
                if (pc->ActivePage() != &page) pc->ActivePage(&page);
                QApplication::processEvents();
                if (!page.Showing()) continue;
                std::string saved = window_;
                // Failures below name the sheet as well. The old label comes back afterwards,
                // which also keeps page controls nested in a sheet right.
                window_ = form_.Name() + "/" + page.Name();
                control(page);
                tree(page);
                window_ = saved;
            }
            if (first && pc->ActivePage() != first) pc->ActivePage(first);
            QApplication::processEvents();
            return;
        }
        std::vector<ui::Control*> shown;
        for (ui::Control* k : c.Controls())
            if (k->Showing()) shown.push_back(k);
        // The children's bounds are compared with this directly, both taken as coordinates inside
        // the parent.
        ui::Rect client = c.clientRect();
        for (ui::Control* k : shown) {
            ui::Rect r = k->BoundsRect();
            if (k->controlKind() != K::TabSheet &&
                (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom))
                fail(*k, "inside", rect(r) + " outside the client area " + rect(client) + " of " + c.Name());
        }
        // Each pair is compared once and reported under the earlier control.
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                ui::Control *a = shown[i], *b = shown[j];
                if (a->controlKind() == K::TabSheet || b->controlKind() == K::TabSheet) continue;
                ui::Rect p = a->BoundsRect(), q = b->BoundsRect();
                // Width of the common part, zero or negative when there is none. Spans 0 to 100
                // and 90 to 150 give 100 - 90 = 10; if the second started at 100 the result would
                // be 0, so controls that merely touch pass. Both directions must be positive for
                // an overlap.
                int w = std::min(p.right, q.right) - std::max(p.left, q.left);
                int h = std::min(p.bottom, q.bottom) - std::max(p.top, q.top);
                if (w > 0 && h > 0)
                    fail(*a, "overlap",
                         rect(p) + " overlaps " + b->Name() + " " + rect(q) + " by " + std::to_string(w) + "x" +
                             std::to_string(h));
            }
        for (ui::Control* k : shown) {
            control(*k);
            tree(*k);
        }
    }

    // The checks of one shown control.
    void control(ui::Control& c) {
        QWidget* w = host_.widgetOf(c);
        // Without a widget there is nothing to measure, but tree() still goes on to the control's
        // children.
        if (!w) return;
        text(c, w);
        K k = c.controlKind();
        // Both sides must let Tab in: the program's TabStop and Qt's focus policy. Speed buttons
        // are left out of this check, and disabled buttons are not reported.
        if ((k == K::Button || k == K::BitBtn) && enabledInChain(c) &&
            (!c.TabStop() || !(w->focusPolicy() & Qt::TabFocus)))
            fail(c, "focus", "the keyboard cannot reach this button (TabStop or focus policy)");
        if (isButton(k) && shownText(c.Caption()).trimmed().isEmpty() && w->accessibleName().trimmed().isEmpty())
            fail(c, "name", "a glyph-only button without an accessible name (give it a Hint)");
        // One such button is enough for the window, on whichever sheet it was met; a disabled one
        // does not count.
        if (isButton(k) && enabledInChain(c) && leavesWindow(c, w)) exits_ = true;
    }

    void text(ui::Control& c, QWidget* w) {
        QString t = shownText(c.Caption());
        K k = c.controlKind();
        // For these kinds the caption is not text drawn in the control's own area, so there is
        // nothing to compare with its size.
        if (k == K::Form || k == K::Edit || k == K::Memo || k == K::ComboBox || k == K::TabSheet ||
            k == K::ListBox)
            return;
        QFontMetrics fm(w->font());
        if (k == K::DataGrid) {
            // Column titles: the header draws them in the grid's font with a
            // few pixels of padding each side.
            const ui::GridColumns& cols = static_cast<ui::DataGrid&>(c).Columns();
            for (int i = 0; i < cols.Count(); ++i) {
                const ui::GridColumn& col = cols[i];
                if (!col.Visible() || col.Title().empty()) continue;
                // A title 60 wide needs 68, so a column of 68 passes and one of 67 fails.
                int tw = fm.horizontalAdvance(uiqt::qs(col.Title())) + 8;
                if (tw > col.Width())
                    fail(c, "text",
                         "column title \"" + col.Title() + "\" needs " + std::to_string(tw) + ", its column has " +
                             std::to_string(col.Width()));
            }
            return;
        }
        QStyle* st = w->style();
        // An exact fit passes. A needed width of 0 switches the width test off, as the wrapped
        // label does.
        auto need = [&](int needW, int needH, const std::string& what) {
            if (needW > c.Width() || needH > c.Height())
                fail(c, "text",
                     what + " \"" + t.toStdString() + "\" needs " + std::to_string(needW) + "x" +
                         std::to_string(needH) + ", has " + std::to_string(c.Width()) + "x" +
                         std::to_string(c.Height()));
        };
        if (k == K::RadioGroup) {
            auto& g = static_cast<ui::RadioGroup&>(c);
            // At least 1, because it divides below.
            int cols = std::max(1, g.Columns());
            int n = g.Items().Count();
            // Rounded up: 5 items in 2 columns take (5 + 1) / 2 = 3 rows.
            int rows = (n + cols - 1) / cols;
            int ind = st->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                      st->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
            int colW = (c.Width() - 4) / cols;
            for (int i = 0; i < n; ++i) {
                QString item = shownText(g.Items()[i]);
                int iw = fm.horizontalAdvance(item) + ind;
                if (iw > colW)
                    fail(c, "text",
                         "item \"" + item.toStdString() + "\" needs " + std::to_string(iw) + ", its column has " +
                             std::to_string(colW));
            }
            if (!t.isEmpty()) need(fm.horizontalAdvance(t) + 16, fm.height(), "title");
            // With a font height of 16, three rows need 15 + 3 x 18 + 2 = 71.
            int itemsH = 15 + rows * (fm.height() + 2) + 2;
            if (itemsH > c.Height())
                fail(c, "text",
                     std::to_string(n) + " items in " + std::to_string(rows) + " rows need height " +
                         std::to_string(itemsH) + ", has " + std::to_string(c.Height()));
            return;
        }
        // Only after the grid and the radio group, whose titles and items need checking even when
        // the caption is empty.
        if (t.isEmpty()) return;
        QSize s = textSize(fm, t);
        switch (k) {
            case K::Label:
                if (static_cast<ui::Label&>(c).WordWrap()) {
                    // Wraps the text at the label's own width, at least 1, in a rectangle tall
                    // enough not to limit it; only the resulting height is then tested.
                    int h = fm.boundingRect(QRect(0, 0, std::max(1, c.Width()), 100000), Qt::TextWordWrap, t).height();
                    need(0, h, "wrapped text");
                } else {
                    need(s.width(), s.height(), "text");
                }
                break;
            case K::Button: need(s.width() + 8, s.height() + 4, "caption"); break;
            case K::BitBtn:
            case K::SpeedButton: {
                auto* tb = qobject_cast<QToolButton*>(w);
                int iw = 0, ih = 0;
                if (tb && !tb->icon().isNull()) {
                    QSize is = tb->iconSize();
                    // An icon above the caption adds to the height, one beside it to the width.
                    // For a 50x16 caption and a 24x24 icon that means 58x46 or 86x20.
                    if (tb->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                        ih = is.height() + 2;
                    else if (tb->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
                        iw = is.width() + 4;
                }
                need(s.width() + iw + 8, std::max(s.height() + ih + 4, 0), "caption");
                break;
            }
            case K::CheckBox:
                need(s.width() + st->pixelMetric(QStyle::PM_IndicatorWidth) +
                         st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing),
                     s.height(), "caption");
                break;
            case K::RadioButton:
                need(s.width() + st->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                         st->pixelMetric(QStyle::PM_RadioButtonLabelSpacing),
                     s.height(), "caption");
                break;
            case K::GroupBox: need(s.width() + 16, s.height(), "title"); break;
            case K::Panel: {
                ui::Rect cr = c.clientRect();
                // The border of both sides together, assumed the same for the height. A panel 100
                // wide with a client width of 96 has an inset of 4, so a caption 60 wide needs 66.
                int inset = c.Width() - cr.width();
                need(s.width() + inset + 2, s.height() + inset, "caption");
                break;
            }
            default: break;
        }
    }

    // A button captioned (or, for a glyph, named) as plainly leaving the window.
    static bool leavesWindow(const ui::Control& c, const QWidget* w) {
        // Entries must be lower case and without closing punctuation, as the caption is brought to
        // that form before the comparison. The first two look alike but are Latin and Cyrillic.
        static const std::array<QString, 12> words = {
            QStringLiteral("ok"),     QStringLiteral("ок"),      QStringLiteral("отмена"), QStringLiteral("отменить"),
            QStringLiteral("выход"),  QStringLiteral("выйти"),   QStringLiteral("закрыть"), QStringLiteral("готово"),
            QStringLiteral("назад"),  QStringLiteral("cancel"),  QStringLiteral("close"),  QStringLiteral("exit")};
        QString t = shownText(c.Caption()).trimmed().toLower();
        if (t.isEmpty()) t = w->accessibleName().trimmed().toLower();
        t.remove(QRegularExpression(QStringLiteral("[.!:]+$")));
        // The space keeps this to whole words: "Выход из программы" matches, a longer word that
        // merely begins with "ok" does not.
        for (const QString& w : words)
            if (t == w || t.startsWith(w + QLatin1Char(' '))) return true;
        return false;
    }

    // Windows the program opens and closes by itself (data modules, the
    // hidden die, progress and wait windows): the user has nothing to leave.
    // The main window is the program: its title bar's close ends it.
    static bool closedByProgram(const std::string& name) {
        static const std::array<std::string, 7> names = {"Form_Base", "Form_Util",  "Form_Dice", "Form_Wait",
                                                         "Form_Gauge", "Form_White", "Form_Main"};
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // A captioned way out, else Escape must close the window.
    void leave() {
        if (exits_ || closedByProgram(form_.Name())) return;
        QWidget* w = host_.widgetOf(form_);
        if (!w) return;
        // The key goes where the user's would, to the focused widget, unless the focus is nowhere
        // or in another window; then the window itself gets it.
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != w) target = w;
        QTest::keyClick(target, Qt::Key_Escape);
        // Lets a close that was only queued happen before visibility is tested.
        QApplication::processEvents();
        if (form_.Visible())
            fail(form_, "leave", "no shown button captioned OK, Cancel, Exit or Close, and Escape leaves it open");
    }

    uiqt::QtHost& host_;
    ui::Form& form_;
    std::string window_;
    std::vector<Failure> failures_;
    bool exits_ = false;
};

}  // namespace

std::vector<Failure> checkWindow(uiqt::QtHost& host, ui::Form& form) { return Checker(host, form).run(); }

}  // namespace layouttest
