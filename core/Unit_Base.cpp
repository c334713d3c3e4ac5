#include "core/Unit_Base.h"

#include <filesystem>
#include <set>
#include <string>

#include "core/Attachments.h"
#include "core/Connection.h"
#include "core/FiscalReports.h"
#include "core/RecordWriter.h"
#include "printing/PrintServer.h"
#include "printing/Labels.h"
#include "printing/PrintWorker.h"
#include "printing/Printing_Services.h"
#include "core/FormLookup.h"
#include "core/Gate_Vault.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/StaffPassword.h"
#include "core/TemplateCache.h"
#include "core/Unit_Main.h"
#include "core/Unit_Net.h"
#include "core/Unit_NewSmena.h"
#include "core/Unit_Util.h"
#include "core/WorkstationIdentity.h"
#include "core/FiscalRegister.h"
#include "core/WorkstationRun.h"
#include "core/schema/schema.h"
#include "core/schema/upgrade/Upgrade.h"
#include "orders/Unit_Menu.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "printing/Unit_DesignMenu.h"
#include "printing/Unit_DesignZak.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Print.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "platform/automation/classes.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"
#include "platform/text/datetime.h"

TForm_Base* Form_Base = nullptr;

const char* const kConnectFailedText =
    "Программа не смогла подключится к базе данных \"morvada.fdb\".  Проверте:   1) Установлен ли SQL сервер "
    "FireBird на компьютере на котором установлена база данных.    2) Правильность указания пути к файлу, и/или "
    "включен ли сервер если у Вас сетевой режим !    3) Какой пароль используется для подключения к базе данных."
    "  FireBird - бесплатный SQL сервер: его можно установить из пакетов вашей системы (firebird3.0-server) "
    "или загрузить с сайта firebirdsql.org.";
const char* const kRestartText = "Для того, чтоб изменения вступили в силу, необходимо перезагрузить программу !";
const char* const kForeignDatabaseText =
    "Вы пытаетесь подключить программу \"Vorlanto\" к базе данных программы \"Merovik\" !!!   Удалите из рабочего "
    "каталога программы файл net.txt затем запустите программу и повторите выбор базы данных если она не в рабочем "
    "каталоге ! Рабочий каталог вашей программы - ";
const char* const kFiscalDriverMissingText =
    "Прежде чем настраивать и использовать фискальный регистратор необходимо установить «Драйверы торгового "
    "оборудования». Их поставляет изготовитель вашего фискального регистратора вместе с кассой или на своём "
    "сайте. Подробности в инструкции";

namespace {

// The windows the data module reaches are found among the running
// application's windows, so that a test with a few windows, or a window
// not yet created, is simply skipped.
template <class T>
T* Window(std::string_view name) {
    return dynamic_cast<T*>(core::forms::FindForm(name));
}

template <class T>
bool IsShowing(T* w) {
    return w && w->Showing();
}

void Stop(ui::Timer* t) {
    if (t) t->Enabled(false);
}
void Start(ui::Timer* t) {
    if (t) t->Enabled(true);
}
void Grey(ui::Control* c) {
    if (c) c->Color(ui::clBtnFace);
}
// Neither at the beginning nor past the end: a real move of the cursor.
bool Moving(const db::Query& q) { return !q.Bof() && !q.Eof(); }

bool MainSheetActive(const ui::TabSheet& sheet) {
    return Form_Main && Form_Main->Active() && Form_Main->PageControl1.ActivePage() == &sheet;
}

// The main window's own row height, when it is switched on.
void ApplyRowHeight(ui::DataGrid* grid) {
    if (!grid || !Form_Main || !Form_Main->CB_RowHeight.Checked()) return;
    grid->RowHeight(std::stoi(Form_Main->E_RowHeight.Text()));
}

// What the upgrade needs of the windows around it.
class UpgradeWindows : public core::schema::upgrade::UpgradeHost {
public:
    bool Confirm(const std::string& caption, const std::string& text) override {
        return ui::Application::instance().MessageBox(text, caption, ui::MB_OKCANCEL | ui::MB_ICONQUESTION) ==
               ui::IDOK;
    }
    void Notify(const std::string& text) override { ui::ShowMessage(text); }
    void ShowError(const std::string& text) override {
        ui::Application& app = ui::Application::instance();
        app.MessageBox(text, app.Title(), ui::MB_OK | ui::MB_ICONSTOP);
    }
};

}  // namespace

db::StringList TForm_Base::ShiftListSQL(bool descending) {
    return {"select Smena.KOD, Smena.STATUS, Smena.DATE_OPEN, Smena.TIME_OPEN, Smena.DATE_CLOSE, Smena.TIME_CLOSE,",
            "Smena.KOD_PERSON, Smena.KOD_MENU, Smena.KOD_MENU_MEROV, Smena.KOLVO_ZAKAZOV, Smena.SUMMA_ZAKAZOV,",
            "Smena.NEW_SUMMA_ZAKAZOV, Smena.SKIDKA, Smena.TAKE_FROM_LS, Smena.SEND_TO_LS, Smena.KASSA,",
            "Smena.NACENKA, Smena.REAL_KASSA, Person.FIO",
            "from SMENA",
            "LEFT OUTER Join Person On Smena.Kod_Person = Person.Kod",
            descending ? "order by DATE_OPEN Desc, TIME_OPEN Desc" : "order by DATE_OPEN, TIME_OPEN"};
}

bool RefreshListRow(db::Query& list, db::Query& fresh, std::int64_t kod) {
    if (!db::HasRow(list) || !list.Locate("KOD", db::Value(static_cast<long long>(kod)))) return false;
    fresh.Close();
    fresh.ParamByName("K").AsInt64(kod);
    fresh.Open();
    const bool found = !fresh.IsEmpty();
    if (found) list.RefreshRow(fresh);
    fresh.Close();
    return found;
}

