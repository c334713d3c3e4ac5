/*
 * Edits print templates through three linked lists: a print form, its templates, and the variables
 * of one template. Templates and variables are selected by the key of the current row in the list
 * before them, so the queries have to be opened in that order. The panels hold the edits of one
 * template and one variable; SE marks them as unsaved, BtnSaveClick writes them, and Zap_Forma and
 * Zap_Var fill them from the rows again. Commands that change rows write in one transaction and
 * then reopen the lists.
 */
#include "printing/Unit_Print.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <tuple>
#include <vector>
#include <cmath>
#include <fstream>
#include <iterator>

#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "core/Unit_Util.h"
#include "platform/automation/classes.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "platform/text/format.h"
#include "printing/LeaveButton.h"
#include "printing/TemplateEngine.h"
#include "printing/Unit_ExpImp.h"
#include "printing/Unit_PrintHelp.h"

TForm_Print* Form_Print = nullptr;

namespace {

// These numbers also index the glyph and hint tables in Wire, so their order must match.
constexpr int kPrevColumn = 0, kNextColumn = 1, kPrevRow = 2, kNextRow = 3;
constexpr const char* kNoSampleText = "Нет оразца, новый шаблон не может быть создан. Обратитесь к разработчику !";
constexpr const char* kNoOpenOfficeText = "Проверте установлен ли у Вас OpenOffice версии не ниже 3.2 !";

// The three lists in order of dependence. Functions rather than stored references, so Form_Base is
// read at each call and need not exist when this unit is initialised.
db::Query& Spis() { return Form_Base->QPrintSpis; }
db::Query& Forms() { return Form_Base->QPrintForms; }
db::Query& Vars() { return Form_Base->QPrintVar; }
std::int64_t Kod(db::Query& q) { return q.FieldByName("KOD").AsInt64(); }
std::string Or(const std::string& v, const char* empty) { return v.empty() ? empty : v; }

// The shared write query with a new statement.
db::Query& Write(std::initializer_list<std::string> sql) {
    // Each call returns the same query, so a reference from an earlier call now stands for the new
    // statement: bind and execute one statement before asking for the next.
    db::Query& w = Form_Base->QWrite1;
    w.Close();
    w.SQL = db::StringList(sql);
    return w;
}

}  // namespace

// Takes the next number of the Firebird generator MY_GEN; RDB$DATABASE serves as a table with
// exactly one row. Generators work outside transactions, so a number drawn for a write that then
// fails is skipped and not given out again.
std::int64_t TForm_Print::NewKey() {
    db::Query& r = Form_Base->QRead2;
    r.Close();
    r.SQL = {"SELECT GEN_ID(MY_GEN, 1) FROM RDB$DATABASE"};
    r.Open();
    const std::int64_t key = r.FieldByName("GEN_ID").AsInt64();
    r.Close();
    return key;
}

namespace {

// Turns a column number from 1 to 702 into letters. The division uses n - 1 so that multiples of
// 26 end in Z: 52 gives first = 51 / 26 = 1 and 52 - 26 = 26, which is AZ, while 53 gives first =
// 2 and 1, which is BA.
std::string ColumnLetters(std::int64_t n) {
    if (n <= 26) return std::string(1, static_cast<char>('A' + n - 1));
    const std::int64_t first = (n - 1) / 26;
    return std::string(1, static_cast<char>('A' + first - 1)) + static_cast<char>('A' + (n - 26 * first) - 1);
}

// The list a template of the editor belongs to.
std::string CurrentList() {
    // Without a current row the number is -1, which keeps the SQL built from it valid.
    return HasRow(Spis()) ? std::to_string(Spis().FieldByName("KOD_SPISOK").AsInteger()) : "-1";
}

// A radio group of items in one line.
void Choices(ui::RadioGroup& g, const char* caption, std::initializer_list<const char*> items) {
    g.Caption(caption);
    for (const char* i : items) g.Items().Add(i);
    g.Columns(static_cast<int>(items.size()));
}

}  // namespace

