// The settings sheet of the main window. Every control writes its MY_PARAM
// row the moment the user changes it; there is no save button. While the
// start-up loads the stored values into the same controls DataReady is off
// and the handlers write nothing.

#include <array>
#include <string>
#include <string_view>

#include "core/Globals.h"
#include "core/Amounts.h"
#include "core/SettingRows.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Names.h"
#include "core/Unit_Util.h"
#include "orders/Unit_ChangeName.h"
#include "orders/Unit_EditCena.h"
#include "orders/Unit_Monitor.h"
#include "orders/Unit_Nacenka.h"
#include "orders/Unit_NewZakaz.h"
#include "orders/Unit_ParamKassa.h"
#include "orders/Unit_Skidka.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Print.h"
#include "printing/Unit_VariantsPrint.h"
#include "scanner_link/Unit_ComOrKey.h"
#include "platform/text/format.h"

namespace {

using core::settings::Column;

// Two spellings of the audit area. The singular one goes with the copy count and the discount
// table rows, the plural one with the other logged settings, so swapping them would split a
// setting's log entries between two areas.
const char* const kSettingsArea = "Настройки";
const char* const kSettingArea = "Настройка";

// The value check boxes of the shared handler: key and the start of the
// audit line (followed by "Включен" or "ВЫключен").
struct ValueBox {
    // The control name is used twice: SetupSettingsSheet finds the box by it, and UpdateCheckParam
    // finds the row by the sender's name. The views point at string literals, so nothing has to
    // own the text.
    std::string_view control, key, description;
};
// The size is written out, so a new box needs the count raised too. Too many entries do not
// compile, while a count set too high leaves a blank entry whose empty name would be looked up
// during set-up.
constexpr std::array<ValueBox, 16> kValueBoxes = {{
    {"CB_SimplyZak", "SIMPLY_ZAK", "Параметр \"Заказ оформляется на активного сотрудника\" "},
    {"CB_OnlyMerov", "ONLY_MEROV",
     "Параметр \"Разрешить использовать для смены только те меню которые получены из \"Merovik\" "},
    {"CB_SmenaClose", "SMENA_CLOSE",
     "Параметр \"Разрешить простым сотрудникам закрывать старую и открывать новую смены\" "},
    {"CB_PrintPartner", "PRINT_PARTNER", "Параметр \"Печатать в заказах партнёров\" "},
    {"CB_Card", "USE_CARD", "Параметр \"Разрешить использование карточек для сотрудников\" "},
    {"CB_CardLS", "USE_CARD_LS", "Параметр \"Разрешить использование карточек для лицевых счетов\" "},
    {"CB_AllowNewLS", "ALLOW_NEW_LS", "Параметр \"Разрешить смене создавать новые лицевые счета\" "},
    {"CB_DelSmena2", "DELSMENA_2", "Параметр \"Разрешить удалять смены с непереданными итогами\" "},
    {"CB_EditSumm", "EDIT_SUMM", "Параметр \"Разрешить корректировку накопленной суммы\" "},
    {"CB_NameClient", "NAME_CLIENT", "Параметр \"Название клиента\" "},
    {"CB_NumberZakaz", "NUMBER_ZAKAZ", "Параметр \"№ заказа\" "},
    {"CB_Period", "PERIOD", "Параметр \"Накопления учитывать за период\" "},
    {"CB_LsOnlyCard", "LS_ONLY_CARD",
     "Параметр \"Заказ оформляется на лицевой счёт только с использованием магнитной или другой карточки\" "},
    {"CB_MyZakaz", "MY_ZAKAZ", "Параметр \"Разрешить коректировку чужого заказа\" "},
    {"CB_PrintDel", "print_del_str", "Параметр \"Печать на кухню об удалении отпечатаной строки\" "},
    {"CB_DelNS", "del_str_ns", "Параметр \"Удаление отпечатаных строк только нач. смены\" "},
}};

// The presence check boxes: key and the audit line for each state.
struct PresenceBox {
    // Here the audit lines are complete sentences, one for each state, and nothing is appended to
    // them as it is to the value boxes' descriptions.
    std::string_view control, key, ticked, cleared;
};
// Some keys are worded as prohibitions, so a ticked box can mean that something is forbidden:
// ticking CB_DoublePrint switches no_double_print on and logs that repeated printing is forbidden.
// Check the pair of texts before reading a key as a permission.
constexpr std::array<PresenceBox, 12> kPresenceBoxes = {{
    {"CB_Ogranichenie", "ogranichenie", "Ограничение доступа к программам для смены включено",
     "Ограничение доступа к программам для смены выключено"},
    {"CB_NoCopy", "no_copy_schot", "Печать заказа без запроса количества копий",
     "Печать заказа с запросом количества копий"},
    {"CB_DoublePrint", "no_double_print", "Запрещена повторная печать заказов", "Разрешена повторная печать заказов"},
    {"CB_FastFood", "fastfood", "Включен режим ФастФуд", "Выключен режим ФастФуд"},
    {"CB_FF2", "ff2", "Включен режим ФастФуд 2", "Выключен режим ФастФуд 2"},
    {"CB_PasswordOnly", "onlypassword", "Разрешено входить только по паролю", "Запрещено входить только по паролю"},
    {"CB_Itogi", "button-itogi", "Скрыть кнопку \"Итоги\" в окне смены", "Показать кнопку \"Итоги\" в окне смены"},
    // Both states log the same text.
    {"CB_Beep", "beep", "Сигнал при выборе блюда включен", "Сигнал при выборе блюда включен"},
    {"CB_DelStrZ", "DelStrZ", "Запретить смене удалять строки заказа", "Разрешить смене удалять строки заказа"},
    {"CB_DelZ", "DelZ", "Запретить смене удалять заказ", "Разрешить смене удалять заказ"},
    {"CB_ZakazNaLS", "ZakazNaLS", "Запретить смене заказ на лицевой счёт", "Разрешить смене заказ на лицевой счёт"},
    {"CB_ClearLS", "DelLsFroZakaz", "Разрешить нач.смены освобождать заказы от лицевого счёта",
     "Запретить нач.смены освобождать заказы от лицевого счёта"},
}};

// The reference returned points into the constant table and stays valid for the whole run. A name
// without an entry is a programming mistake, not user input, hence the exception.
const PresenceBox& PresenceOf(std::string_view control) {
    for (const PresenceBox& b : kPresenceBoxes)
        if (b.control == control) return b;
    throw std::logic_error("no presence setting for " + std::string(control));
}

// A value-row write: the sheet is disabled while it runs, whatever its outcome.
class SheetDisabled {
public:
    explicit SheetDisabled(ui::TabSheet& s) : sheet_(s) { sheet_.Enabled(false); }
    // Runs on an exception too, so a failed write cannot leave the sheet locked. It enables the
    // sheet without remembering the earlier state, so two of these must not be nested: the inner
    // one would unlock the sheet while the outer write still runs.
    ~SheetDisabled() { sheet_.Enabled(true); }
    // A copy would enable the sheet at its own end, before the first object is done.
    SheetDisabled(const SheetDisabled&) = delete;
    SheetDisabled& operator=(const SheetDisabled&) = delete;

private:
    ui::TabSheet& sheet_;
};

// The common path for settings kept as a value: lock the sheet, then let WriteSetting run the
// store. Area and text may be left out, as the ROD, language and currency name handlers do. The
// lambda refers to the arguments, so it has to run before this function returns.
void StoreValue(ui::TabSheet& sheet, std::string_view key, Column column, const core::setting_rows::Value& v,
                std::string_view area = {}, std::string_view text = {}) {
    SheetDisabled off(sheet);
    core::setting_rows::WriteSetting([&] { core::setting_rows::Store(key, column, v); }, area, text);
}

// Gives the fallback when the text does not parse as a 32-bit integer. The steppers pass 0, so an
// up press on a blank copies field gives 1.
int NumberIn(const ui::Edit& e, int fallback) {
    std::int32_t v = 0;
    return text::try_str_to_int32(e.Text(), v) ? v : fallback;
}

}  // namespace

