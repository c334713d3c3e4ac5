#pragma once
// What the two dish panels (the quick-selection panel and the fast-food touch
// panel) share without a window: the stored button rows of MY_PARAM
// ("Panel<n>" and "2anel<n>"), the dish lookup in a shift's menu and the texts
// they show. Their links into the order window are in orders/PanelLinks.h.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/RecordWriter.h"
#include "platform/db/db.h"
#include "platform/ui/picture.h"

namespace orders::panels {

inline constexpr const char* kAuditArea = "Панель выбора";
inline constexpr const char* kDishMissingText =
    "В сегодняшнем меню выбранное Вами блюдо отсутствует или отключено !";

// One stored button assignment that still finds its dish in the open shift's
// menu, with that dish's present name and price.
struct StoredButton {
    int number = 0;
    std::int64_t dishCode = 0;
    std::string dishName;
    double price = 0;
    std::int32_t colour = 0;
    bool hasImage = false;
    std::string image;  // the stored bitmap file image
};

// The rows of one family ("Panel" or "2anel") for buttons 1 .. maxButton whose
// dish is on (STATUS 1) in the menu `menu` (none for 0), read in `read`; a row
// whose dish is missing stays stored and is left out here.
std::vector<StoredButton> LoadStoredButtons(db::Database& db, db::Transaction& read, std::int64_t menu,
                                            const std::string& prefix, int maxButton);

// Selects into `q`, in `read`, the dish of the menu `menu` with that
// costing-program code and STATUS > '0' (the line writer's source row); true
// when found.
bool FindTodaysDish(db::Query& q, db::Transaction& read, std::int64_t menu, std::int64_t dishCode);

// In the write transaction of `ctx`, which the caller has started.
void DeleteButtonRow(const WriteContext& ctx, const std::string& key);
void InsertButtonRow(const WriteContext& ctx, const std::string& key, std::int64_t dishCode, const std::string& name,
                     int number, std::int32_t colour);

// A stored colour: not greater than 0 is the default face.
std::int32_t FaceColour(std::int32_t stored);

// Icons are stored as Windows bitmap file images (24 bits a pixel).
std::string BitmapFromPicture(const ui::Picture& p);
// Throws when the bytes are not a readable bitmap.
ui::Picture PictureFromBitmap(const std::string& bytes);

// Latin and Cyrillic letters upper-cased; anything else unchanged.
std::string UpperText(const std::string& utf8);

// Quantities in their shortest decimal form ("1", "2,5").
std::string QuantityText(double q);

}  // namespace orders::panels
