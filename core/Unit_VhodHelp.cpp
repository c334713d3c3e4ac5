/*
 * Draws the first-login instructions once, in the constructor, so that later the window only has
 * to be shown and hidden.
 */
#include "core/Unit_VhodHelp.h"

#include "platform/ui/layout.h"

TForm_VhodHelp* Form_VhodHelp = nullptr;

TForm_VhodHelp::TForm_VhodHelp() : ui::Form("Form_VhodHelp") {
    Caption("Сразу после установки паролей нет !!!");
    BorderStyle(ui::BorderStyle::ToolWindow);
    FormStyle(ui::FormStyle::StayOnTop);
    // The height is the 170-pixel picture plus the button panel, which needs the button height and
    // a margin above and below. FillRect paints the same 420 by 170 area.
    SetBounds(0, 0, 420, 170 + ui::layout::ButtonHeight + 2 * ui::layout::Margin);
    Panel1.BevelOuter(ui::BevelCut::None);
    Panel1.Height(ui::layout::ButtonHeight + 2 * ui::layout::Margin);
    Panel1.Align(ui::Align::Bottom);
    Image1.Align(ui::Align::Client);
    BtnClose.Caption("Закрыть");
    ui::layout::ButtonsBottomRight(Panel1, {&BtnClose});
    BtnClose.OnClick = [this](ui::Object&) { Hide(); };

    // The picture: the first login, step by step.
    ui::Canvas& c = Image1.Canvas();
    c.Brush().Color = 0xE1FFFF;
    c.Pen().Color = 0xE1FFFF;
    c.FillRect({0, 0, 420, 170});
    c.Font().Size(10);
    c.Font().Style(ui::fsBold);
    c.TextOut(12, 10, "Первый вход в программу:");
    c.Font().Style(0);
    int y = 38;
    for (const char* line : {"1. Выберите логин \"Администратор\".", "2. Поле пароля оставьте пустым.",
                             "3. Нажмите \"Ok\".",
                             "4. На листе \"Настройки\" задайте пароль администратора",
                             "    и заведите остальных сотрудников."}) {
        c.TextOut(12, y, line);
        // Starting at 38 with a step of 22, the fifth line begins at 126 and stays inside the
        // 170-pixel picture.
        y += 22;
    }
}
