#pragma once
// The deferred payments of personal accounts: every order closed to an
// account and not yet paid, filtered by dates and account, looked at, and
// settled in the open shift with its receipt.

#include <cstdint>

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_LSSmena : public ui::Form {
public:
    TForm_LSSmena();

    ui::DataGrid GridLS{this, "GridLS"};
    ui::Label L_Dop{this, "L_Dop"};
    ui::Memo M_Dop{this, "M_Dop"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};
    ui::BitBtn BtnClose{this, "BtnClose"};
    ui::BitBtn BtnExit{this, "BtnExit"};
    db::Query QOpenLS;
    ui::QuerySource DSOpenLS{QOpenLS};

    void FormCreate(ui::Object& Sender);
    void FormClose(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void QOpenLSAfterOpen(db::Query& DataSet);
    void BtnCloseClick(ui::Object& Sender);
    void GridLSDblClick(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
    void BitBtn2Click(ui::Object& Sender);

    // The main window's "Лиц.счета": every deferred order, or the message
    // that there is none.
    void ShowAllDeferred();
    // The list's statement: the filter dialog's dates and account when
    // `filtered`, its sort order always.
    void BuildList(bool filtered);

private:
    void Layout();
    void ShowDop();
    // Settles the order in the open shift; false with nothing changed when
    // the receipt fails or the order is no longer deferred.
    bool Settle(std::int64_t kod, const std::string& logText);
};

extern TForm_LSSmena* Form_LSSmena;
