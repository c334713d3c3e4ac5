/*
 * Moves a print template between databases through a .wvt file. Export gathers the current row of
 * QPrintForms and the rows of QPrintVar into a TemplateFile, which template_file::Write turns into
 * bytes. Import goes the other way: it reads and checks the file, asks for a name, then inserts
 * the template and its variables under a new key in one write unit and refreshes the print
 * window's lists. Both end by clicking the exit button, and a cancelled dialog ends either one
 * before anything is written.
 */
#include "printing/Unit_ExpImp.h"

#include <string>

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "platform/shell/files.h"
#include "printing/LeaveButton.h"
#include "printing/TemplateFile.h"
#include "printing/Unit_Print.h"

TForm_ExpImp* Form_ExpImp = nullptr;

namespace {

// The size limit applies to the whole file, workbook included.
std::string ReadFile(const std::string& path) { return shell::read_file(path, shell::kMaxDocumentFileBytes); }

// Written whole or not at all.
void WriteFile(const std::string& path, const std::string& bytes) { shell::write_file_atomic(path, bytes); }

// NULL becomes 0, since the file's integers have no way to say "no value".
std::int32_t Int(db::Field& f, int row) { return f.IsNullAt(row) ? 0 : f.AsIntegerAt(row); }

}  // namespace

TForm_ExpImp::TForm_ExpImp() : ui::Form("Form_ExpImp") {
    Caption("Экспорт/Импорт шаблонов печати");
    Btn_Import.Caption("Импортировать шаблон из файла");
    Btn_Export.Caption("Экспортировать шаблон в файл");
    LeaveButton(Btn_Exit, "Выход", ui::mrOk);
    SaveDialog1.Filter("Экспорт шаблона печати Vorlanto|*.wvt");
    SaveDialog1.DefaultExt("wvt");
    OpenDialog1.Filter("Импорт шаблона печати Vorlanto|*.wvt");
    OnCreate = ui::method(this, &TForm_ExpImp::FormCreate);
    Btn_Export.OnClick = ui::method(this, &TForm_ExpImp::Btn_ExportClick);
    Btn_Import.OnClick = ui::method(this, &TForm_ExpImp::Btn_ImportClick);
    Layout();
}

void TForm_ExpImp::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    if (ScaleForms) SetBounds(0, 0, Width(), Height());
}

