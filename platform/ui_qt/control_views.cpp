// The views of the standard controls: which Qt widget shows each kind, how
// its properties reach the widget and how the widget's signals reach the
// model's user-input members.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "platform/ui/controls.h"
#include "platform/ui/picture.h"
#include "platform/ui_qt/convert.h"
#include "platform/ui_qt/qt_host.h"
#include "platform/ui_qt/views.h"
#include "platform/ui_qt/widgets.h"

namespace uiqt {

namespace {

// The view of a control of type T on a widget of type W.
template <class T, class W>
class View : public ControlView {
public:
    View(Renderer& r, ui::Control& c) : ControlView(r, c) {}

protected:
    // Both casts are unchecked. They hold because makeView pairs each control kind with the view
    // written for it, and because createWidget in each subclass returns a W or a class derived
    // from W. A new view must keep both pairings, or every call through model() and w() is
    // undefined behaviour.
    T& model() const { return static_cast<T&>(control_); }
    W* w() const { return static_cast<W*>(widget_.data()); }
    // Text-entry widgets take the control's colour as their base colour.
    void applyBaseColor() {
        // QWidget::palette() gives a const reference, so the change is made on a copy and set
        // back. Only the Base role changes: that is the ground Qt paints behind editable text and
        // list rows, while the Window role behind plain widgets stays as it was.
        QPalette pal = widget_->palette();
        pal.setColor(QPalette::Base, qcolor(control_.Color()));
        widget_->setPalette(pal);
    }
};

// Labels and panels show "&x" as an accelerator and CR LF, or a CR alone
// (as the classic captions have it), as a line break.
QString shownText(const std::string& caption) {
    // The pair CR LF has to be replaced before the lone CR. In the other order "a\r\nb" would
    // become "a\n\nb" and show an empty line between the two.
    return withoutAccelerators(caption)
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// ------------------------------------------------------------------ buttons

class ButtonView : public View<ui::Button, QPushButton> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* b = new QPushButton(parent);
        // In a dialog Qt makes an auto-default button the default one as soon as it gets the
        // focus. With that switched off, the button that answers Enter is the one apply() marks
        // from the model's Default.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::StrongFocus);
        // QPushButton emits clicked for the mouse, for the space key and for click() alike, so
        // this one connection covers the ways a button is pressed. Setting properties from the
        // model does not emit it.
        connect(b, &QPushButton::clicked, this, [this] {
            fromUser([this] { model().userClick(); });
        });
        return b;
    }
    bool clickOnRelease() const override { return false; }
    void applyColor() override {}  // push buttons keep the face colour, as the classic ones
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Default: w()->setDefault(model().Default()); break;
            default: ControlView::apply(p);
        }
    }
    void applyCaption() override { w()->setText(qs(control_.Caption())); }
};

// Buttons with a glyph, which may stand above or beside the caption.
template <class T>
class GlyphButtonView : public View<T, QToolButton> {
public:
    using View<T, QToolButton>::View;

protected:
    using Base = View<T, QToolButton>;
    // The part shared by both glyph buttons; the subclass adds its own focus policy. The calls are
    // written with this-> and QObject:: because the base class depends on T, and the compiler does
    // not look into such a base for plain names.
    QToolButton* makeButton(QWidget* parent) {
        auto* b = new QToolButton(parent);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        QObject::connect(b, &QToolButton::clicked, this, [this] {
            this->fromUser([this] { this->model().userClick(); });
        });
        return b;
    }
    bool clickOnRelease() const override { return false; }
    void applyColor() override {}
    // Caption, Glyph and Layout run through the same steps because the tool button style depends
    // on all three. A caption that changes from empty to "OK", for instance, must also move the
    // button from icon only to icon with text.
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Caption:
            case ui::Prop::Glyph:
            case ui::Prop::Layout:
                this->w()->setText(qs(this->control_.Caption()));
                applyGlyph();
                break;
            default: ControlView::apply(p);
        }
    }
    // The glyph decides the button style, so it follows the caption too.
    void applyGlyph() {
        QToolButton* b = this->w();
        ui::ButtonLayout layout = this->model().Layout();
        QImage img = glyphImage(this->model().Glyph());
        // Without a glyph the old icon is taken away and the style goes back to text only, so a
        // button whose glyph is cleared at run time does not keep its former picture.
        if (img.isNull()) {
            b->setIcon(QIcon());
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
            return;
        }
        b->setIcon(QIcon(QPixmap::fromImage(img)));
        // Qt scales an icon down to the icon size of the style unless told otherwise, so the size
        // is set to that of the image and the glyph appears at its own pixels.
        b->setIconSize(img.size());
        bool vertical = layout == ui::ButtonLayout::GlyphTop || layout == ui::ButtonLayout::GlyphBottom;
        b->setToolButtonStyle(this->control_.Caption().empty()
                                  ? Qt::ToolButtonIconOnly
                                  : vertical ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        // Qt's text-beside-icon style puts the icon on the leading side and has no mirrored
        // variant. Reversing the layout direction makes the right side the leading one, which is
        // how GlyphRight gets its place; the other layouts set the direction back.
        b->setLayoutDirection(layout == ui::ButtonLayout::GlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
    }
};

// A glyph button that takes part in the focus chain: strong focus accepts it by Tab as well as by
// a click, which is where it differs from the speed button below.
class BitBtnView : public GlyphButtonView<ui::BitBtn> {
public:
    using GlyphButtonView::GlyphButtonView;

protected:
    QWidget* createWidget(QWidget* parent) override {
        QToolButton* b = makeButton(parent);
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    }
};

class SpeedButtonView : public GlyphButtonView<ui::SpeedButton> {
public:
    using GlyphButtonView::GlyphButtonView;

protected:
    QWidget* createWidget(QWidget* parent) override {
        QToolButton* b = makeButton(parent);
        // Speed buttons never take the focus: the on-screen keypads of the
        // windows leave it in the edit they type into.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Down:
            case ui::Prop::GroupIndex: applyValue(); break;
            case ui::Prop::Flat: w()->setAutoRaise(model().Flat()); break;
            default: GlyphButtonView::apply(p);
        }
    }
    void applyValue() override {
        // The order matters: QAbstractButton ignores setChecked(true) while it is not checkable. A
        // button with GroupIndex 0 is therefore made checkable as long as Down holds, so that it
        // can be drawn pressed, and becomes a plain push button again when Down is cleared.
        w()->setCheckable(model().GroupIndex() != 0 || model().Down());
        w()->setChecked(model().Down());
    }
};

// ------------------------------------------------------------------ panels, labels, boxes

