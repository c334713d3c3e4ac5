// Start-up creates every window in its fixed order, each one alive and
// reachable through its global until the program ends.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "accounts/Unit_DLSetup.h"
#include "accounts/Unit_Export.h"
#include "accounts/Unit_FindLS.h"
#include "accounts/Unit_FindLSSmena.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_ItogiPrint.h"
#include "accounts/Unit_LS.h"
#include "accounts/Unit_LSSmena.h"
#include "accounts/Unit_PrintLS.h"
#include "accounts/Unit_SelectLS.h"
#include "accounts/Unit_SetupObmen.h"
#include "accounts/Unit_StatisticB.h"
#include "accounts/Unit_TableInfoLS.h"
#include "accounts/Unit_ToLS.h"
#include "accounts/Unit_Vib.h"
#include "core/Unit_BanOperations.h"
#include "core/Unit_Base.h"
#include "core/Unit_ColorSelect.h"
#include "core/Unit_Dice.h"
#include "core/Unit_Gauge.h"
#include "core/Unit_IPTable.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "core/Unit_Names.h"
#include "core/Unit_Net.h"
#include "core/Unit_NewIP.h"
#include "core/Unit_NewSmena.h"
#include "core/Unit_Pass.h"
#include "core/Unit_Period.h"
#include "core/Unit_Person.h"
#include "core/Unit_Psw.h"
#include "core/Unit_RG.h"
#include "core/Unit_Sort.h"
#include "core/Unit_String.h"
#include "core/Unit_Sutki.h"
#include "core/Unit_User.h"
#include "core/Unit_Util.h"
#include "core/Unit_Vhod.h"
#include "core/Unit_VhodHelp.h"
#include "core/Unit_Wait.h"
#include "orders/Unit_Alarm.h"
#include "orders/Unit_Beep.h"
#include "orders/Unit_Bludo.h"
#include "orders/Unit_ChangeName.h"
#include "orders/Unit_DateTime.h"
#include "orders/Unit_EditCena.h"
#include "orders/Unit_FindBludo.h"
#include "orders/Unit_Group.h"
#include "orders/Unit_Image.h"
#include "orders/Unit_Info.h"
#include "orders/Unit_Itog.h"
#include "orders/Unit_Klava.h"
#include "orders/Unit_Klaviatura.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_Limit.h"
#include "orders/Unit_Menu.h"
#include "orders/Unit_Monitor.h"
#include "orders/Unit_Nacenka.h"
#include "orders/Unit_NewNacenka.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_PZ.h"
#include "orders/Unit_ParamKassa.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_SKod.h"
#include "orders/Unit_ReceiptMark.h"
#include "orders/Unit_Sdacha.h"
#include "orders/Unit_Searh.h"
#include "orders/Unit_SetupSmena.h"
#include "orders/Unit_ShtrihKod.h"
#include "orders/Unit_Skidka.h"
#include "orders/Unit_Time.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "orders/Unit_Zakladki.h"
#include "printing/Unit_COMport.h"
#include "printing/Unit_DesignMenu.h"
#include "printing/Unit_DesignZak.h"
#include "printing/Unit_ExpImp.h"
#include "printing/Unit_HelpLabel.h"
#include "printing/Unit_KolCopy.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Print.h"
#include "printing/Unit_PrintHelp.h"
#include "printing/Unit_PrintParam.h"
#include "printing/Unit_PrintTurn.h"
#include "printing/Unit_PrinterSelect.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_SelectSab.h"
#include "printing/Unit_SetupLabel.h"
#include "printing/Unit_Var.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"
#include "scanner_link/Unit_ComOrKey.h"
#include "scanner_link/Unit_Scan.h"
#include "scanner_link/fmuMain.h"
#include "core/CreateForms.h"
#include "core/Globals.h"
#include "tests/support/program_test.h"

