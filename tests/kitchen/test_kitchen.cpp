// Kitchen tickets on serial printers (pseudo-terminals), byte for byte: the
// ticket's layout and marks, the sections' set-ups and what gets marked as
// sent, a printer that is switched off and back, the combined ticket, the
// queueing in the client and server modes, and the dialog's settings.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/KitchenDue.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/format.h"
#include "printing/ComOutput.h"
#include "printing/KitchenTickets.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"
#include "tests/kitchen/kitchen_fixture.h"

namespace {

using kitchen_test::KitchenTest;
using kitchen_test::Way;

std::string Qty(double v) { return text::format_float("0.###", v); }

const char* const kCloseQuestion = "После закрытия заказа корректировки в нём будут недоступны. Продолжить?";

TEST(KitchenTicket, NamesCarryTheirMarkAndUpperCase) {
    struct Case {
        int printSection;
        bool deleted, upper, upperWithMark;
        const char* name;
    } cases[] = {
        {0, false, false, true, "Борщ"},
        {1, false, false, true, "< R > Борщ"},
        {0, true, false, true, "< Delete > Борщ"},
        {1, true, true, true, "< DELETE > БОРЩ"},     // serial: the mark too
        {1, true, true, false, "< Delete > БОРЩ"},    // template: the name only
        {1, false, true, false, "< R > БОРЩ"},
    };
    for (const Case& c : cases) {
        printing::kitchen::Line l;
        l.name = "Борщ";
        l.printSection = c.printSection;
        EXPECT_EQ(printing::kitchen::TicketName(l, c.deleted, c.upper, c.upperWithMark), c.name);
    }
}

TEST(KitchenTicket, LongNamesWrapAtTheWidthLessSeven) {
    ComPrinterSlot slot;
    slot.width = 20;
    slot.commandSet = 1;
    slot.cut = true;
    struct Case {
        std::string name;
        std::vector<std::string> rows;
    } cases[] = {
        {std::string(13, 'a'), {std::string(13, 'a') + std::string(6, ' ') + "1\r\n"}},
        {std::string(14, 'a'), {std::string(13, 'a') + "\r\n", "a" + std::string(18, ' ') + "1\r\n"}},
        {std::string(27, 'b'),
         {std::string(13, 'b') + "\r\n", std::string(13, 'b') + "\r\n", "b" + std::string(18, ' ') + "1\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printing::kitchen::Line l;
        l.name = c.name;
        l.kolvo = 1;
        const std::vector<std::string> w =
            printing::kitchen::SerialTicket(slot, {"7", "Стол 3", "Иванов"}, {c.name}, {l}, text::encode_time(9, 5, 0));
        std::vector<std::string> want{KitchenTest::Cp866("N7 Стол 3, Иванов 09:05") + "\r\n\n"};
        want.insert(want.end(), c.rows.begin(), c.rows.end());
        want.push_back(KitchenTest::End());
        want.push_back(std::string("\x1B\x19\x04\x0C", 4));  // the second command set's cut
        EXPECT_EQ(w, want);
    }
}

TEST_F(KitchenTest, EachSectionPrintsAsItIsSetUpAndOnlyWhatPrintedIsMarked) {
    struct Case {
        Way s1, s2, s3;
        const char* marks;
    } cases[] = {
        {Way::Serial, Way::Monitor, Way::None, "1 1 0"},
        {Way::None, Way::Serial, Way::Serial, "0 1 1"},
        {Way::Monitor, Way::Monitor, Way::Serial, "1 1 1"},
    };
    const std::string rows[3] = {Row("Борщ", Qty(2)), Row("Чай", Qty(1)), Row("Салат", Qty(1.5))};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marks);
        exec("UPDATE ZAKAZ_STR SET PRINT_SECTION = 0");
        PtyPair pty[3];
        const Way setups[3] = {c.s1, c.s2, c.s3};
        for (int n = 1; n <= 3; ++n) Section(n, setups[n - 1], &pty[n - 1]);
        PrintTickets();
        for (int n = 0; n < 3; ++n) {
            if (setups[n] == Way::Serial) EXPECT_EQ(Ticket(pty[n]), Header() + rows[n] + End());
            else EXPECT_EQ(pty[n].read(1, std::chrono::milliseconds(0)), "");
        }
        EXPECT_EQ(Marks(), c.marks);
    }
    EXPECT_TRUE(Messages().empty());
    const std::vector<std::string> log = NewLogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Секции|Заказ № 7, Обслуживает " + fio + " отправлена печать на кухни");
}

TEST_F(KitchenTest, ASwitchedOffPrinterKeepsItsLinesForTheNextTicket) {
    auto off = std::make_unique<PtyPair>();
    PtyPair tea;
    Section(1, Way::Serial, off.get());
    Section(2, Way::Serial, &tea);
    off->close_master();
    // A closed terminal's number is soon another process's: a printer that is
    // off is a device that is not there.
    const std::string port = SwitchedOff(1);
    PrintTickets();
    EXPECT_EQ(Messages(), std::vector<std::string>{printing::com_output::ConnectFailedText(port)});
    EXPECT_EQ(Ticket(tea), Header() + Row("Чай", Qty(1)) + End());
    EXPECT_EQ(Marks(), "0 1 0");

    // Back on (on a new port): exactly the line that did not print.
    PtyPair on;
    Section(1, Way::Serial, &on);
    PrintTickets();
    EXPECT_EQ(Ticket(on), Header() + Row("Борщ", Qty(2)) + End());
    EXPECT_EQ(tea.read(1, std::chrono::milliseconds(0)), "");
    EXPECT_EQ(Marks(), "1 1 0");
}

TEST_F(KitchenTest, AllLinesPrintSentLinesAgainWithTheirMark) {
    PtyPair pty;
    Section(1, Way::Serial, &pty);
    exec("UPDATE ZAKAZ_STR SET PRINT_SECTION = 1 WHERE KOD = " + std::to_string(line[0]));
    Form_Section->PrepareSections();
    Form_Section->CBS1_2.Checked(true);
    Form_Section->CB_Upper.Checked(true);
    Form_Section->BtnOk.Click();
    EXPECT_EQ(Ticket(pty), Header() + Row("< R > БОРЩ", Qty(2)) + End());
    EXPECT_EQ(Marks(), "1 0 0");
}

TEST_F(KitchenTest, TheCombinedTicketWithoutAllLinesTakesEveryUnsentLine) {
    PtyPair soup, tea;
    Section(1, Way::Serial, &soup);
    Section(2, Way::Serial, &tea);
    const std::int64_t bread = AddLine(Order(), Dish(0), "Хлеб", 5, 3);
    exec("UPDATE ZAKAZ_STR SET SECTION = 0 WHERE KOD = " + std::to_string(bread));
    Form_Section->RadioGroup1.ItemIndex(1);  // in order of entry
    Form_Section->CB_AllPrintSection.Checked(true);
    Form_Section->RB_AllPrintSection.ItemIndex(1);
    PrintTickets();
    EXPECT_EQ(Ticket(soup), Header() + Row("Борщ", Qty(2)) + End());
    EXPECT_EQ(Ticket(tea), Header() + Row("Чай", Qty(1)) + End());
    EXPECT_EQ(Ticket(tea), Header() + Row("Борщ", Qty(2)) + Row("Чай", Qty(1)) + Row("Салат", Qty(1.5)) +
                               Row("Хлеб", Qty(3)) + End());
    // Section 3 prints nowhere and section 0 is no section: their lines stay unsent.
    EXPECT_EQ(Marks(), "1 1 0");
    EXPECT_EQ(one("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD = " + std::to_string(bread)), "0");
}

TEST_F(KitchenTest, ClientAndServerModesQueueAJobAndPrintNothing) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        exec("DELETE FROM ACTIONS_TURN");
        PtyPair pty;
        Section(1, Way::Serial, &pty);
        Form_VariantsPrint->RG_KS.ItemIndex(mode);
        int notices = 0;
        host().onModal<TForm_White>([&](TForm_White& f) {
            ++notices;
            EXPECT_EQ(f.Tag(), 555);
            f.ModalResult(ui::mrOk);
        });
        PrintTickets();
        EXPECT_EQ(rows("SELECT STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON FROM ACTIONS_TURN"),
                  (test::Rows{{"10", "30", std::to_string(Order()), std::to_string(CurrentUserKod)}}));
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(pty.read(1, std::chrono::milliseconds(0)), "");
        EXPECT_EQ(Marks(), "0 0 0");
    }
    Form_VariantsPrint->RG_KS.ItemIndex(0);
}

