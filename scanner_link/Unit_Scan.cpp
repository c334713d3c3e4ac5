/*
 * Takes a card code in two matching reads and hands its scrambled form to the open staff or
 * account editor. In wedge mode the characters land in Edit3, and Timer2 decides when a read is
 * over and moves it to Edit1 or, if that is filled, Edit2. CheckCode runs after each read: the
 * first is looked up in the editor's table, the second only compared with the first. A taken code
 * or a mismatch empties both fields, so the user starts again with a first read.
 */
#include "scanner_link/Unit_Scan.h"

#include <functional>

#include "accounts/Unit_LS.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Person.h"
#include "core/Unit_Util.h"
#include "platform/text/codepage.h"
#include "platform/ui/layout.h"
#include "scanner_link/Unit_ComOrKey.h"

TForm_Scan* Form_Scan = nullptr;

namespace {

constexpr const char* kHandedOver = "Есть сканированый код";
constexpr const char* kMismatch = "Значения считаные в первый и второй раз не совпали, повторите операцию снова !!!";
constexpr const char* kReadAgain =
    "Код считан, для проверки правильности чтения кода, ещё раз считайте код с карточки !";

}  // namespace

TForm_Scan::TForm_Scan() : ui::Form("Form_Scan") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Сканирование карточки");
    BorderIcons(0);
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 420, 170);
    Label1.AutoSize(false);
    Label1.WordWrap(true);
    // The background colours set by Signal show only on an opaque label.
    Label1.Transparent(false);
    Label1.Color(ui::clBtnFace);
    Edit1.Visible(false);
    Edit2.Visible(false);
    Timer1.Enabled(false);
    Timer1.Interval(1500);
    Timer2.Enabled(false);
    Timer2.Interval(500);
    BitBtn1.Kind(ui::BitBtnKind::Cancel);
    BitBtn1.Caption("Отмена");
    // Layout computes from Width(), so the bounds have to be set before this call.
    Layout();
    Button1.Visible(false);
    Button1.Enabled(false);
    OnShow = ui::method(this, &TForm_Scan::FormShow);
    Edit3.OnChange = ui::method(this, &TForm_Scan::Edit3Change);
    Timer1.OnTimer = ui::method(this, &TForm_Scan::Timer1Timer);
    Timer2.OnTimer = ui::method(this, &TForm_Scan::Timer2Timer);
    Button1.OnClick = ui::method(this, &TForm_Scan::Button1Click);
}

void TForm_Scan::Layout() {
    namespace L = ui::layout;
    const int top = L::ButtonsBottomRight(*this, {&BitBtn1});
    // The label starts two margins down and is top minus three margins high, so it ends one margin
    // above top.
    Label1.SetBounds(L::Margin * 2, L::Margin * 2, Width() - 4 * L::Margin, top - 3 * L::Margin);
    // The wedge reader types here; the field is too small to show the card.
    Edit3.SetBounds(L::Margin * 2, top + L::ButtonHeight / 2 - 4, 8, 8);
}

bool TForm_Scan::WedgeMode() const { return Form_ComOrKey && Form_ComOrKey->RG_Interface.ItemIndex() == 1; }

std::optional<std::string> TForm_Scan::Scrambled(const std::string& code) { return Form_Util->StoredCardCode(code); }

void TForm_Scan::FormShow(ui::Object&) {
    Edit1.Clear();
    Edit2.Clear();
    // A wait left over from an earlier showing must not fire into the fields just emptied.
    Timer2.Enabled(false);
    TForm_Util::WrapLabel(
        "Произведите чтение с карточки при помощи сканера или считывателя либо нажмите кнопку \"Cancel\"", Label1);
    if (WedgeMode()) {
        Edit3.Enabled(true);
        FocusControl(Edit3);
    } else {
        Edit3.Clear();
        Edit3.Enabled(false);
    }
}

void TForm_Scan::Edit3Change(ui::Object&) {
    if (!WedgeMode()) return;
    // Every character restarts the wait: the read ends after the last one.
    Timer2.Enabled(false);
    // With characters at 0, 20 and 40 ms the timer fires at about 540 ms, once for the whole code.
    // A reader pausing longer than the interval inside a code would have it split into two reads.
    if (!Edit3.Text().empty()) Timer2.Enabled(true);
}

