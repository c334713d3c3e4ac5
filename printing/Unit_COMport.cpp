/*
 * Edits the settings of one serial printer in a dialog: LoadSlot copies a ComPrinterSlot into the
 * controls and DialogSlot builds one back from them. Whether the cash desk settings window is
 * showing decides the target: with it the slot is the section in Tag, without it the slot is
 * number 6. OK runs in two stages, as BtnOkClick checks the width and only then clicks the hidden
 * BitBtn1, whose handler stores the slot. The test button prints from the controls and stores
 * nothing.
 */
#include "printing/Unit_COMport.h"

#include "core/Unit_Main.h"
#include "platform/text/format.h"
#include "printing/ComOutput.h"
#include "printing/Unit_MyPrint.h"

TForm_COMport* Form_COMport = nullptr;

namespace {

// The position in this table is also the index in CBSpeed. Index 6, "9600", is the preset in the
// constructor and the fallback in LoadSlot, so a speed inserted before it means changing both
// numbers.
const char* const kSpeeds[] = {"110",   "300",   "600",   "1200",  "2400",   "4800",   "9600",  "14400",
                               "19200", "38400", "56000", "57600", "115200", "128000", "256000"};

bool SettingsWindowShowing() { return Form_MyPrint && Form_MyPrint->Showing(); }

}  // namespace

TForm_COMport::TForm_COMport() : ui::Form("Form_COMport") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    // Keep these in order without gaps: LoadSlot computes the index from the digit of the port
    // name.
    CBNum.Items() = {"com1", "com2", "com3", "com4", "com5", "com6", "com7", "com8", "com9"};
    CBNum.Style(ui::ComboBoxStyle::DropDownList);
    CBNum.ItemIndex(0);
    for (const char* s : kSpeeds) CBSpeed.Items().Add(s);
    CBSpeed.Style(ui::ComboBoxStyle::DropDownList);
    CBSpeed.ItemIndex(6);
    RGTable.Caption("Кодовая страница");
    RGTable.Items() = {"866", "1251"};
    RGTable.ItemIndex(0);
    Label1.Caption("Количество символов в строке:");
    ELength.Text("40");
    CBCut.Caption("Автоотрез чека");
    RG_TypePRT.Caption("Система команд принтера");
    RG_TypePRT.Items() = {"Epson стандарт", "Pelgor (600, 700)", "TM200"};
    RG_TypePRT.ItemIndex(0);
    BtnOk.Caption("OK");
    BtnTest.Caption("ТЕСТ");
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
    BitBtn1.Visible(false);
    // The OK result sits on the hidden button and BtnOk is given none here, so a refused width
    // leaves the dialog open for correction.
    BitBtn1.ModalResult(ui::mrOk);
    BtnCancel.Caption("Отмена");
    Label2.Caption("№ порта");
    Label3.Caption("Скорость обмена");
    OnShow = ui::method(this, &TForm_COMport::FormShow);
    BtnOk.OnClick = ui::method(this, &TForm_COMport::BtnOkClick);
    BtnTest.OnClick = ui::method(this, &TForm_COMport::BtnTestClick);
    BitBtn1.OnClick = ui::method(this, &TForm_COMport::BitBtn1Click);
    Layout();
}

void TForm_COMport::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 430, 300);
    int y = L::Fields(*this, {{&Label2, &CBNum, 110}, {&Label3, &CBSpeed, 110}, {&Label1, &ELength, 60}}, L::Margin,
                      L::Margin, 200);
    y += L::Gap;
    RGTable.Columns(2);
    L::Cells({{&RGTable, 200}}, L::Margin, y, 46);
    L::Cells({{&CBCut, 190}}, L::Margin + 200 + 2 * L::Gap, y + 16, L::FieldHeight);
    y += 46 + L::Gap;
    L::Cells({{&RG_TypePRT, Width() - 2 * L::Margin}}, L::Margin, y, 84);
    L::ButtonsBottomRight(*this, {&BtnOk, &BtnTest, &BtnCancel});
    // The hidden confirming button takes OK's place.
    BitBtn1.SetBounds(BtnOk.Left(), BtnOk.Top(), BtnOk.Width(), BtnOk.Height());
}

void TForm_COMport::LoadSlot(const ComPrinterSlot& slot) {
    // The port by its fourth character: "com3" selects the third entry.
    const char d = slot.port.size() >= 4 ? slot.port[3] : '1';
    // A name shorter than four characters was read as '1' and gives index 0; a fourth character
    // outside '1' to '9' gives 0 too.
    CBNum.ItemIndex(d >= '1' && d <= '9' ? d - '1' : 0);
    // Stays at 9600 when the slot's speed is not in the table; 115200, for instance, is found at
    // index 12.
    int speed = 6;
    for (int i = 0; i < static_cast<int>(std::size(kSpeeds)); ++i)
        if (std::to_string(slot.speed) == kSpeeds[i]) speed = i;
    CBSpeed.ItemIndex(speed);
    RGTable.ItemIndex(slot.cp866 ? 0 : 1);
    CBCut.Checked(slot.cut);
    ELength.Text(std::to_string(slot.width));
    // The command set is the radio index itself, so the order of the items in RG_TypePRT fixes the
    // meaning of the stored number.
    RG_TypePRT.ItemIndex(slot.commandSet >= 0 && slot.commandSet <= 2 ? slot.commandSet : 0);
}

