// Where the controls of the main window's sheets lie. Every sheet is made of
// Align panels (a row of large buttons at the bottom, filters or details on
// top or at the side, the lists filling the rest), so a sheet keeps its shape
// when the tab row comes and goes, when the window is scaled to the screen
// and when it is resized; the rows inside the panels are placed again
// whenever their panel changes size.

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "core/Unit_Main.h"
#include "platform/ui/layout.h"

namespace L = ui::layout;

namespace {

// The height of a sheet's button row: large enough for a finger.
constexpr int kSheetButtonHeight = 48;
constexpr int kButtonRowHeight = kSheetButtonHeight + 2 * (L::Margin / 2);

// A panel that only holds other controls: no frame, no caption.
void Holder(ui::Panel& p, ui::Align a, int size) {
    p.BevelOuter(ui::BevelCut::None);
    p.Caption("");
    if (a == ui::Align::Top || a == ui::Align::Bottom)
        p.Height(size);
    else if (a == ui::Align::Left || a == ui::Align::Right)
        p.Width(size);
    p.Align(a);
}

// Design measures at the panel's present scale: the window and its fonts
// grow with the screen, and so must what a panel places again on a resize.
struct Scale {
    int m = 1, d = 1;
    int operator()(int v) const { return ui::MulDiv(v, m, d); }
};

// Places the panel's contents now and each time the panel is resized; the
// panel's thickness across its Align (its height, or its width for a side
// panel) tells the scale against the thickness it has now, at design size.
void Arrange(ui::Panel& p, std::function<void(ui::Rect, const Scale&)> place) {
    const bool side = p.Align() == ui::Align::Left || p.Align() == ui::Align::Right;
    const int design = std::max(1, side ? p.Width() : p.Height());
    auto run = [&p, place, side, design] {
        place(p.clientRect(), Scale{std::max(1, side ? p.Width() : p.Height()), design});
    };
    p.OnResize = [run](ui::Object&) { run(); };
    run();
}

// Equal buttons side by side filling the panel: the sheets' button rows.
void ButtonRow(ui::Panel& p, std::vector<ui::Control*> buttons) {
    Holder(p, ui::Align::Bottom, kButtonRowHeight);
    Arrange(p, [buttons](ui::Rect r, const Scale& s) {
        const int m = s(L::Margin / 2);
        L::Grid(buttons, static_cast<int>(buttons.size()), {r.left + m, r.top + m, r.right - m, r.bottom - m},
                s(L::Gap / 2));
    });
}

// A caption label and its value label on one line from x; returns the x after them.
int LabelPair(const Scale& s, ui::Label& caption, int captionWidth, ui::Label& value, int valueWidth, int x, int y) {
    caption.AutoSize(false);
    value.AutoSize(false);
    x = L::Row({&caption}, x, y, s(captionWidth), s(L::LabelHeight));
    return L::Row({&value}, x + s(L::Gap / 2), y, s(valueWidth), s(L::LabelHeight)) + s(L::Gap * 2);
}

}  // namespace

