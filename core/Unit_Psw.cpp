/*
 * Lets the user choose between the default system password and an own one, and writes the choice
 * to the password file. The radio group decides whether the two password fields are shown and
 * which checks the OK handler makes. Both choices end in the same write, which takes its text from
 * EPsw. Only after the write does the window close and the main window get its request to close.
 */
#include "core/Unit_Psw.h"

#include <filesystem>

#include "core/Connection.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"
#include "platform/ui/layout.h"

TForm_Psw* Form_Psw = nullptr;

namespace {

// Works on bytes, so a letter outside ASCII fails on its first UTF-8 byte. An empty string passes,
// which is why the caller has to test for that itself.
bool LatinLettersAndDigits(const std::string& s) {
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

TForm_Psw::TForm_Psw() : ui::Form("Form_Psw") {
    Caption("Системный пароль доступа к базе данных");
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 520, 380);

    Label1.SetBounds(16, 10, 480, 130);
    Label1.AutoSize(false);
    Label1.WordWrap(true);
    Label1.Alignment(ui::Alignment::Center);
    Label1.Font().Color(ui::clRed);
    Label1.Caption(
        "В Н И М А Н И Е !!!\r\n"
        "Системный пароль меняйте в программе только после того, как он изменён в самой базе данных "
        "утилитой сервера базы данных GSEC из каталога программ сервера.\r\n"
        "Прочитайте внимательно инструкцию !");
    RadioGroup1.SetBounds(16, 146, 480, 70);
    RadioGroup1.Caption("Какой пароль используется для доступа к Б/Д");
    // The handlers treat index 1 as the own password and anything else as the default, so the
    // order of these two items matters.
    RadioGroup1.Items().Add("Системный пароль по умолчанию");
    RadioGroup1.Items().Add("Собственный пароль");
    RadioGroup1.ItemIndex(0);
    L_Psw.SetBounds(16, 226, 200, 18);
    L_Psw.Caption("Пароль");
    EPsw.SetBounds(16, 246, 220, 24);
    EPsw.PasswordChar(U'*');
    L_Psw2.SetBounds(276, 226, 200, 18);
    L_Psw2.Caption("Подтверждение пароля");
    EPsw2.SetBounds(276, 246, 220, 24);
    EPsw2.PasswordChar(U'*');
    // Hidden to match the default choice selected above; RadioGroup1Click shows them.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&L_Psw, &EPsw, &L_Psw2, &EPsw2}) c->Visible(false);
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn1.ModalResult(ui::mrNone);  // closes only once the file is written
    BitBtn1.Caption("OK");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    BitBtn2.Caption("Отмена");

    OnCreate = ui::method(this, &TForm_Psw::FormCreate);
    RadioGroup1.OnClick = ui::method(this, &TForm_Psw::RadioGroup1Click);
    BitBtn1.OnClick = ui::method(this, &TForm_Psw::BitBtn1Click);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

// Placed after the prologue so that the centring uses the width the window has by then: 520 wide
// on a 1920 screen gives a left edge of 700.
void TForm_Psw::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    // At the top edge of the screen, centred across it.
    const int screenWidth = ui::Application::instance().ScreenWidth();
    SetBounds((screenWidth - Width()) / 2, 0, Width(), Height());
    Label1.Left((ClientWidth() - Label1.Width()) / 2);
}

void TForm_Psw::RadioGroup1Click(ui::Object&) {
    const bool own = RadioGroup1.ItemIndex() == 1;
    for (ui::Control* c : std::initializer_list<ui::Control*>{&L_Psw, &EPsw, &L_Psw2, &EPsw2}) c->Visible(own);
}

// The tests run from empty to mismatch, length and alphabet, and the first failure ends the
// handler with the window still open.
void TForm_Psw::BitBtn1Click(ui::Object&) {
    // Returns nothing, so a check can report and leave the handler in one statement. The clear
    // flag wipes both fields, because a masked text cannot be corrected by eye.
    auto refuse = [this](const char* text, bool clear) {
        ui::ShowMessage(text);
        if (clear) {
            EPsw.Clear();
            EPsw2.Clear();
        }
        FocusControl(EPsw);
    };
    if (RadioGroup1.ItemIndex() == 1) {
        const std::string p = EPsw.Text();
        if (p.empty()) return refuse("Вы не ввели пароль !!!", false);
        if (p != EPsw2.Text()) return refuse("Пароль и подтверждение пароля не совпадают !!!", true);
        // Counts characters, not bytes: six Cyrillic letters take 12 bytes but pass as 6, and are
        // then refused by the alphabet test.
        const std::size_t n = text::utf8_length(p);
        if (n < 6 || n > 8) return refuse("Длинна пароля должна быть не меньше 6 и не больше 8 символов !!!", true);
        if (!LatinLettersAndDigits(p))
            return refuse("Пароль должен состоять только из латинских букв и цифр без пробелов !!!", true);
    } else {
        if (ui::Application::instance().MessageBox(
                "Вы действительно желаете чтобы программа обращалась к базе данных с системным паролем по "
                "умолчанию ?",
                "Смена системного пароля", ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
            return;
        // Put into the field so that the write below serves both choices. The default is not put
        // through the tests for an own password.
        EPsw.Text(core::connection::DefaultSystemPassword());
    }
    Form_Util->WritePasswordFile(std::filesystem::path(shell::program_dir()) / core::connection::kPasswordFileName,
                                 EPsw.Text());
    // Reached only when the write has not thrown, so a failed write does not report success.
    ModalResult(ui::mrOk);
    ui::ShowMessage("Для того чтоб изменения вступили в силу, необходимо перезапустить программу !");
    // The program starts again with the new file; the windows shown close
    // first.
    ui::Application::instance().Post([] {
        if (Form_Main) Form_Main->Close();
    });
}
