/*
 * Edits a control's log file name and log switch on one page. Load copies both from the control
 * into the fields and Apply writes them back; choosing a file changes only the edit until Apply
 * runs.
 */
#include "scanner_driver/fmuLog.h"

#include "platform/ui/layout.h"

namespace lomvex {

TfmLog::TfmLog(ui::Control* parent, TParamPages& pages) : TParamPage(parent, "fmLog", pages) {
    PageCaption = "Лог";
    chbLogEnabled.Caption("Вести лог");
    lblLogFileName.Caption("Файл:");
    btnLogFileName.Caption("...");
    btnLogFileName.Hint("Выбрать файл лога");
    OpenDialog.Filter("Файлы лога (*.log)|*.log|Все файлы (*.*)|*.*");
    btnLogFileName.OnClick = ui::method(this, &TfmLog::btnLogFileNameClick);
    Layout();
}

void TfmLog::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 360, 120);
    chbLogEnabled.SetBounds(L::Margin, L::Margin, 200, L::FieldHeight);
    const int y = L::Margin + L::FieldHeight + L::Gap;
    lblLogFileName.AutoSize(false);
    // The edit takes what the label (40), the button (32), both margins and two gaps leave of the
    // page's 360.
    L::Cells({{&lblLogFileName, 40}, {&edtLogFileName, 360 - 2 * L::Margin - 40 - 32 - 2 * L::Gap},
              {&btnLogFileName, 32}},
             L::Margin, y, L::FieldHeight);
}

void TfmLog::Load() {
    edtLogFileName.Text(GetControl().Get_LogFileName());
    chbLogEnabled.Checked(GetControl().Get_LogEnabled());
}

void TfmLog::Apply() {
    GetControl().Set_LogFileName(edtLogFileName.Text());
    GetControl().Set_LogEnabled(chbLogEnabled.Checked());
}

void TfmLog::SetDefaults() {
    IScaner54& c = GetControl();
    // The defaults go into the control at once, without waiting for Apply; Load then shows what
    // the control holds.
    c.Set_LogEnabled(c.Get_DefLogEnabled());
    c.Set_LogFileName(c.Get_DefLogFileName());
    Load();
}

void TfmLog::btnLogFileNameClick(ui::Object&) {
    OpenDialog.FileName(edtLogFileName.Text());
    if (OpenDialog.Execute()) edtLogFileName.Text(OpenDialog.FileName());
}

}  // namespace lomvex
