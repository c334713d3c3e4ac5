/*
 * Builds the main window, brings it to its splash sheet and keeps the settings that other windows
 * rely on. The constructor gives the controls their starting state and binds handlers; FormCreate
 * then resets the globals, fits the window to the screen, loads the logos and sets the log filter.
 * Sheets are switched by hiding and disabling them, with the splash sheet as the one that stays
 * enabled. One-shot timers load the menu lists shortly after they are started. Closing drops
 * pending writes, may log the exit and may be refused.
 */
#include "core/Unit_Main.h"

#include "core/Amounts.h"
#include "orders/Unit_Menu.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "platform/picture/picture.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "platform/ui/prologue.h"
#include "platform/text/format.h"

TForm_Main* Form_Main = nullptr;

namespace {

// Pictures are read by their extension: a ".jpg" that holds a bitmap is
// refused, not guessed at.
void RegisterPictureLoaders() {
    // The loader is registered once per process, so constructing a second main window does not add
    // it again.
    static std::once_flag once;
    std::call_once(once, [] {
        ui::registerPictureLoader([](const std::string& path, ui::Picture& out) {
            std::string ext = std::filesystem::path(path).extension().string();
            // The cast matters: std::tolower has undefined behaviour for a negative char, which
            // non-ASCII letters may give. "LOGO.JPG" ends up as ".jpg".
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            picture::Image (*decode)(std::string_view, const std::string&) = nullptr;
            if (ext == ".bmp") decode = picture::DecodeBitmap;
            else if (ext == ".jpg" || ext == ".jpeg") decode = picture::DecodeJpeg;
            else if (ext == ".wmf") decode = picture::DecodeMetafile;
            else return false;
            // The size limit is passed to the read itself, so it applies before any decoder sees
            // the data.
            const picture::Image img = decode(shell::read_file(path, shell::kMaxPictureFileBytes), path);
            out.assign(img.width, img.height, img.rgba);
            return true;
        });
    });
}

bool FileExists(const std::string& folder, const char* name) {
    // With an error code the test does not throw; a folder that cannot be examined counts as
    // having no such file.
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(folder) / name, ec);
}

}  // namespace

// The order of the names is the order of preference. The result is a full path, or an empty string
// if none of the files exists, which LoadLogos uses as its test.
std::string FirstLogo(const std::string& folder, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (FileExists(folder, n)) return (std::filesystem::path(folder) / n).string();
    return {};
}

void CommonFormPrologue(ui::Form& form) {
    // Without a main window there is nothing to fit the form to, so it keeps its own size and
    // place. ScaleForms and WideScreen get their values in the main window's FormCreate, so forms
    // prepared earlier would use stale ones.
    if (!Form_Main) return;
    ui::FormPrologue(form, *Form_Main, ScaleForms, WideScreen);
}

// Unlike CommonFormPrologue this does not refer to Form_Main, so it also works before the main
// window exists.
void ScaleFormToScreen(ui::Form& form) { ui::ScaleToApplicationScreen(form, ScaleForms, WideScreen); }

