// The scanner router: every code the scanner window forwards into the hidden
// EditScanCode is handed to each waiting window that qualifies, in a fixed
// order.
#include <algorithm>

#include "accounts/Unit_FindLS.h"
#include "accounts/Unit_ToLS.h"
#include "core/Globals.h"
#include "core/Unit_Main.h"
#include "core/Unit_Vhod.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_SKod.h"
#include "orders/Unit_ShtrihKod.h"
#include "orders/Unit_Zakaz.h"
#include "scanner_link/ScanRoutes.h"
#include "scanner_link/Unit_Scan.h"
#include "scanner_link/fmuMain.h"

namespace {

// An empty string also passes, since all_of over no characters is true, which is why the order
// branch tests for an empty code separately.
bool DigitsOnly(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void TForm_Main::BindScanHandlers() { EditScanCode.OnChange = ui::method(this, &TForm_Main::EditScanCodeChange); }

void TForm_Main::EditScanCodeChange(ui::Object&) {
    // An event routed already (and the emptying below) goes nowhere.
    if (LastRoutedEvent == LastReadEvent && !ManualScanEntry) return;
    // Cleared before routing, so a manual entry is good for one pass; left set, the emptying at
    // the end would be routed as another code.
    ManualScanEntry = false;
    const std::string code = EditScanCode.Text();
    const std::optional<std::string> scrambled = TForm_Scan::Scrambled(code);

    if (Form_Scan && Form_Scan->Showing()) {
        TForm_Scan& s = *Form_Scan;
        // The first code fills Edit1, the second fills Edit2, and each is checked at once. With
        // both filled, a further code changes nothing here.
        if (s.Edit1.Text().empty() && s.Edit2.Text().empty()) {
            s.Edit1.Text(code);
            s.CheckCode();
        } else if (!s.Edit1.Text().empty() && s.Edit2.Text().empty()) {
            s.Edit2.Text(code);
            s.CheckCode();
        }
    }
    if (Form_Vhod && Form_Vhod->Showing()) Form_Vhod->CardRead(code);
    if (Form_ToLS && Form_ToLS->Showing() && scrambled) {
        // The route takes no argument, so the code has to be in ScanCode before the call. A route
        // that is not set is skipped.
        Form_ToLS->ScanCode = *scrambled;
        if (ScanRoutes().FindLSByScanCode) ScanRoutes().FindLSByScanCode();
    }
    if (Form_FindLS && Form_FindLS->Showing() && scrambled) {
        Form_FindLS->ScanCode = *scrambled;
        if (ScanRoutes().FindByScanCode) ScanRoutes().FindByScanCode();
    }
    if (Form_Zakaz && Form_Zakaz->Showing() && Form_Zakaz->Active() && Form_Zakaz->Btn_Add.Enabled() &&
        !code.empty() && DigitsOnly(code)) {
        Form_Zakaz->E_Klava.Text(code);
        Form_Zakaz->Btn_Kod.ClickIfEnabled();
    }
    // Shared by the two order windows below; the code goes into Edit1 first because the button
    // press carries no code itself.
    const auto byShortCode = [&] {
        if (!Form_SKod) return;
        Form_SKod->Edit1.Text(code);
        Form_SKod->BitBtn12.ClickIfEnabled();
    };
    if (Form_Prg2 && Form_Prg2->Showing() && Form_Prg2->OrderOpen) byShortCode();
    if (Form_Prg && Form_Prg->Showing()) byShortCode();
    if (Form_ShtrihKod && Form_ShtrihKod->Showing()) {
        Form_ShtrihKod->Edit1.Text(code);
        Form_ShtrihKod->BitBtn1.ClickIfEnabled();
    }
    // Must come before the emptying: clearing the text can raise the change event again, and these
    // equal numbers make that nested call return.
    LastRoutedEvent = LastReadEvent;
    EditScanCode.Text("");
}
