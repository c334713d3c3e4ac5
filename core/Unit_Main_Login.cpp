// The main window's login and logout, the sheets each status sees, the
// kiosk restriction, the staff list of the settings sheet and the
// connection button.

#include <string>

#include "core/Globals.h"
#include "core/StaffPassword.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Net.h"
#include "core/Unit_Pass.h"
#include "core/Unit_Person.h"
#include "core/Unit_Util.h"
#include "core/Unit_Vhod.h"
#include "orders/Unit_Prg2.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"

namespace {

// Takes a user from the greeting sheet to the sheets of his status and back, and keeps the staff
// list. Btn_VhodClick checks connection, schema version and server before it shows the login
// window, then fills the CurrentUser fields from the row the window left in QRead1.
// Btn_ScreenSaverClick returns to the greeting sheet and starts the next login, so the two
// handlers can call each other. A smaller status number means more rights throughout. The staff
// handlers work on the current row of QPerson and treat the login below as a protected account.
constexpr const char* kAdminLogin = "Администратор";
// The first schema version this program cannot work with.
constexpr int kTooNewVersion = 60;

// Whether a query on QRead3 with one key parameter finds a row.
bool AnyRow(const char* sql, std::int64_t kod) {
    db::Query& q = Form_Base->QRead3;
    q.Close();
    q.SQL = {sql};
    q.ParamByName("K").AsInt64(kod);
    q.Open();
    const bool any = !q.IsEmpty();
    q.Close();
    return any;
}

}  // namespace

void FocusControl(ui::Control& c) {
    if (c.CanFocus()) c.SetFocus();
}

// Runs one statement in the write transaction without committing it: that is left to the caller.
// The SQL is set before bind is called, because bind fills the parameters it declares.
void ExecWrite(const db::StringList& sql, const std::function<void(db::Query&)>& bind) {
    TForm_Base& base = *Form_Base;
    db::Query& q = base.QWrite1;
    try {
        q.Close();
        q.SetTransaction(base.TransactionWrite);
        q.SQL = sql;
        bind(q);
        q.ExecSQL();
    } catch (...) {
        // Undoes the whole transaction, including earlier statements of the same unit, and then
        // passes the exception on to the caller.
        core::writer::RollbackQuietly(&base.TransactionWrite);
        throw;
    }
}

void TForm_Main::BindLoginHandlers() {
    // Users are changed through the person window, not in the cells of the list.
    JvDBGrid1.ReadOnly(true);
    for (ui::BitBtn* b : {&Btn_NewUser, &Btn_UpdUser, &Btn_DelUser}) b->ShowHint(true);

    Btn_Vhod.OnClick = ui::method(this, &TForm_Main::Btn_VhodClick);
    Btn_Net.OnClick = ui::method(this, &TForm_Main::Btn_NetClick);
    Btn_ScreenSaver.OnClick = ui::method(this, &TForm_Main::Btn_ScreenSaverClick);
    // Three buttons share one handler, so each of them leads to the greeting sheet and a new
    // login.
    Btn_ScreenSaver1.OnClick = ui::method(this, &TForm_Main::Btn_ScreenSaverClick);
    BtnHello.OnClick = ui::method(this, &TForm_Main::Btn_ScreenSaverClick);
    Btn_NewUser.OnClick = ui::method(this, &TForm_Main::Btn_NewUserClick);
    Btn_UpdUser.OnClick = ui::method(this, &TForm_Main::Btn_UpdUserClick);
    Btn_DelUser.OnClick = ui::method(this, &TForm_Main::Btn_DelUserClick);
    JvDBGrid1.OnGetCellParams = ui::method(this, &TForm_Main::JvDBGrid1GetCellParams);
    JvDBGrid1.OnDblClick = ui::method(this, &TForm_Main::JvDBGrid1DblClick);
}

// The first test takes in any status up to the administrator's, the second only the chief's own.
// Any other number, a hidden user's included, falls through to the two basic sheets.
TForm_Main::SheetSet TForm_Main::SheetsOfStatus(int status) {
    if (status <= kStatusAdmin) return {&Sheet_Smena, &Sheet_Boss, &Sheet_LS, &Sheet_Zakaz, &Sheet_Setup, &Sheet_Log};
    if (status == kStatusChief) return {&Sheet_Smena, &Sheet_Boss, &Sheet_LS, &Sheet_Zakaz};
    return {&Sheet_Smena, &Sheet_Zakaz};
}