TForm_Main::TForm_Main() : ui::Form("Form_Main") {
    // Has to come before any picture is loaded from a file, which LoadLogos does during
    // FormCreate.
    RegisterPictureLoaders();
    Caption(kProgramCaption);
    SetBounds(0, 0, 800, 600);

    Sheet_Hello.Caption("Hello");
    Sheet_Smena.Caption("Смена");
    Sheet_Boss.Caption("Начальник смены");
    Sheet_LS.Caption("Лицевые счета");
    Sheet_Zakaz.Caption("Предв.заказы");
    Sheet_Setup.Caption("Настройки");
    Sheet_Log.Caption("Протокол");

    // Splash sheet.
    Image1.Stretch(true);
    JvxLabel1.Caption("Vorlanto");
    JvxLabel1.Font().Size(36);
    Image6.Stretch(true);
    // Image6 and Image7 stay hidden until LoadLogos finds a file for one of them.
    Image6.Visible(false);
    Image7.Stretch(true);
    Image7.Visible(false);
    Btn_Vhod.Caption("Вход в систему");
    Btn_Net.Caption("Подключения");
    Btn_Exit.Caption("Выход");
    // Goes through the normal close, so FormClose can still refuse it.
    Btn_Exit.OnClick = [this](ui::Object&) { Close(); };
    EditScanCode.Visible(false);

    // Shift orders sheet.
    Grid_ZakazySmeny.MultiSelect(true);
    Btn_NewZak.Caption("Новый");
    Btn_OpenZakaz.Caption("Открыть");
    Btn_DeleteZakaz.Caption("Удалить");
    Btn_ChangeName.Caption("Чей заказ");
    Btn_LS.Caption("Лиц.счета");
    Btn_Limit.Caption("Лимиты");
    Btn_OpenCloseSmena.Caption("Смена");
    Button_Itogi.Caption("Итоги");
    Btn_ScreenSaver.Caption("Заставка");
    L_SelectCount.Caption("");
    L_KitchenOwed.Caption("");
    // Red, as the lowest byte of a colour is its red part.
    L_KitchenOwed.Font().Color(0x0000FF);
    L_ChiefCaption.Caption("Начальник смены :");
    L_DateOpenCaption.Caption("Дата открытия :");
    L_Chief.Caption("");
    L_DateOpen.Caption("");
    Btn_reRead.Caption("Обновить");
    BtnHelpMultiselection.Caption("?");
    BtnHelpMultiselection.Hint("Подсчёт суммы нескольких счетов");
    BtnSetupColorSelection.Caption("Цвет");
    N1.Caption("Сумма выбранных счетов ");
    M_SetupTableSmena.Caption("Настройка таблицы");

    // Shift chief's sheet.
    GridSmena.PopupMenu(&PopupSmena);
    BtnNewS.Caption("Открыть");
    BtnNewS.Hint("Открыть новую смену");
    BtnCloseS.Caption("Закрыть");
    BtnCloseS.Hint("Закрыть смену");
    BtnDelS.Caption("Удалить");
    BtnDelS.Hint("Удалить смену");
    BtnItogiS.Caption("Итоги");
    L_MenuCaption.Caption("Меню:");
    L_MenuDateCaption.Caption("Дата меню:");
    L_MenuName.Caption("");
    L_MenuDate.Caption("");
    L_DopCaption.Caption("Дополнительная характеристика блюда");
    DBE_Dop.ReadOnly(true);
    Btn_ScreenSaver1.Caption("Заставка");
    // The report buttons wait for the fiscal register to be switched on.
    Btn_X.Enabled(false);
    Btn_Z.Enabled(false);
    M_CloseSmena.Caption("Закрыть");
    M_DelSmena.Caption("Удалить");
    M_OtmSmena.Caption("Отметить как отправленую");
    M_ChangeMenu.Caption("Заменить меню");
    // Both menu timers are created stopped, and their handlers stop them again at the first tick.
    // Each start therefore gives one delayed load, 380 ms for the menu with its groups and 400 ms
    // for the dishes alone.
    Timer_Open_Menu.Enabled(false);
    Timer_Open_Menu.Interval(380);
    Timer_Open_Menu_Str.Enabled(false);
    Timer_Open_Menu_Str.Interval(400);

    // Personal accounts sheet.
    BtnHello.Caption("Заставка");
    Btn_NewLS.Caption("Новый");
    Btn_EditLS.Caption("Изменить");
    Btn_DelLS.Caption("Удалить");
    Btn_FindLS.Caption("Искать");
    Btn_ClearLS.Caption("Очистить");
    BtnOpenZak.Caption("Открыть");
    BtnPrintZakazLs.Caption("Печать");
    CB_Context.Caption("Контекстный поиск");
    E_TipLs.ReadOnly(true);
    E_TipSkidki.ReadOnly(true);
    TimerOpenLsZakaz.Enabled(false);
    TimerOpenLsZakaz.Interval(380);
    TimerOpenLsStr.Enabled(false);
    TimerOpenLsStr.Interval(400);

    // Pre-orders sheet.
    NewPZ.Caption("Новый");
    Spis_PZ.Caption("Открыть");
    BtnEditChey.Caption("Чей/Дата");
    Del_PZ.Caption("Удалить");
    Period_PZ.Caption("Период");
    BitBtn6.Caption("Информ");
    Accept_PZ.Caption("Выполнить");

    // Settings sheet: the state its controls are made with, which every
    // setting starts from.
    GroupBoxUsers.Caption("Пользователи системы");
    JvDBGrid1.Columns().Add("LOGIN", "Логин (имя для входа)", 160);
    C_Box_Status.Style(ui::ComboBoxStyle::DropDownList);
    // The order agrees with the status numbers FormClose compares: administrator and shift chief
    // come before the cashier, who is number 2. Inserting a name in the middle would shift the
    // ones after it.
    for (const char* s : {"Администратор", "Начальник смены", "Сотрудник-Кассир", "Сотрудник", "Заказчик"})
        C_Box_Status.Items().Add(s);
    C_Box_Status.Enabled(false);
    Btn_NewUser.Caption("Добавить");
    Btn_NewUser.Hint("Добавить");
    Btn_UpdUser.Caption("Изменить");
    Btn_UpdUser.Hint("Изменить");
    Btn_DelUser.Caption("Удалить");
    Btn_DelUser.Hint("Удалить");
    Sheet_SetupFlags.Caption("Режимы работы");
    Sheet_SetupValues.Caption("Печать, суммы, окна настроек");
    Sheet_SetupUsers.Caption("Пользователи и скидки");
    PageSetup.ActivePage(&Sheet_SetupFlags);
    L_NumberCopy.Caption("Кол-во экземпляров (0-5)");
    L_NumberCopy2.Caption("если 0 - открывается Excel");
    L_Days.Caption("К-во дней");
    L_Days2.Caption("для учёта");
    L_Rub.Caption("Целая часть");
    L_Kop.Caption("Дробная часть");
    L_Skidki.Caption("Накопительные скидки");
    CB_SimplyZak.Caption("Заказ на активного сотрудника.");
    CB_OnlyMerov.Caption("Используются меню только из \"Merovik\"");
    CB_SmenaClose.Caption("Разрешить сотрудникам открывать новую смену");
    CB_PrintPartner.Caption("Печатать в заказах имя отдела");
    CB_Card.Caption("Разрешить использование карточек для сотрудников");
    CB_CardLS.Caption("Разрешить использование карточек для лицевых счетов");
    CB_AllowNewLS.Caption("Разрешить смене создавать новые лицевые счета");
    CB_DelSmena2.Caption("Разрешить удалять");
    CB_EditSumm.Caption("Разрешить корректировку накопленной суммы");
    CB_EditSumm.Visible(false);
    CB_NameClient.Caption("Название клиента");
    CB_NumberZakaz.Caption("№ заказа");
    CB_Period.Caption("Накопления учитывать за период ");
    CB_LsOnlyCard.Caption(
        "Заказ оформляется на лицевой счёт только с использованием магнитной или другой карточки");
    CB_MyZakaz.Caption("Коректировка чужого заказа");
    CB_PrintDel.Caption("Печать на кухню об удалении отпечатаной строки");
    CB_DelNS.Caption("Удаление отпечатаных строк только нач. смены");
    CB_Ogranichenie.Caption("Ограничить смене доступ к программам");
    CB_NoCopy.Caption("Без запроса количества копий");
    CB_DoublePrint.Caption("Запрет повторной печати заказа");
    CB_FastFood.Caption("ФастФуд");
    CB_FF2.Caption("ФастФуд 2");
    CB_FF2.Enabled(false);
    CB_PasswordOnly.Caption("Разрешить вход используя только пароль");
    CB_Itogi.Caption("Убрать кнопку \"Итоги\" в окне смены");
    CB_Beep.Caption("Сигнал включен");
    GroupBoxChief.Caption("Доступно только нач. смены");
    CB_DelStrZ.Caption("Удалять строки заказа");
    CB_DelZ.Caption("Удалять заказ");
    CB_ZakazNaLS.Caption("Заказ на лицевой счёт");
    CB_ClearLS.Caption("Освободить заказ от Л/Сч");
    E_NumberCopy.ReadOnly(true);
    E_NumberCopy.Text("0");
    RG_PrintClose.Caption("Печать открытых заказов");
    for (const char* s : {"Разрешить", "Запретить", "Предварительный"}) RG_PrintClose.Items().Add(s);
    E_Days.ReadOnly(true);
    E_Days.Text("0");
    RadioGroupRod.Caption("Род денежной единицы (Песо - или оно или он, не знаю, Гривна - она)");
    for (const char* s : {"Он", "Она", "Оно"}) RadioGroupRod.Items().Add(s);
    // Preselects the first entry, so the group has a valid choice before any setting is read;
    // RG_Language below does the same.
    RadioGroupRod.ItemIndex(0);
    // The currency names go to MY_PARAM.STRING_PARAM.
    E_Rub.MaxLength(250);
    E_Kop.MaxLength(250);
    RG_Language.Caption("Выбор языка для написания суммы");
    for (const char* s : {"Русский", "Украинский"}) RG_Language.Items().Add(s);
    RG_Language.ItemIndex(0);
    CB_FontSize.Caption("Используется свой размер шрифта");
    // The grey field and the disabled SB_FontSize match the unchecked box above them. The row
    // height controls start in the same state.
    E_FontSize.Color(ui::clBtnFace);
    SB_FontSize.Enabled(false);
    CB_RowHeight.Caption("Используется своя высота строк");
    E_RowHeight.Color(ui::clBtnFace);
    SB_RowHeight.Enabled(false);
    JvDBGrid2.Columns().Add("SUMMA", "Сумма", 100).DisplayFormat(core::MoneyFormat);
    JvDBGrid2.Columns().Add("PERCENT", "% скидки", 80);
    Btn_NewPercent.Caption("Добавить");
    Btn_DelPercent.Caption("Удалить");
    Btn_Names.Caption("Таблица названий");
    BtnShab.Caption("Печать/Шаблоны");
    BtnSetupScan.Caption("Настройка сканера");
    Btn_Nacenka.Caption("Наценки/Скидки");
    Btn_Monitor.Caption("Лимиты / Монитор");
    Btn_EditCena.Caption("Изменение цен меню");
    BitBtn8.Caption("Доп. параметры кассы");
    LabelSection.Caption("Настройка кассы\r\nи печати секций");

    // Audit-log sheet.
    JvDBGrid3.Columns().Add("DATE_L", "Дата", 80);
    JvDBGrid3.Columns().Add("TIME_L", "Время", 70);
    JvDBGrid3.Columns().Add("NAME_PERSON", "Ф.И.О. пользователя", 200);
    JvDBGrid3.Columns().Add("ARM", "Окно программы", 150);
    JvDBGrid4.Columns().Add("TEXT", "Описание действий пользователя", 600);
    BitBtn1.Caption("Выбор периода");
    BitBtn2.Caption("Время");
    BitBtn3.Caption("Пользователь");
    BitBtn4.Caption("Удалить");
    BitBtn5.Caption("Сортировка");
    BitBtn7.Caption("Печать");
    L_ParCaption.Caption("Параметры выборки:");
    CB_ParContext.Caption("Контекстный поиск ( регистроЗАвисимый ) -->");
    // Disabled and grey because the context search box starts unchecked.
    E_ParContext.Enabled(false);
    E_ParContext.Color(ui::clBtnFace);
    Timer_OpenLog.Enabled(false);
    Timer_OpenLog.Interval(1250);

    Timer_Passive.Enabled(false);
    // 180000 ms is three minutes between two of the queries that keep the connection in use.
    Timer_Passive.Interval(180000);

    OnCreate = ui::method(this, &TForm_Main::FormCreate);
    OnShow = ui::method(this, &TForm_Main::FormShow);
    OnClose = ui::method(this, &TForm_Main::FormClose);
    Sheet_Hello.OnShow = ui::method(this, &TForm_Main::Sheet_HelloShow);
    Sheet_Hello.OnHide = ui::method(this, &TForm_Main::Sheet_HelloHide);
    Timer_Passive.OnTimer = ui::method(this, &TForm_Main::Timer_PassiveTimer);
    Timer_Open_Menu.OnTimer = ui::method(this, &TForm_Main::Timer_Open_MenuTimer);
    Timer_Open_Menu_Str.OnTimer = ui::method(this, &TForm_Main::Timer_Open_Menu_StrTimer);
    TimerOpenLsZakaz.OnTimer = ui::method(this, &TForm_Main::TimerOpenLsZakazTimer);
    TimerOpenLsStr.OnTimer = ui::method(this, &TForm_Main::TimerOpenLsStrTimer);
    // Layout, the Setup methods and the Bind methods run last, on controls that already have their
    // captions and starting states.
    Layout();
    SetupShiftSheet();
    SetupSettingsSheet();
    SetupLogSheet();
    SetupOrdersSheet();
    SetupAccountsSheet();
    SetupPreOrderSheet();
    BindLoginHandlers();
    BindScanHandlers();
}

