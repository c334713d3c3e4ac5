/*
 * Turns a typed login, a password alone or a card code into one accepted row of the user list
 * QRead1. Typed input goes through CheckLogin, cards through CardRead; both move the list to a row
 * and then call CheckRow, which works on the current row, so the move must come first. CheckRow
 * decides the result: mrOk, mrCancel when the status integrity fails, or a message that leaves the
 * window open. TypedLogin and TypedPassword carry the input between these steps and are wiped when
 * the window hides.
 */
#include "core/Unit_Vhod.h"

#include <optional>

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/StaffPassword.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "core/Unit_VhodHelp.h"
#include "orders/Unit_Beep.h"
#include "orders/Unit_Klava.h"
#include "platform/text/codepage.h"
#include "platform/ui/layout.h"
#include "scanner_link/Unit_ComOrKey.h"

TForm_Vhod* Form_Vhod = nullptr;

namespace {

// Program text as the database keeps it; a character with no CP1251 code
// cannot be part of any stored password or login.
std::optional<std::string> ToCp1251(const std::string& utf8) {
    // Unconvertible text gives no value rather than an empty one, because an empty password is a
    // valid input that CheckRow still has to compare.
    if (!text::representable(utf8, text::CodePage::Cp1251)) return std::nullopt;
    return text::to_cp1251(utf8);
}

// The converted copy of a typed password is wiped as the check ends.
struct WipeOnExit {
    // A reference, so the optional must be declared before its guard: destruction runs in reverse
    // order, and the text is wiped before it is freed.
    std::optional<std::string>& secret;
    ~WipeOnExit() {
        if (secret) core::staff_password::Wipe(*secret);
    }
};

// The login list's row holding `login` exactly, or -1.
int RowOfLogin(db::Query& list, const std::string& login) {
    // Rows count from 0 here, while callers pass row + 1 to SetRecNo. Of duplicate logins the
    // first row wins.
    db::Field& f = list.FieldByName("LOGIN");
    for (int row = 0; row < list.RecordCount(); ++row)
        if (f.AsStringAt(row) == login) return row;
    return -1;
}

// Finds a card's owner by key, since CardRead learns the owner from a separate query and not from
// the login list.
int RowOfKod(db::Query& list, std::int64_t kod) {
    db::Field& f = list.FieldByName("KOD");
    for (int row = 0; row < list.RecordCount(); ++row)
        if (f.AsInt64At(row) == kod) return row;
    return -1;
}

}  // namespace

TForm_Vhod::TForm_Vhod() : ui::Form("Form_Vhod") {
    Caption("Вход в систему");
    BorderStyle(ui::BorderStyle::Dialog);
    BorderIcons(ui::biSystemMenu);
    SetBounds(0, 0, 420, 262);

    Label1.SetBounds(16, 10, 380, 18);
    Label1.Caption("Введите / выберите логин пользователя");
    Label2.SetBounds(16, 28, 380, 18);
    Label2.Caption("и наберите его пароль, или считайте его ");
    Label3.SetBounds(16, 46, 380, 18);
    Label3.Caption("магнитную, штрих-кодовую либо RFID карту ");
    Label4.SetBounds(16, 84, 70, 18);
    Label4.Caption("Логин");
    Label5.SetBounds(16, 124, 70, 18);
    Label5.Caption("Пароль");

    ComboBox1.SetBounds(90, 80, 260, 24);
    ComboBox1.DropDownCount(16);
    Edit1.SetBounds(90, 120, 260, 24);
    Edit1.PasswordChar(U'*');
    SpeedButton1.SetBounds(358, 120, 24, 24);
    SpeedButton1.Caption("?");
    SpeedButton1.Hint("Как войти в первый раз");
    SpeedButton1.ShowHint(true);
    // The card reader types into this field while it has the focus; it has
    // no width, so nothing of the card shows.
    Edit3.SetBounds(90, 150, 0, 20);
    // Tab must not stop on a field nobody can see; FormShow and SpeedButton1Click give it the
    // focus when it is enabled.
    Edit3.TabStop(false);
    Edit2.Visible(false);

    BitBtn1.Caption("Ok");
    // Ok gets no modal result here: its click runs the check, and CheckRow sets the result once a
    // row has passed.
    BitBtn1.Default(true);
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn2.Caption("Отмена");
    BitBtn3.Caption("Клавиатура");
    BitBtn4.ModalResult(ui::mrOk);
    BitBtn4.Visible(false);
    BitBtn5.Visible(false);

    Timer1.Enabled(false);
    Timer1.Interval(1000);

    OnCreate = ui::method(this, &TForm_Vhod::FormCreate);
    OnShow = ui::method(this, &TForm_Vhod::FormShow);
    OnHide = ui::method(this, &TForm_Vhod::FormHide);
    BitBtn1.OnClick = ui::method(this, &TForm_Vhod::BitBtn1Click);
    BitBtn3.OnClick = ui::method(this, &TForm_Vhod::BitBtn3Click);
    SpeedButton1.OnClick = ui::method(this, &TForm_Vhod::SpeedButton1Click);
    ComboBox1.OnEnter = ui::method(this, &TForm_Vhod::ComboBox1Enter);
    ComboBox1.OnSelect = ui::method(this, &TForm_Vhod::ComboBox1Select);
    Edit3.OnChange = ui::method(this, &TForm_Vhod::Edit3Change);
    Timer1.OnTimer = ui::method(this, &TForm_Vhod::Timer1Timer);
    // OK and Cancel at the bottom right, the other button at the bottom left.
    const int buttonsTop = ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
    BitBtn3.SetBounds(ui::layout::Margin, buttonsTop, 120, ui::layout::ButtonHeight);
}