namespace {

// One row of the expected creation order: the class name a window must report and a way to read
// the global that must point to it.
struct Window {
    const char* className;
    // A function rather than a stored pointer, because the table is built once and kept for the
    // whole run. The global is read at the moment of the check, so a test sees the windows of its
    // own program and not those of an earlier one.
    std::function<ui::Form*()> global;
};

// The class name is only turned into a string, so the compiler does not check it and a misspelt
// one shows up as a failed comparison in the test. The global is checked: the cast to ui::Form*
// compiles only where its full class is known to derive from ui::Form, which is why each window's
// header is included above.
#define WINDOW(cls, glob) Window{#cls, [] { return static_cast<ui::Form*>(glob); }}

// The creation order, as start-up must keep it.
const std::vector<Window>& Order() {
    // Built on the first call and returned by reference afterwards. Position is what counts here:
    // a window added to start-up needs its row at the same place in this list, or each row after
    // it is compared with the wrong window.
    static const std::vector<Window> order = {
        WINDOW(TForm_Main, Form_Main),
        WINDOW(TForm_Util, Form_Util),
        WINDOW(TForm_Dice, Form_Dice),
        WINDOW(TForm_Print, Form_Print),
        WINDOW(TForm_Name, Form_Name),
        WINDOW(TfmMain, fmMain),
        WINDOW(TForm_Person, Form_Person),
        WINDOW(TForm_Vhod, Form_Vhod),
        WINDOW(TForm_Pass, Form_Pass),
        WINDOW(TForm_Klava, Form_Klava),
        WINDOW(TForm_Names, Form_Names),
        WINDOW(TForm_NewZakaz, Form_NewZakaz),
        WINDOW(TForm_Skidka, Form_Skidka),
        WINDOW(TForm_Menu, Form_Menu),
        WINDOW(TForm_Bludo, Form_Bludo),
        WINDOW(TForm_Var, Form_Var),
        WINDOW(TForm_NewSmena, Form_NewSmena),
        WINDOW(TForm_Period, Form_Period),
        WINDOW(TForm_LS, Form_LS),
        WINDOW(TForm_Scan, Form_Scan),
        WINDOW(TForm_Zakaz, Form_Zakaz),
        WINDOW(TForm_Vibor, Form_Vibor),
        WINDOW(TForm_Kolvo, Form_Kolvo),
        WINDOW(TForm_Limit, Form_Limit),
        WINDOW(TForm_ToLS, Form_ToLS),
        WINDOW(TForm_PrintLS, Form_PrintLS),
        WINDOW(TForm_PrintHelp, Form_PrintHelp),
        WINDOW(TForm_Gauge, Form_Gauge),
        WINDOW(TForm_FindLS, Form_FindLS),
        WINDOW(TForm_LSSmena, Form_LSSmena),
        WINDOW(TForm_SetupObmen, Form_SetupObmen),
        WINDOW(TForm_Itogi, Form_Itogi),
        WINDOW(TForm_ItogiPrint, Form_ItogiPrint),
        WINDOW(TForm_Export, Form_Export),
        WINDOW(TForm_String, Form_String),
        WINDOW(TForm_KolCopy, Form_KolCopy),
        WINDOW(TForm_Net, Form_Net),
        WINDOW(TForm_MyPrint, Form_MyPrint),
        WINDOW(TForm_PrinterSelect, Form_PrinterSelect),
        WINDOW(TForm_Section, Form_Section),
        WINDOW(TForm_Klaviatura, Form_Klaviatura),
        WINDOW(TForm_ChangeName, Form_ChangeName),
        WINDOW(TForm_Sutki, Form_Sutki),
        WINDOW(TForm_User, Form_User),
        WINDOW(TForm_Prg, Form_Prg),
        WINDOW(TForm_FindBludo, Form_FindBludo),
        WINDOW(TForm_Zakladki, Form_Zakladki),
        WINDOW(TForm_Nacenka, Form_Nacenka),
        WINDOW(TForm_NewNacenka, Form_NewNacenka),
        WINDOW(TForm_Sdacha, Form_Sdacha),
        WINDOW(TForm_Sort, Form_Sort),
        WINDOW(TForm_Itog, Form_Itog),
        WINDOW(TForm_Prg2, Form_Prg2),
        WINDOW(TForm_Psw, Form_Psw),
        WINDOW(TForm_Alarm, Form_Alarm),
        WINDOW(TForm_RG, Form_RG),
        WINDOW(TForm_Image, Form_Image),
        WINDOW(TForm_PZ, Form_PZ),
        WINDOW(TForm_Info, Form_Info),
        WINDOW(TForm_IPTable, Form_IPTable),
        WINDOW(TForm_NewIP, Form_NewIP),
        WINDOW(TForm_Beep, Form_Beep),
        WINDOW(TForm_SKod, Form_SKod),
        WINDOW(TForm_Time, Form_Time),
        WINDOW(TForm_DateTime, Form_DateTime),
        WINDOW(TForm_Monitor, Form_Monitor),
        WINDOW(TForm_DesignZak, Form_DesignZak),
        WINDOW(TForm_DesignMenu, Form_DesignMenu),
        WINDOW(TForm_PrintParam, Form_PrintParam),
        WINDOW(TForm_VariantsPrint, Form_VariantsPrint),
        WINDOW(TForm_EditCena, Form_EditCena),
        WINDOW(TForm_DLSetup, Form_DLSetup),
        WINDOW(TForm_COMport, Form_COMport),
        WINDOW(TForm_SetupSmena, Form_SetupSmena),
        WINDOW(TForm_ParamKassa, Form_ParamKassa),
        WINDOW(TForm_ExpImp, Form_ExpImp),
        WINDOW(TForm_ShtrihKod, Form_ShtrihKod),
        WINDOW(TForm_Wait, Form_Wait),
        WINDOW(TForm_Group, Form_Group),
        WINDOW(TForm_Searh, Form_Searh),
        WINDOW(TForm_FindLSSmena, Form_FindLSSmena),
        WINDOW(TForm_White, Form_White),
        WINDOW(TForm_SelectSab, Form_SelectSab),
        WINDOW(TForm_HelpLabel, Form_HelpLabel),
        WINDOW(TForm_SetupLabel, Form_SetupLabel),
        WINDOW(TForm_Vib, Form_Vib),
        WINDOW(TForm_VhodHelp, Form_VhodHelp),
        WINDOW(TForm_ColorSelect, Form_ColorSelect),
        WINDOW(TForm_StatisticB, Form_StatisticB),
        WINDOW(TForm_PrintTurn, Form_PrintTurn),
        WINDOW(TForm_ComOrKey, Form_ComOrKey),
        WINDOW(TForm_BanOperations, Form_BanOperations),
        WINDOW(TForm_Base, Form_Base),
        WINDOW(TForm_TableInfoLS, Form_TableInfoLS),
        WINDOW(TForm_SelectLS, Form_SelectLS),
        WINDOW(TForm_ReceiptMark, Form_ReceiptMark),
    };
    return order;
}

// Both tests start with the windows made and no further start-up step asked for. Google Test
// builds a new fixture object for each test, so what one test does to its fixture is not carried
// into the next.
struct CreateForms : test::ProgramTest {
    CreateForms() : ProgramTest(Start::WindowsOnly) {}
};

// Walks the application's own list of windows side by side with Order(), so a missing, extra or
// swapped window fails, as does a global that was not set.
TEST_F(CreateForms, EveryWindowInItsOrderWithItsGlobal) {
    const std::vector<ui::Form*>& forms = program->app.Forms();
    // An assertion that stops the test, because the loop below indexes Order() with positions
    // taken from the other list. With more windows than rows it would read past the end.
    ASSERT_EQ(forms.size(), Order().size());
    for (std::size_t i = 0; i < forms.size(); ++i) {
        // Positions are reported from 1, so a failure at i = 5 is labelled "6 TfmMain".
        SCOPED_TRACE(std::to_string(i + 1) + " " + Order()[i].className);
        EXPECT_EQ(forms[i]->className(), Order()[i].className);
        // Compares addresses, not classes: the global must point to the very object in this
        // position. A global left null, or one pointing to a second window of the same class,
        // fails here even though the class name above matches.
        EXPECT_EQ(Order()[i].global(), forms[i]);
        // Being in the list and being created are separate conditions, so a window that is listed
        // without having finished its creation is caught here.
        EXPECT_TRUE(forms[i]->created());
    }
    // The main window is also the first row of Order(), so this ties the application's idea of its
    // main window to the same object the loop has just checked.
    EXPECT_EQ(program->app.MainForm(), Form_Main);
    // The data module connected and nobody has logged in.
    EXPECT_TRUE(Form_Base->MyDB.Connected());
    EXPECT_EQ(CurrentUserKod, 0);
    // The state before a login is the pair of user code 0 and status 2; the status does not start
    // at zero.
    EXPECT_EQ(CurrentUserStatus, 2);
}

// Takes one query from each of two windows outside the data module and runs it, to show that
// binding reaches datasets the windows own themselves.
TEST_F(CreateForms, WindowDatasetsGoOnTheProgramConnection) {
    // Has to come before either query is opened: it hands the windows' datasets the data module's
    // connection and its read transaction.
    BindFormDatasets(Form_Base->MyDB, Form_Base->TransactionRead);
    // Assigning the list replaces whatever statement the query held, so the result does not depend
    // on the window's own SQL.
    Form_Itogi->QSmenaI.SQL = {"select * from SMENA"};
    Form_Itogi->QSmenaI.Open();
    // No shift rows are added by this test, so zero is the expected count. What matters is that
    // the query ran against the real table through the shared connection.
    EXPECT_EQ(Form_Itogi->QSmenaI.RecordCount(), 0);
    // The columns are named one by one, so this also needs KOD, LIMIT and NAME to exist in
    // MENU_STR. The condition on KOD matches nothing, and an open query without rows must report
    // itself empty.
    Form_Kolvo->QReadLimit.SQL = {"SELECT KOD, LIMIT, NAME FROM MENU_STR WHERE KOD = 1"};
    Form_Kolvo->QReadLimit.Open();
    EXPECT_TRUE(Form_Kolvo->QReadLimit.IsEmpty());
}

}  // namespace
