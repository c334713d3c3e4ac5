/*
 * Edits one personal account and saves it as a row of LS. The opener fills the form through
 * PrepareNew or PrepareFromCurrent, which also set IsNew, and the save handler chooses between
 * insert and update by that flag. A card code waits in ScanCode until the save. Saving checks the
 * typed fields first, then writes the record and a log line in one write unit, reopens the account
 * list on the saved row and closes the form through the hidden Btn_OK. The markup switch works
 * apart from this: a click on it changes MY_PARAM at once.
 */
#include "accounts/Unit_LS.h"

#include <string_view>

#include "accounts/Unit_TableInfoLS.h"
#include "core/Amounts.h"
#include "core/Record.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "platform/text/format.h"
#include "scanner_link/Unit_Scan.h"

TForm_LS* Form_LS = nullptr;

namespace {

const char* const kAccountsArea = "Лицевые счета";
const char* const kHasCardText = "Есть сканированый код";
const char* const kNoCardText = "Нет сканированого кода";
const ui::Color kGreen = ui::rgb(0, 128, 0);
const ui::Color kBlack = ui::rgb(0, 0, 0);


// Shows the refusal and sends the user back to the edit at fault.
bool Refuse(ui::Edit& at, const char* text) {
    ui::ShowMessage(text);
    FocusControl(at);
    return false;
}

// A RadioGroup or ComboBox set from code fires its click; filling the
// editor is not a click of the markup switch.
class Filling {
public:
    // The destructor clears the flag even when reading a field throws halfway. It sets false
    // instead of restoring the earlier value, so two guards on the same flag must not be nested.
    explicit Filling(bool& flag) : flag_(flag) { flag_ = true; }
    ~Filling() { flag_ = false; }
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

private:
    bool& flag_;
};

// Shared by the Prepare methods, which raise it through Filling, and RadioGroup1Click, which does
// nothing while it is set.
bool filling = false;

}  // namespace

// Any code other than 1 gets the second name, so an unexpected value is not reported here. The
// discount type below works the same way.
const char* AccountTypeName(int tip) { return tip == 1 ? "Стандартный" : "Перекрывающий"; }
const char* AccountDiscountTypeName(int tipSkidki) { return tipSkidki == 1 ? "Постоянная" : "Накопительная"; }

TForm_LS::TForm_LS() : ui::Form("Form_LS") {
    Caption("Лицевой счёт");
    L_Name.Caption("Имя лицевого счёта");
    L_Pasport.Caption("Доп.информация, паспорт, предприятие и т.п.");
    Btn_Table.Caption("...");
    L_TipLS.Caption("Тип лицевого счёта");
    CB_TipLS.Style(ui::ComboBoxStyle::DropDownList);
    // The names are added in the order of their codes, so a list index is the code minus 1.
    // PrepareFromCurrent and the save both count on this, for the discount types as well.
    CB_TipLS.Items().Add(AccountTypeName(1));
    CB_TipLS.Items().Add(AccountTypeName(2));
    L_TipSkidki.Caption("Тип скидки");
    CB_TipSkidki.Style(ui::ComboBoxStyle::DropDownList);
    CB_TipSkidki.Items().Add(AccountDiscountTypeName(1));
    CB_TipSkidki.Items().Add(AccountDiscountTypeName(2));
    L_Percent.Caption("Процент постоянной скидки");
    L_Date.Caption("Дата создания");
    E_Date.ReadOnly(true);
    L_Summa.Caption("Накопленая сумма");
    Panel_Kod.Font().Name("Arial");
    Panel_Kod.Font().Size(14);
    Panel_Kod.Font().Style(ui::fsBold);
    RadioGroup1.Caption("Вменённая наценка");
    RadioGroup1.Items().Add("Нет");
    RadioGroup1.Items().Add("Есть");
    L_Nac.Caption("Процент наценки");
    Btn_Save.Caption("Записать");
    Btn_Scan.Caption("Сканировать код");
    Btn_Exit.Caption("Выход (отмена)");
    Btn_Exit.ModalResult(ui::mrCancel);
    BtnClearCod.Caption("Удалить код");
    // Btn_Save has no modal result of its own, so a refused save leaves the editor open. Only a
    // save that went through clicks this hidden button, which carries the OK result.
    Btn_OK.Visible(false);
    Btn_OK.ModalResult(ui::mrOk);

    OnCreate = ui::method(this, &TForm_LS::FormCreate);
    OnShow = ui::method(this, &TForm_LS::FormShow);
    Btn_Save.OnClick = ui::method(this, &TForm_LS::Btn_SaveClick);
    Btn_Scan.OnClick = ui::method(this, &TForm_LS::Btn_ScanClick);
    BtnClearCod.OnClick = ui::method(this, &TForm_LS::BtnClearCodClick);
    Btn_Table.OnClick = ui::method(this, &TForm_LS::Btn_TableClick);
    RadioGroup1.OnClick = ui::method(this, &TForm_LS::RadioGroup1Click);
    Btn_Exit.Cancel(true);
    Layout();
}

