#pragma once
// The data module: a hidden window holding the one database connection, the
// shared transactions and the named datasets that the windows of every
// subsystem open, scroll and write through. Its creation handler connects:
// it reads Net.txt and psw.txt, refuses a database that is not this
// program's, upgrades an old schema, creates the first administrator, logs
// the start-up, loads the settings, cleans the workbook cache, creates the
// fiscal driver and arms the print server. The same handler runs again on
// every reconnect.
//
// Windows reach the data: `Form_Base->QZakaz.FieldByName("KOD").AsInt64()`;
// grids show a dataset through its data source:
// `Grid.DataSource(&Form_Base->DSZakaz)`.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "platform/automation/object.h"
#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_Print;

class TForm_Base : public ui::Form {
public:
    TForm_Base();
    ~TForm_Base() override;

    // ------------------------------------------------------------------ connection
    db::Database MyDB;

    // ------------------------------------------------------------------ transactions
    db::Transaction TransactionRead;    // read committed, never committed
    db::Transaction TransactionWrite;   // the shared write transaction
    db::Transaction TransactionBeep;    // the new-order alert's update
    db::Transaction TransactionThread;  // the print server and its workers
    db::Transaction TransactionThrStart;
    db::Transaction TransactionClearTurn;
    // The print server's hold on the job it carries out (its ACTIONS_TAKEN
    // row locked), from its worker's start to the job's end.
    db::Transaction TransactionTaken;

    // ------------------------------------------------------------------ shared datasets
    db::Query QPerson;
    db::Query QSkidka;
    db::Query QSmena;
    db::Query QSmenaOpen;
    db::Query QMenuSpisok;
    db::Query QMenuGroup;
    db::Query QMenuStr;
    db::Query QZakaz;
    db::Query QZakazStr;
    db::Query QLS;
    db::Query QLsZakaz;
    db::Query QLsStr;
    db::Query QPrintSpis;
    db::Query QPrintForms;
    db::Query QPrintVar;
    db::Query Q_Protokol;
    db::Query Q_PZS;
    db::Query Q_Passive;
    // Work queries: each user sets its text.
    db::Query QRead1, QRead2, QRead3, QRead4, QRead5;
    db::Query QWrite1;
    db::Query QWriteLog;
    db::Query QWriteLimit;
    db::StoredProc MyStoredProc;   // write transaction
    db::StoredProc MyStoredProc1;  // read transaction
    // The print server's.
    db::StoredProc ThreadStoredProc;
    db::Query QRThr1, QRThr2, QRThr3, QWThr1, QWThr2;
    db::Query QWTaken;  // on TransactionTaken

    // ------------------------------------------------------------------ data sources
    ui::QuerySource DSPerson{QPerson};
    ui::QuerySource DSSkidka{QSkidka};
    ui::QuerySource DSSmena{QSmena};
    ui::QuerySource DSSmenaOpen{QSmenaOpen};
    ui::QuerySource DSMenuSpisok{QMenuSpisok};
    ui::QuerySource DSMenuGroup{QMenuGroup};
    ui::QuerySource DSMenuStr{QMenuStr};
    ui::QuerySource DSZakaz{QZakaz};
    ui::QuerySource DSZakazStr{QZakazStr};
    ui::QuerySource DSLS{QLS};
    ui::QuerySource DSLsZakaz{QLsZakaz};
    ui::QuerySource DSLsStr{QLsStr};
    ui::QuerySource DSPrintSpis{QPrintSpis};
    ui::QuerySource DSPrintForms{QPrintForms};
    ui::QuerySource DSPrintVar{QPrintVar};
    ui::QuerySource DS_Protokol{Q_Protokol};
    ui::QuerySource DS_PZS{Q_PZS};

    // ------------------------------------------------------------------ print server
    ui::Timer Timer_Start{this, "Timer_Start"};        // 2000 ms: polls the job queue
    ui::Timer TimerClearTurn{this, "TimerClearTurn"};  // 20000 ms: drops stale jobs
    // 1000 ms: frees the statements whose life ended on the idle attachments
    // (the program's own and the print workers' kept ones), so that an
    // administrator's DROP INDEX waits for no idle workstation longer.
    ui::Timer Timer_Statements{this, "Timer_Statements"};
    std::int64_t PendingKitchenOrder = 0;
    // The print server's trouble: its tick's failure text and its kind ("" while
    // it works), and the kinds the log and the screen were last told of.
    std::string ServerTrouble, ServerTroubleKind, ServerTroubleLogged, ServerTroubleShown;
    // The clean-up's watch of the queue: each job's queueing as it counts it
    // on the program's boot clock, and when it last read the whole queue
    // (-1: not yet).
    std::map<std::int64_t, long long> QueuedAtMs;
    long long QueueReadMs = -1;

    // A template-dataset move asked the template editor to save: the save
    // leaves the lists where they are (the move goes on by itself).
    bool SaveFromScroll = false;
    bool& TemplateSaveOnScroll = SaveFromScroll;

    // How long the last run of the start-up (FormCreate) took.
    std::chrono::steady_clock::duration LastStartDuration{};

    // ------------------------------------------------------------------ handlers
    void FormCreate(ui::Object& Sender);