namespace {

// The chief's grid shows the cash taken and the discounts by sum beside
// KASSA once a shift of its list has such a discount, whatever the switches
// say now: KASSA alone would tell more cash than the register took.
void ShowSumDiscountColumns() {
    if (!Form_Main) return;
    for (const char* field : {"REAL_KASSA", "Dolg"})
        if (ui::GridColumn* column = Form_Main->GridSmena.Columns().ByField(field)) column->Visible(true);
}

bool RowHasSumDiscount(db::Query& list, int row) {
    return TForm_Base::HasSumDiscount(list.FieldByName("KASSA").AsFloatAt(row),
                                      list.FieldByName("REAL_KASSA").AsFloatAt(row));
}

}  // namespace

bool TForm_Base::HasSumDiscount(double kassa, double realKassa) {
    // Half a kopeck either way is the rounding of the sums, no discount.
    const double d = ShiftSumDiscount(kassa, realKassa);
    return realKassa != 0 && (d >= 0.005 || d <= -0.005);
}

bool TForm_Base::RefreshShiftRow(std::int64_t kod) {
    if (shiftRow_.SQL.Empty()) {
        const db::StringList list = ShiftListSQL(false);
        // The list's columns without its order, narrowed to the shift.
        for (std::size_t i = 0; i + 1 < list.Count(); ++i) shiftRow_.SQL.Add(list[i]);
        shiftRow_.SQL.Add("where Smena.KOD = :K");
    }
    if (!RefreshListRow(QSmena, shiftRow_, kod)) return false;
    if (RowHasSumDiscount(QSmena, QSmena.currentRow())) ShowSumDiscountColumns();
    return true;
}

