#pragma once
// The kitchen-ticket dialog: which sections print, how the lines are sorted, and the
// automatic printing of tickets and labels when an order is closed.

#include <cstdint>

#include "platform/db/db.h"
#include "platform/ui/ui.h"

namespace printing::template_engine {
class Engine;
}

class TForm_Section : public ui::Form {
public:
    TForm_Section();

    ui::CheckBox CBS1_1{this, "CBS1_1"};
    ui::CheckBox CBS1_2{this, "CBS1_2"};
    ui::CheckBox CBS2_1{this, "CBS2_1"};
    ui::CheckBox CBS2_2{this, "CBS2_2"};
    ui::CheckBox CBS3_1{this, "CBS3_1"};
    ui::CheckBox CBS3_2{this, "CBS3_2"};
    ui::CheckBox CBS4_1{this, "CBS4_1"};
    ui::CheckBox CBS4_2{this, "CBS4_2"};
    ui::CheckBox CBS5_1{this, "CBS5_1"};
    ui::CheckBox CBS5_2{this, "CBS5_2"};
    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::CheckBox CB_AutoPrint{this, "CB_AutoPrint"};
    ui::CheckBox CB_Upper{this, "CB_Upper"};
    ui::CheckBox CB_AllPrintSection{this, "CB_AllPrintSection"};
    ui::RadioGroup RB_AllPrintSection{this, "RB_AllPrintSection"};
    ui::GroupBox GroupBox1{this, "GroupBox1"};
    ui::CheckBox CB_AutoPrintLabel{&GroupBox1, "CB_AutoPrintLabel"};
    ui::BitBtn BtnPrintLabel{&GroupBox1, "BtnPrintLabel"};
    ui::BitBtn BitBtn4{&GroupBox1, "BitBtn4"};
    ui::BitBtn BitBtn5{&GroupBox1, "BitBtn5"};
    ui::BitBtn BtnOk{this, "BtnOk"};
    ui::BitBtn BtnCancel{this, "BtnCancel"};

    // Section n's print box and all-lines box.
    ui::CheckBox& PrintBox(int n);
    ui::CheckBox& AllBox(int n);

    // Before the dialog shows: unavailable sections can be neither printed
    // nor chosen; every other section is ticked.
    void PrepareSections();
    // Prints the current order's tickets (QZakaz), or queues them for the
    // print server in the client and server print modes; then closes.
    void BtnOkClick(ui::Object& Sender);
    // The tickets without the dialog (the order close's automatic printing):
    // the sections prepared as before the dialog shows, then its OK, so that
    // the first close after a start prints as every other does.
    void PrintWithoutDialog();
    // The ticket of the lines that `lines`' statement selects (no ordering
    // yet) through the kitchen template, left open in `office` for the
    // caller, which prints it on the section's printer. Throws
    // printing::template_engine::Failure.
    void PrintSectionShablon(db::Query& lines, int scale, printing::template_engine::Engine& office, bool deleted);
    // The same on section `section`'s serial printer; false when it did not
    // print (the user has been told).
    bool PrintSectionCom(db::Query& lines, int section, bool deleted);

    // The notice of a deleted line that was sent: on its section's printer
    // through the routine of the section's mode.
    void PrintDeletionNotice(std::int64_t lineKod, int section);

    void CBS1_1Click(ui::Object& Sender);
    void RadioGroup1Click(ui::Object& Sender);
    void CB_AutoPrintClick(ui::Object& Sender);
    void CB_UpperClick(ui::Object& Sender);
    void CB_AllPrintSectionClick(ui::Object& Sender);
    void RB_AllPrintSectionClick(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    // Labels.
    void BtnPrintLabelClick(ui::Object& Sender);
    void CB_AutoPrintLabelClick(ui::Object& Sender);
    void BitBtn4Click(ui::Object& Sender);
    void BitBtn5Click(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_Section* Form_Section;
