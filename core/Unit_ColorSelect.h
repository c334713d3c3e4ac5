#pragma once
// The selection colours of the shift order list "Настройка цвета выделения
// таблицы смены": a sample line whose background and font colour are the
// result; the caller reads them from Edit1 when the window closes with OK.

#include "platform/ui/ui.h"

class TForm_ColorSelect : public ui::Form {
public:
    TForm_ColorSelect();

    ui::Edit Edit1{this, "Edit1"};
    ui::Button Btn_Background{this, "Btn_Background"};
    ui::Button Btn_Font{this, "Btn_Font"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void Btn_BackgroundClick(ui::Object& Sender);
    void Btn_FontClick(ui::Object& Sender);
};

extern TForm_ColorSelect* Form_ColorSelect;
