/*
 * Shows the order print settings and stores most of them at the moment they are clicked. The
 * handlers write either through print_files or through setting_rows, and they skip the write while
 * DataReady is false. The buffer size is the exception: it is checked and stored in
 * FormCloseQuery, which also derives ComPacingThreshold from it. The serial options are enabled
 * together with CBCom, and the report variant decides which of the two set-up buttons can be used.
 */
#include "printing/Unit_VariantsPrint.h"

#include "core/Unit_Main.h"

#include <cmath>

#include "core/Globals.h"
#include "core/SettingRows.h"
#include "core/Unit_BanOperations.h"
#include "core/Unit_Base.h"
#include "printing/BillPrinterRow.h"
#include "printing/LeaveButton.h"
#include "printing/PrintFiles.h"
#include "printing/Unit_COMport.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Print.h"
#include "printing/Unit_PrintParam.h"
#include "printing/Unit_PrintTurn.h"

TForm_VariantsPrint* Form_VariantsPrint = nullptr;

TForm_VariantsPrint::TForm_VariantsPrint() : ui::Form("Form_VariantsPrint") {
    Caption("Настройка печати заказов");
    RG_KS.Caption("Режимы печати заказов");
    RG_KS.Items() = {"Обычный", "Клиент", "Сервер"};
    RG_KS.ItemIndex(0);
    RadioGroup1.Caption("Варианты печати отчётов");
    RadioGroup1.Items() = {"MS Office (EXCEL)", "Прямая печать", "OpenOffice"};
    RadioGroup1.ItemIndex(0);
    CBCom.Caption("Печать заказа на COM порт");
    Label1.Caption("Величина символьного буфера принтера (байт):");
    E_Bufer.Text("1000");
    // The serial options start disabled, matching a cleared CBCom; EnableSerialOptions switches
    // them later.
    E_Bufer.Enabled(false);
    E_Bufer.Color(ui::clBtnFace);
    CB_Section.Caption("Сортировать блюда  по секциям + сумма секции");
    CB_Section.Enabled(false);
    RG_NameZakaz.Caption("При печати чека на COM брать информацию из поля");
    RG_NameZakaz.Items() = {"Чей заказ", "Лицевой счёт"};
    RG_NameZakaz.ItemIndex(0);
    RG_NameZakaz.Enabled(false);
    CB_AutoPrint.Caption("При закрытии заказа печатать его на принтере");
    CB_SelectSab.Caption("Перед печатью заказа выбрать шаблон");
    CB_ItogPartner.Caption("Печатать в заказе итог по каждому партнёру");
    CB_BanAndroid.Caption("Запрет на закрытие и печать заказов с Андроид клиентов");
    CB_GroupStrings.Caption("Группировка одинаковых блюд при печати  === >>");
    BitBtn1.Caption("Настройка шаблонов (EXCEL)");
    BitBtn2.Caption("Настройка прямой печати");
    Button1.Caption("Настройка COM");
    Button2.Caption("Дополнительно");
    BtnClearTurn.Caption("Очередь документов");
    BitBtn3.Caption("Информация");
    // Every change is stored as it is made; leaving stores the buffer size.
    LeaveButton(BtnExit, "Выход", ui::mrOk);
    OnCreate = ui::method(this, &TForm_VariantsPrint::FormCreate);
    OnShow = ui::method(this, &TForm_VariantsPrint::FormShow);
    OnCloseQuery = ui::method(this, &TForm_VariantsPrint::FormCloseQuery);
    RadioGroup1.OnClick = ui::method(this, &TForm_VariantsPrint::RadioGroup1Click);
    BitBtn1.OnClick = ui::method(this, &TForm_VariantsPrint::BitBtn1Click);
    BitBtn2.OnClick = ui::method(this, &TForm_VariantsPrint::BitBtn2Click);
    BitBtn3.OnClick = ui::method(this, &TForm_VariantsPrint::BitBtn3Click);
    RG_KS.OnClick = ui::method(this, &TForm_VariantsPrint::RG_KSClick);
    CBCom.OnClick = ui::method(this, &TForm_VariantsPrint::CBComClick);
    Button1.OnClick = ui::method(this, &TForm_VariantsPrint::Button1Click);
    Button2.OnClick = ui::method(this, &TForm_VariantsPrint::Button2Click);
    BtnClearTurn.OnClick = ui::method(this, &TForm_VariantsPrint::BtnClearTurnClick);
    // The cast below is unchecked, so this list may hold check boxes only. A box added here also
    // needs its key in OptionClick, or its clicks store nothing.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&CB_Section, &CB_AutoPrint, &CB_SelectSab,
                                                              &CB_ItogPartner, &CB_GroupStrings})
        static_cast<ui::CheckBox*>(c)->OnClick = ui::method(this, &TForm_VariantsPrint::OptionClick);
    RG_NameZakaz.OnClick = ui::method(this, &TForm_VariantsPrint::OptionClick);
    CB_BanAndroid.OnClick = ui::method(this, &TForm_VariantsPrint::CB_BanAndroidClick);
    Layout();
}

