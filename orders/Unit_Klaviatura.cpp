/*
 * Drives an on-screen keyboard that searches the dish list of Form_Vibor and adds the dish chosen
 * there to the order. Letter keys build the text in E_Nabor, and SearchChanged hands it on and
 * restarts the list's timer. The number pad fills E_Klava, and Btn_OKSClick combines that quantity
 * with the current row of Form_Vibor's QStr. The scroll keys move that same row, so the list
 * position is shared by both windows. LayoutRussian picks the key captions, which are also what
 * gets typed.
 */
#include "orders/Unit_Klaviatura.h"

#include <cmath>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/Unit_Section.h"

TForm_Klaviatura* Form_Klaviatura = nullptr;

namespace {

const char* const kCaption = "Виртуальная клавиатура";

// Index n - 1 holds the caption of letter key n, in rows of 12, 11 and 10 keys. Both tables must
// keep this length and row order, because a change of language only swaps the captions.
const char* const kCyrillic[TForm_Klaviatura::LetterCount] = {
    "Й", "Ц", "У", "К", "Е", "Н", "Г", "Ш", "Щ", "З", "Х", "Ъ", "Ф", "Ы", "В", "А", "П",
    "Р", "О", "Л", "Д", "Ж", "Э", "Я", "Ч", "С", "М", "И", "Т", "Ь", "Б", "Ю", "Ё"};
const char* const kLatin[TForm_Klaviatura::LetterCount] = {
    "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "(", ")", "A", "S", "D", "F", "G",
    "H", "J", "K", "L", ":", "\"", "Z", "X", "C", "V", "B", "N", "M", "<", ">", "?"};

// А–Я and A–Z to lower case, Ё to ё; punctuation unchanged.
std::string Lower(const std::string& key) {
    std::u32string s = text::utf8_to_u32(key);
    for (char32_t& c : s) {
        // In both alphabets the small letters lie 32 code points above the capitals, as U+0410 and
        // U+0430 do. Ё stands outside the А–Я range and its small form is 80 further on, so it
        // needs its own branch.
        if ((c >= U'А' && c <= U'Я') || (c >= U'A' && c <= U'Z'))
            c += 32;
        else if (c == U'Ё')
            c = U'ё';
    }
    return text::u32_to_utf8(s);
}

}  // namespace

TForm_Klaviatura::TForm_Klaviatura() : ui::Form("Form_Klaviatura") {
    Caption(kCaption);
    // The keys have to exist before LabelKeys and Layout run at the end, since both reach them
    // through Letter and Digit.
    for (int n = 1; n <= LetterCount; ++n) {
        auto& b = letters_[n - 1];
        b = std::make_unique<ui::Button>(this, "Btn_" + std::to_string(n));
        b->Tag(n);
        b->OnClick = ui::method(this, &TForm_Klaviatura::LetterClick);
    }
    orders::DigitKeys keys{};
    for (int d = 0; d < 10; ++d) {
        digits_[d] = std::make_unique<ui::Button>(this, "Btn_Digit" + std::to_string(d));
        keys[d] = digits_[d].get();
    }
    orders::SetUpDigitKeys(keys, ui::method(this, &TForm_Klaviatura::DigitClick));
    E_Nabor.ReadOnly(true);
    E_Klava.ReadOnly(true);
    Btn_OKS.Caption("OK");
    Btn_Section.Caption("Секции");
    BtnExit.ModalResult(ui::mrCancel);
    Btn_ScreenSaver.ModalResult(ui::mrCancel);
    Btn_Space.Caption(" ");
    Btn_Koma.Caption(",");
    TimerScroll.Enabled(false);
    TimerScroll.Interval(110);
    Btn_Space.OnClick = ui::method(this, &TForm_Klaviatura::Btn_SpaceClick);
    Btn_RU.OnClick = ui::method(this, &TForm_Klaviatura::LanguageClick);
    Btn_EN.OnClick = ui::method(this, &TForm_Klaviatura::LanguageClick);
    Btn_BackSpace.OnClick = ui::method(this, &TForm_Klaviatura::Btn_BackSpaceClick);
    Btn_Clear.OnClick = ui::method(this, &TForm_Klaviatura::Btn_ClearClick);
    Btn_Koma.OnClick = ui::method(this, &TForm_Klaviatura::Btn_KomaClick);
    Btn_Back.OnClick = ui::method(this, &TForm_Klaviatura::Btn_BackClick);
    Btn_OKS.OnClick = ui::method(this, &TForm_Klaviatura::Btn_OKSClick);
    Btn_Section.OnClick = ui::method(this, &TForm_Klaviatura::Btn_SectionClick);
    Btn_ScreenSaver.OnClick = ui::method(this, &TForm_Klaviatura::Btn_ScreenSaverClick);
    for (ui::Button* b : {&Btn_Up, &Btn_Down}) {
        b->OnMouseDown = ui::method(this, &TForm_Klaviatura::ScrollMouseDown);
        b->OnMouseUp = ui::method(this, &TForm_Klaviatura::ScrollMouseUp);
    }
    TimerScroll.OnTimer = ui::method(this, &TForm_Klaviatura::TimerScrollTimer);
    E_Nabor.OnChange = [this](ui::Object&) { Btn_OKS.Enabled(!E_Nabor.Text().empty()); };
    OnCreate = ui::method(this, &TForm_Klaviatura::FormCreate);
    OnShow = ui::method(this, &TForm_Klaviatura::FormShow);
    OnHide = ui::method(this, &TForm_Klaviatura::FormHide);
    LabelKeys();
    Layout();
}

