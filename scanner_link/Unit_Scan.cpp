#include "scanner_link/Unit_Scan.h"

#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Person.h"
#include "core/Unit_Util.h"
#include "platform/text/codepage.h"

TForm_Scan* Form_Scan = nullptr;

namespace {

constexpr const char* kFirstPrompt = "Считайте карточку или наберите её код и нажмите Enter";
constexpr const char* kSecondPrompt = "Считайте карточку ещё раз";

}  // namespace

TForm_Scan::TForm_Scan() : ui::Form("Form_Scan") {
    Caption("Сканирование карточки");
    BorderIcons(0);
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 420, 150);
    Label1.SetBounds(16, 14, 390, 18);
    Label1.Caption(kFirstPrompt);
    Edit3.SetBounds(16, 40, 380, 24);
    Edit3.PasswordChar(U'*');
    Edit1.Visible(false);
    Edit2.Visible(false);
    Button1.SetBounds(276, 80, 120, 32);
    Button1.Caption("Отмена");
    Button1.ModalResult(ui::mrCancel);
    Button1.Cancel(true);
    Timer1.Enabled(false);
    Timer2.Enabled(false);
    OnShow = ui::method(this, &TForm_Scan::FormShow);
    Edit3.OnKeyDown = ui::method(this, &TForm_Scan::Edit3KeyDown);
}

void TForm_Scan::Restart() {
    Edit1.Clear();
    Edit2.Clear();
    Edit3.Clear();
    Label1.Caption(kFirstPrompt);
}

void TForm_Scan::FormShow(ui::Object&) {
    Restart();
    FocusControl(Edit3);
}

void TForm_Scan::Edit3KeyDown(ui::Object&, int& Key, ui::ShiftState) {
    if (Key != ui::vk::Return) return;
    Key = 0;
    const std::string code = Edit3.Text();
    Edit3.Clear();
    Reading(code);
}

void TForm_Scan::Reading(const std::string& code) {
    if (code.empty()) return;
    if (!text::representable(code, text::CodePage::Cp1251)) {
        ui::ShowMessage("Код карточки содержит недопустимые символы !");
        Restart();
        return;
    }
    const std::string scrambled = Form_Util->EncodeFixed(text::to_cp1251(code));
    const bool forStaff = Form_Person && Form_Person->Showing();
    if (Edit1.Text().empty()) {
        if (forStaff) {
            // One card, one user.
            db::Query& q = Form_Base->QRead2;
            if (q.Active()) q.Close();
            q.SQL = {"Select FIO from Person where SCANCODE = :SC"};
            q.ParamByName("SC").AsBytes(scrambled);
            q.Open();
            const std::string owner = q.IsEmpty() ? std::string() : q.FieldByName("FIO").AsString();
            const bool taken = !q.IsEmpty();
            q.Close();
            if (taken) {
                ui::ShowMessage("Пользователь c таким кодом карточки уже есть в системе. Это " + owner +
                                ". Попробуйте ещё раз!!!");
                Restart();
                return;
            }
        }
        Edit1.Text(code);
        Label1.Caption(kSecondPrompt);
        return;
    }
    Edit2.Text(code);
    if (Edit1.Text() != Edit2.Text()) {
        ui::ShowMessage("Значения считаные в первый и второй раз не совпали, повторите операцию снова !!!");
        Restart();
        return;
    }
    Code = scrambled;
    if (forStaff) {
        Form_Person->L_ScanCode.Caption("Есть сканированый код");
        Form_Person->ScanCode = scrambled;
    }
    ModalResult(ui::mrOk);
}