// Sets all three things for either kind of user, so a call for a chief also lifts what an earlier
// call for a cashier imposed.
void TForm_Main::ApplyKioskRestriction(int status) {
    // Staff keep only the system menu (no minimise) and see neither the
    // taskbar nor the desktop: they cannot reach another program.
    const bool staff = status >= kStatusCashier;
    BorderIcons(staff ? ui::biSystemMenu : ui::biSystemMenu | ui::biMinimize);
    shell::show_taskbar(!staff);
    ShowDesktopIcons(!staff);
}

// ------------------------------------------------------------------ login and logout

void TForm_Main::Btn_VhodClick(ui::Object&) {
    DataReady = true;
    // Stopped for the time of the login and started again only once a user is accepted; each
    // earlier return leaves it off.
    Timer_Passive.Enabled(false);
    TForm_Base& base = *Form_Base;
    if (!base.MyDB.Connected()) {
        ui::ShowMessage("Программа неподключена к базе данных. Проверте настройки подключения !");
        return;
    }
    db::Query& q = base.QRead1;

    q.Close();
    q.SQL = {"Select * FROM MY_VERSION ORDER BY NUMBER_VER"};
    q.Open();
    if (!q.IsEmpty()) {
        // The rows are sorted by version, so the last one holds the highest. Version 59 passes, 60
        // is refused, and an empty table passes as well.
        q.Last();
        if (q.FieldByName("NUMBER_VER").AsInteger() >= kTooNewVersion) {
            // Taken before the query is closed, because the message needs the name afterwards.
            const std::string name = q.FieldByName("NAME_VER").AsString();
            q.Close();
            ui::ShowMessage("База данных на которую настроено Ваше подключение - более позней версии программы и "
                            "сможет работать с версией не ниже " +
                            name + ", необходимо обновить программу!");
            return;
        }
    }
    q.Close();

    if (NetworkMode) {
        q.SQL = {"SELECT STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM = :N"};
        q.ParamByName("N").AsString("iptable");
        q.Open();
        // The rows named "iptable" list the permitted servers. With no such row, any server is
        // accepted.
        if (!q.IsEmpty()) {
            const std::string& path = base.MyDB.DatabaseName;
            // The part before the first colon: "srv:/data/base" gives "srv". Without a colon find
            // returns npos, and substr then keeps the whole string.
            const std::string server = path.substr(0, path.find(':'));
            bool allowed = false;
            db::Field& ip = q.FieldByName("STRING_PARAM");
            // The comparison is exact and stops at the first match.
            for (int row = 0; row < q.RecordCount() && !allowed; ++row) allowed = ip.AsStringAt(row) == server;
            if (!allowed) {
                q.Close();
                ui::ShowMessage("Программа не может работать с сервером по указанному Вами IP-адресу " + server);
                return;
            }
        }
        q.Close();
    }

    Form_Vhod->ComboBox1.Items().Clear();
    q.SQL = {"Select * from PERSON WHERE STATUS_PERSON < 4 Order By Login"};
    // This query stays open while the login window is shown, since the user's data are read from
    // its current row afterwards. It must not be closed or used for other SQL before that.
    q.Open();
    db::Field& login = q.FieldByName("LOGIN");
    for (int row = 0; row < q.RecordCount(); ++row) Form_Vhod->ComboBox1.Items().Add(login.AsStringAt(row));
    Form_Vhod->Edit1.Clear();
    if (Form_Vhod->ShowModal() != ui::mrOk) {
        q.Close();
        return;
    }

    // The check left the list on the accepted user's row.
    Timer_Passive.Enabled(true);
    CurrentUserKod = q.FieldByName("KOD").AsInt64();
    CurrentUserStatus = q.FieldByName("STATUS_PERSON").AsInteger();
    CurrentUserFio = q.FieldByName("FIO").AsString();
    Caption(std::string(kProgramCaption) + "          Пользователь \"" + CurrentUserFio + "\"");
    ShowSheets(SheetsOfStatus(CurrentUserStatus), Sheet_Hello);
    q.Close();

    // The write transaction is started before WriteLog here, as no RunWriteUnit surrounds the
    // call.
    core::writer::StartWrite(base.TransactionWrite);
    WriteLog("Система", "Вход в систему пользователя < " + CurrentUserFio + " >");

    // With the option off, window buttons, taskbar and desktop are left as they are, not reset.
    if (CB_Ogranichenie.Checked()) ApplyKioskRestriction(CurrentUserStatus);

    if (CB_FF2.Checked()) {
        if (CurrentUserStatus == kStatusStaff) {
            ui::ShowMessage("В режиме \"ФасФуд 2\" вход в программу допускаются сотрудники со статусом не ниже "
                            "\"Сотрудник-Кассир\"");
            // This call starts the next login and may run it to its end before coming back. The
            // return must follow at once, or the rest would go on for a user who was refused.
            Btn_ScreenSaverClick(*this);
            return;
        }
        db::Query& open = base.QSmenaOpen;
        // A closed query counts as no open shift. Users above the cashier pass, because they are
        // the ones who can open a shift.
        if ((!open.Active() || open.IsEmpty()) && CurrentUserStatus >= kStatusCashier) {
            ui::ShowMessage("Смена не открыта ! В режиме \"ФастФуд 2\" смену может открыть сотрудник со статусом не "
                            "ниже чем \"Начальник смены\"");
            Btn_ScreenSaverClick(*this);
            return;
        }
    }

    // Reached only after the fast-food checks, so a user they refuse never gets this sheet from
    // here.
    if (CurrentUserStatus >= kStatusCashier) PageControl1.ActivePage(&Sheet_Smena);

    // Fast-food 2: the touch panel is the whole order screen of cashiers.
    if (CB_FF2.Checked() && CurrentUserStatus >= kStatusCashier && Form_Prg2) {
        Hide();
        // Cleared before the panel appears, so it does not start with the order state of an
        // earlier showing.
        Form_Prg2->OrderOpen = false;
        Form_Prg2->ShowModal();
    }
}

