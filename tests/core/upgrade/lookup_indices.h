#pragma once
// The lookup indices as the schema describes them, and those a database has.

#include "tests/support/temp_database.h"

namespace test {

// The lookup indices as the schema describes them: table and columns.
inline const Rows kLookupIndices = {
    {"LS_SCANCODE", "LS", "SCANCODE"},
    {"MENU_GROUP_KOD_SPISOK_MENU", "MENU_GROUP", "KOD_SPISOK_MENU"},
    {"MENU_STR_KOD_BLUDO_MEROV", "MENU_STR", "KOD_BLUDO_MEROV_PROGRAM"},
    {"MENU_STR_KOD_BLUDO_MEROV", "MENU_STR", "KOD"},
    {"MENU_STR_KOD_MENU", "MENU_STR", "KOD_MENU"},
    {"MENU_STR_KOD_MENU_GROUP", "MENU_STR", "KOD_MENU_GROUP"},
    {"MY_PARAM_NAME_FLOAT", "MY_PARAM", "NAME_PARAM"},
    {"MY_PARAM_NAME_FLOAT", "MY_PARAM", "FLOAT_PARAM"},
    {"SMENA_DATE_OPEN", "SMENA", "DATE_OPEN"},
    {"SMENA_STATUS", "SMENA", "STATUS"},
    {"ZAKAZ_DATE_CLOSE", "ZAKAZ", "DATE_CLOSE"},
    {"ZAKAZ_DATE_OPEN", "ZAKAZ", "DATE_OPEN"},
    {"ZAKAZ_KOD_LS", "ZAKAZ", "KOD_LS"},
    {"ZAKAZ_KOD_SMENA", "ZAKAZ", "KOD_SMENA"},
    {"ZAKAZ_KOD_SMENA_CLOSE", "ZAKAZ", "KOD_SMENA_CLOSE"},
    {"ZAKAZ_STR_BLUDO_ZAKAZ", "ZAKAZ_STR", "KOD_BLUDO_MEROV"},
    {"ZAKAZ_STR_BLUDO_ZAKAZ", "ZAKAZ_STR", "KOD_ZAKAZ"},
    {"ZAKAZ_STR_KOD_ZAKAZ", "ZAKAZ_STR", "KOD_ZAKAZ"},
    {"ZAKAZ_STR_KOD_ZAKAZ", "ZAKAZ_STR", "KOD"},
};

// Name, table and column (a row a column, in order) of every active index that is no key and not
// MY_LOG's date index.
inline Rows LookupIndicesOf(TempDatabase& t) {
    return t.rows(
        "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I"
        " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"
        " WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND I.RDB$INDEX_NAME NOT STARTING WITH 'PK_'"
        " AND I.RDB$INDEX_NAME <> 'MY_LOG_DATE' AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 ORDER BY 1, S.RDB$FIELD_POSITION");
}

}  // namespace test
