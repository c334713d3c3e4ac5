/*
 * Lets the user pick a bitmap and keeps it in Image1. BitBtn1 opens the file dialog and shows the
 * chosen picture, while OK and Cancel work through their button kinds alone.
 */
#include "orders/Unit_Image.h"

#include "core/Unit_Main.h"

TForm_Image* Form_Image = nullptr;

TForm_Image::TForm_Image() : ui::Form("Form_Image") {
    Caption("Выбор пиктограммы для кнопки");
    Image1.Stretch(true);
    BitBtn1.Caption("Загрузить пиктограмму");
    BitBtn2.Caption("OK");
    BitBtn2.Kind(ui::BitBtnKind::OK);
    BitBtn3.Caption("Отмена");
    BitBtn3.Kind(ui::BitBtnKind::Cancel);
    OpenPictureDialog1.Filter("Bitmaps (*.bmp)|*.bmp");
    Layout();
    OnCreate = ui::method(this, &TForm_Image::FormCreate);
    BitBtn1.OnClick = ui::method(this, &TForm_Image::BitBtn1Click);
}

void TForm_Image::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 266, 348);
    Image1.SetBounds(L::Margin, L::Margin, 250, 250);
    BitBtn1.SetBounds(L::Margin, 262, 250, 33);
    L::ButtonsBottomRight(*this, {&BitBtn2, &BitBtn3}, 121, 33);
}

void TForm_Image::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_Image::BitBtn1Click(ui::Object&) {
    if (!OpenPictureDialog1.Execute()) return;
    // The file is read into a local picture first, and Image1 is assigned to only after the load
    // has succeeded, so a failed read leaves it untouched.
    ui::Picture p;
    // A file that is no readable picture is refused and the present one stays.
    try {
        p.LoadFromFile(OpenPictureDialog1.FileName());
    } catch (const std::exception& e) {
        ui::ShowMessage(e);
        return;
    }
    Image1.Picture().Assign(p);
}