// ------------------------------------------------------------------ set-up

void TForm_Main::SetupSettingsSheet() {
    // Every control name in the table must belong to a component of this form, since the pointer
    // found is dereferenced at once. If the component is not a check box, the cast throws
    // std::bad_cast during set-up instead of failing at the first click.
    for (const ValueBox& b : kValueBoxes)
        dynamic_cast<ui::CheckBox&>(*FindComponent(std::string(b.control))).OnClick =
            ui::method(this, &TForm_Main::UpdateCheckParam);
    // The presence boxes are wired one by one, because CB_FastFood and CB_Itogi also have to
    // change other controls after the write. A box added to the presence table therefore needs its
    // own handler and a line here.
    CB_Ogranichenie.OnClick = ui::method(this, &TForm_Main::CB_OgranichenieClick);
    CB_NoCopy.OnClick = ui::method(this, &TForm_Main::CB_NoCopyClick);
    CB_DoublePrint.OnClick = ui::method(this, &TForm_Main::CB_DoublePrintClick);
    CB_FastFood.OnClick = ui::method(this, &TForm_Main::CB_FastFoodClick);
    CB_FF2.OnClick = ui::method(this, &TForm_Main::CB_FF2Click);
    CB_PasswordOnly.OnClick = ui::method(this, &TForm_Main::CB_PasswordOnlyClick);
    CB_Itogi.OnClick = ui::method(this, &TForm_Main::CB_ItogiClick);
    CB_Beep.OnClick = ui::method(this, &TForm_Main::CB_BeepClick);
    CB_DelStrZ.OnClick = ui::method(this, &TForm_Main::CB_DelStrZClick);
    CB_DelZ.OnClick = ui::method(this, &TForm_Main::CB_DelZClick);
    CB_ZakazNaLS.OnClick = ui::method(this, &TForm_Main::CB_ZakazNaLSClick);
    CB_ClearLS.OnClick = ui::method(this, &TForm_Main::CB_ClearLSClick);
    SB_NumberCopy.OnUpClick = ui::method(this, &TForm_Main::SB_NumberCopyUpClick);
    SB_NumberCopy.OnDownClick = ui::method(this, &TForm_Main::SB_NumberCopyDownClick);
    RG_PrintClose.OnClick = ui::method(this, &TForm_Main::RG_PrintCloseClick);
    SB_Days.OnUpClick = ui::method(this, &TForm_Main::SB_DaysUpClick);
    SB_Days.OnDownClick = ui::method(this, &TForm_Main::SB_DaysDownClick);
    RadioGroupRod.OnClick = ui::method(this, &TForm_Main::RadioGroupRodClick);
    // The currency names go to MY_PARAM.STRING_PARAM.
    E_Rub.MaxLength(250);
    E_Kop.MaxLength(250);
    // Stored on leaving the field, so typing a name causes one write and not one for each
    // keystroke.
    E_Rub.OnExit = ui::method(this, &TForm_Main::E_RubExit);
    E_Kop.OnExit = ui::method(this, &TForm_Main::E_KopExit);
    RG_Language.OnClick = ui::method(this, &TForm_Main::RG_LanguageClick);
    CB_FontSize.OnClick = ui::method(this, &TForm_Main::CB_FontSizeClick);
    SB_FontSize.OnUpClick = ui::method(this, &TForm_Main::SB_FontSizeUpClick);
    SB_FontSize.OnDownClick = ui::method(this, &TForm_Main::SB_FontSizeDownClick);
    CB_RowHeight.OnClick = ui::method(this, &TForm_Main::CB_RowHeightClick);
    SB_RowHeight.OnUpClick = ui::method(this, &TForm_Main::SB_RowHeightUpClick);
    SB_RowHeight.OnDownClick = ui::method(this, &TForm_Main::SB_RowHeightDownClick);
    Btn_Names.OnClick = ui::method(this, &TForm_Main::Btn_NamesClick);
    Btn_NewPercent.OnClick = ui::method(this, &TForm_Main::Btn_NewPercentClick);
    Btn_DelPercent.OnClick = ui::method(this, &TForm_Main::Btn_DelPercentClick);
    BtnShab.OnClick = ui::method(this, &TForm_Main::BtnShabClick);
    BtnSetupScan.OnClick = ui::method(this, &TForm_Main::BtnSetupScanClick);
    Btn_Nacenka.OnClick = ui::method(this, &TForm_Main::Btn_NacenkaClick);
    Btn_Monitor.OnClick = ui::method(this, &TForm_Main::Btn_MonitorClick);
    Btn_EditCena.OnClick = ui::method(this, &TForm_Main::Btn_EditCenaClick);
    BitBtn8.OnClick = ui::method(this, &TForm_Main::BitBtn8Click);
    BtnSection.OnClick = ui::method(this, &TForm_Main::BtnSectionClick);
    LabelSection.OnClick = ui::method(this, &TForm_Main::BtnSectionClick);
}

