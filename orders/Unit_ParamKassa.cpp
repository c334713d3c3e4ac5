/*
 * Shows two switches for the cash-desk program and stores each one as soon as its box is clicked.
 * Both handlers go through SwitchFlag, which writes the setting along with an audit text. OK has
 * no handler here and saves nothing itself.
 */
#include "orders/Unit_ParamKassa.h"

#include "core/Globals.h"
#include "core/SettingRows.h"
#include "core/Unit_Main.h"

TForm_ParamKassa* Form_ParamKassa = nullptr;

TForm_ParamKassa::TForm_ParamKassa() : ui::Form("Form_ParamKassa") {
    Caption("Дополнительные параметры для кассовой программы");
    CB_KassaSumma.Caption("Чек суммой");
    CB_Talon.Caption("Разрешить талоны на питание");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    Layout();
    CB_KassaSumma.OnClick = ui::method(this, &TForm_ParamKassa::CB_KassaSummaClick);
    CB_Talon.OnClick = ui::method(this, &TForm_ParamKassa::CB_TalonClick);
    OnCreate = ui::method(this, &TForm_ParamKassa::FormCreate);
}

void TForm_ParamKassa::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 360, 130);
    L::Column({&CB_KassaSumma, &CB_Talon}, 16, 12, 328, L::FieldHeight);
    L::ButtonsBottomRight(*this, {&BitBtn1});
}

void TForm_ParamKassa::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

namespace {

// While DataReady is false a click writes nothing, so boxes can be filled from stored settings
// without being logged as changes. The key names the stored setting, and on selects which of the
// two audit texts goes with it.
void SwitchFlag(const char* key, bool on, const char* textOn, const char* textOff) {
    if (!DataReady) return;
    core::setting_rows::WriteSetting([&] { core::setting_rows::Switch(key, on); }, "Настройки", on ? textOn : textOff);
}

}  // namespace

void TForm_ParamKassa::CB_KassaSummaClick(ui::Object&) {
    SwitchFlag("KassaSumma", CB_KassaSumma.Checked(), "Разрешить смене закрывать заказ набраной вручную суммой",
               "Запретить смене закрывать заказ набраной вручную суммой");
}

void TForm_ParamKassa::CB_TalonClick(ui::Object&) {
    SwitchFlag("KassaTalon", CB_Talon.Checked(), "Разрешить применять талоны питания",
               "Запретить применять талоны питания");
}
