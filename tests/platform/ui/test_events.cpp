// Which writes fire which events, what stops the user, keys and focus.

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/ui/ui_fixture.h"

namespace {

using uitest::Counter;
using uitest::UiTest;

// The window shared by the tests below. CB_Flag is the only control that sits on the panel, which
// makes it the one to show what a parent passes down or blocks; RB_A and RB_B have the window as
// their common parent and so form one group. The panel is declared before the check box that names
// it as parent.
struct Sheet : ui::Form {
    Sheet() { SetBounds(0, 0, 400, 300); }
    ui::Panel Panel1{this, "Panel1"};
    ui::CheckBox CB_Flag{&Panel1, "CB_Flag"};
    ui::RadioGroup RG_Mode{this, "RG_Mode"};
    ui::Edit E_Name{this, "E_Name"};
    ui::Memo Memo1{this, "Memo1"};
    ui::ComboBox ComboBox1{this, "ComboBox1"};
    ui::ListBox ListBox1{this, "ListBox1"};
    ui::RadioButton RB_A{this, "RB_A"};
    ui::RadioButton RB_B{this, "RB_B"};
    ui::Button Btn_Ok{this, "Btn_Ok"};
    ui::Button Btn_Cancel{this, "Btn_Cancel"};
    ui::DateTimePicker DateTimePicker1{this, "DateTimePicker1"};
};

// One row per property whose write from code fires a handler: the handler
// runs once for a new value and not at all for the value held already.
struct FiringCase {
    const char* name;
    // Test names and failure reports show the case by its name.
    friend void PrintTo(const FiringCase& c, std::ostream* os) { *os << c.name; }
    // Attaches the handler to the event under test. It may first put the control into a starting
    // state, as CheckBoxUnchecked does, so that this write is not counted.
    std::function<void(Sheet&, ui::NotifyEvent)> bind;
    std::function<void(Sheet&)> writeNew;
    // May reach the held value by another road. RadioGroupClampedIndex writes 7, which the three
    // items cut down to 2, and then writes 2; MemoLinesAdd adds a line and then writes the whole
    // text with its line break.
    std::function<void(Sheet&)> writeSame;
};

// WithParamInterface adds the parameter to a fixture that has its own base; UiTest supplies the
// host.
class CodeWrites : public UiTest, public ::testing::WithParamInterface<FiringCase> {};

TEST_P(CodeWrites, NewValueFiresOnceSameValueNever) {
    Sheet s;
    // The items come before the handler, so filling the list cannot count. Three of them make 2
    // the highest index, which both radio group rows need.
    s.RG_Mode.Items().Assign(std::vector<std::string>{"Первый", "Второй", "Третий"});
    Counter c;
    GetParam().bind(s, c.handler());
    GetParam().writeNew(s);
    // Checked between the writes, so that a missing event on the first cannot be made up for by a
    // wrong one on the second.
    EXPECT_EQ(c.n, 1);
    GetParam().writeSame(s);
    EXPECT_EQ(c.n, 1);
}

// The last argument names each test after its row, so a name has to be unique within the suite and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Events, CodeWrites,
    ::testing::Values(
        FiringCase{"CheckBoxChecked", [](Sheet& s, ui::NotifyEvent h) { s.CB_Flag.OnClick = h; },
                   [](Sheet& s) { s.CB_Flag.Checked(true); }, [](Sheet& s) { s.CB_Flag.Checked(true); }},
        FiringCase{"CheckBoxUnchecked", [](Sheet& s, ui::NotifyEvent h) { s.CB_Flag.Checked(true); s.CB_Flag.OnClick = h; },
                   [](Sheet& s) { s.CB_Flag.Checked(false); }, [](Sheet& s) { s.CB_Flag.Checked(false); }},
        FiringCase{"RadioGroupItemIndex", [](Sheet& s, ui::NotifyEvent h) { s.RG_Mode.OnClick = h; },
                   [](Sheet& s) { s.RG_Mode.ItemIndex(2); }, [](Sheet& s) { s.RG_Mode.ItemIndex(2); }},
        FiringCase{"RadioGroupClampedIndex", [](Sheet& s, ui::NotifyEvent h) { s.RG_Mode.OnClick = h; },
                   [](Sheet& s) { s.RG_Mode.ItemIndex(7); }, [](Sheet& s) { s.RG_Mode.ItemIndex(2); }},
        FiringCase{"EditText", [](Sheet& s, ui::NotifyEvent h) { s.E_Name.OnChange = h; },
                   [](Sheet& s) { s.E_Name.Text("Иванов"); }, [](Sheet& s) { s.E_Name.Text("Иванов"); }},
        FiringCase{"MemoLinesAdd", [](Sheet& s, ui::NotifyEvent h) { s.Memo1.OnChange = h; },
                   [](Sheet& s) { s.Memo1.Lines().Add("Стол 1"); }, [](Sheet& s) { s.Memo1.Text("Стол 1\r\n"); }},
        FiringCase{"RadioButtonChecked", [](Sheet& s, ui::NotifyEvent h) { s.RB_B.OnClick = h; },
                   [](Sheet& s) { s.RB_B.Checked(true); }, [](Sheet& s) { s.RB_B.Checked(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The classic framework fires nothing for these writes from code, only for the user's.
struct SilentCase {
    const char* name;
    // Test names and failure reports show the case by its name.
    friend void PrintTo(const SilentCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(Sheet&, ui::NotifyEvent)> bind;
    std::function<void(Sheet&)> write;
    // Acts as the user and returns whether the control took it. The rows choose a value other than
    // the one just written by code, for instance item 0 after item 1, so that there is a real
    // change to report.
    std::function<bool(Sheet&)> userDoes;
};

class SilentWrites : public UiTest, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentWrites, CodeIsSilentUserIsNot) {
    Sheet s;
    s.ComboBox1.Items().Assign(std::vector<std::string>{"Стол 1", "Стол 2"});
    s.ListBox1.Items().Assign(std::vector<std::string>{"a", "b"});
    // The controls accept actions of the user only in a window that is shown.
    s.Show();
    Counter c;
    GetParam().bind(s, c.handler());
    GetParam().write(s);
    EXPECT_EQ(c.n, 0);
    EXPECT_TRUE(GetParam().userDoes(s));
    // The single call also proves that the handler was attached, so the silence before it was not
    // due to a missing handler.
    EXPECT_EQ(c.n, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Events, SilentWrites,
    ::testing::Values(
        SilentCase{"ComboItemIndex", [](Sheet& s, ui::NotifyEvent h) { s.ComboBox1.OnChange = h; },
                   [](Sheet& s) { s.ComboBox1.ItemIndex(1); }, [](Sheet& s) { return s.ComboBox1.userSelect(0); }},
        SilentCase{"ComboText", [](Sheet& s, ui::NotifyEvent h) { s.ComboBox1.OnChange = h; },
                   [](Sheet& s) { s.ComboBox1.Text("Веранда"); },
                   [](Sheet& s) { return s.ComboBox1.userSetText("Зал"); }},
        SilentCase{"ListBoxItemIndex", [](Sheet& s, ui::NotifyEvent h) { s.ListBox1.OnClick = h; },
                   [](Sheet& s) { s.ListBox1.ItemIndex(1); }, [](Sheet& s) { return s.ListBox1.userSelect(0); }},
        SilentCase{"DatePicker", [](Sheet& s, ui::NotifyEvent h) { s.DateTimePicker1.OnChange = h; },
                   [](Sheet& s) { s.DateTimePicker1.Date(text::encode_date(2024, 3, 8)); },
                   [](Sheet& s) { return s.DateTimePicker1.userSetDateTime(text::encode_date(2024, 3, 9)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A handler guarded by a flag, as the settings handlers guard on DataReady:
// loading a value with the flag down writes nothing back.
TEST_F(UiTest, GuardedHandlerCanBeSetSilently) {
    Sheet s;
    bool dataReady = false;
    std::vector<bool> written;
    // The flag is captured by reference, so the handler sees its value at the time of the event.
    // It runs for both writes below; without the guard the result would be true, false.
    s.CB_Flag.OnClick = [&](ui::Object&) {
        if (!dataReady) return;
        written.push_back(s.CB_Flag.Checked());
    };
    s.CB_Flag.Checked(true);  // the settings load
    dataReady = true;
    s.CB_Flag.Checked(false);  // a later change
    EXPECT_EQ(written, std::vector<bool>{false});
}

TEST_F(UiTest, RadioButtonsOfOneParentExcludeEachOther) {
    Sheet s;
    Counter a;
    s.RB_A.OnClick = a.handler();
    s.RB_A.Checked(true);
    // Checking one button clears the other through their common parent. The count of A still
    // stands at the one click from its own turning on.
    s.RB_B.Checked(true);
    EXPECT_FALSE(s.RB_A.Checked());
    EXPECT_EQ(a.n, 1);  // turned off without a click
}

TEST_F(UiTest, ComboFixedListTakesOnlyItsItems) {
    Sheet s;
    s.ComboBox1.Style(ui::ComboBoxStyle::DropDownList);
    s.ComboBox1.Items().Assign(std::vector<std::string>{"Администратор", "Начальник смены"});
    // In a fixed list, writing the text is a search that ignores case. The text then takes the
    // spelling of the item found, with its capital letter.
    s.ComboBox1.Text("начальник смены");
    EXPECT_EQ(s.ComboBox1.ItemIndex(), 1);
    EXPECT_EQ(s.ComboBox1.Text(), "Начальник смены");
    // A text that is not in the list leaves the selection as it was.
    s.ComboBox1.Text("Кто-то");
    EXPECT_EQ(s.ComboBox1.ItemIndex(), 1);
    // Without items there is nothing to point at, so index and text are both reset.
    s.ComboBox1.Items().Clear();
    EXPECT_EQ(s.ComboBox1.ItemIndex(), -1);
    EXPECT_EQ(s.ComboBox1.Text(), "");
}

// Code may click anything; the user is stopped by a disabled or hidden
// control or parent, and by a window behind a modal one.
TEST_F(UiTest, OnlyTheUserIsStopped) {
    Sheet s;
    Counter c;
    s.Btn_Ok.OnClick = c.handler();
    s.Btn_Ok.Enabled(false);
    s.Btn_Ok.Click();
    // Click runs the handler even on a disabled button. The later count of 2 shows that the
    // refused clicks of the user added nothing.
    EXPECT_EQ(c.n, 1);
    EXPECT_FALSE(s.Btn_Ok.userClick());  // the window is not even shown
    s.Show();
    EXPECT_FALSE(s.Btn_Ok.userClick());
    s.Btn_Ok.Enabled(true);
    EXPECT_TRUE(s.Btn_Ok.userClick());
    EXPECT_EQ(c.n, 2);

    Counter flag;
    s.CB_Flag.OnClick = flag.handler();
    // Only the panel is switched off, and the check box itself stays enabled: the host has to look
    // at the parents as well.
    s.Panel1.Enabled(false);
    EXPECT_FALSE(host.click(s.CB_Flag));
    s.Panel1.Enabled(true);
    s.Panel1.Visible(false);
    EXPECT_FALSE(s.CB_Flag.Showing());
    EXPECT_FALSE(host.click(s.CB_Flag));
    s.Panel1.Visible(true);
    EXPECT_TRUE(host.click(s.CB_Flag));
    EXPECT_TRUE(s.CB_Flag.Checked());
    // One accepted click both ticked the box and fired once. Had a refused click got through, the
    // box would have been toggled back and the count would be higher.
    EXPECT_EQ(flag.n, 1);

    s.E_Name.ReadOnly(true);
    EXPECT_FALSE(s.E_Name.userSetText("x"));
    s.E_Name.Text("код");  // code writes a read-only edit
    EXPECT_EQ(s.E_Name.Text(), "код");
}

TEST_F(UiTest, UserTypingHonoursMaxLengthAndCharCase) {
    Sheet s;
    s.Show();
    s.E_Name.MaxLength(4);
    // The limit counts characters and not bytes: four Cyrillic letters take eight bytes in UTF-8.
    // Typing more still succeeds, and the surplus is dropped.
    EXPECT_TRUE(host.type(s.E_Name, "Пароль"));
    EXPECT_EQ(s.E_Name.Text(), "Паро");
    // Removes a whole letter, which is two bytes here.
    EXPECT_TRUE(host.pressKey(s.E_Name, ui::vk::Back));
    EXPECT_EQ(s.E_Name.Text(), "Пар");
    s.E_Name.CharCase(ui::EditCharCase::UpperCase);
    // The new case applies at once to text already in the edit, beyond the Latin letters too.
    EXPECT_EQ(s.E_Name.Text(), "ПАР");
}

// Esc presses the cancel button before any key handler sees it; Enter the
// default button, or the focused button; a key cleared by OnKeyDown still
// brings its character, as the classic framework does.
TEST_F(UiTest, DialogKeysAndKeyHandlers) {
    Sheet s;
    s.Btn_Ok.Default(true);
    s.Btn_Cancel.Cancel(true);
    Counter ok, cancel;
    s.Btn_Ok.OnClick = ok.handler();
    s.Btn_Cancel.OnClick = cancel.handler();
    std::vector<int> seen;
    // The key comes by reference, so a handler can clear it. It is recorded before that, so the
    // log keeps the key as it arrived.
    s.E_Name.OnKeyDown = [&](ui::Object&, int& key, ui::ShiftState) {
        seen.push_back(key);
        if (key == '7') key = 0;
    };
    s.Show();
    s.E_Name.SetFocus();

    host.pressKey(s.E_Name, ui::vk::Escape);
    host.pressKey(s.E_Name, ui::vk::Return);
    EXPECT_EQ(cancel.n, 1);
    EXPECT_EQ(ok.n, 1);
    // Both keys went to the buttons, so the edit's own handler heard neither of them.
    EXPECT_TRUE(seen.empty());

    host.pressKey(s.E_Name, '7');
    EXPECT_EQ(seen, std::vector<int>{'7'});
    EXPECT_EQ(s.E_Name.Text(), "7");

    s.Btn_Cancel.Enabled(false);  // a disabled cancel button takes no Esc
    host.pressKey(s.E_Name, ui::vk::Escape);
    EXPECT_EQ(cancel.n, 1);
    // With no enabled button to take it, Escape goes on to the focused control like another key.
    EXPECT_EQ(seen.back(), ui::vk::Escape);

    s.Btn_Cancel.Enabled(true);
    s.Btn_Cancel.SetFocus();
    // Btn_Ok is still the default button, but the focused button comes first, so the count of
    // Btn_Ok stays at 1.
    host.pressKey(s.Btn_Cancel, ui::vk::Return);  // Enter on a focused button presses it
    EXPECT_EQ(cancel.n, 2);
    EXPECT_EQ(ok.n, 1);
}

TEST_F(UiTest, KeyPreviewSeesKeysFirstAndMayEatThem) {
    Sheet s;
    // Lets the window's handler run before the one of the focused control.
    s.KeyPreview(true);
    std::vector<std::string> order;
    s.OnKeyDown = [&](ui::Object&, int& key, ui::ShiftState) {
        order.push_back("form");
        if (key == ui::vk::Insert) key = 0;
    };
    s.Memo1.OnKeyDown = [&](ui::Object&, int&, ui::ShiftState) { order.push_back("memo"); };
    s.Show();
    host.pressKey(s.Memo1, ui::vk::Delete);
    host.pressKey(s.Memo1, ui::vk::Insert);
    // Delete passes through both handlers. Insert is cleared by the window's handler, so the memo
    // does not hear of it.
    EXPECT_EQ(order, (std::vector<std::string>{"form", "memo", "form"}));
}

TEST_F(UiTest, FocusMovesRunExitThenEnter) {
    Sheet s;
    std::vector<std::string> log;
    // The pointer c is captured by value because it changes with each turn of the loop, while the
    // log is shared by reference and declared before the handlers use it.
    for (ui::Control* c : std::vector<ui::Control*>{&s.E_Name, &s.Memo1, &s.Btn_Ok}) {
        c->OnEnter = [&log, c](ui::Object&) { log.push_back("enter " + c->Name()); };
        c->OnExit = [&log, c](ui::Object&) { log.push_back("exit " + c->Name()); };
    }
    EXPECT_THROW(s.E_Name.SetFocus(), ui::InvalidOperation);  // a hidden window takes no focus
    s.Show();
    // Drops whatever showing the window has logged, so the expected list starts with the first
    // SetFocus.
    log.clear();
    s.E_Name.SetFocus();
    s.Memo1.SetFocus();
    // A click moves the focus too, with the same order of exit before enter.
    host.click(s.Btn_Ok);
    EXPECT_EQ(log, (std::vector<std::string>{"enter E_Name", "exit E_Name", "enter Memo1", "exit Memo1",
                                             "enter Btn_Ok"}));
    EXPECT_TRUE(s.Btn_Ok.Focused());
    s.Btn_Ok.Visible(false);
    EXPECT_THROW(s.Btn_Ok.SetFocus(), ui::InvalidOperation);
}

TEST_F(UiTest, MemoLinesFollowTheText) {
    Sheet s;
    // A live view and not a copy: lines added here appear in Text, and a text written there
    // changes the count.
    auto& lines = s.Memo1.Lines();
    lines.Add("Стол 1");
    lines.Add("Стол 2");
    EXPECT_EQ(s.Memo1.Text(), "Стол 1\r\nСтол 2\r\n");
    EXPECT_EQ(lines.Count(), 2);
    // The last line counts even without a line break after it.
    s.Memo1.Text("a\r\nb");
    EXPECT_EQ(lines.Count(), 2);
    lines.Add("c");
    // Add puts in the break that was missing after "b" and follows the text's form by leaving none
    // after "c". In the first part of the test the text ended in a break, and so did each added
    // line.
    EXPECT_EQ(s.Memo1.Text(), "a\r\nb\r\nc");
    lines.Delete(0);
    EXPECT_EQ(lines.Text(), "b\r\nc\r\n");
    EXPECT_EQ(lines.IndexOf("C"), 1);
    lines.Clear();
    EXPECT_EQ(lines.Count(), 0);
}

// Every effective change tells the observers once, naming the property.
TEST_F(UiTest, ObserversHearEachEffectiveChange) {
    std::vector<std::pair<std::string, ui::Prop>> seen;  // outlives the window, which reports Destroyed
    Sheet s;
    // Attaches an observer that records name and property in order. It holds a reference to the
    // list, which is why the list has to live longer than the window.
    auto watch = [&](ui::Object& o) {
        o.observe([&](ui::Object& who, ui::Prop p) { seen.emplace_back(who.Name(), p); });
    };
    watch(s.Btn_Ok);
    watch(s.E_Name);
    watch(s.CB_Flag);
    s.Btn_Ok.Caption("OK");
    // The same value again is no change and leaves no entry in the list below; the second colour
    // write is the same case.
    s.Btn_Ok.Caption("OK");
    s.Btn_Ok.Enabled(false);
    // The change is made on the font object, yet the edit that owns the font has to report it.
    s.E_Name.Font().Style(ui::fsBold);
    s.E_Name.Color(ui::clBtnFace);
    s.E_Name.Color(ui::clBtnFace);
    s.CB_Flag.Checked(true);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, ui::Prop>>{
                        {"Btn_Ok", ui::Prop::Caption},
                        {"Btn_Ok", ui::Prop::Enabled},
                        {"E_Name", ui::Prop::Font},
                        {"E_Name", ui::Prop::Color},
                        {"CB_Flag", ui::Prop::Checked},
                    }));
    // Changing its own font cuts the edit loose from the font of its parent.
    EXPECT_FALSE(s.E_Name.ParentFont());
}

TEST_F(UiTest, ColoursAndFonts) {
    // A system colour has the top bit set and a palette index in the low bits, so it needs
    // ColorToRGB to become a real colour.
    EXPECT_EQ(static_cast<std::uint32_t>(ui::clBtnFace), 0x8000000Fu);
    EXPECT_EQ(static_cast<std::uint32_t>(ui::clWindow), 0x80000005u);
    EXPECT_TRUE(ui::isSystemColor(ui::clBtnFace));
    EXPECT_FALSE(ui::isSystemColor(14459812));
    EXPECT_EQ(ui::rgb(255, 0, 0), ui::clRed);
    EXPECT_EQ(ui::ColorToRGB(ui::clBtnFace), ui::rgb(212, 208, 200));
    ui::Font f;
    // A negative height is in pixels and the size in points, at 96 pixels to 72 points. 11 * 72 /
    // 96 = 8.25 gives 8, and 53 gives 39.75, which is rounded to 40 and not cut off. The other
    // way, 10 * 96 / 72 = 13.33 gives -13.
    f.Height(-11);
    EXPECT_EQ(f.Size(), 8);
    f.Height(-53);
    EXPECT_EQ(f.Size(), 40);
    f.Size(10);
    EXPECT_EQ(f.Height(), -13);

    Sheet s;
    s.Font().Name("Arial");
    EXPECT_EQ(s.Panel1.Font().Name(), "Arial");
    EXPECT_EQ(s.CB_Flag.Font().Name(), "Arial");  // inherited through the panel
    // The check box has no colour of its own and follows the panel. The edit sits on the window
    // and not on the panel, and keeps the window colour.
    s.Panel1.Color(ui::clRed);
    EXPECT_EQ(s.CB_Flag.Color(), ui::clRed);
    EXPECT_EQ(s.E_Name.Color(), ui::clWindow);
}

}  // namespace
