#pragma once
// The limit editor: the remaining portions (MENU_STR.LIMIT) of each dish of the
// open shift's menu, set or removed by a shift chief or an allowed user.

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_Limit : public ui::Form {
public:
    TForm_Limit();
    ~TForm_Limit() override;

    ui::DataGrid Grid_Group{this, "Grid_Group"};
    ui::DataGrid Grid_Str{this, "Grid_Str"};
    ui::CheckBox CB_Context{this, "CB_Context"};
    ui::Edit E_Context{this, "E_Context"};
    ui::Button BtnPlus{this, "BtnPlus"};
    ui::Button BtnClear{this, "BtnClear"};
    ui::Button BtnExit{this, "BtnExit"};
    ui::Timer TimerOpenStr{this, "TimerOpenStr"};
    db::Query QGroup;
    db::Query QStr;
    ui::QuerySource DSGroup{QGroup};
    ui::QuerySource DSStr{QStr};

    // The dishes of the current group.
    void OpenDishes();
    // The quantity dialog's value becomes the current dish's limit.
    void SaveLimit();

    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void TimerOpenStrTimer(ui::Object& Sender);
    void CB_ContextClick(ui::Object& Sender);
    void E_ContextKeyUp(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void E_ContextKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void BtnPlusClick(ui::Object& Sender);
    void BtnClearClick(ui::Object& Sender);
    void QGroupBeforeScroll(db::Query& DataSet);
    void QGroupAfterScroll(db::Query& DataSet);

private:
    // Places the controls, once.
    void Layout();
    // Writes the limit of the current dish (NULL: unlimited) and commits.
    void WriteLimit(const db::Value& limit);
};

extern TForm_Limit* Form_Limit;