// ------------------------------------------------------------------ value check boxes

void TForm_Main::UpdateCheckParam(ui::Object& Sender) {
    if (!DataReady) return;
    auto& box = dynamic_cast<ui::CheckBox&>(Sender);
    for (const ValueBox& b : kValueBoxes) {
        if (b.control != box.Name()) continue;
        const bool on = box.Checked();
        // An unticked box is stored as 0, whereas a presence box is switched off. Ticking CB_Card,
        // for example, stores 1 under USE_CARD and ends the audit line with "Включен"; clearing it
        // stores 0 and ends the line with "ВЫключен".
        StoreValue(Sheet_Setup, b.key, Column::Integer, std::int64_t{on ? 1 : 0}, kSettingsArea,
                   std::string(b.description) + (on ? "Включен" : "ВЫключен"));
        return;
    }
    // Reached only when this handler is wired to a box that has no entry in the table.
    throw std::logic_error("no value setting for " + box.Name());
}

// ------------------------------------------------------------------ presence check boxes

namespace {

// Finds the key and both texts by the box's own name, so the caller passes nothing but the box.
// Unlike StoreValue, it does not disable the sheet during the write.
void SwitchPresence(const ui::CheckBox& box) {
    const PresenceBox& b = PresenceOf(box.Name());
    const bool on = box.Checked();
    core::setting_rows::WriteSetting([&] { core::setting_rows::Switch(b.key, on); }, kSettingsArea, on ? b.ticked : b.cleared);
}

}  // namespace