class PanelView : public View<ui::Panel, PanelWidget> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* p = new PanelWidget(parent);
        p->setFocusPolicy(Qt::NoFocus);
        return p;
    }
    // PanelWidget is fed through public fields, and assigning those does not tell Qt anything, so
    // each branch ends with update() to have the panel painted again. Bevel and BorderStyle copy
    // the whole frame description at once, whichever part of it changed.
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Alignment: w()->alignment = qalignment(model().Alignment()); w()->update(); break;
            case ui::Prop::Bevel:
            case ui::Prop::BorderStyle:
                w()->outer = model().BevelOuter();
                w()->inner = model().BevelInner();
                w()->bevelWidth = model().BevelWidth();
                w()->borderWidth = model().BorderWidth();
                w()->singleBorder = model().BorderStyle() != ui::BorderStyle::None;
                w()->update();
                break;
            default: ControlView::apply(p);
        }
    }
    void applyCaption() override {
        w()->text = shownText(control_.Caption());
        w()->update();
    }
};

// A plain container (tab sheets, and any kind without a widget of its own).
class ContainerView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* w = new QWidget(parent);
        w->setFocusPolicy(Qt::NoFocus);
        return w;
    }
};

class LabelView : public View<ui::Label, QLabel> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* l = new QLabel(parent);
        // QLabel guesses the text format by default and would render a caption that looks like
        // HTML as rich text. Plain text shows it letter by letter, which is also what fit()
        // measures.
        l->setTextFormat(Qt::PlainText);
        l->setMargin(0);
        // Margin, indent and contents margins are all zero because fit() sets the control to the
        // bare size of the text. Any extra space inside the label would cut off the end of an
        // auto-sized caption.
        l->setIndent(0);
        l->setContentsMargins(0, 0, 0, 0);
        l->setFocusPolicy(Qt::NoFocus);
        return l;
    }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Alignment:
            case ui::Prop::Layout: {
                // QLabel keeps horizontal and vertical alignment in one value and setAlignment
                // replaces both. So a change of either property rebuilds the pair: Alignment gives
                // the horizontal flag, Layout the vertical one, with top as the case for anything
                // but Center and Bottom.
                Qt::Alignment v = model().Layout() == ui::TextLayout::Center   ? Qt::AlignVCenter
                                  : model().Layout() == ui::TextLayout::Bottom ? Qt::AlignBottom
                                                                               : Qt::AlignTop;
                w()->setAlignment(qalignment(model().Alignment()) | v);
                break;
            }
            case ui::Prop::WordWrap:
                w()->setWordWrap(model().WordWrap());
                fit();
                break;
            case ui::Prop::Transparent: applyColor(); break;
            case ui::Prop::AutoSize: fit(); break;
            case ui::Prop::Font:
                // The base class goes first because fit() measures with widget_->font(). The other
                // way round the label would be sized for the font it had before.
                ControlView::apply(p);
                fit();
                break;
            default: ControlView::apply(p);
        }
    }
    void applyCaption() override {
        w()->setText(shownText(control_.Caption()));
        fit();
    }
    void applyColor() override {
        ControlView::applyColor();
        // Runs after the base class so that its choice of background fill is overruled: a
        // transparent label leaves its ground unfilled and the parent shows through. A change of
        // Transparent comes here too, as it alters nothing else.
        widget_->setAutoFillBackground(!model().Transparent());
    }
    // An auto-sized label takes the size of its text, measured in the font
    // it is drawn with; a right-justified one keeps its right edge.
    void fit() {
        ui::Label& l = model();
        // SetBounds below can lead back here, for example when code that reacts to the new bounds
        // changes the caption. fitting_ makes such a nested call return at once, so the label is
        // sized by the outer call alone.
        if (!l.AutoSize() || fitting_) return;
        QFontMetrics fm(widget_->font());
        QString t = shownText(l.Caption());
        // An empty caption is measured as one space, so the label keeps the height of a text line
        // and does not shrink to nothing.
        if (t.isEmpty()) t = QStringLiteral(" ");
        int width, height;
        if (l.WordWrap()) {
            // A wrapping label keeps its width and lets the height follow the number of lines. The
            // width is held to at least 1 for the measurement, as a rectangle of zero width gives
            // the wrapping nothing to work with; the tall 100000 leaves room for any usual text.
            width = l.Width();
            height = fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, t).height();
        } else {
            QRect br = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, t);
            width = br.width();
            height = br.height();
        }
        int left = l.Left();
        // The left edge moves by the difference of the widths. A label with Left 100 and Width 50
        // whose text now needs 30 gets Left 120, so its right edge stays at 150. A text that needs
        // 70 moves it to 80, with the same right edge.
        if (l.Alignment() == ui::Alignment::RightJustify) left += l.Width() - width;
        // Nothing is sent to the model when the size already fits, so repeated calls with the same
        // text and font do not cause a new round of bounds changes.
        if (width == l.Width() && height == l.Height() && left == l.Left()) return;
        fitting_ = true;
        input([&] { l.SetBounds(left, l.Top(), width, height); });
        fitting_ = false;
    }
    bool fitting_ = false;
};

class GroupBoxView : public View<ui::GroupBox, QGroupBox> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* g = new QGroupBox(parent);
        g->setFocusPolicy(Qt::NoFocus);
        return g;
    }
    void applyCaption() override { w()->setTitle(qs(control_.Caption())); }
};

// ------------------------------------------------------------------ text entry

// Shows a chosen character for every character of a password edit.
class PasswordStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the style given to it, so each password edit has a Fusion
    // style of its own. Everything but the character hint is passed on to it, which means a
    // password edit is drawn in Fusion whatever style the rest of the application uses.
    PasswordStyle(char32_t c) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), c_(c) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        // Qt asks for the masking character as a style hint and expects its code point as an int.
        // This is the one way to choose it, since QLineEdit has no property for it.
        if (hint == SH_LineEdit_PasswordCharacter) return static_cast<int>(c_);
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    char32_t c_;
};