TForm_Print::TForm_Print() : ui::Form("Form_Print") {
    Caption("Настройка шаблонов печати");
    L_Show_Edit.Caption("Внесены измененения в шаблон");
    L_Show_Edit.Visible(false);
    L_Show_Edit.Font().Color(ui::clRed);
    GroupBox1.Caption("Общие параметры шаблона");
    BtnSave.Caption("Сохранить");
    BtnSave.Enabled(false);
    BtnCancel.Caption("Отмена");
    BtnCancel.Enabled(false);
    Btn_ExpImp.Caption("Экспорт/Импорт");
    Timer_Open_Forms.Enabled(false);
    Timer_Open_Forms.Interval(350);
    Timer_Open_Var.Enabled(false);
    Timer_Open_Var.Interval(400);
    Timer_Open_Forms.OnTimer = ui::method(this, &TForm_Print::Timer_Open_FormsTimer);
    Timer_Open_Var.OnTimer = ui::method(this, &TForm_Print::Timer_Open_VarTimer);
    GroupBox2.Caption("Параметры переменных шаблона");
    GridSpis.Columns().Add("NAME_SPISOK", "Наименование формы печати", 184);
    GridForms.Columns().Add("NAME_SHABLON", "Наименование шаблона", 184);
    GridVar.Columns().Add("NAME", "Наименование переменной", 172);
    BtnNewSab.Caption("Копия шаблона");
    BtnDelete.Caption("Удалить");
    LeaveButton(BtnExit, "Выход", ui::mrCancel);
    Btn_Constructor.Caption("Конструктор");
    BitBtn1.Caption("Справка");

    L_Name.Caption("Наименование шаблона");
    L_XY_Head.Caption("Угол шапки");
    L_XY_Tail.Caption("Угол окончания");
    L_Start_Bord.Caption("Начало сетки");
    L_End_Bord.Caption("Окончание сетки");
    L_Zoom.Caption("Масштаб в %");
    // The user changes references and zoom through the step buttons alone, so StepCell does not
    // meet typed text.
    for (ui::Edit* e : {&E_XY_Head, &E_XY_Tail, &E_Start_Bord, &E_End_Bord, &E_Zoom, &E_Start_Field, &E_End_Field})
        e->ReadOnly(true);
    DefaultForm.Caption("Этот шаблон используется по умолчанию");
    Choices(RG_Setka, "Обрисовка таблицы", {"Сетка", "Линии", "Нет"});
    SpeedButton1.Caption("Загрузить в базу Excel шаблон");
    BitBtn5.Caption("Выгрузить для редактирования");

    L_Name_Var.Caption("");
    L_Location.Caption("");
    L_Static.Caption("");
    Memo1.ReadOnly(true);
    Enabled_Var.Caption("Активна/Неактивна");
    CB_LineOnOff.Caption("Подчеркнуть или нет");
    L_Start_Field.Caption("Начало поля");
    L_End_Field.Caption("Конец поля");
    Merge_Field.Caption("Объединить ячейки");
    Wrap_Text.Caption("Перенос по словам");
    L_Text_Static.Caption("Текст статический");
    L_Text_Before.Caption("Текст перед");
    L_Text_After.Caption("Текст после");
    My_Font.Caption("Свой шрифт");
    BtnFont1.Caption("Выбор шрифта переменной");
    BtnFont1.Enabled(false);
    L_Sample1.Caption("Пример!  Sample!");
    My_Align.Caption("Своё выравнивание");
    Choices(RG_Alignment, "Выравнивание", {"Лево", "Центр", "Право"});
    RG_Alignment.Enabled(false);
    OpenDialog1.Filter("Excel шаблоны|*.xls");
    SaveDialog1.Filter("Excel шаблоны|*.xls");

    SpeedButton18.Caption("+");
    SpeedButton18.Hint("Увеличить масштаб");
    SpeedButton19.Caption("−");
    SpeedButton19.Hint("Уменьшить масштаб");
    Wire();
    Layout();
}

void TForm_Print::Wire() {
    OnCreate = ui::method(this, &TForm_Print::FormCreate);
    OnShow = ui::method(this, &TForm_Print::FormShow);
    BtnSave.OnClick = ui::method(this, &TForm_Print::BtnSaveClick);
    BtnNewSab.OnClick = ui::method(this, &TForm_Print::BtnNewSabClick);
    BtnDelete.OnClick = ui::method(this, &TForm_Print::BtnDeleteClick);
    SpeedButton1.OnClick = ui::method(this, &TForm_Print::SpeedButton1Click);
    BitBtn5.OnClick = ui::method(this, &TForm_Print::BitBtn5Click);
    BtnCancel.OnClick = ui::method(this, &TForm_Print::BtnCancelClick);
    BtnExit.OnClick = ui::method(this, &TForm_Print::BtnExitClick);
    BitBtn1.OnClick = ui::method(this, &TForm_Print::BitBtn1Click);
    Btn_ExpImp.OnClick = ui::method(this, &TForm_Print::Btn_ExpImpClick);
    BtnFont1.OnClick = ui::method(this, &TForm_Print::BtnFont1Click);
    Btn_Constructor.OnClick = ui::method(this, &TForm_Print::Btn_ConstructorClick);

    GridSpis.OnDblClick = ui::method(this, &TForm_Print::Timer_Open_FormsTimer);
    GridSpis.OnKeyDown = [this](ui::Object& s, int& key, ui::ShiftState) {
        if (key != 13) return;
        Timer_Open_FormsTimer(s);
        Timer_Open_VarTimer(s);
    };
    GridForms.OnDblClick = ui::method(this, &TForm_Print::Timer_Open_VarTimer);
    GridForms.OnKeyDown = [this](ui::Object& s, int& key, ui::ShiftState) {
        if (key == 13) Timer_Open_VarTimer(s);
    };

    // Every change of either panel marks the template edited.
    for (ui::Edit* e : {&E_Name, &E_Text_Static, &E_Text_Before, &E_Text_After})
        e->OnKeyPress = [this](ui::Object&, char32_t&) { SE(); };
    for (ui::CheckBox* c : {&Enabled_Var, &CB_LineOnOff, &Wrap_Text, &DefaultForm})
        c->OnClick = [this](ui::Object&) { SE(); };
    for (ui::RadioGroup* r : {&RG_Alignment, &RG_Setka}) r->OnClick = [this](ui::Object&) { SE(); };
    My_Font.OnClick = [this](ui::Object&) {
        SE();
        BtnFont1.Enabled(My_Font.Checked());
    };
    My_Align.OnClick = [this](ui::Object&) {
        SE();
        RG_Alignment.Enabled(My_Align.Checked());
    };
    // The end of the field can be stepped separately while the cells are merged; otherwise Step
    // copies the start into it.
    Merge_Field.OnClick = [this](ui::Object&) {
        SE();
        for (ui::SpeedButton* b : {&SpeedButton16, &SpeedButton17, &SpeedButton23, &SpeedButton24})
            b->Enabled(Merge_Field.Checked());
    };

    // One row for each step button: the field it changes and the direction. The grid's first and
    // last column have column steps alone, as they hold letters without a row.
    const struct {
        ui::SpeedButton* b;
        ui::Edit* field;
        int mode;
    } steps[] = {
        {&SpeedButton5, &E_XY_Head, kPrevColumn},      {&SpeedButton4, &E_XY_Head, kNextColumn},
        {&SpeedButton2, &E_XY_Head, kPrevRow},         {&SpeedButton3, &E_XY_Head, kNextRow},
        {&SpeedButton6, &E_XY_Tail, kPrevColumn},      {&SpeedButton7, &E_XY_Tail, kNextColumn},
        {&SpeedButton9, &E_XY_Tail, kPrevRow},         {&SpeedButton8, &E_XY_Tail, kNextRow},
        {&SpeedButton11, &E_Start_Bord, kPrevColumn},  {&SpeedButton10, &E_Start_Bord, kNextColumn},
        {&SpeedButton13, &E_End_Bord, kPrevColumn},    {&SpeedButton12, &E_End_Bord, kNextColumn},
        {&SpeedButton14, &E_Start_Field, kPrevColumn}, {&SpeedButton15, &E_Start_Field, kNextColumn},
        {&SpeedButton22, &E_Start_Field, kPrevRow},    {&SpeedButton21, &E_Start_Field, kNextRow},
        {&SpeedButton16, &E_End_Field, kPrevColumn},   {&SpeedButton17, &E_End_Field, kNextColumn},
        {&SpeedButton23, &E_End_Field, kPrevRow},      {&SpeedButton24, &E_End_Field, kNextRow},
    };
    static const char* const kGlyphs[] = {"◄", "►", "▲", "▼"};
    static const char* const kHints[] = {"Предыдущий столбец", "Следующий столбец", "Предыдущая строка",
                                         "Следующая строка"};
    for (const auto& s : steps) {
        // Copied for the lambda, because the table is a local and is gone by the time a button is
        // clicked.
        ui::Edit* field = s.field;
        const int mode = s.mode;
        s.b->Caption(kGlyphs[mode]);
        s.b->Hint(kHints[mode]);
        s.b->OnClick = [this, field, mode](ui::Object&) { Step(*field, mode); };
    }
    // The zoom stops at 401 upwards and at 9 downwards.
    SpeedButton18.OnClick = [this](ui::Object&) {
        SE();
        std::int64_t z = 100;
        text::try_str_to_int(E_Zoom.Text(), z);
        if (z < 401) E_Zoom.Text(std::to_string(z + 1));
    };
    SpeedButton19.OnClick = [this](ui::Object&) {
        SE();
        std::int64_t z = 100;
        text::try_str_to_int(E_Zoom.Text(), z);
        if (z > 9) E_Zoom.Text(std::to_string(z - 1));
    };
}

