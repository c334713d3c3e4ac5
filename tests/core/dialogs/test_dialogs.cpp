// The small shared dialogs, as their callers use them: fill, show, read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/Unit_TableInfoLS.h"
#include "core/Globals.h"
#include "core/Unit_ColorSelect.h"
#include "core/Unit_Gauge.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "core/Unit_Names.h"
#include "core/Unit_RG.h"
#include "core/Unit_String.h"
#include "core/Unit_Wait.h"
#include "tests/support/program_test.h"

namespace {

// The modal dialogs are filled like any caller would fill them, shown through Run with a callback
// that acts as the user, and then judged by the modal result, the messages shown and what the
// controls hold afterwards. The forms are global objects that keep their contents between
// showings, so a test sets the fields it depends on before it calls Run. The progress and wait
// windows are not modal and are checked directly through their properties.
struct DialogsTest : test::ProgramTest {
    // Shows `form` with `act` as the user; a window left open is cancelled.
    template <class T, class F>
    int Run(T& form, F act) {
        // The action is registered before ShowModal, because that call does not return until the
        // window has a modal result.
        host().expectModal<T>([this, act](T& f) {
            act(f);
            // An OK that the form refuses leaves mrNone, so Run then returns mrCancel just as for
            // a pressed Cancel button; the messages tell the two apart.
            if (f.ModalResult() == ui::mrNone) f.ModalResult(ui::mrCancel);
        });
        return form.ShowModal();
    }
};

TEST_F(DialogsTest, NameEntryChecksTheOrderOnlyWhenItsPanelShows) {
    TForm_Name& n = *Form_Name;
    EXPECT_FALSE(n.DateTimePicker1.Visible());
    // With the panel shown, "0" and "12" pass while "-1", "1.5" and an empty order are refused.
    // With it hidden even "abc" passes, but an empty name is refused either way.
    const struct {
        bool panel;
        std::string name, order, message;
    } cases[] = {
        {true, "Зал", "0", ""},
        {true, "Зал", "12", ""},
        {true, "Зал", "-1", "Только положительные целые числа !"},
        {true, "Зал", "1.5", "Только положительные целые числа !"},
        {true, "Зал", "", "Поле не заполнено !"},
        {true, "", "1", "Поле не заполнено !"},
        {false, "Зал", "", ""},
        {false, "Зал", "abc", ""},
        {false, "", "1", "Поле не заполнено !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.order + (c.panel ? " with the order" : ""));
        n.Panel2.Visible(c.panel);
        n.Edit1.Text(c.name);
        n.Edit2.Text(c.order);
        std::string focused;
        const int result = Run(n, [&](TForm_Name& f) {
            // An empty name starts with the focus already in Edit1, so for these cases the later
            // focus check shows only that the refusal did not move it.
            if (c.name.empty()) {
                EXPECT_EQ(f.ActiveControl(), &f.Edit1);
            }
            host().click(f.BitBtn1);
            // Read inside the callback, while the window is still open, and kept as a name for the
            // check after Run.
            focused = f.ActiveControl() ? f.ActiveControl()->Name() : "";
        });
        // Compares the whole list, so a second message or one left from an earlier case fails here
        // too.
        EXPECT_EQ(TakeMessages(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(result, c.message.empty() ? ui::mrOk : ui::mrCancel);
        if (!c.message.empty()) { EXPECT_EQ(focused, c.name.empty() ? "Edit1" : "Edit2"); }
    }
}

TEST_F(DialogsTest, TextEntryForTheAccountInformationTakesAHundredCharacters) {
    TForm_String& s = *Form_String;
    const std::string hundred(100, 'x');
    // In UTF-8 the last letter takes two bytes: 102 bytes but 101 characters. The count of 101 in
    // the expected message therefore shows that characters are counted.
    const std::string longer = std::string(100, 'x') + "ж";
    // Without the account information table any length goes.
    s.Edit1.Text(longer);
    EXPECT_EQ(Run(s, [this](TForm_String& f) { host().click(f.BitBtn1); }), ui::mrOk);

    // Showing this window is what switches the limit on: the 101-character text accepted above is
    // refused below, while exactly 100 characters still pass.
    Form_TableInfoLS->Show();
    s.Edit1.Text(hundred);
    EXPECT_EQ(Run(s, [this](TForm_String& f) { host().click(f.BitBtn1); }), ui::mrOk);
    s.Edit1.Text(longer);
    EXPECT_EQ(Run(s, [this](TForm_String& f) {
                  host().click(f.BitBtn1);
                  EXPECT_EQ(f.ActiveControl(), &f.Edit1);
              }),
              ui::mrCancel);
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>{"Длинна записи не более 100 символов !  У вас получилось 101 символов."});
    Form_TableInfoLS->Hide();
}

TEST_F(DialogsTest, SelectionColoursStartFromTheSettingAndTheChooserIsOptional) {
    SelectionColor = 0x00112233;
    SelectionFontColor = 0x00445566;
    SelectionFontColorSet = true;
    TForm_ColorSelect& c = *Form_ColorSelect;
    const int result = Run(c, [this](TForm_ColorSelect& f) {
        EXPECT_EQ(f.Edit1.Color(), 0x00112233);
        EXPECT_EQ(f.Edit1.Font().Color(), 0x00445566);
        // Each answer is queued before the click that opens the colour dialog. The cancelled one
        // must leave the sample's background at the colour from the setting.
        host().answerCancel(ui::DialogKind::Color);
        host().click(f.Btn_Background);
        EXPECT_EQ(f.Edit1.Color(), 0x00112233);
        host().answerColor(0x000000FF);
        host().click(f.Btn_Background);
        host().answerColor(0x00FFFFFF);
        host().click(f.Btn_Font);
        host().click(f.BitBtn1);
    });
    EXPECT_EQ(result, ui::mrOk);
    // The sample keeps the chosen colours after the window has closed, which is where a caller can
    // read them.
    EXPECT_EQ(c.Edit1.Color(), 0x000000FF);
    EXPECT_EQ(c.Edit1.Font().Color(), 0x00FFFFFF);
    EXPECT_EQ(c.Edit1.Text(), "В чащах юга жил был цитрус? Да, но фальшивый экземпляр!");

    // Without a font colour setting the sample keeps the font it has.
    SelectionFontColorSet = false;
    // SelectionFontColor still holds 0x00445566, but with its flag off the white chosen in the
    // previous showing must remain. The callback presses nothing, so Run cancels the window.
    Run(c, [](TForm_ColorSelect& f) { EXPECT_EQ(f.Edit1.Font().Color(), 0x00FFFFFF); });
}

TEST_F(DialogsTest, ClearingTheNamesChangesOnlyTheWindow) {
    TForm_Names& n = *Form_Names;
    std::vector<std::string> callers = {"Стол 1", "Стол 2"};
    // Plays the caller's part: copies the names into the memo, shows the window, and copies them
    // back only on mrOk. Emptying the memo first matters, since a cancelled showing leaves its
    // edited lines there.
    const auto open = [&](bool save) {
        n.Memo_Names.Lines().Clear();
        for (const auto& s : callers) n.Memo_Names.Lines().Add(s);
        const int r = Run(n, [this, save](TForm_Names& f) {
            host().click(f.Btn_Clear);
            EXPECT_EQ(f.Memo_Names.Lines().Count(), 0);
            f.Memo_Names.Lines().Add("Веранда");
            host().click(save ? f.Btn_Save : f.Btn_Cancel);
        });
        if (r == ui::mrOk) {
            callers.clear();
            for (int i = 0; i < n.Memo_Names.Lines().Count(); ++i) callers.push_back(n.Memo_Names.Lines()[i]);
        }
    };
    // The cancelled run comes first, so that the second one starts from the two original names.
    open(false);
    EXPECT_EQ(callers, (std::vector<std::string>{"Стол 1", "Стол 2"}));
    open(true);
    EXPECT_EQ(callers, std::vector<std::string>{"Веранда"});
}

TEST_F(DialogsTest, ProgressAndWaitWindowsStayOnTop) {
    TForm_Gauge& g = *Form_Gauge;
    EXPECT_EQ(g.Caption(), "Ход выполнения");
    EXPECT_EQ(g.Gauge1.Progress(), 0);
    // Taken before Show, to prove that showing the window neither moves nor resizes it.
    const int left = g.Left(), top = g.Top(), width = g.Width();
    g.Show();
    EXPECT_EQ(g.FormStyle(), ui::FormStyle::StayOnTop);
    EXPECT_EQ(g.Left(), left);
    EXPECT_EQ(g.Top(), top);
    EXPECT_EQ(g.Width(), width);
    g.Gauge1.MaxValue(40);
    g.Gauge1.Progress(10);
    // 10 of 40 is 25 percent.
    EXPECT_EQ(g.Gauge1.PercentDone(), 25);
    g.Hide();

    EXPECT_EQ(Form_Wait->Caption(), "Думаю!");
    EXPECT_EQ(Form_Wait->FormStyle(), ui::FormStyle::StayOnTop);
    EXPECT_EQ(Form_Wait->BorderStyle(), ui::BorderStyle::Dialog);
    EXPECT_TRUE(Form_Wait->Image1.Stretch());
}

TEST_F(DialogsTest, ChoiceDialogGivesTheChosenIndex) {
    TForm_RG& r = *Form_RG;
    EXPECT_EQ(r.Caption(), "Выбор");
    r.RadioGroup1.Caption("Печать");
    r.RadioGroup1.Items().Clear();
    for (const char* s : {"Счёт", "Бланк", "Оба"}) r.RadioGroup1.Items().Add(s);
    r.RadioGroup1.ItemIndex(0);
    EXPECT_EQ(Run(r,
                  [this](TForm_RG& f) {
                      // Indexes count from zero, so 2 is the third item, and it must still be
                      // readable after the window closes.
                      f.RadioGroup1.userSelect(2);
                      host().click(f.BitBtn1);
                  }),
              ui::mrOk);
    EXPECT_EQ(r.RadioGroup1.ItemIndex(), 2);
    EXPECT_EQ(Run(r, [this](TForm_RG& f) { host().click(f.BitBtn2); }), ui::mrCancel);
}

}  // namespace