void TForm_LS::FormCreate(ui::Object&) {
    IsNew = false;
    ScanCode.clear();
    CommonFormPrologue(*this);
}

void TForm_LS::FormShow(ui::Object&) {
    E_Summa.ReadOnly(true);
    Btn_Table.Height(E_Pasport.Height());
}

void TForm_LS::ShowCardState(bool hasCard) {
    Panel_Kod.Caption(hasCard ? kHasCardText : kNoCardText);
    Panel_Kod.Font().Color(hasCard ? kGreen : kBlack);
}

void TForm_LS::PrepareNew() {
    // Setting RadioGroup1 below fires its click. Without the guard, merely preparing a blank
    // account would delete the use_nac row from MY_PARAM.
    Filling guard(filling);
    IsNew = true;
    E_Name.Text("");
    E_Pasport.Text("");
    M_Dop.Text("");
    CB_TipLS.ItemIndex(0);
    CB_TipSkidki.ItemIndex(0);
    E_Percent.Text("0");
    E_Date.Text(text::date_to_str(text::today()));
    E_Summa.Text("0");
    // The form object is reused, so a code left over from the previous account would otherwise be
    // saved with the new one.
    ScanCode.clear();
    ShowCardState(false);
    RadioGroup1.ItemIndex(0);
    E_Nac.Text("0");
}

void TForm_LS::PrepareFromCurrent(db::Query& ls) {
    // Here the guard keeps the loading of an account with USE_NAC = "Y" from inserting a use_nac
    // row as if the user had clicked.
    Filling guard(filling);
    IsNew = false;
    E_Name.Text(ls.FieldByName("FIO").AsString());
    E_Pasport.Text(ls.FieldByName("PASPORT").AsString());
    // The stored codes start at 1 and the list at 0: TIP 2 selects index 1, and the save adds the
    // 1 back.
    CB_TipLS.ItemIndex(ls.FieldByName("TIP").AsInteger() - 1);
    CB_TipSkidki.ItemIndex(ls.FieldByName("TIP_SKIDKI").AsInteger() - 1);
    E_Percent.Text(ls.FieldByName("PERCENT").AsString());
    E_Date.Text(ls.FieldByName("DATE_REG").AsString());
    E_Summa.Text(ls.FieldByName("SUMMA").AsString());
    M_Dop.Text(ls.FieldByName("DOP").AsString());
    E_Nac.Text(ls.FieldByName("PERCENT_NAC").AsString());
    // Only the exact text "Y" selects the second button; anything else shows as no markup.
    RadioGroup1.ItemIndex(ls.FieldByName("USE_NAC").AsString() == "Y" ? 1 : 0);
    // A null column becomes an empty string, which throughout this form means that the account has
    // no card.
    ScanCode = ls.FieldByName("SCANCODE").IsNull() ? std::string() : ls.FieldByName("SCANCODE").AsBytes();
    ShowCardState(!ScanCode.empty());
}

void TForm_LS::AcceptCard(const std::string& scrambled) {
    ScanCode = scrambled;
    ShowCardState(!ScanCode.empty());
}

// The dialog's result is not looked at. A code arrives only through AcceptCard, and if that is not
// called ScanCode keeps its value.
void TForm_LS::Btn_ScanClick(ui::Object&) { Form_Scan->ShowModal(); }

void TForm_LS::BtnClearCodClick(ui::Object&) {
    // Only the waiting code is dropped. The stored row keeps its card until the account is saved,
    // so leaving through Btn_Exit keeps it.
    ScanCode.clear();
    // This text differs in spelling from the one the openers show.
    Panel_Kod.Caption("Нет сканированного кода");
    Panel_Kod.Font().Color(ui::clBtnText);
}