void TForm_Klaviatura::Layout() {
    using namespace ui::layout;
    const int w = 799, key = 44, g = 4, rowH = 48;
    SetBounds(0, 0, w, 0);
    Btn_BackSpace.Caption("←");
    Btn_BackSpace.Hint("Стереть последнюю букву");
    Btn_Clear.Caption("Очистить");
    Btn_Space.Hint("Пробел");
    Btn_Up.Caption("▲");
    Btn_Up.Hint("Список блюд вверх");
    Btn_Down.Caption("▼");
    Btn_Down.Hint("Список блюд вниз");
    Btn_Back.Caption("←");
    Btn_Back.Hint("Стереть последнюю цифру");
    BtnExit.Caption("Выход");
    Btn_ScreenSaver.Caption("Заставка");
    Btn_ScreenSaver.Hint("Вернуться на заставку");
    for (ui::Control* c : {&Btn_BackSpace, &Btn_Space, &Btn_Up, &Btn_Down, &Btn_Back, &Btn_ScreenSaver}) c->ShowHint(true);

    // Letters on the left as on a keyboard, each row shifted by half a key;
    // the search text above them, the number pad on the right.
    const int lettersW = 12 * key + 11 * g;
    // The letter block is 12 * 44 + 11 * 4 = 572 wide. The two 90-wide keys and their gaps take
    // 188 of it, which leaves 384 for the search field.
    E_Nabor.SetBounds(Margin, Margin, lettersW - 2 * (90 + g), 40);
    Row({&Btn_BackSpace, &Btn_Clear}, Margin + lettersW - 2 * 90 - g, Margin, 90, 40, g);
    int y = Margin + 40 + 6;
    // The first key of each row, closed by one past the last key: the rows are keys 1–12, 13–23
    // and 24–33. Each row starts (44 + 4) / 2 = 24 further right than the one above.
    const int firsts[] = {1, 13, 24, LetterCount + 1};
    for (int r = 0; r < 3; ++r) {
        int x = Margin + r * (key + g) / 2;
        for (int n = firsts[r]; n < firsts[r + 1]; ++n, x += key + g) Letter(n).SetBounds(x, y, key, rowH);
        y += rowH + g;
    }
    Btn_RU.SetBounds(Margin, y, 70, rowH);
    Btn_EN.SetBounds(Margin + lettersW - 70, y, 70, rowH);
    Btn_Space.SetBounds(Margin + 70 + g, y, lettersW - 2 * (70 + g), rowH);
    const int bottomRow = y + rowH + Gap;

    const int padX = Margin + lettersW + 16, padW = w - Margin - padX;
    E_Klava.SetBounds(padX, Margin, padW, 40);
    orders::DigitKeys digits{};
    for (int d = 0; d < 10; ++d) digits[d] = &Digit(d);
    orders::PlaceKeypad(digits, &Btn_Koma, &Btn_Back, {padX, Margin + 40 + 6, w - Margin, y + rowH}, {}, g);

    // The actions along the bottom, the way out at the right.
    Row({&Btn_Up, &Btn_Down}, Margin, bottomRow, 60, 48, g);
    Row({&Btn_Section, &Btn_OKS}, Margin + 2 * (60 + g) + Gap, bottomRow, 120, 48, g);
    Row({&Btn_ScreenSaver, &BtnExit}, w - Margin - 2 * 110 - g, bottomRow, 110, 48, g);
    Height(bottomRow + 48 + Margin);

    for (int n = 1; n <= LetterCount; ++n) orders::TouchFont({&Letter(n)}, 13);
    for (ui::Button* d : digits) orders::TouchFont({d}, 13);
    orders::TouchFont({&E_Nabor, &E_Klava, &Btn_Koma, &Btn_Back, &Btn_BackSpace, &Btn_Up, &Btn_Down}, 13);
    orders::TouchFont({&Btn_RU, &Btn_EN, &Btn_OKS}, 11);
}

