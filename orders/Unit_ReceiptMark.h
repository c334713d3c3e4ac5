#pragma once
// The way out of an order's unfinished receipt (core/ReceiptMark.h) whose
// workstation does not come back: a shift chief or an administrator reads
// that register's journal and says whether the receipt went through. If it
// did, the order is closed (a deferred payment settled) without a new
// receipt; if not, the mark goes and the order is closed as usual. Each
// answer leaves an audit line naming the order and the workstation.
//
// Reached from the refusal of any path that meets the mark (when the user
// has the rights) and from the shift close, which names the orders that
// block it.

#include <cstdint>
#include <string>

#include "core/ReceiptMark.h"
#include "platform/ui/ui.h"

inline constexpr const char* kReceiptMarkCaption = "Незавершённый чек";

class TForm_ReceiptMark : public ui::Form {
public:
    TForm_ReceiptMark();

    ui::Label L_Head{this, "L_Head"};
    ui::Label L_Order{this, "L_Order"};
    ui::Label L_Ask{this, "L_Ask"};
    ui::BitBtn Btn_Done{this, "Btn_Done"};
    ui::BitBtn Btn_NotDone{this, "Btn_NotDone"};
    ui::BitBtn Btn_Cancel{this, "Btn_Cancel"};

    enum class Outcome {
        Cancelled,  // nothing changed
        Closed,     // the receipt went through: closed without a new one
        Released,   // it did not: the mark is gone, the order as it was
        Refused,    // no rights, no mark, or changed meanwhile: nothing changed
    };
    // Shows the decision for the order's unfinished receipt and carries it
    // out; what came of it.
    Outcome Settle(std::int64_t orderKod);
    // The window filled for the order's unfinished receipt, not shown; false
    // (the user told why) when the user may not decide or there is no mark.
    bool Load(std::int64_t orderKod);

    void FormCreate(ui::Object& Sender);
    // "Чек пробит": the order closed without a receipt, the mark removed.
    void Btn_DoneClick(ui::Object& Sender);
    // "Чек не пробит": the mark removed.
    void Btn_NotDoneClick(ui::Object& Sender);

private:
    void Layout();
    // The answer as one unit: the order's row locked, the mark still the one
    // shown, `closed` the order closed too, the audit line. False (nothing
    // written, the user told) when the order or its mark changed meanwhile.
    bool Decide(bool wentThrough);

    std::int64_t kod_ = 0;
    std::int64_t number_ = 0;
    int status_ = 0;
    core::receipt_mark::Mark mark_;
    Outcome outcome_ = Outcome::Cancelled;
};

extern TForm_ReceiptMark* Form_ReceiptMark;