// The body runs while all member controls still exist, which is the last moment to detach their
// handlers; the members are destroyed after it.
TForm_Main::~TForm_Main() {
    // The sheets go after the controls on them: no sheet handler may run
    // while the window is taken apart.
    for (int i = 0; i < PageControl1.PageCount(); ++i) {
        PageControl1.Pages(i).OnShow = nullptr;
        PageControl1.Pages(i).OnHide = nullptr;
    }
    // Nor may the panels place controls that are already gone.
    for (ui::Object* o : Components())
        if (auto* c = dynamic_cast<ui::Control*>(o)) c->OnResize = nullptr;
    // Cleared only if it still points to this window, so another main window's pointer survives.
    // CommonFormPrologue and the die's timer test it for null.
    if (Form_Main == this) Form_Main = nullptr;
}

// Hiding the tab alone would leave a sheet's controls enabled, so the sheet is disabled as well.
// The splash sheet is exempt because the login and exit buttons must keep working.
void TForm_Main::HideAllSheets() {
    for (int i = 0; i < PageControl1.PageCount(); ++i) {
        ui::TabSheet& s = PageControl1.Pages(i);
        s.TabVisible(false);
        if (&s != &Sheet_Hello) s.Enabled(false);
    }
}

// Sheets outside the set are hidden and disabled, so the set is the complete list of what the user
// may reach. The page to activate need not be in it: ShowSheets({}, Sheet_Hello) shows the splash
// sheet with no tabs at all.
void TForm_Main::ShowSheets(const SheetSet& sheets, ui::TabSheet& page) {
    for (int i = 0; i < PageControl1.PageCount(); ++i) {
        ui::TabSheet& s = PageControl1.Pages(i);
        const bool in = sheets.count(&s) > 0;
        s.TabVisible(in);
        if (&s != &Sheet_Hello) s.Enabled(in);
    }
    // Activated last, when the page is already enabled, so its OnShow handler finds the sheets in
    // their final state.
    PageControl1.ActivePage(&page);
}