void TForm_Main::Btn_ScreenSaverClick(ui::Object&) {
    // The CurrentUser fields are not cleared in this handler; the next accepted login overwrites
    // them.
    HideAllSheets();
    PageControl1.ActivePage(&Sheet_Hello);
    core::writer::StartWrite(Form_Base->TransactionWrite);
    // Logged before the click below, which can run a whole login before it returns.
    WriteLog("Смена", "Выход на заставку программы");
    // The next user logs in at once.
    Btn_Vhod.Click();
}

// ------------------------------------------------------------------ connection settings

void TForm_Main::Btn_NetClick(ui::Object&) {
    DataReady = true;
    Timer_Passive.Enabled(false);
    HideAllSheets();
    PageControl1.ActivePage(&Sheet_Hello);
    TForm_Base& base = *Form_Base;
    if (base.MyDB.Connected()) {
        core::writer::StartWrite(base.TransactionWrite);
        // This line has to be written before the connection is closed.
        WriteLog("Заставка", "Пользователь начал корректировку подключения к базе данных.");
        base.MyDB.Close();
    }
    // The settings window runs while the database is closed.
    Form_Net->ShowModal();
    // Whatever the window's result: the files are read anew and connected.
    base.FormCreate(base);
    // Data-bound handlers run only while there is a connection to run on.
    DataReady = base.MyDB.Connected();
    // The second line goes to the database connected now, which may be another than the one that
    // received the first.
    if (base.MyDB.Connected()) {
        core::writer::StartWrite(base.TransactionWrite);
        WriteLog("Заставка", "Пользователь подключился к этой базе данных.");
    }
}

// ------------------------------------------------------------------ staff

