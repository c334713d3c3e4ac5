#include "orders/Unit_Prg.h"

TForm_Prg* Form_Prg = nullptr;

TForm_Prg::TForm_Prg() : ui::Form("Form_Prg") {
    Caption("Панель быстрого выбора");
    BorderIcons(0);
    AutoSize(true);
    TabSheet1.Caption("Раздел № 1");
    TabSheet2.Caption("Раздел № 2");
    TabSheet3.Caption("Раздел № 3");
    TabSheet4.Caption("Раздел № 4");
    TabSheet5.Caption("Раздел № 5");
    TabSheet6.Caption("Раздел № 6");
    TabSheet7.Caption("Раздел № 7");
    TabSheet8.Caption("Раздел №8");
    TabSheet9.Caption("Раздел №9");
    Btn_Setup.Caption("Настройка кнопок");
    Btn_Name.Caption("Имена разделов");
    Btn_Name.Enabled(false);
    Btn_Kvo.Caption("Панель кол-во ВЫКЛ.");
    Btn_Clear.Caption("Очистить все панели");
    Btn_Clear.Enabled(false);
    Btn_Section.Caption("Секции");
    Btn_Exit.ModalResult(ui::mrCancel);
    Btn_Exit.Cancel(true);
    Btn_ScreenSaver.ModalResult(ui::mrCancel);
    Btn_ScreenSaver.Cancel(true);
    PageControl1.SetBounds(0, 0, 787, 451);
    tabs_ = {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4, &TabSheet5, &TabSheet6, &TabSheet7, &TabSheet8, &TabSheet9};
    static constexpr int rowTop[9] = {0, 47, 95, 143, 190, 238, 286, 333, 381};
    buttons_.reserve(ButtonCount);
    for (int n = 1; n <= ButtonCount; ++n) {
        ui::Panel& p = tabs_[(n - 1) / 45]->make<ui::Panel>("Panel" + std::to_string(n));
        p.SetBounds(156 * ((n - 1) % 5), rowTop[((n - 1) % 45) / 5], 155, 42);
        p.BevelWidth(2);
        p.Alignment(ui::Alignment::LeftJustify);
        p.Font().Style(ui::fsBold);
        buttons_.push_back(&p);
    }
    Btn_Setup.SetBounds(0, 453, 139, 42);
    Btn_Name.SetBounds(140, 453, 139, 42);
    Btn_Kvo.SetBounds(280, 453, 139, 42);
    Btn_Clear.SetBounds(420, 453, 139, 42);
    Btn_Section.SetBounds(560, 453, 139, 42);
    Btn_Exit.SetBounds(700, 453, 42, 42);
    Btn_ScreenSaver.SetBounds(744, 453, 42, 42);
}

ui::TabSheet& TForm_Prg::Tab(int n) { return *tabs_.at(static_cast<std::size_t>(n - 1)); }

ui::Panel& TForm_Prg::Button(int n) { return *buttons_.at(static_cast<std::size_t>(n - 1)); }
