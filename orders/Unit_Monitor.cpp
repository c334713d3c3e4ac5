/*
 * Four check boxes store yes/no settings as rows of MY_PARAM, where a row being present means the
 * switch is on, and an edit field holds a minimum limit. kSwitches ties each box to its row name
 * and audit texts, so one click handler serves them all and writes at once. The minimum is stored
 * only by OK, after its text has been checked. Cancel has no handler here, so what the clicks have
 * already written stays written.
 */
#include "orders/Unit_Monitor.h"

#include <string>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/OrderWindows.h"
#include "platform/text/format.h"

using namespace orders;

TForm_Monitor* Form_Monitor = nullptr;

namespace {

// Pointers to members let the table be built without a form; the handlers bind them to the form
// with this->*.
struct Switch {
    ui::CheckBox TForm_Monitor::*box;
    const char* key;
    const char* on;
    const char* off;
};

const Switch kSwitches[] = {
    {&TForm_Monitor::CheckBox1, "limit_monitor", "Разрешено включать лимиты с кухонного монитора",
     "Запрещено включать лимиты с кухонного монитора"},
    {&TForm_Monitor::CheckBox2, "limit_smena", "Разрешено включать лимиты в окне смены",
     "Запрещено включать лимиты в окне смены"},
    {&TForm_Monitor::CheckBox3, "limit_min1", "Установлен минимальный размер для установки лимита",
     "Можно вводить любые лимиты"},
    {&TForm_Monitor::CheckBox4, "time_monitor", "Разрешено устанавливать время подачи на кухонном мониторе",
     "Запрещено устанавливать время подачи на кухонном мониторе"},
};

// Removes every row under that name, so it also clears duplicates, and having none to delete is no
// error.
void DeleteParam(const char* key) {
    db::Query& d = WriteStatement({"DELETE FROM MY_PARAM WHERE NAME_PARAM = :NP"});
    d.ParamByName("NP").AsString(key);
    d.ExecSQL();
}

}  // namespace

TForm_Monitor::TForm_Monitor() : ui::Form("Form_Monitor") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Настройки лимитов");
    GroupBox1.Caption("Лимиты на количество блюд можно вводить");
    CheckBox1.Caption("С кухонного монитора");
    CheckBox2.Caption("В окне смены");
    CheckBox3.Caption("Минимальный лимит");
    Edit1.Enabled(false);
    Edit1.Color(ui::clBtnFace);
    CheckBox4.Caption("Время подачи на мониторе доступно");
    BitBtn1.Caption("OK");
    BitBtn1.Default(true);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    for (const Switch& s : kSwitches) (this->*s.box).OnClick = ui::method(this, &TForm_Monitor::CheckBoxClick);
    BitBtn1.OnClick = ui::method(this, &TForm_Monitor::BitBtn1Click);

    using namespace ui::layout;
    const int w = 400;
    // The height stays 0 until CheckBox4 is placed, because the form's height is worked out from
    // that box's lower edge.
    SetBounds(0, 0, w, 0);
    GroupBox1.SetBounds(Margin, Margin, w - 2 * Margin, 15 + 3 * (FieldHeight + Gap) + Gap);
    Column({&CheckBox1, &CheckBox2}, 12, 15 + Gap, 250, FieldHeight);
    // Third row of the group: it skips two rows of FieldHeight plus Gap, leaving space on its
    // right for the edit.
    CheckBox3.SetBounds(12, 15 + Gap + 2 * (FieldHeight + Gap), 170, FieldHeight);
    Edit1.SetBounds(12 + 170 + Gap, CheckBox3.Top(), 100, FieldHeight);
    CheckBox4.SetBounds(Margin + 4, GroupBox1.Top() + GroupBox1.Height() + Gap, w - 2 * Margin - 4, FieldHeight);
    Height(CheckBox4.Top() + FieldHeight + 2 * Gap + ButtonHeight + Margin);
    ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

// Finds the clicked box by address and, for CheckBox3, first brings the edit field into line. That
// happens before the DataReady test, so the field follows the box even while nothing may be
// written yet.
void TForm_Monitor::CheckBoxClick(ui::Object& Sender) {
    for (const Switch& s : kSwitches) {
        ui::CheckBox& box = this->*s.box;
        if (&box != &Sender) continue;
        const bool on = box.Checked();
        if (&box == &CheckBox3) {
            Edit1.Enabled(on);
            Edit1.Color(on ? ui::clWindow : ui::clBtnFace);
            if (!on) Edit1.Text("");
        }
        if (!DataReady) return;
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
            // On inserts a bare row and off deletes it. Switching off the minimum also drops its
            // number in limit_min2, which would otherwise outlive the switch.
            if (on) {
                db::Query& w = WriteStatement({"INSERT INTO MY_PARAM (NAME_PARAM) VALUES (:NP)"});
                w.ParamByName("NP").AsString(s.key);
                w.ExecSQL();
            } else {
                DeleteParam(s.key);
                if (&box == &CheckBox3) DeleteParam("limit_min2");
            }
            Form_Main->WriteLog("Настройки", on ? s.on : s.off);
        });
        return;
    }
}

// Checks the text in three steps, then replaces the stored minimum. With a comma as decimal
// separator, "2,5" passes the character test, is read as 2.5 and goes to FLOAT_PARAM. Each refusal
// returns before ModalResult is set, so the dialog stays open.
void TForm_Monitor::BitBtn1Click(ui::Object&) {
    if (!DataReady) return;
    const bool minimum = CheckBox3.Checked();
    double value = 0.0;
    if (minimum) {
        const std::string t = Edit1.Text();
        const auto refuse = [&](const char* text) {
            Inform(text);
            if (Showing()) ActiveControl(&Edit1);
        };
        if (t.empty()) return refuse("В поле минимального лимита должно быть целое положительное число !");
        const char sep = text::locale().decimal_separator;
        // Turns away signs, spaces and exponents before the conversion sees them, so "-5" stops at
        // its first character.
        for (char c : t)
            if (!((c >= '0' && c <= '9') || c == sep))
                return refuse("В поле минимального лимита должно быть положительное число !");
        // Digits and separators only, yet not a number ("1,2,3" or ","): refused the same way.
        if (!text::try_str_to_float(t, value))
            return refuse("В поле минимального лимита должно быть положительное число !");
    }
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // Deleting first keeps a single limit_min2 row however often OK is pressed; with the box
        // off, the delete is all that happens.
        DeleteParam("limit_min2");
        if (minimum) {
            db::Query& w = WriteStatement({"INSERT INTO MY_PARAM (NAME_PARAM, FLOAT_PARAM) VALUES (:NP, :FP)"});
            w.ParamByName("NP").AsString("limit_min2");
            w.ParamByName("FP").AsFloat(value);
            w.ExecSQL();
        }
        Form_Main->WriteLog("Настройки", minimum ? "Минимальный лимит = " + Edit1.Text() : "Можно вводить любые лимиты");
    });
    ModalResult(ui::mrOk);
}