void TForm_Main::CB_OgranichenieClick(ui::Object&) {
    if (DataReady) SwitchPresence(CB_Ogranichenie);
}
void TForm_Main::CB_NoCopyClick(ui::Object&) {
    if (DataReady) SwitchPresence(CB_NoCopy);
}
void TForm_Main::CB_DoublePrintClick(ui::Object&) {
    if (DataReady) SwitchPresence(CB_DoublePrint);
}
void TForm_Main::CB_FastFoodClick(ui::Object&) {
    // Leaving here also skips the change to CB_FF2, so while the stored values load this handler
    // does not decide whether that box is enabled.
    if (!DataReady) return;
    SwitchPresence(CB_FastFood);
    // The second mode keeps its own state and row.
    CB_FF2.Enabled(CB_FastFood.Checked());
}
void TForm_Main::CB_FF2Click(ui::Object&) {
    if (DataReady) SwitchPresence(CB_FF2);
}
void TForm_Main::CB_PasswordOnlyClick(ui::Object&) {
    if (DataReady) SwitchPresence(CB_PasswordOnly);
}
void TForm_Main::CB_ItogiClick(ui::Object&) {
    if (!DataReady) return;
    SwitchPresence(CB_Itogi);
    // The setting is inverted: a ticked box means the button is hidden. The new state takes effect
    // at once, after the write.
    const bool hide = CB_Itogi.Checked();
    Button_Itogi.Visible(!hide);
    Button_Itogi.Enabled(!hide);
}
void TForm_Main::CB_BeepClick(ui::Object&) {
    if (DataReady) SwitchPresence(CB_Beep);
}
void TForm_Main::CB_DelStrZClick(ui::Object&) {
    if (DataReady) SwitchPresence(CB_DelStrZ);
}
void TForm_Main::CB_DelZClick(ui::Object&) {
    if (DataReady) SwitchPresence(CB_DelZ);
}
void TForm_Main::CB_ZakazNaLSClick(ui::Object&) {
    if (DataReady) SwitchPresence(CB_ZakazNaLS);
}
void TForm_Main::CB_ClearLSClick(ui::Object&) {
    if (DataReady) SwitchPresence(CB_ClearLS);
}

