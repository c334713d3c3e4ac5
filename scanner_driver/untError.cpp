/*
 * Maps driver result codes to fixed Russian texts and throws them as EDriverError, with the code's
 * own text or one that the caller gives.
 */
#include "scanner_driver/untError.h"

namespace lomvex {

const char* const kShortWriteMessage = "В порт записаны не все данные.";

std::string ResultMessage(std::int32_t code) {
    switch (code) {
    case E_OK: return "Ошибок нет";
    case E_PORT_UNAVAILABLE: return "Порт недоступен";
    case E_INVALID_VALUE: return "Недопустимое значение";
    case E_CANNOT_ADD_DEVICE: return "Невозможно добавить устройство";
    case E_CANNOT_DELETE_DEVICE: return "Невозможно удалить устройство";
    case E_DEVICE_NOT_FOUND: return "Логическое устройство не найдено";
    case E_DEVICE_NOT_ENABLED: return "Устройство не включено";
    case E_PORT_WRITE: return "Таймаут записи данных в порт";
    // A code outside the list yields an empty text, so raising it without a message gives an
    // exception with an empty what().
    default: return {};
    }
}

void RaiseDriverError(std::int32_t code, const std::string& message) { throw EDriverError(code, message); }

void RaiseDriverError(std::int32_t code) { throw EDriverError(code, ResultMessage(code)); }

void RaiseInvalidValue() { RaiseDriverError(E_INVALID_VALUE); }

}  // namespace lomvex
