#pragma once
// The card-scan dialog "Сканирование карточки": a new card is read twice,
// in either scanner mode, and handed, scrambled, to the staff editor or the
// personal account editor that opened it, unless someone already has it.
// A keyboard-wedge reader types into Edit3 (a read ends 500 ms after its
// last character); a port reader's codes come through the scanner router,
// which fills the hidden reads Edit1 and Edit2 and runs CheckCode.

#include <optional>
#include <string>

#include "platform/ui/ui.h"

class TForm_Scan : public ui::Form {
public:
    TForm_Scan();

    ui::Label Label1{this, "Label1"};
    ui::Edit Edit1{this, "Edit1"};
    ui::Edit Edit2{this, "Edit2"};
    ui::Edit Edit3{this, "Edit3"};
    ui::Timer Timer1{this, "Timer1"};
    ui::Timer Timer2{this, "Timer2"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::Button Button1{this, "Button1"};

    void FormShow(ui::Object& Sender);
    void Edit3Change(ui::Object& Sender);
    void Timer1Timer(ui::Object& Sender);
    void Timer2Timer(ui::Object& Sender);
    void Button1Click(ui::Object& Sender);
    // Checks the reads made so far and hands an agreed new code to the opener.
    void CheckCode();

    // The code as PERSON.SCANCODE and LS.SCANCODE keep it (EncodeFixed of
    // its CP1251 bytes); nullopt when the code has a character CP1251 lacks.
    static std::optional<std::string> Scrambled(const std::string& code);

private:
    void Layout();
    bool WedgeMode() const;
    void Signal(const std::string& text, ui::Color color);
    // The first read tested against one table; false when someone has the code.
    bool Unused(const char* sql, const std::string& scrambled, const std::string& prefix);
};

extern TForm_Scan* Form_Scan;
