#pragma once
// Which accounting program the totals and menus are exchanged with; PrgName is the
// short name of another program ("PrgAccounting").

#include <string>

#include "platform/ui/ui.h"

class TForm_SetupObmen : public ui::Form {
public:
    TForm_SetupObmen();

    ui::RadioGroup RG1{this, "RG1"};
    ui::Label LB1{this, "LB1"};
    ui::Edit ED1{this, "ED1"};
    ui::BitBtn Btn_Ok{this, "Btn_Ok"};
    ui::BitBtn Btn_Cancel{this, "Btn_Cancel"};
    ui::BitBtn Btn1{this, "Btn1"};

    std::string PrgName;
    // RG1 when the window was shown.
    int ChoiceOnShow = 0;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void RG1Click(ui::Object& Sender);
    void Btn_OkClick(ui::Object& Sender);
    void Btn_CancelClick(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_SetupObmen* Form_SetupObmen;