TForm_Base::TForm_Base() : ui::Form("Form_Base") {
    Caption("Base");
    Visible(false);

    MyDB.Params = core::connection::ConnectionParams(core::connection::DefaultSystemPassword());

    // Read only: kept open for the program's life, a read-write one would
    // hold the database's oldest active and oldest snapshot at its start, so
    // that no record version of any later update is ever collected.
    TransactionRead.Params = db::ReadOnlyNoWaitParams();
    for (db::Transaction* t : {&TransactionWrite, &TransactionBeep, &TransactionThread, &TransactionThrStart,
                               &TransactionClearTurn, &TransactionTaken})
        t->Params = core::writer::WriteTransactionParams();
    for (db::Transaction* t : {&TransactionRead, &TransactionWrite, &TransactionBeep, &TransactionThread,
                               &TransactionThrStart, &TransactionClearTurn, &TransactionTaken})
        t->SetDatabase(MyDB);

    for (db::Query* q : {&QPerson, &QSkidka, &QSmena, &QSmenaOpen, &QMenuSpisok, &QMenuGroup, &QMenuStr, &QZakaz,
                         &QZakazStr, &QLS, &QLsZakaz, &QLsStr, &QPrintSpis, &QPrintForms, &QPrintVar, &Q_Protokol,
                         &Q_PZS, &Q_Passive, &QRead1, &QRead2, &QRead3, &QRead4, &QRead5, &QRThr1, &QRThr2, &QRThr3,
                         &shiftRow_})
        q->SetTransaction(TransactionRead);
    for (db::Query* q : {&QWrite1, &QWriteLog, &QWriteLimit}) q->SetTransaction(TransactionWrite);
    QWThr1.SetTransaction(TransactionThrStart);
    QWThr2.SetTransaction(TransactionClearTurn);
    QWTaken.SetTransaction(TransactionTaken);
    MyStoredProc.SetDatabase(MyDB);
    MyStoredProc.SetTransaction(TransactionWrite);
    MyStoredProc1.SetDatabase(MyDB);
    MyStoredProc1.SetTransaction(TransactionRead);
    ThreadStoredProc.SetDatabase(MyDB);
    ThreadStoredProc.SetTransaction(TransactionThread);

    // Design texts.
    QPerson.SQL = {"select * from PERSON", "order by FIO"};
    QSkidka.SQL = {"select * from SKIDKA_NAKOPL", "order by SUMMA"};
    QSmena.SQL = ShiftListSQL(false);
    QSmena.AddCalcField("Dolg", db::FieldType::Float);
    QSmenaOpen.SQL = {"select Smena.KOD, Smena.DATE_OPEN, Smena.KOD_MENU, Smena.KOD_MENU_MEROV, Smena.NUMBER_ZAKAZ,",
                      "Smena.SKIDKA, Smena.TAKE_FROM_LS, Smena.SEND_TO_LS, Smena.SUMMA_ZAKAZOV, Smena.NACENKA,",
                      "Smena.KASSA, Person.FIO",
                      "from SMENA",
                      "Join Person On Smena.Kod_Person = Person.Kod",
                      "where smena.status < 3"};
    QMenuSpisok.SQL = {"select * from SPISOK_MENU ORDER BY KOD DESCENDING"};
    QMenuGroup.SQL = {"select * from MENU_GROUP"};
    QMenuStr.SQL = {"select * from MENU_STR"};
    // The list as the data module first holds it: the same columns as
    // orders::SetOrderListHead, but an inner join to LS and no condition. The
    // sheets replace it with that head (a left join, so orders without an
    // account show) and their own condition and order before they open it.
    QZakaz.SQL = {"select Zakaz.Kod, Zakaz.Kod_Smena, Zakaz.Kod_Menu,",
                  "Zakaz.Kod_Person, Zakaz.Status, Zakaz.Number_Zakaz,",
                  "Zakaz.Info_Zakaz, Zakaz.Date_Open, Zakaz.Time_Open,",
                  "Zakaz.Date_Close, Zakaz.Time_Close, Zakaz.Kod_Ls, Zakaz.Tip_Ls,",
                  "Zakaz.Percent, Zakaz.Flag_Skidka, Zakaz.Summa, Zakaz.New_Summa,",
                  "Zakaz.Skidka, Zakaz.Kassa, Zakaz.Percent_Nacenka, Zakaz.Summa_Nacenka, Zakaz.NAME_NACENKA, "
                  "ZAKAZ.KOD_SMENA_CLOSE, ZAKAZ.MY_INFO, ZAKAZ.KASSA_SUMMA, PERSON.FIO, PERSON.TIP, LS.FIO",
                  "from ZAKAZ",
                  "Join Person On Zakaz.Kod_Person = Person.Kod",
                  "Join LS On Zakaz.Kod_LS = LS.Kod",
                  "order by Zakaz.DATE_OPEN, Zakaz.TIME_OPEN"};
    QZakazStr.SQL = {"SELECT * FROM ZAKAZ_STR ORDER BY KOD"};
    QLS.SQL = {"select * from LS", "order by FIO"};
    QLsZakaz.SQL = {"select * from ZAKAZ", "order by Zakaz.DATE_OPEN, Zakaz.TIME_OPEN"};
    QLsStr.SQL = {"select * from ZAKAZ_STR", "order by kod"};
    QPrintSpis.SQL = {"select * from PRINT_SPISOK"};
    QPrintForms.SQL = {"select *  from PRINT_FORMS", "where KOD_SPISKA = 1", "order by NAME_SHABLON"};
    QPrintVar.SQL = {"select *  from PRINT_VARIABLES", "where KOD_FORMA = 1", "order by KOD"};
    Q_Protokol.SQL = {"SELECT * FROM MY_LOG"};
    Q_PZS.SQL = {"SELECT * FROM ZAKAZ_STR"};
    Q_Passive.SQL = {"select SUM(STATUS_PERSON) from PERSON"};
    QWriteLog.SQL = {kWriteLogLine1, kWriteLogLine2};

    // Handlers.
    QSmena.BeforeScroll = [this](db::Query& q) { QSmenaBeforeScroll(q); };
    QSmena.AfterScroll = [this](db::Query& q) { QSmenaAfterScroll(q); };
    QSmena.OnCalcFields = [this](db::Query& q) { QSmenaCalcFields(q); };
    QSmena.AfterOpen = [this](db::Query& q) { QSmenaAfterOpen(q); };
    QMenuSpisok.BeforeScroll = [this](db::Query& q) { QMenuSpisokBeforeScroll(q); };
    QMenuSpisok.AfterScroll = [this](db::Query& q) { QMenuSpisokAfterScroll(q); };
    QMenuSpisok.AfterOpen = [this](db::Query& q) { QMenuSpisokAfterOpen(q); };
    QMenuGroup.BeforeScroll = [this](db::Query& q) { QMenuGroupBeforeScroll(q); };
    QMenuGroup.AfterScroll = [this](db::Query& q) { QMenuGroupAfterScroll(q); };
    QMenuGroup.AfterOpen = [this](db::Query& q) { QMenuGroupAfterOpen(q); };
    QMenuStr.AfterOpen = [this](db::Query& q) { QMenuStrAfterOpen(q); };
    QMenuStr.AfterScroll = [this](db::Query& q) { QMenuStrAfterScroll(q); };
    QLS.BeforeScroll = [this](db::Query& q) { QLSBeforeScroll(q); };
    QLS.AfterScroll = [this](db::Query& q) { QLSAfterScroll(q); };
    QLsZakaz.BeforeScroll = [this](db::Query& q) { QLsZakazBeforeScroll(q); };
    QLsZakaz.AfterScroll = [this](db::Query& q) { QLsZakazAfterScroll(q); };
    QZakaz.AfterScroll = [this](db::Query& q) { QZakazAfterScroll(q); };
    QZakaz.AfterOpen = [this](db::Query& q) { QZakazAfterOpen(q); };
    QZakazStr.AfterScroll = [this](db::Query& q) { QZakazStrAfterScroll(q); };
    QZakazStr.AfterOpen = [this](db::Query& q) { QZakazStrAfterOpen(q); };
    QPerson.AfterScroll = [this](db::Query& q) { QPersonAfterScroll(q); };
    QPerson.AfterOpen = [this](db::Query& q) { QPersonAfterOpen(q); };
    QPrintSpis.BeforeScroll = [this](db::Query& q) { QPrintSpisBeforeScroll(q); };
    QPrintSpis.AfterScroll = [this](db::Query& q) { QPrintSpisAfterScroll(q); };
    QPrintForms.BeforeScroll = [this](db::Query& q) { QPrintFormsBeforeScroll(q); };
    QPrintForms.AfterScroll = [this](db::Query& q) { QPrintFormsAfterScroll(q); };
    QPrintVar.BeforeScroll = [this](db::Query& q) { QPrintVarBeforeScroll(q); };
    QPrintVar.AfterScroll = [this](db::Query& q) { QPrintVarAfterScroll(q); };

    // The main window's grids show the shared datasets.
    if (Form_Main) {
        TForm_Main& m = *Form_Main;
        m.Grid_ZakazySmeny.DataSource(&DSZakaz);
        m.GridSmena.DataSource(&DSSmena);
        m.Grid_GroupMenu.DataSource(&DSMenuGroup);
        m.Grid_StrMenu.DataSource(&DSMenuStr);
        m.GridLS.DataSource(&DSLS);
        m.GridLsZakaz.DataSource(&DSLsZakaz);
        m.GridLsStr.DataSource(&DSLsStr);
        m.GridPZ.DataSource(&DSZakaz);
        m.GridPZS.DataSource(&DS_PZS);
        m.JvDBGrid1.DataSource(&DSPerson);
        m.JvDBGrid2.DataSource(&DSSkidka);
        m.JvDBGrid3.DataSource(&DS_Protokol);
        m.JvDBGrid4.DataSource(&DS_Protokol);
    }

    Timer_Start.Enabled(false);
    Timer_Start.Interval(2000);
    TimerClearTurn.Enabled(false);
    TimerClearTurn.Interval(20000);
    Timer_Start.OnTimer = ui::method(this, &TForm_Base::Timer_StartTimer);
    TimerClearTurn.OnTimer = ui::method(this, &TForm_Base::TimerClearTurnTimer);
    Timer_Statements.Interval(1000);
    Timer_Statements.OnTimer = ui::method(this, &TForm_Base::Timer_StatementsTimer);

    OnCreate = ui::method(this, &TForm_Base::FormCreate);
}