ComPrinterSlot TForm_COMport::DialogSlot() const {
    ComPrinterSlot s;
    s.port = CBNum.ItemIndex() >= 0 ? CBNum.Items()[CBNum.ItemIndex()] : "com1";
    std::int32_t v = 0;
    // `v` is shared by both conversions, but is used only where the conversion just made has
    // succeeded.
    s.speed = CBSpeed.ItemIndex() >= 0 && text::try_str_to_int32(CBSpeed.Items()[CBSpeed.ItemIndex()], v) ? v : 9600;
    s.cp866 = RGTable.ItemIndex() == 0;
    s.cut = CBCut.Checked();
    s.width = text::try_str_to_int32(ELength.Text(), v) ? v : 40;
    s.commandSet = RG_TypePRT.ItemIndex() < 0 ? 0 : RG_TypePRT.ItemIndex();
    return s;
}

void TForm_COMport::FormShow(ui::Object&) {
    // Without the settings window only the caption is set: the controls keep the values they had
    // before showing, and Tag is not looked at.
    if (!SettingsWindowShowing()) {
        Caption("Настройка COM-принтера для заказа");
        return;
    }
    const int n = static_cast<int>(Tag());
    Caption("Секция №" + std::to_string(n) + ", настройка COM-принтера");
    if (n >= 1 && n <= TForm_MyPrint::SectionCount) LoadSlot(Form_MyPrint->Slot(n));
}

void TForm_COMport::BtnOkClick(ui::Object&) {
    const std::string w = ELength.Text();
    bool digits = !w.empty();
    // Signs, blanks and decimal points are refused along with letters, and an empty text is
    // already false from the start.
    for (char c : w) digits = digits && c >= '0' && c <= '9';
    if (!digits) {
        ui::ShowMessage("В поле \"Количество символов в строке\" должно быть целое положительное число !");
        if (ELength.CanFocus()) ELength.SetFocus();
        return;
    }
    // More digits than any width has cannot be a width either.
    const long long v = w.size() > 6 ? 1000000 : std::stoll(w);
    // Accepts 10 to 199. std::stoll sees six digits at most and cannot overflow; a longer text
    // counts as 1000000 and is refused here.
    if (v < 10 || v > 199) {
        ui::ShowMessage("Число должно быть больше 9 и меньше 200 !");
        if (ELength.CanFocus()) ELength.SetFocus();
        return;
    }
    BitBtn1.Click();
}

void TForm_COMport::BitBtn1Click(ui::Object&) {
    const ComPrinterSlot s = DialogSlot();
    if (!SettingsWindowShowing()) {
        Form_MyPrint->Slot(6) = s;
        return;
    }
    const int n = static_cast<int>(Tag());
    // A Tag outside the sections stores nothing and leaves the captions alone.
    if (n < 1 || n > TForm_MyPrint::SectionCount) return;
    Form_MyPrint->Slot(n) = s;
    // The settings window shows the slot as a text, which has to be renewed together with the
    // slot.
    Form_MyPrint->PS(n).Caption(ComPrinterSpec(s));
}

void TForm_COMport::BtnTestClick(ui::Object&) {
    using namespace printing::com_output;
    // Taken straight from the controls, so a width that OK would refuse does not stop the test.
    ComPrinterSlot s = DialogSlot();
    serial::Port& port = Form_Main->CommPortDriver1;
    if (!OpenComPrinter(port, s)) {
        ui::ShowMessage(ConnectFailedText(s.port));
        return;
    }
    // A failed send shows its message but does not end the test: the following lines are still
    // tried, each with a message of its own.
    auto send = [&](const std::string& bytes) {
        if (!SendComBytes(port, bytes)) ui::ShowMessage(kSendFailedText);
    };
    // The Latin line as it is; the Cyrillic ones in the chosen code page.
    send("1234567890 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n");
    send(PrinterBytes(s, "АБВГДЕЁЖЗИКЛМНОПРСТУФХЦЧШЬЩЪЭЮЯ") + "\r\n");
    send(PrinterBytes(s, "абвгдеёжзиклмнопрстуфхцчшьщъэюя") + "\r\n");
    // Seven line feeds move the printed lines on before the cut.
    send(std::string(7, '\n'));
    // Each set cuts with its own sequence (set 2 like set 0).
    const std::string cut = CutBytes(s.commandSet, s.cut);
    if (!cut.empty()) send(cut);
    // The port is the main form's shared object, so it is released once the test is over.
    port.close();
}