class EditView : public View<ui::Edit, QLineEdit> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* e = new QLineEdit(parent);
        e->setFocusPolicy(Qt::StrongFocus);
        // QLineEdit emits textEdited for typing, pasting and the like, but not for setText, so a
        // text that applyCaption puts in does not come back as user input.
        connect(e, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (syncing_) return;
            // The caret is read before the text is handed over, so a handler that runs inside
            // userSetText and looks at SelStart finds the place after the keystroke and not the
            // one before it.
            readSelection();
            input([&] { model().userSetText(str(t)); });
            resync();
        });
        auto selection = [this] {
            if (!syncing_) readSelection();
        };
        connect(e, &QLineEdit::cursorPositionChanged, this, selection);
        connect(e, &QLineEdit::selectionChanged, this, selection);
        return e;
    }
    // QLineEdit has no clicked signal to connect to, unlike the buttons, whose views answer false
    // here and report the click from their signal.
    bool clickOnRelease() const override { return true; }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::ReadOnly: w()->setReadOnly(model().ReadOnly()); break;
            // Zero or a negative MaxLength means no limit in the model. QLineEdit would take 0
            // literally and accept no text, so it gets 32767, which is Qt's own default.
            case ui::Prop::MaxLength: w()->setMaxLength(model().MaxLength() > 0 ? model().MaxLength() : 32767); break;
            case ui::Prop::PasswordChar: {
                char32_t c = model().PasswordChar();
                w()->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
                if (c) {
                    auto* s = new PasswordStyle(c);
                    // QWidget::setStyle does not take ownership, so the style is made a child of
                    // the edit and is deleted together with it. Without a password character the
                    // style is left alone, as the normal echo mode does not ask for the hint.
                    s->setParent(w());
                    w()->setStyle(s);
                }
                break;
            }
            case ui::Prop::SelStart: applySelection(); break;
            default: ControlView::apply(p);
        }
    }
    void applyColor() override { applyBaseColor(); }
    void applyCaption() override {
        QString t = qs(control_.Text());
        // setText puts the caret at the end and clears the undo history, so it is skipped when the
        // text is already there, as it is after the user's own typing. When the text does change,
        // the model's caret and selection are applied again afterwards.
        if (w()->text() == t) return;
        w()->setText(t);
        applySelection();
    }
    void applyValue() override { applyCaption(); }
    void applySelection() {
        int len = static_cast<int>(w()->text().size());
        // The model may hold a selection that no longer fits the text, so both ends are clamped to
        // it. With a text of 5 characters, SelStart 3 and SelLength 10 select the 2 characters
        // from position 3; SelStart 9 puts the caret at 5.
        int start = std::clamp(model().SelStart(), 0, len);
        int n = std::clamp(model().SelLength(), 0, len - start);
        if (n > 0)
            w()->setSelection(start, n);
        else
            w()->setCursorPosition(start);
    }
    // The caret and selection the user made are the model's SelStart and SelLength.
    void readSelection() {
        // SelStart and SelLength are written one after the other, and in between the model holds a
        // mixed state. With syncing_ set, the cursor and selection signals that applySelection
        // might raise meanwhile return at their guard and do not read a half-updated selection
        // back.
        Syncing s(syncing_);
        QLineEdit* e = w();
        // The caret may stand at either end of a selection, depending on the direction it was
        // dragged in. The start therefore comes from selectionStart() when there is a selection,
        // and from the caret when there is none.
        int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        int n = e->hasSelectedText() ? static_cast<int>(e->selectedText().size()) : 0;
        input([&] {
            model().SelStart(start);
            model().SelLength(n);
        });
    }
};

// The model counts a memo's caret in characters of its CR LF text; Qt in
// UTF-16 units of its LF text.
int memoModelPos(const QString& t, int qtPos) {
    // A line feed counts 2, for CR and LF, and the second half of a surrogate pair counts 0, so a
    // character outside the basic plane counts 1. In "a\nb" the Qt position 2, before the b, gives
    // 1 + 2 = 3. A position past the end gives the full length.
    int m = 0;
    for (int i = 0; i < qtPos && i < t.size(); ++i)
        if (!t[i].isLowSurrogate()) m += t[i] == QLatin1Char('\n') ? 2 : 1;
    return m;
}
// The inverse walk, adding up model characters until modelPos is reached. In "a\nb" position 3
// gives index 2. Position 2, between CR and LF, has no counterpart in Qt and also ends at 2, the
// start of the next line. A surrogate pair is stepped over whole, and a position past the end
// stops at the size of the text.
int memoQtPos(const QString& t, int modelPos) {
    int m = 0, i = 0;
    while (i < t.size() && m < modelPos) {
        m += t[i] == QLatin1Char('\n') ? 2 : 1;
        i += t[i].isHighSurrogate() && i + 1 < t.size() ? 2 : 1;
    }
    return i;
}

// The text edit's viewport input goes in through the edit, as the scroll
// area's own filter would send it (the viewport's event() alone drops it).
class MemoWidget : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    // viewportEvent() is protected in Qt; this makes it callable from MemoView::deliver.
    bool viewportInput(QEvent* e) { return viewportEvent(e); }
};

class MemoView : public View<ui::Memo, QPlainTextEdit> {
public:
    using View::View;

protected:
    bool deliver(QObject* part, QEvent* e) override {
        // The downcast holds because createWidget below makes a MemoWidget, although the template
        // names QPlainTextEdit. Events for other parts go to the base class. For the viewport the
        // result of viewportInput is not looked at: the event counts as delivered either way.
        auto* m = static_cast<MemoWidget*>(w());
        if (part != m->viewport()) return ControlView::deliver(part, e);
        m->viewportInput(e);
        e->accept();
        return true;
    }
    QWidget* createWidget(QWidget* parent) override {
        auto* e = new MemoWidget(parent);
        e->setFocusPolicy(Qt::StrongFocus);
        // In a scroll area the mouse events arrive at the viewport, which is a child widget, and
        // not at the edit itself, so the viewport has to be watched as well.
        watch(e->viewport());
        // QPlainTextEdit has no signal for the user's edits alone: textChanged also fires when
        // applyCaption calls setPlainText. Keep that in mind when changing what runs here.
        connect(e, &QPlainTextEdit::textChanged, this, [this] {
            fromUser([&] { model().userSetText(fromQtLines(w()->toPlainText())); });
        });
        // Where the user puts the caret is the model's SelStart: a window
        // reads the line it stands on.
        auto selection = [this] {
            if (!syncing_) readSelection();
        };
        connect(e, &QPlainTextEdit::cursorPositionChanged, this, selection);
        connect(e, &QPlainTextEdit::selectionChanged, this, selection);
        return e;
    }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::ReadOnly: w()->setReadOnly(model().ReadOnly()); break;
            case ui::Prop::WordWrap:
                w()->setLineWrapMode(model().WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
                break;
            case ui::Prop::ScrollBars: {
                ui::ScrollStyle s = model().ScrollBars();
                bool h = s == ui::ScrollStyle::Horizontal || s == ui::ScrollStyle::Both;
                bool v = s == ui::ScrollStyle::Vertical || s == ui::ScrollStyle::Both;
                w()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
                w()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
                break;
            }
            case ui::Prop::SelStart: applySelection(); break;
            default: ControlView::apply(p);
        }
    }
    void applyColor() override { applyBaseColor(); }
    void applyCaption() override {
        QString t = toQtLines(control_.Text());
        // The comparison is made in Qt's line ends, so a text that is equal apart from CR LF is
        // left alone. setPlainText would drop the undo history and move the caret to the start,
        // and that is why the selection is applied again after it.
        if (w()->toPlainText() == t) return;
        w()->setPlainText(t);
        applySelection();
    }
    void applyValue() override { applyCaption(); }
    void applySelection() {
        const QString t = w()->toPlainText();
        const int start = memoQtPos(t, std::max(0, model().SelStart()));
        // The end is converted from the model's sum and not computed as start plus SelLength,
        // since the two count line breaks differently. In "a\nb" SelStart 0 with SelLength 3 ends
        // at Qt position 2, just after the line break.
        const int end = memoQtPos(t, std::max(0, model().SelStart()) + std::max(0, model().SelLength()));
        QTextCursor c = w()->textCursor();
        c.setPosition(start);
        if (end > start) c.setPosition(end, QTextCursor::KeepAnchor);
        // textCursor() returned a copy, so the moves above have no effect on the edit until the
        // cursor is set back.
        w()->setTextCursor(c);
    }
    void readSelection() {
        Syncing s(syncing_);
        const QString t = w()->toPlainText();
        const QTextCursor c = w()->textCursor();
        // Both ends are converted before the length is taken, so SelLength counts in the model's
        // characters: with all of "a\nb" selected it is 4, where Qt sees 3. The guard above serves
        // the same purpose as in EditView::readSelection.
        const int start = memoModelPos(t, c.selectionStart()), end = memoModelPos(t, c.selectionEnd());
        input([&] {
            model().SelStart(start);
            model().SelLength(end - start);
        });
    }
};

