#pragma once
// What the two dish panels (the quick-selection panel and the fast-food touch
// panel) share: the links into the order window and the line writer, the stored
// button rows of MY_PARAM ("Panel<n>" and "2anel<n>"), the dish lookup in the
// open shift's menu and the texts they show.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/ui/picture.h"

namespace panels {

// The order-line writer's answer: done is false when the dish's limit refused
// the quantity; lineKey is the new line's key after an add, the given key after
// a change, 0 after a delete.
struct LineWrite {
    bool done = false;
    std::int64_t lineKey = 0;
};

// The order window and the line writer as the panels use them: unset, they are
// TForm_Vibor.SetZakazStr, TForm_Zakaz.CheckZakazStatus and TForm_Zakaz.ShowSumma
// (and the change dialog's own fields); a test may put its own in.
struct OrderLinks {
    std::function<LineWrite(db::Query& dish, std::int64_t lineKey, double quantity)> WriteLine;
    // True: the order was deleted or closed meanwhile, the caller stops.
    std::function<bool()> OrderStopped;
    std::function<void()> ShowTotals;
    // Readies the change dialog for a fresh entry against `total`.
    std::function<void(double total)> PrepareChange;
};
OrderLinks& Links();
// Through the links when set, else the order window's own routines.
LineWrite WriteLine(db::Query& dish, std::int64_t lineKey, double quantity);
bool OrderStopped();
void ShowTotals();
void PrepareChange(double total);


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
// dish is on (STATUS 1) in the open shift's menu; a row whose dish is missing
// stays stored and is left out here.
std::vector<StoredButton> LoadStoredButtons(const std::string& prefix, int maxButton);

// The panels' own query for the pressed dish: the line writer works with the
// shared read queries itself, so the dish row must not sit in one of them.
db::Query& DishQuery();

// Selects into `q` the dish of the open shift's menu with that costing-program
// code and STATUS > '0' (the line writer's source row); true when found.
bool FindTodaysDish(db::Query& q, std::int64_t dishCode);

// The open shift's menu key, 0 when no shift is open.
std::int64_t OpenShiftMenu();

// In the shared write transaction, which the caller has started.
void DeleteButtonRow(const std::string& key);
void InsertButtonRow(const std::string& key, std::int64_t dishCode, const std::string& name, int number,
                     std::int32_t colour);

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

}  // namespace panels
