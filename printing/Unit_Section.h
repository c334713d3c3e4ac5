#pragma once
// The kitchen-ticket dialog: which sections print, how the lines are sorted, and the
// automatic printing of tickets and labels when an order is closed.

#include <cstdint>

#include "platform/db/db.h"
#include "platform/ui/ui.h"

#include "printing/KitchenTickets.h"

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
    // The order's tickets by the dialog's boxes: queued for the print server
    // in its modes, else printed here and the lines that went marked sent.
    // `owed`: the order's owed sending (core/KitchenDue.h) is settled in the
    // same unit. False when the job could not be queued (the user told).
    // With `failures` the tickets that did not print are added there, not
    // shown one box each.
    bool SendTickets(std::int64_t orderKod, const printing::kitchen::Header& header, bool owed,
                     std::vector<std::string>* failures = nullptr);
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

namespace printing::kitchen {

// Every path that finishes an order (its close, «Чек пробит» in the
// unfinished-receipt window, a deferred payment's settlement) sends the
// order's unsent lines to the kitchen when automatic printing at close is
// on, through these two: OweAtClose in its unit before the commit, so the
// commit records the sending as owed (core/KitchenDue.h), and SendAtClose
// after it.
void OweAtClose(db::Query& q, std::int64_t orderKod);
void SendAtClose(std::int64_t orderKod);
// An owed order taken (unless another running program is sending it) and
// its unsent lines sent as the automatic printing sends them; false when
// this program did not take it.
bool SendOwed(std::int64_t orderKod, std::vector<std::string>* failures = nullptr);
// At start: every order some program left owed. Where tickets do not print,
// one box names the orders that wait and why.
void SendLeftOwed();

}  // namespace printing::kitchen
