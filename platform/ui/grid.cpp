/*
 * Shows the rows of a DataSetSource as a scrolling grid with a current cell and an optional
 * multi-row selection. The dataset owns the current row: clicks, keys and the wheel ask it to
 * move, and dataSetEvent() makes the view follow when it reports a scroll. The selection holds row
 * keys instead of row numbers, and keys without a row are dropped when the data changes. Without
 * explicit columns the dataset's field names serve as columns, with their widths kept in
 * fieldWidths_. VisibleCells() gathers the cells in view, each built by cellView().
 */
#include "platform/ui/grid.h"

#include <algorithm>
#include <stdexcept>

namespace ui {

// ------------------------------------------------------------------ columns

void GridColumn::changed() {
    // grid_ is set by GridColumns::Add(); a column without a grid has nobody to notify.
    if (grid_) grid_->changed(Prop::Columns);
}

void GridColumn::FieldName(const std::string& v) {
    if (v == field_) return;
    field_ = v;
    changed();
}

void GridColumn::Title(const std::string& v) {
    if (v == title_) return;
    title_ = v;
    changed();
}

void GridColumn::Width(int v) {
    if (v == width_) return;
    width_ = v;
    changed();
}

void GridColumn::Visible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    changed();
}

void GridColumn::DisplayFormat(const std::string& v) {
    if (v == format_) return;
    format_ = v;
    changed();
}

void GridColumn::Alignment(ui::Alignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    changed();
}

GridColumn& GridColumns::operator[](int i) {
    if (i < 0 || i >= Count()) throw std::out_of_range("Column index out of bounds (" + std::to_string(i) + ")");
    return *cols_[static_cast<std::size_t>(i)];
}

const GridColumn& GridColumns::operator[](int i) const {
    if (i < 0 || i >= Count()) throw std::out_of_range("Column index out of bounds (" + std::to_string(i) + ")");
    return *cols_[static_cast<std::size_t>(i)];
}

GridColumn& GridColumns::Add() {
    auto c = std::make_unique<GridColumn>();
    c->grid_ = &grid_;
    // Taken before push_back, so the index equals the position the column is about to get.
    c->index_ = Count();
    cols_.push_back(std::move(c));
    grid_.changed(Prop::Columns);
    // Columns are held by pointer, so this reference survives later additions, but not Clear().
    return *cols_.back();
}

GridColumn& GridColumns::Add(const std::string& field, const std::string& title, int width) {
    GridColumn& c = Add();
    // Written straight to the fields, so adding a column sends only the one notification from
    // Add().
    c.field_ = field;
    c.title_ = title;
    c.width_ = width;
    return c;
}

void GridColumns::Clear() {
    if (cols_.empty()) return;
    cols_.clear();
    grid_.changed(Prop::Columns);
}

GridColumn* GridColumns::ByField(const std::string& field) {
    for (auto& c : cols_)
        if (c->field_ == field) return c.get();
    return nullptr;
}

// ------------------------------------------------------------------ selection