// Moves a cell reference by one column or row: "C5" to the next column is "D5", "Z9" is "AA9", and
// "AB12" to the previous row is "AB11". The column is turned into a number, changed, and written
// back by ColumnLetters.
std::string TForm_Print::StepCell(const std::string& ref, int mode) {
    std::string letters = ref, digits;
    // "AB12" splits into "AB" and "12"; a text without a digit at its end is taken as a bare
    // column.
    if (!ref.empty() && std::isdigit(static_cast<unsigned char>(ref.back()))) {
        const std::size_t at = ref.find_first_of("0123456789");
        letters = ref.substr(0, at);
        digits = ref.substr(at);
    }
    // A bare column has no row to step, so the result is empty.
    if ((mode == kPrevRow || mode == kNextRow) && digits.empty()) return "";
    for (char& c : letters) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (letters.empty() || letters.size() > 2 ||
        !std::all_of(letters.begin(), letters.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return letters;
    // A is 1 and Z is 26; "AB" is 26 * 1 + 2 = 28, so the next column is 29, "AC".
    std::int64_t n = letters.size() == 1 ? letters[0] - 'A' + 1 : 26 * (letters[0] - 'A' + 1) + (letters[1] - 'A' + 1);
    std::int64_t row = 0;
    if (!digits.empty() && !text::try_str_to_int(digits, row)) return letters;
    switch (mode) {
        // Column A and row 1 are the lower ends and stay as they are; ColumnLetters relies on n
        // being at least 1.
        case kPrevColumn: if (n > 1) --n; break;
        case kNextColumn: if (n < 702) ++n; break;  // references have two letters at most: ZZ stays
        case kPrevRow: if (row > 1) --row; break;
        case kNextRow: ++row; break;
        default: break;
    }
    return ColumnLetters(n) + (digits.empty() ? "" : std::to_string(row));
}

// With merging off, moving the start from A1 to B1 sets the end to B1 too, whatever it was.
void TForm_Print::Step(ui::Edit& field, int mode) {
    SE();
    field.Text(StepCell(field.Text(), mode));
    // An unmerged field is one cell: its end follows its start.
    if (&field == &E_Start_Field && !Merge_Field.Checked()) E_End_Field.Text(E_Start_Field.Text());
}

// Marks the panels as unsaved: Edited is what BtnExitClick asks about, and the two buttons are the
// way to keep or drop the changes. HE is the exact reverse.
void TForm_Print::SE() {
    Edited = true;
    L_Show_Edit.Visible(true);
    BtnSave.Enabled(true);
    BtnCancel.Enabled(true);
}

void TForm_Print::HE() {
    Edited = false;
    L_Show_Edit.Visible(false);
    BtnSave.Enabled(false);
    BtnCancel.Enabled(false);
}

// For a list without templates or a template without variables: there is no row behind the panels,
// so nothing may be typed or saved.
void TForm_Print::DisableShablon() {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&GroupBox1, &GroupBox2, &BtnSave, &BtnCancel})
        c->Enabled(false);
}

// Fills the template panel from the current row of Forms. With no row the controls keep their
// contents and just the edited mark is cleared.
void TForm_Print::Zap_Forma() {
    db::Query& f = Forms();
    if (HasRow(f)) {
        E_Name.Text(f.FieldByName("NAME_SHABLON").AsString());
        // An empty reference would stay empty under every step, as StepCell returns the empty
        // letters, so it starts from A1, or A for a column.
        E_XY_Head.Text(Or(f.FieldByName("HEAD_YX").AsString(), "A1"));
        E_XY_Tail.Text(Or(f.FieldByName("TAIL_YX").AsString(), "A1"));
        E_Start_Bord.Text(Or(f.FieldByName("START_LINE").AsString(), "A"));
        E_End_Bord.Text(Or(f.FieldByName("END_LINE").AsString(), "A"));
        E_Zoom.Text(f.FieldByName("ZOOM").IsNull() ? "100" : f.FieldByName("ZOOM").AsString());
        RG_Setka.ItemIndex(f.FieldByName("SETKA").AsInteger());
        DefaultForm.Checked(f.FieldByName("DEFAUL").AsInteger() != 0);
    }
    // Must come last: setting the controls can run their click handlers, and those call SE.
    HE();
}

