#pragma once
// The tab names of whichever dish panel is in use: the fast-food panel while the
// main window's "ФастФуд 2" box is ticked, else the quick-selection panel.

#include <array>

#include "platform/ui/ui.h"

class TForm_Zakladki : public ui::Form {
public:
    TForm_Zakladki();

    ui::Label Label1{this, "Label1"};
    ui::Edit Edit1{this, "Edit1"};
    ui::Label Label2{this, "Label2"};
    ui::Edit Edit2{this, "Edit2"};
    ui::Label Label3{this, "Label3"};
    ui::Edit Edit3{this, "Edit3"};
    ui::Label Label4{this, "Label4"};
    ui::Edit Edit4{this, "Edit4"};
    ui::Label Label5{this, "Label5"};
    ui::Edit Edit5{this, "Edit5"};
    ui::Label Label6{this, "Label6"};
    ui::Edit Edit6{this, "Edit6"};
    ui::Label Label7{this, "Label7"};
    ui::Edit Edit7{this, "Edit7"};
    ui::Label Label8{this, "Label8"};
    ui::Edit Edit8{this, "Edit8"};
    ui::Label Label9{this, "Label9"};
    ui::Edit Edit9{this, "Edit9"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // Edit k (1 .. 9).
    ui::Edit& EditAt(int k);

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);

private:
    std::array<ui::Edit*, 9> edits_;
};

extern TForm_Zakladki* Form_Zakladki;
