/*
 * Sets up one order with three dish lines, drives the section dialog and reads back what reached
 * the serial printers and the database. Tests choose outputs with Section, call PrintTickets, then
 * compare Ticket and Marks with text built by Header, Row and End. The expected header depends on
 * the clock and waiter fixed at construction.
 */
#include "tests/kitchen/kitchen_fixture.h"

#include "core/Unit_Base.h"
#include "platform/text/codepage.h"
#include "platform/text/datetime.h"
#include "printing/TemplateEngine.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_White.h"

namespace kitchen_test {

KitchenTest::KitchenTest() {
    text::set_clock([] { return text::DateTime{text::encode_date(2024, 3, 10).days + text::encode_time(12, 34, 0).days}; });
    // The fixture's lines: Борщ in section 1, Чай in section 2; Салат in section 3.
    const std::string order = std::to_string(Order());
    const test::Rows keys = rows("SELECT KOD FROM ZAKAZ_STR WHERE KOD_ZAKAZ = " + order + " ORDER BY KOD");
    line[0] = std::stoll(keys.at(0).at(0));
    line[1] = std::stoll(keys.at(1).at(0));
    line[2] = AddLine(Order(), Dish(2), "Салат", 80, 1.5);
    exec("UPDATE ZAKAZ_STR SET SECTION = 2 WHERE KOD = " + std::to_string(line[1]));
    exec("UPDATE ZAKAZ_STR SET SECTION = 3 WHERE KOD = " + std::to_string(line[2]));
    Set("INFO_ZAKAZ", "'Стол 3'");
    fio = one("SELECT FIO FROM PERSON WHERE KOD = (SELECT KOD_PERSON FROM ZAKAZ WHERE KOD = " + order + ")");
    for (int n = 1; n <= 5; ++n) Section(n, Way::None);
    host().onModal<TForm_White>([](TForm_White& f) { f.ModalResult(ui::mrOk); });
    Load();
}

// The clock is set outside the object, so without this reset the fixed time would outlast the
// test.
KitchenTest::~KitchenTest() { text::set_clock({}); }

// A monitor section keeps item 0, as a printer does, and differs by its ticked box. Serial without
// a pty leaves the slot untouched, so SwitchedOff can supply the port afterwards.
void KitchenTest::Section(int n, Way s, PtyPair* pty, const std::string& printer, int width) {
    TForm_MyPrint& p = *Form_MyPrint;
    p.RGS(n).ItemIndex(s == Way::None ? 1 : s == Way::Serial ? 2 : 0);
    p.CB_MS(n).Checked(s == Way::Monitor);
    if (s == Way::Printer) p.PS(n).Caption(printer);
    if (s == Way::Serial && pty) {
        p.Slot(n).port = pty->slave();
        p.Slot(n).width = width;
        p.Slot(n).cut = false;
        p.Slot(n).commandSet = 0;
    }
}

std::string KitchenTest::SwitchedOff(int n) {
    const std::string port = "/dev/vorlanto-test-no-port-" + std::to_string(n);
    Form_MyPrint->Slot(n).port = port;
    return port;
}

std::string KitchenTest::Marks() {
    std::string out;
    for (std::int64_t k : line)
        out += (out.empty() ? "" : " ") + one("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD = " + std::to_string(k));
    return out;
}

void KitchenTest::PrintTickets() {
    Form_Section->PrepareSections();
    Form_Section->BtnOk.Click();
}

std::string KitchenTest::Ticket(PtyPair& pty) {
    std::string got;
    // The last line ends in CR LF, then come the seven line feeds.
    while (got.find("\r\n" + End()) == std::string::npos) {
        const std::string part = pty.read(1);
        // An empty read ends the wait, so a missing ticket shows up as short text in the
        // comparison.
        if (part.empty()) break;
        got += part;
    }
    return got;
}

std::string KitchenTest::Cp866(const std::string& utf8) {
    return printing::template_engine::ToDos866(text::to_cp1251(utf8), true);
}

std::string KitchenTest::Header() const { return Cp866("N7 Стол 3, " + fio + " 12:34") + "\r\n\n"; }

std::string KitchenTest::Row(const std::string& name, const std::string& qty, int width) {
    // Code page 866 has one byte per character, so sizes count columns: Борщ and 2 at width 20
    // leave 20 - 4 - 1 = 15 spaces. Name and quantity must fit the width, since the unsigned
    // subtraction would wrap.
    const std::string n = Cp866(name);
    return n + std::string(static_cast<std::size_t>(width) - n.size() - qty.size(), ' ') + qty + "\r\n";
}

}  // namespace kitchen_test
