#pragma once
// The table-name list "Таблица наименований": one table or guest name per
// line of Memo_Names. The caller fills the memo and takes it back only when
// the window closes with "Записать".

#include "platform/ui/ui.h"

class TForm_Names : public ui::Form {
public:
    TForm_Names();

    ui::Label L_Hint{this, "L_Hint"};  // what to write here and where it shows
    ui::Memo Memo_Names{this, "Memo_Names"};
    ui::Button Btn_Clear{this, "Btn_Clear"};
    ui::Button Btn_Save{this, "Btn_Save"};
    ui::Button Btn_Cancel{this, "Btn_Cancel"};

    void Btn_ClearClick(ui::Object& Sender);
};

extern TForm_Names* Form_Names;
