/*
 * Runs a dialog over the pages of a TParamPages object: the list chooses which page is visible,
 * while OK and the defaults button act on the pages together. The constructor lays out the form,
 * adds the pages, which may enlarge it, then fills the list and selects the first page.
 */
#include "scanner_driver/fmuParams.h"

#include "platform/ui/layout.h"
#include "scanner_driver/fmuLog.h"

namespace lomvex {

TfmParams::TfmParams(IScaner54& control) : ui::Form("fmParams"), pages_(std::make_unique<TParamPages>(control)) {
    Caption("Дополнительные параметры");
    btnDefault.Caption("По умолчанию");
    btnOK.Caption("OK");
    btnOK.Default(true);
    btnCancel.Caption("Отмена");
    btnCancel.Cancel(true);
    btnCancel.ModalResult(ui::mrCancel);
    pnlData.BevelOuter(ui::BevelCut::None);
    // The layout must exist before AddPage, because Place compares each page with the size of the
    // data panel.
    Layout();
    ListBox.OnClick = ui::method(this, &TfmParams::ListBoxClick);
    btnOK.OnClick = ui::method(this, &TfmParams::btnOKClick);
    btnDefault.OnClick = ui::method(this, &TfmParams::btnDefaultClick);
    AddPage<TfmLog>();
    FillList();
    SelectPage(0);
}

void TfmParams::Layout() {
    namespace L = ui::layout;
    BorderStyle(ui::BorderStyle::Sizeable);
    const int w = width_, h = height_, listW = 120;
    SetBounds(Left(), Top(), w, h);
    const int top = L::ButtonsBottomRight(*this, {&btnOK, &btnCancel});
    btnDefault.SetBounds(L::Margin, top, 140, L::ButtonHeight);
    ListBox.SetBounds(L::Margin, L::Margin, listW, top - 2 * L::Margin);
    pnlData.SetBounds(L::Margin + listW + L::Gap, L::Margin, w - 2 * L::Margin - listW - L::Gap, top - 2 * L::Margin);
}

void TfmParams::Place(TParamPage& page) {
    page.Visible(false);
    // A page wider or higher than the data area widens the dialog.
    const int dw = page.Width() - pnlData.ClientWidth(), dh = page.Height() - pnlData.ClientHeight();
    if (dw > 0 || dh > 0) {
        // The dialog only grows: a page 30 wider and 10 lower than the panel gives 30 and -10,
        // which adds 30 to the width and nothing to the height.
        width_ += std::max(dw, 0);
        height_ += std::max(dh, 0);
        Layout();
    }
}

void TfmParams::FillList() {
    ListBox.Items().Clear();
    for (int i = 0; i < pages_->Count(); ++i) ListBox.Items().Add(pages_->Page(i).PageCaption);
}

void TfmParams::SelectPage(int index) {
    // Without this check, choosing the visible page again would hide it, as the old page is hidden
    // after the new one is shown.
    if (index == pages_->Shown()) return;
    if (index < 0 || index >= pages_->Count()) return;
    TParamPage& page = pages_->Page(index);
    page.Align(ui::Align::Client);
    page.Visible(true);
    ListBox.ItemIndex(index);
    if (pages_->Shown() >= 0) pages_->Page(pages_->Shown()).Visible(false);
    pages_->Shown(index);
}

void TfmParams::ListBoxClick(ui::Object&) {
    SelectPage(ListBox.ItemIndex());
    TParamPages::StorePageIndex(ListBox.ItemIndex());
}

void TfmParams::btnOKClick(ui::Object&) {
    // If applying raises, the modal result is not set and the dialog stays open.
    pages_->ApplyAll();
    ModalResult(ui::mrOk);
}

void TfmParams::btnDefaultClick(ui::Object&) { pages_->DefaultsAll(); }

}  // namespace lomvex
