// The cash desk and section printer settings: what OK stores of each
// section, the refusal of an enabled section without a printer, Cancel
// bringing back what is stored, the monitor box stored at once, the scale
// spin and the serial dialog's width check.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Unit_Main.h"
#include "printing/Unit_COMport.h"
#include "printing/Unit_DesignZak.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_PrinterSelect.h"
#include "tests/support/program.h"
#include "tests/support/temp_database.h"

namespace {

// Drives the printer settings windows of a headless program and compares their controls with the
// rows of MY_PARAM and MY_LOG. Each test gets its own temporary database and started program. Open
// works the settings window as a modal, while some tests set the lasting form's controls directly.
// Members are destroyed in reverse order, so the program ends before its home folder and database
// go.
struct PrinterSettings : ::testing::Test {
    test::TempDatabase t;
    test::ProgramHome home;
    std::optional<test::HeadlessProgram> p;

    PrinterSettings() {
        // The net file must name the temporary database before Start, which connects through it.
        home.WriteNetFile(t.path());
        p.emplace();
        EXPECT_EQ(p->Start(), core::startup::Start::Started);
    }
    TForm_MyPrint& w() { return *Form_MyPrint; }
    // The settings window opened from the settings sheet, worked by `user`,
    // left by OK (when `ok`) or Cancel.
    void Open(const std::function<void(TForm_MyPrint&)>& user, bool ok) {
        // The handler is registered before the click, because the click itself runs the modal
        // window.
        p->host.expectModal<TForm_MyPrint>([&](TForm_MyPrint& f) {
            user(f);
            if (ok) f.BtnOk.Click();
            // A refused OK leaves mrNone, so Cancel then closes the window. A refusal therefore
            // does not fail Open itself, and the caller has to check the messages or the rows.
            if (f.ModalResult() == ui::mrNone) f.BtnCancel.Click();
        });
        Form_Main->BtnSectionClick(Form_Main->BtnSection);
    }
    test::Rows Sections() {
        return t.rows("SELECT NAME_PARAM, INTEGER_PARAM, STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM STARTING "
                      "WITH 'SECTION_' ORDER BY NAME_PARAM");
    }
};

TEST_F(PrinterSettings, OkStoresEachSectionAndCancelRestoresIt) {
    p->host.onModal<TForm_COMport>([](TForm_COMport& d) {
        EXPECT_EQ(d.Caption(), "Секция №3, настройка COM-принтера");
        d.CBNum.ItemIndex(2);
        d.CBSpeed.ItemIndex(8);  // 19200
        d.CBCut.Checked(true);
        d.ELength.Text("42");
        d.RG_TypePRT.ItemIndex(1);
        d.BtnOk.Click();
    });
    p->host.onModal<TForm_PrinterSelect>([](TForm_PrinterSelect& s) {
        s.M_Printers.Text("Кухня\r\nБар");
        // Counted in characters, "Кухня" and its line break take 7, so position 8 lies inside
        // "Бар" and the double click picks the second line.
        s.M_Printers.SelStart(8);
        s.M_PrintersDblClick(s.M_Printers);
    });
    Open(
        [](TForm_MyPrint& f) {
            f.RGS(1).ItemIndex(0);
            f.BtnS(1).Click();
            // One step down takes the scale from 100 to 99; section 3 is not stepped and stores
            // 100.
            f.SBS(1).OnDownClick(f.SBS(1));
            f.RGS(3).ItemIndex(2);
            f.BtnS(3).Click();
        },
        true);
    // Index 2 of the ports gives com3, while speed and width are padded to 019200 and 042.
    // Sections left alone get no row.
    EXPECT_EQ(Sections(), (test::Rows{{"SECTION_1", "99", "Бар"}, {"SECTION_3", "100", "com3 019200   AutoCut  866 042 01"}}));

    // Changed and cancelled: the stored sections again.
    Open(
        [](TForm_MyPrint& f) {
            f.RGS(1).ItemIndex(1);
            f.RGS(3).ItemIndex(0);
            f.ES(3).Text("50");
        },
        false);
    // The form outlives its modal run, so its controls can be read after Cancel.
    EXPECT_EQ(w().RGS(1).ItemIndex(), 0);
    EXPECT_EQ(w().PS(1).Caption(), "Бар");
    EXPECT_EQ(w().ES(1).Text(), "99");
    EXPECT_EQ(w().RGS(3).ItemIndex(), 2);
    EXPECT_EQ(w().PS(3).Caption(), "com3 019200   AutoCut  866 042 01");
    EXPECT_EQ(Sections().size(), 2u);
}

TEST_F(PrinterSettings, AnEnabledSectionWithoutPrinterIsRefused) {
    // OK is pressed inside the callback and refused, then Open leaves by Cancel.
    Open([](TForm_MyPrint& f) { f.RGS(4).ItemIndex(0); f.BtnOk.Click(); }, false);
    EXPECT_EQ(p->MessageTexts().back(), "В секции № 4 разрешена печать, однако принтер не выбран !");
    EXPECT_EQ(Sections(), test::Rows{});
}

TEST_F(PrinterSettings, TheMonitorBoxIsStoredAtOnceEvenWhenCancelled) {
    Open(
        [](TForm_MyPrint& f) {
            // The section is switched on with no printer chosen; the monitor box then takes the
            // printer's place and disables its button.
            f.RGS(2).ItemIndex(0);
            f.CB_MS(2).Checked(true);
            EXPECT_EQ(f.PS(2).Caption(), "Заказ только на мониторе");
            EXPECT_FALSE(f.BtnS(2).Enabled());
        },
        false);
    // Open left by Cancel, so this row can only come from the click on the box.
    EXPECT_EQ(t.rows("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'CB_MS2'"), (test::Rows{{"1"}}));
    EXPECT_EQ(t.rows("SELECT TEXT FROM MY_LOG WHERE ARM = 'Настройка' ORDER BY KOD DESC ROWS 1"),
              (test::Rows{{"Печать на монитор в секции №2"}}));
}

TEST_F(PrinterSettings, TheScaleSpinStopsAtFive) {
    TForm_MyPrint& f = w();
    f.ES(1).Text("7");
    // Four steps from 7 give 6, 5, 5, 5. The step up must then show 6, which proves that no steps
    // were counted below the limit.
    for (int i = 0; i < 4; ++i) f.SBS(1).OnDownClick(f.SBS(1));
    EXPECT_EQ(f.ES(1).Text(), "5");
    f.SBS(1).OnUpClick(f.SBS(1));
    EXPECT_EQ(f.ES(1).Text(), "6");
}

TEST_F(PrinterSettings, TheSerialDialogChecksTheWidth) {
    TForm_COMport& d = *Form_COMport;
    struct Case {
        const char* width;
        const char* message;  // "" accepted
    };
    const char* const notNumber = "В поле \"Количество символов в строке\" должно быть целое положительное число !";
    const char* const range = "Число должно быть больше 9 и меньше 200 !";
    // 9 and 200 lie just outside the range, 10 and 199 just inside. The eleven-digit number
    // doesn't fit 32 bits, yet must get the range message, not the one for text that is no number.
    for (const Case& c : {Case{"", notNumber}, Case{"4a", notNumber}, Case{"9", range}, Case{"200", range},
                          Case{"99999999999", range}, Case{"10", ""}, Case{"199", ""}}) {
        SCOPED_TRACE(c.width);
        p->host.expectModal<TForm_COMport>([&](TForm_COMport& f) {
            f.ELength.Text(c.width);
            f.BtnOk.Click();
            if (f.ModalResult() == ui::mrNone) f.BtnCancel.Click();
        });
        // Messages add up over the loop, so each width starts with an empty list.
        p->host.clearMessageBoxes();
        const int result = d.ShowModal();
        EXPECT_EQ(result, *c.message ? ui::mrCancel : ui::mrOk);
        EXPECT_EQ(p->MessageTexts(), *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    // The last accepted width stays in slot 6, the one the bill is printed from.
    EXPECT_EQ(w().Slot(6).width, 199);
}

// The bill texts: OK stores them, Cancel brings the stored ones back.
TEST_F(PrinterSettings, TheBillDesignWindowStoresAndRestoresItsTexts) {
    TForm_DesignZak& d = *Form_DesignZak;
    d.E_Tab.Text("N Блюдо Сумма");
    d.CB_Tab.Checked(false);
    d.BitBtn1.Click();
    EXPECT_EQ(t.rows("SELECT STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'DisZakTab'"),
              (test::Rows{{"N Блюдо Сумма"}}));
    EXPECT_EQ(t.rows("SELECT INTEGER_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'DisZakTabE'"), (test::Rows{{"0"}}));
    // Both controls are changed without storing, so the checks below can tell restored values from
    // leftover ones.
    d.E_Tab.Text("другое");
    d.CB_Tab.Checked(true);
    d.BitBtn2.Click();
    EXPECT_EQ(d.E_Tab.Text(), "N Блюдо Сумма");
    EXPECT_FALSE(d.CB_Tab.Checked());
}

}  // namespace