void TForm_VariantsPrint::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 600, 486);
    // The settings on the left, each set-up button beside what it sets up.
    constexpr int leftW = 370, rightW = 200, indent = 20;
    constexpr int rightX = L::Margin + leftW + L::Gap;
    constexpr int rowGap = 4;
    RG_KS.Columns(3);
    L::Cells({{&RG_KS, leftW}}, L::Margin, L::Margin, 46);
    L::Cells({{&BtnClearTurn, rightW}}, rightX, L::Margin + 8, L::ButtonHeight);
    // y walks down the left column, and each block adds its own height and a gap. The heights are
    // repeated in these sums (46 here, 76 for RadioGroup1), so a changed height must be changed in
    // both places.
    int y = L::Margin + 46 + L::Gap;
    L::Cells({{&RadioGroup1, leftW}}, L::Margin, y, 76);
    L::Column({&BitBtn1, &BitBtn2}, rightX, y + 4, rightW, 32);
    y += 76 + L::Gap;
    // The serial bill printer and the options that depend on it.
    L::Cells({{&CBCom, leftW}}, L::Margin, y, L::FieldHeight);
    L::Cells({{&Button1, rightW}}, rightX, y - 3, 30);
    y += L::FieldHeight + rowGap;
    // The indent marks this row and the next two as belonging to CBCom above them.
    L::Cells({{&Label1, 284}, {&E_Bufer, 60}}, L::Margin + indent, y, L::FieldHeight);
    y += L::FieldHeight + rowGap;
    L::Cells({{&CB_Section, leftW - indent}}, L::Margin + indent, y, L::FieldHeight);
    y += L::FieldHeight + rowGap;
    RG_NameZakaz.Columns(2);
    L::Cells({{&RG_NameZakaz, leftW - indent}}, L::Margin + indent, y, 46);
    y += 46 + L::Gap;
    y = L::Column({&CB_AutoPrint, &CB_SelectSab, &CB_ItogPartner, &CB_BanAndroid}, L::Margin, y, leftW,
                  L::FieldHeight, rowGap) +
        rowGap;
    L::Cells({{&CB_GroupStrings, 330}, {&BitBtn3, 120}}, L::Margin, y, L::FieldHeight + 6);
    L::ButtonsBottomRight(*this, {&Button2, &BtnExit}, 130);
}

namespace {

const char* const kBufferText = "Поле величины буфера должно содержать целое положительное число без пробелов !";
const char* const kGroupingInfo =
    "Включение этого параметра обеденит и суммирует все дополнительные добавления одного и того же блюда в заказе в "
    "одну строчку в чеке или бланке заказа. Например, блюдо добавлено в заказ три раза по одной порции: в чеке или "
    "бланке будет одна строка с тремя порциями и их суммой.";

// The buffer size typed, when it is one: digits only, at most kMaxBuffer.
bool BufferSize(const std::string& s, long long& out) {
    // Seven digits are enough for kMaxBuffer and keep std::stoll from overflowing. "1000" passes,
    // while "", "-5", "10 00" and "12345678" are refused before any conversion.
    if (s.empty() || s.size() > 7) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // The output is set before the limit is tested, so "9999999" changes it and still returns
    // false; callers must look at the result first.
    out = std::stoll(s);
    return out <= TForm_VariantsPrint::kMaxBuffer;
}

// A quarter of the buffer, halves to the even neighbour.
int Threshold(long long size) { return static_cast<int>(std::nearbyint(static_cast<double>(size) / 4.0)); }

}  // namespace

// The threshold is worked out here from the text in E_Bufer, so it is set before the window is
// first closed; text that is no valid size gives kDefaultComPacingThreshold. The closing call to
// RadioGroup1Click brings the set-up buttons in line with the variant.
void TForm_VariantsPrint::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    RG_KS.ItemIndex(printing::print_files::ReadPrintMode());
    printing::print_files::LoadMyPrtPar();
    long long size = 0;
    ComPacingThreshold = BufferSize(E_Bufer.Text(), size) ? Threshold(size) : kDefaultComPacingThreshold;
    RadioGroup1Click(*this);
}

// Only variant 1, direct printing, enables BitBtn2; the other variants enable BitBtn1, so one of
// the two is available at a time.
void TForm_VariantsPrint::FormShow(ui::Object&) {
    BitBtn2.Enabled(RadioGroup1.ItemIndex() == 1);
    BitBtn1.Enabled(RadioGroup1.ItemIndex() != 1);
}

// The buttons are refreshed before the DataReady test, so they follow the choice even when nothing
// can be stored yet.
void TForm_VariantsPrint::RadioGroup1Click(ui::Object& sender) {
    FormShow(sender);
    if (!DataReady) return;
    printing::print_files::WriteMyPrtPar(RadioGroup1.ItemIndex());
}

// The variant is written before the template window opens, and this window closes once that one
// returns.
void TForm_VariantsPrint::BitBtn1Click(ui::Object&) {
    if (!DataReady) return;
    printing::print_files::WriteMyPrtPar(RadioGroup1.ItemIndex());
    Form_Print->ShowModal();
    Close();
}

