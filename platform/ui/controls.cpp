/*
 * Implements the logic of the form controls: buttons, text boxes, lists, tabs, date and spin
 * controls, gauges and a clock. State lives in the control's fields. Property setters hand the new
 * value and a Prop tag to assign, and where more work follows, it depends on assign returning
 * true. The user... methods are the input side: those that check acceptsInput return false when
 * input is refused, then run their changes and handlers inside guard. Controls that own item lists
 * or glyphs subscribe to them in the constructor, so edits made directly on the list also correct
 * the index, selection and text derived from it.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace ui {

namespace {

// Code points of a UTF-8 text, for length limits.
std::vector<std::size_t> codePointStarts(const std::string& s) {
    // Bytes of the form 10xxxxxx continue a character, so every other byte is taken as a start.
    // The result holds byte offsets and its size is the length in characters: "Да" is 4 bytes and
    // gives {0, 2}.
    std::vector<std::size_t> v;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) v.push_back(i);
    return v;
}

// A maxLength of zero or less means no limit. The cut falls where the first surplus character
// starts, so no character is split: "Привет" with a limit of 3 has starts 0, 2, 4, 6 and so on,
// and starts[3] = 6 keeps the 6 bytes of "При".
std::string cutToLength(const std::string& s, int maxLength) {
    if (maxLength <= 0) return s;
    auto starts = codePointStarts(s);
    if (static_cast<int>(starts.size()) <= maxLength) return s;
    return s.substr(0, starts[static_cast<std::size_t>(maxLength)]);
}

// Converts ASCII letters and two-byte Cyrillic; other bytes are copied unchanged. Each conversion
// keeps the byte count, so the reserved size is enough.
std::string applyCase(const std::string& s, EditCharCase c) {
    if (c == EditCharCase::Normal) return s;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<char>(c == EditCharCase::UpperCase ? std::toupper(b) : std::tolower(b));
            continue;
        }
        // Two-byte Cyrillic: А-Я is D0 90..D0 AF, а-п D0 B0..D0 BF, р-я D1 80..D1 8F.
        if ((b == 0xD0 || b == 0xD1) && i + 1 < s.size()) {
            // Both bytes have to be rebuilt because changing case can change the lead byte. For я,
            // D1 8F decodes to 0x44F; minus 32 that is 0x42F, written back as D0 AF, which is Я.
            // The letters at 0x450..0x45F sit 80 above their capitals instead of 32, so ё (0x451)
            // becomes Ё (0x401).
            unsigned cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            if (c == EditCharCase::UpperCase && cp >= 0x430 && cp <= 0x44F) cp -= 32;
            else if (c == EditCharCase::UpperCase && cp >= 0x450 && cp <= 0x45F) cp -= 80;
            else if (c == EditCharCase::LowerCase && cp >= 0x410 && cp <= 0x42F) cp += 32;
            else if (c == EditCharCase::LowerCase && cp >= 0x400 && cp <= 0x40F) cp += 80;
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
            ++i;
            continue;
        }
        out += static_cast<char>(b);
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------------ Button

Button::Button(Control* parent, std::string name) : Control(parent, std::move(name)) {
    TabStop(true);
    setBoundsQuiet(0, 0, 75, 25);
}

void Button::ModalResult(int v) { assign(modalResult_, v, Prop::ModalResult); }

void Button::Default(bool v) { assign(default_, v, Prop::Default); }

void Button::Cancel(bool v) { assign(cancel_, v, Prop::Cancel); }

// The result is stored in the form before Control::Click runs, so code called from there can still
// replace it.
void Button::Click() {
    // As the classic button: the form always takes the button's result.
    if (Form* f = form()) f->ModalResult(modalResult_);
    Control::Click();
}

BitBtn::BitBtn(Control* parent, std::string name) : Button(parent, std::move(name)) {
    // Edits inside the glyph pass through no setter of this class; this callback turns them into a
    // Prop::Glyph change.
    glyph_.onChange([this] { changed(Prop::Glyph); });
}

// A kind is a preset for three other properties: Default, Cancel and ModalResult. Yes, for
// instance, gives Default true, Cancel false and mrYes. Values set by hand earlier are
// overwritten, except with Custom, which leaves all three as they are. Kinds with no case of their
// own, Close among them, get mrNone.
void BitBtn::Kind(BitBtnKind k) {
    if (!assign(kind_, k, Prop::Kind)) return;
    if (k == BitBtnKind::Custom) return;
    Default(k == BitBtnKind::OK || k == BitBtnKind::Yes);
    Cancel(k == BitBtnKind::Cancel || k == BitBtnKind::No);
    switch (k) {
        case BitBtnKind::OK: ModalResult(mrOk); break;
        case BitBtnKind::Cancel: ModalResult(mrCancel); break;
        case BitBtnKind::Yes: ModalResult(mrYes); break;
        case BitBtnKind::No: ModalResult(mrNo); break;
        case BitBtnKind::Abort: ModalResult(mrAbort); break;
        case BitBtnKind::Retry: ModalResult(mrRetry); break;
        case BitBtnKind::Ignore: ModalResult(mrIgnore); break;
        case BitBtnKind::All: ModalResult(mrAll); break;
        default: ModalResult(mrNone); break;
    }
}

void BitBtn::Layout(ButtonLayout l) { assign(layout_, l, Prop::Layout); }

// Without a form a Close button falls through to the ordinary click.
void BitBtn::Click() {
    // A Close button closes its window instead of running OnClick.
    if (kind_ == BitBtnKind::Close) {
        if (Form* f = form()) {
            f->Close();
            return;
        }
    }
    Button::Click();
}

SpeedButton::SpeedButton(Control* parent, std::string name) : Control(parent, std::move(name)) {
    setBoundsQuiet(0, 0, 23, 22);
    glyph_.onChange([this] { changed(Prop::Glyph); });
}

// Pressing a grouped button releases the pressed ones with the same group index among the parent's
// direct children. Their field is cleared directly and reported with changed, so no Click runs for
// them. A button without a parent just changes its own state.
void SpeedButton::Down(bool v) {
    if (groupIndex_ == 0) v = false;  // only grouped buttons stay down
    if (!assign(down_, v, Prop::Down)) return;
    if (v && Parent()) {
        for (Control* c : Parent()->Controls()) {
            auto* b = dynamic_cast<SpeedButton*>(c);
            if (b && b != this && b->groupIndex_ == groupIndex_ && b->down_) {
                b->down_ = false;
                b->changed(Prop::Down);
            }
        }
    }
}

void SpeedButton::GroupIndex(int v) {
    if (!assign(groupIndex_, v, Prop::GroupIndex)) return;
    // Group 0 cannot hold a button down, so leaving a group releases it. groupIndex_ is already 0
    // here.
    if (v == 0) Down(false);
}

void SpeedButton::Flat(bool v) { assign(flat_, v, Prop::Flat); }

void SpeedButton::Layout(ButtonLayout l) { assign(layout_, l, Prop::Layout); }

// A pressed button in a group comes up again only with allowAllUp_; otherwise it stays down, so
// the user cannot leave the group with none pressed. Click runs in each case, after the state has
// settled, even if the state did not change.
void SpeedButton::userClicked() {
    if (groupIndex_ != 0) {
        if (!down_)
            Down(true);
        else if (allowAllUp_)
            Down(false);
    }
    Click();
}

// ------------------------------------------------------------------ Panel, GroupBox, Label

Panel::Panel(Control* parent, std::string name) : Control(parent, std::move(name)) {
    setBoundsQuiet(0, 0, 185, 41);
}

void Panel::Alignment(ui::Alignment a) { assign(alignment_, a, Prop::Alignment); }

void Panel::BevelOuter(BevelCut b) {
    // Bevel, border width and border style all feed clientRect, so each of their setters realigns
    // the children after a change. The bevel and border width setters share the one tag
    // Prop::Bevel.
    if (assign(bevelOuter_, b, Prop::Bevel)) realign();
}

void Panel::BevelInner(BevelCut b) {
    if (assign(bevelInner_, b, Prop::Bevel)) realign();
}

void Panel::BevelWidth(int w) {
    if (assign(bevelWidth_, w, Prop::Bevel)) realign();
}

void Panel::BorderWidth(int w) {
    if (assign(borderWidth_, w, Prop::Bevel)) realign();
}

void Panel::BorderStyle(ui::BorderStyle b) {
    if (assign(borderStyle_, b, Prop::BorderStyle)) realign();
}

// The inset is the same on all four sides: the border width, one bevel width for each bevel that
// is not None, and 1 for a border style. With border width 0, only an outer bevel of width 1 and
// no border style, a 185 by 41 panel gives {1, 1, 184, 40}.
Rect Panel::clientRect() const {
    int inset = borderWidth_ + (bevelOuter_ != BevelCut::None ? bevelWidth_ : 0) +
                (bevelInner_ != BevelCut::None ? bevelWidth_ : 0) + (borderStyle_ != ui::BorderStyle::None ? 1 : 0);
    return {inset, inset, Width() - inset, Height() - inset};
}

GroupBox::GroupBox(Control* parent, std::string name) : Control(parent, std::move(name)) {
    setBoundsQuiet(0, 0, 185, 105);
}

// The top inset is larger than the 2 pixels left on the other sides: at 185 by 105 the children
// get {2, 15, 183, 103}.
Rect GroupBox::clientRect() const { return {2, 15, Width() - 2, Height() - 2}; }

Label::Label(Control* parent, std::string name) : Control(parent, std::move(name)) {
    setBoundsQuiet(0, 0, 32, 13);
}

void Label::Alignment(ui::Alignment a) { assign(alignment_, a, Prop::Alignment); }

void Label::Layout(TextLayout l) { assign(layout_, l, Prop::Layout); }

void Label::AutoSize(bool v) { assign(autoSize_, v, Prop::AutoSize); }

void Label::WordWrap(bool v) { assign(wordWrap_, v, Prop::WordWrap); }

void Label::Transparent(bool v) { assign(transparent_, v, Prop::Transparent); }

// ------------------------------------------------------------------ Edit

Edit::Edit(Control* parent, std::string name) : Control(parent, std::move(name)) {
    initColor(clWindow);
    TabStop(true);
    setBoundsQuiet(0, 0, 121, 21);
}

void Edit::ReadOnly(bool v) { assign(readOnly_, v, Prop::ReadOnly); }

// Only stores the limit. Text already in the box is not shortened; the limit is applied in
// userSetText.
void Edit::MaxLength(int v) { assign(maxLength_, v, Prop::MaxLength); }

void Edit::PasswordChar(char32_t c) { assign(passwordChar_, c, Prop::PasswordChar); }

// The text already present is converted at once; later user input is converted in userSetText.
void Edit::CharCase(EditCharCase c) {
    if (!assign(charCase_, c, Prop::CharCase)) return;
    Text(applyCase(Text(), c));
}

void Edit::SelStart(int v) { assign(selStart_, v, Prop::SelStart); }

// Start and length of the selection are reported under one tag, Prop::SelStart, so a listener to
// it has to look at both.
void Edit::SelLength(int v) { assign(selLength_, v, Prop::SelStart); }

void Edit::SelectAll() {
    SelStart(0);
    // The selection is counted in characters, not bytes, hence the code point count instead of the
    // string size.
    SelLength(static_cast<int>(codePointStarts(Text()).size()));
}

// The range test covers all four arrows and relies on their key codes being consecutive.
bool Edit::wantsKey(int key, ShiftState) const { return key >= vk::Left && key <= vk::Down; }

// The flag that tells user edits from program edits is ignored here, so OnChange runs for both,
// unlike in ComboBox.
void Edit::textChanged(bool) {
    if (OnChange) OnChange(*this);
}

// readOnly_ stops only this user path; code can still set the text. The input is cut to MaxLength
// first and then converted to the chosen case. True means the input was accepted, not that the
// text differs.
bool Edit::userSetText(const std::string& text) {
    if (!acceptsInput() || readOnly_) return false;
    guard([&] { setText(applyCase(cutToLength(text, maxLength_), charCase_), true); });
    return true;
}

// ------------------------------------------------------------------ Memo

Memo::Memo(Control* parent, std::string name) : Edit(parent, std::move(name)) {
    // The Edit constructor has already set a single-line size; this replaces the size and keeps
    // the position.
    setBoundsQuiet(Left(), Top(), 185, 89);
}

void Memo::WordWrap(bool v) { assign(wordWrap_, v, Prop::WordWrap); }

void Memo::ScrollBars(ScrollStyle s) { assign(scrollBars_, s, Prop::ScrollBars); }

// Return and Tab are claimed only if the matching option is on.
bool Memo::wantsKey(int key, ShiftState s) const {
    if (key == vk::Return) return wantReturns_;
    if (key == vk::Tab) return wantTabs_;
    return Edit::wantsKey(key, s);
}

// The memo's text is the only storage of its lines, so this split is made afresh on each call. CR
// LF counts as one break, a lone CR or LF also as one. The result has at least one element: an
// empty text gives {""}, and "a" CR LF gives {"a", ""}.
std::vector<std::string> MemoLines::segments() const {
    // The text's lines, the part after the last line break included.
    std::vector<std::string> segs(1);
    const std::string& t = memo_.Text();
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            segs.emplace_back();
        } else {
            segs.back() += c;
        }
    }
    return segs;
}

// Joins with CR LF between the parts, so any lone CR or LF becomes CR LF after an edit. A trailing
// empty part is what produces a final line break: {"a", ""} is written as "a" CR LF.
void MemoLines::store(const std::vector<std::string>& segs) {
    std::string t;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (i) t += "\r\n";
        t += segs[i];
    }
    memo_.Text(t);
}

// An empty text has one empty part and so counts 0 lines. "a" counts 1, and so does "a" CR LF; "a"
// followed by two breaks counts 2.
int MemoLines::Count() const {
    auto segs = segments();
    // A final line break opens no line of its own.
    return static_cast<int>(segs.size()) - (segs.back().empty() ? 1 : 0);
}

std::string MemoLines::operator[](int i) const {
    if (i < 0 || i >= Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    return segments()[static_cast<std::size_t>(i)];
}

// The index is taken before the insertion, as Count is higher afterwards.
int MemoLines::Add(const std::string& s) {
    int n = Count();
    Insert(n, s);
    return n;
}

// i may equal Count, which appends. Whether the text ends in a line break decides the branch then:
// "a" CR LF splits into two parts, so index 1 goes before the empty one and gives "a" CR LF "s" CR
// LF. Plain "a" has one part, so "s" is pushed behind it and gives "a" CR LF "s".
void MemoLines::Insert(int i, const std::string& s) {
    if (i < 0 || i > Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    auto segs = segments();
    if (static_cast<std::size_t>(i) < segs.size())
        segs.insert(segs.begin() + i, s);  // before an existing line: "s" CR LF
    else
        segs.push_back(s);  // after a last line with no line break: CR LF "s"
    store(segs);
}

void MemoLines::Delete(int i) {
    if (i < 0 || i >= Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    auto segs = segments();
    if (static_cast<std::size_t>(i) + 1 == segs.size() && i > 0)
        segs[static_cast<std::size_t>(i)].clear();  // the line break before it stays
    else
        segs.erase(segs.begin() + i);
    if (segs.empty()) segs.emplace_back();
    store(segs);
}

void MemoLines::Clear() { memo_.Text(""); }

// Each line gets a CR LF, the last one too, so the result can be longer than the memo's own text:
// "a" is returned as "a" CR LF.
std::string MemoLines::Text() const {
    std::string t;
    auto segs = segments();
    for (int i = 0; i < Count(); ++i) t += segs[static_cast<std::size_t>(i)] + "\r\n";
    return t;
}

void MemoLines::Text(const std::string& t) { memo_.Text(t); }

void MemoLines::Assign(const Strings& s) { memo_.Text(s.Text()); }

// Ignores case and returns the first match, or -1. The loop stops at Count, so the empty part
// behind a final line break is never found.
int MemoLines::IndexOf(const std::string& s) const {
    auto segs = segments();
    for (int i = 0; i < Count(); ++i)
        if (sameTextIgnoreCase(segs[static_cast<std::size_t>(i)], s)) return i;
    return -1;
}

// ------------------------------------------------------------------ CheckBox, RadioButton, RadioGroup

CheckBox::CheckBox(Control* parent, std::string name) : Control(parent, std::move(name)) {
    TabStop(true);
    setBoundsQuiet(0, 0, 97, 17);
}

// Click belongs to the state change itself, so it runs when code sets a new state as well as when
// the user clicks.
void CheckBox::State(CheckBoxState s) {
    if (assign(state_, s, Prop::Checked)) Click();
}

void CheckBox::AllowGrayed(bool v) { assign(allowGrayed_, v, Prop::AllowGrayed); }

void CheckBox::Alignment(ui::Alignment a) { assign(alignment_, a, Prop::Alignment); }

// With allowGrayed_ the cycle is Unchecked, Grayed, Checked, Unchecked; without it Grayed is
// skipped, though a box already grayed still moves to Checked. Click is not called here because
// State does it; a second call would run it twice.
void CheckBox::userClicked() {
    switch (state_) {
        case CheckBoxState::Unchecked: State(allowGrayed_ ? CheckBoxState::Grayed : CheckBoxState::Checked); break;
        case CheckBoxState::Checked: State(CheckBoxState::Unchecked); break;
        case CheckBoxState::Grayed: State(CheckBoxState::Checked); break;
    }
}

RadioButton::RadioButton(Control* parent, std::string name) : Control(parent, std::move(name)) {
    TabStop(true);
    setBoundsQuiet(0, 0, 113, 17);
}

// Only the parent's direct children form the group. The others are cleared first and Click comes
// last, so a handler finds this button as the only one checked. Unchecking ends early and runs no
// Click, and neither do the buttons cleared here.
void RadioButton::Checked(bool v) {
    if (!assign(checked_, v, Prop::Checked)) return;
    if (!v) return;
    if (Parent()) {
        for (Control* c : Parent()->Controls()) {
            auto* r = dynamic_cast<RadioButton*>(c);
            if (r && r != this && r->checked_) {
                r->checked_ = false;
                r->changed(Prop::Checked);
            }
        }
    }
    Click();
}

RadioGroup::RadioGroup(Control* parent, std::string name) : Control(parent, std::move(name)) {
    TabStop(true);
    setBoundsQuiet(0, 0, 185, 105);
    // When the list shrinks below the chosen index, the choice moves to the new last item: index 4
    // with 3 items left becomes 2, and an emptied list gives -1. The field is set directly, so no
    // Click runs.
    items_.onChange([this] {
        if (itemIndex_ >= items_.Count()) {
            itemIndex_ = items_.Count() - 1;
            changed(Prop::ItemIndex);
        }
        changed(Prop::Items);
    });
}

// Out-of-range values are pulled to the nearest end, unlike in ComboBox and ListBox, where they
// become -1. With no items both bounds are -1. Clearing the choice runs no Click.
void RadioGroup::ItemIndex(int i) {
    i = std::clamp(i, -1, items_.Count() - 1);
    if (!assign(itemIndex_, i, Prop::ItemIndex)) return;
    if (i >= 0) Click();
}

void RadioGroup::Columns(int c) {
    c = std::clamp(c, 1, 16);
    if (!assign(columns_, c, Prop::Columns)) return;
}

bool RadioGroup::userSelect(int i) {
    if (!acceptsInput() || i < 0 || i >= items_.Count()) return false;
    guard([&] {
        takeFocus();
        ItemIndex(i);
    });
    return true;
}

bool RadioGroup::wantsKey(int key, ShiftState) const { return key >= vk::Left && key <= vk::Down; }

// Arrow keys count as handled even at either end, where the index stays put. With nothing chosen
// (-1), Down or Right picks item 0.
bool RadioGroup::defaultKeyDown(int key, ShiftState) {
    if (key == vk::Up || key == vk::Left) {
        if (itemIndex_ > 0) ItemIndex(itemIndex_ - 1);
        return true;
    }
    if (key == vk::Down || key == vk::Right) {
        if (itemIndex_ + 1 < items_.Count()) ItemIndex(itemIndex_ + 1);
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ ComboBox

ComboBox::ComboBox(Control* parent, std::string name) : Control(parent, std::move(name)) {
    initColor(clWindow);
    TabStop(true);
    setBoundsQuiet(0, 0, 145, 21);
    items_.onChange([this] { itemsChanged(); });
}

// The index is kept by position, not by text. If it no longer fits, it becomes -1, and a fixed
// list loses its text; an editable box keeps its text unless the list is empty. If it still fits,
// a fixed list takes the text now standing at that index.
void ComboBox::itemsChanged() {
    if (itemIndex_ >= items_.Count() || items_.Count() == 0) {
        bool had = itemIndex_ != -1;
        itemIndex_ = -1;
        if (had) changed(Prop::ItemIndex);
        if (style_ == ComboBoxStyle::DropDownList || items_.Count() == 0) Control::setText("", false);
    } else if (style_ == ComboBoxStyle::DropDownList && itemIndex_ >= 0) {
        Control::setText(items_[itemIndex_], false);
    }
    changed(Prop::Items);
}

void ComboBox::Style(ComboBoxStyle s) {
    if (!assign(style_, s, Prop::Style)) return;
    // A fixed list cannot show free text, so anything typed earlier is replaced by the chosen item
    // or by nothing.
    if (s == ComboBoxStyle::DropDownList) Control::setText(itemIndex_ >= 0 ? items_[itemIndex_] : "", false);
}

void ComboBox::ItemIndex(int i) {
    if (i < -1 || i >= items_.Count()) i = -1;
    if (!assign(itemIndex_, i, Prop::ItemIndex)) return;
    // The base setText is called on purpose: this class's own version would look the text up again
    // and could move the index to another item with equal text.
    Control::setText(i >= 0 ? items_[i] : "", false);
}

// Keeps index and text in step: the text is looked up in the items, and in an editable box a text
// that matches none sets the index to -1. The index is updated before the text, so anything
// reacting to the text sees the matching index.
void ComboBox::setText(const std::string& v, bool byUser) {
    int idx = items_.IndexOf(v);
    if (style_ == ComboBoxStyle::DropDownList) {
        // A fixed list shows only its items: a text that is none changes nothing.
        if (idx < 0) return;
        if (idx != itemIndex_) {
            itemIndex_ = idx;
            changed(Prop::ItemIndex);
        }
        Control::setText(items_[idx], byUser);
        return;
    }
    if (idx != itemIndex_) {
        itemIndex_ = idx;
        changed(Prop::ItemIndex);
    }
    Control::setText(v, byUser);
}

void ComboBox::textChanged(bool byUser) {
    // Only user edits reach OnChange; changes made by code stay silent.
    if (byUser && OnChange) OnChange(*this);
}

void ComboBox::MaxLength(int v) { assign(maxLength_, v, Prop::MaxLength); }

// The new state is stored before the handlers run, so they can read it. Setting the state it
// already has runs neither.
void ComboBox::DroppedDown(bool v) {
    if (!assign(droppedDown_, v, Prop::DroppedDown)) return;
    if (v && OnDropDown) OnDropDown(*this);
    if (!v && OnCloseUp) OnCloseUp(*this);
}

void ComboBox::Clear() {
    items_.Clear();
    Control::setText("", false);
}

bool ComboBox::userSelect(int i) {
    if (!acceptsInput() || i < 0 || i >= items_.Count()) return false;
    guard([&] {
        takeFocus();
        ItemIndex(i);
        // ItemIndex returns early if the item was already chosen, so the text is written again
        // here. Passing false keeps textChanged from raising OnChange, which is left to the end of
        // this block.
        Control::setText(items_[i], false);
        DroppedDown(false);
        Click();
        // OnSelect takes the place of OnChange; the latter runs only if no OnSelect is set. Both
        // come after the list has closed and Click has run.
        if (OnSelect)
            OnSelect(*this);
        else if (OnChange)
            OnChange(*this);
    });
    return true;
}

bool ComboBox::userSetText(const std::string& text) {
    if (!acceptsInput() || style_ == ComboBoxStyle::DropDownList) return false;
    guard([&] { setText(cutToLength(text, maxLength_), true); });
    return true;
}

// Return and Escape are claimed only while the list is open, so that they act on the list then and
// are free for other uses when it is closed.
bool ComboBox::wantsKey(int key, ShiftState) const {
    if (key >= vk::Left && key <= vk::Down) return true;
    return droppedDown_ && (key == vk::Return || key == vk::Escape);
}

// ------------------------------------------------------------------ ListBox

ListBox::ListBox(Control* parent, std::string name) : Control(parent, std::move(name)) {
    initColor(clWindow);
    TabStop(true);
    setBoundsQuiet(0, 0, 121, 97);
    items_.onChange([this] { itemsChanged(); });
}

// selected_ must have one flag per item, as other methods index it without a further check. Any
// change to the items resets the flags, so of a multiple selection only the item at itemIndex_
// stays selected.
void ListBox::itemsChanged() {
    selected_.assign(static_cast<std::size_t>(items_.Count()), false);
    if (itemIndex_ >= items_.Count()) {
        itemIndex_ = -1;
        changed(Prop::ItemIndex);
    }
    if (itemIndex_ >= 0) selected_[static_cast<std::size_t>(itemIndex_)] = true;
    changed(Prop::Items);
}

void ListBox::ItemIndex(int i) {
    if (i < -1 || i >= items_.Count()) i = -1;
    if (i == itemIndex_) return;
    itemIndex_ = i;
    // With multiple selection the earlier flags stay and the new item is added to them; otherwise
    // it becomes the only one selected.
    if (!multiSelect_) std::fill(selected_.begin(), selected_.end(), false);
    if (i >= 0) selected_[static_cast<std::size_t>(i)] = true;
    changed(Prop::ItemIndex);
}

void ListBox::MultiSelect(bool v) { assign(multiSelect_, v, Prop::MultiSelect); }

bool ListBox::Selected(int i) const {
    if (i < 0 || i >= items_.Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    return selected_[static_cast<std::size_t>(i)];
}

// With single selection the flag follows ItemIndex: setting it moves the index, and clearing it
// matters only for the current item. With multiple selection just the flag changes and itemIndex_
// stays.
void ListBox::Selected(int i, bool v) {
    if (i < 0 || i >= items_.Count()) throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    if (!multiSelect_) {
        if (v) ItemIndex(i);
        else if (i == itemIndex_) ItemIndex(-1);
        return;
    }
    if (selected_[static_cast<std::size_t>(i)] == v) return;
    selected_[static_cast<std::size_t>(i)] = v;
    changed(Prop::Selection);
}

int ListBox::SelCount() const { return static_cast<int>(std::count(selected_.begin(), selected_.end(), true)); }

void ListBox::ItemHeight(int h) { assign(itemHeight_, h, Prop::ItemHeight); }

bool ListBox::userSelect(int i, ShiftState s) {
    if (!acceptsInput() || i < 0 || i >= items_.Count()) return false;
    guard([&] {
        takeFocus();
        // A Ctrl click flips one item and leaves the rest alone. The index moves to that item even
        // when the click deselects it.
        if (multiSelect_ && (s & ssCtrl)) {
            selected_[static_cast<std::size_t>(i)] = !selected_[static_cast<std::size_t>(i)];
            itemIndex_ = i;
            changed(Prop::Selection);
            changed(Prop::ItemIndex);
        } else {
            if (multiSelect_) {
                std::fill(selected_.begin(), selected_.end(), false);
                changed(Prop::Selection);
            }
            int before = itemIndex_;
            ItemIndex(i);
            // ItemIndex does nothing when the index stays the same, but the fill above may have
            // cleared the flag. With items 1 and 2 selected and the index at 2, a plain click on 2
            // clears both, and this line selects 2 again.
            if (before == i) selected_[static_cast<std::size_t>(i)] = true;
        }
        Click();
    });
    return true;
}

bool ListBox::wantsKey(int key, ShiftState) const { return key >= vk::Left && key <= vk::Down; }

// ------------------------------------------------------------------ PageControl, TabSheet

PageControl::PageControl(Control* parent, std::string name) : Control(parent, std::move(name)) {
    TabStop(true);
    setBoundsQuiet(0, 0, 289, 193);
}

TabSheet& PageControl::Pages(int i) const {
    if (i < 0 || i >= PageCount()) throw std::out_of_range("Page index out of bounds (" + std::to_string(i) + ")");
    return *pages_[static_cast<std::size_t>(i)];
}

// Called from the TabSheet constructor. The first sheet becomes the active one, and active_ has to
// be set before updateShowing because childShows compares against it.
void PageControl::addPage(TabSheet* p) {
    pages_.push_back(p);
    layoutPages();
    if (!active_) {
        active_ = p;
        changed(Prop::ActivePage);
    }
    p->updateShowing();
}

// Called from the TabSheet destructor. The sheet leaves the list first, so the replacement for a
// removed active sheet can only be one that remains: the first, or null if none is left. The rest
// are laid out again, since the tab row may be gone.
void PageControl::removePage(TabSheet* p) {
    std::erase(pages_, p);
    if (active_ == p) {
        active_ = pages_.empty() ? nullptr : pages_.front();
        changed(Prop::ActivePage);
        if (active_) active_->updateShowing();
    }
    layoutPages();
}

void PageControl::ActivePage(TabSheet* page) {
    if (page == active_) return;
    if (page && &page->PageControl() != this) throw InvalidOperation("вкладка принадлежит другому набору вкладок");
    TabSheet* old = active_;
    // active_ changes before either sheet is updated, as childShows answers from it. No OnChange
    // runs here; that belongs to userSelectTab.
    active_ = page;
    changed(Prop::ActivePage);
    // The new sheet shows before the old one hides.
    if (page) page->updateShowing();
    if (old) old->updateShowing();
}

int PageControl::ActivePageIndex() const {
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[static_cast<std::size_t>(i)] == active_) return i;
    return -1;
}

// An index outside the range is no error: it leaves no sheet active.
void PageControl::ActivePageIndex(int i) { ActivePage(i < 0 || i >= PageCount() ? nullptr : &Pages(i)); }

// Position among the visible tabs only, -1 if the active sheet has none. With A visible, B hidden
// and C active this is 1, while ActivePageIndex is 2.
int PageControl::TabIndex() const {
    if (!active_ || !active_->TabVisible()) return -1;
    int n = 0;
    for (TabSheet* p : pages_) {
        if (p == active_) return n;
        if (p->TabVisible()) ++n;
    }
    return -1;
}

void PageControl::TabHeight(int h) {
    if (assign(tabHeight_, h, Prop::Bounds)) layoutPages();
}

bool PageControl::anyTabVisible() const {
    return std::any_of(pages_.begin(), pages_.end(), [](TabSheet* p) { return p->TabVisible(); });
}

// The space for the tab row is reserved only while at least one tab is visible; otherwise the top
// margin is 4 like the others.
Rect PageControl::clientRect() const {
    int top = anyTabVisible() ? tabHeight_ + 4 : 4;
    return {4, top, Width() - 4, Height() - 4};
}

void PageControl::layoutPages() {
    Rect r = clientRect();
    for (TabSheet* p : pages_) p->setBoundsQuiet(r.left, r.top, r.width(), r.height());
}

void PageControl::alignControls() {
    // Sheets get their new size before the base class does its alignment.
    layoutPages();
    Control::alignControls();
}

bool PageControl::childShows(const Control& child) const {
    // A page control holds sheets only; the active one shows.
    return &child == static_cast<const Control*>(active_);
}

// Returns true once the click is accepted, even if the tab was already active or OnChanging
// refused the switch. OnChange runs after the new sheet is active.
bool PageControl::userSelectTab(TabSheet& page) {
    if (!acceptsInput() || &page.PageControl() != this || !page.TabVisible()) return false;
    guard([&] {
        if (&page == active_) return;
        bool allow = true;
        if (OnChanging) OnChanging(*this, allow);
        if (!allow) return;
        ActivePage(&page);
        if (OnChange) OnChange(*this);
    });
    return true;
}

// The parent must be a page control; otherwise construction fails before the sheet is registered.
// Once registered, it is in pages_ until its destructor takes it out.
TabSheet::TabSheet(Control* parent, std::string name)
    : Control(parent, std::move(name)), pc_(dynamic_cast<ui::PageControl*>(parent)) {
    if (!pc_) throw InvalidOperation("вкладке '" + Name() + "' нужен набор вкладок как родитель");
    pc_->addPage(this);
}

TabSheet::~TabSheet() {
    if (pc_) pc_->removePage(this);
}

void TabSheet::TabVisible(bool v) {
    if (!assign(tabVisible_, v, Prop::TabVisible)) return;
    pc_->changed(Prop::TabVisible);
    // Showing the first tab or hiding the last changes the client area, so all sheets are placed
    // again.
    pc_->layoutPages();
}

int TabSheet::PageIndex() const {
    const auto& v = pc_->pages_;
    return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

// i is the position after the move, clamped to the list. The sheet is taken out before it is
// inserted: moving A to 2 in A, B, C leaves B, C and then gives B, C, A. The active sheet does not
// change.
void TabSheet::PageIndex(int i) {
    auto& v = pc_->pages_;
    i = std::clamp(i, 0, static_cast<int>(v.size()) - 1);
    if (i == PageIndex()) return;
    std::erase(v, this);
    v.insert(v.begin() + i, this);
    changed(Prop::PageIndex);
    pc_->changed(Prop::PageIndex);
}

void TabSheet::showingChanged() { runHandler(Showing() ? OnShow : OnHide); }

// ------------------------------------------------------------------ DateTimePicker

DateTimePicker::DateTimePicker(Control* parent, std::string name)
    : Control(parent, std::move(name)), value_(text::now()) {
    initColor(clWindow);
    TabStop(true);
    setBoundsQuiet(0, 0, 186, 21);
}

void DateTimePicker::Kind(DateTimeKind k) { assign(kind_, k, Prop::Kind); }

void DateTimePicker::DateTime(text::DateTime v) { assign(value_, v, Prop::DateTime); }

// Date and Time each replace one half: the date part of one value is added to the time part of the
// other, so setting the date keeps the time of day and the reverse.
void DateTimePicker::Date(text::DateTime d) { DateTime({text::date_of(d).days + text::time_of(value_).days}); }

void DateTimePicker::Time(text::DateTime t) { DateTime({text::date_of(value_).days + text::time_of(t).days}); }

void DateTimePicker::DateFormat(ui::DateFormat f) { assign(dateFormat_, f, Prop::Format); }

void DateTimePicker::Format(const std::string& f) { assign(format_, f, Prop::Format); }

bool DateTimePicker::userSetDateTime(text::DateTime v) {
    if (!acceptsInput()) return false;
    guard([&] {
        takeFocus();
        // Entering the value already held still takes focus and returns true, but runs no
        // OnChange.
        if (v == value_) return;
        DateTime(v);
        if (OnChange) OnChange(*this);
    });
    return true;
}

// ------------------------------------------------------------------ SpinButton, UpDown

SpinButton::SpinButton(Control* parent, std::string name) : Control(parent, std::move(name)) {
    setBoundsQuiet(0, 0, 20, 25);
}

bool SpinButton::userUp() {
    if (!acceptsInput()) return false;
    guard([this] { runHandler(OnUpClick); });
    return true;
}

bool SpinButton::userDown() {
    if (!acceptsInput()) return false;
    guard([this] { runHandler(OnDownClick); });
    return true;
}

UpDown::UpDown(Control* parent, std::string name) : Control(parent, std::move(name)) {
    setBoundsQuiet(0, 0, 17, 21);
}

void UpDown::Min(int v) {
    if (!assign(min_, v, Prop::Min)) return;
    // Applies the new limit to the current position, which also rewrites the associated control's
    // text if the position moves.
    Position(position_);
}

void UpDown::Max(int v) {
    if (!assign(max_, v, Prop::Max)) return;
    Position(position_);
}

void UpDown::Position(int v) {
    // std::clamp needs its lower bound first, so the limits are ordered here; Min and Max may be
    // set one after the other and cross for a moment.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (!assign(position_, v, Prop::Position)) return;
    // The number is pushed to the associated control only when the position changes; text typed
    // there is not read back here.
    if (associate_) associate_->Text(std::to_string(position_));
}

void UpDown::Increment(int v) { assign(increment_, v, Prop::Increment); }

void UpDown::Associate(Control* c) {
    if (c == associate_) return;
    associate_ = c;
    if (c) c->Text(std::to_string(position_));
}

// OnChanging sees the old position and can refuse; OnClick sees the new one. With limits 0 and 10,
// position 9 and increment 3, Up gives 12, which becomes 0 with wrap_ and 10 without. A refused
// step still returns true.
bool UpDown::userClickButton(UDBtnType b) {
    if (!acceptsInput()) return false;
    guard([&] {
        bool allow = true;
        if (OnChanging) OnChanging(*this, allow);
        if (!allow) return;
        int p = position_ + (b == UDBtnType::Up ? increment_ : -increment_);
        if (p > max_) p = wrap_ ? min_ : max_;
        if (p < min_) p = wrap_ ? max_ : min_;
        Position(p);
        if (OnClick) OnClick(*this, b);
    });
    return true;
}

// ------------------------------------------------------------------ Gauge, AnalogClock

Gauge::Gauge(Control* parent, std::string name) : Control(parent, std::move(name)) {
    setBoundsQuiet(0, 0, 100, 100);
}

void Gauge::MinValue(int v) {
    if (v == min_) return;
    if (v > max_) throw InvalidOperation("Значение должно быть от -2147483647 до " + std::to_string(max_ - 1));
    min_ = v;
    changed(Prop::Min);
    // min_ must already hold the new value, because Progress clamps against it. MaxValue works the
    // same way from the other end.
    if (progress_ < v) Progress(v);
}

void Gauge::MaxValue(int v) {
    if (v == max_) return;
    if (v < min_) throw InvalidOperation("Значение должно быть от " + std::to_string(min_ + 1) + " до 2147483647");
    max_ = v;
    changed(Prop::Max);
    if (progress_ > v) Progress(v);
}

void Gauge::Progress(int v) {
    v = std::clamp(v, min_, max_);
    if (!assign(progress_, v, Prop::Progress)) return;
}

// Widened to 64 bits because the span of two ints and the product with 100 can exceed an int. The
// division drops the fraction: 2 of 0..3 gives 66. Equal limits pass both setters, so a zero range
// is caught before the division.
int Gauge::PercentDone() const {
    long long range = static_cast<long long>(max_) - min_;
    if (range == 0) return 0;
    return static_cast<int>((static_cast<long long>(progress_) - min_) * 100 / range);
}

void Gauge::Kind(GaugeKind k) { assign(kind_, k, Prop::Kind); }

void Gauge::ShowText(bool v) { assign(showText_, v, Prop::Format); }

void Gauge::ForeColor(ui::Color c) { assign(fore_, c, Prop::Color); }

void Gauge::BackColor(ui::Color c) { assign(back_, c, Prop::Color); }

AnalogClock::AnalogClock(Control* parent, std::string name) : Control(parent, std::move(name)) {
    setBoundsQuiet(0, 0, 130, 130);
}

void AnalogClock::Active(bool v) { assign(active_, v, Prop::Active); }

void AnalogClock::ShowDate(bool v) { assign(showDate_, v, Prop::Format); }

}  // namespace ui
