/*
 * Lists the TableInfoLS rows of MY_PARAM, optionally narrowed by a typed fragment, and lets the
 * user add and delete them. Showing the window, ticking the search box and the timer after typing
 * all lead to CB_ContextClick, which builds and opens Q1. Adding and deleting go through a write
 * unit on TransactionWrite together with a log entry, after which Q1 is opened again. Q1 is not
 * closed when the window hides, so its current row can still be read after OK.
 */
#include "accounts/Unit_TableInfoLS.h"

#include <string>

#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_String.h"

TForm_TableInfoLS* Form_TableInfoLS = nullptr;

namespace {

const char* const kSettingsArea = "Настройки";
const char* const kInfoName = "TableInfoLS";

// Runs the query again with the SQL and parameters it already has, so an active search stays in
// force.
void Reopen(db::Query& q) {
    q.Close();
    q.Open();
}

}  // namespace

TForm_TableInfoLS::TForm_TableInfoLS() : ui::Form("Form_TableInfoLS") {
    Caption("Таблица дополнительных сведений для лицевых счетов");
    Grid1.DataSource(&DS1);
    Grid1.Columns().Add("STRING_PARAM", "Наименование предприятия, паспортные данные или иная информация", 500);
    CB_Context.Caption("Контекстный поиск :");
    E_Context.Enabled(false);
    E_Context.Color(ui::clBtnFace);
    // The search compares the typed text as VARCHAR(100).
    E_Context.MaxLength(100);
    BtnAdd.Caption("Добавить");
    BtnDel.Caption("Удалить");
    Timer1.Enabled(false);
    Timer1.Interval(400);
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);

    OnCreate = ui::method(this, &TForm_TableInfoLS::FormCreate);
    OnShow = ui::method(this, &TForm_TableInfoLS::FormShow);
    CB_Context.OnClick = ui::method(this, &TForm_TableInfoLS::CB_ContextClick);
    E_Context.OnKeyUp = ui::method(this, &TForm_TableInfoLS::E_ContextKeyUp);
    Timer1.OnTimer = ui::method(this, &TForm_TableInfoLS::Timer1Timer);
    BtnAdd.OnClick = ui::method(this, &TForm_TableInfoLS::BtnAddClick);
    BtnDel.OnClick = ui::method(this, &TForm_TableInfoLS::BtnDelClick);
    Layout();
}

void TForm_TableInfoLS::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

void TForm_TableInfoLS::FormShow(ui::Object& Sender) { CB_ContextClick(Sender); }

void TForm_TableInfoLS::CB_ContextClick(ui::Object&) {
    // Closed first, because the statement and its parameters are about to change.
    Q1.Close();
    const bool context = CB_Context.Checked();
    Q1.SetDatabase(Form_Base->MyDB);
    Q1.SetTransaction(Form_Base->TransactionRead);
    Q1.SQL = {"SELECT KOD, STRING_PARAM FROM MY_PARAM", "WHERE NAME_PARAM = :NP"};
    // The typed text is a value, never part of the statement.
    if (context) Q1.SQL.Add("AND UPPER(STRING_PARAM) CONTAINING UPPER(CAST(:CT AS VARCHAR(100)))");
    Q1.SQL.Add("ORDER BY STRING_PARAM");
    Q1.ParamByName("NP").AsString(kInfoName);
    // The CT parameter exists only when the search line was added above, so it is set under the
    // same condition. Text left in the field is ignored while the box is clear.
    if (context) Q1.ParamByName("CT").AsString(E_Context.Text());
    E_Context.Enabled(context);
    E_Context.Color(context ? ui::clWindow : ui::clBtnFace);
    Q1.Open();
    // Comes after the field has been enabled, and keeps the cursor there when the timer reruns the
    // search during typing.
    if (context) FocusControl(E_Context);
}

void TForm_TableInfoLS::E_ContextKeyUp(ui::Object&, int&, ui::ShiftState) {
    // Every key release starts the wait anew, so a quickly typed word costs one query instead of
    // one per letter.
    Timer1.Enabled(false);
    Timer1.Enabled(true);
}

void TForm_TableInfoLS::Timer1Timer(ui::Object& Sender) {
    // Makes the timer fire once per pause; the next key starts it again.
    Timer1.Enabled(false);
    CB_ContextClick(Sender);
}

void TForm_TableInfoLS::BtnAddClick(ui::Object&) {
    TForm_String& s = *Form_String;
    // Form_String is a shared input window, so the text and caption of its last use are replaced
    // before it is shown.
    s.Edit1.Text("");
    s.Caption("Введите информацию длинной не более 100 смиволов");
    if (s.ShowModal() != ui::mrOk) return;
    const std::string line = s.Edit1.Text();
    // The row and its log entry belong to one write unit.
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        ExecWrite({"INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES (:NP, :SP)"}, [&](db::Query& q) {
            q.ParamByName("NP").AsString(kInfoName);
            q.ParamByName("SP").AsString(line);
        });
        Form_Main->WriteLog(kSettingsArea,
                            "Добавлена строка << " + line + " >> в таблицу информации для лицевых счетов");
    });
    // With a search active, the new line appears only if it contains the typed fragment.
    Reopen(Q1);
}

void TForm_TableInfoLS::BtnDelClick(ui::Object&) {
    if (!Q1.Active() || Q1.IsEmpty()) return;
    if (ui::Application::instance().MessageBox("Вы действительно хотите удалить эту строку?", "Удаление строки",
                                               ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
        return;
    // Both values are copied before the write: the row is deleted by its key, so another line with
    // the same text stays, and the log still needs the text afterwards.
    const std::int64_t kod = Q1.FieldByName("KOD").AsInt64();
    const std::string line = Q1.FieldByName("STRING_PARAM").AsString();
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        ExecWrite({"DELETE FROM MY_PARAM WHERE KOD = :K"}, [&](db::Query& q) { q.ParamByName("K").AsInt64(kod); });
        Form_Main->WriteLog(kSettingsArea,
                            "Удалена строка << " + line + " >> из таблицы информации для лицевых счетов");
    });
    Reopen(Q1);
}

void TForm_TableInfoLS::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 620, 440);
    const int w = Width() - 2 * L::Margin;
    constexpr int contextW = 150;
    L::Cells({{&CB_Context, contextW}, {&E_Context, w - contextW - L::Gap}}, L::Margin, L::Margin, L::FieldHeight);
    // The returned top of the button row places the left-hand buttons and also limits the grid
    // below.
    const int top = L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
    // Adding and removing lines on the left, apart from OK and Cancel.
    L::Row({&BtnAdd, &BtnDel}, L::Margin, top, L::ButtonWidth, L::ButtonHeight);
    const int gridTop = L::Margin + L::FieldHeight + L::Gap;
    // The grid takes the height left between the search row and the buttons.
    L::Column({&Grid1}, L::Margin, gridTop, w, top - L::Gap - gridTop);
}