TEST_F(KitchenTest, TheDialogsSettingsAreStoredAndLogged) {
    TForm_Section& d = *Form_Section;
    struct Case {
        ui::CheckBox* box;
        const char* key;
        const char* on;
        const char* off;
    } cases[] = {
        {&d.CB_AutoPrint, "AutoPrintSection", "Включить автоматическую печать секций",
         "Выключить автоматическую печать секций"},
        {&d.CB_Upper, "PrintSectionUpper", "Включить печать на секции на верхнем регистре",
         "Выключить печать на секции на верхнем регистре"},
        {&d.CB_AllPrintSection, "AllPrintSection_?", "Печать всех секций на один принтер разрешена",
         "Печать всех секций на один принтер запрещена"},
        {&d.CB_AutoPrintLabel, "AutoPrintLabel", "Включить автоматическую печать этикеток",
         "Выключить автоматическую печать этикеток"},
    };
    const std::string count = "SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        c.box->Checked(true);
        EXPECT_EQ(one(count + "'" + c.key + "'"), "1");
        c.box->Checked(false);
        EXPECT_EQ(one(count + "'" + c.key + "'"), "0");
        const std::vector<std::string> log = NewLogLines();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2], std::string("Настройки|") + c.on);
        EXPECT_EQ(log.back(), std::string("Настройки|") + c.off);
    }
    d.RadioGroup1.ItemIndex(1);
    EXPECT_EQ(one(count + "'OrderPrtSectionByKOD'"), "1");
    d.RadioGroup1.ItemIndex(0);
    EXPECT_EQ(one(count + "'OrderPrtSectionByKOD'"), "0");
    d.RB_AllPrintSection.ItemIndex(3);
    d.RB_AllPrintSection.ItemIndex(2);
    EXPECT_EQ(rows("SELECT INTEGER_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'AllPrintSection_№'"), (test::Rows{{"2"}}));
    EXPECT_EQ(NewLogLines().back(), "Настройки|Для печати всех секций выбран принтер секции №: 3");
}