// ------------------------------------------------------------------ choices

class CheckBoxView : public View<ui::CheckBox, QCheckBox> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* c = new QCheckBox(parent);
        c->setFocusPolicy(Qt::StrongFocus);
        // clicked is emitted for the user's clicks and not for setCheckState, so applyValue cannot
        // set off another click. By the time it arrives Qt has already changed the box on its own,
        // while the state that counts is the one userClick leaves in the model.
        connect(c, &QCheckBox::clicked, this, [this] {
            fromUser([this] { model().userClick(); });
        });
        return c;
    }
    bool clickOnRelease() const override { return false; }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Checked:
            case ui::Prop::AllowGrayed: applyValue(); break;
            case ui::Prop::Alignment:
                // The box stands right of a left-justified caption.
                w()->setLayoutDirection(model().Alignment() == ui::Alignment::LeftJustify ? Qt::RightToLeft
                                                                                          : Qt::LeftToRight);
                break;
            default: ControlView::apply(p);
        }
    }
    void applyCaption() override { w()->setText(qs(control_.Caption())); }
    void applyValue() override {
        ui::CheckBoxState s = model().State();
        // A grayed state needs the three-state mode even where AllowGrayed is off. With
        // AllowGrayed off and State Grayed the mode is on, and when State turns to Checked the
        // next call switches it off again, so the user cannot click back to gray.
        w()->setTristate(model().AllowGrayed() || s == ui::CheckBoxState::Grayed);
        w()->setCheckState(s == ui::CheckBoxState::Checked   ? Qt::Checked
                           : s == ui::CheckBoxState::Grayed ? Qt::PartiallyChecked
                                                            : Qt::Unchecked);
    }
};

class RadioButtonView : public View<ui::RadioButton, QRadioButton> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* r = new QRadioButton(parent);
        // The model turns the siblings off.
        r->setAutoExclusive(false);
        r->setFocusPolicy(Qt::StrongFocus);
        connect(r, &QRadioButton::clicked, this, [this] {
            fromUser([this] { model().userClick(); });
        });
        return r;
    }
    bool clickOnRelease() const override { return false; }
    void apply(ui::Prop p) override {
        if (p == ui::Prop::Checked) applyValue();
        else ControlView::apply(p);
    }
    void applyCaption() override { w()->setText(qs(control_.Caption())); }
    // setChecked emits toggled but not clicked, so showing the model's state does not run
    // userClick. The siblings that the model turns off are updated in the same way, each through
    // its own view.
    void applyValue() override { w()->setChecked(model().Checked()); }
};

// The radio items of a group, laid out in columns as the classic group
// arranges them (top to bottom, then the next column).
class RadioGroupView : public View<ui::RadioGroup, QGroupBox> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* g = new QGroupBox(parent);
        // The group takes the focus as one control; the buttons made in rebuild() refuse it, so
        // Tab does not stop at every item.
        g->setFocusPolicy(Qt::StrongFocus);
        return g;
    }
    bool clickOnRelease() const override { return false; }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Items: rebuild(); break;
            case ui::Prop::ItemIndex: applyValue(); break;
            case ui::Prop::Columns:
            case ui::Prop::Bounds:
                ControlView::apply(p);
                arrange();
                break;
            case ui::Prop::Font:
                ControlView::apply(p);
                // The buttons had their font set explicitly in rebuild() and so no longer inherit
                // it from the box. Each gets the new one here, after the base class has put it on
                // the box, and the rows are laid out again because the height of the title line
                // has changed.
                for (QRadioButton* b : buttons_) b->setFont(widget_->font());
                arrange();
                break;
            default: ControlView::apply(p);
        }
    }
    void applyCaption() override { w()->setTitle(qs(control_.Caption())); }
    // Each button keeps the index it was created with in its click handler, so after a change of
    // the items all buttons are made anew instead of being shifted. The positions and the checked
    // item are set last, once the full list exists.
    void rebuild() {
        for (QRadioButton* b : buttons_) delete b;
        buttons_.clear();
        const ui::Strings& items = model().Items();
        for (int i = 0; i < items.Count(); ++i) {
            auto* b = new QRadioButton(qs(items[i]), w());
            b->setAutoExclusive(false);
            b->setFocusPolicy(Qt::NoFocus);
            b->setFont(widget_->font());
            connect(b, &QRadioButton::clicked, this, [this, i] {
                fromUser([&] { model().userSelect(i); });
            });
            // A child added to a parent that is already on screen stays hidden until it is shown
            // explicitly.
            b->show();
            buttons_.push_back(b);
        }
        arrange();
        applyValue();
    }
    void arrange() {
        int n = static_cast<int>(buttons_.size());
        // Leaving early also protects the divisions below, because perCol would be 0 for an empty
        // group.
        if (n == 0) return;
        int cols = std::max(1, model().Columns());
        // Rounds up, so that the last column is the one that may be short: 5 items in 2 columns
        // give (5 + 2 - 1) / 2 = 3, that is items 0 to 2 in the first column and 3 and 4 in the
        // second.
        int perCol = (n + cols - 1) / cols;
        int textHeight = QFontMetrics(widget_->font()).height();
        int colWidth = (control_.Width() - 10) / cols;
        // What is left under the title line is shared out among the rows, and half of the
        // remainder goes above the first. Height 105 with a text height of 15 leaves 85; 3 rows
        // get 28 each and top is 16. With Width 210 and 2 columns, item 4 lands at x 108, y 44. A
        // group too low for its rows still gets rows of 1 pixel.
        int avail = control_.Height() - textHeight - 5;
        int rowHeight = std::max(1, avail / perCol);
        int top = textHeight + 1 + (avail % perCol) / 2;
        for (int i = 0; i < n; ++i)
            buttons_[static_cast<std::size_t>(i)]->setGeometry((i / perCol) * colWidth + 8, (i % perCol) * rowHeight + top,
                                                               colWidth, rowHeight);
    }
    // Each button is compared with ItemIndex, so an index of -1 leaves all of them unchecked. This
    // also undoes the mark Qt sets by itself on the clicked button when the model did not accept
    // the choice.
    void applyValue() override {
        for (int i = 0; i < static_cast<int>(buttons_.size()); ++i)
            buttons_[static_cast<std::size_t>(i)]->setChecked(i == model().ItemIndex());
    }
    std::vector<QRadioButton*> buttons_;
};

