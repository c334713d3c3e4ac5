// Sums in words and label wrapping of the utility window.

#include <string>

#include "core/FormLookup.h"
#include "core/Unit_Util.h"
#include "core/words/words.h"
#include "platform/text/codepage.h"

std::string TForm_Util::SummaPropis(double amount) {
    // The settings sheet's controls are the settings record: read them now,
    // so a change on the sheet shows in the next bill at once.
    core::words::CurrencySettings s;
    s.my_language = core::forms::ControlAt<ui::RadioGroup>("Form_Main.RG_Language").ItemIndex();
    s.ROD = core::forms::ControlAt<ui::RadioGroup>("Form_Main.RadioGroupRod").ItemIndex();
    s.NAME_RUB = core::forms::ControlAt<ui::Edit>("Form_Main.E_Rub").Text();
    s.NAME_KOP = core::forms::ControlAt<ui::Edit>("Form_Main.E_Kop").Text();
    return core::words::SummaPropis(amount, s);
}

std::string TForm_Util::NumberPropisRu(std::string_view number, int wordGender) {
    return core::words::NumberPropisRu(number, wordGender);
}

std::string TForm_Util::NumberPropisUa(std::string_view number, int wordGender) {
    return core::words::NumberPropisUa(number, wordGender);
}

void TForm_Util::WrapLabel(const std::string& text, ui::Label& label) {
    if (text.empty()) return;
    std::u32string chars = text::utf8_to_u32(text);
    int count = 0;
    for (char32_t& c : chars) {
        ++count;
        if (c == U' ' && count > 27) {
            c = U'\r';
            count = 0;
        }
    }
    label.Caption(text::u32_to_utf8(chars));
}