// The close of an order with automatic printing on, the dialog never shown
// since the start (or left by its last use with a section unticked and an
// all-lines box ticked): every available section prints its unsent lines,
// as after the dialog's preparation, and they are marked as sent.
TEST_F(KitchenTest, AnAutomaticCloseIsPreparedAsTheDialogIs) {
    TForm_Section& d = *Form_Section;
    for (bool used : {false, true}) {
        SCOPED_TRACE(used ? "after a use of the dialog" : "first close after the start");
        exec("UPDATE ZAKAZ_STR SET PRINT_SECTION = " + std::string(used ? "1" : "0"));
        exec("UPDATE ZAKAZ SET STATUS = 1 WHERE KOD = " + std::to_string(Order()));
        const std::int64_t more = used ? AddLine(Order(), Dish(0), "Борщ", 120, 1) : 0;
        Load();
        PtyPair soup, tea;
        Section(1, Way::Serial, &soup);
        Section(2, Way::Serial, &tea);
        if (used) {
            d.PrepareSections();
            d.CBS2_1.Checked(false);
            d.CBS1_2.Checked(true);
        }
        d.CB_AutoPrint.Checked(true);
        host().answerMessageBox(ui::IDOK, kCloseQuestion);
        Form_Zakaz->BtnClose.Click();
        EXPECT_EQ(OrderColumn("STATUS"), "3");
        if (!used) {
            EXPECT_EQ(Ticket(soup), Header() + Row("Борщ", Qty(2)) + End());
            EXPECT_EQ(Ticket(tea), Header() + Row("Чай", Qty(1)) + End());
            // Section 3 prints nowhere here: its line waits.
            EXPECT_EQ(Marks(), "1 1 0");
        } else {
            // Only the new line: sent lines are not printed again.
            EXPECT_EQ(Ticket(soup), Header() + Row("Борщ", Qty(1)) + End());
            EXPECT_EQ(tea.read(1, std::chrono::milliseconds(0)), "");
            EXPECT_EQ(one("SELECT PRINT_SECTION FROM ZAKAZ_STR WHERE KOD = " + std::to_string(more)), "1");
        }
        d.CB_AutoPrint.Checked(false);
    }
    EXPECT_EQ(Messages(), std::vector<std::string>(2, kCloseQuestion));
}

