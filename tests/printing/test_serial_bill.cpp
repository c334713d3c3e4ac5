// The bill on the serial receipt printer, read back byte for byte from a
// pseudo-terminal: the three command sets, code page 866, the pauses that
// keep the printer's buffer from overflowing (on the virtual clock), the
// marks and the audit line; a port that does not open and a send that fails
// say so once and leave the order printable.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "printing/Bill_Com.h"
#include "printing/Bill_Common.h"
#include "printing/ComOutput.h"
#include "printing/TemplateEngine.h"
#include "printing/Unit_COMport.h"
#include "printing/Unit_DesignZak.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"
#include "tests/orders/window/window_fixture.h"
#include "tests/platform/serial/test_support.h"
#include "tests/support/test_tmp.h"

namespace {

// The dialog offers com1 .. com9: com1 is a link that the test points at its
// pseudo-terminal. The port names are read once, before any test runs.
const std::string kCom1Link = (test::TestTmp() / ("vorlanto-serial-bill-" + std::to_string(::getpid()) + "-com1")).string();
[[maybe_unused]] const int kCom1Set = ::setenv("VORLANTO_COM1", kCom1Link.c_str(), 1);

// The printer's code page: 866, with Ё and ё printed without their dots.
std::string Cp866(const std::string& s) { return printing::template_engine::ToDos866(text::to_cp1251(s), true); }
std::string Money(double v) { return text::format_float("0.00", v); }

class SerialBill : public test::OrderWindowTest {
protected:
    PtyPair pty;
    std::vector<int> pauses;

    SerialBill() {
        ComPrinterSlot& s = Form_MyPrint->Slot(6);
        s.port = pty.slave();
        s.width = 20;
        TForm_DesignZak& d = *Form_DesignZak;
        d.M_Z.Text("Кафе");
        d.M_E.Text("Спасибо");
        Form_Zakaz->Show();
        ComPacingThreshold = 5;
        host().onModal<TForm_White>([this](TForm_White& f) {
            pauses.push_back(static_cast<int>(f.Tag()));
            host().advance(f.Tag());
        });
        Set("KASSA_SUMMA", "10");
        Load();
    }
    ~SerialBill() override { ComPacingThreshold = kDefaultComPacingThreshold; }

    std::string Printed() { return pty.read(1 << 20, std::chrono::milliseconds(300)); }
    // The bill of the fixture's order as the printer gets it.
    std::string Expected(int set, bool cut, bool cp866) {
        auto line = [&](const std::string& s) { return (cp866 ? Cp866(s) : text::to_cp1251(s)) + "\r\n"; };
        auto pad = [](const std::string& s) { return std::string(20 - text::utf8_length(s), ' ') + s; };
        const std::string fio = Form_Base->QZakaz.FieldByName("FIO").AsString();
        std::string title = "10.03.2024, N7";
        while (title.size() + text::utf8_length(fio) < 20) title += ' ';
        const std::string bold[3][2] = {{"\x1B\x21\x21", "\x1B\x21\x01"}, {"\x1B\x21\x21", "\x1B\x21\x01"},
                                        {"\x1B\x21\x20", "\x1B\x40"}};
        const std::string cuts[3][2] = {{"", "\x1D\x56\x01"},
                                        {std::string("\x1B\x19\x00\x0C", 4), std::string("\x1B\x19\x04\x0C", 4)},
                                        {"", "\x1D\x56\x01"}};
        return line("Кафе") + line(title + fio) + line("Борщ") + line(pad(Money(120) + "x2=" + Money(240))) +
               line("Чай") + line(pad(Money(30) + "x1=" + Money(30))) + "\n" +
               line("Начислено:" + std::string(20 - 10 - Money(270).size(), ' ') + Money(270)) +
               line("Скидка суммой: " + std::string(20 - 15 - Money(10).size(), ' ') + Money(10)) + bold[set][0] +
               line("ИТОГО:    " + Money(260)) + bold[set][1] + line("Спасибо") + cuts[set][cut ? 1 : 0];
    }
    std::string Marks() { return OrderColumn("PRINT"); }
};

TEST_F(SerialBill, EachCommandSetGivesItsBytes) {
    struct Case {
        int set;
        bool cut, cp866;
    };
    for (const Case c : {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}, Case{0, false, true},
                         Case{1, true, true}}) {
        SCOPED_TRACE("set " + std::to_string(c.set) + (c.cut ? " cut" : " no cut"));
        ComPrinterSlot& s = Form_MyPrint->Slot(6);
        s.commandSet = c.set;
        s.cut = c.cut;
        s.cp866 = c.cp866;
        pauses.clear();
        Set("PRINT", "'11'");
        const std::int64_t before = host().nowMs();
        ASSERT_TRUE(printing::bills::PrintZakazCom(Form_Base->QZakaz));
        EXPECT_EQ(Printed(), Expected(c.set, c.cut, c.cp866));
        // The header's pause, then one after every counted line.
        EXPECT_EQ(pauses, (std::vector<int>{2500, 2650, 2650, 2650, 2650, 2650}));
        EXPECT_EQ(host().nowMs() - before, 2500 + 5 * 2650);
        EXPECT_FALSE(Form_Main->CommPortDriver1.is_open());
        EXPECT_EQ(Marks(), "12");
    }
    const std::vector<std::string> log = NewLogLines();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_TRUE(log[0].starts_with("Заказ|Отпечатан бланк заказа № 7, Обслуживает: ")) << log[0];
}

