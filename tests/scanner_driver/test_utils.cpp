// The driver's shared routines: result messages, code tables, the text forms
// of terminators and received data.
#include "platform/text/format.h"
#include "scanner_driver/untError.h"
#include "scanner_driver/untUtils.h"

#include <gtest/gtest.h>

using namespace lomvex;

namespace {

// Pins the driver's shared routines to tables of inputs and expected results: result codes and
// their messages, interface codes and the line settings behind them, text forms of terminators and
// received data, dialog lists and the masking of logged data. The tests share no state and need
// neither a device nor a registry, so a row can be added without touching the rest. Text is UTF-8
// inside the driver and Windows-1251 on the line, which is why many expectations are spelled as
// bytes. Refused input is checked by exception type and, for driver errors, by code.
TEST(DriverErrors, EveryResultCodeHasItsMessage) {
    const std::vector<std::pair<std::int32_t, std::string>> table = {
        {0, "Ошибок нет"},
        {-3, "Порт недоступен"},
        {-6, "Недопустимое значение"},
        {-7, "Невозможно добавить устройство"},
        {-8, "Невозможно удалить устройство"},
        {-9, "Логическое устройство не найдено"},
        {-11, "Устройство не включено"},
        {-199, "Таймаут записи данных в порт"},
    };
    for (const auto& [code, message] : table) EXPECT_EQ(ResultMessage(code), message) << code;
    EXPECT_STREQ(kShortWriteMessage, "В порт записаны не все данные.");
    try {
        RaiseInvalidValue();
    } catch (const EDriverError& e) {
        EXPECT_EQ(e.Code(), -6);
        EXPECT_STREQ(e.what(), "Недопустимое значение");
    }
}

TEST(DriverCodes, ValidSetsOfTheInterface) {
    std::vector<int> baud;
    // Runs past both ends of the accepted set, so the neighbours and the holes, such as 6, 8 and
    // 11, are shown to be refused as well.
    for (int c = -1; c <= 30; ++c)
        if (BaudRateCodeValid(c)) baud.push_back(c);
    EXPECT_EQ(baud, (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 9, 10, 12, 13, 14, 18, 19, 21}));
    struct Case {
        bool (*valid)(std::int32_t);
        // Samples around the edges, not full sets: ports 1 and 32 pass, 0 and 33 do not.
        std::vector<int> yes, no;
    };
    const std::vector<Case> cases = {
        {DataBitsCodeValid, {3, 4}, {0, 1, 2, 5}},
        {ParityCodeValid, {0, 4}, {-1, 5}},
        {StopBitsCodeValid, {0, 2}, {1, 3}},
        {StopFlagCodeValid, {0, 7}, {-1, 8}},
        {ModelCodeValid, {0, 1, 5, 6}, {2, 3, 4, 7}},
        {TrackCountValid, {1, 2}, {0, 3, -2}},
        {PortNumberValid, {1, 32}, {0, 33}},
    };
    for (const auto& c : cases) {
        for (int v : c.yes) EXPECT_TRUE(c.valid(v)) << v;
        for (int v : c.no) EXPECT_FALSE(c.valid(v)) << v;
    }
}

TEST(DriverCodes, LineSettingsOfTheCodes) {
    EXPECT_EQ(BaudRateOfCode(7), 9600);
    EXPECT_EQ(BaudRateOfCode(21), 256000);
    EXPECT_EQ(BaudRateOfCode(8), 110);   // only the registry gives such a code
    // The code is the number of bits less four: 0 gives 4 and 3 gives 7. A code off the table,
    // such as 9 below, falls back to 4 instead of failing.
    EXPECT_EQ(DataBitsOfCode(0), 4);
    EXPECT_EQ(DataBitsOfCode(3), 7);
    EXPECT_EQ(DataBitsOfCode(4), 8);
    EXPECT_EQ(DataBitsOfCode(9), 4);
    EXPECT_EQ(ParityOfCode(3), serial::Parity::Mark);
    // Unknown codes do not throw here either: parity falls back to none, and stop bits to one.
    EXPECT_EQ(ParityOfCode(7), serial::Parity::None);
    EXPECT_EQ(StopBitsOfCode(1), serial::StopBits::OneAndHalf);
    EXPECT_EQ(StopBitsOfCode(2), serial::StopBits::Two);
    EXPECT_EQ(StopBitsOfCode(5), serial::StopBits::One);
    // The position in the list is the code. Code 7 is valid too but has no fixed text, since it
    // selects the user's own, so the loop stops at 6.
    const std::vector<std::string> terminators = {"\r", "\n", "\r\n", " ", "\t", "\x1B", "\x03"};
    for (int c = 0; c < 7; ++c) EXPECT_EQ(StopFlagToText(c), terminators[c]) << c;
}

