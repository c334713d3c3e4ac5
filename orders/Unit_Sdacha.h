#pragma once
// The change calculator; its close button closes the order.

#include <array>
#include <cstdint>

#include "platform/ui/ui.h"

class TForm_Sdacha : public ui::Form {
public:
    TForm_Sdacha();

    // The amount due, above what the guest hands over and the change.
    ui::Panel Panel3{this, "Panel3"};
    ui::Panel Panel1{this, "Panel1"};
    ui::Panel Panel2{this, "Panel2"};
    ui::Button Btn_Close{this, "Btn_Close"};
    ui::Button Btn_Exit{this, "Btn_Exit"};

    ui::Label Label3{&Panel3, "Label3"};
    ui::Label Label1{&Panel1, "Label1"};
    ui::Label Label2{&Panel2, "Label2"};
    ui::Button Btn_Zero{this, "Btn_Zero"};
    ui::Button Btn_One{this, "Btn_One"};
    ui::Button Btn_Two{this, "Btn_Two"};
    ui::Button Btn_Three{this, "Btn_Three"};
    ui::Button Btn_Four{this, "Btn_Four"};
    ui::Button Btn_Five{this, "Btn_Five"};
    ui::Button Btn_Six{this, "Btn_Six"};
    ui::Button Btn_Seven{this, "Btn_Seven"};
    ui::Button Btn_Eight{this, "Btn_Eight"};
    ui::Button Btn_Nine{this, "Btn_Nine"};
    ui::Button Btn_Koma{this, "Btn_Koma"};
    ui::Button Btn_Back{this, "Btn_Back"};

    // The amount the change is computed against.
    double TotalToPay = 0;
    bool DecimalTyped = false;
    // The next key first clears the tendered amount (a preset one included).
    bool ClearOnFirstKey = false;

    // What every caller does before showing the window: a fresh entry
    // against the amount due; `mayClose` when its close button may close the
    // order the window was opened for (the order open, the user allowed to).
    void Prepare(double amountDue, bool mayClose);
    void CalcChange();
    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void FormHide(ui::Object& Sender);
    void Btn_OneClick(ui::Object& Sender);
    void Btn_KomaClick(ui::Object& Sender);
    void Btn_BackClick(ui::Object& Sender);
    void Btn_OneKeyDown(ui::Object& Sender, int& Key, ui::ShiftState Shift);
    void Btn_CloseClick(ui::Object& Sender);
    // The order `kod` is closed (or gone) in the database: the close went through.
    static bool OrderEnded(std::int64_t kod);

private:
    void Layout();
    std::array<ui::Button*, 10> Digits();
    // The amount due in kopecks, which the tendered amount is compared with.
    std::int64_t DueKopecks() const;
    void FirstKey();
};

extern TForm_Sdacha* Form_Sdacha;
