/*
 * Drives the staff editor: it lays out the fields, checks what was typed and writes one PERSON row
 * with its audit line. While an existing user is edited, IsNew is 0 and QPerson must stand on that
 * user's row, because the old login, the key and the stored password are read from it. The OK
 * handler makes its checks, gets the PASSW bytes from PasswordToStore, fills an R_Record and hands
 * it to Form_Main through SharedRecord inside a write unit. A refused check moves the focus to a
 * field and leaves the window open with nothing written.
 */
#include "core/Unit_Person.h"

#include <cstdint>

#include "core/Gate_Vault.h"
#include "core/Globals.h"
#include "core/Record.h"
#include "core/StaffPassword.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "platform/ui/layout.h"
#include "scanner_link/Unit_Scan.h"

TForm_Person* Form_Person = nullptr;

namespace {

// The administrator's row: made at the first start, never deleted, its
// login and status fixed.
constexpr const char* kAdminLogin = "Администратор";
// NACENKA_PERCENT is a SMALLINT.
constexpr int kMaxPercent = 32767;


}  // namespace

TForm_Person::TForm_Person() : ui::Form("Form_Person") {
    Caption("Сведения о сотруднике");
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 470, 500);

    L_FIO.SetBounds(16, 12, 300, 18);
    L_FIO.Caption("Ф.И.О. пользователя");
    E_FIO.SetBounds(16, 32, 430, 24);
    // No longer than their PERSON columns.
    E_FIO.MaxLength(50);
    L_Login.SetBounds(16, 64, 200, 18);
    L_Login.Caption("Логин");
    E_Login.SetBounds(16, 84, 205, 24);
    E_Login.MaxLength(20);
    L_Status.SetBounds(240, 64, 200, 18);
    L_Status.Caption("Статус");
    CB_Status.SetBounds(240, 84, 206, 24);
    CB_Status.Style(ui::ComboBoxStyle::DropDownList);
    // The item's position is what the save writes to STATUS_PERSON and into F, so reordering these
    // items would change the meaning of rows already stored. F has room for one digit only, which
    // limits the list to ten items.
    for (const char* s : {"Администратор", "Начальник смены", "Сотрудник- Кассир", "Сотрудник", "Заказчик"})
        CB_Status.Items().Add(s);
    CB_Status.ItemIndex(2);
    L_Pass1.SetBounds(16, 116, 200, 18);
    L_Pass1.Caption("Пароль");
    E_Pass1.SetBounds(16, 136, 205, 24);
    E_Pass1.PasswordChar(U'*');
    L_Pass2.SetBounds(240, 116, 200, 18);
    L_Pass2.Caption("Подтверждение пароля");
    E_Pass2.SetBounds(240, 136, 206, 24);
    E_Pass2.PasswordChar(U'*');
    CB_Invisible.SetBounds(16, 172, 200, 22);
    CB_Invisible.Caption("Невидимый");

    GroupBox1.SetBounds(16, 204, 430, 96);
    GroupBox1.Caption("Автоматическое включение наценки в заказе");
    CB_EnabledNacenka.SetBounds(12, 24, 250, 22);
    CB_EnabledNacenka.Caption("Включать наценку в заказ");
    L_PercentNacenka.SetBounds(270, 26, 110, 18);
    L_PercentNacenka.Caption("Процент наценки:");
    E_PercentNacenka.SetBounds(380, 22, 40, 24);
    E_PercentNacenka.Text("0");
    // A SMALLINT column: four digits always fit.
    E_PercentNacenka.MaxLength(4);
    E_PercentNacenka.Enabled(false);
    E_NameNacenka.SetBounds(12, 56, 408, 24);
    E_NameNacenka.Text("Обслуживание");
    E_NameNacenka.MaxLength(100);
    E_NameNacenka.Enabled(false);

    L_ScanCode.SetBounds(16, 314, 200, 18);
    L_ScanCode.Caption("Нет сканированого кода");
    BtnScanCode.SetBounds(240, 308, 206, 30);
    BtnScanCode.Caption("Сканировать код карточки");

    RG_Tip.SetBounds(16, 348, 430, 56);
    RG_Tip.Caption("Пользователь программ:");
    RG_Tip.Columns(2);
    // The index goes into the TIP column, and the save compares it with a literal 1, so
    // Java/Android must stay the second item.
    RG_Tip.Items().Add("Основная/Касса");
    RG_Tip.Items().Add("Java/Android");
    RG_Tip.ItemIndex(0);

    BitBtn2.Kind(ui::BitBtnKind::OK);
    BitBtn2.ModalResult(ui::mrNone);  // the save closes the window itself
    BitBtn2.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::Cancel);
    BitBtn1.Caption("Отмена");

    OnCreate = ui::method(this, &TForm_Person::FormCreate);
    OnShow = ui::method(this, &TForm_Person::FormShow);
    BitBtn2.OnClick = ui::method(this, &TForm_Person::BitBtn2Click);
    CB_EnabledNacenka.OnClick = ui::method(this, &TForm_Person::CB_EnabledNacenkaClick);
    BtnScanCode.OnClick = ui::method(this, &TForm_Person::BtnScanCodeClick);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn2, &BitBtn1});
}

