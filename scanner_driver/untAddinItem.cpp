/*
 * Keeps a table of named, numbered members in the order of adding and searches it by position, by
 * number or, ignoring case, by either name.
 */
#include "scanner_driver/untAddinItem.h"

#include "scanner_driver/untUtils.h"

namespace lomvex {

TAddinItem& TAddinItems::Add(automation::DispId id, std::string english, std::string russian) {
    TAddinItem item;
    item.Owner = this;
    item.DispId = id;
    item.EnglishName = std::move(english);
    item.RussianName = std::move(russian);
    Items_.push_back(std::move(item));
    // The reference points into the vector, so the next Add or Clear may invalidate it; finish
    // filling in the item first.
    return Items_.back();
}

TAddinItem* TAddinItems::Get(std::int32_t index) {
    if (index < 0 || index >= Count()) return nullptr;
    return &Items_[index];
}

int TAddinItems::Find(std::string_view name) const {
    const std::string wanted = AnsiUpperCase(name);
    // An empty Russian name is skipped, so an empty search text cannot match an item through it.
    for (std::size_t i = 0; i < Items_.size(); ++i)
        if (AnsiUpperCase(Items_[i].EnglishName) == wanted ||
            (!Items_[i].RussianName.empty() && AnsiUpperCase(Items_[i].RussianName) == wanted))
            return static_cast<int>(i);
    return -1;
}

TAddinItem* TAddinItems::LastWithId(automation::DispId id) {
    for (auto it = Items_.rbegin(); it != Items_.rend(); ++it)
        if (it->DispId == id) return &*it;
    return nullptr;
}

}  // namespace lomvex