void TForm_LS::Btn_TableClick(ui::Object&) {
    TForm_TableInfoLS& pick = *Form_TableInfoLS;
    // The text is replaced only when the user confirmed and the query really stands on a row;
    // otherwise what was typed before remains.
    if (pick.ShowModal() == ui::mrOk && pick.Q1.Active() && !pick.Q1.IsEmpty())
        E_Pasport.Text(pick.Q1.FieldByName("STRING_PARAM").AsString());
    // The pick list's query is closed whether or not a row was taken from it.
    pick.Q1.Close();
}

void TForm_LS::RadioGroup1Click(ui::Object&) {
    if (filling) return;
    TForm_Base& base = *Form_Base;
    // The position is read before the write unit starts, so a repeated attempt writes the same
    // choice.
    const bool on = RadioGroup1.ItemIndex() == 1;
    core::writer::RunWriteUnit(base.TransactionWrite, [&] {
        // The setting is the presence of the row itself: switching on inserts it, switching off
        // deletes it. This happens at the click, so cancelling the editor afterwards does not undo
        // it.
        if (on)
            ExecWrite({"INSERT INTO MY_PARAM (NAME_PARAM) VALUES (:NP)"},
                      [](db::Query& q) { q.ParamByName("NP").AsString("use_nac"); });
        else
            ExecWrite({"DELETE FROM MY_PARAM WHERE NAME_PARAM = :NP"},
                      [](db::Query& q) { q.ParamByName("NP").AsString("use_nac"); });
    });
}

void TForm_LS::Btn_SaveClick(ui::Object&) {
    const char separator = text::locale().decimal_separator;
    // The texts are copied once, so the checks, the record and the log line all work on the same
    // input.
    const std::string name = E_Name.Text(), percent = E_Percent.Text(), nac = E_Nac.Text(), summa = core::TypedNumber(E_Summa.Text());
    // The cast to void lets a handler without a result show the refusal and leave in one
    // statement.
    if (name.empty()) return (void)Refuse(E_Name, "Нет имени лицевого счёта !");
    // A sign or a decimal separator fails this test, so only the upper limit remains to be
    // checked: "-5" is refused here, 100 is accepted and 101 is refused below.
    if (!text::all_digits(percent))
        return (void)Refuse(E_Percent,
                            "В поле \"Процент постоянной скидки\" должно находиться целое число от 0 до 100 !");
    const std::int32_t percentValue = text::str_to_int32(percent);
    if (percentValue > 100)
        return (void)Refuse(E_Percent,
                            "В поле \"Процент постоянной скидки\" должно находиться целое число не более 100 !");
    if (!text::all_digits(nac))
        return (void)Refuse(E_Nac, "В поле \"Процент наценки\" должн находится ноль или целое число !");
    const std::int32_t nacValue = text::str_to_int32(nac);
    if (nacValue > 5000)
        return (void)Refuse(E_Nac, "В поле \"Процент наценки\" должно находиться целое число не более 5000 !");
    if (!text::digits_only(summa, separator))
        return (void)Refuse(E_Summa, "В поле \"Накопленая сумма\" должно находиться положительное число !");
    // Conversions that fail stop the save here, before anything is written.
    const double summaValue = text::str_to_float(summa);
    const text::DateTime dateReg = text::str_to_date(E_Date.Text());
    const bool markup = RadioGroup1.ItemIndex() == 1;

    db::Query& ls = Form_Base->QLS;
    R_Record rec;
    rec.TableName = "LS";
    // An update goes to the row on which the account query stands, so the opener must leave it on
    // the account being edited. For a new account this key is replaced by the one InsertRecord
    // returns.
    rec.KOD = ls.Active() && !ls.IsEmpty() ? ls.FieldByName("KOD").AsInt64() : 0;
    R_Field summaField;
    summaField.Name = "SUMMA";
    summaField.FieldType = kFieldFloat;
    summaField.FloatValue = summaValue;
    R_Field dateField;
    dateField.Name = "DATE_REG";
    dateField.FieldType = kFieldDate;
    dateField.DateValue = dateReg;
    const R_Field fields[] = {
        TextField("FIO", name),
        TextField("PASPORT", E_Pasport.Text()),
        summaField,
        TextField("SCANCODE", ScanCode, true),
        IntegerField("PERCENT", percentValue),
        IntegerField("TIP", CB_TipLS.ItemIndex() + 1),
        IntegerField("TIP_SKIDKI", CB_TipSkidki.ItemIndex() + 1),
        dateField,
        TextField("DOP", M_Dop.Text()),
        TextField("USE_NAC", markup ? "Y" : "N"),
        IntegerField("PERCENT_NAC", nacValue),
    };
    // The sum the editor shows cannot be changed in it, and closing an order
    // on the account recomputes it meanwhile (on any workstation): an update
    // leaves it to the database instead of writing back a stale value.
    rec.Count = 0;
    // Count is both the next free slot and the final number of fields, so the record has no gap
    // when SUMMA is left out: a new account writes 11 fields, an update 10.
    for (const R_Field& f : fields)
        if (IsNew || f.Name != "SUMMA") rec.Fields[rec.Count++] = f;
    SharedRecord = rec;

    std::string log = IsNew ? "Создан новый лицевой счёт < " : "Записаны изменения в лицевой счёт < ";
    log += name + " > Паспорт: " + E_Pasport.Text() + ", Накопления: " + summa;
    if (!ScanCode.empty()) log += " Есть сканированый код";
    log += ", % скидки: " + percent + ", Тип Л/Сч: " + CB_TipLS.Text() + ", Тип скидки: " + CB_TipSkidki.Text();
    log += markup ? " вменённfz наценка " + nac + " " : std::string(" нет вменённой наценки ");
    // SharedRecord is a global that the write below changes, so each attempt needs this untouched
    // copy to start from.
    const R_Record written = SharedRecord;
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // Each attempt from the record as it was built (an insert draws its key).
        SharedRecord = written;
        // The key returned for a new account goes into SharedRecord.KOD, where the Locate below
        // and the opener look for it.
        if (IsNew)
            SharedRecord.KOD = Form_Main->InsertRecord(SharedRecord);
        else
            Form_Main->UpdateRecord(SharedRecord);
        // The line comes after the record inside the same unit, so an attempt whose record write
        // throws does not reach it.
        Form_Main->WriteLog(kAccountsArea, log);
    });

    // The list is read again to show the new values, and Locate then returns to the saved account,
    // since reopening loses the position.
    ls.Close();
    ls.Prepare();
    ls.Open();
    ls.Locate("KOD", db::Value(static_cast<long long>(SharedRecord.KOD)), db::LocateCaseInsensitive);
    // This is reached only when nothing above threw; after an exception the editor stays open with
    // the user's input.
    Btn_OK.Click();
}

