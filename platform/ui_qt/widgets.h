#pragma once
// Widgets of our own for controls Qt has no widget for: the classic panel
// (bevels and a centred caption), the image (picture plus the canvas drawn
// over it), the gauge, the analogue clock, the page control's frame and the
// arrow pairs of spin and up-down buttons. Tests read their state.

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

#include "platform/ui/types.h"

class QTabBar;
class QToolButton;

namespace uiqt {

class PanelWidget : public QWidget {
public:
    using QWidget::QWidget;
    QString text;
    Qt::Alignment alignment = Qt::AlignCenter;
    ui::BevelCut outer = ui::BevelCut::Raised, inner = ui::BevelCut::None;
    int bevelWidth = 1, borderWidth = 0;
    bool singleBorder = false;

protected:
    void paintEvent(QPaintEvent*) override;
};

class ImageWidget : public QWidget {
public:
    using QWidget::QWidget;
    // The picture with the canvas drawn over it, at the picture's size.
    QImage composed;
    bool stretch = false, center = false, proportional = false;

protected:
    void paintEvent(QPaintEvent*) override;
};

class GaugeWidget : public QWidget {
public:
    using QWidget::QWidget;
    int kind = 0;  // ui::GaugeKind
    int percent = 0;
    double fraction = 0;
    bool showText = true;
    QColor fore, back;

protected:
    void paintEvent(QPaintEvent*) override;
};

class ClockWidget : public QWidget {
public:
    using QWidget::QWidget;
    bool showDate = true;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A page control: tabs across the top, the sheets' widgets below (placed
// by the model like any child), a frame around them.
class PagesWidget : public QWidget {
public:
    explicit PagesWidget(QWidget* parent);
    QTabBar* tabs;
    int tabHeight = 24;
    void layoutTabs();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
};

// Two arrow buttons, up above down.
class ArrowsWidget : public QWidget {
public:
    explicit ArrowsWidget(QWidget* parent);
    QToolButton* up;
    QToolButton* down;

protected:
    void resizeEvent(QResizeEvent*) override;
};

}  // namespace uiqt