// A close whose section printer is off: the order stays owed to the kitchen,
// let go for the next program to start, and the shift sheet names it; the
// next start sends exactly the line that did not print, and nothing is owed.
TEST_F(KitchenTest, ACloseWhosePrinterIsOffLeavesTheOrderOwedUntilTheNextStart) {
    PtyPair tea;
    Section(2, Way::Serial, &tea);
    Section(1, Way::Serial);
    const std::string port = SwitchedOff(1);
    Form_Section->CB_AutoPrint.Checked(true);
    host().answerMessageBox(ui::IDOK, kCloseQuestion);
    Form_Zakaz->BtnClose.Click();
    EXPECT_EQ(OrderColumn("STATUS"), "3");
    EXPECT_EQ(Messages(), (std::vector<std::string>{kCloseQuestion, printing::com_output::ConnectFailedText(port)}));
    EXPECT_EQ(Ticket(tea), Header() + Row("Чай", Qty(1)) + End());
    EXPECT_EQ(Marks(), "0 1 0");
    EXPECT_EQ(rows("SELECT KOD_ZAKAZ, COALESCE(ATTACHMENT_ID, -1) FROM KITCHEN_DUE"),
              (test::Rows{{std::to_string(Order()), "-1"}}));
    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
    EXPECT_EQ(Form_Main->L_KitchenOwed.Caption(), "Кухня не получила блюда оплаченных заказов № 7");

    // The printer back, the program started again.
    PtyPair on;
    Section(1, Way::Serial, &on);
    printing::kitchen::SendLeftOwed();
    EXPECT_EQ(Ticket(on), Header() + Row("Борщ", Qty(2)) + End());
    EXPECT_EQ(tea.read(1, std::chrono::milliseconds(0)), "");
    EXPECT_EQ(Marks(), "1 1 0");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KITCHEN_DUE"), (test::Rows{{"0"}}));
    Form_Main->Sheet_SmenaShow(Form_Main->Sheet_Smena);
    EXPECT_EQ(Form_Main->L_KitchenOwed.Caption(), "");
    Form_Section->CB_AutoPrint.Checked(false);
}