void TForm_LS::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 600, 470);
    constexpr int labelW = 280, pickW = 30;
    const int fieldX = L::Margin + labelW + L::Gap;
    const int fieldW = Width() - L::Margin - fieldX;
    int y = L::Fields(*this,
                      {{&L_Name, &E_Name},
                       {&L_Pasport, &E_Pasport, fieldW - pickW - L::Gap},
                       {&L_TipLS, &CB_TipLS, 180},
                       {&L_TipSkidki, &CB_TipSkidki, 180},
                       {&L_Percent, &E_Percent, 60},
                       {&L_Date, &E_Date, 120},
                       {&L_Summa, &E_Summa, 120}},
                      L::Margin, L::Margin, labelW);
    // The E_Pasport row was made narrower by the button's width and a gap, which leaves room for
    // it at the right edge. Its top is known only after Fields has placed the edit.
    L::Cells({{&Btn_Table, pickW}}, Width() - L::Margin - pickW, E_Pasport.Top(), L::FieldHeight);
    y += L::Gap;
    // The imposed markup and its percentage.
    RadioGroup1.Columns(2);
    L::Cells({{&RadioGroup1, labelW}}, L::Margin, y, 46);
    L::Cells({{&L_Nac, 120}, {&E_Nac, 60}}, fieldX, y + 18, L::FieldHeight);
    y += 46 + L::Gap;
    y = L::Column({&M_Dop}, L::Margin, y, Width() - 2 * L::Margin, 70) + L::Gap;
    // The card: its state, read one, remove it.
    L::Cells({{&Panel_Kod, 330}, {&Btn_Scan, 130}, {&BtnClearCod, Width() - 3 * L::Margin - 330 - 130 - L::Gap}},
             L::Margin, y, 40);
    L::ButtonsBottomRight(*this, {&Btn_Save, &Btn_Exit}, 140);
    Btn_OK.SetBounds(Btn_Save.Left(), Btn_Save.Top(), Btn_Save.Width(), Btn_Save.Height());
}
