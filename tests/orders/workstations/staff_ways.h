#pragma once
// Tasks of a workstation process (workstation_load.h, role "task") about the
// staff list, VORLANTO_WS_TASK one of
//   add-cashier  "Пользователи системы" → "Добавить": a cashier named
//                VORLANTO_WS_FIO, its login VORLANTO_WS_LOGIN and its
//                password the same; writes "added K" (PERSON.KOD)
//   new-orders   the staff list read as the settings sheet shows it, then
//                "ready"; once VORLANTO_WS_GO names a file that exists,
//                "Вход" as VORLANTO_WS_LOGIN, "Новый" on the fast-food panel
//                and then on the shift sheet; writes "panel K" and "sheet K"
//                (ZAKAZ.KOD of the order each showed, 0 for none)

#include <ostream>
#include <string>

#include "platform/ui/headless.h"

namespace load {

// Runs the task when it is one of these; false when it is not.
bool StaffTask(const std::string& task, ui::HeadlessHost& host, std::ostream& out);

}  // namespace load