void TForm_ExpImp::Btn_ExportClick(ui::Object&) {
    db::Query& forms = Form_Base->QPrintForms;
    // The template is taken from the list's current row, so the list has to be open and hold at
    // least one.
    if (!forms.Active() || forms.IsEmpty()) {
        ui::ShowMessage("Нет шаблона для экспорта: выберите шаблон в списке.");
        return;
    }
    if (!SaveDialog1.Execute()) return;
    printing::template_file::TemplateFile f;
    f.form.kodSpiska = forms.FieldByName("KOD_SPISKA").AsInteger();
    f.form.name = forms.FieldByName("NAME_SHABLON").AsString();
    f.form.headYX = forms.FieldByName("HEAD_YX").AsString();
    f.form.tailYX = forms.FieldByName("TAIL_YX").AsString();
    f.form.startLine = forms.FieldByName("START_LINE").AsString();
    f.form.endLine = forms.FieldByName("END_LINE").AsString();
    f.form.setka = forms.FieldByName("SETKA").AsInteger();
    f.form.defaul = forms.FieldByName("DEFAUL").AsInteger();
    f.form.zoom = forms.FieldByName("ZOOM").AsInteger();
    f.workbook = forms.FieldByName("SHABLON").AsBytes();
    // Every variable of the editor's list, read by row so that the list's
    // own row and its handlers stay as they are.
    db::Query& vars = Form_Base->QPrintVar;
    // With the variables' list closed the count is 0, and the template is exported without
    // variables.
    const int count = vars.Active() ? vars.RecordCount() : 0;
    for (int row = 0; row < count; ++row) {
        auto s = [&](const char* n) { return vars.FieldByName(n).AsStringAt(row); };
        auto i = [&](const char* n) { return Int(vars.FieldByName(n), row); };
        printing::template_file::VariableRecord v;
        v.namevar = s("NAMEVAR");
        // The record has two places for this number and both get MY_FONT; import uses only myFont.
        v.myFontCopy = v.myFont = i("MY_FONT");
        v.enabled = i("ENABLED");
        v.location = i("LOCATION");
        v.name = s("NAME");
        v.xStart = s("X_START");
        v.xEnd = s("X_END");
        v.wrapp = i("WRAPP");
        v.mergee = i("MERGEE");
        v.myAlignment = i("MY_HORIZONTAL_ALIGNMENT");
        v.alignment = i("HORIZONTAL_ALIGNMENT");
        v.textAfter = s("TEXT_AFTER_VALUE");
        v.textBefore = s("TEXT_BEFORE_VALUE");
        v.textStatic = s("TEXT_STATIC");
        v.fontName = s("FONT_NAME");
        // Int() serves integer columns only, so the font size makes its own NULL check.
        v.fontSize = vars.FieldByName("FONT_SIZE").IsNullAt(row) ? 0 : vars.FieldByName("FONT_SIZE").AsFloatAt(row);
        v.fontBold = i("FONT_BOLD");
        v.fontItalic = i("FONT_ITALIC");
        v.fontUnderline = i("FONT_UNDERLINE");
        v.staticType = i("STATIC_TYPE");
        v.setka = i("SETKA");
        // The records keep the list's order. Three rows, for example, become a variables section
        // of 3 * 400 = 1200 bytes.
        f.variables.push_back(std::move(v));
    }
    const std::string path = SaveDialog1.FileName();
    // Write runs before the file is touched: a text with a character outside CP1251 throws here,
    // and neither the success message nor the closing is reached.
    WriteFile(path, printing::template_file::Write(f));
    ui::ShowMessage("Экспорт шаблона в файл  < " + path + " >  успешно закончен !");
    Btn_Exit.Click();
}

