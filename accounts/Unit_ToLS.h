#pragma once
// Attaching the loaded order to a personal account: from the list, by text or by card.

#include <string>

#include "platform/ui/ui.h"

class TForm_ToLS : public ui::Form {
public:
    TForm_ToLS();

    ui::DataGrid GridLS{this, "GridLS"};
    ui::Edit Edit3{this, "Edit3"};
    ui::Button BtnNew{this, "BtnNew"};
    ui::BitBtn BtnOK{this, "BtnOK"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // The scrambled code of a scanned card, looked up by FindLSByScanCode.
    std::string ScanCode;

private:
    void Layout();
};

extern TForm_ToLS* Form_ToLS;