void TForm_Main::FormCreate(ui::Object&) {
    // The globals this window owns.
    SelectionColor = kDefaultSelectionColor;
    // With the flag off, the colour window leaves the font of its sample unchanged.
    SelectionFontColorSet = false;
    // Also serves the die, whose second timer draws its random steps from std::rand.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    SortDescending = false;
    PreOrderPeriodOn = false;
    FiscalStatusPending = true;
    QuickPanelLoaded = false;
    TouchPanelLoaded = false;

    const std::string dir = shell::program_dir();
    // A folder that cannot take the file is reported, and the window goes on
    // to its splash sheet: a failed start-up leaves no sheet open to anybody.
    try {
        core::connection::WriteDefaultNetFileIfMissing(dir);
    } catch (const shell::FileError& e) {
        ui::Application::instance().ShowException(e);
    }
    // The mere presence of the file hides the connections button; its contents are not read.
    if (FileExists(dir, core::connection::kHideNetFileName)) Btn_Net.Visible(false);

    // Keeps the first FormShow from writing a log line, which needs a write transaction.
    ReturnToSplash = false;
    // Must be known before the scaling below, and before other windows run their prologue.
    WideScreen = ui::IsWideScreen(ui::Application::instance().screenSize());
    ShiftCloseDone = false;
    // These two values stand for "nobody logged in". The cashier status keeps FormClose from
    // logging, and number 0 keeps the kiosk restriction from blocking the exit, so the program can
    // be closed before a login.
    CurrentUserKod = 0;
    CurrentUserStatus = kStatusCashier;

    Caption(kProgramCaption);
    ManualScanEntry = false;  // the scanner input's routing flag

    HideAllSheets();
    ShowSheets({}, Sheet_Hello);
    // The dice on this sheet are redrawn every 40 ms; double buffering keeps that from flickering.
    Sheet_Hello.DoubleBuffered(true);

    // Scale only when nothing scaled the windows for the screen density yet:
    // then the small pictures still have their design width.
    ScaleForms = Image2.Width() == 51;
    const ui::Size screen = ui::Application::instance().screenSize();
    // The width of Image2 has been tested above, before this call; after scaling it would no
    // longer tell whether the design size was still in place.
    if (ScaleForms) ui::ScaleToScreen(*this, screen, WideScreen);
    // Under a title bar the window gives up the bar's height and keeps the
    // screen's width; its sheets are built of aligned panels and follow.
    const ui::Size work = ui::WorkArea(screen);
    // Only ever shrinks the window. If it is 1920 by 1080 and the work area 1920 by 1040, the
    // width stays and the height becomes 1040.
    SetBounds(0, 0, std::min(Width(), work.width), std::min(Height(), work.height));

    // Comes after the final size is set, because the large logo takes its bounds from the page
    // control and the splash sheet.
    LoadLogos();

    // The audit-log filter starts on today's lines of everybody.
    LogDateStart = text::date_of(text::now());
    // The same date at both ends makes a range of one day.
    LogDateEnd = LogDateStart;
    LogTimeStart = text::DateTime();
    LogTimeEnd = text::DateTime();
    LogUserKod = 0;
}

