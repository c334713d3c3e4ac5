/*
 * Builds the program's windows one after another and later connects the queries some of them own.
 * The two steps share the global window pointers: CreateAllForms hands each to the application to
 * be set, and BindFormDatasets reaches through thirteen of them to seventeen queries. Creation
 * must therefore have passed those windows before the binding runs. Neither function opens a query
 * or starts a transaction itself.
 */
#include "core/CreateForms.h"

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

// A global is usable once its own line has run, so a window whose creation handler uses another
// must stand below it. A new window needs its unit's header above and a line here, at a place
// chosen by what it uses and what uses it.
void CreateAllForms(ui::Application& app) {
    app.CreateForm(Form_Main);
    app.CreateForm(Form_Util);
    app.CreateForm(Form_Dice);
    app.CreateForm(Form_Print);
    app.CreateForm(Form_Name);
    // Not the same window as Form_Main, though the two globals look alike. The place is counted
    // from the top, so a line inserted above this one moves it out of sixth position.
    app.CreateForm(fmMain);
    app.CreateForm(Form_Person);
    app.CreateForm(Form_Vhod);
    app.CreateForm(Form_Pass);
    app.CreateForm(Form_Klava);
    app.CreateForm(Form_Names);
    app.CreateForm(Form_NewZakaz);
    app.CreateForm(Form_Skidka);
    app.CreateForm(Form_Menu);
    // ApplyColumnLengths looks windows up by text, such as "Form_Bludo.E_Name". Renaming a window
    // here still compiles while that table keeps the old name, and the edits would then go without
    // their length limit.
    app.CreateForm(Form_Bludo);
    app.CreateForm(Form_Var);
    app.CreateForm(Form_NewSmena);
    app.CreateForm(Form_Period);
    app.CreateForm(Form_LS);
    app.CreateForm(Form_Scan);
    // From here four windows in a row own seven of the queries bound below: two in this one, two
    // in Form_Vibor, one in Form_Kolvo and two in Form_Limit.
    app.CreateForm(Form_Zakaz);
    app.CreateForm(Form_Vibor);
    app.CreateForm(Form_Kolvo);
    app.CreateForm(Form_Limit);
    app.CreateForm(Form_ToLS);
    app.CreateForm(Form_PrintLS);
    app.CreateForm(Form_PrintHelp);
    app.CreateForm(Form_Gauge);
    app.CreateForm(Form_FindLS);
    app.CreateForm(Form_LSSmena);
    app.CreateForm(Form_SetupObmen);
    app.CreateForm(Form_Itogi);
    app.CreateForm(Form_ItogiPrint);
    app.CreateForm(Form_Export);
    app.CreateForm(Form_String);
    app.CreateForm(Form_KolCopy);
    app.CreateForm(Form_Net);
    app.CreateForm(Form_MyPrint);
    app.CreateForm(Form_PrinterSelect);
    app.CreateForm(Form_Section);
    app.CreateForm(Form_Klaviatura);
    app.CreateForm(Form_ChangeName);
    app.CreateForm(Form_Sutki);
    app.CreateForm(Form_User);
    app.CreateForm(Form_Prg);
    app.CreateForm(Form_FindBludo);
    app.CreateForm(Form_Zakladki);
    app.CreateForm(Form_Nacenka);
    app.CreateForm(Form_NewNacenka);
    app.CreateForm(Form_Sdacha);
    app.CreateForm(Form_Sort);
    app.CreateForm(Form_Itog);
    app.CreateForm(Form_Prg2);
    app.CreateForm(Form_Psw);
    app.CreateForm(Form_Alarm);
    app.CreateForm(Form_RG);
    app.CreateForm(Form_Image);
    app.CreateForm(Form_PZ);
    app.CreateForm(Form_Info);
    app.CreateForm(Form_IPTable);
    app.CreateForm(Form_NewIP);
    app.CreateForm(Form_Beep);
    app.CreateForm(Form_SKod);
    app.CreateForm(Form_Time);
    app.CreateForm(Form_DateTime);
    app.CreateForm(Form_Monitor);
    app.CreateForm(Form_DesignZak);
    app.CreateForm(Form_DesignMenu);
    app.CreateForm(Form_PrintParam);
    app.CreateForm(Form_VariantsPrint);
    app.CreateForm(Form_EditCena);
    app.CreateForm(Form_DLSetup);
    app.CreateForm(Form_COMport);
    app.CreateForm(Form_SetupSmena);
    app.CreateForm(Form_ParamKassa);
    app.CreateForm(Form_ExpImp);
    app.CreateForm(Form_ShtrihKod);
    app.CreateForm(Form_Wait);
    app.CreateForm(Form_Group);
    app.CreateForm(Form_Searh);
    // The last created of the windows in the table of ApplyColumnLengths. That function passes
    // over a window it does not find, without an error, so the lengths have to be applied after
    // this line for the search box here to get its limit.
    app.CreateForm(Form_FindLSSmena);
    app.CreateForm(Form_White);
    app.CreateForm(Form_SelectSab);
    app.CreateForm(Form_HelpLabel);
    app.CreateForm(Form_SetupLabel);
    app.CreateForm(Form_Vib);
    app.CreateForm(Form_VhodHelp);
    app.CreateForm(Form_ColorSelect);
    app.CreateForm(Form_StatisticB);
    app.CreateForm(Form_PrintTurn);
    app.CreateForm(Form_ComOrKey);
    app.CreateForm(Form_BanOperations);
    app.CreateForm(Form_Base);
    // The last created of the windows BindFormDatasets reaches into. Moving it further down also
    // moves the earliest moment at which that function may be called.
    app.CreateForm(Form_TableInfoLS);
    app.CreateForm(Form_SelectLS);
    // Appending below this line places a window after the data module, which suits only a window
    // that the data module loads no settings into.
    app.CreateForm(Form_ReceiptMark);
}

// Follows the window pointers without testing them, so each window named here must already exist.
// A query added to a window is not picked up by itself: it has to be entered in this list, unless
// it gets its connection elsewhere.
void BindFormDatasets(db::Database& db, db::Transaction& read) {
    // The list is built anew at each call from the current pointers. It holds addresses only; the
    // queries remain members of their windows.
    for (db::Query* q : {&Form_Zakaz->QLS_NAC, &Form_Zakaz->QReadZakaz, &Form_Vibor->QGroup, &Form_Vibor->QStr,
                         &Form_Kolvo->QReadLimit, &Form_Limit->QGroup, &Form_Limit->QStr, &Form_FindBludo->QStr,
                         &Form_Nacenka->Q, &Form_Prg2->QZS, &Form_SelectSab->Q, &Form_LSSmena->QOpenLS,
                         &Form_Itogi->QSmenaI, &Form_Itogi->QZakazI, &Form_ItogiPrint->Q, &Form_StatisticB->Qg,
                         &Form_TableInfoLS->Q1}) {
        q->SetDatabase(db);
        // The seventeen queries share this one transaction, so starting or ending it concerns the
        // datasets of these thirteen windows together.
        q->SetTransaction(read);
    }
}
