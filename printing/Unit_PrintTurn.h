#pragma once
// The print-job viewer ("Очередь печати документов"): the jobs waiting in
// ACTIONS_TURN with their order, waiter, kind and age, then the jobs print
// servers have taken and not finished (ACTIONS_TAKEN) with the server and
// the time it took them; one job or the whole queue deleted after a
// confirmation. A taken job is settled by a person as a queued one is
// deleted, with an audit line naming its order, unless its server is
// carrying it out at that moment (printing/PrintServer.h); clearing the
// queue leaves taken jobs alone. While it shows, the print server of this
// workstation takes no job; closing it in print mode 2 resumes both server
// timers.

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_PrintTurn : public ui::Form {
public:
    TForm_PrintTurn();
    ~TForm_PrintTurn() override;

    db::Query Q;
    ui::QuerySource DS{Q};

    ui::DataGrid Grid1{this, "Grid1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BitBtn3{this, "BitBtn3"};

    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    // "Удалить задание": the selected job.
    void BitBtn1Click(ui::Object& Sender);
    // "Очистить очередь": every job.
    void BitBtn2Click(ui::Object& Sender);
    void QCalcFields(db::Query& DataSet);

private:
    void Layout();
    void Reopen();
};

// The kind's name in the viewer's OPER column ("???" for an unknown kind).
const char* JobKindName(int kind);

extern TForm_PrintTurn* Form_PrintTurn;
