/*
 * Edits the two settings kept in Labels.txt, the label folder and the count mode, and opens one
 * label workbook for a look. FormCreate loads both values into NameCatalog and RadioGroup1, which
 * then serve as the working copy; a change to either goes through Save, which writes the pair
 * together. The test button changes no setting: it starts in NameCatalog and opens the chosen file
 * in OpenOffice or Excel, depending on the choice in Form_VariantsPrint, so that form must already
 * exist.
 */
#include "printing/Unit_SetupLabel.h"

#include "core/Unit_Main.h"

#include "core/Globals.h"
#include "core/Unit_Util.h"
#include "platform/automation/classes.h"
#include "printing/Labels.h"
#include "printing/LeaveButton.h"
#include "printing/Unit_VariantsPrint.h"

TForm_SetupLabel* Form_SetupLabel = nullptr;

TForm_SetupLabel::TForm_SetupLabel() : ui::Form("Form_SetupLabel") {
    Caption("Настройка");
    BtnCatalog.Caption("Папка этикеток ...");
    RadioGroup1.Caption("Количество печатаемых этикеток");
    RadioGroup1.Items() = {"Одна на строку заказа", "На каждое блюдо этикетка"};
    Btn_Test.Caption("Найти и открыть этикетку для проверки");
    LeaveButton(BtnClose, "Закрыть", ui::mrCancel);
    OnCreate = ui::method(this, &TForm_SetupLabel::FormCreate);
    BtnCatalog.OnClick = ui::method(this, &TForm_SetupLabel::BtnCatalogClick);
    RadioGroup1.OnClick = ui::method(this, &TForm_SetupLabel::RadioGroup1Click);
    Btn_Test.OnClick = ui::method(this, &TForm_SetupLabel::Btn_TestClick);
    Layout();
}

void TForm_SetupLabel::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 400, 220);
    const int w = Width() - 2 * L::Margin;
    int y = L::Column({&BtnCatalog}, L::Margin, L::Margin, w, L::ButtonHeight) + L::Gap;
    y = L::Column({&RadioGroup1}, L::Margin, y, w, 62) + L::Gap;
    L::Column({&Btn_Test}, L::Margin, y, w, L::ButtonHeight);
    L::ButtonsBottomRight(*this, {&BtnClose});
}

void TForm_SetupLabel::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    try {
        const printing::labels::LabelsFile f = printing::labels::ReadOrCreate();
        NameCatalog = f.folder;
        // Any mode but 1 selects the first item: a countMode of 2 would give index 0, and the next
        // Save would write 0.
        RadioGroup1.ItemIndex(f.countMode == 1 ? 1 : 0);
    } catch (const std::exception& e) {
        ui::ShowMessage(e);
    }
}

void TForm_SetupLabel::Save() {
    try {
        printing::labels::Write({NameCatalog, RadioGroup1.ItemIndex() == 1 ? 1 : 0});
    } catch (const std::exception& e) {
        ui::ShowMessage(e);
    }
}

void TForm_SetupLabel::BtnCatalogClick(ui::Object&) {
    DirectoryDialog1.Directory(NameCatalog);
    if (!DirectoryDialog1.Execute()) return;
    NameCatalog = printing::labels::FolderOf(DirectoryDialog1.Directory());
    Save();
}

void TForm_SetupLabel::RadioGroup1Click(ui::Object&) {
    // Until DataReady is set, a click event of the group must not write the file.
    if (!DataReady) return;
    Save();
}

void TForm_SetupLabel::Btn_TestClick(ui::Object&) {
    const bool oo = Form_VariantsPrint->RadioGroup1.ItemIndex() == 2;
    OpenDialog1.InitialDir(NameCatalog);
    OpenDialog1.Filter(oo ? "Excel & OO files|*.xls;*.ods" : "Excel files|*.xls");
    if (!OpenDialog1.Execute()) return;
    const std::string file = OpenDialog1.FileName();
    try {
        if (oo) {
            if (!Form_Util->OOConnect()) {
                ui::ShowMessage(printing::labels::kNoOpenOfficeText);
                return;
            }
            // The throw lands in the catch below, so the user sees LastError and the printer check
            // is skipped.
            if (!Form_Util->OOOpenShablon1(OOFileUrl(file))) throw std::runtime_error(Form_Util->LastError);
            Form_Util->OODocument->get("CurrentController").to_object()->get("Frame").to_object()->get(
                "ContainerWindow").to_object()->put("Visible", true);
            // The document stays open for the user.
            Form_Util->OODocument.reset();
            Form_Util->OODisconnect();
        } else {
            automation::ObjectPtr xl = automation::create_object("Excel.Application");
            // Alerts are switched off before the workbook opens, while Excel is still hidden and
            // nobody could answer a prompt.
            xl->put("DisplayAlerts", false);
            xl->get("WorkBooks").to_object()->call("Open", file);
            xl->put("Visible", true);
        }
    } catch (const std::exception& e) {
        ui::ShowMessage(e);
        return;
    }
    // Reached only once the file has been opened; a label printer that is not ready brings a
    // warning and does not prevent the look at the label.
    if (!printing::labels::LabelPrinterReady()) ui::ShowMessage(std::string("ПРЕДУПРЕЖДЕНИЕ !!! ") + printing::labels::kNoLabelPrinterText);
}