void TForm_Vhod::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    // Makes the hint button a square beside the password field. It reads Edit1's size after the
    // prologue has run: a height of 30 gives a 30 by 30 button.
    SpeedButton1.SetBounds(SpeedButton1.Left(), Edit1.Top(), Edit1.Height(), Edit1.Height());
}

void TForm_Vhod::FormShow(ui::Object&) {
    // CheckLogin searches by password alone only while the login is empty, so a login left in the
    // box would switch that mode off.
    if (Form_Main && Form_Main->CB_PasswordOnly.Checked()) ComboBox1.Text("");
    TypedLogin.clear();
    TypedPassword.clear();
    // With this interface choice the reader types like a keyboard, so Edit3 must be enabled and
    // hold the focus. Otherwise it is disabled, which also tells SpeedButton1Click not to focus
    // it.
    if (Form_ComOrKey && Form_ComOrKey->RG_Interface.ItemIndex() == 1) {
        Edit3.Enabled(true);
        FocusControl(Edit3);
    } else {
        Edit3.Text("");
        Edit3.Enabled(false);
        FocusControl(Edit1);
    }
}

void TForm_Vhod::FormHide(ui::Object&) {
    // A card wait still running would otherwise call CardRead after the window is gone.
    Timer1.Enabled(false);
    if (Form_VhodHelp && Form_VhodHelp->Visible()) Form_VhodHelp->Hide();
    // Whatever the outcome, what was typed does not outlive the window: not
    // in its fields, the keypad's field, or this window's copies.
    Edit1.Text("");
    ComboBox1.Text("");
    if (Form_Klava) Form_Klava->Edit1.Text("");
    core::staff_password::Wipe(TypedPassword);
    core::staff_password::Wipe(TypedLogin);
}

void TForm_Vhod::BitBtn1Click(ui::Object&) {
    // The later checks read the password from TypedPassword, not from Edit1, so the copies must be
    // taken before CheckLogin.
    TypedLogin = ComboBox1.Text();
    TypedPassword = Edit1.Text();
    CheckLogin();
}

void TForm_Vhod::BitBtn3Click(ui::Object&) {
    if (!Form_Klava) return;
    // The keypad masks what is typed for the password only.
    const char32_t mask = Form_Klava->Edit1.PasswordChar();
    // The keypad window is shared, so its own mask is put back after the modal call and its field
    // is emptied once the text has been taken over.
    Form_Klava->Edit1.PasswordChar(U'#');
    Form_Klava->ShowModal();
    Form_Klava->Edit1.PasswordChar(mask);
    Edit1.Text(Form_Klava->Edit1.Text());
    Form_Klava->Edit1.Text("");
    FocusControl(Edit1);
}