void TForm_Main::Layout() {
    PageControl1.Align(ui::Align::Client);
    // Lists of records: the chosen row shows whole, not one cell of it.
    for (ui::DataGrid* g : {&GridSmena, &Grid_GroupMenu, &Grid_StrMenu, &GridLS, &GridLsZakaz, &GridLsStr, &GridPZ,
                            &GridPZS, &Grid_ZakazySmeny, &JvDBGrid1, &JvDBGrid2, &JvDBGrid3})
        g->RowSelect(true);

    // ------------------------------------------------------------ splash
    Image1.SetBounds(8, 8, 560, 420);
    Image6.SetBounds(8, 8, 560, 420);
    L::Grid({&Image2, &Image3, &Image4, &Image5}, 2, {580, 8, 691, 119});
    JvAnalogClock1.SetBounds(580, 136, 200, 200);
    JvxLabel1.AutoSize(false);
    JvxLabel1.SetBounds(8, 440, 560, 64);
    Image7.SetBounds(0, 0, 792, 566);
    L::Column({&Btn_Vhod, &Btn_Net, &Btn_Exit}, 580, 352, 200, kSheetButtonHeight);
    EditScanCode.SetBounds(0, 0, 0, 0);

    // ------------------------------------------------------------ orders of the shift
    Holder(Panel_SmenaTop, ui::Align::Top, 36);
    Arrange(Panel_SmenaTop, [this](ui::Rect r, const Scale& s) {
        const int y = r.top + (r.height() - s(L::LabelHeight)) / 2;
        const int x = LabelPair(s, L_ChiefCaption, 130, L_Chief, 160, r.left + s(L::Margin), y);
        LabelPair(s, L_DateOpenCaption, 115, L_DateOpen, 76, x, y);
        const int h = s(28), top = r.top + (r.height() - h) / 2;
        // From the right edge: the totals, then the selection's count and its two buttons.
        int right = r.right - s(L::Margin);
        Button_Itogi.SetBounds(right - s(100), top, s(100), h);
        right -= s(100 + L::Gap * 2);
        BtnSetupColorSelection.SetBounds(right - s(60), top, s(60), h);
        BtnHelpMultiselection.SetBounds(right - s(60 + L::Gap / 2 + 32), top, s(32), h);
        L_SelectCount.AutoSize(false);
        L_SelectCount.SetBounds(right - s(60 + L::Gap + 32 + 50), y, s(50 - L::Gap), s(L::LabelHeight));
    });
    Holder(Panel_KitchenOwed, ui::Align::Top, 24);
    Panel_KitchenOwed.Top(36);  // under the shift's head
    Arrange(Panel_KitchenOwed, [this](ui::Rect r, const Scale& s) {
        L_KitchenOwed.AutoSize(false);
        L_KitchenOwed.SetBounds(r.left + s(L::Margin), r.top + (r.height() - s(L::LabelHeight)) / 2,
                                std::max(0, r.width() - 2 * s(L::Margin)), s(L::LabelHeight));
    });
    Panel_KitchenOwed.Visible(false);
    ButtonRow(Panel_SmenaButtons, {&Btn_NewZak, &Btn_OpenZakaz, &Btn_DeleteZakaz, &Btn_ChangeName, &Btn_LS,
                                   &Btn_Limit, &Btn_OpenCloseSmena, &Btn_reRead, &Btn_ScreenSaver});
    Grid_ZakazySmeny.Align(ui::Align::Client);

    // ------------------------------------------------------------ the shift chief's sheet
    ButtonRow(Panel_BossButtons, {&BtnNewS, &BtnCloseS, &BtnDelS, &BtnMenu, &BtnItogiS, &Btn_Sort, &Btn_X, &Btn_Z,
                                  &Btn_ScreenSaver1});
    GridSmena.Height(200);
    GridSmena.Align(ui::Align::Top);
    Holder(Panel_BossMenu, ui::Align::Client, 0);
    Holder(Panel_BossMenuHead, ui::Align::Top, 28);
    Arrange(Panel_BossMenuHead, [this](ui::Rect r, const Scale& s) {
        const int y = r.top + (r.height() - s(L::LabelHeight)) / 2;
        const int x = LabelPair(s, L_MenuCaption, 50, L_MenuName, 320, r.left + s(L::Margin), y);
        LabelPair(s, L_MenuDateCaption, 80, L_MenuDate, 100, x, y);
    });
    Holder(Panel_BossDop, ui::Align::Bottom, 36);
    Arrange(Panel_BossDop, [this](ui::Rect r, const Scale& s) {
        L_DopCaption.AutoSize(false);
        const int y = r.top + (r.height() - s(L::FieldHeight)) / 2, x = r.left + s(L::Margin);
        L_DopCaption.SetBounds(x, y + (s(L::FieldHeight) - s(L::LabelHeight)) / 2, s(250), s(L::LabelHeight));
        DBE_Dop.SetBounds(x + s(250 + L::Gap), y, std::max(1, r.right - s(L::Margin) - x - s(250 + L::Gap)),
                          s(L::FieldHeight));
    });
    Grid_GroupMenu.Width(300);
    Grid_GroupMenu.Align(ui::Align::Left);
    Grid_StrMenu.Align(ui::Align::Client);

    // ------------------------------------------------------------ personal accounts
    Holder(Panel_LSTop, ui::Align::Top, 36);
    Arrange(Panel_LSTop, [this](ui::Rect r, const Scale& s) {
        const int y = r.top + (r.height() - s(L::FieldHeight)) / 2;
        CB_Context.SetBounds(r.left + s(L::Margin), y, s(170), s(L::FieldHeight));
        E_Context.SetBounds(r.left + s(L::Margin + 170 + L::Gap), y, s(300), s(L::FieldHeight));
    });
    ButtonRow(Panel_LSButtons, {&Btn_NewLS, &Btn_EditLS, &Btn_DelLS, &Btn_FindLS, &Btn_ClearLS, &BtnOpenZak,
                                &BtnPrintZakazLs, &BtnHello});
    GridLS.Height(190);
    GridLS.Align(ui::Align::Top);
    Holder(Panel_LSInfo, ui::Align::Right, 220);
    Arrange(Panel_LSInfo, [this](ui::Rect r, const Scale& s) {
        const int x = r.left + s(L::Margin), w = r.width() - 2 * s(L::Margin);
        const int lh = s(L::LabelHeight), fh = s(L::FieldHeight), g = s(L::Gap);
        for (ui::Label* l : {&L_TipLs, &L_TipSkidki, &L_DopLS}) l->AutoSize(false);
        int y = L::Column({&L_TipLs}, x, r.top + s(L::Margin), w, lh) + 2;
        y = L::Column({&E_TipLs}, x, y, w, fh) + g;
        y = L::Column({&L_TipSkidki}, x, y, w, lh) + 2;
        y = L::Column({&E_TipSkidki}, x, y, w, fh) + g;
        y = L::Column({&L_DopLS}, x, y, w, lh) + 2;
        DBMemoLS.SetBounds(x, y, w, std::max(1, r.bottom - s(L::Margin) - y));
    });
    Holder(Panel_LSDetail, ui::Align::Client, 0);
    GridLsZakaz.Width(290);
    GridLsZakaz.Align(ui::Align::Left);
    GridLsStr.Align(ui::Align::Client);

    // ------------------------------------------------------------ pre-orders
    // The export panel works as a button: the last cell of the row, the die on it.
    ButtonRow(Panel_PZButtons,
              {&NewPZ, &Spis_PZ, &BtnEditChey, &Del_PZ, &Period_PZ, &BitBtn6, &Accept_PZ, &BtnExpZak});
    Image8.Stretch(true);
    // Not aligned: pressing the panel moves the die by two pixels.
    Arrange(BtnExpZak, [this](ui::Rect r, const Scale&) {
        const int side = std::max(1, std::min(r.width(), r.height()) - 4);
        Image8.SetBounds(r.left + (r.width() - side) / 2, r.top + (r.height() - side) / 2, side, side);
    });
    GridPZ.Height(260);
    GridPZ.Align(ui::Align::Top);
    GridPZS.Align(ui::Align::Client);

    // ------------------------------------------------------------ settings
    LayoutSetupSheet();

    // ------------------------------------------------------------ audit log
    Holder(Panel_LogTop, ui::Align::Top, 64);
    Arrange(Panel_LogTop, [this](ui::Rect r, const Scale& s) {
        const int x = r.left + s(L::Margin), lh = s(L::LabelHeight), fh = s(L::FieldHeight);
        L_ParCaption.AutoSize(false);
        L_Parametr.AutoSize(false);
        L_ParCaption.SetBounds(x, r.top + s(6), s(130), lh);
        const int px = x + s(130 + L::Gap);
        L_Parametr.SetBounds(px, r.top + s(6), std::max(1, r.right - s(L::Margin) - px), lh);
        const int y = r.top + s(6 + L::LabelHeight + L::Gap), ex = x + s(340 + L::Gap);
        CB_ParContext.SetBounds(x, y, s(340), fh);
        E_ParContext.SetBounds(ex, y, std::max(1, r.right - s(L::Margin) - ex), fh);
    });
    ButtonRow(Panel_LogButtons, {&BitBtn1, &BitBtn2, &BitBtn3, &BitBtn5, &BitBtn7, &BitBtn4});
    JvDBGrid4.Height(110);
    JvDBGrid4.Align(ui::Align::Bottom);
    // The whole line of the log (a shift's close names all its figures):
    // the one column takes the grid's width, less a scroll bar's, whenever
    // the grid is sized; a width the user drags stays until then.
    JvDBGrid4.OnResize = [this](ui::Object&) { JvDBGrid4.Columns()[0].Width(std::max(1, JvDBGrid4.ClientWidth() - 24)); };
    JvDBGrid3.Align(ui::Align::Client);
}

