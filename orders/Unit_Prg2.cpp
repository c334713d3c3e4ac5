#include "orders/Unit_Prg2.h"

TForm_Prg2* Form_Prg2 = nullptr;

TForm_Prg2::TForm_Prg2() : ui::Form("Form_Prg2") {
    Caption("Панель быстрого выбора");
    BorderStyle(ui::BorderStyle::None);
    AutoSize(true);
    Panel999.SetBounds(0, 0, 392, 72);
    Panel999.Alignment(ui::Alignment::LeftJustify);
    Panel999.Font().Name("Arial");
    Panel999.Font().Height(-53);
    Panel999.Font().Style(ui::fsBold);
    L_NZakaz.SetBounds(324, 0, 63, 16);
    L_NZakaz.Alignment(ui::Alignment::RightJustify);
    L_NZakaz.Font().Name("Arial");
    L_NZakaz.Font().Height(-13);
    L_NZakaz.Font().Style(ui::fsBold);
    JvDBGrid1.SetBounds(392, 0, 393, 72);
    JvDBGrid1.Color(ui::clBtnFace);
    TabSheet1.Caption("Раздел № 1");
    TabSheet2.Caption("Раздел №2");
    TabSheet3.Caption("Раздел №3");
    TabSheet4.Caption("Раздел №4");
    TabSheet5.Caption("Раздел №5");
    TabSheet6.Caption("Раздел №6");
    TabSheet7.Caption("Раздел №7");
    TabSheet8.Caption("Раздел №8");
    TabSheet9.Caption("Раздел №9");
    Btn_Setup.Caption("Настройка кнопок");
    Btn_Setup.Hint("Настройка");
    Btn_Name.Caption("Настр.разделов");
    Btn_Name.Hint("Названия разделов");
    Btn_Name.Enabled(false);
    Btn_Font.Hint("Шрифт");
    Btn_Open.Caption("Новый");
    Btn_Open.Hint("Открыть новый заказ или удалить активный заказ");
    Btn_Upd.Caption("Изм.");
    Btn_Upd.Hint("Изменить заказ в рвсширеной панели заказа");
    Btn_Close.Caption("Чек");
    Btn_Close.Hint("Закрыть заказ");
    Btn_Time.Hint("Время подачи");
    Btn_Percent.Caption("%");
    Btn_Percent.Hint("Наценки");
    Btn_Percent.Font().Name("Arial");
    Btn_Percent.Font().Height(-16);
    Btn_Percent.Font().Style(ui::fsBold);
    Btn_Section.Hint("Секции");
    Btn_Exit.Hint("Выход");
    Btn_Exit.ModalResult(ui::mrCancel);
    Btn_Exit.Cancel(true);
    QZS.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD_ZAKAZ = :KZ ORDER BY KOD"};
    PageControl1.SetBounds(0, 71, 787, 444);
    PageControl1.Font().Name("Arial");
    PageControl1.Font().Height(-19);
    tabs_ = {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4, &TabSheet5, &TabSheet6, &TabSheet7, &TabSheet8, &TabSheet9};
    cells_.reserve(CellCount);
    for (int n = 1; n <= CellCount; ++n) {
        const std::string num = std::to_string(n);
        ui::Panel& p = tabs_[(n - 1) / 24]->make<ui::Panel>("Panel" + num);
        p.SetBounds(195 * ((n - 1) % 4), 68 * (((n - 1) % 24) / 4), 193, 67);
        ui::Image& image = p.make<ui::Image>("Image" + num);
        image.SetBounds(2, 6, 55, 55);
        image.Stretch(true);
        ui::Memo& memo = p.make<ui::Memo>("Memo" + num);
        memo.SetBounds(61, 2, 128, 42);
        memo.ReadOnly(true);
        memo.Color(ui::clBtnFace);
        memo.Font().Height(-13);
        ui::Edit& edit = p.make<ui::Edit>("Edit" + num);
        edit.SetBounds(61, 44, 72, 21);
        edit.ReadOnly(true);
        edit.Color(ui::clBtnFace);
        ui::Button& counter = p.make<ui::Button>("Button" + num);
        counter.SetBounds(136, 44, 55, 21);
        counter.Visible(false);
        cells_.push_back({&p, &image, &memo, &edit, &counter});
    }
    Btn_Setup.SetBounds(0, 516, 104, 45);
    Btn_Name.SetBounds(105, 516, 104, 45);
    Btn_Font.SetBounds(212, 516, 57, 45);
    Btn_Open.SetBounds(270, 516, 86, 45);
    Btn_Upd.SetBounds(356, 516, 86, 45);
    Btn_Close.SetBounds(443, 516, 86, 45);
    Btn_Time.SetBounds(529, 516, 64, 45);
    Btn_Percent.SetBounds(593, 516, 64, 45);
    Btn_Section.SetBounds(658, 516, 64, 45);
    Btn_Exit.SetBounds(723, 516, 64, 45);
}

ui::TabSheet& TForm_Prg2::Tab(int n) { return *tabs_.at(static_cast<std::size_t>(n - 1)); }

const TForm_Prg2::Cell& TForm_Prg2::CellAt(int n) const { return cells_.at(static_cast<std::size_t>(n - 1)); }