void TForm_Main::JvDBGrid1GetCellParams(ui::Object&, ui::CellParams& P) {
    db::Query& q = Form_Base->QPerson;
    // The checks keep the reads below inside the loaded rows; otherwise the cell keeps its normal
    // look.
    if (!q.Active() || P.Row < 0 || P.Row >= q.RecordCount()) return;
    // Hidden users on a button face, users of the Android clients in green.
    if (q.FieldByName("STATUS_PERSON").AsIntegerAt(P.Row) >= 50) P.Background = ui::clBtnFace;
    // Independent of the grey background: a hidden user of this kind gets both colours.
    if (q.FieldByName("TIP").AsIntegerAt(P.Row) > 0) P.Font.Color(ui::clGreen);
}

// Goes through the button, so a double click opens nothing while the button is disabled.
void TForm_Main::JvDBGrid1DblClick(ui::Object&) { Btn_UpdUser.ClickIfEnabled(); }

void TForm_Main::Btn_NewUserClick(ui::Object&) {
    // The same window serves new and existing users, so each field is reset here. Otherwise the
    // card code or surcharge of the user edited last would pass to the new one.
    TForm_Person& p = *Form_Person;
    p.CB_Status.Enabled(true);
    p.IsNew = 1;
    p.KeepPassword = false;
    p.E_Pass1.Hint("");
    p.E_FIO.Clear();
    p.E_Login.Clear();
    p.E_Pass1.Clear();
    p.E_Pass2.Clear();
    // The list index is the status number itself, so its entries must stay in the order of the
    // status values.
    p.CB_Status.ItemIndex(kStatusCashier);
    p.L_ScanCode.Caption("Нет сканированого кода");
    p.ScanCode.clear();
    p.CB_EnabledNacenka.Checked(false);
    p.E_PercentNacenka.Text("0");
    p.E_NameNacenka.Text("Обслуживание");
    p.RG_Tip.ItemIndex(0);
    p.ShowModal();
}

void TForm_Main::Btn_UpdUserClick(ui::Object&) {
    db::Query& q = Form_Base->QPerson;
    if (!q.Active() || q.IsEmpty()) return;
    TForm_Person& p = *Form_Person;
    const std::string login = q.FieldByName("LOGIN").AsString();
    // For the protected account the password window comes first, and cancelling it leaves the
    // person window untouched. The status list is disabled for this account and enabled for
    // others, as the setting lasts between calls.
    if (login == kAdminLogin) {
        Form_Pass->Edit1.Clear();
        if (Form_Pass->ShowModal() != ui::mrOk) return;
        p.CB_Status.Enabled(false);
    } else {
        p.CB_Status.Enabled(true);
    }
    p.IsNew = 0;
    p.E_FIO.Text(q.FieldByName("FIO").AsString());
    p.E_Login.Text(login);

    // The stored password never comes back into the fields; saving with
    // them left empty keeps it.
    p.E_Pass1.Clear();
    p.E_Pass2.Clear();
    const int status = q.FieldByName("STATUS_PERSON").AsInteger();
    const int tip = q.FieldByName("TIP").AsInteger();
    // Read as raw bytes, because the checks below work on the stored form, not on readable text.
    const std::string passw = q.FieldByName("PASSW").AsBytes();
    // Becomes true only when a stored password exists and is not the empty one. A value that is
    // too short leaves it false.
    p.KeepPassword = false;
    if (passw.size() < core::staff_password::kMinStoredLength) {
        if (status < kStatusCustomer) ui::ShowMessage("Этому пользователю пытались менять пароль!");
    } else if (core::staff_password::IsHash(passw)) {
        // A hash cannot be turned back into the password, so the empty password is checked against
        // it: a match means that there is nothing to keep.
        p.KeepPassword = !core::staff_password::VerifyHash(passw, core::staff_password::Expected(""));
    } else {
        // The older form can be unscrambled, with the user's type as part of the input, and
        // compared directly.
        p.KeepPassword = core::staff_password::Unscramble(*Form_Util, tip, passw) != core::staff_password::Expected("");
    }
    const char* keepHint = "Пароль задан. Оставьте поля пустыми, чтобы его не менять";
    p.E_Pass1.Hint(p.KeepPassword ? keepHint : "");
    p.E_Pass1.ShowHint(p.KeepPassword);

    // The status shown is the stored one only while the integrity text
    // agrees with it (a hidden user's too, without its 50).
    p.CB_Status.ItemIndex(kStatusCashier);
    const std::string f = q.FieldByName("F").AsBytes();
    // Only a value of more than 15 bytes is decoded; a shorter one leads straight to the second
    // message.
    if (f.size() > 15) {
        const std::string plain = Form_Util->Decode1(f);
        // Status 52 is a hidden 2: 52 % 50 = 2.
        const int shown = status % 50;
        // The decoded text must be the status digit followed by the login in code page 1251:
        // "2anna" for status 2 and login "anna". The order of the tests matters: emptiness before
        // the first character is read, and representable before the login is converted.
        const bool sound = !plain.empty() && shown >= 0 && shown <= 9 && plain[0] == static_cast<char>('0' + shown) &&
                           text::representable(login, text::CodePage::Cp1251) &&
                           plain.substr(1) == text::to_cp1251(login);
        if (sound) p.CB_Status.ItemIndex(shown);
        else ui::ShowMessage("Этому пользователю пытались менять статус!");
    } else {
        ui::ShowMessage("Этому пользователю возможно кто-то пытался менять статус в базе данных!");
    }
    // Overrides the outcome of the check, so the protected account is shown as administrator in
    // any case.
    if (login == kAdminLogin) p.CB_Status.ItemIndex(kStatusAdmin);

    const std::string card = q.FieldByName("SCANCODE").AsBytes();
    p.L_ScanCode.Caption(card.empty() ? "Нет сканированого кода" : "Есть сканированый код");
    // The window shows only whether a card exists; the stored bytes are handed over here, so it
    // opens with the existing code.
    p.ScanCode = card;

    p.CB_EnabledNacenka.Checked(q.FieldByName("NACENKA_ENABLED").AsInteger() > 0);
    p.E_PercentNacenka.Text(std::to_string(q.FieldByName("NACENKA_PERCENT").AsInteger()));
    p.E_NameNacenka.Text(q.FieldByName("NACENKA_NAME").AsString());
    p.RG_Tip.ItemIndex(tip);
    p.ShowModal();
}