// ------------------------------------------------------------------ value rows of their own controls

namespace {

// A press at the bound leaves the value and still stores and logs it.
void StepCopies(TForm_Main& m, int delta) {
    // Steps keep to 0 through 5: up from 4 gives 5, and another press stores 5 again. A number
    // above the range is not pulled back at once; from 9 an up press keeps 9 and a down press
    // gives 8.
    int n = NumberIn(m.E_NumberCopy, 0);
    if (delta > 0 && n < 5) ++n;
    if (delta < 0 && n > 0) --n;
    m.E_NumberCopy.Text(std::to_string(n));
    StoreValue(m.Sheet_Setup, "NUMBER_COPY", Column::Integer, std::int64_t{n}, kSettingArea,
               "Количество экземпляров заказа при печати = " + std::to_string(n));
}

void StepDays(TForm_Main& m, int delta) {
    int n = NumberIn(m.E_Days, 0);
    if (delta > 0) ++n;
    // A down press stops at 1, so from 2 it gives 1 and from 1 it stores 1 again. Going up has no
    // limit of its own, unlike the copy count.
    if (delta < 0 && n > 1) --n;
    m.E_Days.Text(std::to_string(n));
    StoreValue(m.Sheet_Setup, "DAYS", Column::Integer, std::int64_t{n}, kSettingsArea,
               "Новое количество дней для учёта накопительной скидки = " + std::to_string(n));
}

}  // namespace

void TForm_Main::SB_NumberCopyUpClick(ui::Object&) {
    if (DataReady) StepCopies(*this, +1);
}
void TForm_Main::SB_NumberCopyDownClick(ui::Object&) {
    if (DataReady) StepCopies(*this, -1);
}
void TForm_Main::SB_DaysUpClick(ui::Object&) {
    if (DataReady) StepDays(*this, +1);
}
void TForm_Main::SB_DaysDownClick(ui::Object&) {
    if (DataReady) StepDays(*this, -1);
}

void TForm_Main::RG_PrintCloseClick(ui::Object&) {
    if (!DataReady) return;
    // The order must follow the radio group's items, because the item's index is both the stored
    // value and the index into these texts. Choosing the third item stores 2 and logs
    // "предварительный заказ".
    static constexpr const char* kModes[] = {"разрешить", "запретить", "предварительный заказ"};
    const int i = RG_PrintClose.ItemIndex();
    // Keeps the index inside kModes; a group with nothing selected usually reports -1, and then
    // nothing is stored.
    if (i < 0 || i > 2) return;
    StoreValue(Sheet_Setup, "PRINT_CLOSE_ZAKAZ", Column::Integer, std::int64_t{i}, kSettingsArea,
               std::string("Режим печати заказов - ") + kModes[i]);
}

void TForm_Main::RadioGroupRodClick(ui::Object&) {
    // The stored number is the item's position, so reordering the items would change what existing
    // rows mean. No audit text is passed.
    if (DataReady) StoreValue(Sheet_Setup, "ROD", Column::Integer, std::int64_t{RadioGroupRod.ItemIndex()});
}

// Like ROD, this stores the item's position without an audit text; the handler itself changes
// nothing on screen.
void TForm_Main::RG_LanguageClick(ui::Object&) {
    if (DataReady) StoreValue(Sheet_Setup, "my_language", Column::Integer, std::int64_t{RG_Language.ItemIndex()});
}

