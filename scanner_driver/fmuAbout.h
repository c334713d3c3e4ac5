#pragma once
// The about box "О драйвере": the title, a bevel under it, the version lines
// on white and OK, with the driver's logo on its left.

#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace lomvex {

class TfmAbout : public ui::Form {
public:
    TfmAbout();

    // The logo on its white column.
    ui::Panel pnlLogo{this, "pnlLogo"};
    ui::Image imgLogo{&pnlLogo, "imgLogo"};
    ui::Label NameLabel{this, "NameLabel"};
    ui::Panel bvlInfo{this, "bvlInfo"};
    ui::ListBox lbVersion{this, "lbVersion"};
    ui::Button btnOK{this, "btnOK"};

    void FormShow(ui::Object& Sender);

private:
    void Layout();
};

// Shows the box modally over `owner` (may be null) with a title and lines.
void ShowAboutBox(ui::Form* owner, const std::string& title, const std::vector<std::string>& lines);

}  // namespace lomvex