TEST_F(SerialBill, APreBillSetsTheFirstMark) {
    Form_Main->RG_PrintClose.ItemIndex(2);
    ASSERT_TRUE(printing::bills::PrintZakazCom(Form_Base->QZakaz));
    Printed();
    EXPECT_EQ(Marks(), "21");
}

TEST_F(SerialBill, APortThatDoesNotOpenSaysSoAndMarksNothing) {
    Form_MyPrint->Slot(6).port = "/dev/vorlanto-no-such-port";
    EXPECT_FALSE(printing::bills::PrintZakazCom(Form_Base->QZakaz));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Ошибка соединения с портом /dev/vorlanto-no-such-port ! Проверте "
                                                   "правильность выбора порта и скорости обмена."});
    EXPECT_EQ(Marks(), "11");
    EXPECT_TRUE(NewLogLines().empty());
}

// The printer goes away during the bill: one message, the port closed, the
// order left as it was, so that it can be printed again.
TEST_F(SerialBill, AFailedSendStopsTheBillOnce) {
    host().onModal<TForm_White>([this](TForm_White& f) {
        pty.read(1 << 20, std::chrono::milliseconds(100));
        pty.close_master();
        host().advance(f.Tag());
    });
    EXPECT_FALSE(printing::bills::PrintZakazCom(Form_Base->QZakaz));
    EXPECT_EQ(Messages(), std::vector<std::string>{printing::com_output::kSendFailedText});
    EXPECT_FALSE(Form_Main->CommPortDriver1.is_open());
    EXPECT_EQ(Marks(), "11");
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(SerialBill, StaffCannotPrintABillTwiceWhenReprintsAreForbidden) {
    Form_Main->CB_DoublePrint.Checked(true);
    Set("PRINT", "'12'");
    const std::int64_t waiter = AddPerson("Петрова", kStatusStaff);
    LogInAs(waiter, kStatusStaff, "Петрова");
    EXPECT_FALSE(printing::bills::PrintZakazCom(Form_Base->QZakaz));
    EXPECT_EQ(Messages(), std::vector<std::string>{printing::bills::kBillRefusedText});
    EXPECT_EQ(Printed(), "");
    LogInAs(waiter, kStatusChief, "Петрова");
    EXPECT_TRUE(printing::bills::PrintZakazCom(Form_Base->QZakaz));
    EXPECT_NE(Printed(), "");
}

TEST_F(SerialBill, ALongNameAndSectionSums) {
    Form_VariantsPrint->CB_Section.Checked(true);
    exec("UPDATE ZAKAZ_STR SET SECTION = 2, NAME_BLUDO = 'Чай с лимоном и мятой' WHERE NAME_BLUDO = 'Чай'");
    Load();
    ASSERT_TRUE(printing::bills::PrintZakazCom(Form_Base->QZakaz));
    const std::string out = Printed();
    auto line = [](const std::string& s) { return Cp866(s) + "\r\n"; };
    const std::string dots1 = std::string(20 - Money(240).size(), '.') + Money(240);
    const std::string dots2 = std::string(20 - Money(30).size(), '.') + Money(30);
    // 21 characters at width 20: 13, then the rest.
    EXPECT_NE(out.find(line(dots1) + line("Чай с лимоном") + line(" и мятой")), std::string::npos);
    EXPECT_NE(out.find(line(dots2) + "\n"), std::string::npos);
}

// The dialog's test print: the test lines, seven line feeds and the cut of
// the chosen command set (TM200 cuts as TM200 does).
TEST_F(SerialBill, TheDialogsTestPrintCutsWithItsOwnSet) {
    TForm_COMport& d = *Form_COMport;
    struct Case {
        int set;
        bool cut;
        std::string tail;
    };
    for (const Case& c : {Case{0, true, "\x1D\x56\x01"}, Case{1, false, std::string("\x1B\x19\x00\x0C", 4)},
                          Case{2, true, "\x1D\x56\x01"}, Case{2, false, ""}}) {
        SCOPED_TRACE(c.set);
        ComPrinterSlot s;
        s.port = pty.slave();
        s.commandSet = c.set;
        s.cut = c.cut;
        d.LoadSlot(s);
        std::filesystem::remove(kCom1Link);
        std::filesystem::create_symlink(pty.slave(), kCom1Link);
        d.BtnTest.Click();
        EXPECT_EQ(Printed(), "1234567890 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n" + Cp866("АБВГДЕЁЖЗИКЛМНОПРСТУФХЦЧШЬЩЪЭЮЯ") +
                                 "\r\n" + Cp866("абвгдеёжзиклмнопрстуфхцчшьщъэюя") + "\r\n" + std::string(7, '\n') +
                                 c.tail);
    }
    std::filesystem::remove(kCom1Link);
}

}  // namespace