// Fills the variable panel in the same way, and puts the stored font on the sample label, from
// which BtnSaveClick later reads it.
void TForm_Print::Zap_Var() {
    db::Query& v = Vars();
    if (HasRow(v)) {
        L_Name_Var.Caption(v.FieldByName("NAME").AsString());
        static const char* const kLocations[] = {"Строка таблицы", "Группа / раздел", "Итоги таблицы",
                                                 "Шапка документа", "Окончание документа"};
        const int location = v.FieldByName("LOCATION").AsInteger();
        if (location >= 0 && location <= 4) L_Location.Caption(kLocations[location]);
        L_Static.Caption(v.FieldByName("STATIC_TYPE").AsInteger() != 0 ? "СТАТИЧЕСКАЯ" : "ДИНАМИЧЕСКАЯ");
        Memo1.Text(v.FieldByName("OPIS").AsString());
        Enabled_Var.Checked(v.FieldByName("ENABLED").AsInteger() == 1);
        CB_LineOnOff.Checked(v.FieldByName("SETKA").AsInteger() == 1);
        // Underlining applies to the group line alone, so for the other places the box is locked.
        CB_LineOnOff.Enabled(location == 1);
        E_Start_Field.Text(Or(v.FieldByName("X_START").AsString(), "A1"));
        E_End_Field.Text(Or(v.FieldByName("X_END").AsString(), "A1"));
        Merge_Field.Checked(v.FieldByName("MERGEE").AsInteger() == 1);
        Wrap_Text.Checked(v.FieldByName("WRAPP").AsInteger() == 1);
        E_Text_Static.Text(v.FieldByName("TEXT_STATIC").AsString());
        E_Text_Before.Text(v.FieldByName("TEXT_BEFORE_VALUE").AsString());
        E_Text_After.Text(v.FieldByName("TEXT_AFTER_VALUE").AsString());
        My_Font.Checked(v.FieldByName("MY_FONT").AsInteger() == 1);
        ui::Font& font = L_Sample1.Font();
        if (!v.FieldByName("FONT_NAME").AsString().empty()) font.Name(v.FieldByName("FONT_NAME").AsString());
        // The stored size may have a fraction while the label takes a whole number: 9.5 becomes
        // 10.
        if (v.FieldByName("FONT_SIZE").AsFloat() >= 1)
            font.Size(static_cast<int>(std::lround(v.FieldByName("FONT_SIZE").AsFloat())));
        // Built from nothing and set as a whole, so no style of the variable shown before is left
        // over.
        ui::FontStyles style = 0;
        if (v.FieldByName("FONT_BOLD").AsInteger() == 1) style |= ui::fsBold;
        if (v.FieldByName("FONT_ITALIC").AsInteger() == 1) style |= ui::fsItalic;
        if (v.FieldByName("FONT_UNDERLINE").AsInteger() == 1) style |= ui::fsUnderline;
        font.Style(style);
        My_Align.Checked(v.FieldByName("MY_HORIZONTAL_ALIGNMENT").AsInteger() == 1);
        // Stored values 2, 3 and 4 stand for left, centre and right, while the group counts from
        // 0; BtnSaveClick adds the 2 again.
        RG_Alignment.ItemIndex(v.FieldByName("HORIZONTAL_ALIGNMENT").AsInteger() - 2);
        // Set outright, because the click handlers that do the same cannot be relied on when a box
        // keeps its state.
        BtnFont1.Enabled(My_Font.Checked());
        RG_Alignment.Enabled(My_Align.Checked());
        for (ui::SpeedButton* b : {&SpeedButton16, &SpeedButton17, &SpeedButton23, &SpeedButton24})
            b->Enabled(Merge_Field.Checked());
    }
    HE();
}

void TForm_Print::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    if (ScaleForms) SetBounds(0, 0, Width(), Height());
    // Template files are looked for first in the Patterns folder beside the program.
    OpenDialog1.InitialDir((std::filesystem::path(shell::program_dir()) / "Patterns").string());
    Edited = false;
}

// Reopens the templates of the current print form, on the first row. FormShow asks for them by
// name, later openings by KOD.
void TForm_Print::OpenForms(const char* order) {
    db::Query& f = Forms();
    f.Close();
    f.SQL = {"select *  from PRINT_FORMS", "where KOD_SPISKA = " + CurrentList(), order};
    f.Open();
    f.First();
}

// Reads its key from the current row of Forms, so that query must be open and on the right
// template; with no row the key is -1.
void TForm_Print::OpenVars() {
    db::Query& v = Vars();
    v.Close();
    v.SQL = {"select *  from PRINT_VARIABLES",
             "where KOD_FORMA = " + (HasRow(Forms()) ? std::to_string(Kod(Forms())) : std::string("-1")), "order by KOD"};
    v.Open();
    v.First();
}

void TForm_Print::FormShow(ui::Object&) {
    GridSpis.DataSource(&Form_Base->DSPrintSpis);
    GridForms.DataSource(&Form_Base->DSPrintForms);
    GridVar.DataSource(&Form_Base->DSPrintVar);
    // Closed before anything is opened, so that each showing of the form reads the lists afresh.
    for (db::Query* q : {&Spis(), &Forms(), &Vars()}) q->Close();
    BtnSave.Enabled(false);
    Timer_Open_Forms.Enabled(false);
    Timer_Open_Var.Enabled(false);
    Spis().Open();
    Spis().First();
    OpenForms("order by NAME_SHABLON");
    OpenVars();
    // Stopped once more after the queries have moved, since a pending tick would reopen the lists
    // just opened.
    Timer_Open_Forms.Enabled(false);
    Timer_Open_Var.Enabled(false);
    for (ui::DataGrid* g : {&GridForms, &GridVar}) {
        g->Enabled(true);
        g->Color(ui::clWindow);
    }
    if (!HasRow(Forms()) || !HasRow(Vars())) DisableShablon();
}