bool SelectedRows::contains(std::int64_t key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

bool SelectedRows::CurrentRowSelected() const {
    DataSetSource* s = grid_.source_;
    // A negative current row means there is none, and then there is no key to look up.
    if (!s || s->currentRow() < 0) return false;
    return contains(s->rowKey(s->currentRow()));
}

void SelectedRows::CurrentRowSelected(bool v) {
    DataSetSource* s = grid_.source_;
    if (!s || s->currentRow() < 0) return;
    set(s->rowKey(s->currentRow()), v);
}

void SelectedRows::set(std::int64_t key, bool v) {
    // Skipping a key already in the wanted state keeps duplicates out of keys_ and sends no
    // needless notification.
    if (contains(key) == v) return;
    if (v)
        keys_.push_back(key);
    else
        std::erase(keys_, key);
    grid_.changed(Prop::Selection);
}

void SelectedRows::Clear() {
    if (keys_.empty()) return;
    keys_.clear();
    grid_.changed(Prop::Selection);
}

// ------------------------------------------------------------------ grid

DataGrid::DataGrid(Control* parent, std::string name) : Control(parent, std::move(name)) {
    initColor(clWindow);
    TabStop(true);
    setBoundsQuiet(0, 0, 320, 120);
}

DataGrid::~DataGrid() {
    // The subscribed callback captures this grid, so it must be removed before the grid goes away.
    if (source_) source_->unsubscribe(subscription_);
}

void DataGrid::DataSource(DataSetSource* s) {
    if (s == source_) return;
    // Must come before source_ is replaced, since subscription_ belongs to the old source.
    if (source_) source_->unsubscribe(subscription_);
    source_ = s;
    subscription_ = s ? s->subscribe([this](DataSetEvent e) { dataSetEvent(e); }) : 0;
    selected_.keys_.clear();
    topRow_ = 0;
    changed(Prop::DataSource);
    changed(Prop::Rows);
    followCurrent();
}

void DataGrid::dataSetEvent(DataSetEvent e) {
    switch (e) {
        case DataSetEvent::Opened:
        case DataSetEvent::Closed:
            // A reopened dataset has new rows: the old bookmarks mean nothing.
            selected_.Clear();
            topRow_ = 0;
            anchorRow_ = -1;
            changed(Prop::Rows);
            followCurrent();
            break;
        case DataSetEvent::DataChanged: {
            auto before = selected_.keys_.size();
            // Drops the keys whose rows are gone. The surviving rows stay selected even if their
            // row numbers have shifted.
            std::erase_if(selected_.keys_, [this](std::int64_t k) { return source_->rowOfKey(k) < 0; });
            if (before != selected_.keys_.size()) changed(Prop::Selection);
            // The row count may have shrunk: with topRow_ 40 and 10 rows left, the view now starts
            // at row 9. An empty dataset gives 0.
            topRow_ = std::clamp(topRow_, 0, std::max(0, source_->rowCount() - 1));
            changed(Prop::Rows);
            followCurrent();
            break;
        }
        case DataSetEvent::Scrolled:
            followCurrent();
            changed(Prop::CurrentRow);
            break;
        case DataSetEvent::Destroyed:
            // Forgets the pointer without unsubscribing, since the source is going away itself;
            // the destructor then finds null and skips it.
            source_ = nullptr;
            subscription_ = 0;
            selected_.keys_.clear();
            changed(Prop::DataSource);
            changed(Prop::Rows);
            break;
    }
}

// Counts only rows that fit completely, while VisibleRowCount() also counts a cut-off last one.
// With height 120, titles of 20 and rows of 18, 96 pixels remain: 96 / 18 gives 5 full rows, and
// rounding up gives 6 visible. The result is at least 1, so paging always moves.
int DataGrid::fullRowsInView() const {
    int avail = Height() - (titles_ ? titleHeight_ : 0) - 4;
    return std::max(1, rowHeight_ > 0 ? avail / rowHeight_ : 1);
}

int DataGrid::VisibleRowCount() const {
    if (!source_ || rowHeight_ <= 0) return 0;
    int avail = Height() - (titles_ ? titleHeight_ : 0) - 4;
    if (avail <= 0) return 0;
    int inView = (avail + rowHeight_ - 1) / rowHeight_;
    // Near the end of the data fewer rows remain than fit, so the count stops at the last row.
    return std::max(0, std::min(inView, source_->rowCount() - topRow_));
}

// Scrolls just far enough to bring the current row fully into view. With 5 full rows and top row
// 0, moving to row 7 gives 7 - 5 + 1 = 3, so rows 3 to 7 show.
void DataGrid::followCurrent() {
    if (!source_) return;
    int cur = source_->currentRow();
    if (cur < 0) return;
    int full = fullRowsInView(), top = topRow_;
    if (cur < top) top = cur;
    if (cur >= top + full) top = cur - full + 1;
    TopRow(top);
}

void DataGrid::TopRow(int r) {
    int n = source_ ? source_->rowCount() : 0;
    r = std::clamp(r, 0, std::max(0, n - 1));
    if (!assign(topRow_, r, Prop::TopRow)) return;
}

// Explicit columns take precedence as soon as there is one; the other column methods make the same
// choice, so a column index means the same in all of them.
int DataGrid::columnCount() const {
    if (columns_.Count() > 0) return columns_.Count();
    return source_ ? static_cast<int>(source_->fieldNames().size()) : 0;
}

std::string DataGrid::columnField(int col) const {
    if (columns_.Count() > 0) return columns_[col].FieldName();
    auto f = source_ ? source_->fieldNames() : std::vector<std::string>{};
    if (col < 0 || col >= static_cast<int>(f.size()))
        throw std::out_of_range("Column index out of bounds (" + std::to_string(col) + ")");
    return f[static_cast<std::size_t>(col)];
}

std::string DataGrid::columnTitle(int col) const {
    if (columns_.Count() > 0) return columns_[col].Title();
    return columnField(col);
}

int DataGrid::columnWidth(int col) const {
    if (columns_.Count() > 0) return columns_[col].Width();
    const auto it = fieldWidths_.find(columnField(col));
    return it != fieldWidths_.end() ? it->second : 64;
}

bool DataGrid::userResizeColumn(int col, int width) {
    if (col < 0 || col >= columnCount() || width < 1) return false;
    if (columns_.Count() > 0) {
        columns_[col].Width(width);
    } else if (int& w = fieldWidths_.try_emplace(columnField(col), 64).first->second; w != width) {
        w = width;
        changed(Prop::Columns);
    }
    return true;
}

bool DataGrid::columnVisible(int col) const { return columns_.Count() > 0 ? columns_[col].Visible() : true; }

void DataGrid::MultiSelect(bool v) {
    if (v == multiSelect_) return;
    multiSelect_ = v;
    // Without multi-selection the stored keys have no use, and clearing them stops old rows from
    // showing up as selected when it is turned on again.
    if (!v) selected_.Clear();
    changed(Prop::Options);
}

void DataGrid::RowSelect(bool v) { assign(rowSelect_, v, Prop::Options); }

void DataGrid::ShowTitles(bool v) { assign(titles_, v, Prop::Options); }

void DataGrid::GotoSelected(int i) {
    if (!source_) return;
    int row = source_->rowOfKey(selected_[i]);
    // A selected row that no longer exists leaves the current row where it is.
    if (row >= 0) source_->moveTo(row);
}

void DataGrid::RowHeight(int h) {
    // Rejecting heights of zero or less protects the divisions by rowHeight_.
    if (h == rowHeight_ || h <= 0) return;
    rowHeight_ = h;
    changed(Prop::RowHeight);
    followCurrent();
}

void DataGrid::TitleHeight(int h) {
    if (h == titleHeight_ || h <= 0) return;
    titleHeight_ = h;
    changed(Prop::RowHeight);
}

void DataGrid::SelectedIndex(int c) {
    // Out-of-range columns are pulled to the nearest valid one, which lets the arrow keys pass
    // selectedCol_ - 1 or + 1 without checking.
    c = std::clamp(c, 0, std::max(0, columnCount() - 1));
    if (!assign(selectedCol_, c, Prop::CurrentRow)) return;
}

CellView DataGrid::cellView(int row, int col) {
    CellView v;
    v.row = row;
    v.col = col;
    v.field = columnField(col);
    std::string format = columns_.Count() > 0 ? columns_[col].DisplayFormat() : std::string();
    if (source_) v.text = source_->displayText(row, v.field, format);
    // The parameters start from the grid's own font and colour, so what OnGetCellParams changes
    // applies to this cell only.
    CellParams p;
    p.Field = v.field;
    p.Row = row;
    p.Col = col;
    p.Font = Font();
    p.Background = Color();
    bool current = source_ && row == source_->currentRow();
    // A row is highlighted if it is selected, or if it is current and the grid has the focus;
    // without RowSelect the latter covers just the selected column. It is set before the callback,
    // which may override it.
    p.Highlight = (multiSelect_ && source_ && selected_.contains(source_->rowKey(row))) ||
                  (current && Focused() && (rowSelect_ || col == selectedCol_));
    if (OnGetCellParams && source_) {
        // The dataset shows this row to the callback's field reads.
        source_->beginRowView(row);
        try {
            OnGetCellParams(*this, p);
        } catch (...) {
            // The row view must be ended on this path too, or the dataset would go on presenting
            // this row instead of its current one.
            source_->endRowView();
            throw;
        }
        source_->endRowView();
    }
    v.font = p.Font.data();
    v.background = p.Background;
    v.highlight = p.Highlight;
    v.current = current;
    return v;
}

std::vector<CellView> DataGrid::VisibleCells() {
    std::vector<CellView> out;
    int rows = VisibleRowCount(), cols = columnCount();
    for (int r = topRow_; r < topRow_ + rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (columnVisible(c)) out.push_back(cellView(r, c));
    return out;
}

bool DataGrid::userClickCell(int row, int col, ShiftState s) {
    if (!acceptsInput() || !source_ || row < 0 || row >= source_->rowCount()) return false;
    guard([&] {
        takeFocus();
        // The move comes first, because the selection code below works on the dataset's current
        // row.
        if (row != source_->currentRow()) source_->moveTo(row);
        if (col >= 0 && col < columnCount()) SelectedIndex(col);
        if (multiSelect_) {
            if (s & ssCtrl) {
                selected_.CurrentRowSelected(!selected_.CurrentRowSelected());
            } else {
                // A plain click leaves the clicked row as the only selected one.
                selected_.Clear();
                selected_.CurrentRowSelected(true);
            }
            anchorRow_ = row;
        }
        // The handler receives a GridColumn, so it is not called for a grid that shows plain
        // dataset fields.
        if (OnCellClick && col >= 0 && col < columns_.Count()) OnCellClick(*this, columns_[col]);
    });
    return true;
}

bool DataGrid::userDblClickCell(int row, int col) {
    if (!acceptsInput()) return false;
    guard([&] {
        if (source_ && row >= 0 && row < source_->rowCount() && row != source_->currentRow()) source_->moveTo(row);
        runHandler(OnDblClick);
    });
    return true;
}

bool DataGrid::userClickTitle(int col) {
    if (!acceptsInput() || col < 0 || col >= columns_.Count()) return false;
    guard([&] {
        if (OnTitleClick) OnTitleClick(*this, columns_[col]);
    });
    return true;
}

bool DataGrid::userScrollTo(int topRow) {
    if (!acceptsInput()) return false;
    TopRow(topRow);
    return true;
}

int DataGrid::RowAt(int y) const {
    if (!source_ || !source_->isOpen() || rowHeight_ <= 0) return -1;
    // Inside the 2-pixel border, under the titles.
    const int inRows = y - 2 - (titles_ ? titleHeight_ : 0);
    if (inRows < 0 || y >= Height() - 2) return -1;
    // With titles of 20, rows of 18 and top row 3, y = 60 leaves 60 - 2 - 20 = 38 pixels; 38 / 18
    // = 2, so the row is 5.
    const int row = topRow_ + inRows / rowHeight_;
    return row < source_->rowCount() ? row : -1;
}

bool DataGrid::userContextMenu(int x, int y) { return userContextMenuOnRow(RowAt(y), x, y); }

bool DataGrid::userContextMenuOnRow(int row, int x, int y) {
    if (!acceptsInput()) return false;
    // The row under the pointer becomes current first, so the popup acts on the row that was
    // clicked. A row of -1, below the data or on the titles, skips the move.
    if (source_ && row >= 0 && row < source_->rowCount() && row != source_->currentRow()) {
        guard([&] { source_->moveTo(row); });
        // A move that failed (and was reported) opens no popup over the wrong row.
        if (source_->currentRow() != row) return true;
    }
    return Control::userContextMenu(x, y);
}

bool DataGrid::wantsKey(int key, ShiftState) const {
    // Relies on the four arrow keys having consecutive codes: Left, Up, Right, Down.
    return key >= vk::Left && key <= vk::Down;
}

void DataGrid::moveBy(int delta, ShiftState s) {
    if (!source_ || !source_->isOpen()) return;
    int cur = source_->currentRow();
    if (multiSelect_ && (s & ssShift) && (delta == 1 || delta == -1)) {
        // Shift with an arrow extends the selection over the rows passed.
        selected_.CurrentRowSelected(true);
        source_->moveTo(cur + delta);
        selected_.CurrentRowSelected(true);
        return;
    }
    if (multiSelect_) selected_.Clear();
    source_->moveTo(cur + delta);
}

bool DataGrid::defaultKeyDown(int key, ShiftState s) {
    if (!source_) return false;
    switch (key) {
        case vk::Up: moveBy(-1, s); return true;
        case vk::Down: moveBy(1, s); return true;
        // Passing 0 instead of s drops the Shift state, so paging clears a multi-selection even
        // when a page is a single row.
        case vk::Prior: moveBy(-fullRowsInView(), 0); return true;
        case vk::Next: moveBy(fullRowsInView(), 0); return true;
        case vk::Home:
        case vk::End:
            if (s & ssCtrl) {
                if (multiSelect_) selected_.Clear();
                source_->moveTo(key == vk::Home ? 0 : source_->rowCount() - 1);
            } else {
                SelectedIndex(key == vk::Home ? 0 : columnCount() - 1);
            }
            return true;
        case vk::Left: SelectedIndex(selectedCol_ - 1); return true;
        case vk::Right: SelectedIndex(selectedCol_ + 1); return true;
        default: return false;
    }
}

bool DataGrid::defaultMouseWheel(int delta, ShiftState) {
    if (!source_ || !source_->isOpen() || delta == 0) return false;
    // Small deltas still move one row: 30 / 120 is 0 and is raised to 1. A delta of -240 moves two
    // rows down.
    int notches = std::max(1, std::abs(delta) / 120);
    source_->moveTo(source_->currentRow() + (delta < 0 ? notches : -notches));
    return true;
}

void DataGrid::changeScale(int m, int d) {
    // The columns first: the new bounds run OnResize, which may size them.
    for (auto& c : columns_.cols_) c->width_ = MulDiv(c->width_, m, d);
    for (auto& [field, w] : fieldWidths_) w = MulDiv(w, m, d);
    Control::changeScale(m, d);
    // Rounding could bring a small height to 0 when scaling down; the minimum of 1 keeps it usable
    // as a divisor.
    rowHeight_ = std::max(1, MulDiv(rowHeight_, m, d));
    titleHeight_ = std::max(1, MulDiv(titleHeight_, m, d));
    // The widths and heights above were written directly, so the changes are announced here, once
    // all of them are in place.
    changed(Prop::RowHeight);
    changed(Prop::Columns);
}

}  // namespace ui