void TForm_Main::LayoutSetupSheet() {
    PageSetup.Align(ui::Align::Client);

    // The switches, in two columns; the long one has a line of its own.
    const int colW = 380, h = 22, g = 2;
    const int left = L::Margin, right = left + colW + L::Gap;
    int y = L::Column({&CB_SimplyZak, &CB_OnlyMerov, &CB_SmenaClose, &CB_PrintPartner, &CB_Card, &CB_CardLS,
                       &CB_AllowNewLS, &CB_DelSmena2, &CB_NameClient, &CB_NumberZakaz, &CB_Period, &CB_MyZakaz},
                      left, L::Margin, colW, h, g);
    // CB_EditSumm is hidden: it takes the slot after the last switch of the right column.
    L::Column({&CB_PrintDel, &CB_DelNS, &CB_Ogranichenie, &CB_NoCopy, &CB_DoublePrint, &CB_FastFood, &CB_FF2,
               &CB_PasswordOnly, &CB_Itogi, &CB_Beep, &CB_EditSumm},
              right, L::Margin, colW, h, g);
    y += L::Gap;
    CB_LsOnlyCard.SetBounds(left, y, 2 * colW + L::Gap, h);
    y += h + L::Gap;
    GroupBoxChief.SetBounds(left, y, colW, 15 + 4 * (h + g) + 6);
    L::Column({&CB_DelStrZ, &CB_DelZ, &CB_ZakazNaLS, &CB_ClearLS}, 10, 17, colW - 20, h, g);

    // The values: copies, days, money names and language, own sizes on the
    // left; the windows behind the settings as a column of buttons on the right.
    for (ui::Label* l : {&L_NumberCopy, &L_NumberCopy2, &L_Days, &L_Days2, &L_Rub, &L_Kop}) l->AutoSize(false);
    const int x = L::Margin, spin = 20, num = 50;
    y = L::Margin;
    L::Row({&L_NumberCopy}, x, y, 200, L::LabelHeight);
    L::Row({&E_NumberCopy}, x + 210, y, num, L::FieldHeight);
    L::Row({&SB_NumberCopy}, x + 210 + num, y, spin, L::FieldHeight);
    L::Row({&L_NumberCopy2}, x + 210 + num + spin + L::Gap, y + 3, 220, L::LabelHeight);
    y += L::FieldHeight + L::Gap;
    L::Row({&L_Days}, x, y + 3, 80, L::LabelHeight);
    L::Row({&L_Days2}, x + 80 + L::Gap, y + 3, 110, L::LabelHeight);
    L::Row({&E_Days}, x + 210, y, num, L::FieldHeight);
    L::Row({&SB_Days}, x + 210 + num, y, spin, L::FieldHeight);
    y += L::FieldHeight + L::Gap;
    RG_PrintClose.SetBounds(x, y, 500, 44);
    RG_PrintClose.Columns(3);
    y += 44 + L::Gap;
    RadioGroupRod.SetBounds(x, y, 500, 44);
    RadioGroupRod.Columns(3);
    y += 44 + L::Gap;
    y = L::Fields(Sheet_SetupValues, {{&L_Rub, &E_Rub, 200}, {&L_Kop, &E_Kop, 200}}, x, y, 120) + L::Gap;
    RG_Language.SetBounds(x, y, 500, 44);
    RG_Language.Columns(2);
    y += 44 + L::Gap;
    for (auto [box, edit, sb] : {std::tuple{&CB_FontSize, &E_FontSize, &SB_FontSize},
                                 std::tuple{&CB_RowHeight, &E_RowHeight, &SB_RowHeight}}) {
        box->SetBounds(x, y, 290, L::FieldHeight);
        edit->SetBounds(x + 300, y, num, L::FieldHeight);
        sb->SetBounds(x + 300 + num, y, spin, L::FieldHeight);
        y += L::FieldHeight + L::Gap;
    }
    LabelSection.AutoSize(false);
    LabelSection.Align(ui::Align::Client);
    LabelSection.Alignment(ui::Alignment::Center);
    LabelSection.Layout(ui::TextLayout::Center);
    L::Column({&Btn_Names, &BtnShab, &BtnSetupScan, &Btn_Nacenka, &Btn_Monitor, &Btn_EditCena, &BitBtn8, &BtnSection},
              520, L::Margin, 250, 44, 6);

    // The users on the left, the cumulative discounts on the right.
    GroupBoxUsers.SetBounds(L::Margin, L::Margin, 400, 470);
    {
        const ui::Rect r = GroupBoxUsers.clientRect();
        const int bw = 110, top = r.bottom - L::Margin - 36;
        L::Row({&Btn_NewUser, &Btn_UpdUser, &Btn_DelUser}, r.left + L::Margin, top, bw, 36, L::Gap);
        C_Box_Status.SetBounds(r.left + L::Margin, top - L::Gap - L::FieldHeight, r.width() - 2 * L::Margin,
                               L::FieldHeight);
        JvDBGrid1.SetBounds(r.left + L::Margin, r.top + 4, r.width() - 2 * L::Margin,
                            top - 2 * L::Gap - L::FieldHeight - r.top - 4);
    }
    L_Skidki.AutoSize(false);
    L_Skidki.SetBounds(420, L::Margin, 240, L::LabelHeight);
    JvDBGrid2.SetBounds(420, L::Margin + L::LabelHeight + 4, 240, 380);
    L::Row({&Btn_NewPercent, &Btn_DelPercent}, 420, L::Margin + L::LabelHeight + 4 + 380 + L::Gap, 116, 36, L::Gap);
}
