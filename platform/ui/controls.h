#pragma once
// The standard controls. Which code writes fire which event:
//   Edit/Memo Text                 -> OnChange       (new value only)
//   CheckBox Checked/State         -> OnClick        (new value only)
//   RadioButton Checked := true    -> OnClick        (siblings turned off silently)
//   RadioGroup ItemIndex           -> OnClick        (new index that names an item)
// and, as in the classic framework, these do not fire from code, only when
// the user changes them: ComboBox and ListBox ItemIndex/Text, PageControl
// ActivePage, DateTimePicker DateTime, UpDown Position, SpeedButton Down.

#include <functional>
#include <string>
#include <vector>

#include "platform/text/datetime.h"
#include "platform/ui/control.h"
#include "platform/ui/picture.h"
#include "platform/ui/strings.h"

namespace ui {

// ------------------------------------------------------------------ buttons
class Button : public Control {
public:
    Button(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::Button; }

    int ModalResult() const { return modalResult_; }
    void ModalResult(int v);
    // Enter presses the default button (unless another button has the focus).
    bool Default() const { return default_; }
    void Default(bool v);
    // Esc presses the cancel button.
    bool Cancel() const { return cancel_; }
    void Cancel(bool v);
    // Gives its form this button's modal result, then runs OnClick.
    void Click() override;

protected:
    bool focusable() const override { return true; }

private:
    int modalResult_ = mrNone;
    bool default_ = false, cancel_ = false;
};

enum class BitBtnKind { Custom, OK, Cancel, Help, Yes, No, Close, Abort, Retry, Ignore, All };
enum class ButtonLayout { GlyphLeft, GlyphRight, GlyphTop, GlyphBottom };

// A button with a picture. Its Kind sets the modal result (OK and Cancel
// also Default and Cancel); a Close button closes its form.
class BitBtn : public Button {
public:
    BitBtn(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::BitBtn; }

    BitBtnKind Kind() const { return kind_; }
    void Kind(BitBtnKind k);
    ui::Picture& Glyph() { return glyph_; }
    ButtonLayout Layout() const { return layout_; }
    void Layout(ButtonLayout l);
    void Click() override;

private:
    BitBtnKind kind_ = BitBtnKind::Custom;
    ui::Picture glyph_;
    ButtonLayout layout_ = ButtonLayout::GlyphLeft;
};

// A flat button that takes no focus; with a GroupIndex it stays down.
class SpeedButton : public Control {
public:
    SpeedButton(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::SpeedButton; }

    ui::Picture& Glyph() { return glyph_; }
    bool Down() const { return down_; }
    // Pressing one button of a group releases the others.
    void Down(bool v);
    int GroupIndex() const { return groupIndex_; }
    void GroupIndex(int v);
    bool AllowAllUp() const { return allowAllUp_; }
    void AllowAllUp(bool v) { allowAllUp_ = v; }
    bool Flat() const { return flat_; }
    void Flat(bool v);
    ButtonLayout Layout() const { return layout_; }
    void Layout(ButtonLayout l);

protected:
    void userClicked() override;

private:
    ui::Picture glyph_;
    bool down_ = false, allowAllUp_ = false, flat_ = false;
    int groupIndex_ = 0;
    ButtonLayout layout_ = ButtonLayout::GlyphLeft;
};

// ------------------------------------------------------------------ containers and labels
// A panel; also serves as a big display and, with mouse handlers and a
// bevel that is lowered while pressed, as a button.
class Panel : public Control {
public:
    Panel(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::Panel; }

    ui::Alignment Alignment() const { return alignment_; }
    void Alignment(ui::Alignment a);
    BevelCut BevelOuter() const { return bevelOuter_; }
    void BevelOuter(BevelCut b);
    BevelCut BevelInner() const { return bevelInner_; }
    void BevelInner(BevelCut b);
    int BevelWidth() const { return bevelWidth_; }
    void BevelWidth(int w);
    int BorderWidth() const { return borderWidth_; }
    void BorderWidth(int w);
    ui::BorderStyle BorderStyle() const { return borderStyle_; }
    void BorderStyle(ui::BorderStyle b);
    Rect clientRect() const override;

private:
    ui::Alignment alignment_ = ui::Alignment::Center;
    BevelCut bevelOuter_ = BevelCut::Raised, bevelInner_ = BevelCut::None;
    int bevelWidth_ = 1, borderWidth_ = 0;
    ui::BorderStyle borderStyle_ = ui::BorderStyle::None;
};

class GroupBox : public Control {
public:
    GroupBox(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::GroupBox; }
    Rect clientRect() const override;
};

class Label : public Control {
public:
    Label(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::Label; }

