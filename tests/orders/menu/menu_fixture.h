/*
 * Lets a test fill the menu tables by SQL and then work the menu window as a user would. AddGroup
 * and AddDish insert rows and hand back their keys, which Select takes to move the shared queries
 * of Form_Base to a list and group. Steps that need the window open run inside InMenu.
 */
#pragma once
// The menu window over a test database: lists, groups and dishes laid out in
// SQL, the window shown modally with the test's steps as the user's.

#include <functional>
#include <string>

#include "core/Unit_Base.h"
#include "orders/Unit_Menu.h"
#include "tests/support/program_test.h"

namespace test {

class MenuTest : public ProgramTest {
protected:
    MenuTest() : ProgramTest(Start::Sheets) {}

    // Text goes into the statement as it is, so an apostrophe in a name must come doubled. A
    // partner of 0 is stored as NULL.
    std::int64_t AddGroup(std::int64_t list, const std::string& name, int sort = 1, const char* status = "1",
                          std::int64_t partner = 0, const std::string& partnerName = "") {
        exec("INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, NAME_GROUP, MY_SORT, STATUS, KOD_PARTNER_MEROV_PROGRAM,"
             " NAME_PARTNER_MEROV_PROGRAM) VALUES (GEN_ID(MY_GEN, 1), " +
             std::to_string(list) + ", '" + name + "', " + std::to_string(sort) + ", '" + status + "', " +
             (partner ? std::to_string(partner) : std::string("NULL")) + ", '" + partnerName + "')");
        // The key comes from a generator stepping by 1, so the row just added is taken to hold the
        // highest KOD.
        return std::stoll(one("SELECT MAX(KOD) FROM MENU_GROUP"));
    }
    std::int64_t AddDish(std::int64_t list, std::int64_t group, const std::string& name, double cena = 100,
                         const char* status = "1", int section = 1, const std::string& limit = "NULL",
                         const std::string& skod = "") {
        // The limit is put in unquoted, so it is either NULL or a number written as text, such as
        // "5".
        exec("INSERT INTO MENU_STR (KOD, KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, NAME, DOP, VIHOD, CENA,"
             " MAX_PERCENT, LIMIT, STATUS, S_KOD, SECTION, MY_TIME, MY_ALARM) VALUES (GEN_ID(MY_GEN, 1), " +
             std::to_string(list) + ", " + std::to_string(group) + ", 5000, '" + name + "', 'доп', '200', " +
             std::to_string(cena) + ", 10, " + limit + ", '" + status + "', '" + skod + "', " +
             std::to_string(section) + ", 15, 20)");
        return std::stoll(one("SELECT MAX(KOD) FROM MENU_STR"));
    }
    // Shows the menu window and runs `steps` while it shows.
    void InMenu(const std::function<void(TForm_Menu&)>& steps) {
        // Registered before ShowModal, which returns only once the window closes; the click on
        // Btn_Exit after the steps ends it.
        host().expectModal<TForm_Menu>([&](TForm_Menu& m) {
            steps(m);
            m.Btn_Exit.Click();
        });
        Form_Menu->ShowModal();
    }
    static db::Query& Lists() { return Form_Base->QMenuSpisok; }
    static db::Query& Groups() { return Form_Base->QMenuGroup; }
    static db::Query& Dishes() { return Form_Base->QMenuStr; }
    static void GoTo(db::Query& q, std::int64_t kod) {
        // A failed ASSERT_TRUE leaves only this function, so the caller still runs on.
        ASSERT_TRUE(q.Locate("KOD", db::Value(static_cast<long long>(kod))));
    }
    // Puts the window on a list and group, with their details open.
    static void Select(TForm_Menu& m, std::int64_t list, std::int64_t group = 0) {
        GoTo(Lists(), list);
        // The timer's handler is called directly, so the test need not wait for the timer to fire.
        // It runs before the group is located; a group of 0 stops at the list.
        m.Timer_Open_GroupTimer(m);
        if (group) {
            GoTo(Groups(), group);
            m.Timer_Open_VarTimer(m);
        }
    }
};

}  // namespace test