void TForm_VariantsPrint::BitBtn2Click(ui::Object&) {
    if (!DataReady) return;
    // The button is enabled only for variant 1, so the constant equals the current choice.
    printing::print_files::WriteMyPrtPar(1);
    Form_PrintParam->ShowModal();
    Close();
}

void TForm_VariantsPrint::BitBtn3Click(ui::Object&) { ui::ShowMessage(kGroupingInfo); }

void TForm_VariantsPrint::RG_KSClick(ui::Object&) {
    if (!DataReady) return;
    const int mode = RG_KS.ItemIndex();
    printing::print_files::WritePrintMode(mode);
    // The group's items count from 0: "Обычный" is 0, "Клиент" 1 and "Сервер" 2, so only the
    // server mode passes true here. Leaving that mode passes false.
    Form_Base->ArmPrintServer(mode >= 2);
}

// Besides enabling the controls it recolours E_Bufer, so that the edit looks like part of the
// window face while it cannot be typed in.
void TForm_VariantsPrint::EnableSerialOptions(bool on) {
    CB_Section.Enabled(on);
    E_Bufer.Enabled(on);
    E_Bufer.Color(on ? ui::clWindow : ui::clBtnFace);
    RG_NameZakaz.Enabled(on);
}

// The default printer row is put in before the switch is stored, whether the box was ticked or
// cleared. The dependent controls change only after WriteSetting has returned.
void TForm_VariantsPrint::CBComClick(ui::Object&) {
    if (!DataReady) return;
    const bool on = CBCom.Checked();
    core::setting_rows::WriteSetting([on] {
        // The printer's settings stay when the box is cleared, so ticking it
        // again brings them back.
        printing::bill_printer_row::InsertDefaultIfMissing();
        core::setting_rows::Switch("zakazcomexists", on);
    });
    EnableSerialOptions(on);
}

void TForm_VariantsPrint::Button1Click(ui::Object&) {
    TForm_COMport& d = *Form_COMport;
    d.LoadSlot(printing::bill_printer_row::ReadOrCreate(d.DialogSlot()));
    // Any result other than mrOk leaves without the Write below, so edits in the dialog are not
    // stored.
    if (d.ShowModal() != ui::mrOk) return;
    printing::bill_printer_row::Write(Form_MyPrint->Slot(6));
}

void TForm_VariantsPrint::Button2Click(ui::Object&) { Form_BanOperations->ShowModal(); }

void TForm_VariantsPrint::BtnClearTurnClick(ui::Object&) { Form_PrintTurn->ShowModal(); }

// One handler serves six controls and tells them apart by address. RG_NameZakaz counts as on for
// its second item, "Лицевой счёт"; the check boxes count as on when ticked.
void TForm_VariantsPrint::OptionClick(ui::Object& sender) {
    if (!DataReady) return;
    const char* key = nullptr;
    bool on = false;
    if (&sender == &RG_NameZakaz) {
        key = "PrintComLS";
        on = RG_NameZakaz.ItemIndex() == 1;
    } else {
        const struct {
            ui::CheckBox* box;
            const char* key;
        } boxes[] = {{&CB_Section, "PrintSectionItog"},
                     {&CB_AutoPrint, "AutoPrintZakOnClose"},
                     {&CB_SelectSab, "SelectSab"},
                     {&CB_ItogPartner, "prt_itogpartner"},
                     {&CB_GroupStrings, "GroupStringInChck"}};
        for (const auto& b : boxes)
            if (&sender == b.box) {
                key = b.key;
                on = b.box->Checked();
            }
    }
    // A sender that is not in the table leaves the key null, and nothing is written.
    if (!key) return;
    core::setting_rows::WriteSetting([key, on] { core::setting_rows::Switch(key, on); });
}

// Kept apart from OptionClick because this write also passes a heading and a sentence that differs
// between forbidding and allowing.
void TForm_VariantsPrint::CB_BanAndroidClick(ui::Object&) {
    if (!DataReady) return;
    const bool on = CB_BanAndroid.Checked();
    core::setting_rows::WriteSetting([on] { core::setting_rows::Switch("BanAndroidClose", on); }, "Настройки",
                               on ? "Запретить закрытие и печать заказов из Андроид клиентов"
                                  : "Разрешить закрытие и печать заказов из Андроид клиентов");
}

// An invalid size keeps the window open and leaves both the stored value and the threshold as they
// were. The text is checked even when CBCom is cleared and E_Bufer disabled, which is why CanFocus
// is asked before the focus is moved.
void TForm_VariantsPrint::FormCloseQuery(ui::Object&, bool& canClose) {
    long long size = 0;
    if (!BufferSize(E_Bufer.Text(), size)) {
        canClose = false;
        ui::ShowMessage(kBufferText);
        if (E_Bufer.CanFocus()) E_Bufer.SetFocus();
        return;
    }
    if (DataReady)
        core::setting_rows::WriteSetting(
            [size] { core::setting_rows::Store("LengthBufferCom", core::settings::Column::Integer, std::int64_t{size}); });
    // Updated even when DataReady is false, so the pacing follows the typed size though no row was
    // stored. A size of 1000 sets it to 250.
    ComPacingThreshold = Threshold(size);
}