// There are three outcomes. A logoMax file replaces the whole splash picture, clock, title and
// dice included; otherwise a logo file replaces Image1 alone; with neither, the built-in splash
// stays.
void TForm_Main::LoadLogos() {
    const std::string dir = shell::program_dir();
    // The existence test tries the JPEG before the metafile, the loading the
    // metafile before the JPEG.
    if (!FirstLogo(dir, {"logoMax.bmp", "logoMax.jpg", "logoMax.wmf"}).empty()) {
        JvAnalogClock1.Visible(false);
        JvxLabel1.Visible(false);
        for (ui::Image* i : {&Image1, &Image2, &Image3, &Image4, &Image5, &Image6}) i->Visible(false);
        Image7.SetBounds(0, 0, PageControl1.Width(), Sheet_Hello.Height() - 6);
        // If both logoMax.jpg and logoMax.wmf exist, the test above stops at the JPEG but this
        // call loads the metafile. Both lists name the same files, so a path is found here
        // whenever the test succeeded.
        Image7.Picture().LoadFromFile(FirstLogo(dir, {"logoMax.bmp", "logoMax.wmf", "logoMax.jpg"}));
        Image7.Visible(true);
    } else if (!FirstLogo(dir, {"logo.bmp", "logo.jpg", "logo.wmf"}).empty()) {
        Image1.Visible(false);
        // Image6 appears in place of Image1, again with the metafile preferred to the JPEG.
        Image6.Picture().LoadFromFile(FirstLogo(dir, {"logo.bmp", "logo.wmf", "logo.jpg"}));
        Image6.Visible(true);
    }
}