// Reopens templates and then variables. It is called by the timer, by the grid and directly after
// writes; switching the timers off first makes a tick count once and drops a pending one.
void TForm_Print::Timer_Open_FormsTimer(ui::Object&) {
    Timer_Open_Forms.Enabled(false);
    Timer_Open_Var.Enabled(false);
    Vars().Close();
    OpenForms("order by KOD");
    if (!HasRow(Forms())) DisableShablon();
    GridForms.Enabled(true);
    GridForms.Color(ui::clWindow);
    Timer_Open_VarTimer(*this);
}

// The lower half of the chain: it needs Forms on its template, so callers that move Forms with
// Locate call it again afterwards.
void TForm_Print::Timer_Open_VarTimer(ui::Object&) {
    Timer_Open_Var.Enabled(false);
    OpenVars();
    if (!HasRow(Vars())) DisableShablon();
    GridVar.Enabled(true);
    GridVar.Color(ui::clWindow);
}

// Writes both panels in one transaction, then reopens the lists and returns to the same template
// and variable. If the write throws, HE is not reached and the edits stay marked as unsaved.
void TForm_Print::BtnSaveClick(ui::Object&) {
    if (!HasRow(Forms())) {
        HE();
        return;
    }
    // The keys are taken before writing, because reopening the lists moves the current rows. A
    // varKod of 0 stands for no variable.
    const std::int64_t formKod = Kod(Forms());
    const std::int64_t varKod = HasRow(Vars()) ? Kod(Vars()) : 0;
    const std::string list = std::to_string(Forms().FieldByName("KOD_SPISKA").AsInt64());
    const bool isDefault = DefaultForm.Checked();
    std::int64_t zoom = 100;
    text::try_str_to_int(E_Zoom.Text(), zoom);
    const ui::Font& font = L_Sample1.Font();
    auto flag = [](bool on) { return on ? 1 : 0; };

    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // The old default is cleared before the update below sets the new one, which leaves one
        // default in the list.
        if (isDefault)
            Write({"UPDATE PRINT_FORMS SET DEFAUL = 0 WHERE KOD_SPISKA = " + list + " AND DEFAUL = 1"}).ExecSQL();
        db::Query& f = Write({"UPDATE PRINT_FORMS SET NAME_SHABLON = :N, HEAD_YX = :H, TAIL_YX = :T,",
                              "START_LINE = :S, END_LINE = :E, SETKA = :G, DEFAUL = :D, ZOOM = :Z WHERE KOD = :K"});
        f.ParamByName("N").AsString(E_Name.Text());
        f.ParamByName("H").AsString(E_XY_Head.Text());
        f.ParamByName("T").AsString(E_XY_Tail.Text());
        f.ParamByName("S").AsString(E_Start_Bord.Text());
        f.ParamByName("E").AsString(E_End_Bord.Text());
        f.ParamByName("G").AsInteger(RG_Setka.ItemIndex());
        f.ParamByName("D").AsInteger(flag(isDefault));
        f.ParamByName("Z").AsInteger(static_cast<int>(zoom));
        f.ParamByName("K").AsInt64(formKod);
        f.ExecSQL();
        if (varKod != 0) {
            db::Query& v = Write({"UPDATE PRINT_VARIABLES SET ENABLED = :EN, OPIS = :OP, X_START = :XS, X_END = :XE,",
                                  "SETKA = :SK, WRAPP = :WR, MERGEE = :MG, HORIZONTAL_ALIGNMENT = :HA,",
                                  "MY_HORIZONTAL_ALIGNMENT = :MA, TEXT_AFTER_VALUE = :TA, TEXT_BEFORE_VALUE = :TB,",
                                  "TEXT_STATIC = :TS, MY_FONT = :MF, FONT_NAME = :FN, FONT_SIZE = :FS,",
                                  "FONT_BOLD = :FB, FONT_ITALIC = :FI, FONT_UNDERLINE = :FU WHERE KOD = :K"});
            v.ParamByName("EN").AsInteger(flag(Enabled_Var.Checked()));
            v.ParamByName("OP").AsString(Memo1.Text());
            v.ParamByName("XS").AsString(E_Start_Field.Text());
            v.ParamByName("XE").AsString(E_End_Field.Text());
            v.ParamByName("SK").AsInteger(flag(CB_LineOnOff.Checked()));
            v.ParamByName("WR").AsInteger(flag(Wrap_Text.Checked()));
            v.ParamByName("MG").AsInteger(flag(Merge_Field.Checked()));
            v.ParamByName("HA").AsInteger(RG_Alignment.ItemIndex() + 2);
            v.ParamByName("MA").AsInteger(flag(My_Align.Checked()));
            v.ParamByName("TA").AsString(E_Text_After.Text());
            v.ParamByName("TB").AsString(E_Text_Before.Text());
            v.ParamByName("TS").AsString(E_Text_Static.Text());
            v.ParamByName("MF").AsInteger(flag(My_Font.Checked()));
            v.ParamByName("FN").AsString(font.Name());
            v.ParamByName("FS").AsFloat(font.Size());
            v.ParamByName("FB").AsInteger(flag(font.Style() & ui::fsBold));
            v.ParamByName("FI").AsInteger(flag(font.Style() & ui::fsItalic));
            v.ParamByName("FU").AsInteger(flag(font.Style() & ui::fsUnderline));
            v.ParamByName("K").AsInt64(varKod);
            v.ExecSQL();
        }
        if (!isDefault) {
            // A list is never left without a default while it has a sample.
            db::Query& c = Write({"SELECT COUNT(*) FROM PRINT_FORMS WHERE KOD_SPISKA = " + list + " AND DEFAUL = 1"});
            c.Open();
            const bool none = c.Fields(0).AsInteger() == 0;
            c.Close();
            // OBRAZ = 1 marks the sample. Unticking the only default gives a count of 0, and the
            // mark goes to the sample, even if that is the template just saved.
            if (none) Write({"UPDATE PRINT_FORMS SET DEFAUL = 1 WHERE KOD_SPISKA = " + list + " AND OBRAZ = 1"}).ExecSQL();
        }
        // One commit covers all the statements above, so the template, its variable and the
        // default mark are stored together.
        Form_Base->TransactionWrite.Commit();
    });
    // Saved: a move below must not ask about these edits again.
    HE();
    // The flag asks for a save that leaves the lists where they are; it holds for one save and is
    // cleared here.
    if (Form_Base->TemplateSaveOnScroll) {
        Form_Base->TemplateSaveOnScroll = false;
        return;
    }
    Timer_Open_FormsTimer(*this);
    // Reopening put the cursor on the first row, so the template is looked up by key; should it be
    // gone, the last row is taken.
    if (!Forms().Locate("KOD", db::Value(static_cast<long long>(formKod)))) Forms().Last();
    // The variables opened a moment ago are those of the first template, so they are opened again
    // for the one just found.
    Timer_Open_VarTimer(*this);
    if (varKod != 0 && !Vars().Locate("KOD", db::Value(static_cast<long long>(varKod)))) Vars().Last();
    HE();
}