void TForm_Vhod::SpeedButton1Click(ui::Object&) {
    if (Form_VhodHelp) {
        if (Form_VhodHelp->Visible()) {
            Form_VhodHelp->Hide();
        } else {
            if (Form_Main) Form_VhodHelp->SetBounds(Form_Main->Left(), Form_Main->Top(), Form_VhodHelp->Width(),
                                                    Form_VhodHelp->Height());
            Form_VhodHelp->Show();
        }
    }
    // The hint window may have taken the focus, and a keyboard-type reader sends its characters to
    // whatever control has it.
    if (Edit3.Enabled()) FocusControl(Edit3);
}

void TForm_Vhod::ComboBox1Enter(ui::Object&) { ComboBox1.DroppedDown(true); }

void TForm_Vhod::ComboBox1Select(ui::Object&) { FocusControl(Edit1); }

void TForm_Vhod::Edit3Change(ui::Object&) {
    // Every character restarts the wait: the card is complete one second
    // after its last character.
    Timer1.Enabled(false);
    // An empty text leaves the timer off, so the clearing done in Timer1Timer starts no new wait.
    // Characters arriving at 0, 50 and 90 ms give one tick at about 1090 ms.
    if (!Edit3.Text().empty()) Timer1.Enabled(true);
}

void TForm_Vhod::Timer1Timer(ui::Object&) {
    // Stopped before CardRead, whose message boxes can stay open longer than the interval. The
    // code is copied and the field cleared first, so the next card starts from an empty text.
    Timer1.Enabled(false);
    const std::string code = Edit3.Text();
    Edit3.Text("");
    CardRead(code);
}

void TForm_Vhod::CardRead(const std::string& code) {
    // QRead2 serves the lookup because QRead1 holds the login list, which must stay open for the
    // row search below.
    db::Query& q = Form_Base->QRead2;
    q.Close();
    std::int64_t kod = 0;
    std::string login;
    bool found = false;
    // The stored form is the same for the same code, so plain equality finds it. A code that
    // cannot be stored skips the query and ends in the same message as an unknown card.
    if (const std::optional<std::string> card = Form_Util->StoredCardCode(code)) {
        q.SQL = {"Select * from Person where SCANCODE = :SC"};
        q.ParamByName("SC").AsBytes(*card);
        q.Open();
        found = !q.IsEmpty();
        if (found) {
            // Copied out now, because the query is closed before the values are used.
            kod = q.FieldByName("KOD").AsInt64();
            login = q.FieldByName("LOGIN").AsString();
        }
        q.Close();
    }
    if (!found) {
        ui::ShowMessage("Нет такого пользователя ! Попробуйте ещё раз");
        return;
    }
    TypedLogin = login;
    TypedPassword.clear();
    ComboBox1.Text(login);

    // The owner must be in the login list: customers and hidden users are not.
    db::Query& list = Form_Base->QRead1;
    const int row = list.Active() ? RowOfKod(list, kod) : -1;
    if (row < 0) {
        ui::ShowMessage("Нет такого пользователя !!!");
        FocusControl(ComboBox1);
        return;
    }
    list.SetRecNo(row + 1);
    // The card counts as the verified password, and nothing was typed that could be hashed anew.
    CheckRow(true, false);
}

void TForm_Vhod::CheckLogin() {
    db::Query& list = Form_Base->QRead1;
    // A typed login always leads to the normal check, even with the password-only box ticked.
    const bool passwordOnly = Form_Main->CB_PasswordOnly.Checked() && TypedLogin.empty();
    std::optional<std::string> typed = ToCp1251(TypedPassword);
    const WipeOnExit wipeTyped{typed};

    if (!passwordOnly) {
        const int row = list.Active() ? RowOfLogin(list, TypedLogin) : -1;
        // The row test comes first, since -1 is no row to read. The login must also equal the text
        // in the box, which matters when TypedLogin was not taken from there.
        if (row < 0 || list.FieldByName("LOGIN").AsStringAt(row) != ComboBox1.Text()) {
            ui::ShowMessage("Нет такого пользователя !!!");
            FocusControl(ComboBox1);
            return;
        }
        list.SetRecNo(row + 1);
        CheckRow(false, true);
        return;
    }

    // Without a login, an empty password could pick the first user who has none. With a login, an
    // empty password is compared like any other.
    if (TypedPassword.empty()) {
        ui::ShowMessage("Не введён пароль !");
        return;
    }
    // The first user in login order whose password it is.
    int row = -1;
    if (typed && list.Active()) {
        db::Field& passw = list.FieldByName("PASSW");
        std::vector<std::string> stored;
        stored.reserve(static_cast<std::size_t>(list.RecordCount()));
        // Filled in list order, so the index of the match is also the row number.
        for (int r = 0; r < list.RecordCount(); ++r) stored.push_back(passw.AsBytesAt(r));
        row = core::staff_password::FirstProgramPasswordMatch(*Form_Util, stored, *typed);
    }
    if (row < 0) {
        ui::ShowMessage("Введённый пароль отсутствует в базе !");
        return;
    }
    list.SetRecNo(row + 1);
    CheckRow(true, true);
}

