/*
 * Sets up the fiscal register and the printers of five kitchen sections. The fiscal switch, the
 * markup box and the monitor boxes are stored as soon as they are clicked, while mode, printer and
 * scale stay in the controls until BtnOkClick checks them and replaces the stored section rows.
 * One handler serves all five sections: SectionOf turns the sender into a section number, and the
 * numbered accessors turn that back into controls. ReloadSections rebuilds the section rows from
 * MY_PARAM. DataReady must be false while code sets the switches, or their handlers would write
 * settings.
 */
#include "printing/Unit_MyPrint.h"

#include "core/FiscalRegister.h"

#include "core/Globals.h"
#include "core/SettingRows.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/format.h"
#include "printing/Unit_COMport.h"
#include "printing/Unit_PrinterSelect.h"

TForm_MyPrint* Form_MyPrint = nullptr;

// Starts with all sections on index 1, unavailable, and with the controls that depend on the mode
// disabled, the state RGS1Click gives for that index. Handlers are attached after the starting
// values, so setting those runs none of them.
TForm_MyPrint::TForm_MyPrint() : ui::Form("Form_MyPrint") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Настройка кассы и печати в секциях");
    RGS1.Caption("Печать на принтер секции №1");
    RGS1.Items() = {"Доступна", "Недоступна", "COM-порт"};
    RGS1.ItemIndex(1);
    BtnS1.Caption("Выбор");
    BtnS1.Enabled(false);
    ES1.Text("100");
    ES1.Color(ui::clBtnFace);
    SBS1.Enabled(false);
    CB_MS1.Caption("Монитор");
    CB_MS1.Enabled(false);
    RGS2.Caption("Печать на принтер секции №2");
    RGS2.Items() = {"Доступна", "Недоступна", "COM-порт"};
    RGS2.ItemIndex(1);
    BtnS2.Caption("Выбор");
    BtnS2.Enabled(false);
    ES2.Text("100");
    ES2.Color(ui::clBtnFace);
    SBS2.Enabled(false);
    CB_MS2.Caption("Монитор");
    CB_MS2.Enabled(false);
    RGS3.Caption("Печать на принтер секции №3");
    RGS3.Items() = {"Доступна", "Недоступна", "COM-порт"};
    RGS3.ItemIndex(1);
    BtnS3.Caption("Выбор");
    BtnS3.Enabled(false);
    ES3.Text("100");
    ES3.Color(ui::clBtnFace);
    SBS3.Enabled(false);
    CB_MS3.Caption("Монитор");
    CB_MS3.Enabled(false);
    RGS4.Caption("Печать на принтер секции №4");
    RGS4.Items() = {"Доступна", "Недоступна", "COM-порт"};
    RGS4.ItemIndex(1);
    BtnS4.Caption("Выбор");
    BtnS4.Enabled(false);
    ES4.Text("100");
    ES4.Color(ui::clBtnFace);
    SBS4.Enabled(false);
    CB_MS4.Caption("Монитор");
    CB_MS4.Enabled(false);
    RGS5.Caption("Печать на принтер секции №5");
    RGS5.Items() = {"Доступна", "Недоступна", "COM-порт"};
    RGS5.ItemIndex(1);
    BtnS5.Caption("Выбор");
    BtnS5.Enabled(false);
    ES5.Text("100");
    ES5.Color(ui::clBtnFace);
    SBS5.Enabled(false);
    CB_MS5.Caption("Монитор");
    CB_MS5.Enabled(false);
    RG_FR.Caption("Фискальный регистратор (кассовый аппарат)");
    RG_FR.Items() = {"Не используется", "Используется"};
    RG_FR.ItemIndex(0);
    BTN_FR.Caption("Настройка Ф.Р.");
    BTN_FR.Enabled(false);
    CB_Nacenka.Caption("Наценка в чек не вносится");
    BtnOk.Caption("OK");
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
    BtnCancel.Caption("Отмена");
    L_Printer.Caption("Принтер");
    L_Scale.Caption("Масштаб %");
    RG_FR.OnClick = ui::method(this, &TForm_MyPrint::RG_FRClick);
    BTN_FR.OnClick = ui::method(this, &TForm_MyPrint::BTN_FRClick);
    CB_Nacenka.OnClick = ui::method(this, &TForm_MyPrint::CB_NacenkaClick);
    OnShow = ui::method(this, &TForm_MyPrint::FormShow);
    for (int n = 1; n <= SectionCount; ++n) {
        RGS(n).OnClick = ui::method(this, &TForm_MyPrint::RGS1Click);
        BtnS(n).OnClick = ui::method(this, &TForm_MyPrint::BtnS1Click);
        SBS(n).OnUpClick = ui::method(this, &TForm_MyPrint::SBS1UpClick);
        SBS(n).OnDownClick = ui::method(this, &TForm_MyPrint::SBS1DownClick);
        CB_MS(n).OnClick = ui::method(this, &TForm_MyPrint::CB_MS1Click);
    }
    BtnOk.OnClick = ui::method(this, &TForm_MyPrint::BtnOkClick);
    Layout();
}

