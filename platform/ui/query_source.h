#pragma once
// A database query as the dataset of data grids: the grid shows the query's
// buffered rows, follows its current row and moves it.
//
//   db::Query QZakazStr;
//   ui::QuerySource DSZakazStr{QZakazStr};   // declared after the query it shows
//   GridStrZakaz.DataSource(&DSZakazStr);
//
// A cell callback reads the row being drawn with the query's row readers:
// `QZakazStr.FieldByName("PRINT_SECTION").AsIntegerAt(P.Row)`.

#include "platform/db/query.h"
#include "platform/ui/dataset.h"

namespace ui {

class QuerySource : public DataSetSource, private db::DatasetObserver {
public:
    explicit QuerySource(db::Query& q);
    ~QuerySource() override;
    QuerySource(const QuerySource&) = delete;
    QuerySource& operator=(const QuerySource&) = delete;

    db::Query& query() const { return q_; }

    bool isOpen() const override;
    int rowCount() const override;
    int currentRow() const override;
    // Within the rows: that row (the query's scroll events run when it
    // changes); before the first or past the last: as moving there, which
    // stops at the end and marks the beginning or end of the data.
    void moveTo(int row) override;
    std::vector<std::string> fieldNames() const override;
    // The cell callback's plain field reads see the row being drawn.
    void beginRowView(int row) override { q_.beginRowView(row); }
    void endRowView() override { q_.endRowView(); }
    // A field's text; with a display format numbers and dates take it
    // ("#.00", "dd.mm.yyyy"). NULL shows as nothing; a field the query
    // does not have shows as nothing.
    std::string displayText(int row, const std::string& field, const std::string& displayFormat) const override;

private:
    void DatasetChanged(db::Query& q, db::DatasetEvent e) override;
    db::Query& q_;
};

}  // namespace ui
