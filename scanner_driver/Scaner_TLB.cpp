/*
 * Holds the member table of the driver's automation interfaces and derives the function table from
 * it. Members() and FindMember() read kMembers directly; Functions() expands it once, through
 * BuildFunctions(), into methods, property reads and property writes with slot numbers, and
 * FunctionCount() counts that result. Table order therefore fixes the slots and must follow the
 * virtual functions of IScaner50 and then IScaner54.
 */
#include "scanner_driver/Scaner_TLB.h"

#include <array>
#include <vector>

namespace lomvex {


namespace {

using K = TMemberDesc::Kind;
using V = automation::VarType;

// A property is always readable here; `write` decides whether it also gets a put function, and
// `s54` marks a member that IScaner54 adds.
constexpr TMemberDesc P(automation::DispId id, const char* name, const char* help, V type, bool write,
                        bool s54 = false) {
    return {id, name, help, K::Property, type, true, write, 0, s54};
}
constexpr TMemberDesc M(automation::DispId id, const char* name, const char* help, V result, std::size_t args = 0) {
    return {id, name, help, K::Method, result, false, false, args, false};
}

constexpr bool RW = true, RO = false;

// The order is that of the interfaces, not of the ids: AboutBox stands between 32 and 33, and 65
// comes before 41. Moving a row shifts the slots of the rows after it. The size must grow with a
// new row, since a size too large would leave blank entries with id 0 at the end.
constexpr std::array<TMemberDesc, 47> kMembers{{
    P(1, "ResultCode", "Результат", V::Int32, RO),
    P(2, "ResultDescription", "ОписаниеРезультата", V::String, RO),
    P(3, "Version", "Версия", V::String, RO),
    P(4, "CurrentDeviceIndex", "ИндексТекущегоУстройства", V::Int32, RW),
    P(5, "CurrentDeviceNumber", "НомерТекущегоУстройства", V::Int32, RW),
    P(6, "CurrentDeviceName", "НаименованиеТекущегоУстройства", V::String, RW),
    P(7, "DeviceCount", "КоличествоУстройств", V::Int32, RO),
    P(8, "ApplicationHandle", "ДескрипторОкна", V::Int32, RW),
    M(9, "ShowProperties", "СтраницаСвойств", V::Int32),
    M(10, "AddDevice", "ДобавитьУстройство", V::Int32),
    M(11, "DeleteDevice", "УдалитьУстройство", V::Int32),
    P(12, "PortNumber", "НомерПорта", V::Int32, RW),
    P(13, "BaudRate", "СкоростьОбмена", V::Int32, RW),
    P(14, "Parity", "Четность", V::Int32, RW),
    P(15, "DataBits", "БитыДанных", V::Int32, RW),
    P(16, "StopBits", "СтопБиты", V::Int32, RW),
    P(17, "StopFlag", "СтопФлаг", V::Int32, RW),
    P(18, "LockDevices", "Блокировка", V::Int32, RW),
    P(19, "DeviceDescription", "ОписаниеУстройства", V::String, RO),
    P(20, "DeviceEnabled", "УстройствоВключено", V::Bool, RW),
    P(21, "Model", "Модель", V::Int32, RW),
    P(22, "AutoDisable", "АвтоВыключение", V::Bool, RW),
    P(23, "DataCount", "ЧислоДанныхВОчереди", V::Int32, RO),
    P(24, "DataEventEnabled", "ПосылкаДанных", V::Bool, RW),
    P(25, "EventNumber", "НомерСообщения", V::Int32, RW),
    P(26, "ScanData", "Данные", V::String, RO),
    P(27, "Track1", "Трэк1", V::String, RO),
    P(28, "Track2", "Трэк2", V::String, RO),
    P(29, "Track3", "Трэк3", V::String, RO),
    P(30, "ClientType", "ТипКлиента", V::Int32, RO),
    M(31, "DeleteEvent", "УдалитьСообщение", V::Int32),
    P(32, "OldVersion", "СтараяВерсия", V::Bool, RW),
    M(DISPID_AboutBox, "AboutBox", "ОПрограмме", V::Empty),
    P(33, "ApplicationTitle", "ЗаголовокПриложения", V::String, RW),
    P(34, "CheckActive", "ОтслеживатьАктивность", V::Bool, RW),
    P(35, "StopFlagText", "ТекстСтопФлага", V::String, RW),
    P(36, "TrackCount", "КоличествоТреков", V::Int32, RW),
    M(37, "WritePortData", "ПередатьДанные", V::Int32),
    P(38, "PortData", "ДанныеПорта", V::String, RW),
    P(39, "ValidTime", "ВремяХранения", V::Int32, RW),
    M(40, "ClearOutput", "УдалитьВсеСобытия", V::Int32),
    M(42, "SendEvent", "", V::Int32, 1),
    P(65, "PropertyPageEnabled", "СтраницаСвойствДоступна", V::Bool, RW, true),
    P(41, "LogEnabled", "ЛогВключен", V::Bool, RW, true),
    P(43, "LogFileName", "ИмяФайлаЛога", V::String, RW, true),
    P(44, "DefLogEnabled", "ЗначениеПоУмолчаниюЛогВключен", V::Bool, RO, true),
    P(45, "DefLogFileName", "ЗначениеПоУмолчаниюИмяФайлаЛога", V::String, RO, true),
}};

std::vector<TFuncDesc> BuildFunctions() {
    std::vector<TFuncDesc> f;
    // Slots run on without gaps from 7. The first three read-only properties take 7 to 9, then
    // CurrentDeviceIndex takes 10 for its read and 11 for its write.
    int slot = 7;
    for (const auto& m : kMembers) {
        if (m.MemberKind == K::Method) {
            f.push_back({&m, TFuncDesc::Kind::Method, slot++});
            continue;
        }
        // The read goes before the write, as Get_ stands before Set_ in the native interfaces.
        if (m.Readable) f.push_back({&m, TFuncDesc::Kind::PropertyGet, slot++});
        if (m.Writable) f.push_back({&m, TFuncDesc::Kind::PropertyPut, slot++});
    }
    return f;
}

}  // namespace

std::span<const TMemberDesc> Members() { return kMembers; }

// A linear search by id; null means that no member has it.
const TMemberDesc* FindMember(automation::DispId id) {
    for (const auto& m : kMembers)
        if (m.Id == id) return &m;
    return nullptr;
}

std::span<const TFuncDesc> Functions() {
    // Built on the first call and never changed afterwards, so the returned span and its Member
    // pointers into kMembers stay valid.
    static const std::vector<TFuncDesc> functions = BuildFunctions();
    return functions;
}

int FunctionCount(bool scaner54) {
    int n = 0;
    for (const auto& f : Functions())
        if (scaner54 || !f.Member->Scaner54) ++n;
    return n;
}

}  // namespace lomvex
