#pragma once
// The shift report dialog: the shift totals, the sales by waiter and the
// per-dish statistics, for the shift selected in the totals window or for
// every shift opened in a period, printed directly or through the office
// program by the workstation's report variant.

#include <cstdint>
#include <string>
#include <vector>

#include "core/schema/indices.h"
#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_ItogiPrint : public ui::Form {
public:
    TForm_ItogiPrint();

    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::RadioGroup RadioGroup2{this, "RadioGroup2"};
    ui::CheckBox CB_LS{this, "CB_LS"};
    ui::Label Label1{this, "Label1"};
    ui::DateTimePicker Start_Date{this, "Start_Date"};
    ui::DateTimePicker End_Date{this, "End_Date"};
    ui::BitBtn BtnOK{this, "BtnOK"};
    ui::BitBtn BtnCancel{this, "BtnCancel"};
    // Clicked by the report runners to close the dialog with OK.
    ui::BitBtn BitBtn3{this, "BitBtn3"};
    // The account list of the account choice.
    db::Query Q;
    ui::QuerySource DS{Q};

    void FormCreate(ui::Object& Sender);
    void RadioGroup1Click(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void BtnOKClick(ui::Object& Sender);

    // How the reports choose their orders; public for the waiter report's
    // and the dish statistics' own statements.
    bool PeriodMode() const { return RadioGroup1.ItemIndex() == 1; }
    std::int64_t SelectedShift() const;
    // "WHERE ..." of the selected shift or of the period, with `extra`
    // conditions, and the binding of its parameters.
    std::string SelectionLine(const std::string& extra) const;
    // The plan of a statement over the selection's shifts joined to the
    // orders closed in them (then `joined`): the shifts by key or opening
    // date, their orders by the closing shift, so that a report reads what it
    // reports on, whatever the statistics say (accounts::reports::Plan).
    std::string SelectionPlan(const std::vector<core::schema::PlanRead>& joined = {}) const;
    void BindSelection(db::Query& q) const;

private:
    void Layout();
    bool DatesOk();
    void RunOfficeReport();
    void RunDirectReport();
    bool ShiftTotalsTemplate();
    bool ShiftTotalsDirect();
    bool WaiterTotalsSheet();
    bool WaiterTotalsDirect();
    std::string ShiftTotalsTitle() const;
    std::string WaiterTitle() const;

    // The account the shift totals are narrowed to, 0 for none.
    std::int64_t account_ = 0;
};

extern TForm_ItogiPrint* Form_ItogiPrint;