// Copies the current template with all its variables under a name asked for in the shared dialog.
void TForm_Print::BtnNewSabClick(ui::Object&) {
    TForm_Name& d = *Form_Name;
    d.Caption("Наименование нового шаблона");
    d.DateTimePicker1.Visible(false);
    d.Panel2.Visible(false);
    d.Edit1.Text("");
    if (d.ShowModal() != ui::mrOk) return;
    const std::string name = d.Edit1.Text();
    if (!HasRow(Forms())) {
        ui::ShowMessage(kNoSampleText);
        return;
    }
    const std::int64_t source = Kod(Forms());
    // Drawn before the transaction, because both inserts need it: as KOD of the template and as
    // KOD_FORMA of its variables.
    const std::int64_t key = NewKey();
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // OBRAZ is written as 0, so the copy does not count as a sample, and DEFAUL is not taken
        // over from the source. UNICNAME is copied along with SHABLON, as the workbook is the
        // same.
        db::Query& f = Write({"INSERT INTO PRINT_FORMS (KOD, OBRAZ, KOD_SPISKA, NAME_SHABLON, HEAD_YX, TAIL_YX,",
                              "START_LINE, END_LINE, ZOOM, SETKA, UNICNAME, SHABLON)",
                              "SELECT :K, 0, :L, :N, HEAD_YX, TAIL_YX, START_LINE, END_LINE, ZOOM, SETKA, UNICNAME,",
                              "SHABLON FROM PRINT_FORMS WHERE KOD = :S"});
        f.ParamByName("K").AsInt64(key);
        f.ParamByName("L").AsInteger(std::stoi(CurrentList()));
        f.ParamByName("N").AsString(name);
        f.ParamByName("S").AsInt64(source);
        f.ExecSQL();
        // No row was copied, so the source is gone; throwing here, ahead of Commit, avoids
        // variables without a template.
        if (f.RowsAffected() == 0) throw std::runtime_error(kNoSampleText);
        // One statement copies the whole set; KOD_FORMA alone gets a new value.
        db::Query& v = Write({"INSERT INTO PRINT_VARIABLES (KOD_FORMA, ENABLED, LOCATION, NAME, X_START, X_END, WRAPP,",
                              "MERGEE, MY_HORIZONTAL_ALIGNMENT, HORIZONTAL_ALIGNMENT, TEXT_AFTER_VALUE,",
                              "TEXT_BEFORE_VALUE, TEXT_STATIC, MY_FONT, FONT_NAME, FONT_SIZE, FONT_BOLD, FONT_ITALIC,",
                              "FONT_UNDERLINE, OPIS, STATIC_TYPE, NAMEVAR, SETKA)",
                              "SELECT :K, ENABLED, LOCATION, NAME, X_START, X_END, WRAPP, MERGEE,",
                              "MY_HORIZONTAL_ALIGNMENT, HORIZONTAL_ALIGNMENT, TEXT_AFTER_VALUE, TEXT_BEFORE_VALUE,",
                              "TEXT_STATIC, MY_FONT, FONT_NAME, FONT_SIZE, FONT_BOLD, FONT_ITALIC, FONT_UNDERLINE,",
                              "OPIS, STATIC_TYPE, NAMEVAR, SETKA FROM PRINT_VARIABLES WHERE KOD_FORMA = :S ORDER BY KOD"});
        v.ParamByName("K").AsInt64(key);
        v.ParamByName("S").AsInt64(source);
        v.ExecSQL();
        Form_Base->TransactionWrite.Commit();
    });
    Timer_Open_FormsTimer(*this);
}