// The window inserts unless told otherwise. A caller that edits has to set IsNew to 0 after
// creation, since an earlier value is overwritten here.
void TForm_Person::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    IsNew = 1;
}

// Looks at the login already in E_Login, so the fields have to be filled before the window is
// shown. The first branch also undoes the locks that an earlier showing for the administrator may
// have left on the controls.
void TForm_Person::FormShow(ui::Object&) {
    FocusControl(E_FIO);
    if (E_Login.Text() != kAdminLogin) {
        E_FIO.ReadOnly(false);
        E_Login.ReadOnly(false);
        CB_Invisible.Enabled(true);
        // A new user starts visible, whatever row the list stands on.
        db::Query& person = Form_Base->QPerson;
        // A hidden user has 50 added to the status: a stored 52 is status 2 with the box ticked, a
        // stored 2 leaves it clear.
        CB_Invisible.Checked(IsNew == 0 && !person.IsEmpty() && person.FieldByName("STATUS_PERSON").AsInteger() > 49);
    } else {
        E_FIO.ReadOnly(true);
        E_Login.ReadOnly(true);
        CB_Invisible.Checked(false);
        CB_Invisible.Enabled(false);
    }
}

// Unticking only disables the two fields. Their contents stay, and the save still writes them,
// with NACENKA_ENABLED set to 0.
void TForm_Person::CB_EnabledNacenkaClick(ui::Object&) {
    E_NameNacenka.Enabled(CB_EnabledNacenka.Checked());
    E_PercentNacenka.Enabled(CB_EnabledNacenka.Checked());
}

// Nothing is read back here: a scanned code reaches the row only when the save puts ScanCode into
// SCANCODE.
void TForm_Person::BtnScanCodeClick(ui::Object&) {
    if (Form_Scan) Form_Scan->ShowModal();
}

// Takes PASSW from one of three sources: the password typed, the stored bytes unchanged, or the
// stored scramble opened and stored again for the chosen kind. Only E_Pass1 is read, so the caller
// must have compared it with E_Pass2 first. IsNew is not looked at, so KeepPassword has to be
// false for a new user; otherwise the bytes would come from whatever row QPerson stands on.
bool TForm_Person::PasswordToStore(std::string& out) {
    const int tip = RG_Tip.ItemIndex() == core::staff_password::kTipAndroid ? core::staff_password::kTipAndroid
                                                                       : core::staff_password::kTipProgram;
    const std::string typed = E_Pass1.Text();
    // With no password to keep, an empty one is stored like any other; the save has by then asked
    // the user to confirm it.
    if (!typed.empty() || !KeepPassword) {
        if (!text::representable(typed, text::CodePage::Cp1251)) {
            ui::ShowMessage("Пароль содержит недопустимые символы !");
            E_Pass1.Clear();
            E_Pass2.Clear();
            FocusControl(E_Pass1);
            return false;
        }
        out = core::staff_password::Store(*Form_Util, tip, core::staff_password::Expected(text::to_cp1251(typed)));
        return true;
    }

    // Nothing typed: the user keeps the password stored.
    db::Query& person = Form_Base->QPerson;
    const std::string stored = person.FieldByName("PASSW").AsBytes();
    const int storedTip = person.FieldByName("TIP").AsInteger();
    if (core::staff_password::IsHash(stored)) {
        // The program kind can go on using a stored hash, so it is copied byte for byte.
        if (tip == core::staff_password::kTipProgram) {
            out = stored;
            return true;
        }
        // A hash cannot be turned back into the scramble the clients read.
        ui::ShowMessage("Для пользователя Java/Android введите пароль ещё раз !");
        FocusControl(E_Pass1);
        return false;
    }
    // Both kinds must be Android for the bytes to be reused. A row that changes kind is opened
    // with its old TIP and stored with the new one.
    if (tip == core::staff_password::kTipAndroid && storedTip == core::staff_password::kTipAndroid) {
        out = stored;
        return true;
    }
    // A scramble of the other kind, or an old one: stored again in the form
    // of the chosen kind.
    out = core::staff_password::Store(*Form_Util, tip, core::staff_password::Unscramble(*Form_Util, storedTip, stored));
    return true;
}