// Does its work only on a return to the splash sheet, requested through ReturnToSplash. Clearing
// the flag at once makes the request count for a single showing.
void TForm_Main::FormShow(ui::Object&) {
    if (!ReturnToSplash) return;
    ReturnToSplash = false;
    HideAllSheets();
    PageControl1.ActivePage(&Sheet_Hello);
    // The transaction has to be started before WriteLog writes through it, and
    // Writer.TransactionWrite must be set, as it is dereferenced without a test.
    core::writer::StartWrite(*Writer.TransactionWrite);
    WriteLog("Смена", "Выход на заставку программы");
}

// The steps depend on their order: unfinished writes are rolled back, then the exit may be logged,
// then the close may be refused. Logging needs a status below cashier and refusal needs cashier or
// above, so a refused close is never logged as an exit.
void TForm_Main::FormClose(ui::Object&, ui::CloseAction& Action) {
    // Drops whatever was left uncommitted, so that the log line below starts its own transaction.
    // This happens even if the close is refused afterwards.
    core::writer::RollbackQuietly(Writer.TransactionWrite);
    // An administrator or a shift chief was the last to log in: the close
    // is logged. Before any login the status is 2 and nothing is written.
    const db::Database* db = Writer.TransactionWrite ? Writer.TransactionWrite->DefaultDatabase() : nullptr;
    // Each link is tested because the window can be closed before there is a transaction, a
    // database or a connection; then the exit goes unlogged instead of failing.
    if (CurrentUserStatus < kStatusCashier && db && db->Connected()) {
        core::writer::StartWrite(*Writer.TransactionWrite);
        WriteLog("Система", "Закрытие программы \"Vorlanto\"");
    }
    // Staff under the kiosk restriction cannot leave the program.
    if (CurrentUserKod != 0 && CurrentUserStatus >= kStatusCashier && CB_Ogranichenie.Checked())
        Action = ui::CloseAction::None;
}

