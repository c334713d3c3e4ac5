#pragma once
// One new row of the markup or sum-discount table; its Tag is the kind:
// 10 a markup, 20 a discount by sum.

#include <cstdint>

#include "platform/ui/ui.h"

class TForm_NewNacenka : public ui::Form {
public:
    TForm_NewNacenka();

    ui::Label Label1{this, "Label1"};
    ui::Edit Edit1{this, "Edit1"};
    ui::Label Label2{this, "Label2"};
    ui::Edit Edit2{this, "Edit2"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);

    // Edit2's number once OK has accepted it.
    std::int32_t Value = 0;
};

inline constexpr int kNewMarkup = 10;
inline constexpr int kNewSumDiscount = 20;

extern TForm_NewNacenka* Form_NewNacenka;