    ui::Alignment Alignment() const { return alignment_; }
    void Alignment(ui::Alignment a);
    TextLayout Layout() const { return layout_; }
    void Layout(TextLayout l);
    bool AutoSize() const { return autoSize_; }
    void AutoSize(bool v);
    bool WordWrap() const { return wordWrap_; }
    void WordWrap(bool v);
    bool Transparent() const { return transparent_; }
    void Transparent(bool v);

private:
    ui::Alignment alignment_ = ui::Alignment::LeftJustify;
    TextLayout layout_ = TextLayout::Top;
    bool autoSize_ = true, wordWrap_ = false, transparent_ = false;
};

// ------------------------------------------------------------------ text entry
enum class EditCharCase { Normal, UpperCase, LowerCase };

class Edit : public Control {
public:
    Edit(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::Edit; }

    // Stop the user only; code may always write Text.
    bool ReadOnly() const { return readOnly_; }
    void ReadOnly(bool v);
    // In characters; 0 means no limit.
    int MaxLength() const { return maxLength_; }
    void MaxLength(int v);
    // Shown instead of every character; 0 shows the text.
    char32_t PasswordChar() const { return passwordChar_; }
    void PasswordChar(char32_t c);
    EditCharCase CharCase() const { return charCase_; }
    void CharCase(EditCharCase c);
    int SelStart() const { return selStart_; }
    void SelStart(int v);
    int SelLength() const { return selLength_; }
    void SelLength(int v);
    void SelectAll();
    void Clear() { Text(""); }

    NotifyEvent OnChange;

    // The user edited the text (a host reports the new whole text). Refused
    // while read-only; cut to MaxLength.
    bool userSetText(const std::string& text);

protected:
    bool focusable() const override { return true; }
    bool wantsKey(int key, ShiftState s) const override;
    void textChanged(bool byUser) override;

private:
    bool readOnly_ = false;
    int maxLength_ = 0;
    char32_t passwordChar_ = 0;
    EditCharCase charCase_ = EditCharCase::Normal;
    int selStart_ = 0, selLength_ = 0;
};

class Memo;

// The lines of a memo: a view on its text, which stays the one value (so
// Text and Lines always agree). Lines are separated by CR LF.
class MemoLines {
public:
    explicit MemoLines(Memo& m) : memo_(m) {}
    int Count() const;
    std::string operator[](int i) const;
    int Add(const std::string& s);
    void Insert(int i, const std::string& s);
    void Delete(int i);
    void Clear();
    // Every line followed by CR LF.
    std::string Text() const;
    void Text(const std::string& t);
    void Assign(const Strings& s);
    int IndexOf(const std::string& s) const;

private:
    std::vector<std::string> segments() const;
    void store(const std::vector<std::string>& segs);
    Memo& memo_;
};

class Memo : public Edit {
public:
    Memo(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::Memo; }

    MemoLines& Lines() { return lines_; }
    const MemoLines& Lines() const { return lines_; }
    bool WordWrap() const { return wordWrap_; }
    void WordWrap(bool v);
    ScrollStyle ScrollBars() const { return scrollBars_; }
    void ScrollBars(ScrollStyle s);
    bool WantReturns() const { return wantReturns_; }
    void WantReturns(bool v) { wantReturns_ = v; }
    bool WantTabs() const { return wantTabs_; }
    void WantTabs(bool v) { wantTabs_ = v; }

protected:
    bool wantsKey(int key, ShiftState s) const override;

private:
    MemoLines lines_{*this};
    bool wordWrap_ = true, wantReturns_ = true, wantTabs_ = false;
    ScrollStyle scrollBars_ = ScrollStyle::None;
};

// ------------------------------------------------------------------ choices
enum class CheckBoxState { Unchecked, Checked, Grayed };

class CheckBox : public Control {
public:
    CheckBox(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::CheckBox; }

    bool Checked() const { return state_ == CheckBoxState::Checked; }
    void Checked(bool v) { State(v ? CheckBoxState::Checked : CheckBoxState::Unchecked); }
    CheckBoxState State() const { return state_; }
    void State(CheckBoxState s);
    bool AllowGrayed() const { return allowGrayed_; }
    void AllowGrayed(bool v);
    ui::Alignment Alignment() const { return alignment_; }
    void Alignment(ui::Alignment a);

protected:
    bool focusable() const override { return true; }
    void userClicked() override;

private:
    CheckBoxState state_ = CheckBoxState::Unchecked;
    bool allowGrayed_ = false;
    ui::Alignment alignment_ = ui::Alignment::RightJustify;
};

// Radio buttons with the same parent exclude each other.
class RadioButton : public Control {
public:
    RadioButton(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::RadioButton; }

