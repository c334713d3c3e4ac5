#include "printing/Unit_MyPrint.h"

TForm_MyPrint* Form_MyPrint = nullptr;

TForm_MyPrint::TForm_MyPrint() : ui::Form("Form_MyPrint") {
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
}

namespace {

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
