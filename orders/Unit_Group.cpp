/*
 * Fills consecutive panel buttons with the active dishes of one menu group, all in one colour.
 * QGroups must be open, and Tag must hold the number of the starting button, before OK is pressed.
 * Btn_OkClick turns that number into a fill position, rewrites the button rows in one write unit
 * and only then updates the buttons through Form_Prg. ButtonNumber alone defines the order of the
 * fill.
 */
#include "orders/Unit_Group.h"

#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/PanelRows.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"

TForm_Group* Form_Group = nullptr;

TForm_Group::TForm_Group() : ui::Form("Form_Group") {
    Caption("Выбор раздела меню для заполнения");
    Grid_Str.Columns().Add("NAME_GROUP", "Наименование", 340);
    Grid_Str.DataSource(&DSGroups);
    Btn_Color.Color(ui::clBtnFace);
    Label1.Caption("Выбор цвета");
    Btn_Ok.Caption("Ok");
    Btn_Cancel.Caption("Отмена");
    Btn_Cancel.Kind(ui::BitBtnKind::Cancel);

    Layout();
    OnCreate = ui::method(this, &TForm_Group::FormCreate);
    OnHide = ui::method(this, &TForm_Group::FormHide);
    Btn_Ok.OnClick = ui::method(this, &TForm_Group::Btn_OkClick);
    Btn_Color.OnClick = ui::method(this, &TForm_Group::Btn_ColorClick);
    Btn_Color.OnMouseDown = ui::method(this, &TForm_Group::Btn_ColorMouseDown);
    Btn_Color.OnMouseUp = ui::method(this, &TForm_Group::Btn_ColorMouseUp);
}

void TForm_Group::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 381, 450);
    Grid_Str.SetBounds(L::Margin, L::Margin, 365, 389);
    const int bar = L::ButtonsBottomRight(*this, {&Btn_Ok, &Btn_Cancel}, 110, 37);
    Btn_Color.SetBounds(L::Margin, bar, 118, 37);
    Image1.SetBounds(4, 4, 29, 29);
    Label1.SetBounds(38, 11, 76, 16);
}

// A tab holds 45 buttons, numbered across in 9 rows of 5, while the fill runs down. Position 2 (a
// = 1) gives 0 + 5 + 0 + 1 = 6, the button below the first; position 10 (a = 9) gives 1 + 0 + 0 +
// 1 = 2, the top of the second column. Position 46 (a = 45) gives 5 + 0 + 40 + 1 = 46: a / 9
// already adds 5 per tab, so 40 more make up the 45.
int TForm_Group::ButtonNumber(int i) {
    const int a = i - 1;
    return a / 9 + (a % 9) * 5 + (a / 45) * 40 + 1;
}

void TForm_Group::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

// Each show starts from the neutral colour again.
void TForm_Group::FormHide(ui::Object&) { Btn_Color.Color(ui::clBtnFace); }

void TForm_Group::Btn_ColorClick(ui::Object&) {
    ui::ColorDialog& dialog = Form_Prg2->ColorDialog1;
    dialog.Color(Btn_Color.Color());
    if (dialog.Execute()) Btn_Color.Color(dialog.Color());
}

void TForm_Group::Btn_ColorMouseDown(ui::Object&, ui::MouseButton, ui::ShiftState, int, int) {
    // pressed_ pairs each shift by +2 with one shift back by -2. Without it, a second press or a
    // stray release would make the picture and the text drift.
    if (pressed_) return;
    pressed_ = true;
    Btn_Color.BevelOuter(ui::BevelCut::Lowered);
    Image1.SetBounds(Image1.Left() + 2, Image1.Top() + 2, Image1.Width(), Image1.Height());
    Label1.SetBounds(Label1.Left() + 2, Label1.Top() + 2, Label1.Width(), Label1.Height());
}

void TForm_Group::Btn_ColorMouseUp(ui::Object&, ui::MouseButton, ui::ShiftState, int, int) {
    if (!pressed_) return;
    pressed_ = false;
    Btn_Color.BevelOuter(ui::BevelCut::Raised);
    Image1.SetBounds(Image1.Left() - 2, Image1.Top() - 2, Image1.Width(), Image1.Height());
    Label1.SetBounds(Label1.Left() - 2, Label1.Top() - 2, Label1.Width(), Label1.Height());
}

void TForm_Group::Btn_OkClick(ui::Object&) {
    db::Query& groups = QGroups;
    if (!groups.Active() || groups.IsEmpty()) return;
    // Finds the position whose button number is Tag by trying them in turn: Tag 6 gives position
    // 2. If no position matches, nothing is written and the window stays open.
    int i = 1;
    while (i <= TForm_Prg::ButtonCount && ButtonNumber(i) != Tag()) ++i;
    if (i > TForm_Prg::ButtonCount) return;

    db::Query dishes(Form_Base->MyDB, Form_Base->TransactionRead);
    dishes.SQL = {"SELECT * FROM MENU_STR WHERE KOD_MENU_GROUP = :KG AND STATUS > 0 ORDER BY NAME"};
    dishes.ParamByName("KG").AsInt64(groups.FieldByName("KOD").AsInt64());
    dishes.Open();

    struct Placed {
        int n;
        std::int64_t code;
        std::string name;
    };
    // Collects what the current attempt stored, for the update of the buttons afterwards. It is
    // cleared at the start of each attempt, so rows of an abandoned one are not shown.
    std::vector<Placed> placed;
    // Read before the window closes, because FormHide resets the colour of Btn_Color.
    const ui::Color colour = Btn_Color.Color();
    const int first = i;
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // Each attempt from the first dish and the starting button.
        placed.clear();
        int b = first;
        // A group longer than the buttons left from the starting one fills up
        // to the last button; there is no position beyond it.
        for (dishes.First(); !dishes.Eof() && b <= TForm_Prg::ButtonCount; dishes.Next(), ++b) {
            const int n = ButtonNumber(b);
            const std::string key = QuickPanelKey(n);
            // Also a row whose dish is not in today's menu: one row per button.
            orders::panels::DeleteButtonRow(Form_Main->Writer, key);
            // The button row keeps this code, not the row key KOD of MENU_STR.
            const std::int64_t code = dishes.FieldByName("KOD_BLUDO_MEROV_PROGRAM").AsInt64();
            const std::string name = dishes.FieldByName("NAME").AsString();
            orders::panels::InsertButtonRow(Form_Main->Writer, key, code, name, n, colour);
            placed.push_back({n, code, name});
        }
        Form_Main->WriteLog(orders::panels::kAuditArea, "Групповое заполнение панели");
    });
    dishes.Close();
    // The buttons show the fill once it is stored.
    for (const Placed& p : placed) Form_Prg->AssignFromFill(p.n, p.code, p.name, colour);
    ModalResult(ui::mrOk);
}