// The clock runs only while the splash sheet is in view.
void TForm_Main::Sheet_HelloShow(ui::Object&) { JvAnalogClock1.Active(true); }
void TForm_Main::Sheet_HelloHide(ui::Object&) { JvAnalogClock1.Active(false); }

void TForm_Main::ShowDesktopIcons(bool show) { shell::show_desktop_icons(show); }

void TForm_Main::Timer_PassiveTimer(ui::Object&) {
    // Only keeps the connection to the server in use; the sum is not used.
    if (!Form_Base) return;
    db::Query& q = Form_Base->Q_Passive;
    // The full cycle of prepare, open, read and close runs on each tick, so the query does not
    // stay open between ticks.
    q.Prepare();
    q.Open();
    (void)q.FieldByName("SUM").AsInt64();
    q.Close();
}

void TForm_Main::Timer_Open_MenuTimer(ui::Object&) {
    // The dishes timer is stopped too, because this handler ends by calling its handler directly;
    // a pending tick would load the dishes a second time.
    Timer_Open_Menu.Enabled(false);
    Timer_Open_Menu_Str.Enabled(false);
    if (!Form_Base) return;
    db::Query& smena = Form_Base->QSmena;
    // Follows the chain from shift to menu to groups to dishes, each step taking its key from the
    // row before. With no shift selected the key is 0.
    Form_Base->OpenMenuList(smena.Active() && !smena.IsEmpty() ? smena.FieldByName("KOD_MENU").AsInt64() : 0);
    db::Query& list = Form_Base->QMenuSpisok;
    const bool menu = list.Active() && !list.IsEmpty();
    // Without a menu row both captions are emptied, so the previous shift's menu name and date do
    // not stay on screen.
    L_MenuName.Caption(menu ? list.FieldByName("NAME_MENU").AsString() : std::string());
    L_MenuDate.Caption(menu ? text::date_to_str(list.FieldByName("DATE_MENU").AsDateTime()) : std::string());
    Form_Base->OpenGroups(!list.IsEmpty() ? list.FieldByName("KOD").AsInt64() : 0);
    Grid_GroupMenu.Color(ui::clWindow);
    // Called directly, without the 400 ms wait, since the groups have just been opened and their
    // current row is known.
    Timer_Open_Menu_StrTimer(*this);
}

void TForm_Main::Timer_Open_Menu_StrTimer(ui::Object&) {
    Timer_Open_Menu_Str.Enabled(false);
    if (!Form_Base) return;
    db::Query& groups = Form_Base->QMenuGroup;
    // The menu window's opener also applies its context search.
    if (Form_Menu && Form_Menu->Showing()) {
        // While the menu window is showing it alone gets the dishes, and the main window's grid is
        // left as it is. An empty group list is passed on as key 0.
        if (groups.Active()) Form_Menu->OpenDishes(groups.IsEmpty() ? 0 : groups.FieldByName("KOD").AsInt64());
        return;
    }
    // Here an empty group list skips the call altogether, unlike the menu window's branch, which
    // passes 0.
    if (groups.Active() && !groups.IsEmpty()) Form_Base->OpenDishes(groups.FieldByName("KOD").AsInt64());
    Grid_StrMenu.Color(ui::clWindow);
}
