#pragma once
// The account statistics: what the guests with personal accounts consumed
// over a period, for the account current on the accounts sheet or for all
// accounts, directly on the printer or through template list 4; and the
// grouped reports by account, partner or information text.

#include <string>

#include "platform/db/db.h"
#include "platform/ui/ui.h"

class TForm_PrintLS : public ui::Form {
public:
    TForm_PrintLS();

    ui::DateTimePicker Start_Date{this, "Start_Date"};
    ui::DateTimePicker End_Date{this, "End_Date"};
    ui::RadioGroup RadioGroup2{this, "RadioGroup2"};
    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::Label Label1{this, "Label1"};
    ui::BitBtn BtnOK{this, "BtnOK"};
    ui::BitBtn BtnCancel{this, "BtnCancel"};

    void FormCreate(ui::Object& Sender);
    void BtnOKClick(ui::Object& Sender);

    bool ReportOneAccountTemplate();
    bool ReportAllAccountsTemplate();
    bool ReportOneAccountDirect();
    bool ReportAllAccountsDirect();
    bool ReportByAccountPartner();
    bool ReportByPartnerAccount();
    bool ReportByInfoAccount();

    // The first WHERE line of every report's statement, by RadioGroup2, and
    // the binding of its dates.
    std::string PeriodLine() const;
    void BindPeriod(db::Query& q) const;

private:
    void Layout();
    std::string Dates() const;
    bool ByAccount(bool info);
};

extern TForm_PrintLS* Form_PrintLS;
