/*
 * Lets the user try a background and a font colour on a sample line. FormShow loads the current
 * colours from the globals, and the two buttons then recolour Edit1 alone. The globals are not
 * written here, so closing with OK changes nothing until the caller takes the colours over.
 */
#include "core/Unit_ColorSelect.h"

#include "core/Globals.h"
#include "core/Unit_Main.h"
#include "platform/ui/layout.h"

TForm_ColorSelect* Form_ColorSelect = nullptr;

TForm_ColorSelect::TForm_ColorSelect() : ui::Form("Form_ColorSelect") {
    Caption("Настройка цвета выделения таблицы смены");
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 500, 170);
    Edit1.SetBounds(12, 12, 470, 26);
    Edit1.ReadOnly(true);
    Edit1.Text("В чащах юга жил был цитрус? Да, но фальшивый экземпляр!");
    Btn_Background.SetBounds(12, 50, 230, 32);
    Btn_Background.Caption("Установить цвет фона");
    Btn_Font.SetBounds(252, 50, 230, 32);
    Btn_Font.Caption("Установить цвет шрифта");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    OnCreate = ui::method(this, &TForm_ColorSelect::FormCreate);
    OnShow = ui::method(this, &TForm_ColorSelect::FormShow);
    Btn_Background.OnClick = ui::method(this, &TForm_ColorSelect::Btn_BackgroundClick);
    Btn_Font.OnClick = ui::method(this, &TForm_ColorSelect::Btn_FontClick);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_ColorSelect::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_ColorSelect::FormShow(ui::Object&) {
    Edit1.Color(SelectionColor);
    // While the flag is off SelectionFontColor holds no choice, so the sample keeps the font
    // colour it has.
    if (SelectionFontColorSet) Edit1.Font().Color(SelectionFontColor);
}

void TForm_ColorSelect::Btn_BackgroundClick(ui::Object&) {
    // A cancelled dialog leaves the sample as it was. The dialog belongs to the main window, so
    // Form_Main must exist by now; Btn_FontClick shares the same dialog.
    if (Form_Main->MyColorDialog.Execute()) Edit1.Color(Form_Main->MyColorDialog.Color());
}

void TForm_ColorSelect::Btn_FontClick(ui::Object&) {
    if (Form_Main->MyColorDialog.Execute()) Edit1.Font().Color(Form_Main->MyColorDialog.Color());
}