void TForm_MyPrint::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 766, 424);
    // One row per section: mode, printer, choose button, scale with its
    // spin, monitor box; the fields sit centred on the mode group.
    constexpr int modeW = 300, printerW = 200, chooseW = 70, scaleW = 44, spinW = 18, monitorW = 84;
    constexpr int rowH = 46, rowGap = 6;
    constexpr int printerX = L::Margin + modeW + L::Gap;
    // Repeats the widths of the printer and choose cells below, so a change to either moves the
    // scale heading, the spin and the monitor box along.
    constexpr int scaleX = printerX + printerW + L::Gap + chooseW + L::Gap;
    L::Cells({{&L_Printer, printerW}}, printerX, L::Margin, L::LabelHeight);
    L::Cells({{&L_Scale, scaleW + spinW + L::Gap}}, scaleX, L::Margin, L::LabelHeight);
    int y = L::Margin + L::LabelHeight + 2;
    for (int n = 1; n <= SectionCount; ++n) {
        RGS(n).Columns(3);
        L::Cells({{&RGS(n), modeW}}, L::Margin, y, rowH);
        const int fy = y + (rowH - L::FieldHeight) / 2 + 4;
        L::Cells({{&PS(n), printerW}, {&BtnS(n), chooseW}, {&ES(n), scaleW}}, printerX, fy, L::FieldHeight);
        L::Cells({{&SBS(n), spinW}}, scaleX + scaleW, fy, L::FieldHeight, 0);
        L::Cells({{&CB_MS(n), monitorW}}, scaleX + scaleW + spinW + L::Gap, fy, L::FieldHeight);
        y += rowH + rowGap;
    }
    // The cash desk: the fiscal register with its settings button and the
    // markup option.
    RG_FR.Columns(2);
    L::Cells({{&RG_FR, modeW + L::Gap + printerW}}, L::Margin, y + L::Gap, rowH);
    const int fy = y + L::Gap + (rowH - L::ButtonHeight) / 2 + 4;
    L::Cells({{&BTN_FR, 150}}, scaleX - chooseW - L::Gap, fy, L::ButtonHeight);
    L::Cells({{&CB_Nacenka, 240}}, L::Margin, y + L::Gap + rowH + L::Gap, L::FieldHeight);
    L::ButtonsBottomRight(*this, {&BtnOk, &BtnCancel});
}