// Checks the current row in order: stored password length, typed password unless already verified,
// then status integrity. A failure in the first two leaves the window open for another try.
void TForm_Vhod::CheckRow(bool passwordVerified, bool passwordTyped) {
    db::Query& list = Form_Base->QRead1;
    const std::string passw = list.FieldByName("PASSW").AsBytes();
    if (passw.size() < core::staff_password::kMinStoredLength) {
        ui::ShowMessage("Пароль пользователя испорчен, обратитесь к администратору !!!");
        FocusControl(Edit1);
        return;
    }
    if (!passwordVerified) {
        std::optional<std::string> typed = ToCp1251(TypedPassword);
        const WipeOnExit wipeTyped{typed};
        // A password that has no CP1251 form counts as wrong without any comparison.
        if (!typed || !core::staff_password::Matches(*Form_Util, passw, core::staff_password::Expected(*typed))) {
            ui::ShowMessage("Неверный пароль!");
            FocusControl(Edit1);
            return;
        }
    }

    // The integrity text: the status digit and the login, scrambled. A
    // status or login changed in the table by hand no longer matches it.
    const std::string f = list.FieldByName("F").AsBytes();
    // Encode1 puts 15 seed bytes before the text, so the status digit alone needs 15 + 1 = 16. A
    // shorter value only warns here; Decode1 then returns an empty text, and the test below
    // refuses the login.
    if (f.size() < 16) ui::ShowMessage("Возможно была попытка изменить статус этого пользователя в базе данных !");
    const std::string plain = Form_Util->Decode1(f);
    const int status = list.FieldByName("STATUS_PERSON").AsInteger();
    const std::optional<std::string> login = ToCp1251(list.FieldByName("LOGIN").AsString());
    // The empty test guards plain[0], and the range 0 to 9 keeps the status to one digit. Status 3
    // with login "anna" needs "3anna"; if the table now says status 1, '3' differs from '1' and
    // the row is refused.
    const bool sound = !plain.empty() && status >= 0 && status <= 9 && plain[0] == static_cast<char>('0' + status) &&
                       login && plain.substr(1) == *login;
    if (!sound) {
        ui::ShowMessage("Попытка несанкционированой смены статуса пользователя !");
        ModalResult(ui::mrCancel);
        return;
    }
    // Only for a typed password: after a card TypedPassword is empty, and hashing it would replace
    // the user's password with an empty one.
    if (passwordTyped) RehashIfOld(list.FieldByName("KOD").AsInt64(), passw);
    if (Form_Beep) Form_Beep->Timer1.Enabled(true);
    ModalResult(ui::mrOk);
}

void TForm_Vhod::RehashIfOld(std::int64_t kod, const std::string& passw) {
    if (!core::staff_password::NeedsRehash(passw)) return;
    // Converted again, because the copy made in CheckRow has already been wiped.
    std::optional<std::string> typed = ToCp1251(TypedPassword);
    const WipeOnExit wipeTyped{typed};
    if (!typed) return;
    // The user is in either way: a hash that cannot be written now is
    // written at a later login.
    try {
        R_Record rec;
        rec.TableName = "PERSON";
        rec.KOD = kod;
        rec.Fields[0] = TextField("PASSW", core::staff_password::Hash(core::staff_password::Expected(*typed)), true);
        // One field is filled, so the update of this KOD carries PASSW alone.
        rec.Count = 1;
        core::writer::RunWriteUnit(*Form_Main->Writer.TransactionWrite,
                                   [&] { core::writer::UpdateRecord(Form_Main->Writer, rec); });
    } catch (const std::exception&) {
    }
}