// A combo box that tells the model when its list drops down and closes.
// A box that takes typing keeps taking it while its list is down (a box
// that drops its list on entering would otherwise swallow every key into
// the list's search): keys that edit text go to its line, the list keeps
// the keys that move in it and pick from it.
class ComboWidget : public QComboBox {
public:
    // While the list is open the key presses go to the list view and not to the box, so the filter
    // is put on the view. It relies on the view staying the one created here.
    explicit ComboWidget(QWidget* parent) : QComboBox(parent) { view()->installEventFilter(this); }
    // Asked before the list opens; false keeps it shut. Both callbacks may be left empty, and the
    // box then behaves like a plain QComboBox.
    std::function<bool()> dropping;
    std::function<void()> closed;
    void showPopup() override {
        if (!dropping || dropping()) QComboBox::showPopup();
    }
    // Qt itself calls this when an item is picked or the list is dismissed, so closed runs on
    // those paths as well as when the model closes the list. It runs after the base class, when
    // the list is already going away.
    void hidePopup() override {
        QComboBox::hidePopup();
        if (closed) closed();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // A box without a line edit does not take typing, so its keys stay with the list and its
        // search. Returning true after the event is sent keeps the list from handling the same key
        // a second time.
        if (o == view() && e->type() == QEvent::KeyPress && lineEdit()) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (editsText(*k)) {
                QCoreApplication::sendEvent(lineEdit(), k);
                return true;
            }
        }
        return QComboBox::eventFilter(o, e);
    }

private:
    // The editing and caret keys are tested before the modifiers, so Ctrl+Left also goes to the
    // text line. Up, Down and the page keys carry no text, and Enter, Tab and Escape carry a
    // control character that is not printable, so these stay with the list. A space is printable
    // and is typed.
    static bool editsText(const QKeyEvent& k) {
        switch (k.key()) {
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Home:
            case Qt::Key_End: return true;
            default: break;
        }
        if (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        return !k.text().isEmpty() && k.text().at(0).isPrint();
    }
};

class ComboBoxView : public View<ui::ComboBox, ComboWidget> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* c = new ComboWidget(parent);
        c->setFocusPolicy(Qt::StrongFocus);
        // By default Enter in an editable box appends the typed text to the list. That would add a
        // row the model does not know, and row numbers would no longer match the model's items.
        c->setInsertPolicy(QComboBox::NoInsert);
        // With syncing_ set the opening comes from the model, which already knows about it, so it
        // is let through without a report. Otherwise the user asked for it: a control that does
        // not accept input refuses, and any other records DroppedDown before the list appears.
        c->dropping = [this] {
            if (syncing_) return true;
            if (!model().acceptsInput()) return false;
            input([this] { model().DroppedDown(true); });
            return true;
        };
        c->closed = [this] {
            if (syncing_) return;
            input([this] { model().DroppedDown(false); });
        };
        // activated is emitted for a choice by the user, even when the same item is picked again,
        // and not for setCurrentIndex. That keeps applyValue from being taken for a choice.
        connect(c, &QComboBox::activated, this, [this](int i) {
            fromUser([&] { model().userSelect(i); });
        });
        return c;
    }
    bool clickOnRelease() const override { return false; }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Style: {
                bool editable = model().Style() != ui::ComboBoxStyle::DropDownList;
                // The work below is done on a real change only. setEditable(true) creates a new
                // line edit and setEditable(false) deletes it, so the watch, the connection, the
                // maximum length and the text all have to be set up again for the new one.
                if (w()->isEditable() == editable) break;
                w()->setEditable(editable);
                if (QLineEdit* e = w()->lineEdit()) {
                    watch(e);
                    connect(e, &QLineEdit::textEdited, this, [this](const QString& t) {
                        fromUser([&] { model().userSetText(str(t)); });
                    });
                }
                apply(ui::Prop::MaxLength);
                applyValue();
                break;
            }
            case ui::Prop::Items: {
                QStringList items;
                for (const std::string& s : model().Items().items()) items << qs(s);
                w()->clear();
                w()->addItems(items);
                // Clearing drops the current row, and filling an empty QComboBox makes Qt choose
                // the first row by itself. The index and text of the model are therefore put back
                // after the refill.
                applyValue();
                break;
            }
            case ui::Prop::ItemIndex: applyValue(); break;
            case ui::Prop::MaxLength:
                if (QLineEdit* e = w()->lineEdit()) e->setMaxLength(model().MaxLength() > 0 ? model().MaxLength() : 32767);
                break;
            case ui::Prop::DroppedDown:
                // Dropped down from a handler of the user's own press (the
                // login list drops down on entering): opening the list inside
                // that press lets its release close it again, so the list
                // opens once the press is done.
                if (model().DroppedDown() && model().Showing())
                    QTimer::singleShot(0, this, [this] {
                        // Everything is tested again because the state may have changed before the
                        // timer ran: the widget may be gone, the model may have closed the list or
                        // been hidden, or the list may already be open. The Syncing guard lets the
                        // dropping callback agree without writing DroppedDown a second time.
                        if (widget_ && model().DroppedDown() && model().Showing() && !w()->view()->isVisible()) {
                            Syncing s(syncing_);
                            w()->showPopup();
                        }
                    });
                else if (!model().DroppedDown())
                    w()->hidePopup();
                break;
            default: ControlView::apply(p);
        }
    }
    void applyColor() override { applyBaseColor(); }
    void applyCaption() override { applyValue(); }
    void applyValue() override {
        // The index goes first because setCurrentIndex overwrites the line edit with the text of
        // that row, or empties it for -1. A text that is in no row would be lost in the other
        // order. Equal text is not set again, which would move the caret while the user types.
        if (w()->currentIndex() != model().ItemIndex()) w()->setCurrentIndex(model().ItemIndex());
        if (QLineEdit* e = w()->lineEdit(); e && e->text() != qs(model().Text())) e->setText(qs(model().Text()));
    }
};

