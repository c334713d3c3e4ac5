#pragma once
// The printers the system knows, one per line; OK or a double click takes
// the line that holds the caret. With none, the window says how to add one.

#include <string>

#include "platform/ui/ui.h"

class TForm_PrinterSelect : public ui::Form {
public:
    TForm_PrinterSelect();

    ui::Memo M_Printers{this, "M_Printers"};
    // In the list's place when the system has no printer: how to add one.
    ui::Label L_NoPrinters{this, "L_NoPrinters"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormShow(ui::Object& Sender);
    void M_PrintersDblClick(ui::Object& Sender);
    // The line that holds the caret.
    std::string Chosen() const;
    // The printer the caret starts on when the list shows (the first line
    // when it is not listed); the opener sets it.
    std::string Current;

private:
    void Layout();
};

extern TForm_PrinterSelect* Form_PrinterSelect;
