#pragma once
// Export and import of one print template as a .wvt file (TemplateFile.h):
// export writes the template current in the template editor with its
// variables and workbook; import makes a new template of the list the file
// names, never the default.

#include <string>

#include "platform/ui/dialogs.h"
#include "platform/ui/ui.h"

class TForm_ExpImp : public ui::Form {
public:
    TForm_ExpImp();

    ui::Button Btn_Export{this, "Btn_Export"};
    ui::Button Btn_Import{this, "Btn_Import"};
    ui::Button Btn_Exit{this, "Btn_Exit"};
    ui::SaveDialog SaveDialog1{this, "SaveDialog1"};
    ui::OpenDialog OpenDialog1{this, "OpenDialog1"};

    void FormCreate(ui::Object& Sender);
    void Btn_ExportClick(ui::Object& Sender);
    void Btn_ImportClick(ui::Object& Sender);

private:
    void Layout();
};

extern TForm_ExpImp* Form_ExpImp;