void TForm_Scan::Timer2Timer(ui::Object&) {
    Timer2.Enabled(false);
    if (Edit1.Text().empty() && Edit2.Text().empty()) {
        Edit1.Text(Edit3.Text());
        CheckCode();
    } else if (!Edit1.Text().empty() && Edit2.Text().empty()) {
        Edit2.Text(Edit3.Text());
        CheckCode();
    }
    // The next read must start from an empty field, or its characters would be appended to this
    // one. The empty text does not restart the wait in Edit3Change.
    Edit3.Clear();
}

void TForm_Scan::Timer1Timer(ui::Object&) {
    Timer1.Enabled(false);
    // Only the colour goes back; the message stays readable until the next one.
    Label1.Color(ui::clBtnFace);
}

void TForm_Scan::Button1Click(ui::Object&) {
    ManualScanEntry = true;
    if (Form_Main) Form_Main->EditScanCode.Text(Edit3.Text());
}

void TForm_Scan::Signal(const std::string& text, ui::Color color) {
    TForm_Util::WrapLabel(text, Label1);
    Label1.Color(color);
    // Switching off and on restarts the interval, so a message that follows quickly on another
    // keeps its colour for the full 1500 ms.
    Timer1.Enabled(false);
    Timer1.Enabled(true);
}

bool TForm_Scan::Unused(const char* sql, const std::string& scrambled, const std::string& prefix) {
    db::Query& q = Form_Base->QRead1;
    q.Close();
    q.SQL = {sql};
    q.ParamByName("P").AsBytes(scrambled);
    q.Open();
    const bool taken = !q.IsEmpty();
    // The owner's name has to be taken before the query is closed.
    const std::string owner = taken ? q.FieldByName("FIO").AsString() : std::string();
    q.Close();
    if (!taken) {
        Signal(kReadAgain, ui::clLime);
        return true;
    }
    Signal(prefix + "\"" + owner + "\". Попробуйте ещё раз!!!", ui::clRed);
    // Dropping the read makes the next one count as a first read again, so another card can be
    // tried at once.
    Edit1.Clear();
    Edit2.Clear();
    return false;
}

void TForm_Scan::CheckCode() {
    // Copies, so emptying the fields further down does not change what is compared or reported.
    const std::string first = Edit1.Text(), second = Edit2.Text();
    if (first.empty() && second.empty()) {
        Signal("Код не считан, повторите попытку !!!", ui::clRed);
        return;
    }
    const std::optional<std::string> scrambled = Scrambled(first);
    if (!scrambled) {
        // Such a code could never be stored nor found again.
        Edit1.Clear();
        Edit2.Clear();
        // If CP1251 can hold all the characters, the refusal is put down to the length.
        Signal(text::representable(first, text::CodePage::Cp1251) ? "Код карточки слишком длинный !"
                                                                   : "Код карточки содержит недопустимые символы !",
               ui::clRed);
        return;
    }
    const auto compare = [&]() -> bool {
        if (first != second) {
            Edit1.Clear();
            Edit2.Clear();
            Signal(kMismatch, ui::clRed);
            return false;
        }
        return true;
    };
    // One opener after the other: a read may be for both windows.
    const auto offer = [&](const char* sql, const char* prefix, const std::function<void()>& handOver) -> bool {
        // Only one read so far: look it up and wait for the second. Read "123" and, if it is free,
        // the label turns lime; a second "123" is handed over, while "124" clears both fields and
        // turns the label red.
        if (second.empty()) {
            Unused(sql, *scrambled, prefix);
            return false;
        }
        if (!compare()) return false;
        handOver();
        ModalResult(ui::mrOk);
        return true;
    };
    if (Form_Person && Form_Person->Showing()) {
        const bool handed = offer("Select * from PERSON WHERE SCANCODE = :P",
                                  "Пользователь c таким кодом карточки уже есть в системе. Это ", [&] {
                                      Form_Person->L_ScanCode.Caption(kHandedOver);
                                      Form_Person->ScanCode = *scrambled;
                                  });
        // After a first read or a mismatch there is nothing to hand over yet, so the account
        // editor is not offered the code either.
        if (!handed) return;
    }
    if (Form_LS && Form_LS->Showing()) {
        offer("Select * from LS WHERE SCANCODE = :P",
              "Лицевой счёт c таким кодом карточки уже есть в системе. Это Л/С ", [&] {
                  Form_LS->Panel_Kod.Caption(kHandedOver);
                  Form_LS->Panel_Kod.Font().Color(ui::clGreen);
                  Form_LS->ScanCode = *scrambled;
              });
    }
}