    bool Checked() const { return checked_; }
    void Checked(bool v);

protected:
    bool focusable() const override { return true; }
    void userClicked() override { Checked(true); }

private:
    bool checked_ = false;
};

// A framed group of radio items drawn from Items.
class RadioGroup : public Control {
public:
    RadioGroup(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::RadioGroup; }

    Strings& Items() { return items_; }
    const Strings& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    // Clamped to -1 .. Count-1; a new index naming an item fires OnClick.
    void ItemIndex(int i);
    int Columns() const { return columns_; }
    void Columns(int c);

    // The user picked item `i`.
    bool userSelect(int i);

protected:
    bool focusable() const override { return true; }
    bool wantsKey(int key, ShiftState s) const override;
    bool defaultKeyDown(int key, ShiftState s) override;

private:
    Strings items_;
    int itemIndex_ = -1;
    int columns_ = 1;
};

enum class ComboBoxStyle { DropDown, DropDownList, Simple };

class ComboBox : public Control {
public:
    ComboBox(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::ComboBox; }

    // DropDown: editable text; DropDownList: a fixed list, Text is the chosen item.
    ComboBoxStyle Style() const { return style_; }
    void Style(ComboBoxStyle s);
    Strings& Items() { return items_; }
    const Strings& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    // Selects an item and shows its text (-1: none, empty text); no event.
    void ItemIndex(int i);
    int MaxLength() const { return maxLength_; }
    void MaxLength(int v);
    int DropDownCount() const { return dropDownCount_; }
    void DropDownCount(int v) { dropDownCount_ = v; }
    bool DroppedDown() const { return droppedDown_; }
    void DroppedDown(bool v);
    void Clear();

    NotifyEvent OnChange, OnSelect, OnDropDown, OnCloseUp;

    // The user chose item `i` from the list: OnClick, then OnSelect when
    // assigned, else OnChange.
    bool userSelect(int i);
    // The user typed into the editable text: OnChange.
    bool userSetText(const std::string& text);

protected:
    bool focusable() const override { return true; }
    bool wantsKey(int key, ShiftState s) const override;
    void setText(const std::string& v, bool byUser) override;
    void textChanged(bool byUser) override;

private:
    void itemsChanged();
    ComboBoxStyle style_ = ComboBoxStyle::DropDown;
    Strings items_;
    int itemIndex_ = -1;
    int maxLength_ = 0, dropDownCount_ = 8;
    bool droppedDown_ = false;
};

class ListBox : public Control {
public:
    ListBox(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::ListBox; }

    Strings& Items() { return items_; }
    const Strings& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    void ItemIndex(int i);
    bool MultiSelect() const { return multiSelect_; }
    void MultiSelect(bool v);
    bool Selected(int i) const;
    void Selected(int i, bool v);
    int SelCount() const;
    int ItemHeight() const { return itemHeight_; }
    void ItemHeight(int h);
    void Clear() { items_.Clear(); }

    // The user clicked item `i` (Ctrl toggles it in a multi-selection): OnClick.
    bool userSelect(int i, ShiftState s = 0);

protected:
    bool focusable() const override { return true; }
    bool wantsKey(int key, ShiftState s) const override;

private:
    void itemsChanged();
    Strings items_;
    std::vector<bool> selected_;
    int itemIndex_ = -1;
    bool multiSelect_ = false;
    int itemHeight_ = 13;
};

// ------------------------------------------------------------------ pages
class TabSheet;

class PageControl : public Control {
public:
    PageControl(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::PageControl; }

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TabSheet& Pages(int i) const;
    TabSheet* ActivePage() const { return active_; }
    // Makes a sheet the active page, whether or not its tab is visible; the
    // new sheet's OnShow runs, then the old one's OnHide. No OnChange.
    void ActivePage(TabSheet* page);
    int ActivePageIndex() const;
    void ActivePageIndex(int i);
    // Index of the active page among the visible tabs, -1 when its tab is hidden.
    int TabIndex() const;
    int TabHeight() const { return tabHeight_; }
    void TabHeight(int h);
    Rect clientRect() const override;

    ChangingEvent OnChanging;
    NotifyEvent OnChange;

    // The user clicked the tab of `page`: OnChanging may refuse, then the
    // page becomes active and OnChange runs.
    bool userSelectTab(TabSheet& page);

protected:
    bool focusable() const override { return true; }
    bool wantsKey(int key, ShiftState s) const override { return key == vk::Left || key == vk::Right; }
    bool childShows(const Control& child) const override;
    void alignControls() override;

private:
    friend class TabSheet;
    void addPage(TabSheet* p);
    void removePage(TabSheet* p);
    void layoutPages();
    bool anyTabVisible() const;
    std::vector<TabSheet*> pages_;
    TabSheet* active_ = nullptr;
    int tabHeight_ = 24;
};

class TabSheet : public Control {
public:
    // `parent` must be a page control.
    TabSheet(Control* parent, std::string name);
    ~TabSheet() override;
    ControlKind controlKind() const override { return ControlKind::TabSheet; }