TForm_Base::~TForm_Base() {
    // A worker still running reads the connection parameters no more, but
    // its end is posted here.
    WaitForPrintWorkers();
    ClosePrintWorkerConnections();
    printing::labels::WaitForWorkers();
    core::schema::StopIndexStatistics();
    if (Form_Main) {
        Form_Main->Writer = WriteContext{};
        for (ui::DataGrid* g : {&Form_Main->Grid_ZakazySmeny, &Form_Main->GridSmena, &Form_Main->Grid_GroupMenu,
                                &Form_Main->Grid_StrMenu, &Form_Main->GridLS, &Form_Main->GridLsZakaz,
                                &Form_Main->GridLsStr, &Form_Main->GridPZ, &Form_Main->GridPZS, &Form_Main->JvDBGrid1,
                                &Form_Main->JvDBGrid2, &Form_Main->JvDBGrid3, &Form_Main->JvDBGrid4})
            g->DataSource(nullptr);
    }
    if (Form_Base == this) core::run::End();
    try {
        MyDB.Close();
    } catch (const db::Error&) {
    }
    if (Form_Base == this) Form_Base = nullptr;
}

// ------------------------------------------------------------------ start-up

void TForm_Base::FormCreate(ui::Object&) {
    const auto started = std::chrono::steady_clock::now();
    struct Timed {
        std::chrono::steady_clock::time_point from;
        std::chrono::steady_clock::duration& into;
        ~Timed() { into = std::chrono::steady_clock::now() - from; }
    } timed{started, LastStartDuration};
    StartUp();
}

void TForm_Base::StartUp() {
    SaveFromScroll = false;
    PendingKitchenOrder = 0;
    // A run is one connection of the data module; the print workers' kept
    // connections belong to it.
    ClosePrintWorkerConnections();
    core::run::End();
    if (MyDB.Connected()) MyDB.Close();

    if (Form_Main) {
        Form_Main->Writer.TransactionRead = &TransactionRead;
        Form_Main->Writer.TransactionWrite = &TransactionWrite;
        Form_Main->Writer.QWrite1 = &QWrite1;
        Form_Main->Writer.QWriteLog = &QWriteLog;
        Form_Main->Writer.CurrentUserKod = &CurrentUserKod;
        Form_Main->Writer.CurrentUserFio = &CurrentUserFio;
    }

    ReadConnectionFiles();
    db::SetSilenceLimit(core::run::SilenceLimit());
    if (!Connect()) return;
    // Once for this run: the id the database knows this workstation by.
    core::fiscal::ReadMachineId();
    core::fiscal::NoteProgramAttachment(core::attachment::Current(MyDB));
    // A broken attachment is made again by the data layer at the next
    // statement; the run goes on (its lease has an attachment of its own).
    MyDB.OnReconnect = [this](db::Database& d) {
        // The read transaction is the program's view of the database and is
        // never committed: whatever it ran (a procedure, which counts as a
        // write) is begun again on the new attachment, not kept lost.
        if (!TransactionRead.InTransaction()) TransactionRead.StartTransaction();
        core::run::Join(d);
        core::fiscal::NoteProgramAttachment(core::attachment::Current(d));
    };
    if (!TransactionRead.InTransaction()) TransactionRead.StartTransaction();
    if (!IdentityGate()) return;
    if (!VersionGate()) return;

    FirstAdministrator();
    for (db::Query* q : {&QSkidka, &QSmena, &QLS, &QMenuSpisok}) {
        q->Close();
        q->Open();
    }

    core::writer::StartWrite(TransactionWrite);
    Form_Main->WriteLog("Система", "Открытие программы \"Vorlanto\"");
    core::run::WhenRunBegins(&RejoinKeptPrintWorkerConnections);
    core::run::Begin(MyDB, core::fiscal::WorkstationId(core::fiscal::kIdentityWidth), core::fiscal::WorkstationName());
    for (const std::string& line : core::run::TakeLogLines()) {
        try {
            Form_Main->WriteLog("Система", line);
        } catch (const std::exception&) {
            // The log is out of reach too: the start goes on.
        }
    }
    // The database's intervals, read by Begin: the attachments made before
    // (the data module's, the lease's) bounded by them too.
    db::SetSilenceLimit(core::run::SilenceLimit());
    db::BoundAgain();
    core::fiscal::NoteRun(core::run::Current());
    core::fiscal::ForgetEndedRuns(MyDB);
    TakeWorkstationIdentity();

    Q_Protokol.Close();
    Q_Protokol.SQL = {"SELECT * FROM MY_LOG WHERE DATE_L = :D ORDER BY TIME_L, KOD"};
    Q_Protokol.ParamByName("D").AsDateTime(text::date_of(text::now()));
    Q_Protokol.Open();

    // Settings: every MY_PARAM row into the controls that own it.
    QRead1.Close();
    QRead1.SQL = {core::settings::kSettingsSql};
    QRead1.Open();
    QRead1.First();
    QSmenaOpen.Close();
    QSmenaOpen.Open();
    {
        // Nothing of an earlier database's settings carries over, and
        // nothing loaded is written back.
        const bool ready = DataReady;
        DataReady = false;
        try {
            core::settings::ResetSettingsToDefaults();
            core::settings::LoadSettings(QRead1, &QSmena);
        } catch (...) {
            DataReady = ready;
            throw;
        }
        DataReady = ready;
    }
    QRead1.Close();

    CleanTemplateCache();
    CreateFiscalDriver();

    auto* variants = Window<TForm_VariantsPrint>("Form_VariantsPrint");
    ArmPrintServer(variants && variants->RG_KS.ItemIndex() >= 2);

    // The kitchen tickets a program left owed (it died after an order's
    // commit, or a section printer failed) go once the loop runs, with every
    // window there.
    ui::Application::instance().Post([] {
        if (DataReady && Form_Base && Form_Section) printing::kitchen::SendLeftOwed();
    });
}

