/*
 * Turns UTF-8 text into the bytes a serial printer takes and sends them over a port the caller
 * owns. A port is opened with a slot's settings, then lines, bold and cut sequences all go out
 * through SendComBytes, which reports failure as false. ComPacer is kept apart from sending: the
 * caller tells it the length of each line.
 */
#include "printing/ComOutput.h"

#include "platform/text/codepage.h"
#include "printing/TemplateEngine.h"
#include "printing/Unit_White.h"

namespace printing::com_output {

std::string ConnectFailedText(const std::string& port) {
    return "Ошибка соединения с портом " + port + " ! Проверте правильность выбора порта и скорости обмена.";
}

bool OpenComPrinter(serial::Port& port, const ComPrinterSlot& slot) {
    if (port.is_open()) return false;  // another output has the port
    serial::Config cfg;
    cfg.baud = slot.speed;
    cfg.data_bits = 8;
    try {
        // Only a serial::Error becomes false; other exceptions reach the caller.
        port.open(slot.port, cfg);
    } catch (const serial::Error&) {
        return false;
    }
    return true;
}

std::string PrinterBytes(const ComPrinterSlot& slot, std::string_view utf8) {
    // A character Windows-1251 lacks cannot reach the printer: it prints as "?"
    // rather than losing the rest of the line.
    std::string cp1251;
    // The whole text is tried first; only when that fails is it converted character by character,
    // so that a single bad one costs one "?".
    try {
        cp1251 = text::to_cp1251(utf8);
    } catch (const text::EncodingError&) {
        for (char32_t c : text::utf8_to_u32(utf8)) {
            const std::string one = text::u32_to_utf8(std::u32string(1, c));
            cp1251 += text::representable(one, text::CodePage::Cp1251) ? text::to_cp1251(one) : std::string("?");
        }
    }
    return printing::template_engine::ToDos866(cp1251, slot.cp866);
}

bool SendComBytes(serial::Port& port, std::string_view bytes) {
    if (!port.is_open()) return false;
    // A send that got only part of the bytes out within 5 seconds counts as failed.
    return port.send(bytes, std::chrono::milliseconds(5000)).complete();
}

bool SendComLine(serial::Port& port, const ComPrinterSlot& slot, std::string_view utf8) {
    return SendComBytes(port, PrinterBytes(slot, utf8) + "\r\n");
}

std::string BoldOnBytes(int commandSet) { return commandSet == 2 ? "\x1B\x21\x20" : "\x1B\x21\x21"; }
std::string BoldOffBytes(int commandSet) { return commandSet == 2 ? std::string("\x1B\x40") : "\x1B\x21\x01"; }
std::string CutBytes(int commandSet, bool cut) {
    // The length is given because the sequence without cut holds a NUL byte, at which a plain C
    // string would end after two bytes.
    if (commandSet == 1) return cut ? std::string("\x1B\x19\x04\x0C", 4) : std::string("\x1B\x19\x00\x0C", 4);
    return cut ? "\x1D\x56\x01" : "";
}

bool ComBoldOn(serial::Port& port, const ComPrinterSlot& slot) { return SendComBytes(port, BoldOnBytes(slot.commandSet)); }
bool ComBoldOff(serial::Port& port, const ComPrinterSlot& slot) {
    return SendComBytes(port, BoldOffBytes(slot.commandSet));
}
bool ComCut(serial::Port& port, const ComPrinterSlot& slot) {
    const std::string bytes = CutBytes(slot.commandSet, slot.cut);
    // Nothing to send is success, even on a closed port.
    return bytes.empty() || SendComBytes(port, bytes);
}

void ComPacer::Add(int length, int pauseMs) {
    count_ += length + 2;
    // With a threshold of 100, lines of 40 characters count 42, 84, 126, so the pause follows the
    // third. Reaching the threshold exactly does not pause, and the count restarts even when no
    // pause function is set.
    if (count_ > threshold_) {
        if (pause_) pause_(pauseMs);
        count_ = 0;
    }
}

void NoticePause(int ms) {
    // The duration must be set before ShowModal, which returns only when the notice has closed.
    Form_White->Tag(ms);
    Form_White->ShowModal();
}

}  // namespace printing::com_output