class ListBoxView : public View<ui::ListBox, QListWidget> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* l = new QListWidget(parent);
        l->setFocusPolicy(Qt::StrongFocus);
        // The model decides which rows are selected, also for a single-choice list. In this mode
        // Qt accepts any set of rows that applyValue marks and does not clear one row because
        // another is set.
        l->setSelectionMode(QAbstractItemView::MultiSelection);
        l->setUniformItemSizes(true);
        watch(l->viewport());
        // Keyboard moves: the toolkit moves the current row, the model
        // selects it (and runs OnClick, as a keyboard move does).
        connect(l, &QListWidget::currentRowChanged, this, [this](int row) {
            // applyValue moves the current row too and raises the same signal, which the syncing_
            // test stops. A row of -1 means there is no current item, as when the list is being
            // emptied, and is no choice of the user.
            if (syncing_ || row < 0) return;
            input([&] { model().userSelect(row); });
            resync();
        });
        return l;
    }
    bool clickOnRelease() const override { return false; }
    // Takes over the left press on the rows, so that the model and not Qt's own selection logic
    // decides what gets selected. Other buttons, other event types and other parts return false
    // and are left to the usual handling.
    bool mouseInput(QObject* part, QMouseEvent* e) override {
        if (part != w()->viewport() || e->button() != Qt::LeftButton || e->type() != QEvent::MouseButtonPress) return false;
        // Handlers run by the model may destroy this view, for instance by closing its window. The
        // guarded pointer turns null then, and resync() is not called on a dead object.
        QPointer<ControlView> self(this);
        // Two coordinate systems are in use: the model gets the point relative to the control,
        // while itemAt() expects it relative to the viewport, as the event carries it.
        QPoint p = toControl(part, e->position());
        QListWidgetItem* item = w()->itemAt(e->position().toPoint());
        input([&] {
            ui::ShiftState s = shiftState(e->modifiers(), e->buttons());
            // The mouse-down goes to the model first and may refuse the press, in which case
            // nothing is selected. A press below the last row still reports the mouse-down but
            // selects nothing, as there is no item.
            if (!model().userMouseDown(ui::MouseButton::Left, s, p.x(), p.y())) return;
            if (item) model().userSelect(w()->row(item), s);
        });
        if (self) resync();
        e->accept();
        return true;
    }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Items: {
                w()->clear();
                for (const std::string& s : model().Items().items()) w()->addItem(qs(s));
                apply(ui::Prop::ItemHeight);
                applyValue();
                break;
            }
            case ui::Prop::ItemHeight:
                for (int i = 0; i < w()->count(); ++i) w()->item(i)->setSizeHint(QSize(-1, model().ItemHeight()));
                break;
            case ui::Prop::ItemIndex:
            case ui::Prop::Selection:
            case ui::Prop::MultiSelect: applyValue(); break;
            default: ControlView::apply(p);
        }
    }
    void applyColor() override { applyBaseColor(); }
    void applyValue() override {
        // The model's list and the rows shown can differ in length while a change of the items is
        // still on its way here, so the loop stays within the shorter of the two.
        int n = std::min(w()->count(), model().Items().Count());
        for (int i = 0; i < n; ++i) {
            bool sel = model().Selected(i);
            if (w()->item(i)->isSelected() != sel) w()->item(i)->setSelected(sel);
        }
        // NoUpdate moves the current row without touching the selection. The default would select
        // or toggle that row and undo what the loop above has just set.
        if (w()->currentRow() != model().ItemIndex())
            w()->setCurrentRow(model().ItemIndex(), QItemSelectionModel::NoUpdate);
        if (model().ItemIndex() >= 0) w()->scrollToItem(w()->item(model().ItemIndex()));
    }
};

// ------------------------------------------------------------------ pages

class PageControlView : public View<ui::PageControl, PagesWidget> {
public:
    using View::View;
    // Called by a TabSheetView when its caption or tab visibility changes, since the tab of a page
    // is drawn by the page control and not by the page.
    void childChanged(ControlView&) override { rebuild(); }

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* p = new PagesWidget(parent);
        p->setFocusPolicy(Qt::StrongFocus);
        connect(p->tabs, &QTabBar::currentChanged, this, [this](int i) {
            // The index is checked against tabPages_ as well as against syncing_, because Qt also
            // emits this while rebuild() is removing and adding tabs, when the list of pages is
            // empty or shorter than the row of tabs.
            if (syncing_ || i < 0 || i >= static_cast<int>(tabPages_.size())) return;
            ui::TabSheet* page = tabPages_[static_cast<std::size_t>(i)];
            input([&] { model().userSelectTab(*page); });
            resync();
        });
        // A tab row always shows one tab chosen, also while the active page
        // has no tab (the splash page after login): a click on that tab
        // changes nothing in Qt's eyes, so it is taken here.
        connect(p->tabs, &QTabBar::tabBarClicked, this, [this, p](int i) {
            if (syncing_ || i < 0 || i >= static_cast<int>(tabPages_.size()) || i != p->tabs->currentIndex()) return;
            ui::TabSheet* page = tabPages_[static_cast<std::size_t>(i)];
            if (page == model().ActivePage()) return;
            // Put off until the tab bar is done with the press: choosing a page leads to
            // rebuild(), which removes all the tabs, and the bar would still be working with the
            // clicked one.
            QTimer::singleShot(0, this, [this, page] {
                input([&] { model().userSelectTab(*page); });
                resync();
            });
        });
        return p;
    }
    bool clickOnRelease() const override { return false; }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::ActivePage:
            case ui::Prop::TabVisible:
            case ui::Prop::PageIndex: rebuild(); break;
            case ui::Prop::Bounds:
                w()->tabHeight = model().TabHeight();
                ControlView::apply(p);
                w()->layoutTabs();
                break;
            default: ControlView::apply(p);
        }
    }
    void applyValue() override { rebuild(); }
    // Builds the tab row from scratch out of the pages that show a tab. With pages A, B and C,
    // where B has its tab hidden and C is active, tabPages_ becomes A, C and current becomes 1: a
    // tab index, not a page index.
    void rebuild() {
        QTabBar* tabs = w()->tabs;
        // Cleared before the tabs go, so that currentChanged signals raised by the removal find no
        // page and are ignored. For the same reason the first page is entered after its tab is
        // added: Qt selects a first tab by itself and signals index 0.
        tabPages_.clear();
        while (tabs->count()) tabs->removeTab(0);
        int current = -1;
        for (int i = 0; i < model().PageCount(); ++i) {
            ui::TabSheet& s = model().Pages(i);
            if (!s.TabVisible()) continue;
            if (&s == model().ActivePage()) current = tabs->count();
            tabs->addTab(qs(s.Caption()));
            tabPages_.push_back(&s);
        }
        // current is still -1 when the active page has no tab. QTabBar ignores an index out of
        // range, so the tab it chose by itself stays marked; the tabBarClicked handler above deals
        // with clicks on it.
        tabs->setCurrentIndex(current);
        w()->layoutTabs();
        w()->update();
    }
    // Maps a tab index to its page, in step with the tab bar. The pages belong to the model and
    // are not owned here.
    std::vector<ui::TabSheet*> tabPages_;
};

class TabSheetView : public ContainerView {
public:
    using ContainerView::ContainerView;
    // A page counts as shown only while it is the active one, so the sheets of one page control,
    // which share the same area, do not cover each other.
    bool shownInParent() const override {
        auto& s = static_cast<ui::TabSheet&>(control_);
        return s.Visible() && s.PageControl().ActivePage() == &s;
    }

protected:
    void apply(ui::Prop p) override {
        if (p == ui::Prop::TabVisible) tellPages();
        ControlView::apply(p);
    }
    void applyCaption() override { tellPages(); }
    void tellPages() {
        // The page control may have no view at this moment, and then there is no tab row to bring
        // up to date.
        if (ControlView* pc = r_.viewOf(&static_cast<ui::TabSheet&>(control_).PageControl())) pc->childChanged(*this);
    }
};

