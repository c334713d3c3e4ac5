#pragma once
// Output to a serial receipt or kitchen printer: opening the port with the
// slot's settings, one line (code page 866 when the slot says so, CR LF),
// the bold and cut sequences of the three command sets, and the pacing
// that keeps the printer's character buffer from overflowing.
//
// The texts are UTF-8; they go out in Windows-1251, converted to code page
// 866 for slots that print it.

#include <functional>
#include <string>
#include <string_view>

#include "platform/serial/port.h"
#include "printing/ComPrinter.h"

namespace printing::com_output {

// "Ошибка соединения с портом com1 ! Проверте правильность выбора порта и скорости обмена."
std::string ConnectFailedText(const std::string& port);
inline constexpr const char* kSendFailedText =
    "Ошибка печати ! Проверте правильность подключения принтера, наличие бумаги, питание и пр.";

// The slot's speed, its port and 8 data bits (no parity, one stop bit, no
// handshake); false when the port did not open.
bool OpenComPrinter(serial::Port& port, const ComPrinterSlot& slot);
// The bytes of a text as the slot's printer takes them.
std::string PrinterBytes(const ComPrinterSlot& slot, std::string_view utf8);
// Sends raw bytes; true when every byte went out.
bool SendComBytes(serial::Port& port, std::string_view bytes);
// The text, then CR LF.
bool SendComLine(serial::Port& port, const ComPrinterSlot& slot, std::string_view utf8);

// The sequences of a command set (any other set behaves as set 0).
std::string BoldOnBytes(int commandSet);
std::string BoldOffBytes(int commandSet);
// Set 1 sends its own sequence also without cut; sets 0 and 2 nothing then.
std::string CutBytes(int commandSet, bool cut);
bool ComBoldOn(serial::Port& port, const ComPrinterSlot& slot);
bool ComBoldOff(serial::Port& port, const ComPrinterSlot& slot);
bool ComCut(serial::Port& port, const ComPrinterSlot& slot);

// Counts the characters sent since the last pause; past the threshold the
// output pauses for the given time and the count starts again.
class ComPacer {
public:
    ComPacer(int threshold, std::function<void(int ms)> pause) : threshold_(threshold), pause_(std::move(pause)) {}
    // A line of `length` characters went out (counted with its CR LF).
    void Add(int length, int pauseMs);
    int count() const { return count_; }

private:
    int threshold_;
    int count_ = 0;
    std::function<void(int ms)> pause_;
};

// The pause of the main thread: the self-closing notice for that long.
void NoticePause(int ms);

}  // namespace printing::com_output
