#pragma once
// The letter keyboard of the dish-choice window's name search: the letters go
// to its search field, the number pad gives the quantity of the dish added.

#include <array>
#include <memory>

#include "platform/ui/ui.h"

class TForm_Klaviatura : public ui::Form {
public:
    TForm_Klaviatura();

    ui::Edit E_Nabor{this, "E_Nabor"};
    ui::Edit E_Klava{this, "E_Klava"};
    ui::BitBtn Btn_OKS{this, "Btn_OKS"};
    ui::Button Btn_Section{this, "Btn_Section"};
    ui::Button BtnExit{this, "BtnExit"};
    ui::Button Btn_ScreenSaver{this, "Btn_ScreenSaver"};
    ui::Button Btn_Space{this, "Btn_Space"};
    ui::Button Btn_RU{this, "Btn_RU"};
    ui::Button Btn_EN{this, "Btn_EN"};
    ui::Button Btn_BackSpace{this, "Btn_BackSpace"};
    ui::Button Btn_Clear{this, "Btn_Clear"};
    ui::Button Btn_Up{this, "Btn_Up"};
    ui::Button Btn_Down{this, "Btn_Down"};
    ui::Button Btn_Koma{this, "Btn_Koma"};
    ui::Button Btn_Back{this, "Btn_Back"};
    ui::Timer TimerScroll{this, "TimerScroll"};

    static constexpr int LetterCount = 33;
    // Letter key n (1 .. LetterCount), tagged n; digit key d (0 .. 9).
    ui::Button& Letter(int n);
    ui::Button& Digit(int d);

    // 1: the Cyrillic layout, 0: the Latin one.
    int LayoutRussian = 1;
    bool DecimalTyped = false;
    // -1 up, 1 down, 0 while no scroll key is held.
    int ScrollDirection = 0;

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void LetterClick(ui::Object& Sender);
    void Btn_SpaceClick(ui::Object& Sender);
    void LanguageClick(ui::Object& Sender);
    void Btn_BackSpaceClick(ui::Object& Sender);
    void Btn_ClearClick(ui::Object& Sender);
    void DigitClick(ui::Object& Sender);
    void Btn_KomaClick(ui::Object& Sender);
    void Btn_BackClick(ui::Object& Sender);
    void Btn_OKSClick(ui::Object& Sender);
    void Btn_SectionClick(ui::Object& Sender);
    void Btn_ScreenSaverClick(ui::Object& Sender);
    void ScrollMouseDown(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void ScrollMouseUp(ui::Object& Sender, ui::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void TimerScrollTimer(ui::Object& Sender);

private:
    // Where every key stands, at the design size.
    void Layout();
    void LabelKeys();
    // The search text went to the dish-choice window: its list reloads.
    void SearchChanged();
    void ScrollStep();
    std::array<std::unique_ptr<ui::Button>, LetterCount> letters_;
    std::array<std::unique_ptr<ui::Button>, 10> digits_;
};

extern TForm_Klaviatura* Form_Klaviatura;
