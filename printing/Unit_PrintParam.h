#pragma once
// The page geometry and font of direct printing, and the one line writer
// every directly printed document uses.

#include <string>
#include <vector>

#include "platform/ui/ui.h"

class TForm_PrintParam : public ui::Form {
public:
    TForm_PrintParam();

    ui::Label Label1{this, "Label1"};
    ui::Label Label2{this, "Label2"};
    ui::Label Label3{this, "Label3"};
    ui::Label Label4{this, "Label4"};
    ui::Label Label5{this, "Label5"};
    // Column heads: the left counters measure across the page, the right ones down it.
    ui::Label Label6{this, "Label6"};
    ui::Label Label7{this, "Label7"};
    // The counters, each with the read-only edit that shows its value.
    ui::UpDown OWidth{this, "OWidth"};
    ui::UpDown OHeight{this, "OHeight"};
    ui::UpDown MWidth{this, "MWidth"};
    ui::UpDown MHeight{this, "MHeight"};
    ui::UpDown HStr{this, "HStr"};
    ui::Edit E_OWidth{this, "E_OWidth"};
    ui::Edit E_OHeight{this, "E_OHeight"};
    ui::Edit E_MWidth{this, "E_MWidth"};
    ui::Edit E_MHeight{this, "E_MHeight"};
    ui::Edit E_HStr{this, "E_HStr"};
    ui::CheckBox LineExist{this, "LineExist"};
    ui::FontDialog FontDialog1{this, "FontDialog1"};
    ui::BitBtn Btn_Font{this, "Btn_Font"};
    ui::Label L_Font{this, "L_Font"};
    ui::BitBtn Btn_Printer{this, "Btn_Printer"};
    ui::Label L_Printer{this, "L_Printer"};
    ui::BitBtn Btn_DesignZak{this, "Btn_DesignZak"};
    ui::BitBtn Btn_DesignMenu{this, "Btn_DesignMenu"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    // Margins 10, scales 100, line height 6, lines on, font size 6.
    void SetDefaults();

    void FormShow(ui::Object& Sender);
    // Stores the page in MyPrtPar.txt (with the direct-printing variant).
    void FormHide(ui::Object& Sender);
    // The font of printed text: name, size and style.
    void Btn_FontClick(ui::Object& Sender);
    // The printer direct printing draws on, among those the system lists.
    void Btn_PrinterClick(ui::Object& Sender);
    // The fixed texts of the bill and of the printed menu.
    void Btn_DesignZakClick(ui::Object& Sender);
    void Btn_DesignMenuClick(ui::Object& Sender);

    // One text on the current page of the program's printer: x in whole
    // millimetres from the left margin; `line` is the caller's line counter
    // (a page break sets it to 1, or 2 after the menu's table caption while
    // the menu window shows); `height` the largest character height in
    // millimetres; `underline` draws a rule under the line. The caller
    // begins and ends the document and advances the counter. With `room`
    // (millimetres) the text keeps a space's width inside it: a text wider
    // than that is drawn smaller, so that it never runs into the next
    // column or past the page's rule.
    void PrintLine(int x, int& line, int height, const std::string& text, bool underline, int room = 0);
    // A table caption typed as one line, its headings apart by runs of two
    // or more spaces: the spaces of a proportional font are narrower than
    // the column steps, so each heading is put at its own column when the
    // caption has one heading a column; any other caption goes as typed at
    // the left margin. The rule, if any, is drawn once.
    void PrintCaption(const std::vector<int>& columns, int& line, int height, const std::string& caption,
                      bool underline);
    // The columns of the printed menu's table: name, yield and price.
    std::vector<int> MenuColumns() const;

    // The page geometry, the counters' values.
    int LeftMargin() const { return OWidth.Position(); }   // mm
    int TopMargin() const { return OHeight.Position(); }   // mm
    int WidthScale() const { return MWidth.Position(); }   // percent
    int HeightScale() const { return MHeight.Position(); } // percent
    int LinePitch() const { return HStr.Position(); }      // mm

private:
    void Layout();
    void ShowFont();
    void ShowPrinter();
};

extern TForm_PrintParam* Form_PrintParam;
