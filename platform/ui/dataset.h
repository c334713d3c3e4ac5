#pragma once
// What a data grid needs of a dataset: rows with a current row, field
// names, the display text of any cell, and news of opening, closing,
// scrolling and data changes. The database layer adapts its query to it;
// tests use TableDataSet.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

enum class DataSetEvent { Opened, Closed, Scrolled, DataChanged, Destroyed };

class DataSetSource {
public:
    using Observer = std::function<void(DataSetEvent)>;
    virtual ~DataSetSource();

    virtual bool isOpen() const = 0;
    virtual int rowCount() const = 0;
    // 0-based; -1 when closed or empty.
    virtual int currentRow() const = 0;
    // Moves the current row as a user's move does (the dataset's scroll
    // events run); out-of-range rows are clamped.
    virtual void moveTo(int row) = 0;
    virtual std::vector<std::string> fieldNames() const = 0;
    // The text a grid shows for a cell of any row, in the column's display
    // format (empty: the field's own display text).
    virtual std::string displayText(int row, const std::string& field, const std::string& displayFormat) const = 0;
    // A row's bookmark, stable while the dataset stays open, and back.
    virtual std::int64_t rowKey(int row) const { return row; }
    virtual int rowOfKey(std::int64_t key) const;
    // While a grid computes the look of a row, a dataset that can may show
    // that row to its own field reads (without moving the current row).
    virtual void beginRowView(int row) {}
    virtual void endRowView() {}

    int subscribe(Observer o);
    void unsubscribe(int id);

protected:
    // Implementations report every open, close, move and data change; this
    // base reports Destroyed itself.
    void notify(DataSetEvent e);

private:
    std::vector<std::pair<int, Observer>> observers_;
    int next_ = 1;
    int depth_ = 0;
};

// An in-memory dataset: fields and rows of texts, a current row, and
// before/after scroll handlers like a query's. For tests and demonstrations.
class TableDataSet : public DataSetSource {
public:
    TableDataSet(std::vector<std::string> fields, std::vector<std::vector<std::string>> rows = {});

    void Open();
    void Close();
    bool Active() const { return open_; }
    void setRows(std::vector<std::vector<std::string>> rows);  // reports DataChanged
    void setCell(int row, const std::string& field, const std::string& value);

    // Navigation as a query's: First, Next, Prior, Last, MoveBy, RecNo (1-based).
    void First() { go(0, true); }
    void Last() { moveTo(rowCount() - 1); }
    void Next() { moveTo(current_ + 1); }
    void Prior() { moveTo(current_ - 1); }
    int RecNo() const { return current_ + 1; }
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    // The text of a field in the current row (or in the row being drawn).
    std::string FieldText(const std::string& field) const;

    std::function<void()> BeforeScroll, AfterScroll;

    bool isOpen() const override { return open_; }
    int rowCount() const override { return open_ ? static_cast<int>(rows_.size()) : 0; }
    int currentRow() const override { return open_ && !rows_.empty() ? current_ : -1; }
    void moveTo(int row) override { go(row, false); }
    std::vector<std::string> fieldNames() const override { return fields_; }
    std::string displayText(int row, const std::string& field, const std::string& displayFormat) const override;
    void beginRowView(int row) override { view_ = row; }
    void endRowView() override { view_ = -1; }

private:
    int fieldIndex(const std::string& field) const;
    void go(int row, bool first);
    std::vector<std::string> fields_;
    std::vector<std::vector<std::string>> rows_;
    bool open_ = false, bof_ = true, eof_ = true;
    int current_ = 0, view_ = -1;
};

}  // namespace ui
