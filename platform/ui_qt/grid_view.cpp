// The data grid as a Qt table view over the dataset's buffered rows. Every
// cell's look comes from the model (DataGrid::cellView, which runs the
// per-cell callback): text, font, font colour, background and highlight.
// The view keeps no selection or current cell of its own; clicks, keys and
// the wheel go to the model, which moves the dataset.

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <map>
#include <optional>
#include <stdexcept>

#include "platform/ui/application.h"
#include "platform/ui/grid.h"
#include "platform/ui_qt/convert.h"
#include "platform/ui_qt/qt_host.h"
#include "platform/ui_qt/views.h"

namespace uiqt {

namespace {

// Whether a cell lies in the dataset's current row.
constexpr int CurrentRowRole = Qt::UserRole + 1;

class GridModel : public QAbstractTableModel {
public:
    GridModel(ui::DataGrid& g, QtHost& host) : grid_(g), host_(host) {}

    int rowCount(const QModelIndex& parent) const override {
        if (parent.isValid()) return 0;
        ui::DataSetSource* s = grid_.DataSource();
        return s && s->isOpen() ? s->rowCount() : 0;
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_.columnCount(); }

    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        switch (role) {
            case Qt::DisplayRole:
            case Qt::FontRole:
            case Qt::ForegroundRole:
            case Qt::BackgroundRole:
            case CurrentRowRole:
            case Qt::ToolTipRole: break;
            case Qt::TextAlignmentRole: return QVariant::fromValue(alignment(i.column()) | Qt::AlignVCenter);
            default: return {};
        }
        const ui::CellView* v = cell(i.row(), i.column());
        if (!v) return {};
        switch (role) {
            case Qt::DisplayRole: return qs(v->text);
            case Qt::FontRole: return qfont(v->font);
            case Qt::ForegroundRole: return QBrush(qcolor(v->highlight ? ui::clHighlightText : v->font.color));
            case Qt::BackgroundRole: return QBrush(qcolor(v->highlight ? ui::clHighlight : v->background));
            case CurrentRowRole: return v->current && !v->highlight;
            case Qt::ToolTipRole: return cut(i.column(), *v) ? qs(v->text) : QVariant();
            default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || section < 0 || section >= grid_.columnCount()) return {};
        try {
            if (role == Qt::DisplayRole) return qs(grid_.columnTitle(section));
            if (role == Qt::FontRole) return qfont(grid_.Font().data());
        } catch (const std::exception&) {
        }
        return {};
    }

    void reset() {
        beginResetModel();
        cache_.clear();
        endResetModel();
    }
    // Every cell's look may have changed (current row, selection, focus, a
    // repaint asked by code after the callback's inputs changed).
    void refresh() {
        cache_.clear();
        int rows = rowCount({}), cols = columnCount({});
        if (rows > 0 && cols > 0) emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
    }
    void clearCache() { cache_.clear(); }

private:
    // Whether the cell's text is wider than its column shows it: its whole
    // text is then the cell's hint.
    bool cut(int col, const ui::CellView& v) const {
        constexpr int kMargins = 8;  // the delegate's padding on both sides
        return QFontMetrics(qfont(v.font)).horizontalAdvance(qs(v.text)) + kMargins > grid_.columnWidth(col);
    }

    Qt::Alignment alignment(int col) const {
        if (col < 0 || col >= grid_.Columns().Count()) return Qt::AlignLeft;
        return qalignment(grid_.Columns()[col].Alignment());
    }

    // One computation per cell and paint: Qt asks for every role separately.
    const ui::CellView* cell(int row, int col) const {
        auto key = std::make_pair(row, col);
        auto it = cache_.find(key);
        if (it != cache_.end()) return &it->second;
        try {
            return &cache_.emplace(key, grid_.cellView(row, col)).first->second;
        } catch (const std::exception& e) {
            report(e.what());
            return nullptr;
        }
    }

    // A failing cell callback is shown once, outside the paint.
    void report(const std::string& what) const {
        if (reporting_) return;
        reporting_ = true;
        QTimer::singleShot(0, const_cast<GridModel*>(this), [this, what] {
            host_.run([&] { throw std::runtime_error(what); });
            reporting_ = false;
        });
    }

    ui::DataGrid& grid_;
    QtHost& host_;
    mutable std::map<std::pair<int, int>, ui::CellView> cache_;
    mutable bool reporting_ = false;
};

// Draws cells from their roles only: the model's highlight replaces Qt's
// selection and focus marks. The current row, when the grid does not
// highlight it (it has no focus), is framed, so a user always sees which row
// a button below the grid acts on; the cell callback's colours stay.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        if (!index.data(CurrentRowRole).toBool()) return;
        p->save();
        p->setPen(QPen(qcolor(ui::clHighlight), 1));
        const QRect& r = option.rect;
        p->drawLine(r.left(), r.top(), r.right(), r.top());
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_MouseOver);
    }
};

class GridView : public ControlView {
public:
    GridView(Renderer& r, ui::Control& c) : ControlView(r, c) {}

protected:
    ui::DataGrid& model() const { return static_cast<ui::DataGrid&>(control_); }
    QTableView* w() const { return static_cast<QTableView*>(widget_.data()); }

