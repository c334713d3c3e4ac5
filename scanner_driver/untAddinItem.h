#pragma once
// The member tables that a 1C:Enterprise host sees: one item per property
// or method with its number, both names and, for properties, access and type.

#include "platform/automation/object.h"
#include "platform/automation/variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lomvex {

class TAddinItems;

struct TAddinItem {
    TAddinItems* Owner = nullptr;
    automation::DispId DispId = 0;
    std::string EnglishName;
    std::string RussianName;
    bool Readable = false;
    bool Writable = false;
    automation::VarType Type = automation::VarType::Empty;
};

class TAddinItems {
public:
    TAddinItem& Add(automation::DispId id, std::string english, std::string russian);
    void Clear() { Items_.clear(); }
    int Count() const { return static_cast<int>(Items_.size()); }
    // nullptr outside the table.
    TAddinItem* Get(std::int32_t index);
    // The first item, in table order, whose English or Russian name equals
    // the name without regard to case; -1 when none does.
    int Find(std::string_view name) const;
    // The last item with the number, or nullptr.
    TAddinItem* LastWithId(automation::DispId id);

private:
    std::vector<TAddinItem> Items_;
};

}  // namespace lomvex
