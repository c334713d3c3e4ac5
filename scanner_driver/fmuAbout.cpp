/*
 * Builds the about box in code and shows it modally. The constructor sets captions, colours and
 * positions, FormShow styles the title when the form appears, and ShowAboutBox creates the box,
 * places it, fills in its text and waits until it is closed.
 */
#include "scanner_driver/fmuAbout.h"

#include "platform/ui/layout.h"
#include "scanner_driver/untAxCtrl.h"

namespace lomvex {

TfmAbout::TfmAbout() : ui::Form("fmAbout") {
    Caption("О драйвере");
    btnOK.Caption("OK");
    // OK is both the default and the cancel button, so Enter and Esc close the box alike.
    btnOK.Default(true);
    btnOK.Cancel(true);
    btnOK.ModalResult(ui::mrOk);
    lbVersion.Color(ui::clWhite);
    NameLabel.AutoSize(false);
    bvlInfo.BevelOuter(ui::BevelCut::Lowered);
    pnlLogo.BevelOuter(ui::BevelCut::Lowered);
    pnlLogo.Color(ui::clWhite);
    imgLogo.Picture() = LogoBitmap();
    OnShow = ui::method(this, &TfmAbout::FormShow);
    Layout();
}

void TfmAbout::Layout() {
    namespace L = ui::layout;
    BorderStyle(ui::BorderStyle::Dialog);
    BorderIcons(ui::biSystemMenu);
    // 335 by 232 inside; the logo's white column on the left, 5..81.
    SetBounds(0, 0, 335, 232);
    pnlLogo.SetBounds(5, 7, 76, 183);
    // The image is a child of pnlLogo, so the panel's origin is subtracted: 10, 15 on the form
    // becomes 5, 8 in the panel.
    imgLogo.SetBounds(10 - 5, 15 - 7, 64, 64);
    NameLabel.SetBounds(88, 4, 335 - 88 - L::Margin, 22);
    bvlInfo.SetBounds(88, 26, 335 - 88, 3);
    lbVersion.SetBounds(88, 36, 335 - 88 - L::Margin, 150);
    btnOK.SetBounds(335 - L::Margin - 90, 232 - 8 - 28, 90, 28);
}

void TfmAbout::FormShow(ui::Object&) {
    NameLabel.Font().Color(ui::clNavy);
    NameLabel.Font().Style(NameLabel.Font().Style() | ui::fsBold);
    // Sized from the form's font, not the label's own, so showing the form again does not enlarge
    // the title further.
    NameLabel.Font().Size(Font().Size() + 4);
}

void ShowAboutBox(ui::Form* owner, const std::string& title, const std::vector<std::string>& lines) {
    RequireApplication();
    auto box = ui::Application::create<TfmAbout>();
    if (owner) box->CenterOver(*owner);
    else {
        ui::Application& app = ui::Application::instance();
        box->SetBounds((app.ScreenWidth() - box->Width()) / 2, (app.ScreenHeight() - box->Height()) / 2,
                       box->Width(), box->Height());
    }
    // The text has to be in place before ShowModal, which returns only after the box closes.
    box->NameLabel.Caption(title);
    for (const std::string& l : lines) box->lbVersion.Items().Add(l);
    box->ShowModal();
}

}  // namespace lomvex
