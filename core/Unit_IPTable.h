#pragma once
// The allowed database servers "Защита от имитаций": the "iptable" rows of
// MY_PARAM, one address a row. In network mode the program works only with
// a server whose address is in the list; an empty list allows every server.

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_IPTable : public ui::Form {
public:
    TForm_IPTable();

    ui::Label Label1{this, "Label1"};
    ui::DataGrid JvDBGrid1{this, "JvDBGrid1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    // The list, in the data module's read transaction.
    db::Query QIPTable;
    ui::QuerySource DSIPTable{QIPTable};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormClose(ui::Object& Sender, ui::CloseAction& Action);
    void BitBtn1Click(ui::Object& Sender);
    void BitBtn2Click(ui::Object& Sender);

private:
    void OpenList();
};

extern TForm_IPTable* Form_IPTable;
