// The core and scanner windows as the form prologue scales them for the
// screen: on each screen every shown control still lies inside its
// parent's client area, no two shown siblings overlap, and every window
// fits the screen it was scaled for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FormLookup.h"
#include "core/Unit_Main.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

// Visible children of a control, as a user sees them on it.
std::vector<const ui::Control*> Shown(const ui::Control& c) {
    std::vector<const ui::Control*> v;
    for (const ui::Control* k : c.Controls())
        if (k->Visible() && k->Width() > 0 && k->Height() > 0) v.push_back(k);
    return v;
}

void Check(const ui::Control& c, const std::string& where, std::vector<std::string>& bad) {
    const ui::Rect pr = c.clientRect();
    const std::vector<const ui::Control*> kids = Shown(c);
    for (const ui::Control* k : kids) {
        const std::string name = where + "/" + k->Name();
        // The sheets of a page control lie on one another by design.
        if (c.controlKind() != ui::ControlKind::PageControl) {
            const ui::Rect r = k->BoundsRect();
            if (r.left < pr.left || r.top < pr.top || r.right > pr.right || r.bottom > pr.bottom)
                bad.push_back(name + " outside its parent");
            for (const ui::Control* o : kids) {
                if (o <= k) continue;
                const ui::Rect b = o->BoundsRect();
                if (r.left < b.right && b.left < r.right && r.top < b.bottom && b.top < r.bottom)
                    bad.push_back(name + " overlaps " + o->Name());
            }
        }
        Check(*k, name, bad);
    }
}

TEST(ScaledLayout, CoreAndScannerWindowsKeepTheirShapeOnEveryScreen) {
    const char* const windows[] = {
        "Form_Main",  "Form_Name",   "Form_Names",  "Form_Gauge",    "Form_String",   "Form_RG",
        "Form_Wait",  "Form_ColorSelect", "Form_Sort", "Form_Sutki", "Form_User",     "Form_Period",
        "Form_Pass",  "Form_VhodHelp", "Form_Vhod", "Form_Person",   "Form_NewSmena", "Form_Net",
        "Form_Psw",   "Form_IPTable", "Form_NewIP", "Form_BanOperations", "fmMain",   "Form_Scan",
        "Form_ComOrKey"};
    for (const ui::Size screen : {ui::Size{800, 600}, ui::Size{1024, 768}, ui::Size{1280, 1024}, ui::Size{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        test::TempDatabase t;
        test::ProgramHome home;
        home.WriteNetFile(t.path());
        test::HeadlessProgram p;
        p.host.setScreen(screen);
        p.Start();
        // As after a login: the tab row takes its room from every sheet.
        Form_Main->ShowSheets(Form_Main->SheetsOfStatus(0), Form_Main->Sheet_Smena);
        std::vector<std::string> bad;
        for (const char* name : windows) {
            auto* f = dynamic_cast<ui::Form*>(core::forms::FindForm(name));
            ASSERT_NE(f, nullptr) << name;
            if (f->Width() > screen.width || f->Height() > screen.height)
                bad.push_back(std::string(name) + " larger than the screen");
            Check(*f, name, bad);
        }
        EXPECT_EQ(bad, std::vector<std::string>{});
    }
}

}  // namespace
