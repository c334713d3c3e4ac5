#pragma once
// The log page "Лог" of the extra parameters dialog: the call log's switch
// and file.

#include "platform/ui/ui.h"
#include "scanner_driver/untParamPage.h"

namespace lomvex {

class TfmLog : public TParamPage {
public:
    TfmLog(ui::Control* parent, TParamPages& pages);

    ui::CheckBox chbLogEnabled{this, "chbLogEnabled"};
    ui::Label lblLogFileName{this, "lblLogFileName"};
    ui::Edit edtLogFileName{this, "edtLogFileName"};
    ui::Button btnLogFileName{this, "btnLogFileName"};
    ui::OpenDialog OpenDialog{this, "OpenDialog"};

    void Load() override;
    void Apply() override;
    void SetDefaults() override;
    void btnLogFileNameClick(ui::Object& Sender);

private:
    void Layout();
};

}  // namespace lomvex
