#pragma once
// The data grid: a control bound to a dataset. Its current row is the
// dataset's current row; the user's moves (keys, clicks, wheel) move the
// dataset. Columns name fields; multi-selection keeps a list of bookmarks.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/dataset.h"

namespace ui {

class DataGrid;

class GridColumn {
public:
    const std::string& FieldName() const { return field_; }
    void FieldName(const std::string& v);
    const std::string& Title() const { return title_; }
    void Title(const std::string& v);
    int Width() const { return width_; }
    void Width(int v);
    bool Visible() const { return visible_; }
    void Visible(bool v);
    // A display format for numbers or dates ("#.00", "0.00", "dd.mm.yyyy").
    const std::string& DisplayFormat() const { return format_; }
    void DisplayFormat(const std::string& v);
    ui::Alignment Alignment() const { return alignment_; }
    void Alignment(ui::Alignment a);
    int Index() const { return index_; }

private:
    friend class GridColumns;
    friend class DataGrid;
    void changed();
    DataGrid* grid_ = nullptr;
    int index_ = 0;
    std::string field_, title_, format_;
    int width_ = 64;
    bool visible_ = true;
    ui::Alignment alignment_ = ui::Alignment::LeftJustify;
};

class GridColumns {
public:
    int Count() const { return static_cast<int>(cols_.size()); }
    GridColumn& operator[](int i);
    const GridColumn& operator[](int i) const;
    GridColumn& Items(int i) { return (*this)[i]; }
    // Adds a column; the short form sets field, title and width at once.
    GridColumn& Add();
    GridColumn& Add(const std::string& field, const std::string& title, int width = 64);
    void Clear();
    // The first column showing `field`, or null.
    GridColumn* ByField(const std::string& field);

private:
    friend class DataGrid;
    explicit GridColumns(DataGrid& g) : grid_(g) {}
    DataGrid& grid_;
    std::vector<std::unique_ptr<GridColumn>> cols_;
};

// The selected rows of a multi-selecting grid, as bookmarks.
class SelectedRows {
public:
    int Count() const { return static_cast<int>(keys_.size()); }
    std::int64_t operator[](int i) const { return keys_.at(static_cast<std::size_t>(i)); }
    std::int64_t Items(int i) const { return (*this)[i]; }
    bool contains(std::int64_t key) const;
    // Whether the dataset's current row is selected; writing adds or removes it.
    bool CurrentRowSelected() const;
    void CurrentRowSelected(bool v);
    void Clear();
    const std::vector<std::int64_t>& keys() const { return keys_; }

private:
    friend class DataGrid;
    explicit SelectedRows(DataGrid& g) : grid_(g) {}
    void set(std::int64_t key, bool v);
    DataGrid& grid_;
    std::vector<std::int64_t> keys_;
};

// What the cell callback may change for one cell. Row is the row being
// drawn: read its fields with the dataset's row readers (a query's
// FieldByName(...).AsIntegerAt(P.Row)); datasets that support a row view
// (beginRowView, as TableDataSet) also show it to their plain reads.
struct CellParams {
    std::string Field;  // the column's field name
    int Row = -1;       // the cell's row
    int Col = -1;       // index of the column in Columns (or of the field)
    ui::Font Font;      // starts as the grid's font
    ui::Color Background = clWindow;  // starts as the grid's colour
    bool Highlight = false;  // the cell is drawn selected; clear it to use Background
};

using CellParamsEvent = std::function<void(Object& Sender, CellParams& Params)>;
using ColumnEvent = std::function<void(Object& Sender, GridColumn& Column)>;

// One computed cell, as a renderer draws it.
struct CellView {
    int row = -1, col = -1;
    std::string field, text;
    FontData font;
    ui::Color background = clWindow;
    bool highlight = false;
    bool current = false;  // the dataset's current row
};

class DataGrid : public Control {
public:
    DataGrid(Control* parent, std::string name);
    ~DataGrid() override;
    ControlKind controlKind() const override { return ControlKind::DataGrid; }