TEST(DriverCodes, DeviceTypesAndTheirNames) {
    struct Row {
        // Model and type are separate numberings that agree for 0 and 1 only: model 5 is type 2,
        // and model 6 is type 3.
        int model;
        std::uint8_t type;
        const char *name, *source, *event;
    };
    // Both reader names begin with the Latin letter C.
    const std::vector<Row> rows = {
        {0, 0, "Сканер штрих-кода", "BarCodeScaner", "BarCodeValue"},
        {1, 1, "C\u0447итыватель магнитных карт", "MagneticStripeCardReader", "MagneticStripeCardValue"},
        {5, 2, "Ресторанная клавиатура", "KeyPad", "ScanCode"},
        {6, 3, "C\u0447итыватель магнитных карт USB NCR", "MagneticStripeCardReader", "MagneticStripeCardValue"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ModelToDeviceType(r.model), r.type);
        EXPECT_EQ(DeviceTypeToModel(r.type), r.model);
        EXPECT_EQ(DeviceTypeName(r.type), r.name);
        EXPECT_EQ(DeviceTypeSourceName(r.type), r.source);
        EXPECT_EQ(DeviceTypeEventName(r.type), r.event);
    }
    // Compares one byte. A Cyrillic letter of the same shape would begin with 0xD0 in UTF-8 and
    // fail here.
    EXPECT_EQ(DeviceTypeName(1)[0], 'C');
    // Unknown numbers map to the barcode scanner in both directions, while their names come back
    // empty.
    EXPECT_EQ(ModelToDeviceType(2), 0);
    EXPECT_EQ(DeviceTypeToModel(9), 0);
    EXPECT_EQ(DeviceTypeName(9), "");
    EXPECT_EQ(DeviceTypeSourceName(9), "");
}

TEST(DriverText, StopFlagTextParses) {
    // Codes are decimal after "#" and hexadecimal after "#$"; text may stand in apostrophes or, as
    // "END" does, without them. For "#300" the value is 0x12C, whose low byte 0x2C is a comma.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"#13#10", "\r\n"},
        {"#$0D#$0A", "\r\n"},
        {"'ab'#13", "ab\r"},
        {"#13'END'", "\rEND"},
        {"", ""},
        {"END", "END"},
        {"#300", ","},      // the low byte of the code
        {"#$0d", "\r"},
        {"'Конец'", "\xCA\xEE\xED\xE5\xF6"},   // literal text goes out as Windows-1251
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(ParseStopFlagText(text), bytes) << text;
    try {
        // The whole run after "#" is read as one number, so the message quotes "13x" and not just
        // the stray letter.
        ParseStopFlagText("#13x");
        ADD_FAILURE();
    } catch (const text::ConvertError& e) {
        EXPECT_STREQ(e.what(), "\"13x\" не является целым числом");
    }
    try {
        // The euro sign exists in Windows-1251 and the second character does not; one such
        // character refuses the whole text. This raises the driver's error, not the conversion
        // error of a bad number.
        ParseStopFlagText("'\u20AC\u4E2D'");
        ADD_FAILURE();
    } catch (const EDriverError& e) {
        EXPECT_EQ(e.Code(), -6);
    }
}

TEST(DriverText, CharCodesAndEscapedData) {
    EXPECT_EQ(TextToCharCodes("\r\n"), "#$0D#$0A");
    // The length is given because the bytes include a zero, at which a plain literal would end.
    EXPECT_EQ(TextToCharCodes(std::string("\xFF\x00", 2)), "#$FF#$00");
    // The form written by one routine is readable by the other, so a preset can be turned into
    // text and parsed back unchanged.
    EXPECT_EQ(ParseStopFlagText(TextToCharCodes("\x1B\x03")), "\x1B\x03");

    EXPECT_EQ(EscapeControlChars("A\rB"), "A#0DB");
    // The space, 0x20, is the first character left as it is; codes below it become "#" and two
    // hexadecimal digits.
    EXPECT_EQ(EscapeControlChars("\x1B\t "), "#1B#09 ");
    EXPECT_EQ(EscapeControlChars(std::string("\x00\x1F", 2)), "#00#1F");
    EXPECT_EQ(EscapeControlChars("\xC0\xE1"), "Аб");   // Windows-1251
    EXPECT_EQ(EscapeControlChars("\x98"), "#98");      // the byte it leaves unassigned is kept
    // The literal is split so that the digit 1 is not swallowed by the hexadecimal escape before
    // it.
    EXPECT_EQ(TextToDeviceBytes("Аб1"), "\xC0\xE1" "1");
    EXPECT_THROW(TextToDeviceBytes("\u4E2D"), EDriverError);
}