void TForm_Main::Btn_DelUserClick(ui::Object&) {
    db::Query& q = Form_Base->QPerson;
    if (!q.Active() || q.IsEmpty()) return;
    // Login, name and key are copied first, so the checks, the question and the deletion all
    // concern the same user even if the list moves.
    const std::string login = q.FieldByName("LOGIN").AsString();
    const std::string fio = q.FieldByName("FIO").AsString();
    const std::int64_t kod = q.FieldByName("KOD").AsInt64();
    if (login == kAdminLogin) {
        ui::ShowMessage("Учётную запись \"Администратор\" удалять запрещено !!!");
        return;
    }
    if (kod == CurrentUserKod) {
        ui::ShowMessage("Нельзя удалить свою учётную запись !!!");
        return;
    }
    // Shifts and orders refer to the person by key, so a user who appears in either is kept. Both
    // lookups come before the question, which is asked only when the deletion is possible.
    if (AnyRow("SELECT FIRST 1 KOD FROM SMENA WHERE KOD_PERSON = :K", kod)) {
        ui::ShowMessage("Нельзя удалить этого пользователя, так-как имеются смены которые он обслуживал !!!");
        return;
    }
    if (AnyRow("SELECT FIRST 1 KOD FROM ZAKAZ WHERE KOD_PERSON = :K", kod)) {
        ui::ShowMessage("Нельзя удалить этого пользователя, так-как имеются заказы которые он обслуживал !!!");
        return;
    }
    if (ui::Application::instance().MessageBox(
            "Вы уверены что желаете удалить пользователя с логином \"" + login + "\" ?", "Удаление пользователя",
            ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
        return;

    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // If the deletion fails, ExecWrite rolls back and throws, and the log line below is not
        // reached. Both statements use the same write transaction.
        ExecWrite({"DELETE FROM PERSON WHERE KOD = :K"}, [kod](db::Query& w) { w.ParamByName("K").AsInt64(kod); });
        WriteLog("Настройка", "Удаление пользователя " + fio);
    });
    // Closing and opening reads the list again, so the deleted user disappears from the grid.
    q.Close();
    q.Open();
}
