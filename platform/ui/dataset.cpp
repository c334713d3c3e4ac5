/*
 * Implements observer notification for a row source and an in-memory table built on it. Opening,
 * closing, cell edits, row replacement and moves change the table's state first and then call
 * notify, so observers read the new state. Moves and edits report nothing while the table is
 * closed.
 */
#include "platform/ui/dataset.h"

#include <algorithm>
#include <stdexcept>

namespace ui {

// The derived part is already gone here, so an observer handling Destroyed must not ask for rows
// or fields.
DataSetSource::~DataSetSource() { notify(DataSetEvent::Destroyed); }

int DataSetSource::rowOfKey(std::int64_t key) const {
    return key >= 0 && key < rowCount() ? static_cast<int>(key) : -1;
}

int DataSetSource::subscribe(Observer o) {
    int id = next_++;
    observers_.emplace_back(id, std::move(o));
    return id;
}

// Only blanks the slot, because erasing could shift entries under a running notify, which later
// sweeps the blanks out.
void DataSetSource::unsubscribe(int id) {
    for (auto& [i, f] : observers_)
        if (i == id) f = nullptr;
}

// Calls a copy of each observer, since a callback may unsubscribe itself or grow the vector by
// subscribing. Observers added during the loop miss this event, and only the outermost nested call
// erases.
void DataSetSource::notify(DataSetEvent e) {
    std::size_t n = observers_.size();
    ++depth_;
    for (std::size_t i = 0; i < n; ++i) {
        auto f = observers_[i].second;
        if (f) f(e);
    }
    if (--depth_ == 0) std::erase_if(observers_, [](const auto& o) { return !o.second; });
}

TableDataSet::TableDataSet(std::vector<std::string> fields, std::vector<std::vector<std::string>> rows)
    : fields_(std::move(fields)), rows_(std::move(rows)) {}

void TableDataSet::Open() {
    if (open_) return;
    open_ = true;
    current_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    notify(DataSetEvent::Opened);
}

void TableDataSet::Close() {
    if (!open_) return;
    open_ = false;
    notify(DataSetEvent::Closed);
}

void TableDataSet::setRows(std::vector<std::vector<std::string>> rows) {
    rows_ = std::move(rows);
    current_ = std::clamp(current_, 0, std::max(0, static_cast<int>(rows_.size()) - 1));
    if (open_) notify(DataSetEvent::DataChanged);
}

void TableDataSet::setCell(int row, const std::string& field, const std::string& value) {
    rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(fieldIndex(field))) = value;
    if (open_) notify(DataSetEvent::DataChanged);
}

int TableDataSet::fieldIndex(const std::string& field) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == field) return static_cast<int>(i);
    throw std::out_of_range("Field '" + field + "' not found");
}

// Eof needs a move past the end: with 3 rows, go(2) leaves it false, while go(3) sets it and keeps
// row 2 current.
void TableDataSet::go(int row, bool first) {
    if (!open_) return;
    if (BeforeScroll) BeforeScroll();
    int n = static_cast<int>(rows_.size());
    bof_ = first || row < 0 || n == 0;
    eof_ = row >= n || n == 0;
    current_ = std::clamp(row, 0, std::max(0, n - 1));
    notify(DataSetEvent::Scrolled);
    if (AfterScroll) AfterScroll();
}

std::string TableDataSet::displayText(int row, const std::string& field, const std::string&) const {
    // Looked up first, so an unknown field throws even when closed; a row shorter than the field
    // list yields empty text.
    int f = fieldIndex(field);
    if (!open_ || row < 0 || row >= static_cast<int>(rows_.size())) return {};
    const auto& r = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(f) < r.size() ? r[static_cast<std::size_t>(f)] : std::string();
}

std::string TableDataSet::FieldText(const std::string& field) const {
    // Between beginRowView and endRowView, the viewed row replaces the current one.
    return displayText(view_ >= 0 ? view_ : current_, field, {});
}

}  // namespace ui
