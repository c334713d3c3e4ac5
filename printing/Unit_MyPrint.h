#pragma once
// The cash desk and kitchen-section printer settings: per section its mode, printer,
// scale and kitchen-monitor box; the six serial printer slots (1 .. 5 the sections,
// 6 the bill printer); the fiscal register switch.

#include <array>

#include "platform/ui/ui.h"
#include "printing/ComPrinter.h"

class TForm_MyPrint : public ui::Form {
public:
    TForm_MyPrint();

    // Headings of the printer and scale columns of the section rows.
    ui::Label L_Printer{this, "L_Printer"};
    ui::Label L_Scale{this, "L_Scale"};

    ui::RadioGroup RGS1{this, "RGS1"};
    ui::Panel PS1{this, "PS1"};
    ui::Button BtnS1{this, "BtnS1"};
    ui::Edit ES1{this, "ES1"};
    ui::SpinButton SBS1{this, "SBS1"};
    ui::CheckBox CB_MS1{this, "CB_MS1"};
    ui::RadioGroup RGS2{this, "RGS2"};
    ui::Panel PS2{this, "PS2"};
    ui::Button BtnS2{this, "BtnS2"};
    ui::Edit ES2{this, "ES2"};
    ui::SpinButton SBS2{this, "SBS2"};
    ui::CheckBox CB_MS2{this, "CB_MS2"};
    ui::RadioGroup RGS3{this, "RGS3"};
    ui::Panel PS3{this, "PS3"};
    ui::Button BtnS3{this, "BtnS3"};
    ui::Edit ES3{this, "ES3"};
    ui::SpinButton SBS3{this, "SBS3"};
    ui::CheckBox CB_MS3{this, "CB_MS3"};
    ui::RadioGroup RGS4{this, "RGS4"};
    ui::Panel PS4{this, "PS4"};
    ui::Button BtnS4{this, "BtnS4"};
    ui::Edit ES4{this, "ES4"};
    ui::SpinButton SBS4{this, "SBS4"};
    ui::CheckBox CB_MS4{this, "CB_MS4"};
    ui::RadioGroup RGS5{this, "RGS5"};
    ui::Panel PS5{this, "PS5"};
    ui::Button BtnS5{this, "BtnS5"};
    ui::Edit ES5{this, "ES5"};
    ui::SpinButton SBS5{this, "SBS5"};
    ui::CheckBox CB_MS5{this, "CB_MS5"};
    ui::RadioGroup RG_FR{this, "RG_FR"};
    ui::Button BTN_FR{this, "BTN_FR"};
    ui::CheckBox CB_Nacenka{this, "CB_Nacenka"};
    ui::BitBtn BtnOk{this, "BtnOk"};
    ui::BitBtn BtnCancel{this, "BtnCancel"};

    static constexpr int SectionCount = 5;

    // The fiscal register switch: on creates the driver and stores the
    // "fiskal" row, off (or a driver that cannot be created) drops both.
    void RG_FRClick(ui::Object& Sender);
    // "Настройка Ф.Р.": the driver's own settings dialog.
    void BTN_FRClick(ui::Object& Sender);
    // The markup in receipts: ticked stores "nac-fiskal" (not registered).
    void CB_NacenkaClick(ui::Object& Sender);
    // The settings button follows the switch.
    void FormShow(ui::Object& Sender);

    // Mode of a section: 0 Windows printer, 1 none, 2 serial printer.
    void RGS1Click(ui::Object& Sender);
    // The printer of the pressed button's section.
    void BtnS1Click(ui::Object& Sender);
    void SBS1UpClick(ui::Object& Sender);
    void SBS1DownClick(ui::Object& Sender);
    // The kitchen monitor box, stored at once.
    void CB_MS1Click(ui::Object& Sender);
    // Checks and stores the sections, then closes with OK.
    void BtnOkClick(ui::Object& Sender);
    // The sections as stored (after a close other than OK).
    void ReloadSections();
    // The section a control belongs to (its name's digit).
    int SectionOf(const ui::Object& control) const;

    // The controls of section n (1 .. SectionCount).
    ui::RadioGroup& RGS(int n);
    ui::Panel& PS(int n);
    ui::Button& BtnS(int n);
    ui::Edit& ES(int n);
    ui::SpinButton& SBS(int n);
    ui::CheckBox& CB_MS(int n);

    // Serial printer slots 1 .. 6.
    ComPrinterSlot& Slot(int n) { return slots_.at(static_cast<std::size_t>(n - 1)); }

private:
    void Layout();

    std::array<ComPrinterSlot, 6> slots_{};
};

extern TForm_MyPrint* Form_MyPrint;
