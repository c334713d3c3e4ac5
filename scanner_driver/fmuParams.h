#pragma once
// The extra parameters dialog "Дополнительные параметры": the list of its
// pages on the left, the chosen page beside it, defaults, OK and cancel.

#include <memory>

#include "platform/ui/ui.h"
#include "scanner_driver/untParamPage.h"

namespace lomvex {

class TfmParams : public ui::Form {
public:
    explicit TfmParams(IScaner54& control);

    ui::ListBox ListBox{this, "ListBox"};
    ui::Panel pnlData{this, "pnlData"};
    ui::Button btnDefault{this, "btnDefault"};
    ui::Button btnOK{this, "btnOK"};
    ui::Button btnCancel{this, "btnCancel"};

    TParamPages& Pages() { return *pages_; }
    template <class P>
    P& AddPage() {
        auto page = std::make_unique<P>(&pnlData, *pages_);
        P& r = *page;
        Place(r);
        pages_->Add(std::move(page));
        return r;
    }
    void FillList();
    void SelectPage(int index);
    void LoadPages() { pages_->LoadAll(); }

    void ListBoxClick(ui::Object& Sender);
    void btnOKClick(ui::Object& Sender);
    void btnDefaultClick(ui::Object& Sender);

private:
    void Layout();
    void Place(TParamPage& page);
    std::unique_ptr<TParamPages> pages_;
    int width_ = 420, height_ = 200;
};

}  // namespace lomvex
