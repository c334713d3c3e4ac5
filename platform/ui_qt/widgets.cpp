/*
 * Paints and lays out the custom widgets from plain public fields that other code fills in.
 * Painting reads those fields, the palette and the size afresh on each paint event, and nothing
 * here calls for a repaint after a field changes. The panel, image, gauge and clock are drawn
 * wholly in their paint events. The pages and arrows widgets instead hold Qt child widgets, which
 * their resize events place.
 */
#include "platform/ui_qt/widgets.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTime>
#include <QToolButton>

#include <cmath>

#include "platform/text/datetime.h"
#include "platform/ui/controls.h"
#include "platform/ui_qt/convert.h"

namespace uiqt {

namespace {

// One classic bevel ring: light on the top and left for a raised edge,
// dark there for a lowered one.
void drawBevel(QPainter& p, QRect& r, ui::BevelCut cut, int width) {
    // None takes no room at all, whereas Space draws nothing but still shrinks the rectangle by
    // the full width.
    if (cut == ui::BevelCut::None) return;
    QColor light = qcolor(ui::clBtnHighlight), dark = qcolor(ui::clBtnShadow);
    if (cut == ui::BevelCut::Lowered) std::swap(light, dark);
    for (int i = 0; i < width; ++i) {
        if (cut != ui::BevelCut::Space) {
            p.setPen(light);
            p.drawLine(r.left(), r.top(), r.right(), r.top());
            p.drawLine(r.left(), r.top(), r.left(), r.bottom());
            p.setPen(dark);
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
        // The caller's rectangle shrinks by one pixel a side per ring, so whatever is drawn next
        // lands inside the bevel.
        r.adjust(1, 1, -1, -1);
    }
}

}  // namespace

void PanelWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    if (singleBorder) {
        p.setPen(qcolor(ui::clWindowFrame));
        // A one pixel pen draws the right and bottom edges just outside the rectangle, so it is
        // made one smaller to stay within the widget.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    drawBevel(p, r, outer, bevelWidth);
    r.adjust(borderWidth, borderWidth, -borderWidth, -borderWidth);
    drawBevel(p, r, inner, bevelWidth);
    if (text.isEmpty()) return;
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setFont(font());
    p.drawText(r, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine), text);
}

void ImageWidget::paintEvent(QPaintEvent*) {
    if (composed.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize img = composed.size();
    QRect target(QPoint(0, 0), img);
    if (stretch) {
        // Stretching may enlarge the picture; proportional alone only shrinks one that is too big.
        // A 200x100 picture in a 100x100 widget becomes 100x50 with proportional set, and centring
        // then moves its top to y 25.
        QSize s = proportional ? img.scaled(size(), Qt::KeepAspectRatio) : size();
        target = QRect(QPoint(0, 0), s);
    } else if (proportional && (img.width() > width() || img.height() > height())) {
        target = QRect(QPoint(0, 0), img.scaled(size(), Qt::KeepAspectRatio));
    }
    if (center) target.moveCenter(rect().center());
    p.drawImage(target, composed);
}

void GaugeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, back);
    p.setPen(Qt::black);
    p.drawRect(r);
    // The area inside the outline: in a widget 102 pixels wide it runs from x 1 to 100, so a
    // fraction of 0.25 fills 25 pixels. The fraction is expected to lie between 0 and 1.
    QRect in = r.adjusted(1, 1, 0, 0);
    switch (static_cast<ui::GaugeKind>(kind)) {
        case ui::GaugeKind::HorizontalBar:
            p.fillRect(QRect(in.left(), in.top(), static_cast<int>(in.width() * fraction), in.height()), fore);
            break;
        case ui::GaugeKind::VerticalBar: {
            int h = static_cast<int>(in.height() * fraction);
            // The bar grows upwards. QRect's bottom is the last row inside, hence the added one:
            // with bottom 100 and h 25 it covers rows 76 to 100.
            p.fillRect(QRect(in.left(), in.bottom() - h + 1, in.width(), h), fore);
            break;
        }
        case ui::GaugeKind::Pie:
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(fore);
            // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The
            // slice starts at twelve, and the negative span turns it clockwise.
            p.drawPie(in.adjusted(2, 2, -2, -2), 90 * 16, -static_cast<int>(360 * 16 * fraction));
            break;
        case ui::GaugeKind::Needle: {
            p.setRenderHint(QPainter::Antialiasing);
            QPointF c(in.center().x(), in.bottom());
            double radius = std::min(in.width() / 2.0, static_cast<double>(in.height())) - 2;
            // Fraction 0 points left, 0.5 straight up and 1 right. The sine is negated below
            // because y grows downwards.
            double a = M_PI * (1.0 - fraction);
            p.setPen(QPen(fore, 2));
            p.drawLine(c, c + QPointF(radius * std::cos(a), -radius * std::sin(a)));
            break;
        }
        case ui::GaugeKind::Text: break;
    }
    if (showText) {
        p.setPen(palette().color(QPalette::WindowText));
        // The label comes from percent while the shapes use fraction, so both must be set together
        // to agree.
        p.drawText(r, Qt::AlignCenter, QString::number(percent) + QLatin1Char('%'));
    }
}

void ClockWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    int side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    // From here on the face is 200 units across with its centre at the origin, whatever the
    // widget's size.
    p.scale(side / 200.0, side / 200.0);
    p.setPen(QPen(palette().color(QPalette::WindowText), 2));
    p.drawEllipse(QPointF(0, 0), 96, 96);
    for (int i = 0; i < 12; ++i) {
        p.drawLine(0, -88, 0, -96);
        // Twelve turns of 30 degrees make a full circle, so the axes are upright again for the
        // date and hands.
        p.rotate(30);
    }
    text::DateParts now = text::decode(text::now());
    if (showDate)
        p.drawText(QRectF(-60, 30, 120, 24), Qt::AlignCenter,
                   QDate(now.year, now.month, now.day).toString(QStringLiteral("dd.MM.yyyy")));
    // Draws one hand, clockwise from twelve, with a tail of 8 units behind the centre. Saving and
    // restoring keeps one hand's rotation from adding to the next.
    auto hand = [&](double angle, double length, double width) {
        p.save();
        p.rotate(angle);
        p.setPen(QPen(palette().color(QPalette::WindowText), width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, 8), QPointF(0, -length));
        p.restore();
    };
    // The hour hand creeps with the minutes: 15:30 gives 30 * 3.5 = 105 degrees.
    hand(30.0 * ((now.hour % 12) + now.minute / 60.0), 50, 6);
    hand(6.0 * (now.minute + now.second / 60.0), 75, 4);
    p.setPen(Qt::red);
    hand(6.0 * now.second, 85, 1);
}

PagesWidget::PagesWidget(QWidget* parent) : QWidget(parent), tabs(new QTabBar(this)) {
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    tabs->setFocusPolicy(Qt::NoFocus);
}

// A resize calls this by itself; after a change of tabHeight or of the number of tabs it has to be
// called explicitly. Without tabs the bar gets no height.
void PagesWidget::layoutTabs() { tabs->setGeometry(0, 0, width(), tabs->count() ? tabHeight + 2 : 0); }

void PagesWidget::resizeEvent(QResizeEvent*) { layoutTabs(); }

void PagesWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(this);
    // Must match the height used in layoutTabs, so that the frame begins where the bar ends.
    int top = tabs->count() ? tabHeight + 2 : 0;
    opt.rect = rect().adjusted(0, top, 0, 0);
    opt.shape = QTabBar::RoundedNorth;
    opt.tabBarSize = tabs->size();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
}

ArrowsWidget::ArrowsWidget(QWidget* parent) : QWidget(parent), up(new QToolButton(this)), down(new QToolButton(this)) {
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setFocusPolicy(Qt::NoFocus);
        // Holding an arrow down keeps sending clicks.
        b->setAutoRepeat(true);
    }
}

void ArrowsWidget::resizeEvent(QResizeEvent*) {
    int h = height() / 2;
    up->setGeometry(0, 0, width(), h);
    // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
    down->setGeometry(0, h, width(), height() - h);
}

}  // namespace uiqt