// ------------------------------------------------------------------ image

class ImageView : public View<ui::Image, ImageWidget> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* i = new ImageWidget(parent);
        i->setFocusPolicy(Qt::NoFocus);
        return i;
    }
    void applyColor() override { widget_->setAutoFillBackground(false); }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Picture:
            case ui::Prop::Canvas:
            case ui::Prop::Bounds:
                // A change of bounds needs a new composition as well: an image without a picture
                // is drawn on a ground of the control's own size.
                if (p == ui::Prop::Bounds) ControlView::apply(p);
                compose();
                break;
            case ui::Prop::Stretch:
            case ui::Prop::Center:
            case ui::Prop::Proportional:
                w()->stretch = model().Stretch();
                w()->center = model().Center();
                w()->proportional = model().Proportional();
                w()->update();
                break;
            default: ControlView::apply(p);
        }
    }
    void compose();
};

QPen qpen(const ui::Pen& p) {
    if (p.Style == ui::PenStyle::Clear) return Qt::NoPen;
    // A width of zero or less is drawn as one pixel. Below, styles other than Dash and Dot come
    // out as a solid line; Clear has already returned an invisible pen.
    QPen q(qcolor(p.Color), std::max(1, p.Width));
    q.setStyle(p.Style == ui::PenStyle::Dash ? Qt::DashLine : p.Style == ui::PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    return q;
}

QBrush qbrush(const ui::Brush& b) {
    return b.Style == ui::BrushStyle::Clear ? QBrush(Qt::NoBrush) : QBrush(qcolor(b.Color));
}

QPolygon qpolygon(const std::vector<ui::Point>& pts) {
    QPolygon poly;
    for (const ui::Point& p : pts) poly << QPoint(p.x, p.y);
    return poly;
}

// Replays the recorded canvas operations, in their order, on top of the picture and hands the
// result to the widget. It starts from the picture each time, so calling it again does not draw
// the operations twice. With neither a picture nor operations the widget gets a null image.
void ImageView::compose() {
    ui::Image& img = model();
    QImage out = qimage(img.Picture());
    const auto& ops = img.Canvas().ops();
    if (out.isNull() && !ops.empty()) {
        // Drawing without a picture needs a ground, which is transparent so that what lies behind
        // the control stays visible. The size is at least 1 by 1, because a QImage of size zero is
        // null and cannot be painted on.
        out = QImage(std::max(1, img.Width()), std::max(1, img.Height()), QImage::Format_ARGB32);
        out.fill(Qt::transparent);
    }
    if (!ops.empty()) {
        // QPainter cannot paint on images with a colour table, which a loaded picture may have, so
        // the picture is brought to 32 bits with alpha first.
        out = out.convertToFormat(QImage::Format_ARGB32);
        QPainter p(&out);
        for (const ui::CanvasOp& op : ops) {
            p.setPen(qpen(op.pen));
            p.setBrush(qbrush(op.brush));
            // The classic rectangle excludes its right and bottom edges.
            QRect r(op.rect.left, op.rect.top, op.rect.width(), op.rect.height());
            switch (op.kind) {
                case ui::CanvasOp::Kind::FillRect: p.fillRect(r, qbrush(op.brush)); break;
                // With a pen of one pixel drawRect covers one pixel more than the rectangle each
                // way. A width of 10 from x 0 is passed on as 9 and touches the columns 0 to 9.
                // fillRect covers the exact size and needs no such correction.
                case ui::CanvasOp::Kind::Rectangle: p.drawRect(r.adjusted(0, 0, -1, -1)); break;
                case ui::CanvasOp::Kind::Ellipse: p.drawEllipse(r.adjusted(0, 0, -1, -1)); break;
                case ui::CanvasOp::Kind::Polygon: p.drawPolygon(qpolygon(op.points)); break;
                case ui::CanvasOp::Kind::Polyline: p.drawPolyline(qpolygon(op.points)); break;
                case ui::CanvasOp::Kind::Text: {
                    QFont f = qfont(op.font);
                    p.setFont(f);
                    QFontMetrics fm(f);
                    // The text box is measured from its upper left corner in the operation's own
                    // font. Any brush but Clear fills that box first, so the text stands on a
                    // ground of the brush colour.
                    QRect tr(op.at.x, op.at.y, fm.horizontalAdvance(qs(op.text)), fm.height());
                    if (op.brush.Style != ui::BrushStyle::Clear) p.fillRect(tr, qbrush(op.brush));
                    // QPainter draws text with the pen, and the pen set at the top of the loop is
                    // the one for lines, which may even be invisible. The next operation sets its
                    // own pen again.
                    p.setPen(qcolor(op.font.color));
                    p.drawText(tr, Qt::AlignLeft | Qt::AlignTop, qs(op.text));
                    break;
                }
            }
        }
    }
    // The painter's block has ended by now, as it must before the image is used elsewhere. The
    // display flags are copied along with the image, so the widget does not paint a new picture
    // with old settings.
    w()->composed = out;
    w()->stretch = img.Stretch();
    w()->center = img.Center();
    w()->proportional = img.Proportional();
    w()->update();
}

// ------------------------------------------------------------------ values

// The classic date format letters in Qt's: m is the month (the minute after
// an hour), n the minute, h the hour.
QString qtDateFormat(const std::string& f) {
    // "dd.mm.yyyy hh:mm" becomes "dd.MM.yyyy HH:mm": the first mm comes before any hour and is the
    // month, the second follows one and is the minute. A day or year letter ends the hour's
    // effect, so in "hh:nn dd.mm" the last mm is the month again.
    QString in = qs(f), out;
    bool afterHour = false;
    for (qsizetype i = 0; i < in.size(); ++i) {
        QChar c = in[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Quoted text is copied without being translated, and either kind of quote becomes the
            // single quote that Qt uses. A quote that is not closed takes the rest of the string.
            // Setting i to the closing quote lets the loop step past it.
            qsizetype j = in.indexOf(c, i + 1);
            if (j < 0) j = in.size();
            out += QLatin1Char('\'') + in.mid(i + 1, j - i - 1) + QLatin1Char('\'');
            i = j;
            continue;
        }
        switch (c.toLower().unicode()) {
            case 'h': out += QLatin1Char('H'); afterHour = true; break;
            case 'n': out += QLatin1Char('m'); break;
            case 'm': out += afterHour ? QLatin1Char('m') : QLatin1Char('M'); break;
            case 'd': out += QLatin1Char('d'); afterHour = false; break;
            case 'y': out += QLatin1Char('y'); afterHour = false; break;
            case 's': out += QLatin1Char('s'); break;
            case 'z': out += QLatin1Char('z'); break;
            default: out += c;
        }
    }
    return out;
}

class DateTimePickerView : public View<ui::DateTimePicker, QDateTimeEdit> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* d = new QDateTimeEdit(parent);
        d->setFocusPolicy(Qt::StrongFocus);
        d->setMinimumDate(QDate(1753, 1, 1));
        // The edit field of the date control is a child widget that receives the input itself, so
        // it has to be watched. QAbstractSpinBox keeps its lineEdit() protected, hence the search
        // through the children.
        for (QObject* o : d->children())
            if (auto* e = qobject_cast<QLineEdit*>(o)) watch(e);
        connect(d, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& t) {
            fromUser([&] { model().userSetDateTime(modelDateTime(t)); });
        });
        return d;
    }
    bool clickOnRelease() const override { return false; }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Kind:
            case ui::Prop::Format: {
                bool date = model().Kind() == ui::DateTimeKind::Date;
                // The first rule that fits wins: the model's own format, then the time of day for
                // a time picker, then the long or short date. The long date follows the Russian
                // locale whatever the system is set to. The calendar drops down for the date kind
                // alone.
                QString f;
                if (!model().Format().empty())
                    f = qtDateFormat(model().Format());
                else if (!date)
                    f = QStringLiteral("HH:mm:ss");
                else if (model().DateFormat() == ui::DateFormat::Long)
                    f = QLocale(QLocale::Russian, QLocale::Russia).dateFormat(QLocale::LongFormat);
                else
                    f = QStringLiteral("dd.MM.yyyy");
                w()->setDisplayFormat(f);
                w()->setCalendarPopup(date);
                break;
            }
            case ui::Prop::DateTime: applyValue(); break;
            default: ControlView::apply(p);
        }
    }
    void applyColor() override { applyBaseColor(); }
    void applyValue() override {
        QDateTime t = qdatetime(model().DateTime());
        if (w()->dateTime() != t) w()->setDateTime(t);
    }
};