    ui::PageControl& PageControl() const { return *pc_; }
    // Whether the tab is shown; independent of Enabled and of being active.
    bool TabVisible() const { return tabVisible_; }
    void TabVisible(bool v);
    int PageIndex() const;
    void PageIndex(int i);

    // Run when the sheet starts or stops showing (becoming the active page
    // of a shown page control, or its window being shown or hidden).
    NotifyEvent OnShow, OnHide;

protected:
    void showingChanged() override;

private:
    ui::PageControl* pc_;
    bool tabVisible_ = true;
};

// ------------------------------------------------------------------ values
enum class DateTimeKind { Date, Time };
enum class DateFormat { Short, Long };

class DateTimePicker : public Control {
public:
    DateTimePicker(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::DateTimePicker; }

    DateTimeKind Kind() const { return kind_; }
    void Kind(DateTimeKind k);
    text::DateTime DateTime() const { return value_; }
    void DateTime(text::DateTime v);
    // The date part (keeps the time part) and the time part (keeps the date).
    text::DateTime Date() const { return text::date_of(value_); }
    void Date(text::DateTime d);
    text::DateTime Time() const { return text::time_of(value_); }
    void Time(text::DateTime t);
    ui::DateFormat DateFormat() const { return dateFormat_; }
    void DateFormat(ui::DateFormat f);
    // A custom display format (empty: the locale's short date or time).
    const std::string& Format() const { return format_; }
    void Format(const std::string& f);

    NotifyEvent OnChange;

    bool userSetDateTime(text::DateTime v);

protected:
    bool focusable() const override { return true; }
    bool wantsKey(int key, ShiftState s) const override { return key >= vk::Left && key <= vk::Down; }

private:
    DateTimeKind kind_ = DateTimeKind::Date;
    text::DateTime value_;
    ui::DateFormat dateFormat_ = ui::DateFormat::Short;
    std::string format_;
};

// Two arrow buttons with no value of their own.
class SpinButton : public Control {
public:
    SpinButton(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::SpinButton; }

    NotifyEvent OnUpClick, OnDownClick;
    bool userUp();
    bool userDown();

protected:
    bool focusable() const override { return true; }
};

enum class UDBtnType { Up, Down };
using UDClickEvent = std::function<void(Object& Sender, UDBtnType Button)>;

// Up-down buttons with a bounded position, optionally shown in an
// associated control's text.
class UpDown : public Control {
public:
    UpDown(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::UpDown; }

    int Min() const { return min_; }
    void Min(int v);
    int Max() const { return max_; }
    void Max(int v);
    int Position() const { return position_; }
    // Clamped to Min..Max; the associated control shows it.
    void Position(int v);
    int Increment() const { return increment_; }
    void Increment(int v);
    bool Wrap() const { return wrap_; }
    void Wrap(bool v) { wrap_ = v; }
    Control* Associate() const { return associate_; }
    void Associate(Control* c);

    ChangingEvent OnChanging;
    UDClickEvent OnClick;

    bool userClickButton(UDBtnType b);

private:
    int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
    bool wrap_ = false;
    Control* associate_ = nullptr;
};

enum class GaugeKind { HorizontalBar, VerticalBar, Pie, Needle, Text };

// A progress gauge.
class Gauge : public Control {
public:
    Gauge(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::Gauge; }

    int MinValue() const { return min_; }
    void MinValue(int v);
    int MaxValue() const { return max_; }
    void MaxValue(int v);
    int Progress() const { return progress_; }
    // Clamped to MinValue..MaxValue.
    void Progress(int v);
    void AddProgress(int v) { Progress(progress_ + v); }
    int PercentDone() const;
    GaugeKind Kind() const { return kind_; }
    void Kind(GaugeKind k);
    bool ShowText() const { return showText_; }
    void ShowText(bool v);
    ui::Color ForeColor() const { return fore_; }
    void ForeColor(ui::Color c);
    ui::Color BackColor() const { return back_; }
    void BackColor(ui::Color c);

private:
    int min_ = 0, max_ = 100, progress_ = 0;
    GaugeKind kind_ = GaugeKind::HorizontalBar;
    bool showText_ = true;
    ui::Color fore_ = clBlack, back_ = clWhite;
};

// An analogue clock showing text::now() while Active.
class AnalogClock : public Control {
public:
    AnalogClock(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::AnalogClock; }

    bool Active() const { return active_; }
    void Active(bool v);
    bool ShowDate() const { return showDate_; }
    void ShowDate(bool v);

private:
    bool active_ = false, showDate_ = true;
};

}  // namespace ui