void TForm_ExpImp::Btn_ImportClick(ui::Object&) {
    if (!OpenDialog1.Execute()) return;
    // The whole file is checked before anything is asked or written.
    printing::template_file::TemplateFile f;
    // Only a wrong format is answered here with a message and a return. Other exceptions, such as
    // a failure to read the file, go on to the caller.
    try {
        f = printing::template_file::Read(ReadFile(OpenDialog1.FileName()));
    } catch (const printing::template_file::FormatError& e) {
        ui::ShowMessage(e);
        return;
    }
    // This is the shared name dialog, so the caption and the parts not needed here are set on each
    // import. The name from the file is only a suggestion; the one in Edit1 is what gets stored.
    TForm_Name& d = *Form_Name;
    d.Caption("Наименование нового шаблона");
    d.DateTimePicker1.Visible(false);
    d.Panel2.Visible(false);
    d.Edit1.Text(f.form.name);
    if (d.ShowModal() != ui::mrOk) return;
    const std::string name = d.Edit1.Text();

    // One key ties everything together: it goes into KOD and UNICNAME of the template and into
    // KOD_FORMA of each variable. It must therefore be known before the first insert.
    const std::int64_t key = TForm_Print::NewKey();

    // The template, its variables and the log entry belong to one write unit. An insert added for
    // the import should go inside this lambda, so that it shares the unit's outcome.
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        db::Query& w = Form_Base->QWrite1;
        w.Close();
        // :K stands twice in the values and is bound once. DEFAUL is not among the columns, so the
        // file's value is not carried over; the closing message asks the user to make the template
        // the default.
        w.SQL = {"INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, HEAD_YX, TAIL_YX, START_LINE, END_LINE,",
                 "ZOOM, SETKA, UNICNAME, SHABLON)",
                 "VALUES (:K, 0, :L, :N, :H, :T, :S, :E, :Z, :G, :K, :B)"};
        w.ParamByName("K").AsInt64(key);
        w.ParamByName("L").AsInteger(f.form.kodSpiska);
        w.ParamByName("N").AsString(name);
        w.ParamByName("H").AsString(f.form.headYX);
        w.ParamByName("T").AsString(f.form.tailYX);
        w.ParamByName("S").AsString(f.form.startLine);
        w.ParamByName("E").AsString(f.form.endLine);
        w.ParamByName("Z").AsInteger(f.form.zoom);
        w.ParamByName("G").AsInteger(f.form.setka);
        w.ParamByName("B").AsBytes(f.workbook);
        w.ExecSQL();
        for (const printing::template_file::VariableRecord& v : f.variables) {
            // The same query object served the template's insert, so it is closed and given the
            // new text, and each pass binds the full set of parameters for its own record.
            w.Close();
            w.SQL = {"INSERT INTO PRINT_VARIABLES (KOD_FORMA, ENABLED, LOCATION, NAME, X_START, X_END, WRAPP, MERGEE,",
                     "MY_HORIZONTAL_ALIGNMENT, HORIZONTAL_ALIGNMENT, TEXT_AFTER_VALUE, TEXT_BEFORE_VALUE, TEXT_STATIC,",
                     "MY_FONT, FONT_NAME, FONT_SIZE, FONT_BOLD, FONT_ITALIC, FONT_UNDERLINE, STATIC_TYPE, NAMEVAR, SETKA)",
                     "VALUES (:F, :EN, :LO, :NM, :XS, :XE, :WR, :MG, :MA, :HA, :TA, :TB, :TS, :MF, :FN, :FS, :FB, :FI,",
                     ":FU, :ST, :NV, :SK)"};
            // The new key, not one from the file: the variable records carry no reference to their
            // template.
            w.ParamByName("F").AsInt64(key);
            w.ParamByName("EN").AsInteger(v.enabled);
            w.ParamByName("LO").AsInteger(v.location);
            w.ParamByName("NM").AsString(v.name);
            w.ParamByName("XS").AsString(v.xStart);
            w.ParamByName("XE").AsString(v.xEnd);
            w.ParamByName("WR").AsInteger(v.wrapp);
            w.ParamByName("MG").AsInteger(v.mergee);
            w.ParamByName("MA").AsInteger(v.myAlignment);
            w.ParamByName("HA").AsInteger(v.alignment);
            w.ParamByName("TA").AsString(v.textAfter);
            w.ParamByName("TB").AsString(v.textBefore);
            w.ParamByName("TS").AsString(v.textStatic);
            w.ParamByName("MF").AsInteger(v.myFont);
            w.ParamByName("FN").AsString(v.fontName);
            w.ParamByName("FS").AsFloat(v.fontSize);
            w.ParamByName("FB").AsInteger(v.fontBold);
            w.ParamByName("FI").AsInteger(v.fontItalic);
            w.ParamByName("FU").AsInteger(v.fontUnderline);
            w.ParamByName("ST").AsInteger(v.staticType);
            w.ParamByName("NV").AsString(v.namevar);
            w.ParamByName("SK").AsInteger(v.setka);
            w.ExecSQL();
        }
        Form_Main->WriteLog("Настройки", "Импортирован шаблон печати: \"" + name + "\"");
    });
    // The print window may not exist. Its timer handlers are called directly, templates before
    // variables, and only after the write unit, when the new rows are in place.
    if (Form_Print) {
        Form_Print->Timer_Open_FormsTimer(*Form_Print);
        Form_Print->Timer_Open_VarTimer(*Form_Print);
    }
    ui::ShowMessage("Импорт шаблона успешно закончен ! Для печати этого шаблона, сделайте его шаблоном по умолчанию.");
    // The exit button was set up with mrOk, so a finished import closes the dialog with that
    // result.
    Btn_Exit.Click();
}

void TForm_ExpImp::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 340, 160);
    L::Column({&Btn_Import, &Btn_Export}, L::Margin, L::Margin, Width() - 2 * L::Margin, L::ButtonHeight);
    L::ButtonsBottomRight(*this, {&Btn_Exit});
}