// Every check returns before SharedRecord is touched, so a refusal leaves both it and the PERSON
// table as they were.
void TForm_Person::BitBtn2Click(ui::Object&) {
    db::Query& person = Form_Base->QPerson;
    const bool editing = IsNew != 1;
    const std::string oldLogin = editing && !person.IsEmpty() ? person.FieldByName("LOGIN").AsString() : std::string();
    const int status = CB_Status.ItemIndex();
    const int tip = RG_Tip.ItemIndex();
    const std::string login = E_Login.Text();

    if (E_FIO.Text().empty()) {
        ui::ShowMessage("Не указаны Ф.И.О. сотрудника!");
        FocusControl(E_FIO);
        return;
    }
    if (status == kStatusAdmin && tip == 1) {
        ui::ShowMessage("Java/Android пользователь не может быть Администратором");
        FocusControl(E_Login);
        return;
    }
    if (status >= kStatusCustomer && tip == 1) {
        ui::ShowMessage("Java/Android пользователь не может быть Заказчиком");
        FocusControl(E_Login);
        return;
    }
    if (login.empty()) {
        ui::ShowMessage("Не указан логин сотрудника!");
        FocusControl(E_Login);
        return;
    }
    if (editing && oldLogin == kAdminLogin && login != oldLogin) {
        ui::ShowMessage("Нельзя изменять логин \"Администратор\"");
        FocusControl(E_Login);
        return;
    }
    // Checked even while the field is disabled, because the number is written either way. The
    // length test stands before stoi so that a long run of digits cannot overflow it: 32767
    // passes, 32768 parses and is refused, and 100000 is refused for its six digits.
    const std::string percentText = E_PercentNacenka.Text();
    // Digits only, and small enough for the column.
    if (!text::all_digits(percentText) || percentText.size() > 5 || std::stoi(percentText) > kMaxPercent) {
        ui::ShowMessage("Только положительное целое число или 0 !!!");
        FocusControl(E_PercentNacenka);
        return;
    }
    if (CB_EnabledNacenka.Checked() && E_NameNacenka.Text().empty()) {
        ui::ShowMessage("Забыли написать название автоматической наценки  !!!");
        FocusControl(E_NameNacenka);
        return;
    }
    // An edited user with an unchanged login skips the query, which would find the user's own row
    // and refuse the save.
    if (!editing || login != oldLogin) {
        db::Query& q = Form_Base->QRead3;
        q.Close();
        q.SQL = {"SELECT KOD FROM PERSON WHERE LOGIN = :L"};
        q.ParamByName("L").AsString(login);
        q.Open();
        const bool taken = !q.IsEmpty();
        q.Close();
        if (taken) {
            ui::ShowMessage("Сотрудник с таким логином уже есть в базе ! Введите другой логин.");
            FocusControl(E_Login);
            return;
        }
    }
    // True only when the stored password is to survive, and then the question about a missing
    // password is not asked. If just the second field is filled it is false: the question comes
    // first, then the comparison refuses.
    const bool keep = editing && KeepPassword && E_Pass1.Text().empty() && E_Pass2.Text().empty();
    if (E_Pass1.Text().empty() && !keep) {
        if (ui::Application::instance().MessageBox("Вы действительно не хотите этому сотруднику присвоить пароль?",
                                                   "Отсутствие пароля", ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK) {
            FocusControl(E_Pass1);
            return;
        }
    }
    if (E_Pass1.Text() != E_Pass2.Text()) {
        ui::ShowMessage("Несовпадают пароли в первом и втором поле. Повторите ввод!");
        E_Pass1.Clear();
        E_Pass2.Clear();
        FocusControl(E_Pass1);
        return;
    }
    std::string passw;
    if (!PasswordToStore(passw)) return;

    // The integrity text: the status digit (without the 50 of a hidden
    // user) and the login, scrambled.
    const std::string f = Form_Util->Encode1(std::string(1, static_cast<char>('0' + status)) + text::to_cp1251(login));
    R_Record rec;
    rec.TableName = "PERSON";
    // Zero marks a row that has no key yet; InsertRecord supplies it.
    rec.KOD = editing && !person.IsEmpty() ? person.FieldByName("KOD").AsInt64() : 0;
    const R_Field fields[] = {
        TextField("FIO", E_FIO.Text()),
        TextField("LOGIN", login),
        TextField("PASSW", passw, true),
        TextField("SCANCODE", ScanCode, true),
        IntegerField("STATUS_PERSON", status + (CB_Invisible.Checked() ? 50 : 0)),
        TextField("F", f, true),
        TextField("NACENKA_NAME", E_NameNacenka.Text()),
        IntegerField("NACENKA_ENABLED", CB_EnabledNacenka.Checked() ? 1 : 0),
        IntegerField("NACENKA_PERCENT", std::stoi(percentText)),
        IntegerField("TIP", tip),
    };
    rec.Count = static_cast<std::int32_t>(std::size(fields));
    for (std::size_t i = 0; i < std::size(fields); ++i) rec.Fields[i] = fields[i];
    SharedRecord = rec;

    // The write unit replaces this with the new row's key on an insert; an update keeps the one it
    // had.
    std::int64_t key = rec.KOD;
    const std::string logText =
        "Изменены сведения о пользователе. Фио " + E_FIO.Text() + ", Логин " + login + ", Статус " + CB_Status.Text();
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // Set again inside the unit, so that the insert or update works from rec whatever
        // SharedRecord holds by then.
        SharedRecord = rec;
        if (!editing) key = Form_Main->InsertRecord(SharedRecord);
        else Form_Main->UpdateRecord(SharedRecord);
        Form_Main->WriteLog("Персонал", logText);
    });

    // Reopening fetches the saved values but does not keep the place in the list, so Locate
    // returns to the row just written. The old row's fields must not be needed after this point.
    person.Close();
    person.Open();
    person.Locate("KOD", db::Value(static_cast<long long>(key)));
    ModalResult(ui::mrOk);
}
