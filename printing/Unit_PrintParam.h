#pragma once
// The page geometry and font of direct printing, and the one line writer
// every directly printed document uses.

#include <string>

#include "platform/ui/ui.h"

class TForm_PrintParam : public ui::Form {
public:
    TForm_PrintParam();

    ui::Label Label1{this, "Label1"};
    ui::Label Label2{this, "Label2"};
    ui::Label Label3{this, "Label3"};
    ui::Label Label4{this, "Label4"};
    ui::Label Label5{this, "Label5"};
    ui::Edit OWidth{this, "OWidth"};
    ui::Edit OHeight{this, "OHeight"};
    ui::Edit MWidth{this, "MWidth"};
    ui::Edit MHeight{this, "MHeight"};
    ui::Edit HStr{this, "HStr"};
    // The counters beside the read-only edits that show their values.
    ui::UpDown UD_OWidth{this, "UD_OWidth"};
    ui::UpDown UD_OHeight{this, "UD_OHeight"};
    ui::UpDown UD_MWidth{this, "UD_MWidth"};
    ui::UpDown UD_MHeight{this, "UD_MHeight"};
    ui::UpDown UD_HStr{this, "UD_HStr"};
    ui::CheckBox LineExist{this, "LineExist"};
    ui::FontDialog FontDialog1{this, "FontDialog1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // Margins 10, scales 100, line height 6, lines on, font size 6.
    void SetDefaults();
    // The counter of the edit to the value (within its range); its edit shows it.
    void SetCounter(ui::Edit& counter, int value);

    // Stores the page in MyPrtPar.txt (with the direct-printing variant).
    void FormHide(ui::Object& Sender);

    // One text on the current page of the program's printer: x in whole
    // millimetres from the left margin; `line` is the caller's line counter
    // (a page break sets it to 1, or 2 after the menu's table caption while
    // the menu window shows); `height` the largest character height in
    // millimetres; `underline` draws a rule under the line. The caller
    // begins and ends the document and advances the counter.
    void PrintLine(int x, int& line, int height, const std::string& text, bool underline);

    // The page geometry, each a whole number (a field that does not hold
    // one gives its initial value).
    int LeftMargin() const;   // mm
    int TopMargin() const;    // mm
    int WidthScale() const;   // percent
    int HeightScale() const;  // percent
    int LinePitch() const;    // mm

private:
    void Layout();
};

extern TForm_PrintParam* Form_PrintParam;
