#include "orders/Unit_Image.h"

#include "core/Unit_Main.h"

TForm_Image* Form_Image = nullptr;

TForm_Image::TForm_Image() : ui::Form("Form_Image") {
    Caption("Выбор пиктограммы для кнопки");
    Image1.SetBounds(0, 0, 250, 250);
    Image1.Stretch(true);
    BitBtn1.Caption("Загрузить пиктограмму");
    BitBtn1.SetBounds(0, 252, 250, 33);
    BitBtn2.Kind(ui::BitBtnKind::OK);
    BitBtn2.SetBounds(0, 287, 124, 33);
    BitBtn3.Kind(ui::BitBtnKind::Cancel);
    BitBtn3.SetBounds(126, 287, 124, 33);
    OpenPictureDialog1.Filter("Bitmaps (*.bmp)|*.bmp");
    OnCreate = ui::method(this, &TForm_Image::FormCreate);
    BitBtn1.OnClick = ui::method(this, &TForm_Image::BitBtn1Click);
}

void TForm_Image::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_Image::BitBtn1Click(ui::Object&) {
    if (!OpenPictureDialog1.Execute()) return;
    ui::Picture p;
    // A file that is no readable picture is refused and the present one stays.
    try {
        p.LoadFromFile(OpenPictureDialog1.FileName());
    } catch (const std::exception& e) {
        ui::ShowMessage(e.what());
        return;
    }
    Image1.Picture().Assign(p);
}
