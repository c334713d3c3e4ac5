/*
 * Presents a query to a grid as its dataset. Reads go to the query's buffered rows, with a closed
 * query reading as having no rows, and moves go back to the query. Its events return through the
 * observer registration and are passed on with notify. The query is held by reference and must
 * outlive this object, whose destructor unregisters from it.
 */
#include "platform/ui/query_source.h"

#include "platform/text/format.h"

namespace ui {

QuerySource::QuerySource(db::Query& q) : q_(q) { q_.addObserver(this); }

QuerySource::~QuerySource() { q_.removeObserver(this); }

bool QuerySource::isOpen() const { return q_.Active(); }

int QuerySource::rowCount() const { return q_.Active() ? q_.RecordCount() : 0; }

// RecNo counts from 1 and rows from 0, so record 1 is row 0; a closed or empty query has no
// current row and gives -1.
int QuerySource::currentRow() const { return q_.Active() && !q_.IsEmpty() ? q_.RecNo() - 1 : -1; }

void QuerySource::moveTo(int row) {
    if (!q_.Active() || q_.IsEmpty()) return;
    int n = q_.RecordCount();
    // Outside the rows the target becomes a relative step: at row 4 of 5, asking for row 7 calls
    // MoveBy(3).
    if (row >= 0 && row < n)
        q_.moveTo(row);
    else
        q_.MoveBy(row - currentRow());
}

std::vector<std::string> QuerySource::fieldNames() const { return q_.Active() ? q_.FieldNames() : std::vector<std::string>{}; }

std::string QuerySource::displayText(int row, const std::string& field, const std::string& displayFormat) const {
    if (!q_.Active() || row < 0 || row >= q_.RecordCount()) return {};
    db::Field* f = q_.FindField(field);
    if (!f || f->IsNullAt(row)) return {};
    if (!displayFormat.empty()) {
        // Types not listed here ignore the format and take the plain string below.
        switch (f->DataType()) {
            case db::FieldType::Smallint:
            case db::FieldType::Integer:
            case db::FieldType::Largeint:
            case db::FieldType::Numeric:
            case db::FieldType::Float:
                return text::format_float(displayFormat, f->AsFloatAt(row));
            case db::FieldType::Date:
            case db::FieldType::Time:
            case db::FieldType::DateTime:
                return text::format_datetime(displayFormat, f->AsDateTimeAt(row));
            default:
                break;
        }
    }
    return f->AsStringAt(row);
}

void QuerySource::DatasetChanged(db::Query&, db::DatasetEvent e) {
    switch (e) {
        case db::DatasetEvent::Opened: notify(DataSetEvent::Opened); break;
        case db::DatasetEvent::Closed: notify(DataSetEvent::Closed); break;
        case db::DatasetEvent::Scrolled: notify(DataSetEvent::Scrolled); break;
        case db::DatasetEvent::DataChanged: notify(DataSetEvent::DataChanged); break;
    }
}

}  // namespace ui