    QWidget* createWidget(QWidget* parent) override {
        auto* t = new QTableView(parent);
        data_ = new GridModel(model(), r_.host());
        data_->setParent(t);
        t->setModel(data_);
        t->setItemDelegate(new CellDelegate(t));
        t->setSelectionMode(QAbstractItemView::NoSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        t->setAutoScroll(false);
        t->setWordWrap(false);
        t->setCornerButtonEnabled(false);
        t->setFocusPolicy(Qt::StrongFocus);
        t->verticalHeader()->hide();
        t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        t->verticalHeader()->setMinimumSectionSize(1);
        QHeaderView* h = t->horizontalHeader();
        h->setSectionsClickable(true);
        h->setHighlightSections(false);
        h->setSectionResizeMode(QHeaderView::Interactive);
        // A column the user widened keeps its width in the model.
        connect(h, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
            if (syncing_) return;
            resizing_ = true;
            input([&] { model().userResizeColumn(col, size); });
            resizing_ = false;
        });
        connect(h, &QHeaderView::sectionClicked, this, [this](int col) {
            input([&] { model().userClickTitle(col); });
        });
        connect(t->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
            if (syncing_ || v == model().TopRow()) return;
            input([&] { model().userScrollTo(v); });
            resync();
        });
        viewport_ = t->viewport();
        watch(viewport_);
        return t;
    }

    bool clickOnRelease() const override { return false; }
    bool wheelToWidget() const override { return false; }

    void apply(ui::Prop p) override {
        switch (p) {
            case ui::Prop::Columns:
                // The user's own drag on the header: the view has the width already.
                if (resizing_) break;
                [[fallthrough]];
            case ui::Prop::DataSource:
            case ui::Prop::Rows:
                data_->reset();
                applyColumns();
                applyTop();
                break;
            case ui::Prop::CurrentRow:
            case ui::Prop::Selection:
            case ui::Prop::Focus:
            case ui::Prop::Repaint:
                data_->refresh();
                applyTop();
                break;
            case ui::Prop::Options:
                w()->horizontalHeader()->setVisible(model().ShowTitles());
                data_->refresh();
                break;
            case ui::Prop::TopRow: applyTop(); break;
            case ui::Prop::RowHeight:
                w()->verticalHeader()->setDefaultSectionSize(model().RowHeight());
                w()->horizontalHeader()->setFixedHeight(model().TitleHeight());
                applyTop();
                break;
            case ui::Prop::Font:
                ControlView::apply(p);
                w()->horizontalHeader()->setFont(qfont(model().Font().data()));
                data_->refresh();
                break;
            case ui::Prop::Color: {
                QPalette pal = w()->palette();
                pal.setColor(QPalette::Base, qcolor(model().Color()));
                w()->setPalette(pal);
                data_->refresh();
                break;
            }
            default: ControlView::apply(p);
        }
    }

    void applyColumns() {
        int n = model().columnCount();
        for (int c = 0; c < n; ++c) {
            w()->setColumnWidth(c, model().columnWidth(c));
            w()->setColumnHidden(c, !model().columnVisible(c));
        }
    }

    void applyTop() {
        QScrollBar* sb = w()->verticalScrollBar();
        if (sb->value() != model().TopRow()) sb->setValue(model().TopRow());
    }

    void applyValue() override {
        data_->refresh();
        applyTop();
    }

    bool mouseInput(QObject* part, QMouseEvent* e) override {
        if (part != viewport_) return false;
        QPointer<ControlView> self(this);
        QPoint p = toControl(part, e->position());
        QModelIndex idx = w()->indexAt(e->position().toPoint());
        ui::MouseButton b = mouseButton(e->button());
        ui::ShiftState s = shiftState(e->modifiers(), e->buttons());
        switch (e->type()) {
            case QEvent::MouseButtonPress:
                input([&] {
                    if (!model().userMouseDown(b, s, p.x(), p.y())) return;
                    if (b == ui::MouseButton::Left && idx.isValid()) model().userClickCell(idx.row(), idx.column(), s);
                });
                break;
            case QEvent::MouseButtonDblClick:
                input([&] {
                    if (!model().userMouseDown(b, s | ui::ssDouble, p.x(), p.y())) return;
                    if (b != ui::MouseButton::Left) return;
                    if (idx.isValid())
                        model().userDblClickCell(idx.row(), idx.column());
                    else
                        model().userDblClick();
                });
                break;
            case QEvent::MouseButtonRelease: input([&] { model().userMouseUp(b, s, p.x(), p.y()); }); break;
            default: return false;
        }
        if (self) resync();
        e->accept();
        return true;
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        // The callback runs afresh for every paint: what it reads may have
        // changed without the grid knowing.
        if (o == viewport_ && e->type() == QEvent::Paint) data_->clearCache();
        if (o == viewport_ && e->type() == QEvent::ContextMenu) {
            // The row under the mouse, as the view lays its rows out; the
            // keyboard's menu key keeps the current row.
            auto* c = static_cast<QContextMenuEvent*>(e);
            const QModelIndex idx = c->reason() == QContextMenuEvent::Mouse ? w()->indexAt(c->pos()) : QModelIndex();
            const QPoint p = toControl(o, c->pos());
            QPointer<ControlView> self(this);
            input([&] { model().userContextMenuOnRow(idx.isValid() ? idx.row() : -1, p.x(), p.y()); });
            if (self) resync();
            e->accept();
            return true;
        }
        return ControlView::eventFilter(o, e);
    }

    GridModel* data_ = nullptr;
    // Kept apart from the view: events reach the filter while the view is
    // being destroyed, when it is no table view any more.
    QPointer<QWidget> viewport_;
    bool resizing_ = false;
};

}  // namespace

std::unique_ptr<ControlView> makeGridView(Renderer& r, ui::Control& c) { return std::make_unique<GridView>(r, c); }

}  // namespace uiqt
