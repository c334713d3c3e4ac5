// The exchange settings windows: the accounting program and its short name,
// the price mode of the export, and the file-name window of an export.

#include <gtest/gtest.h>

#include "accounts/Unit_DLSetup.h"
#include "accounts/Unit_Export.h"
#include "accounts/Unit_SetupObmen.h"
#include "core/CreateForms.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "platform/text/datetime.h"
#include "tests/support/program_test.h"

namespace test {
namespace {

// Drives the settings forms through their modal windows and compares three places that have to
// agree: the form's fields, the MY_PARAM rows and the audit log. The program choice lives in a
// global form, so the destructor sets it back to item 0.
class ExchangeSettings : public ProgramTest {
public:
    ExchangeSettings() : ProgramTest(Start::Sheets) { BindFormDatasets(Form_Base->MyDB, Form_Base->TransactionRead); }
    ~ExchangeSettings() override { Form_SetupObmen->RG1.ItemIndex(0); }
    std::string Rows(const std::string& name) {
        return one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = '" + name + "'");
    }
    // The window shown, item and name chosen, OK pressed; its modal result.
    int Choose(int item, const std::string& name) {
        // A refused OK leaves the modal result at 0 and the window open. The result is therefore
        // read first, and Cancel is pressed only then to let ShowModal return; the caller still
        // gets 0.
        int result = 0;
        host().expectModal<TForm_SetupObmen>([&](TForm_SetupObmen& s) {
            s.RG1.ItemIndex(item);
            EXPECT_EQ(s.ED1.Visible(), item == 1);
            s.ED1.Text(name);
            s.Btn_Ok.Click();
            result = s.ModalResult();
            if (result == 0) s.Btn_Cancel.Click();
        });
        Form_SetupObmen->ShowModal();
        return result;
    }
};

TEST_F(ExchangeSettings, TheOtherProgramNeedsAShortNameOfOneTo16Characters) {
    struct Case {
        std::string name;
        bool saved;
    };
    // The third name has exactly 16 characters but more bytes in UTF-8, so the limit has to count
    // characters. The refused names come first, while nothing is stored yet.
    for (const Case& c : {Case{"", false}, Case{std::string(17, 'x'), false}, Case{"Склад учёт 16 зн", true},
                          Case{"1С", true}}) {
        SCOPED_TRACE(c.name);
        host().clearMessageBoxes();
        const std::string before = Form_SetupObmen->PrgName;
        EXPECT_EQ(Choose(1, c.name), c.saved ? ui::mrOk : 0);
        EXPECT_EQ(Messages().size(), c.saved ? 0u : 1u);
        EXPECT_EQ(Form_SetupObmen->PrgName, c.saved ? c.name : before);
        // A refusal leaves the row count as it was, and the second accepted name replaces the
        // first one's row instead of adding another.
        EXPECT_EQ(Rows("PrgAccounting"), c.saved ? "1" : (before.empty() ? "0" : "1"));
        if (c.saved) { EXPECT_EQ(one("SELECT STRING_PARAM FROM MY_PARAM WHERE NAME_PARAM = 'PrgAccounting'"), c.name); }
    }
    // Cancel puts the choice back as it was shown.
    host().expectModal<TForm_SetupObmen>([](TForm_SetupObmen& s) {
        s.RG1.ItemIndex(0);
        s.Btn_Cancel.Click();
    });
    Form_SetupObmen->ShowModal();
    // Item 1 was in force when the window opened, so the cancelled switch to item 0 must not
    // survive in the form.
    EXPECT_EQ(Form_SetupObmen->RG1.ItemIndex(), 1);
    EXPECT_TRUE(Form_SetupObmen->ED1.Visible());

    // Going back to item 0 deletes the stored row and clears the name; unlike the price mode, this
    // setting writes no audit line.
    EXPECT_EQ(Choose(0, ""), ui::mrOk);
    EXPECT_EQ(Rows("PrgAccounting"), "0");
    EXPECT_EQ(Form_SetupObmen->PrgName, "");
    EXPECT_FALSE(Form_SetupObmen->ED1.Visible());
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(ExchangeSettings, ThePriceModeIsOneRowAndAnAuditLine) {
    // Choosing item 1 twice keeps a single row but logs twice; item 0 is stored as the absence of
    // the row.
    for (int item : {1, 1, 0}) {
        host().expectModal<TForm_DLSetup>([&](TForm_DLSetup& d) {
            d.RadioGroup1.ItemIndex(item);
            d.BitBtn1.Click();
        });
        EXPECT_EQ(Form_DLSetup->ShowModal(), ui::mrOk);
        EXPECT_EQ(Rows("DLCenaComp"), item == 1 ? "1" : "0");
    }
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"Настройки|Включен режим экспорта с средневзвешенными ценами",
                                                       "Настройки|Включен режим экспорта с средневзвешенными ценами",
                                                       "Настройки|Включен режим экспорта с ценами меню"}));
}

TEST_F(ExchangeSettings, TheFileNameWindowRefusesAnEmptyNameAndOffersThePriceModeToAdministrators) {
    for (int status : {kStatusAdmin, kStatusChief}) {
        LogInAs(AdminKod(), status, "Администратор");
        host().clearMessageBoxes();
        host().expectModal<TForm_Export>([&](TForm_Export& e) {
            EXPECT_EQ(e.BitBtn4.Enabled(), status == kStatusAdmin);
            // The date is set as a user would, which makes the window propose a new name. The
            // expected text has a fixed leading zero, so 7 + status has to stay below 10.
            e.DateTimePicker1.userSetDateTime(text::encode_date(2024, 3, 7 + status));
            EXPECT_EQ(e.Edit1.Text(), "0" + std::to_string(7 + status) + "-03-24");
            e.Edit1.Text("");
            e.BitBtn1.Click();
            // The empty name keeps the window open, so the second OK, with a name, is what ends
            // ShowModal with mrOk.
            EXPECT_EQ(e.ModalResult(), 0);
            e.Edit1.Text("имя");
            e.BitBtn1.Click();
        });
        EXPECT_EQ(Form_Export->ShowModal(), ui::mrOk);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Нет имени файла !"});
    }
}

}  // namespace
}  // namespace test