void TForm_Main::E_RubExit(ui::Object&) {
    if (!DataReady) return;
    StoreValue(Sheet_Setup, "NAME_RUB", Column::String, E_Rub.Text());
    // The focus moves only after the store, because StoreValue keeps the sheet disabled while it
    // writes and a control on a disabled sheet may refuse the focus. CanFocus covers the case
    // where the group still cannot take it.
    if (RadioGroupRod.CanFocus()) RadioGroupRod.SetFocus();
}

void TForm_Main::E_KopExit(ui::Object&) {
    if (!DataReady) return;
    // Works as E_RubExit does, under its own key. Leaving the field stores the text even when it
    // was not changed, as there is no comparison with the old value.
    StoreValue(Sheet_Setup, "NAME_KOP", Column::String, E_Kop.Text());
    if (RadioGroupRod.CanFocus()) RadioGroupRod.SetFocus();
}

// ------------------------------------------------------------------ own font size and row height

namespace {

// Ties together what differs between the font size and the row height, so that SwitchOwnSize and
// StepOwnSize serve both. It holds references to the form's controls and is built afresh for each
// click, so the normal value is the grid's current one.
struct OwnSize {
    const char* key;
    ui::CheckBox& box;
    ui::Edit& edit;
    ui::SpinButton& spin;
    int normal;                 // the staff grid's own value
    // The method of Form_Util that puts a size into effect; it gets the normal value when the own
    // size is switched on or off, and the stepped value afterwards.
    void (TForm_Util::*apply)(int);
};

// Switching on starts from the normal value, so the size applied is the staff grid's own until the
// first step. With a normal size of 10, ticking stores, shows and applies 10; clearing switches
// the key off, blanks the field and applies 10 again.
void SwitchOwnSize(const OwnSize& s) {
    if (s.box.Checked()) {
        core::setting_rows::WriteSetting([&] { core::setting_rows::Store(s.key, Column::Integer, std::int64_t{s.normal}); });
        s.edit.Text(std::to_string(s.normal));
        s.edit.Color(ui::clWindow);
        s.spin.Enabled(true);
    } else {
        core::setting_rows::WriteSetting([&] { core::setting_rows::Switch(s.key, false); });
        // The blank text matters beyond its look: StepOwnSize cannot parse it and so does nothing
        // while the own size is off.
        s.edit.Text("");
        s.edit.Color(ui::clBtnFace);
        s.spin.Enabled(false);
    }
    (Form_Util->*s.apply)(s.normal);
}

// Nothing at the bounds 3 and 100, nor while the own value is off.
void StepOwnSize(const OwnSize& s, int delta) {
    std::int32_t v = 0;
    if (!text::try_str_to_int32(s.edit.Text(), v)) return;
    // Only the direction that leads further out is refused. From 99 an up press gives 100 and the
    // next one does nothing, while a value already above 100 can still be stepped down.
    if ((delta < 0 && v <= 3) || (delta > 0 && v >= 100)) return;
    v += delta;
    s.edit.Text(std::to_string(v));
    // Each accepted press is one write, without an audit text; at a bound the function has
    // returned already, so unlike the copy count nothing is stored again.
    core::setting_rows::WriteSetting([&] { core::setting_rows::Store(s.key, Column::Integer, std::int64_t{v}); });
    (Form_Util->*s.apply)(v);
}

// The members are filled by position, so this list has to follow the order of the fields in
// OwnSize. Both strings of settings rely on JvDBGrid1 for the normal value.
OwnSize FontSize(TForm_Main& m) {
    return {"fontsizesmena", m.CB_FontSize, m.E_FontSize, m.SB_FontSize, m.JvDBGrid1.Font().Size(),
            &TForm_Util::SetGridFontSize};
}

// Same arrangement for the row height; only the key, the controls, the grid property read and the
// method applied differ.
OwnSize RowHeight(TForm_Main& m) {
    return {"rowheight", m.CB_RowHeight, m.E_RowHeight, m.SB_RowHeight, m.JvDBGrid1.RowHeight(),
            &TForm_Util::SetNewZakazHeight};
}

}  // namespace