// Once the order's shift has closed its owed tickets are never printed: a
// row found at a start after the close (its program died past it), or one
// whose sender's printer failed after the close, is settled as not sent
// with one audit line.
TEST_F(KitchenTest, OwedTicketsOfAClosedShiftAreSettledAsNotSentNeverPrinted) {
    for (const bool senderFails : {false, true}) {
        SCOPED_TRACE(senderFails ? "its sender's printer fails after the close" : "a start after the close");
        exec("DELETE FROM MY_LOG");
        exec("UPDATE SMENA SET STATUS = 1");
        exec("UPDATE ZAKAZ SET STATUS = 1 WHERE KOD = " + std::to_string(Order()));
        exec("UPDATE ZAKAZ_STR SET PRINT_SECTION = 0 WHERE KOD_ZAKAZ = " + std::to_string(Order()));
        Load();
        PtyPair tea;
        Section(2, Way::Serial, &tea);
        Section(1, Way::Serial);
        const std::string port = SwitchedOff(1);
        Form_Section->CB_AutoPrint.Checked(true);
        host().clearMessageBoxes();
        host().answerMessageBox(ui::IDOK, kCloseQuestion);
        Form_Zakaz->BtnClose.Click();
        ASSERT_EQ(rows("SELECT COUNT(*) FROM KITCHEN_DUE"), (test::Rows{{"1"}}));
        (void)Ticket(tea);
        if (senderFails) {
            // Taken while the shift is open; the shift closes before its tickets.
            core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
                ASSERT_EQ(core::kitchen_due::Take(Form_Base->QWrite1, Form_Base->MyDB, Order()),
                          core::kitchen_due::Claim::Taken);
                Form_Base->TransactionWrite.Commit();
            });
            exec("UPDATE SMENA SET STATUS = STATUS + 10");
            Form_Section->PrepareSections();
            Form_Section->SendTickets(Order(), printing::kitchen::ReadHeader(Form_Base->QRead1, Order()), true);
            EXPECT_EQ(Marks(), "0 1 0");
        } else {
            exec("UPDATE SMENA SET STATUS = STATUS + 10");
            PtyPair on;
            Section(1, Way::Serial, &on);   // the printer back, the program started again
            printing::kitchen::SendLeftOwed();
            EXPECT_EQ(on.read(1, std::chrono::milliseconds(200)), "");
            EXPECT_EQ(Marks(), "0 1 0");
        }
        EXPECT_EQ(rows("SELECT COUNT(*) FROM KITCHEN_DUE"), (test::Rows{{"0"}}));
        EXPECT_EQ(rows("SELECT TEXT FROM MY_LOG WHERE ARM = 'Секции' AND TEXT STARTING WITH 'Кухня'"),
                  (test::Rows{{core::kitchen_due::NotSentText(7)}}));
        Form_Section->CB_AutoPrint.Checked(false);
    }
}

// In the print server's modes the close hands the tickets to the server
// (one kitchen job) and owes nothing itself.
TEST_F(KitchenTest, InTheServersPrintModesTheCloseQueuesOneKitchenJob) {
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        exec("DELETE FROM ACTIONS_TURN");
        exec("UPDATE ZAKAZ SET STATUS = 1 WHERE KOD = " + std::to_string(Order()));
        Load();
        Form_VariantsPrint->RG_KS.ItemIndex(mode);
        host().onModal<TForm_White>([](TForm_White& f) { f.ModalResult(ui::mrOk); });
        Form_Section->CB_AutoPrint.Checked(true);
        host().answerMessageBox(ui::IDOK, kCloseQuestion);
        Form_Zakaz->BtnClose.Click();
        EXPECT_EQ(OrderColumn("STATUS"), "3");
        EXPECT_EQ(rows("SELECT KOD_ACTION, KOD_ZAKAZ FROM ACTIONS_TURN"),
                  (test::Rows{{"30", std::to_string(Order())}}));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM KITCHEN_DUE"), (test::Rows{{"0"}}));
        Form_Section->CB_AutoPrint.Checked(false);
        Form_VariantsPrint->RG_KS.ItemIndex(0);
    }
}

TEST_F(KitchenTest, AnUnavailableSectionCanBeNeitherPrintedNorChosen) {
    Section(2, Way::Serial);
    Form_Section->PrepareSections();
    TForm_Section& d = *Form_Section;
    EXPECT_FALSE(d.CBS1_1.Checked());
    EXPECT_FALSE(d.CBS1_1.Enabled());
    EXPECT_TRUE(d.CBS2_1.Checked());
    EXPECT_TRUE(d.CBS2_2.Enabled());
    d.CBS2_2.Checked(true);
    d.CBS2_1.Checked(false);
    EXPECT_FALSE(d.CBS2_2.Checked());
    EXPECT_FALSE(d.CBS2_2.Enabled());
}

}  // namespace
