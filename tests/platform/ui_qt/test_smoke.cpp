// A window with a control of every kind: each widget shows its control's
// caption, geometry, visibility and enabled state, and follows the model's
// changes at once, with no event processing between.

#include <functional>
#include <vector>

#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/platform/ui_qt/smoke.h"

namespace {

using qttest::QtTest;

// The controls are members, so they are all built before the constructor body sets them up, and in
// the order they are declared. A container therefore has to stand above whatever is constructed on
// it: Group1 before InGroup, Pages before its sheets, Sheet2 before OnSheet.
class TForm_Kinds : public ui::Form {
public:
    TForm_Kinds() {
        Caption("Все элементы");
        SetBounds(20, 30, 640, 480);
        Panel_Top.Align(ui::Align::Top);
        Panel_Top.Height(40);
        // A single ampersand and a doubled one in the same caption: Qt reads the first as a
        // shortcut mark and the second as a literal character.
        Panel_Top.Caption("&Заголовок && итог");
        Label1.SetBounds(10, 50, 100, 16);
        Label1.Caption("Сумма:\r\nвсего");
        Edit1.SetBounds(120, 50, 120, 22);
        Edit1.Text("Щи");
        Memo1.SetBounds(250, 50, 150, 60);
        Memo1.Lines().Add("первая");
        Memo1.Lines().Add("вторая");
        Button1.SetBounds(10, 120, 90, 26);
        Button1.Caption("&Печать");
        BitBtn1.SetBounds(110, 120, 90, 26);
        BitBtn1.Kind(ui::BitBtnKind::OK);
        BitBtn1.Caption("ОК");
        Speed1.SetBounds(210, 120, 40, 26);
        Speed1.Caption("7");
        Speed1.GroupIndex(1);
        Check1.SetBounds(10, 150, 120, 20);
        Check1.Caption("Чек");
        Radio1.SetBounds(140, 150, 120, 20);
        Radio1.Caption("Зал");
        RadioGroup1.SetBounds(10, 175, 200, 70);
        RadioGroup1.Caption("Оплата");
        RadioGroup1.Items().Add("Наличные");
        RadioGroup1.Items().Add("Карта");
        RadioGroup1.ItemIndex(1);
        Group1.SetBounds(220, 175, 180, 70);
        Group1.Caption("Группа");
        InGroup.SetBounds(10, 20, 100, 16);
        InGroup.Caption("Внутри");
        Combo1.SetBounds(10, 250, 150, 22);
        Combo1.Style(ui::ComboBoxStyle::DropDownList);
        Combo1.Items().Add("Первые");
        Combo1.Items().Add("Вторые");
        Combo1.ItemIndex(1);
        // Combo2 gets no items, so its text can come only from the model's Text and not from a
        // chosen entry.
        Combo2.SetBounds(170, 250, 150, 22);
        Combo2.Text("своё");
        List1.SetBounds(10, 280, 150, 60);
        List1.Items().Add("Борщ");
        List1.Items().Add("Уха");
        Pages.SetBounds(410, 50, 220, 150);
        Sheet1.Caption("Основное");
        Sheet2.Caption("Прочее");
        Sheet3.Caption("Скрытое");
        // Only the tab is hidden here; ModelChangesReachTheWidgetsAtOnce later makes this same
        // sheet the active page.
        Sheet3.TabVisible(false);
        OnSheet.SetBounds(5, 5, 80, 22);
        Image1.SetBounds(410, 210, 64, 64);
        // The 16 bytes cover 2 x 2 pixels at four bytes each, so the size of the vector has to
        // change with the dimensions.
        Image1.Picture().assign(2, 2, std::vector<std::uint8_t>(16, 200));
        Picker1.SetBounds(170, 280, 120, 22);
        Spin1.SetBounds(300, 280, 20, 25);
        UpDown1.SetBounds(330, 280, 17, 21);
        Gauge1.SetBounds(410, 280, 200, 20);
        Gauge1.Progress(40);
        Clock1.SetBounds(480, 210, 60, 60);
        Grid1.SetBounds(10, 350, 400, 100);
        Grid1.Columns().Add("NAME", "Блюдо", 150);
    }
    ui::Panel Panel_Top{this, "Panel_Top"};
    ui::Label Label1{this, "Label1"};
    ui::Edit Edit1{this, "Edit1"};
    ui::Memo Memo1{this, "Memo1"};
    ui::Button Button1{this, "Button1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::SpeedButton Speed1{this, "Speed1"};
    ui::CheckBox Check1{this, "Check1"};
    ui::RadioButton Radio1{this, "Radio1"};
    ui::RadioGroup RadioGroup1{this, "RadioGroup1"};
    ui::GroupBox Group1{this, "Group1"};
    ui::Label InGroup{&Group1, "InGroup"};
    ui::ComboBox Combo1{this, "Combo1"};
    ui::ComboBox Combo2{this, "Combo2"};
    ui::ListBox List1{this, "List1"};
    ui::PageControl Pages{this, "Pages"};
    ui::TabSheet Sheet1{&Pages, "Sheet1"};
    ui::TabSheet Sheet2{&Pages, "Sheet2"};
    ui::TabSheet Sheet3{&Pages, "Sheet3"};
    ui::Edit OnSheet{&Sheet2, "OnSheet"};
    ui::Image Image1{this, "Image1"};
    ui::DateTimePicker Picker1{this, "Picker1"};
    ui::SpinButton Spin1{this, "Spin1"};
    ui::UpDown UpDown1{this, "UpDown1"};
    ui::Gauge Gauge1{this, "Gauge1"};
    ui::AnalogClock Clock1{this, "Clock1"};
    ui::DataGrid Grid1{this, "Grid1"};
};

// CreateForm fills the pointer before each test, so a test starts with a new form and none of the
// changes an earlier one made.
struct KindsTest : QtTest {
    TForm_Kinds* f = nullptr;
    void SetUp() override { app.CreateForm(f); }
};

TEST_F(KindsTest, EveryKindOfControlShowsItsModel) {
    // Hidden windows have their widgets from the start.
    qttest::expectMatches(host, *f);
    qttest::showEveryWindow(host, app);
    f->Show();
    // OnSheet lies on Sheet2, so this page has to be the active one for the second comparison to
    // cover that edit on an open page.
    f->Pages.ActivePage(&f->Sheet2);
    qttest::expectMatches(host, *f);
}

// Three rounds, each compared before the next begins: bounds, captions and enabled state on a
// shown window, then visibility, then the whole window hidden. A mismatch thus points to the round
// that caused it.
TEST_F(KindsTest, ModelChangesReachTheWidgetsAtOnce) {
    f->Show();
    std::vector<ui::Control*> all;
    // A std::function because the lambda has to call itself by name. A container is added before
    // the controls inside it, and the form itself is not in the list.
    std::function<void(ui::Control&)> collect = [&](ui::Control& c) {
        for (ui::Control* k : c.Controls()) {
            all.push_back(k);
            collect(*k);
        }
    };
    collect(*f);
    f->Caption("Окно — новый заголовок");
    f->SetBounds(10, 20, 700, 500);
    for (ui::Control* c : all) {
        // An aligned control such as Panel_Top, and a tab sheet, take their place from their
        // container, so setting bounds on them would prove little. The others move and grow:
        // Button1 goes from (10, 120, 90, 26) to (13, 122, 95, 27).
        if (c->Align() == ui::Align::None && c->controlKind() != ui::ControlKind::TabSheet)
            c->SetBounds(c->Left() + 3, c->Top() + 2, c->Width() + 5, c->Height() + 1);
        c->Caption("Щ&ука " + c->Name());
        // Inverted rather than set to a fixed value, so the state changes whatever it was and an
        // update that got lost shows up.
        c->Enabled(!c->Enabled());
    }
    f->Pages.ActivePage(&f->Sheet3);
    qttest::expectMatches(host, *f);
    // Containers are flipped along with their children, so the comparison also meets controls
    // whose parent has just been hidden.
    for (ui::Control* c : all) c->Visible(!c->Visible());
    qttest::expectMatches(host, *f);
    f->Hide();
    qttest::expectMatches(host, *f);
}

}  // namespace