// The argument counts from 1. With n outside 1 .. LetterCount, at() throws; 0 turns into a huge
// unsigned index and is caught the same way.
ui::Button& TForm_Klaviatura::Letter(int n) { return *letters_.at(static_cast<std::size_t>(n - 1)); }
ui::Button& TForm_Klaviatura::Digit(int d) { return *digits_.at(static_cast<std::size_t>(d)); }

void TForm_Klaviatura::FormCreate(ui::Object&) {
    CommonFormPrologue(*this);
    // At the bottom of the screen, centred.
    const ui::Size screen = ui::Application::instance().host().screenSize();
    // The size is read after CommonFormPrologue, so any change made there is counted. The gap
    // below the window grows with the screen: 768 / 25.6 gives 30 pixels.
    Top(screen.height - Height() - static_cast<int>(std::lround(screen.height / 25.6)));
    Left((screen.width - Width()) / 2);
}

void TForm_Klaviatura::LabelKeys() {
    for (int n = 1; n <= LetterCount; ++n) Letter(n).Caption(LayoutRussian ? kCyrillic[n - 1] : kLatin[n - 1]);
    // Both language keys name the layout a press switches to, not the one in use.
    const char* other = LayoutRussian ? "EN" : "RU";
    Btn_RU.Caption(other);
    Btn_EN.Caption(other);
}

void TForm_Klaviatura::FormShow(ui::Object&) {
    LabelKeys();
    E_Nabor.Text("");
    // Set directly, so the state does not depend on OnChange firing when the field was already
    // empty.
    Btn_OKS.Enabled(false);
}

void TForm_Klaviatura::FormHide(ui::Object&) {
    Caption(kCaption);
    // Ends a scroll that is still running when the window goes, without waiting for the mouse
    // button to be released.
    TimerScroll.Enabled(false);
    ScrollDirection = 0;
}

void TForm_Klaviatura::LanguageClick(ui::Object&) {
    LayoutRussian = LayoutRussian ? 0 : 1;
    LabelKeys();
}

void TForm_Klaviatura::SearchChanged() {
    Form_Vibor->E_Context.Text(E_Nabor.Text());
    Form_Vibor->Grid_Str.Color(ui::clBtnFace);
    Form_Vibor->Grid_Str.Enabled(false);
    // Switching the timer off and on restarts its interval, so quick typing leads to one reload
    // after the last key and not one for each letter. Until then the greyed, locked grid shows
    // rows that may not fit the text.
    Form_Vibor->TimerOpenStr.Enabled(false);
    Form_Vibor->TimerOpenStr.Enabled(true);
    Caption(kCaption);
}

void TForm_Klaviatura::LetterClick(ui::Object& Sender) {
    // The caption is the typed letter, lower-cased: key 1 gives й in the Cyrillic layout and q in
    // the Latin one.
    E_Nabor.Text(E_Nabor.Text() + Lower(dynamic_cast<ui::Control&>(Sender).Caption()));
    SearchChanged();
}

void TForm_Klaviatura::Btn_SpaceClick(ui::Object&) { E_Nabor.Text(E_Nabor.Text() + " "); }