void TForm_Main::CB_FontSizeClick(ui::Object&) {
    if (DataReady) SwitchOwnSize(FontSize(*this));
}
void TForm_Main::SB_FontSizeUpClick(ui::Object&) {
    if (DataReady) StepOwnSize(FontSize(*this), +1);
}
void TForm_Main::SB_FontSizeDownClick(ui::Object&) {
    if (DataReady) StepOwnSize(FontSize(*this), -1);
}
void TForm_Main::CB_RowHeightClick(ui::Object&) {
    if (DataReady) SwitchOwnSize(RowHeight(*this));
}
void TForm_Main::SB_RowHeightUpClick(ui::Object&) {
    if (DataReady) StepOwnSize(RowHeight(*this), +1);
}
void TForm_Main::SB_RowHeightDownClick(ui::Object&) {
    if (DataReady) StepOwnSize(RowHeight(*this), -1);
}

// ------------------------------------------------------------------ table names and cumulative discounts

void TForm_Main::Btn_NamesClick(ui::Object&) {
    // The user edits this memo directly, and it outlives the dialog's closing. That is why both
    // outcomes need work: OK has to store its text, and Cancel has to put the stored text back.
    ui::Memo& memo = Form_Names->Memo_Names;
    if (Form_Names->ShowModal() == ui::mrOk) {
        const std::string text = memo.Text();
        // CB_NameClient uses the same NAME_CLIENT key, but for the Integer column. The list of
        // names goes to the Memo column, so the two settings share a key and must each keep to
        // their own column.
        core::setting_rows::WriteSetting([&] { core::setting_rows::Store("NAME_CLIENT", Column::Memo, text); }, kSettingsArea,
                                   "Изменена таблица наименований столов");
        // The new names are offered at once, without a restart.
        ui::ComboBox& names = Form_NewZakaz->CB_Names;
        ui::ComboBox& purposes = Form_ChangeName->ComboBox1;
        // Both lists are emptied before refilling, otherwise every OK would add the names a second
        // time. The memo's lines are copied in order, with blank or repeated lines taken as they
        // are.
        names.Items().Clear();
        purposes.Items().Clear();
        for (int i = 0; i < memo.Lines().Count(); ++i) {
            names.Items().Add(memo.Lines()[i]);
            purposes.Items().Add(memo.Lines()[i]);
        }
        return;
    }
    // Cancelled: the edits are dropped.
    db::Query& q = Form_Base->QRead1;
    q.Close();
    q.SQL = {"Select MEMO_PARAM FROM MY_PARAM WHERE NAME_PARAM = :N"};
    q.ParamByName("N").AsString("NAME_CLIENT");
    q.Open();
    // Without a stored row the memo becomes empty, and the field is not read from an empty result.
    memo.Text(q.IsEmpty() ? std::string() : q.FieldByName("MEMO_PARAM").AsString());
    q.Close();
}

void TForm_Main::Btn_NewPercentClick(ui::Object&) {
    TForm_Skidka& dialog = *Form_Skidka;
    // The dialog object is reused, so the entries of the previous use have to be cleared before it
    // is shown.
    dialog.Edit1.Text("");
    dialog.Edit2.Text("");
    if (dialog.ShowModal() != ui::mrOk) return;
    const std::string amount = core::TypedNumber(dialog.Edit1.Text()), percent = dialog.Edit2.Text();
    // Both numbers are converted before the write begins, so a conversion that throws leaves the
    // table untouched. The audit line uses the same amount text that was converted, not the raw
    // entry.
    const double summa = text::str_to_float(amount);
    const std::int64_t pct = text::str_to_int(percent);
    core::setting_rows::WriteSetting(
        [&] {
            db::Query& q = Form_Base->QWrite1;
            q.Close();
            // QWrite1 is shared with the deletion below, so each use closes it, attaches it to the
            // write transaction and sets its SQL anew.
            q.SetTransaction(Form_Base->TransactionWrite);
            q.SQL = {"INSERT INTO SKIDKA_NAKOPL (SUMMA, PERCENT) VALUES (:S, :P)"};
            q.ParamByName("S").AsFloat(summa);
            q.ParamByName("P").AsInt64(pct);
            q.ExecSQL();
        },
        kSettingArea, "Новая строка таблицы скидок. Сумма = " + amount + "  Скидка = " + percent);
    // The query does not pick up the inserted row by itself; it is closed and opened again after
    // the write, so that the list shows it.
    Form_Base->QSkidka.Close();
    Form_Base->QSkidka.Open();
}

