/*
 * Lets the user choose a printer by the caret's position in a memo. The opener sets Current first;
 * FormShow writes one name a line and puts the caret on that name, and after OK the opener calls
 * Chosen, which cuts the caret's line out of the same text. Both methods count UTF-32 characters,
 * not bytes, so they have to change together.
 */
#include "printing/Unit_PrinterSelect.h"

#include "core/Unit_Main.h"

#include "platform/print/messages.h"
#include "platform/print/printer.h"
#include "platform/text/codepage.h"

TForm_PrinterSelect* Form_PrinterSelect = nullptr;

TForm_PrinterSelect::TForm_PrinterSelect() : ui::Form("Form_PrinterSelect") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Выбор принтера");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);
    L_NoPrinters.Caption(print::messages::no_printer());
    L_NoPrinters.WordWrap(true);
    L_NoPrinters.Visible(false);
    OnShow = ui::method(this, &TForm_PrinterSelect::FormShow);
    M_Printers.OnDblClick = ui::method(this, &TForm_PrinterSelect::M_PrintersDblClick);
    Layout();
}

void TForm_PrinterSelect::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 420, 320);
    L::Fill(M_Printers, L::Margin, L::ButtonHeight + L::Gap);
    L_NoPrinters.SetBounds(M_Printers.Left(), M_Printers.Top(), M_Printers.Width(), M_Printers.Height());
    L::ButtonsBottomRight(*this, {&BitBtn1, &BitBtn2});
}

void TForm_PrinterSelect::FormShow(ui::Object&) {
    std::string lines;
    int caret = 0;
    try {
        for (const std::string& n : print::printer_names()) {
            if (!lines.empty()) lines += "\r\n";
            // Measured before the name is appended, so the length so far is the offset of its
            // first character: after "AB" and CR LF the next name starts at 4.
            if (n == Current && !Current.empty()) caret = static_cast<int>(text::utf8_to_u32(lines).size());
            lines += n;
        }
    } catch (const print::PrintError& e) {
        ui::ShowMessage(e);
    }
    M_Printers.Text(lines);
    M_Printers.SelStart(caret);
    // An empty list gives OK no name to take: the printer stays as it was.
    M_Printers.Visible(!lines.empty());
    L_NoPrinters.Visible(lines.empty());
}

void TForm_PrinterSelect::M_PrintersDblClick(ui::Object&) { ModalResult(ui::mrOk); }

std::string TForm_PrinterSelect::Chosen() const {
    // The caret counts characters; the lines end in CR LF.
    const std::u32string all = text::utf8_to_u32(M_Printers.Text());
    std::size_t caret = static_cast<std::size_t>(std::max(0, M_Printers.SelStart()));
    if (caret > all.size()) caret = all.size();
    std::size_t begin = 0;
    // At caret 0 the first line is meant, and caret - 1 would wrap round to the largest size_t.
    if (caret > 0) {
        // In "AB", CR LF, "CD", caret 4 finds the LF at 3 and begins at 4, giving "CD"; caret 2
        // finds none and gives "AB".
        const std::size_t nl = all.rfind(U'\n', caret - 1);
        if (nl != std::u32string::npos) begin = nl + 1;
    }
    std::size_t end = all.find_first_of(U"\r\n", begin);
    if (end == std::u32string::npos) end = all.size();
    return text::u32_to_utf8(all.substr(begin, end - begin));
}
