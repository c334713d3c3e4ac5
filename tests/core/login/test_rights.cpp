// What each status can reach after login: the sheets (tab and enabled
// state), the splash and staff buttons on them that a user can press, and
// the kiosk restriction, for statuses 0 to 3 in one table.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Main.h"
#include "core/Unit_Vhod.h"
#include "platform/shell/shell.h"
#include "tests/support/program_test.h"

namespace {

struct RightsTest : test::ProgramTest {};

// Whether the user can get to `c`: the tab of each sheet it lies on, from
// the main window's page down to a page within a sheet, can be chosen (or
// the sheet is already the active page) and then the control takes input.
bool Reachable(ui::Control& c) {
    std::vector<ui::TabSheet*> sheets;
    for (ui::Control* p = &c; p; p = p->Parent())
        if (p->controlKind() == ui::ControlKind::TabSheet) sheets.insert(sheets.begin(), static_cast<ui::TabSheet*>(p));
    for (ui::TabSheet* s : sheets) {
        ui::PageControl& pc = s->PageControl();
        if (pc.ActivePage() != s && !pc.userSelectTab(*s)) return false;
    }
    return c.acceptsInput();
}

TEST_F(RightsTest, SheetsAndButtonsOfEachStatus) {
    const char* logins[] = {"adm", "chief", "kassir", "waiter"};
    for (int status = 0; status < 4; ++status) AddUser(std::string("Статус ") + char('0' + status), logins[status], status, "1");

    TForm_Main& m = *Form_Main;
    struct Row {
        const char* what;
        std::function<bool()> check;
        std::vector<bool> byStatus;  // statuses 0, 1, 2, 3
    };
    const auto tab = [](ui::TabSheet& s) { return [&s] { return s.TabVisible() && s.Enabled(); }; };
    const auto reach = [](ui::Control& c) { return [&c] { return Reachable(c); }; };
    // Right after login, before the user picks any tab.
    const std::vector<Row> atLogin = {
        {"splash is the active page", [&m] { return m.PageControl1.ActivePage() == &m.Sheet_Hello; },
         {true, true, false, false}},
        {"shift sheet is the active page", [&m] { return m.PageControl1.ActivePage() == &m.Sheet_Smena; },
         {false, false, true, true}},
        {"Btn_Vhod", reach(m.Btn_Vhod), {true, true, false, false}},
        {"Btn_Net", reach(m.Btn_Net), {true, true, false, false}},
    };
    const std::vector<Row> rows = {
        {"Sheet_Hello tab", [&m] { return m.Sheet_Hello.TabVisible(); }, {false, false, false, false}},
        {"Sheet_Smena", tab(m.Sheet_Smena), {true, true, true, true}},
        {"Sheet_Boss", tab(m.Sheet_Boss), {true, true, false, false}},
        {"Sheet_LS", tab(m.Sheet_LS), {true, true, false, false}},
        {"Sheet_Zakaz", tab(m.Sheet_Zakaz), {true, true, true, true}},
        {"Sheet_Setup", tab(m.Sheet_Setup), {true, false, false, false}},
        {"Sheet_Log", tab(m.Sheet_Log), {true, false, false, false}},
        {"Btn_ScreenSaver", reach(m.Btn_ScreenSaver), {true, true, true, true}},
        {"Btn_ScreenSaver1", reach(m.Btn_ScreenSaver1), {true, true, false, false}},
        {"BtnHello", reach(m.BtnHello), {true, true, false, false}},
        {"JvDBGrid1", reach(m.JvDBGrid1), {true, false, false, false}},
        {"Btn_NewUser", reach(m.Btn_NewUser), {true, false, false, false}},
        {"Btn_UpdUser", reach(m.Btn_UpdUser), {true, false, false, false}},
        {"Btn_DelUser", reach(m.Btn_DelUser), {true, false, false, false}},
        {"taskbar shown", [] { return shell::taskbar_shown(); }, {true, true, false, false}},
        {"desktop icons shown", [] { return shell::desktop_icons_shown(); }, {true, true, false, false}},
        {"minimise icon", [&m] { return (m.BorderIcons() & ui::biMinimize) != 0; }, {true, true, false, false}},
    };

    Form_Main->CB_Ogranichenie.Checked(true);
    for (int status = 0; status < 4; ++status) {
        SCOPED_TRACE(std::string("status ") + char('0' + status));
        host().expectModal<TForm_Vhod>([this, &logins, status](TForm_Vhod& f) {
            f.ComboBox1.Text(logins[status]);
            f.Edit1.Text("1");
            host().click(f.BitBtn1);
        });
        Form_Main->Btn_Vhod.Click();
        ASSERT_EQ(CurrentUserStatus, status);
        for (const Row& r : atLogin) EXPECT_EQ(r.check(), r.byStatus[status]) << r.what;
        for (const Row& r : rows) EXPECT_EQ(r.check(), r.byStatus[status]) << r.what;
    }
}

}  // namespace