// Asks first, then removes the template together with its variables. A deleted default hands the
// mark to the sample.
void TForm_Print::BtnDeleteClick(ui::Object&) {
    if (!HasRow(Forms())) return;
    if (ui::Application::instance().MessageBox("Вы действительно хотите удалить этот шаблон ?", "Удаление шаблона",
                                               ui::MB_OKCANCEL) != ui::IDOK)
        return;
    // Read while the row still exists; the statements below and the reopened list no longer have
    // it.
    const std::int64_t key = Kod(Forms());
    const bool wasDefault = Forms().FieldByName("DEFAUL").AsInteger() == 1;
    const std::string list = std::to_string(Forms().FieldByName("KOD_SPISKA").AsInt64());
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        Write({"DELETE FROM PRINT_FORMS WHERE KOD = " + std::to_string(key)}).ExecSQL();
        Write({"DELETE FROM PRINT_VARIABLES WHERE KOD_FORMA = " + std::to_string(key)}).ExecSQL();
        if (wasDefault) Write({"UPDATE PRINT_FORMS SET DEFAUL = 1 WHERE KOD_SPISKA = " + list + " AND OBRAZ = 1"}).ExecSQL();
        Form_Base->TransactionWrite.Commit();
    });
    Timer_Open_FormsTimer(*this);
}

// Replaces the workbook of the current template with a chosen file. Unlike the panels, it is
// stored at once, without BtnSaveClick.
void TForm_Print::SpeedButton1Click(ui::Object&) {
    if (!HasRow(Forms()) || !OpenDialog1.Execute()) return;
    SE();
    // The file is read before the write starts, so one that cannot be read changes nothing in the
    // database.
    const std::string bytes = shell::read_file(OpenDialog1.FileName(), shell::kMaxDocumentFileBytes);
    const std::int64_t formKod = Kod(Forms());
    // A new workbook gets a new UNICNAME, so the number changes here together with the contents,
    // while plain copies share it.
    const std::int64_t unicname = NewKey();
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        db::Query& f = Write({"UPDATE PRINT_FORMS SET SHABLON = :S, UNICNAME = :U WHERE KOD = :K"});
        f.ParamByName("S").AsBytes(bytes);
        f.ParamByName("U").AsInt64(unicname);
        f.ParamByName("K").AsInt64(formKod);
        f.ExecSQL();
        Form_Base->TransactionWrite.Commit();
    });
    Timer_Open_FormsTimer(*this);
    // Back to the same template, whose variables then replace those of the first row.
    if (Forms().Locate("KOD", db::Value(static_cast<long long>(formKod)))) Timer_Open_VarTimer(*this);
}

// Saves the stored workbook to a file and opens it for editing in the program used for reports,
// Excel or OpenOffice. Edits made there come back through SpeedButton1Click.
void TForm_Print::BitBtn5Click(ui::Object&) {
    if (!HasRow(Forms()) || !SaveDialog1.Execute()) return;
    const std::string path = SaveDialog1.FileName();
    shell::write_file_atomic(path, Forms().FieldByName("SHABLON").AsBytes());
    if (printing::template_engine::ReportDialect() == printing::template_engine::Dialect::Excel) {
        automation::ObjectPtr xl = automation::create_object("Excel.Application");
        xl->get("WorkBooks").to_object()->call("Open", path);
        // Excel started through automation is hidden until it is made visible.
        xl->put("Visible", true);
        return;
    }
    TForm_Util& util = *Form_Util;
    // The file is already written at this point, so it remains even when OpenOffice cannot be
    // reached.
    if (!util.OOConnect()) {
        ui::ShowMessage(kNoOpenOfficeText);
        return;
    }
    if (!util.OOOpenShablon(OOFileUrl(path))) {
        util.OODisconnect();
        ui::ShowMessage(printing::template_engine::kTemplateNotOpenedText);
        return;
    }
    util.OODocument->get("CurrentController").to_object()->get("Frame").to_object()->get("ContainerWindow").to_object()->put(
        "Visible", true);
    util.OODisconnect();
}

// The edits live in the controls alone, so filling the panels from the open rows drops them
// without touching the database.
void TForm_Print::BtnCancelClick(ui::Object&) {
    Zap_Forma();
    Zap_Var();
    HE();
}

// An answer other than OK leaves without saving.
void TForm_Print::BtnExitClick(ui::Object&) {
    if (Edited && ui::Application::instance().MessageBox("Данные шаблона были изменены, сохранить изменения?",
                                                         "Изменения шаблона", ui::MB_OKCANCEL) == ui::IDOK)
        BtnSaveClick(*this);
}

void TForm_Print::BitBtn1Click(ui::Object&) { Form_PrintHelp->ShowModal(); }

void TForm_Print::Btn_ExpImpClick(ui::Object&) { Form_ExpImp->ShowModal(); }

// The dialog works on a copy of the sample's font, so cancelling changes nothing; the chosen font
// stays on the label until BtnSaveClick stores it.
void TForm_Print::BtnFont1Click(ui::Object&) {
    FontDialog1.Font() = L_Sample1.Font();
    if (!FontDialog1.Execute()) return;
    L_Sample1.Font() = FontDialog1.Font();
    SE();
}

// Calls the scroll handler by hand, so that the new mode takes effect for the current template
// without a move in the list.
void TForm_Print::Btn_ConstructorClick(ui::Object&) {
    ConstructorMode = !ConstructorMode;
    if (HasRow(Forms())) Form_Base->QPrintFormsAfterScroll(Forms());
}

