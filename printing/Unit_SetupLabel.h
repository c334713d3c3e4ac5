#pragma once
// The label folder and the count of labels per order line (Labels.txt), and
// a look at one label workbook.

#include <string>

#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"

class TForm_SetupLabel : public ui::Form {
public:
    TForm_SetupLabel();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::Button BtnCatalog{this, "BtnCatalog"};
    ui::Button Btn_Test{this, "Btn_Test"};
    ui::BitBtn BtnClose{this, "BtnClose"};
    ui::DirectoryDialog DirectoryDialog1{this, "DirectoryDialog1"};
    ui::OpenDialog OpenDialog1{this, "OpenDialog1"};

    // The folder of the label workbooks, ending in "/".
    std::string NameCatalog;

    // Creates Labels.txt with its defaults when missing and reads it.
    void FormCreate(ui::Object& Sender);
    void BtnCatalogClick(ui::Object& Sender);
    void RadioGroup1Click(ui::Object& Sender);
    void Btn_TestClick(ui::Object& Sender);

private:
    void Layout();
    void Save();
};

extern TForm_SetupLabel* Form_SetupLabel;
