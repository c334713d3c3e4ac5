#pragma once
// The operations forbidden to the Android waiter clients, one presence row each:
// a ticked box forbids its operation. The clients read the rows; this program
// only stores them.

#include "platform/ui/ui.h"

// BanOperation: the index of a ban in the window's table.
enum class BanOperation { New = 0, Del, Whose, Add, Close, Print, Section };

class TForm_BanOperations : public ui::Form {
public:
    TForm_BanOperations();

    ui::GroupBox GroupBox1{this, "GroupBox1"};
    ui::CheckBox CB_New{&GroupBox1, "CB_New"};
    ui::CheckBox CB_Del{&GroupBox1, "CB_Del"};
    ui::CheckBox CB_Whose{&GroupBox1, "CB_Whose"};
    ui::CheckBox CB_Add{&GroupBox1, "CB_Add"};
    ui::CheckBox CB_Close{&GroupBox1, "CB_Close"};
    ui::CheckBox CB_Print{&GroupBox1, "CB_Print"};
    ui::CheckBox CB_Section{&GroupBox1, "CB_Section"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};

    // Writes the presence row of one ban (committed at once, no audit line).
    void SetBanFlag(BanOperation op, bool banned);
    // The MY_PARAM key of a ban.
    static const char* BanKey(BanOperation op);

    void FormCreate(ui::Object& Sender);
    void CB_NewClick(ui::Object& Sender);
    void CB_DelClick(ui::Object& Sender);
    void CB_WhoseClick(ui::Object& Sender);
    void CB_AddClick(ui::Object& Sender);
    void CB_CloseClick(ui::Object& Sender);
    void CB_PrintClick(ui::Object& Sender);
    void CB_SectionClick(ui::Object& Sender);

private:
    void Changed(BanOperation op, const ui::CheckBox& box);
};

extern TForm_BanOperations* Form_BanOperations;