// Works in an order that keeps screen, stored row and driver in step: the driver is created first,
// then the row is written, and FiscalDriver and the report buttons change after both have worked.
void TForm_MyPrint::RG_FRClick(ui::Object&) {
    if (!DataReady) return;
    const bool on = RG_FR.ItemIndex() > 0;
    ui::Application& app = ui::Application::instance();
    auto reports = [](bool enabled) {
        if (!Form_Main) return;
        Form_Main->Btn_X.Enabled(enabled);
        Form_Main->Btn_Z.Enabled(enabled);
    };
    automation::ObjectPtr driver;
    if (on) {
        driver = NewFiscalDriver();
        if (!driver) {
            app.MessageBox(kFiscalDriverMissingText, app.Title(), ui::MB_OK | ui::MB_ICONERROR);
            FiscalDriver = automation::Variant();
            reports(false);
            // Back to "not used": this handler runs again and removes the row.
            RG_FR.ItemIndex(0);
            return;
        }
    }
    try {
        core::setting_rows::WriteSetting([on] { core::setting_rows::Switch("fiskal", on); }, "Настройка",
                                   on ? "Система настроена на использование фискального регистратора"
                                      : "Система настроена на запрет использования фискального регистратора");
    } catch (const db::Error& e) {
        // Nothing was stored: the switch shows the stored state again, and
        // the driver stays as it was. Without a driver it stays off.
        DataReady = false;
        // DataReady is off round this line so that the new index does not start another write. A
        // failed switch-off with a live driver goes back to 1, a failed switch-on to 0.
        RG_FR.ItemIndex(!on && FiscalDriver.is_object() ? 1 : 0);
        DataReady = true;
        app.MessageBox(std::string("Настройка фискального регистратора не сохранена: ") + e.what(), app.Title(),
                       ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    FiscalDriver = on ? automation::Variant(driver) : automation::Variant();
    reports(on);
    FormShow(*this);
}

void TForm_MyPrint::BTN_FRClick(ui::Object&) {
    if (!FiscalDriver.is_object()) return;
    if (automation::ObjectPtr d = FiscalDriver.to_object()) {
        try {
            d->call("ShowProperties");
        } catch (const std::exception& e) {
            ui::ShowMessage(core::fiscal::DriverErrorText(*d) + ": " + e.what());
        }
    }
}

void TForm_MyPrint::CB_NacenkaClick(ui::Object&) {
    if (!DataReady) return;
    const bool on = CB_Nacenka.Checked();
    core::setting_rows::WriteSetting([on] { core::setting_rows::Switch("nac-fiskal", on); }, "Настройка",
                               on ? "Система настроена на запрет печати в чеке наценки"
                                  : "Система настроена на печать в чеке наценки");
}

void TForm_MyPrint::FormShow(ui::Object&) { BTN_FR.Enabled(RG_FR.ItemIndex() != 0); }

namespace {

// Picks the control of section n from a table in section order; n counts from 1, so 3 takes
// element 2, and 0 or 6 throws std::out_of_range instead of reading past the array. Callers name T
// because it cannot be deduced from a braced list.
template <class T>
T& section(std::array<T*, 5> controls, int n) {
    if (n < 1 || n > TForm_MyPrint::SectionCount) throw std::out_of_range("section " + std::to_string(n));
    return *controls[static_cast<std::size_t>(n - 1)];
}

}  // namespace

ui::RadioGroup& TForm_MyPrint::RGS(int n) { return section<ui::RadioGroup>({&RGS1, &RGS2, &RGS3, &RGS4, &RGS5}, n); }
ui::Panel& TForm_MyPrint::PS(int n) { return section<ui::Panel>({&PS1, &PS2, &PS3, &PS4, &PS5}, n); }
ui::Button& TForm_MyPrint::BtnS(int n) { return section<ui::Button>({&BtnS1, &BtnS2, &BtnS3, &BtnS4, &BtnS5}, n); }
ui::Edit& TForm_MyPrint::ES(int n) { return section<ui::Edit>({&ES1, &ES2, &ES3, &ES4, &ES5}, n); }
ui::SpinButton& TForm_MyPrint::SBS(int n) { return section<ui::SpinButton>({&SBS1, &SBS2, &SBS3, &SBS4, &SBS5}, n); }
ui::CheckBox& TForm_MyPrint::CB_MS(int n) {
    return section<ui::CheckBox>({&CB_MS1, &CB_MS2, &CB_MS3, &CB_MS4, &CB_MS5}, n);
}

namespace {

// BtnOkClick stores this caption like a printer name, and being non-empty it also passes the check
// for a chosen printer.
const char* const kMonitorOnly = "Заказ только на мониторе";

}  // namespace

// Compares addresses, not names, so a control belongs to a section when one of the six accessors
// returns it. Another control, such as BtnOk, gives 0, and the click handlers take that as nothing
// to do. The const_cast is there because the accessors are not const; nothing is changed through
// it.
int TForm_MyPrint::SectionOf(const ui::Object& control) const {
    for (int n = 1; n <= SectionCount; ++n) {
        TForm_MyPrint& self = const_cast<TForm_MyPrint&>(*this);
        for (const ui::Object* c : std::initializer_list<const ui::Object*>{&self.RGS(n), &self.BtnS(n), &self.SBS(n),
                                                                             &self.CB_MS(n), &self.ES(n), &self.PS(n)})
            if (c == &control) return n;
    }
    return 0;
}

// Mode 0 opens the choose button, scale and monitor box, mode 2 leaves the button for the port
// settings, and mode 1 closes all of them.
void TForm_MyPrint::RGS1Click(ui::Object& sender) {
    const int n = SectionOf(sender);
    if (n == 0) return;
    const int mode = RGS(n).ItemIndex();
    // A printer picked for the earlier mode does not fit the new one, so the caption is emptied;
    // in mode 0 the user has to choose again or tick the monitor box before OK is accepted.
    PS(n).Caption("");
    BtnS(n).Enabled(mode != 1);
    ES(n).Color(mode == 0 ? ui::clWindow : ui::clBtnFace);
    SBS(n).Enabled(mode == 0);
    CB_MS(n).Enabled(mode == 0);
    // The slot keeps its settings while another mode is selected, so returning to the serial
    // printer brings its text back.
    if (mode == 2) PS(n).Caption(ComPrinterSpec(Slot(n)));
}

void TForm_MyPrint::BtnS1Click(ui::Object& sender) {
    const int n = SectionOf(sender);
    if (n == 0) return;
    if (RGS(n).ItemIndex() == 2) {
        Form_COMport->Tag(n);
        Form_COMport->ShowModal();
        return;
    }
    if (RGS(n).ItemIndex() != 0) return;
    TForm_PrinterSelect& list = *Form_PrinterSelect;
    if (list.ShowModal() == ui::mrOk) PS(n).Caption(list.Chosen());
}

// Text that is not a number is left alone. 999999 can still become 1000000, and there the steps
// end.
void TForm_MyPrint::SBS1UpClick(ui::Object& sender) {
    const int n = SectionOf(sender);
    if (n == 0) return;
    std::int32_t v = 0;
    if (text::try_str_to_int32(ES(n).Text(), v) && v < 1000000) ES(n).Text(std::to_string(v + 1));
}

// 6 goes to 5 and stops there, the same lowest scale that BtnOkClick accepts.
void TForm_MyPrint::SBS1DownClick(ui::Object& sender) {
    const int n = SectionOf(sender);
    if (n == 0) return;
    std::int32_t v = 0;
    if (text::try_str_to_int32(ES(n).Text(), v) && v > 5) ES(n).Text(std::to_string(v - 1));
}

// Ticking puts the monitor text in place of the printer and locks the choose button; unticking
// empties the caption, so a printer must be chosen again.
void TForm_MyPrint::CB_MS1Click(ui::Object& sender) {
    const int n = SectionOf(sender);
    if (n == 0) return;
    const bool on = CB_MS(n).Checked();
    PS(n).Caption(on ? kMonitorOnly : "");
    BtnS(n).Enabled(!on);
    // While settings are being loaded the controls still follow the box, but nothing is written
    // back.
    if (!DataReady) return;
    const std::string key = "CB_MS" + std::to_string(n);
    core::setting_rows::WriteSetting([&] { core::setting_rows::Switch(key, on); }, "Настройка",
                               (on ? "Печать на монитор в секции №" : "Отмена печати на монитор в секции №") +
                                   std::to_string(n));
}

// All sections are checked before anything is written, so a section in mode 0 without a printer
// keeps the dialog open and the stored rows untouched.
void TForm_MyPrint::BtnOkClick(ui::Object&) {
    for (int n = 1; n <= SectionCount; ++n)
        if (RGS(n).ItemIndex() == 0 && PS(n).Caption().empty()) {
            ui::ShowMessage("В секции № " + std::to_string(n) + " разрешена печать, однако принтер не выбран !");
            return;
        }
    std::int32_t scales[SectionCount] = {};
    for (int n = 1; n <= SectionCount; ++n) {
        // A scale that does not read or is below 5 is stored as 100: "abc" and 3 both become 100,
        // 5 stays.
        if (!text::try_str_to_int32(ES(n).Text(), scales[n - 1]) || scales[n - 1] < 5) scales[n - 1] = 100;
    }
    core::setting_rows::WriteSetting([&] {
        // Old rows are removed first, since a section switched to unavailable gets no new row and
        // its absence is how that mode is stored.
        db::Query& d = core::setting_rows::Statement({"DELETE FROM MY_PARAM WHERE NAME_PARAM = :P1 OR NAME_PARAM = :P2 OR "
                                                "NAME_PARAM = :P3 OR NAME_PARAM = :P4 OR NAME_PARAM = :P5"});
        for (int n = 1; n <= SectionCount; ++n) d.ParamByName("P" + std::to_string(n)).AsString("SECTION_" + std::to_string(n));
        d.ExecSQL();
        for (int n = 1; n <= SectionCount; ++n) {
            if (RGS(n).ItemIndex() == 1) continue;
            db::Query& i = core::setting_rows::Statement({"INSERT INTO MY_PARAM (NAME_PARAM, INTEGER_PARAM, STRING_PARAM) VALUES(:N, :I, :S)"});
            i.ParamByName("N").AsString("SECTION_" + std::to_string(n));
            i.ParamByName("I").AsInteger(scales[n - 1]);
            // The mode itself is not stored: ReloadSections tells 2 from 0 by whether this text is
            // a serial printer's.
            i.ParamByName("S").AsString(PS(n).Caption());
            i.ExecSQL();
        }
    });
    ModalResult(ui::mrOk);
}

// Starts from all sections unavailable, because a section in that mode has no row, and then opens
// those that have one.
void TForm_MyPrint::ReloadSections() {
    for (int n = 1; n <= SectionCount; ++n) {
        RGS(n).ItemIndex(1);
        // Called directly so that caption and buttons are reset even when the index was 1 already.
        RGS1Click(RGS(n));
    }
    db::Query& q = Form_Base->QRead1;
    if (q.Active()) q.Close();
    q.SQL = {"Select * FROM MY_PARAM"};
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string name = q.FieldByName("NAME_PARAM").AsString();
        // MY_PARAM holds other settings too. "SECTION_" is 8 characters, so with one digit the
        // name has 9 and name[8] is the number: "SECTION_3" gives 3. The length is tested first,
        // which makes that index valid.
        if (name.size() != 9 || !name.starts_with("SECTION_") || name[8] < '1' || name[8] > '5') continue;
        const int n = name[8] - '0';
        const std::string text = q.FieldByName("STRING_PARAM").AsString();
        // A serial section prints on its slot: the slot goes back to the
        // stored printer too, not to what the cancelled dialog chose.
        if (IsComPrinterSpec(text)) {
            // Read into a local slot, so a text that fails halfway does not leave the real one
            // half changed.
            ComPrinterSlot stored;
            try {
                ReadComPrinterSpec(text, stored);
                Slot(n) = stored;
            } catch (const ComPrinterSpecError&) {
                // A text that does not read leaves the slot as start-up left it.
            }
        }
        // The index goes first: a change of it can run RGS1Click, which empties the caption that
        // is set below.
        RGS(n).ItemIndex(IsComPrinterSpec(text) ? 2 : 0);
        ES(n).Text(std::to_string(q.FieldByName("INTEGER_PARAM").AsInt64()));
        PS(n).Caption(text);
        ES(n).Color(ui::clWindow);
        BtnS(n).Enabled(true);
    }
    q.Close();
}