    // The dataset shown; null shows nothing. The grid follows its events.
    DataSetSource* DataSource() const { return source_; }
    void DataSource(DataSetSource* s);
    GridColumns& Columns() { return columns_; }
    const GridColumns& Columns() const { return columns_; }
    // The shown columns: Columns, or one per field when none are defined.
    int columnCount() const;
    std::string columnField(int col) const;
    std::string columnTitle(int col) const;
    int columnWidth(int col) const;
    bool columnVisible(int col) const;

    bool MultiSelect() const { return multiSelect_; }
    void MultiSelect(bool v);
    bool RowSelect() const { return rowSelect_; }
    void RowSelect(bool v);
    bool ReadOnly() const { return readOnly_; }
    void ReadOnly(bool v) { readOnly_ = v; }
    bool ShowTitles() const { return titles_; }
    void ShowTitles(bool v);
    ui::SelectedRows& SelectedRows() { return selected_; }
    const ui::SelectedRows& SelectedRows() const { return selected_; }
    // Moves the dataset to the i-th selected row.
    void GotoSelected(int i);

    int RowHeight() const { return rowHeight_; }
    void RowHeight(int h);
    int TitleHeight() const { return titleHeight_; }
    void TitleHeight(int h);
    // First row in view, and how many rows are at least partly in view.
    int TopRow() const { return topRow_; }
    void TopRow(int r);
    int VisibleRowCount() const;
    int SelectedIndex() const { return selectedCol_; }
    void SelectedIndex(int c);

    CellParamsEvent OnGetCellParams;
    ColumnEvent OnCellClick, OnTitleClick;

    // The look of one cell (runs OnGetCellParams), and of every cell in view.
    CellView cellView(int row, int col);
    std::vector<CellView> VisibleCells();

    // User input: a click on a cell moves the dataset there (Ctrl toggles the
    // row's selection, Shift selects up to it, a plain click clears the
    // selection), then OnCellClick; a double click also runs OnDblClick.
    bool userClickCell(int row, int col, ShiftState s = 0);
    bool userDblClickCell(int row, int col);
    bool userClickTitle(int col);
    // The user dragged a column's header edge: the column keeps the width,
    // also a column of the dataset's fields, which has no GridColumn.
    bool userResizeColumn(int col, int width);
    // The renderer scrolled the view (no move of the dataset).
    bool userScrollTo(int topRow);
    // A right click: the row under the mouse becomes the current one before
    // the popup opens, so every item of the popup acts on the row it was
    // opened over (the selection stays). `row` is the renderer's row there,
    // -1 for none (the titles, below the last row, the keyboard's menu key);
    // the two-argument form finds it from the grid's own geometry.
    bool userContextMenuOnRow(int row, int x, int y);
    bool userContextMenu(int x, int y) override;
    // The row shown at the height y of the grid (-1 for the titles, the
    // border, or below the last row).
    int RowAt(int y) const;

protected:
    bool focusable() const override { return true; }
    bool wantsKey(int key, ShiftState s) const override;
    bool defaultKeyDown(int key, ShiftState s) override;
    bool defaultMouseWheel(int delta, ShiftState s) override;
    void changeScale(int m, int d) override;

private:
    friend class GridColumn;
    friend class GridColumns;
    friend class ui::SelectedRows;
    void dataSetEvent(DataSetEvent e);
    void followCurrent();
    int fullRowsInView() const;
    void moveBy(int delta, ShiftState s);

    DataSetSource* source_ = nullptr;
    int subscription_ = 0;
    GridColumns columns_{*this};
    ui::SelectedRows selected_{*this};
    bool multiSelect_ = false, rowSelect_ = false, readOnly_ = true, titles_ = true;
    int rowHeight_ = 18, titleHeight_ = 18, topRow_ = 0, selectedCol_ = 0;
    int anchorRow_ = -1;
    // Widths the user gave the field columns (no Columns defined), by field.
    std::map<std::string, int> fieldWidths_;
};

}  // namespace ui