class SpinButtonView : public View<ui::SpinButton, ArrowsWidget> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* a = new ArrowsWidget(parent);
        // The arrows hold no value of their own: a click tells the model to step, and nothing has
        // to be shown on this widget in return.
        connect(a->up, &QToolButton::clicked, this, [this] { input([this] { model().userUp(); }); });
        connect(a->down, &QToolButton::clicked, this, [this] { input([this] { model().userDown(); }); });
        return a;
    }
    bool clickOnRelease() const override { return false; }
};

class UpDownView : public View<ui::UpDown, ArrowsWidget> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* a = new ArrowsWidget(parent);
        connect(a->up, &QToolButton::clicked, this, [this] { input([this] { model().userClickButton(ui::UDBtnType::Up); }); });
        connect(a->down, &QToolButton::clicked, this,
                [this] { input([this] { model().userClickButton(ui::UDBtnType::Down); }); });
        return a;
    }
    bool clickOnRelease() const override { return false; }
};

class GaugeView : public View<ui::Gauge, GaugeWidget> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override { return new GaugeWidget(parent); }
    void apply(ui::Prop p) override {
        // The widget draws from copied fields that depend on each other, so a change of any of
        // these properties refreshes all of them.
        switch (p) {
            case ui::Prop::Progress:
            case ui::Prop::Min:
            case ui::Prop::Max:
            case ui::Prop::Kind:
            case ui::Prop::Format:
            case ui::Prop::Color: {
                ui::Gauge& g = model();
                w()->kind = static_cast<int>(g.Kind());
                w()->percent = g.PercentDone();
                double range = static_cast<double>(g.MaxValue()) - g.MinValue();
                // Progress 35 between 10 and 60 gives 25 / 50 = 0.5. An empty or reversed range
                // gives 0 and avoids a division by zero. The conversion to double comes before the
                // subtraction, so far-apart limits cannot overflow an int. The result is not
                // clamped here.
                w()->fraction = range > 0 ? (static_cast<double>(g.Progress()) - g.MinValue()) / range : 0.0;
                w()->showText = g.ShowText();
                w()->fore = qcolor(g.ForeColor());
                w()->back = qcolor(g.BackColor());
                w()->update();
                break;
            }
            default: ControlView::apply(p);
        }
    }
};

class AnalogClockView : public View<ui::AnalogClock, ClockWidget> {
public:
    using View::View;

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* c = new ClockWidget(parent);
        // The timer is a child of the clock widget and is deleted with it. Its timeout goes
        // straight to the widget's update(), so each second brings a repaint without passing
        // through the model; qOverload<> picks the update() that takes no arguments.
        tick_ = new QTimer(c);
        tick_->setInterval(1000);
        connect(tick_, &QTimer::timeout, c, qOverload<>(&QWidget::update));
        return c;
    }
    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Active:
                if (model().Active()) tick_->start();
                else tick_->stop();
                break;
            case ui::Prop::Format:
                w()->showDate = model().ShowDate();
                w()->update();
                break;
            default: ControlView::apply(p);
        }
    }
    // Null until createWidget has run, so Active must not be applied before the widget exists. The
    // widget owns the timer; this is a plain reference to it.
    QTimer* tick_ = nullptr;
};

}  // namespace

// The single place where a control kind is tied to its view class; the unchecked casts in View
// rely on it. A new kind needs its line here with a view whose model type matches. The caller owns
// the returned view.
std::unique_ptr<ControlView> makeView(Renderer& r, ui::Control& c) {
    using K = ui::ControlKind;
    switch (c.controlKind()) {
        case K::Form: return makeFormView(r, c);
        case K::Button: return std::make_unique<ButtonView>(r, c);
        case K::BitBtn: return std::make_unique<BitBtnView>(r, c);
        case K::SpeedButton: return std::make_unique<SpeedButtonView>(r, c);
        case K::Panel: return std::make_unique<PanelView>(r, c);
        case K::Label: return std::make_unique<LabelView>(r, c);
        case K::Edit: return std::make_unique<EditView>(r, c);
        case K::Memo: return std::make_unique<MemoView>(r, c);
        case K::CheckBox: return std::make_unique<CheckBoxView>(r, c);
        case K::RadioButton: return std::make_unique<RadioButtonView>(r, c);
        case K::RadioGroup: return std::make_unique<RadioGroupView>(r, c);
        case K::GroupBox: return std::make_unique<GroupBoxView>(r, c);
        case K::ComboBox: return std::make_unique<ComboBoxView>(r, c);
        case K::ListBox: return std::make_unique<ListBoxView>(r, c);
        case K::PageControl: return std::make_unique<PageControlView>(r, c);
        case K::TabSheet: return std::make_unique<TabSheetView>(r, c);
        case K::Image: return std::make_unique<ImageView>(r, c);
        case K::DateTimePicker: return std::make_unique<DateTimePickerView>(r, c);
        case K::SpinButton: return std::make_unique<SpinButtonView>(r, c);
        case K::UpDown: return std::make_unique<UpDownView>(r, c);
        case K::Gauge: return std::make_unique<GaugeView>(r, c);
        case K::DataGrid: return makeGridView(r, c);
        case K::AnalogClock: return std::make_unique<AnalogClockView>(r, c);
    }
    // A kind without a case above gets a plain container, so its child controls still have a
    // widget to stand on.
    return std::make_unique<ContainerView>(r, c);
}

}  // namespace uiqt