TEST(DriverText, IntegerConversion) {
    // Hexadecimal input may use all 32 bits, so "$FFFFFFFF" becomes -1. Decimal input must fit the
    // signed range: 2147483648 is refused below.
    const std::vector<std::pair<std::string, std::int32_t>> good = {
        {"13", 13}, {"-5", -5}, {"$0D", 13}, {"0x1b", 27}, {"$FFFFFFFF", -1}, {"2147483647", 2147483647}};
    for (const auto& [s, v] : good) EXPECT_EQ(StrToInt(s), v) << s;
    for (const char* s : {"", "$", "13x", "2147483648", "1 2", "$1G"}) EXPECT_THROW(StrToInt(s), text::ConvertError) << s;
}

TEST(DriverText, UpperCaseAndFileNames) {
    // The last letter lies outside the main run of Cyrillic letters in Unicode, so a fixed offset
    // for the others would miss it.
    EXPECT_EQ(AnsiUpperCase("номерПорта PortNumber ё"), "НОМЕРПОРТА PORTNUMBER Ё");
    EXPECT_TRUE(AnsiSameText("номерпорта", "НомерПорта"));
    EXPECT_EQ(ChangeFileExt("/opt/drv/liblomvex.so", ".log"), "/opt/drv/liblomvex.log");
    // The dot belongs to the folder; with no extension in the last part the new one is appended.
    EXPECT_EQ(ChangeFileExt("/opt/drv.d/lomvex", ".log"), "/opt/drv.d/lomvex.log");
    EXPECT_EQ(GetModuleVersion(), "5.4.3.69");
}

TEST(DriverLists, DialogListsCarryTheirCodes) {
    auto ports = FillPortList();
    ASSERT_EQ(ports.size(), 32u);
    EXPECT_EQ(ports.front(), (TListItem{"COM 1", 1}));
    EXPECT_EQ(ports.back(), (TListItem{"COM 32", 32}));
    EXPECT_EQ(FillParityList(), (TListItems{{"Нет", 0}, {"Нечетность", 1}, {"Четность", 2}, {"Установлен", 3}, {"Сброшен", 4}}));
    EXPECT_EQ(FillBaudRateList(), (TListItems{{"300", 1}, {"600", 2}, {"1200", 3}, {"2400", 4}, {"4800", 5},
                                             {"9600", 7}, {"14400", 9}, {"19200", 10}, {"38400", 12}}));
    EXPECT_EQ(FillDataBitsList(), (TListItems{{"7 бит", 3}, {"8 бит", 4}}));
    auto baud = FillBaudRateList();
    // Position and code differ because the list has no entry for 0, 6 or 8: code 10 sits at index
    // 7.
    EXPECT_EQ(IndexOfObject(baud, 10), 7);
    EXPECT_EQ(IndexOfObject(baud, 8), -1);
    EXPECT_EQ(SelectedItemCode(baud, 5), 7);
    // With nothing selected the index is -1, and the result is -1 too, not an item's code.
    EXPECT_EQ(SelectedItemCode(baud, -1), -1);
}

}  // namespace

// The log gets the length in characters and, from eight characters on, the last four: "1234567"
// gives "[7]" and "12345678" gives "[8]...5678". Shorter data would be mostly revealed by its
// ending, so its length alone is shown.
TEST(DriverText, ScanDataIsMaskedForTheLog) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"ABC", "[3]"},
        {"1234567", "[7]"},
        {"12345678", "[8]...5678"},
        {"B4000001234567^IVANOV/I^2512", "[28]...2512"},
        {"Карта№00012345", "[14]...2345"},
        {"\xFF\xFE", "[2]"},   // not UTF-8: its length in bytes
    };
    for (const auto& [data, masked] : cases) EXPECT_EQ(MaskData(data), masked) << data;
}