void TForm_Base::TakeWorkstationIdentity() {
    // Two computers without a machine id are one workstation when named alike.
    if (!core::fiscal::MachineIdRead()) {
        core::writer::StartWrite(TransactionWrite);
        Form_Main->WriteLog("Система", core::fiscal::kNoMachineIdText);
    }
    std::optional<std::string> holder;
    try {
        holder = core::fiscal::TakeIdentity(MyDB);
    } catch (const db::Error&) {
        // A database still without the table (another workstation held it at
        // this start): each receipt tries again and says why it cannot.
        return;
    }
    // This folder's run of before this computer started, still watched: no
    // box, since after a power cut the identity is this program's in seconds.
    if (holder && core::fiscal::EarlierRunWatchLeftMs() == 0) ui::ShowMessage(core::fiscal::IdentityStartText(*holder));
}

bool TForm_Base::ReadConnectionFiles() {
    const std::filesystem::path dir = shell::program_dir();
    const core::connection::NetFile net = core::connection::ReadNetFile(dir / core::connection::kNetFileName);
    MyDB.DatabaseName = net.path;
    NetworkMode = core::connection::IsNetworkPath(net.path);
    std::error_code ec;
    const std::filesystem::path psw = dir / core::connection::kPasswordFileName;
    if (std::filesystem::exists(psw, ec)) {
        if (!Form_Util) throw std::logic_error("the utility window must exist before the data module");
        MyDB.Params = core::connection::ConnectionParams(Form_Util->ReadPasswordFile(psw));
    }
    return true;
}

bool TForm_Base::Connect() {
    try {
        MyDB.Open();
    } catch (const db::Error& e) {
        // The database's own reason follows: without it a wrong path, a
        // missing server and a file without rights all look the same.
        ui::ShowMessage(std::string(kConnectFailedText) + "\r\n\r\n" + core::connection::ConnectFailureReason(e.what()));
        // Not when the connection settings themselves asked for this run.
        if (auto* net = Window<TForm_Net>("Form_Net"); net && !net->Visible()) net->ShowModal();
        ui::ShowMessage(kRestartText);
        // Queued, so that at start-up the program ends once its loop runs.
        ui::Application::instance().Post([] {
            if (Form_Main) Form_Main->Close();
        });
        return false;
    }
    return MyDB.Connected();
}

void TForm_Base::LockProgram() {
    if (!Form_Main) return;
    Form_Main->Btn_Net.Visible(false);
    Form_Main->Btn_Vhod.Visible(false);
}

bool TForm_Base::IdentityGate() {
    QRead1.Close();
    QRead1.SQL = {"SELECT KOD FROM MY_PARAM WHERE NAME_PARAM = :NP"};
    QRead1.ParamByName("NP").AsString("ONLY_MEROV");
    QRead1.Open();
    const bool ours = !QRead1.IsEmpty();
    QRead1.Close();
    if (ours) return true;
    ui::ShowMessage(std::string(kForeignDatabaseText) + shell::program_dir());
    LockProgram();
    return false;
}

bool TForm_Base::VersionGate() {
    const std::optional<int> version = core::schema::upgrade::ReadSchemaVersion(MyDB, TransactionRead);
    // A database without a version row is older than every upgrade step.
    const int v = version.value_or(0);
    if (v == core::schema::upgrade::kCurrentVersion) {
        // A database of an earlier program at this version lacks the lookup
        // indices (one that cannot get them now works, only slower).
        core::schema::EnsureLookupIndices(MyDB);
        core::schema::EnsureServerTables(MyDB);
        return true;
    }
    if (!core::schema::upgrade::BelowCurrentVersion(v)) return true;
    if (UpgradeDatabase(v)) return true;
    LockProgram();
    return false;
}

bool TForm_Base::UpgradeDatabase(int version) {
    core::schema::upgrade::UpgradeContext ctx;
    ctx.MyDB = &MyDB;
    ctx.Writer = Form_Main ? Form_Main->Writer : WriteContext{};
    ctx.ProgramFolder = shell::program_dir();
    if (auto* zak = Window<TForm_DesignZak>("Form_DesignZak")) {
        ctx.DesignTexts.ZakNac = zak->E_Nac.Text();
        ctx.DesignTexts.ZakSkid = zak->E_Skid.Text();
        ctx.DesignTexts.ZakItog = zak->E_Itog.Text();
        ctx.DesignTexts.ZakTab = zak->E_Tab.Text();
        ctx.DesignTexts.ZakHead = zak->M_Z.Text();
        ctx.DesignTexts.ZakTail = zak->M_E.Text();
    }
    if (auto* menu = Window<TForm_DesignMenu>("Form_DesignMenu")) {
        ctx.DesignTexts.MenuHead = menu->M_Z.Text();
        ctx.DesignTexts.MenuTail = menu->M_E.Text();
        ctx.DesignTexts.MenuTab = menu->E_T.Text();
    }
    UpgradeWindows host;
    return core::schema::upgrade::UpgradeDatabase(ctx, host, version);
}

void TForm_Base::FirstAdministrator() {
    QPerson.Close();
    QPerson.Open();
    if (!QPerson.IsEmpty()) return;

    // No audit line: nobody is logged in, and the write commits itself.
    core::writer::StartWrite(TransactionWrite);
    try {
        QWrite1.Close();
        QWrite1.SQL = {"INSERT INTO PERSON (FIO, LOGIN, PASSW, SCANCODE, STATUS_PERSON, F)",
                       "VALUES(:P_FIO, :P_LOGIN, :P_PASSW, :P_SCANCODE, :P_STATUS, :P_F)"};
        QWrite1.ParamByName("P_FIO").AsString("Администратор");
        QWrite1.ParamByName("P_LOGIN").AsString("Администратор");
        // No password yet: the marker, hashed as every password of this program.
        QWrite1.ParamByName("P_PASSW").AsBytes(core::staff_password::Hash(Gate_Vault::ZMirrorPlumbCasks));
        QWrite1.ParamByName("P_SCANCODE").AsString("");
        QWrite1.ParamByName("P_STATUS").AsInteger(kStatusAdmin);
        QWrite1.ParamByName("P_F").AsBytes(Form_Util->Encode1(text::to_cp1251("0Администратор")));
        QWrite1.ExecSQL();
        TransactionWrite.Commit();
    } catch (...) {
        core::writer::RollbackQuietly(&TransactionWrite);
        throw;
    }
    QPerson.Close();
    QPerson.Open();
}