    void QSmenaBeforeScroll(db::Query& DataSet);
    void QSmenaAfterScroll(db::Query& DataSet);
    void QSmenaCalcFields(db::Query& DataSet);
    void QSmenaAfterOpen(db::Query& DataSet);
    void QMenuSpisokBeforeScroll(db::Query& DataSet);
    void QMenuSpisokAfterScroll(db::Query& DataSet);
    void QMenuSpisokAfterOpen(db::Query& DataSet);
    void QMenuGroupBeforeScroll(db::Query& DataSet);
    void QMenuGroupAfterScroll(db::Query& DataSet);
    void QMenuGroupAfterOpen(db::Query& DataSet);
    void QMenuStrAfterOpen(db::Query& DataSet);
    // The current dish's extra description under the chief's menu panes.
    void QMenuStrAfterScroll(db::Query& DataSet);
    void QLSBeforeScroll(db::Query& DataSet);
    void QLSAfterScroll(db::Query& DataSet);
    void QLsZakazBeforeScroll(db::Query& DataSet);
    void QLsZakazAfterScroll(db::Query& DataSet);
    void QZakazAfterScroll(db::Query& DataSet);
    void QZakazAfterOpen(db::Query& DataSet);
    void QZakazStrAfterScroll(db::Query& DataSet);
    void QZakazStrAfterOpen(db::Query& DataSet);
    void QPersonAfterScroll(db::Query& DataSet);
    void QPersonAfterOpen(db::Query& DataSet);
    void QPrintSpisBeforeScroll(db::Query& DataSet);
    void QPrintSpisAfterScroll(db::Query& DataSet);
    void QPrintFormsBeforeScroll(db::Query& DataSet);
    void QPrintFormsAfterScroll(db::Query& DataSet);
    void QPrintVarBeforeScroll(db::Query& DataSet);
    void QPrintVarAfterScroll(db::Query& DataSet);
    void Timer_StartTimer(ui::Object& Sender);
    void TimerClearTurnTimer(ui::Object& Sender);
    void Timer_StatementsTimer(ui::Object& Sender);
    // Starts the worker of a bill job (printing/PrintServer.h).
    void StartPrintThread(std::int64_t orderKod, int kind, const std::string& requester, std::int64_t personKod);

    // Upgrades a database of an older schema version; true when it is now
    // at the current version.
    bool UpgradeDatabase(int version);

    // The three menu lists of the shared datasets: the menu lists (all of
    // them newest first for 0, else the one list), the groups of a list and
    // the dishes of a group (every one for 0). The menu window and the
    // chief's sheet show them.
    void OpenMenuList(std::int64_t kod);
    void OpenGroups(std::int64_t kodSpisok);
    void OpenDishes(std::int64_t kodGroup);

    // Arms (print mode 2, this workstation is the print server) or disarms
    // the print server's timers.
    void ArmPrintServer(bool on);

    // The shift list's text with the ascending or descending order.
    static db::StringList ShiftListSQL(bool descending);
    // A shift's discounts by sum (the list's Dolg, "СкидСумм"): its stored
    // KASSA leaves them in, REAL_KASSA ("Наличные") is the cash its register
    // took.
    static double ShiftSumDiscount(double kassa, double realKassa) { return kassa - realKassa; }
    // Whether a shift's row has discounts by sum: a kopeck or more either
    // way. A shift closed before the database had the cash column holds 0
    // there and had none.
    static bool HasSumDiscount(double kassa, double realKassa);
    // The shift list's row of `kod` read again by key, the list standing on
    // it: its status and totals as the database holds them now, without
    // reading every other shift again (the list grows by a shift a day).
    // False when the list is closed or does not hold the shift; db::Error
    // when the list was given other columns.
    bool RefreshShiftRow(std::int64_t kod);

private:
    // The shift list's columns of one shift by key, for RefreshShiftRow:
    // prepared once for the attachment.
    db::Query shiftRow_;

    void StartUp();
    bool ReadConnectionFiles();
    bool Connect();
    bool IdentityGate();
    bool VersionGate();
    void FirstAdministrator();
    // This workstation's identity taken for the program (core/WorkstationIdentity.h):
    // the user told once when another running program holds it, and the log
    // told when the machine id cannot be read.
    void TakeWorkstationIdentity();
    void CleanTemplateCache();
    void CreateFiscalDriver();
    void LockProgram();
    void AskSaveTemplate(TForm_Print& print);
};

// The program's one instance; created late at start-up, after every window
// it loads settings into.
extern TForm_Base* Form_Base;

// `list`'s row of key `kod` read again through `fresh` (the list's own
// columns narrowed to that key as :K), the list standing on it; false when
// the list does not hold it or `fresh` finds it no more.
bool RefreshListRow(db::Query& list, db::Query& fresh, std::int64_t kod);

// The texts start-up shows.
extern const char* const kConnectFailedText;
extern const char* const kRestartText;
extern const char* const kForeignDatabaseText;   // followed by the program folder
extern const char* const kFiscalDriverMissingText;

// A new object of the fiscal register's driver with its application handle
// set; null when the driver is not installed.
automation::ObjectPtr NewFiscalDriver();