void TForm_Main::Btn_DelPercentClick(ui::Object&) {
    db::Query& rows = Form_Base->QSkidka;
    // The deletion works on the list's current row, so a closed or empty list leaves nothing to
    // ask about.
    if (!rows.Active() || rows.IsEmpty()) return;
    if (ui::Application::instance().MessageBox("Вы действительно хотите удалить эту запись?", "Удаление записи",
                                               ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
        return;
    // Key and audit text are taken from the row while it still exists; after the deletion and the
    // reopening below, the cursor no longer stands on it.
    const std::int64_t kod = rows.FieldByName("KOD").AsInt64();
    const std::string text = "Удалена строка таблицы скидок. Сумма = " + rows.FieldByName("SUMMA").AsString() +
                             "  Скидка = " + rows.FieldByName("PERCENT").AsString();
    core::setting_rows::WriteSetting(
        [&] {
            db::Query& q = Form_Base->QWrite1;
            q.Close();
            q.SetTransaction(Form_Base->TransactionWrite);
            // The key was read as a 64-bit integer, so the text joined on here is just its digits.
            // Deleting by key removes the chosen row even if another has the same sum and
            // percentage.
            q.SQL = {"DELETE FROM SKIDKA_NAKOPL WHERE KOD = " + std::to_string(kod)};
            q.ExecSQL();
        },
        kSettingArea, text);
    rows.Close();
    rows.Open();
}

// ------------------------------------------------------------------ windows of other settings

void TForm_Main::BtnShabClick(ui::Object&) {
    // The template editor only for the variants that print through templates.
    if (Form_VariantsPrint->ShowModal() == ui::mrOk && Form_VariantsPrint->RadioGroup1.ItemIndex() != 1)
        Form_Print->ShowModal();
}

// The dialog's result is not used here, so cancelling and confirming look the same to this sheet.
void TForm_Main::BtnSetupScanClick(ui::Object&) { Form_ComOrKey->ShowModal(); }

void TForm_Main::Btn_NacenkaClick(ui::Object&) {
    // The window object is shared and keeps the state of its controls, so the visibility and
    // enabled states needed here are set before every showing.
    TForm_Nacenka& w = *Form_Nacenka;
    // The maintenance mode of the markup and sum-discount tables.
    w.CB_EnabledSkidSumm.Visible(true);
    w.TabSheet1.TabVisible(true);
    w.TabSheet2.TabVisible(true);
    for (ui::Control* c : {&w.Btn_Add, &w.Btn_Del, &w.BtnAddSkid, &w.BtnDelSkid}) c->Enabled(true);
    w.Btn_Cancel.Enabled(false);
    w.BtnCancelSkid.Enabled(false);
    w.ShowModal();
    w.Q.Close();
}

void TForm_Main::Btn_MonitorClick(ui::Object&) { Form_Monitor->ShowModal(); }
void TForm_Main::Btn_EditCenaClick(ui::Object&) { Form_EditCena->ShowModal(); }
void TForm_Main::BitBtn8Click(ui::Object&) { Form_ParamKassa->ShowModal(); }
void TForm_Main::BtnSectionClick(ui::Object&) {
    // Cancelled: the sections as stored again.
    if (Form_MyPrint->ShowModal() != ui::mrOk) Form_MyPrint->ReloadSections();
}
