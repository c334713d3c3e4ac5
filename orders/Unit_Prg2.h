#pragma once
// The fast-food touch panel: 216 dish cells on nine tabs of 24. Cell n is the panel
// Panel<n> holding the picture Image<n>, the name Memo<n>, the price Edit<n> and the
// portion counter Button<n>. Panel999 is the total display.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

class TForm_Prg2 : public ui::Form {
public:
    TForm_Prg2();

    ui::Panel Panel999{this, "Panel999"};
    ui::Label L_NZakaz{&Panel999, "L_NZakaz"};
    ui::DataGrid JvDBGrid1{this, "JvDBGrid1"};
    ui::PageControl PageControl1{this, "PageControl1"};
    ui::TabSheet TabSheet1{&PageControl1, "TabSheet1"};
    ui::TabSheet TabSheet2{&PageControl1, "TabSheet2"};
    ui::TabSheet TabSheet3{&PageControl1, "TabSheet3"};
    ui::TabSheet TabSheet4{&PageControl1, "TabSheet4"};
    ui::TabSheet TabSheet5{&PageControl1, "TabSheet5"};
    ui::TabSheet TabSheet6{&PageControl1, "TabSheet6"};
    ui::TabSheet TabSheet7{&PageControl1, "TabSheet7"};
    ui::TabSheet TabSheet8{&PageControl1, "TabSheet8"};
    ui::TabSheet TabSheet9{&PageControl1, "TabSheet9"};
    ui::Button Btn_Setup{this, "Btn_Setup"};
    ui::Button Btn_Name{this, "Btn_Name"};
    ui::BitBtn Btn_Font{this, "Btn_Font"};
    ui::Button Btn_Open{this, "Btn_Open"};
    ui::Button Btn_Upd{this, "Btn_Upd"};
    ui::Button Btn_Close{this, "Btn_Close"};
    ui::BitBtn Btn_Time{this, "Btn_Time"};
    ui::Button Btn_Percent{this, "Btn_Percent"};
    ui::BitBtn Btn_Section{this, "Btn_Section"};
    ui::BitBtn Btn_Exit{this, "Btn_Exit"};
    ui::ColorDialog ColorDialog1{this, "ColorDialog1"};
    ui::FontDialog FontDialog1{this, "FontDialog1"};
    db::Query QZS;
    ui::QuerySource DSZS{QZS};

    static constexpr int CellCount = 216;

    // One dish cell of the panel.
    struct Cell {
        ui::Panel* panel;
        ui::Image* image;
        ui::Memo* memo;
        ui::Edit* edit;
        ui::Button* counter;
    };

    // Tab n (1 .. 9) and cell n (1 .. CellCount).
    ui::TabSheet& Tab(int n);
    const Cell& CellAt(int n) const;

    // What one cell holds.
    struct CellState {
        std::int64_t DishCode = 0;  // 0: empty
        std::string DishName;
        std::string PriceText;
        std::int64_t LineKey = 0;  // the line this cell added to the present order
        int PortionCount = 0;
    };
    const CellState& State(int n) const { return state_.at(static_cast<std::size_t>(n - 1)); }

    bool SetupMode = false;
    // An order is open on the panel.
    bool OrderOpen = false;
    int PressedButton = 0;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void Panel1MouseDown(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void Panel1MouseUp(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void Button1Click(ui::Object& Sender);
    void Memo1KeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void PageControl1Change(ui::Object& Sender);
    void Btn_SetupClick(ui::Object& Sender);
    void Btn_NameClick(ui::Object& Sender);
    void Btn_FontClick(ui::Object& Sender);
    void Btn_OpenClick(ui::Object& Sender);
    void Btn_UpdClick(ui::Object& Sender);
    void Btn_CloseClick(ui::Object& Sender);
    void Btn_PercentClick(ui::Object& Sender);
    void Btn_TimeClick(ui::Object& Sender);
    void Btn_SectionClick(ui::Object& Sender);
    void Btn_ExitClick(ui::Object& Sender);

    void UpdateOrderButtons();
    void ClearCounts();
    // The order action, or in set-up mode the set-up action, of cell n; true
    // when the press did its work.
    bool PressButton(int n);
    // The dish-code keypad found a dish (the current row of `found`).
    void AddFoundDish(db::Query& found);

    // "<rubles> <major> <kopecks, two digits> <minor>" with the main window's
    // currency names.
    static std::string PriceTextOf(double price);
    // The customer's total on the display, in a font that fits it whole.
    void ShowTotal(const std::string& text);
    // The largest font height, at most `most` pixels, in which `text` fits
    // `width` pixels.
    static int FittingHeight(const std::string& text, int width, int most);

private:
    // Places the display, the grid, the page control and the bar.
    void Layout();
    void LoadPanels();
    void ShowPressed(int n);
    void ShowReleased(int n);
    void FocusRule();
    bool OrderPress(int n);
    bool SetupPress(int n);
    void PlaceText(int n, bool withImage);
    void FitPrice(int n);
    void ApplyFont(const ui::Font& f);
    void EndOrder();
    CellState& state(int n) { return state_.at(static_cast<std::size_t>(n - 1)); }

    std::array<ui::TabSheet*, 9> tabs_;
    std::vector<Cell> cells_;
    std::vector<CellState> state_;
    std::vector<bool> pressed_;
};

// The key of cell n ("2anel<n>").
std::string TouchPanelKey(int n);

extern TForm_Prg2* Form_Prg2;