void TForm_Klaviatura::Btn_BackSpaceClick(ui::Object&) {
    // A Cyrillic letter takes two bytes in UTF-8, so the text is cut by code points; dropping one
    // byte would leave half a letter.
    std::u32string s = text::utf8_to_u32(E_Nabor.Text());
    if (!s.empty()) s.pop_back();
    E_Nabor.Text(text::u32_to_utf8(s));
    SearchChanged();
}

void TForm_Klaviatura::Btn_ClearClick(ui::Object&) {
    E_Nabor.Text("");
    SearchChanged();
}

void TForm_Klaviatura::DigitClick(ui::Object& Sender) {
    orders::NumberEntry{E_Klava, DecimalTyped}.Digit(static_cast<int>(dynamic_cast<ui::Control&>(Sender).Tag()));
}
void TForm_Klaviatura::Btn_KomaClick(ui::Object&) { orders::NumberEntry{E_Klava, DecimalTyped}.Separator(); }
void TForm_Klaviatura::Btn_BackClick(ui::Object&) { orders::NumberEntry{E_Klava, DecimalTyped}.Back(); }

void TForm_Klaviatura::Btn_OKSClick(ui::Object&) {
    // When CheckZakazStatus answers true, nothing is added and the typed quantity stays in
    // E_Klava.
    if (Form_Zakaz->CheckZakazStatus()) return;
    db::Query& dishes = Form_Vibor->QStr;
    if (!E_Nabor.Text().empty() && db::HasRow(dishes)) {
        const std::string typed = E_Klava.Text();
        // An empty field means one portion. Text that fails to parse is set to 0, which the test
        // below refuses along with a typed 0.
        double kolvo = 1;
        if (!typed.empty() && !text::try_str_to_float(typed, kolvo)) kolvo = 0;
        std::int64_t line = 0;
        // A quantity that does not read as a number adds nothing.
        if (kolvo > 0 && Form_Vibor->SetZakazStr(dishes, line, kolvo)) {
            Caption(std::string(kCaption) + "." + std::string(22, ' ') + "Добавлено блюдо < " +
                    Form_Base->QZakazStr.FieldByName("NAME_BLUDO").AsString() + " > в количестве " +
                    (typed.empty() ? std::string("1") : typed) + " п.");
        }
    }
    // Cleared after a refused add too, so the next dish starts from one portion again. The search
    // text stays.
    orders::NumberEntry{E_Klava, DecimalTyped}.Clear();
}

void TForm_Klaviatura::Btn_SectionClick(ui::Object&) {
    if (Form_Zakaz->CheckZakazStatus()) return;
    Form_Section->PrepareSections();
    Form_Section->ShowModal();
}

// Only raises the flag; the window closes through the mrCancel result this button got in the
// constructor.
void TForm_Klaviatura::Btn_ScreenSaverClick(ui::Object&) { ReturnToSplash = true; }

void TForm_Klaviatura::ScrollStep() {
    db::Query& q = Form_Vibor->QStr;
    if (!db::HasRow(q) || ScrollDirection == 0) return;
    // Standing on the first or last row counts as the end even if Bof or Eof is not set: with 5
    // rows, a downward step on row 5 only stops the timer.
    if (ScrollDirection < 0 ? q.Bof() || q.RecNo() <= 1 : q.Eof() || q.RecNo() >= q.RecordCount()) {
        TimerScroll.Enabled(false);
        return;
    }
    if (ScrollDirection < 0)
        q.Prior();
    else
        q.Next();
}

void TForm_Klaviatura::ScrollMouseDown(ui::Object& Sender, ui::MouseButton, ui::ShiftState, int, int) {
    // The direction is set first because ScrollStep does nothing at 0. One step runs at once, so a
    // short press moves one row; holding the key repeats it every 110 ms.
    ScrollDirection = &Sender == &Btn_Up ? -1 : 1;
    ScrollStep();
    TimerScroll.Enabled(true);
}

void TForm_Klaviatura::ScrollMouseUp(ui::Object&, ui::MouseButton, ui::ShiftState, int, int) {
    TimerScroll.Enabled(false);
    // At 0 a late timer tick moves nothing.
    ScrollDirection = 0;
}

void TForm_Klaviatura::TimerScrollTimer(ui::Object&) { ScrollStep(); }
