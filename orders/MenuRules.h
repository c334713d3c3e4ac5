#pragma once
// Rules of the menu shared by the menu windows: which lists are received,
// the refusal texts, the case-free search text and the printed price.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Record.h"
#include "platform/db/db.h"

namespace orders::menu {

// SPISOK_MENU.STATUS: made in this program, or received from an accounting program.
inline constexpr int kMadeHere = 1;
inline constexpr int kReceived = 2;
// 12 is a received list too.
inline bool IsReceived(int status) { return status == 2 || status == 12; }

inline constexpr const char* kReceivedText =
    "Нельзя изменить меню полученное из \"Merovik\" ! Если хотите получить изменяемое меню, сделайте его копию.";
inline constexpr const char* kInUseText = "Это меню используется активной сменой, изменения недопустимы !";
inline constexpr const char* kInUseDeleteText = "Это меню используется активной сменой, удаление невозможно !";
inline constexpr const char* kClosedGroupText = "Нельзя открыть блюдо в закрытой группе. Откройте сначала группу !";

// Upper case as the database's UPPER sees it under WIN1251: Latin and Cyrillic letters.
std::string UpperText(std::string_view utf8);

// The price in whole kopecks: "<roubles><rub> <kk><kop>", or "<kk><kop>" below one rouble.
std::string PriceText(double cena, const std::string& rub, const std::string& kop);

// MENU_STR.S_KOD holds a short code or barcode of up to this many characters;
// a longer one (a scanner may send one) belongs to no dish and cannot be stored.
inline constexpr std::size_t kShortCodeLength = 50;
bool FitsShortCode(std::string_view utf8);
inline constexpr const char* kLongCodeText = "Штрихкод длиннее 50 знаков, такой код назначить нельзя !";

// The shared write helpers of the menu windows: a new key from MY_GEN read
// through `read` (a scratch query of the read transaction), and one more
// typed field of a record. Their statements go through core::writer::Statement.
std::int64_t NewKey(db::Query& read);
R_Field& AddField(R_Record& r, const std::string& name, std::int32_t type);

}  // namespace orders::menu