void TForm_Base::CleanTemplateCache() {
    // The cache names in use; a failure while reading them leaves every
    // file where it is.
    std::set<std::string> inUse;
    try {
        QRead1.Close();
        QRead1.SQL = {"Select UNICNAME from PRINT_FORMS"};
        QRead1.Open();
        for (int row = 0; row < QRead1.RecordCount(); ++row) {
            db::Field& f = QRead1.FieldByName("UNICNAME");
            if (!f.IsNullAt(row)) inUse.insert(core::template_cache::CachedTemplateName(f.AsInt64At(row)));
        }
        QRead1.Close();
    } catch (const std::exception&) {
        QRead1.Close();
        return;
    }
    core::template_cache::RemoveOrphans(core::template_cache::CacheFolder(), inUse);
}

automation::ObjectPtr NewFiscalDriver() {
    // The register's access codes go with the driver: read anew whenever
    // one is made.
    const core::connection::FiscalAccessCodes codes = core::connection::ReadFiscalAccessCodes();
    FiscalXReportPassword = codes.xReport;
    FiscalZReportPassword = codes.zReport;
    FiscalReceiptPassword = codes.receipt;
    try {
        automation::ObjectPtr driver = automation::create_object("AddIn.FiscalPrinter");
        // The driver wants a window handle; a process-wide token stands in.
        driver->put("ApplicationHandle", automation::Variant(static_cast<std::int32_t>(1)));
        return driver;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TForm_Base::CreateFiscalDriver() {
    auto* myPrint = Window<TForm_MyPrint>("Form_MyPrint");
    if (!myPrint || myPrint->RG_FR.ItemIndex() != 1) return;
    if (automation::ObjectPtr driver = NewFiscalDriver()) {
        FiscalDriver = automation::Variant(driver);
        return;
    }
    ui::Application& app = ui::Application::instance();
    app.MessageBox(kFiscalDriverMissingText, app.Title(), ui::MB_OK | ui::MB_ICONERROR);
    FiscalDriver = automation::Variant();
    myPrint->RG_FR.ItemIndex(0);
    if (Form_Main) {
        Form_Main->Btn_X.Enabled(false);
        Form_Main->Btn_Z.Enabled(false);
    }
    core::writer::StartWrite(TransactionWrite);
    try {
        QWrite1.Close();
        QWrite1.SQL = {"DELETE FROM MY_PARAM WHERE NAME_PARAM = :N"};
        QWrite1.ParamByName("N").AsString("fiskal");
        QWrite1.ExecSQL();
    } catch (...) {
        core::writer::RollbackQuietly(&TransactionWrite);
        throw;
    }
    Form_Main->WriteLog("Настройка", "Система настроена на запрет использования фискального регистратора");
}

void TForm_Base::ArmPrintServer(bool on) {
    if (!on) {
        Timer_Start.Enabled(false);
        TimerClearTurn.Enabled(false);
        return;
    }
    Timer_Start.Enabled(true);
    TimerClearTurn.Interval(20000);
    TimerClearTurn.Enabled(true);
}

void TForm_Base::Timer_StartTimer(ui::Object&) { printing::printserver::ServerTick(*this); }
void TForm_Base::TimerClearTurnTimer(ui::Object&) { printing::printserver::ClearTick(*this); }

// The program's attachment is worked on by this thread only (a routine
// action and the print server's tick included), and so are the datasets
// it frees; the workers' kept connections are idle while they are kept.
void TForm_Base::Timer_StatementsTimer(ui::Object&) {
    MyDB.FreeExpiredStatements();
    FreeExpiredPrintWorkerStatements();
}

void TForm_Base::StartPrintThread(std::int64_t orderKod, int kind, const std::string& requester,
                                  std::int64_t personKod) {
    printing::printserver::Job job;
    job.orderKod = orderKod;
    job.kind = kind;
    job.requester = requester;
    job.personKod = personKod;
    if (!printing::printserver::StartPrintThread(*this, job)) Timer_Start.Enabled(true);
}

// ------------------------------------------------------------------ menu lists

void TForm_Base::OpenMenuList(std::int64_t kod) {
    QMenuSpisok.Close();
    QMenuSpisok.SQL.Clear();
    QMenuSpisok.SQL.Add("Select * from SPISOK_MENU");
    if (kod > 0) QMenuSpisok.SQL.Add("Where KOD = " + std::to_string(kod));
    QMenuSpisok.SQL.Add("ORDER BY KOD DESCENDING, STATUS");
    QMenuSpisok.Open();
}

void TForm_Base::OpenGroups(std::int64_t kodSpisok) {
    if (QMenuSpisok.IsEmpty()) return;
    QMenuGroup.Close();
    QMenuGroup.SQL.Clear();
    QMenuGroup.SQL.Add("Select * from MENU_GROUP");
    if (kodSpisok > 0) QMenuGroup.SQL.Add("Where KOD_SPISOK_MENU = " + std::to_string(kodSpisok));
    QMenuGroup.SQL.Add("ORDER BY KOD_PARTNER_MEROV_PROGRAM, MY_SORT, NAME_GROUP");
    QMenuGroup.Open();
}

void TForm_Base::OpenDishes(std::int64_t kodGroup) {
    if (QMenuGroup.IsEmpty()) return;
    QMenuStr.Close();
    QMenuStr.SQL.Clear();
    QMenuStr.SQL.Add("Select * from MENU_STR");
    QMenuStr.SQL.Add("Where KOD_MENU_GROUP = " + std::to_string(kodGroup));
    QMenuStr.SQL.Add("ORDER BY NAME, VIHOD, DOP");
    QMenuStr.Open();
}

// ------------------------------------------------------------------ master-detail refresh

void TForm_Base::QSmenaBeforeScroll(db::Query& q) {
    if (!DataReady || !MainSheetActive(Form_Main->Sheet_Boss) || !Moving(q)) return;
    Form_Main->Timer_Open_Menu.Enabled(false);
    Form_Main->Timer_Open_Menu_Str.Enabled(false);
}

void TForm_Base::QSmenaAfterScroll(db::Query&) {
    if (!DataReady || !MainSheetActive(Form_Main->Sheet_Boss)) return;
    // Each move only closes the details and restarts the wait: the menu is
    // read once the shift list stands still.
    for (db::Query* q : {&QMenuSpisok, &QMenuGroup, &QMenuStr}) q->Close();
    Grey(&Form_Main->Grid_GroupMenu);
    Grey(&Form_Main->Grid_StrMenu);
    Form_Main->Timer_Open_Menu.Enabled(true);
}

void TForm_Base::QSmenaCalcFields(db::Query& q) {
    q.FieldByName("Dolg").AsFloat(ShiftSumDiscount(q.FieldByName("KASSA").AsFloat(), q.FieldByName("REAL_KASSA").AsFloat()));
}

void TForm_Base::QSmenaAfterOpen(db::Query& q) {
    // The list is read whole at its opening: one pass over what it holds.
    for (int row = 0; row < q.RecordCount(); ++row)
        if (RowHasSumDiscount(q, row)) return ShowSumDiscountColumns();
}

void TForm_Base::QMenuSpisokBeforeScroll(db::Query& q) {
    auto* menu = Window<TForm_Menu>("Form_Menu");
    auto* newSmena = Window<TForm_NewSmena>("Form_NewSmena");
    if (!DataReady || !Moving(q)) return;
    if (IsShowing(menu)) {
        Stop(&menu->Timer_Open_Group);
        Stop(&menu->Timer_Open_Var);
    }
    if (IsShowing(newSmena)) {
        Stop(&newSmena->Timer_Open_Group);
        Stop(&newSmena->Timer_Open_Str);
    }
}

void TForm_Base::QMenuSpisokAfterScroll(db::Query&) {
    auto* menu = Window<TForm_Menu>("Form_Menu");
    auto* newSmena = Window<TForm_NewSmena>("Form_NewSmena");
    if (!DataReady) return;
    if (IsShowing(menu)) {
        QMenuGroup.Close();
        QMenuStr.Close();
        Grey(&menu->GridGroup);
        Grey(&menu->GridStr);
        Start(&menu->Timer_Open_Group);
        Start(&menu->Timer_Open_Var);
    }
    if (IsShowing(newSmena)) {
        QMenuGroup.Close();
        QMenuStr.Close();
        Grey(&newSmena->GridGroup);
        Grey(&newSmena->GridStr);
        Start(&newSmena->Timer_Open_Group);
    }
}

void TForm_Base::QMenuGroupBeforeScroll(db::Query& q) {
    auto* menu = Window<TForm_Menu>("Form_Menu");
    auto* newSmena = Window<TForm_NewSmena>("Form_NewSmena");
    if (!DataReady || !Moving(q)) return;
    if (IsShowing(menu)) Stop(&menu->Timer_Open_Var);
    if (MainSheetActive(Form_Main->Sheet_Boss)) Form_Main->Timer_Open_Menu_Str.Enabled(false);
    if (IsShowing(newSmena)) Stop(&newSmena->Timer_Open_Str);
}

void TForm_Base::QMenuGroupAfterScroll(db::Query&) {
    auto* menu = Window<TForm_Menu>("Form_Menu");
    auto* newSmena = Window<TForm_NewSmena>("Form_NewSmena");
    if (!DataReady) return;
    if (IsShowing(menu)) {
        QMenuStr.Close();
        Grey(&menu->GridStr);
        Start(&menu->Timer_Open_Var);
    }
    if (MainSheetActive(Form_Main->Sheet_Boss)) {
        QMenuStr.Close();
        Grey(&Form_Main->Grid_StrMenu);
        Form_Main->Timer_Open_Menu_Str.Enabled(true);
    }
    if (IsShowing(newSmena)) {
        QMenuStr.Close();
        Grey(&newSmena->GridStr);
        Start(&newSmena->Timer_Open_Str);
    }
}

void TForm_Base::QLSBeforeScroll(db::Query& q) {
    if (!DataReady || !MainSheetActive(Form_Main->Sheet_LS) || !Moving(q)) return;
    Form_Main->TimerOpenLsZakaz.Enabled(false);
    Form_Main->TimerOpenLsStr.Enabled(false);
}

void TForm_Base::QLSAfterScroll(db::Query& q) {
    if (!DataReady || !MainSheetActive(Form_Main->Sheet_LS)) return;
    if (!q.IsEmpty()) {
        Form_Main->E_TipLs.Text(q.FieldByName("TIP").AsInteger() == 1 ? "Стандартный" : "Перекрывающий");
        Form_Main->E_TipSkidki.Text(q.FieldByName("TIP_SKIDKI").AsInteger() == 1 ? "Постоянная" : "Накопительная");
    }
    QLsZakaz.Close();
    QLsStr.Close();
    Grey(&Form_Main->GridLsZakaz);
    Grey(&Form_Main->GridLsStr);
    Form_Main->TimerOpenLsZakaz.Enabled(true);
}

void TForm_Base::QLsZakazBeforeScroll(db::Query& q) {
    if (!DataReady || !MainSheetActive(Form_Main->Sheet_LS) || !Moving(q)) return;
    Form_Main->TimerOpenLsStr.Enabled(false);
}

void TForm_Base::QLsZakazAfterScroll(db::Query&) {
    if (!DataReady || !MainSheetActive(Form_Main->Sheet_LS)) return;
    QLsStr.Close();
    Grey(&Form_Main->GridLsStr);
    Form_Main->TimerOpenLsStr.Enabled(true);
}

void TForm_Base::QZakazAfterScroll(db::Query& q) {
    // Runs whatever DataReady is.
    if (auto* zakaz = Window<TForm_Zakaz>("Form_Zakaz"))
        zakaz->CB_EnableSkidka.Enabled(!q.IsEmpty() && q.FieldByName("KOD_LS").AsInt64() > 0);
    if (Form_Main && Form_Main->PageControl1.ActivePage() == &Form_Main->Sheet_Zakaz) {
        ui::Timer* timerPZ = Form_Util ? &Form_Util->TimerPZ : nullptr;
        Stop(timerPZ);
        Form_Main->GridPZS.Enabled(false);
        Grey(&Form_Main->GridPZS);
        Start(timerPZ);
    }
}

void TForm_Base::QZakazAfterOpen(db::Query&) {
    if (!Form_Main) return;
    ApplyRowHeight(&Form_Main->Grid_ZakazySmeny);
    Form_Main->L_SelectCount.Caption("");
}

void TForm_Base::QZakazStrAfterScroll(db::Query&) {
    // A quantity being typed belongs to the line it was typed for.
    if (auto* vibor = Window<TForm_Vibor>("Form_Vibor"); IsShowing(vibor)) {
        vibor->E_Klava.Text("");
        vibor->DecimalTyped = false;
    }
    if (auto* zakaz = Window<TForm_Zakaz>("Form_Zakaz"); IsShowing(zakaz)) {
        zakaz->E_Klava.Text("");
        zakaz->DecimalTyped = false;
    }
}

void TForm_Base::QZakazStrAfterOpen(db::Query&) {
    if (auto* vibor = Window<TForm_Vibor>("Form_Vibor")) ApplyRowHeight(&vibor->GridStrZakaz);
    if (auto* zakaz = Window<TForm_Zakaz>("Form_Zakaz")) ApplyRowHeight(&zakaz->GridStrZakaz);
}

void TForm_Base::QMenuSpisokAfterOpen(db::Query&) {
    if (auto* w = Window<TForm_NewSmena>("Form_NewSmena")) ApplyRowHeight(&w->GridSpisok);
}
void TForm_Base::QMenuGroupAfterOpen(db::Query&) {
    if (auto* w = Window<TForm_NewSmena>("Form_NewSmena")) ApplyRowHeight(&w->GridGroup);
}
void TForm_Base::QMenuStrAfterOpen(db::Query& q) {
    if (auto* w = Window<TForm_NewSmena>("Form_NewSmena")) ApplyRowHeight(&w->GridStr);
    QMenuStrAfterScroll(q);
}
void TForm_Base::QMenuStrAfterScroll(db::Query& q) {
    if (!Form_Main) return;
    const bool row = q.Active() && !q.IsEmpty();
    Form_Main->DBE_Dop.Text(row && q.FindField("DOP") ? q.FieldByName("DOP").AsString() : std::string());
}
void TForm_Base::QPersonAfterOpen(db::Query&) {
    if (auto* w = Window<TForm_NewSmena>("Form_NewSmena")) ApplyRowHeight(&w->JvDBGrid1);
}

void TForm_Base::QPersonAfterScroll(db::Query& q) {
    if (!DataReady || !Form_Main || q.IsEmpty()) return;
    Form_Main->C_Box_Status.ItemIndex(q.FieldByName("STATUS_PERSON").AsInteger() % 50);
}

// The template editor asks before a move drops its unsaved edits.
void TForm_Base::AskSaveTemplate(TForm_Print& print) {
    if (!print.Edited) return;
    if (ui::Application::instance().MessageBox("Сохранить изменения ?", "", ui::MB_OKCANCEL) == ui::IDOK) {
        SaveFromScroll = true;
        print.BtnSaveClick(print);
    }
    // Saved or dropped, the edits are no longer pending.
    print.HE();
}

void TForm_Base::QPrintSpisBeforeScroll(db::Query& q) {
    auto* print = Window<TForm_Print>("Form_Print");
    if (!DataReady || !IsShowing(print) || !Moving(q)) return;
    print->Timer_Open_Forms.Enabled(false);
    print->Timer_Open_Var.Enabled(false);
    AskSaveTemplate(*print);
}

void TForm_Base::QPrintSpisAfterScroll(db::Query&) {
    auto* print = Window<TForm_Print>("Form_Print");
    if (!DataReady || !IsShowing(print)) return;
    print->Timer_Open_Forms.Enabled(true);
    for (ui::DataGrid* g : {&print->GridForms, &print->GridVar}) {
        g->Enabled(false);
        Grey(g);
    }
}

void TForm_Base::QPrintFormsBeforeScroll(db::Query& q) {
    auto* print = Window<TForm_Print>("Form_Print");
    if (!DataReady || !IsShowing(print) || !Moving(q)) return;
    print->Timer_Open_Var.Enabled(false);
    AskSaveTemplate(*print);
}

void TForm_Base::QPrintFormsAfterScroll(db::Query& q) {
    auto* print = Window<TForm_Print>("Form_Print");
    if (!DataReady || !print) return;
    if (IsShowing(print)) {
        print->Timer_Open_Var.Enabled(true);
        print->GridVar.Enabled(false);
        Grey(&print->GridVar);
        print->Zap_Forma();
    }
    // A sample template is not edited, whether or not the editor shows,
    // unless the editor's constructor mode is on.
    const bool editable = print->ConstructorMode || q.IsEmpty() || q.FieldByName("OBRAZ").AsInteger() != 1;
    print->GroupBox1.Enabled(editable);
    print->GroupBox2.Enabled(editable);
    print->BtnDelete.Enabled(editable);
    print->BtnSave.Enabled(editable);
}

void TForm_Base::QPrintVarBeforeScroll(db::Query&) {
    auto* print = Window<TForm_Print>("Form_Print");
    if (!DataReady || !IsShowing(print)) return;
    AskSaveTemplate(*print);
}

void TForm_Base::QPrintVarAfterScroll(db::Query&) {
    auto* print = Window<TForm_Print>("Form_Print");
    if (!DataReady || !IsShowing(print)) return;
    print->Zap_Var();
}