void TForm_Print::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 1000, 740);
    // Lists and templates on the left, the template's parameters over its
    // variables in the middle, the commands in a column on the right.
    constexpr int listW = 200, buttonW = 130, varW = 184, stepW = 24;
    const int buttonX = Width() - L::Margin - buttonW;
    const int midX = L::Margin + listW + L::Gap;
    // The middle column takes what is left: of 1000 the lists use 200 and the buttons 130, so midW
    // is 670 less two margins and two gaps.
    const int midW = buttonX - L::Gap - midX;
    const int bottom = Height() - L::Margin - L::LabelHeight - L::Gap;  // the edited mark below
    L::Cells({{&GridSpis, listW}}, L::Margin, L::Margin, 150);
    const int formsTop = L::Margin + 150 + L::Gap;
    L::Cells({{&GridForms, listW}}, L::Margin, formsTop, bottom - formsTop);
    constexpr int box1H = 244;
    L::Cells({{&GroupBox1, midW}}, midX, L::Margin, box1H);
    const int varTop = L::Margin + box1H + L::Gap;
    L::Cells({{&GridVar, varW}, {&GroupBox2, midW - varW - L::Gap}}, midX, varTop, bottom - varTop);
    L::Column({&BtnNewSab, &BtnDelete, &BtnSave, &BtnCancel, &Btn_Constructor, &Btn_ExpImp, &BitBtn1}, buttonX,
              L::Margin, buttonW, L::ButtonHeight);
    L::Cells({{&BtnExit, buttonW}}, buttonX, Height() - L::Margin - L::ButtonHeight, L::ButtonHeight);
    L::Cells({{&L_Show_Edit, 240}}, L::Margin, Height() - L::Margin - L::LabelHeight, L::LabelHeight);

    // The general panel: the name, then two references a line with their step buttons.
    const int rowH = L::FieldHeight, pitch = L::FieldHeight + L::Gap;
    // Two halves with a margin before, between and after them, hence three margins.
    const int half = (midW - 3 * L::Margin) / 2;
    constexpr int labelW = 120, refW = 50;
    int y = 24;
    L::Cells({{&L_Name, labelW + 50}, {&E_Name, midW - 2 * L::Margin - labelW - 50 - L::Gap}}, L::Margin, y, rowH);
    // Takes y by reference, so each call uses the line set by the last y += pitch.
    auto refLine = [&](int x, ui::Label& label, ui::Edit& edit, std::initializer_list<ui::Control*> buttons) {
        const int after = L::Cells({{&label, labelW}, {&edit, refW}}, x, y, rowH);
        L::Row(buttons, after, y, stepW, rowH, 2);
    };
    y += pitch;
    refLine(L::Margin, L_XY_Head, E_XY_Head, {&SpeedButton5, &SpeedButton4, &SpeedButton2, &SpeedButton3});
    refLine(2 * L::Margin + half, L_XY_Tail, E_XY_Tail, {&SpeedButton6, &SpeedButton7, &SpeedButton9, &SpeedButton8});
    y += pitch;
    refLine(L::Margin, L_Start_Bord, E_Start_Bord, {&SpeedButton11, &SpeedButton10});
    refLine(2 * L::Margin + half, L_End_Bord, E_End_Bord, {&SpeedButton13, &SpeedButton12});
    y += pitch;
    refLine(L::Margin, L_Zoom, E_Zoom, {&SpeedButton18, &SpeedButton19});
    L::Cells({{&DefaultForm, half}}, 2 * L::Margin + half, y, rowH);
    y += pitch;
    L::Cells({{&RG_Setka, midW - 2 * L::Margin}}, L::Margin, y, 44);
    y += 44 + L::Gap;
    L::Row({&SpeedButton1, &BitBtn5}, L::Margin, y, half, L::ButtonHeight, L::Margin);

    // The variable panel.
    const int w2 = midW - varW - L::Gap - 2 * L::Margin;
    constexpr int label2W = 140;
    y = 24;
    L::Cells({{&L_Name_Var, w2}}, L::Margin, y, L::LabelHeight);
    y += L::LabelHeight + 4;
    L::Cells({{&L_Location, (w2 - L::Gap) / 2}, {&L_Static, (w2 - L::Gap) / 2}}, L::Margin, y, L::LabelHeight);
    y += L::LabelHeight + 4;
    L::Cells({{&Memo1, w2}}, L::Margin, y, 48);
    y += 48 + L::Gap;
    L::Cells({{&Enabled_Var, (w2 - L::Gap) / 2}, {&CB_LineOnOff, (w2 - L::Gap) / 2}}, L::Margin, y, rowH);
    y += pitch;
    // Button order is previous and next column, then previous and next row, as in Wire's table.
    for (auto [label, edit, buttons] :
         {std::tuple{&L_Start_Field, &E_Start_Field,
                     std::vector<ui::Control*>{&SpeedButton14, &SpeedButton15, &SpeedButton22, &SpeedButton21}},
          std::tuple{&L_End_Field, &E_End_Field,
                     std::vector<ui::Control*>{&SpeedButton16, &SpeedButton17, &SpeedButton23, &SpeedButton24}}}) {
        int x = L::Cells({{label, label2W}, {edit, refW}}, L::Margin, y, rowH);
        for (ui::Control* b : buttons) {
            b->SetBounds(x, y, stepW, rowH);
            x += stepW + 2;
        }
        y += pitch;
    }
    L::Cells({{&Merge_Field, (w2 - L::Gap) / 2}, {&Wrap_Text, (w2 - L::Gap) / 2}}, L::Margin, y, rowH);
    y += pitch;
    for (auto [label, edit] : {std::pair{&L_Text_Static, &E_Text_Static}, std::pair{&L_Text_Before, &E_Text_Before},
                               std::pair{&L_Text_After, &E_Text_After}}) {
        L::Cells({{label, label2W}, {edit, w2 - label2W - L::Gap}}, L::Margin, y, rowH);
        y += pitch;
    }
    L::Cells({{&My_Font, 110}, {&BtnFont1, 190}, {&L_Sample1, w2 - 300 - 2 * L::Gap}}, L::Margin, y, 30);
    y += 30 + 4;
    L::Cells({{&My_Align, 150}, {&RG_Alignment, w2 - 150 - L::Gap}}, L::Margin, y, 44);

    // Field labels centred on their fields, as the layout's field rows place them.
    for (ui::Label* l : {&L_Name, &L_XY_Head, &L_XY_Tail, &L_Start_Bord, &L_End_Bord, &L_Zoom, &L_Start_Field,
                         &L_End_Field, &L_Text_Static, &L_Text_Before, &L_Text_After})
        l->SetBounds(l->Left(), l->Top() + (rowH - L::LabelHeight) / 2, l->Width(), L::LabelHeight);
}
