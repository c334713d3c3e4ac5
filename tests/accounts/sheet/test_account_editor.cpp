// The account editor: its checks in order with their messages, what a save
// writes and logs, the card code stored scrambled and found by equality,
// the markup switch, and the pick list of information lines.

#include <string>
#include <vector>

#include "accounts/Unit_FindLS.h"
#include "accounts/Unit_LS.h"
#include "accounts/Unit_TableInfoLS.h"
#include "core/Unit_String.h"
#include "core/Unit_Util.h"
#include "platform/text/format.h"
#include "tests/accounts/sheet/accounts_fixture.h"

namespace {

using test::Rows;

// Key code of End, sent with pressKey after a search text has been set directly.
constexpr int kEnd = 35;

class AccountEditor : public test::AccountsTest {
protected:
    // Opens the editor from the sheet's "Новый" (or "Изменить"), lets `fill`
    // act as the user, saves and cancels when the save was refused.
    int Save(bool edit, const std::function<void(TForm_LS&)>& fill) {
        // The handler is registered before the button is clicked, because the click opens the
        // editor and the handler plays the user while it is open. By the time the click returns,
        // the editor is closed and its result can be read.
        host().expectModal<TForm_LS>([&](TForm_LS& f) {
            fill(f);
            host().click(f.Btn_Save);
            // Focus is read before Btn_Exit is clicked, while the editor still stands where the
            // refused save left it.
            focusAfterSave_ = f.ActiveControl();
            // A save that is refused leaves ModalResult at mrNone and the editor open, so it is
            // closed here. Save() therefore returns mrOk for a stored account and mrCancel for a
            // refused one.
            if (f.ModalResult() == ui::mrNone) host().click(f.Btn_Exit);
        });
        TForm_Main& m = *Form_Main;
        (edit ? m.Btn_EditLS : m.Btn_NewLS).Click();
        return Form_LS->ModalResult();
    }
    ui::Control* focusAfterSave_ = nullptr;
    std::string Count() { return one("SELECT COUNT(*) FROM LS"); }
    // Looks a card up by plain equality on the stored bytes and returns 0 when no account has it.
    // It borrows the shared query QRead3, so it closes the query if it was left open and closes it
    // again after reading.
    std::int64_t FindByCode(const std::string& scrambled) {
        db::Query& q = Form_Base->QRead3;
        if (q.Active()) q.Close();
        q.SQL = {"SELECT KOD FROM LS WHERE SCANCODE = :SC"};
        q.ParamByName("SC").AsBytes(scrambled);
        q.Open();
        const std::int64_t kod = q.IsEmpty() ? 0 : q.FieldByName("KOD").AsInt64();
        q.Close();
        return kod;
    }
};

TEST_F(AccountEditor, ChecksRunInOrderAndWriteNothingWhenOneFails) {
    struct Case {
        const char* name;
        std::string fio, percent, nac, summa;
        const char* message;  // nullptr: saved
        // A pointer to member lets the table name the expected control without the form; it is
        // applied to Form_LS when the focus is compared.
        ui::Edit TForm_LS::*focus;
    };
    const char* const percentDigits =
        "В поле \"Процент постоянной скидки\" должно находиться целое число от 0 до 100 !";
    const char* const percentMax = "В поле \"Процент постоянной скидки\" должно находиться целое число не более 100 !";
    const char* const nacDigits = "В поле \"Процент наценки\" должн находится ноль или целое число !";
    const char* const nacMax = "В поле \"Процент наценки\" должно находиться целое число не более 5000 !";
    const char* const summa = "В поле \"Накопленая сумма\" должно находиться положительное число !";
    // Every row but the last has one bad field, with valid values in the others, so the message
    // and the focus belong to that check. The later rows also carry the upper limits as good
    // values: percent 100 must pass for the markup checks to be reached, and markup 5000 for the
    // sum checks. The last row has all four fields wrong and expects the name's message.
    const std::vector<Case> cases = {
        {"no name", "", "0", "0", "0", "Нет имени лицевого счёта !", &TForm_LS::E_Name},
        {"empty percent", "А", "", "0", "0", percentDigits, &TForm_LS::E_Percent},
        {"negative percent", "А", "-5", "0", "0", percentDigits, &TForm_LS::E_Percent},
        {"percent sign", "А", "5%", "0", "0", percentDigits, &TForm_LS::E_Percent},
        {"101 per cent", "А", "101", "0", "0", percentMax, &TForm_LS::E_Percent},
        {"empty markup", "А", "100", "", "0", nacDigits, &TForm_LS::E_Nac},
        {"markup 5001", "А", "100", "5001", "0", nacMax, &TForm_LS::E_Nac},
        {"slash for a separator", "А", "100", "5000", "12/50", summa, &TForm_LS::E_Summa},
        {"negative sum", "А", "100", "5000", "-1", summa, &TForm_LS::E_Summa},
        {"the name is checked first", "", "101", "5001", "x", "Нет имени лицевого счёта !", &TForm_LS::E_Name},
    };
    // Fixes the decimal separator before the saves, since the sums below are typed with a comma
    // and the result must not depend on the machine's settings.
    text::locale().decimal_separator = ',';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up from one save to the next, so they are cleared for the comparison with
        // exactly one expected text.
        host().clearMessageBoxes();
        const int result = Save(false, [&](TForm_LS& f) {
            f.E_Name.Text(c.fio);
            f.E_Percent.Text(c.percent);
            f.E_Nac.Text(c.nac);
            f.E_Summa.Text(c.summa);
        });
        EXPECT_EQ(result, ui::mrCancel);
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        // The refused save must also put the user into the field that has to be corrected.
        EXPECT_EQ(focusAfterSave_, &(Form_LS->*c.focus));
        EXPECT_EQ(Count(), "0");
    }
    // Texts that pass the character checks but are no number stop the save
    // with the conversion error.
    for (const auto& [percent, summa] : std::vector<std::pair<std::string, std::string>>{
             {"99999999999", "0"}, {"0", ""}, {"0", "1,2,3"}}) {
        // The first text consists of digits but is far beyond a 32-bit integer, whose maximum is
        // 2147483647. The empty sum and the one with two separators hold no forbidden character,
        // yet cannot be read as one number.
        SCOPED_TRACE(percent + "/" + summa);
        host().clearMessageBoxes();
        EXPECT_EQ(Save(false, [&](TForm_LS& f) {
                      f.E_Name.Text("А");
                      f.E_Percent.Text(percent);
                      f.E_Nac.Text("0");
                      f.E_Summa.Text(summa);
                  }),
                  ui::mrCancel);
        // Just the number of messages is checked here, not the wording of the conversion error.
        EXPECT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Count(), "0");
    }
    host().clearMessageBoxes();
    // The limits themselves, and a sum with the workstation's comma.
    EXPECT_EQ(Save(false, [](TForm_LS& f) {
                  f.E_Name.Text("Предел");
                  f.E_Percent.Text("100");
                  f.E_Nac.Text("5000");
                  f.E_Summa.Text("12,50");
              }),
              ui::mrOk);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    // The typed 12,50 comes back as 12.5: the comma belongs to the editor's text, while the column
    // holds a number.
    EXPECT_EQ(rows("SELECT PERCENT, PERCENT_NAC, SUMMA FROM LS"), (Rows{{"100", "5000", "12.5"}}));
    // A point is taken as the decimal separator too.
    EXPECT_EQ(Save(false, [](TForm_LS& f) {
                  f.E_Name.Text("Точка");
                  f.E_Percent.Text("0");
                  f.E_Nac.Text("0");
                  f.E_Summa.Text("320.75");
              }),
              ui::mrOk);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(one("SELECT SUMMA FROM LS WHERE FIO = 'Точка'"), "320.75");
}

TEST_F(AccountEditor, ANewAccountTakesTheDefaultsAndIsLogged) {
    // The sheet is shown first because the test later checks where its list stands after the save.
    ShowSheet();
    EXPECT_EQ(Save(false, [](TForm_LS& f) {
                  EXPECT_TRUE(f.IsNew);
                  EXPECT_EQ(f.Panel_Kod.Caption(), "Нет сканированого кода");
                  // A user cannot type into the sum; the tests that fill it set the text from
                  // code, which a read-only field does not prevent.
                  EXPECT_TRUE(f.E_Summa.ReadOnly());
                  f.E_Name.Text("Иванов");
              }),
              ui::mrOk);
    const std::string today = text::format_datetime("dd.mm.yyyy", text::today());
    // COALESCE makes a NULL card code and an empty one read the same, so this check accepts either
    // for an account without a card.
    EXPECT_EQ(rows("SELECT FIO, SUMMA, PERCENT, TIP, TIP_SKIDKI, USE_NAC, PERCENT_NAC, DATE_REG, "
                   "COALESCE(SCANCODE, '') FROM LS"),
              (Rows{{"Иванов", "0", "0", "1", "1", "N", "0", today, ""}}));
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{
                                 "Лицевые счета|Создан новый лицевой счёт < Иванов > Паспорт: , Накопления: 0, % "
                                 "скидки: 0, Тип Л/Сч: Стандартный, Тип скидки: Постоянная нет вменённой наценки "});
    // The list stands on the new account, whose key is the shared record's.
    EXPECT_EQ(Form_Base->QLS.FieldByName("KOD").AsInt64(), SharedRecord.KOD);
    EXPECT_EQ(one("SELECT KOD FROM LS"), std::to_string(SharedRecord.KOD));
}

TEST_F(AccountEditor, ACardCodeIsStoredScrambledAndFoundByEquality) {
    // A second account without a card, so that finding the right one by its code is a real choice
    // between rows.
    AddAccount("Без карты");
    ShowSheet();
    // The scrambling has to give the same result for the same number, otherwise equality could not
    // find a stored card. The scan by hand further down relies on this too: it enters the plain
    // 7712345 and must reach the account saved with this value.
    const std::string card = Form_Util->EncodeFixed("7712345");
    ASSERT_NE(card, "7712345");
    EXPECT_EQ(Save(false, [&](TForm_LS& f) {
                  f.E_Name.Text("С картой");
                  f.AcceptCard(card);
                  EXPECT_EQ(f.Panel_Kod.Caption(), "Есть сканированый код");
                  f.RadioGroup1.ItemIndex(1);
                  f.E_Nac.Text("15");
              }),
              ui::mrOk);
    const std::int64_t kod = SharedRecord.KOD;
    EXPECT_EQ(FindByCode(card), kod);
    // A number that differs in its last digit must not match.
    EXPECT_EQ(FindByCode(Form_Util->EncodeFixed("7712346")), 0);
    EXPECT_EQ(NewLogLines().back(),
              "Лицевые счета|Создан новый лицевой счёт < С картой > Паспорт: , Накопления: 0 Есть сканированый код, % "
              "скидки: 0, Тип Л/Сч: Стандартный, Тип скидки: Постоянная вменённfz наценка 15 ");

    // The search window finds it by the card and moves the sheet's list there.
    TForm_FindLS& find = *Form_FindLS;
    // Moves the list back to its first row, so that its later position on the new account is the
    // work of the search.
    Form_Base->QLS.First();
    host().expectModal<TForm_FindLS>([&](TForm_FindLS& f) {
        f.ScanCode = Form_Util->EncodeFixed("0000");
        f.FindByScanCode();
        EXPECT_EQ(f.ModalResult(), ui::mrNone);  // no such card: the window stays
        f.ScanCode = card;
        f.FindByScanCode();
    });
    Form_Main->Btn_FindLS.Click();
    // A card that is found closes the window with mrCancel, not mrOk. The result alone does not
    // tell success from leaving the window, so the position of the sheet's list is checked as
    // well.
    EXPECT_EQ(find.ModalResult(), ui::mrCancel);
    EXPECT_FALSE(find.QLS.Active());
    EXPECT_EQ(Form_Base->QLS.FieldByName("KOD").AsInt64(), kod);
    // The same through the scan router, with the code fed in by hand.
    Form_Base->QLS.First();
    host().expectModal<TForm_FindLS>([&](TForm_FindLS& f) {
        // Here the plain number is entered, unlike ScanCode above, which was given the scrambled
        // form.
        f.Edit2.Text("7712345");
        f.Button1.Click();
    });
    Form_Main->Btn_FindLS.Click();
    EXPECT_EQ(find.ModalResult(), ui::mrCancel);
    EXPECT_EQ(Form_Base->QLS.FieldByName("KOD").AsInt64(), kod);

    // Removing the code stores an empty one, and the log says no card.
    EXPECT_EQ(Save(true, [this](TForm_LS& f) {
                  EXPECT_FALSE(f.IsNew);
                  EXPECT_EQ(f.Panel_Kod.Caption(), "Есть сканированый код");
                  EXPECT_EQ(f.RadioGroup1.ItemIndex(), 1);
                  host().click(f.BtnClearCod);
              }),
              ui::mrOk);
    EXPECT_EQ(FindByCode(card), 0);
    // COALESCE turns a NULL into the visible text 'null', so a NULL in the column would fail this
    // check.
    EXPECT_EQ(one("SELECT COALESCE(SCANCODE, 'null') FROM LS WHERE KOD = " + std::to_string(kod)), "");
    EXPECT_EQ(NewLogLines().back().find("сканированый"), std::string::npos);
}

TEST_F(AccountEditor, AnUpdateKeepsTheSumTheDatabaseComputedMeanwhile) {
    const std::int64_t kod = AddAccount("Петров");
    ShowSheet();
    Locate(kod);
    EXPECT_EQ(Save(true, [this, kod](TForm_LS& f) {
                  // This is the 150.5 that AddAccount stored, written with the comma of the
                  // editor.
                  EXPECT_EQ(f.E_Summa.Text(), "150,5");
                  // An order closed on the account at another workstation.
                  exec("UPDATE LS SET SUMMA = 900 WHERE KOD = " + std::to_string(kod));
                  f.E_Name.Text("Петров П.");
                  f.E_Percent.Text("7");
              }),
              ui::mrOk);
    // The sum stays at the 900 written while the editor was open, although the editor still held
    // 150,5. The name and percent are the edited ones, and the discount type, date and note are
    // those AddAccount stored.
    EXPECT_EQ(rows("SELECT FIO, SUMMA, PERCENT, TIP_SKIDKI, DATE_REG, DOP FROM LS"),
              (Rows{{"Петров П.", "900", "7", "2", "01.03.2024", "заметка"}}));
    EXPECT_EQ(SharedRecord.KOD, kod);
    // The log line takes the sum from the editor, so it says 150,5 while the table holds 900.
    EXPECT_EQ(NewLogLines().back(),
              "Лицевые счета|Записаны изменения в лицевой счёт < Петров П. > Паспорт: , Накопления: 150,5, % скидки: "
              "7, Тип Л/Сч: Стандартный, Тип скидки: Накопительная нет вменённой наценки ");
}

// The switch is kept as the presence of a 'use_nac' row in MY_PARAM, which the fixture removes
// before the test. Every save here is refused through an empty name, so any change of that row
// comes from the switch and not from saving the account.
TEST_F(AccountEditor, TheMarkupSwitchWritesItsFlagAtOnce) {
    const std::int64_t kod = AddAccount("Петров");
    ShowSheet();
    Locate(kod);
    EXPECT_EQ(Save(true, [this](TForm_LS& f) {
                  host().click(f.RadioGroup1);
                  f.RadioGroup1.ItemIndex(1);
                  f.E_Name.Text("");  // refused: the editor is cancelled
              }),
              ui::mrCancel);
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'use_nac'"), "1");
    // The name and the flag are joined into one value: the cancelled edit changed neither, even
    // though the parameter row is already written.
    EXPECT_EQ(one("SELECT FIO || USE_NAC FROM LS"), "ПетровN");
    // Opening the editor again is not a click of the switch.
    Save(true, [](TForm_LS& f) { f.E_Name.Text(""); });
    // Still one row: merely opening the editor neither adds a second nor removes the first.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'use_nac'"), "1");
    Save(true, [](TForm_LS& f) {
        // Going to 1 first makes the return to 0 a change of value, whatever the editor opened
        // with.
        f.RadioGroup1.ItemIndex(1);
        f.RadioGroup1.ItemIndex(0);
        f.E_Name.Text("");
    });
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'use_nac'"), "0");
}

TEST_F(AccountEditor, ThePickListSearchesAddsAndDeletes) {
    for (const char* line : {"ООО Ромашка", "ооо Лютик", "ЗАО Василёк", "Паспорт 1234"})
        exec(std::string("INSERT INTO MY_PARAM (NAME_PARAM, STRING_PARAM) VALUES ('TableInfoLS', '") + line + "')");
    TForm_TableInfoLS& p = *Form_TableInfoLS;
    // Reads the rows by index instead of stepping with Next, so the checks do not walk the list
    // away from its current record.
    const auto shown = [&p] {
        std::vector<std::string> out;
        for (int r = 0; r < p.Q1.RecordCount(); ++r) out.push_back(p.Q1.FieldByName("STRING_PARAM").AsStringAt(r));
        return out;
    };
    // This handler runs when Btn_Table is clicked below, so its checks see the list as that click
    // opened it.
    host().expectModal<TForm_TableInfoLS>([&](TForm_TableInfoLS& f) {
        EXPECT_EQ(shown().size(), 4u);
        EXPECT_FALSE(f.E_Context.Enabled());
        f.CB_Context.Checked(true);
        EXPECT_TRUE(f.E_Context.Enabled());
        EXPECT_EQ(f.E_Context.Color(), ui::clWindow);
        // Cyrillic letters come with the keys of their layout; End stands for them.
        f.E_Context.Text("о");
        host().pressKey(f.E_Context, kEnd);
        host().advance(300);
        f.E_Context.Text("ооо");
        host().pressKey(f.E_Context, kEnd);
        // The search starts 400 ms after the last key. At 399 ms the list is still whole; one more
        // millisecond leaves the two lines that contain the text, in capitals or not.
        host().advance(399);
        EXPECT_EQ(shown().size(), 4u);
        host().advance(1);
        EXPECT_EQ(shown(), (std::vector<std::string>{"ООО Ромашка", "ооо Лютик"}));
        // Text that would be SQL or a pattern is only text.
        f.E_Context.Text("' OR ''='");
        host().pressKey(f.E_Context, kEnd);
        host().advance(400);
        EXPECT_EQ(shown(), std::vector<std::string>{});
        f.E_Context.Text("%");
        host().pressKey(f.E_Context, kEnd);
        host().advance(400);
        // As a LIKE wildcard, % would have matched all four lines; none contains the character
        // itself.
        EXPECT_EQ(shown(), std::vector<std::string>{});
        // The last search left the list empty, so turning the filter off has to bring the lines
        // back before one can be located and chosen.
        f.CB_Context.Checked(false);
        f.Q1.Locate("STRING_PARAM", db::Value(std::string("ЗАО Василёк")));
        host().click(f.BitBtn1);
    });
    Form_LS->E_Pasport.Text("");
    Form_LS->Btn_Table.Click();
    EXPECT_EQ(Form_LS->E_Pasport.Text(), "ЗАО Василёк");
    EXPECT_FALSE(p.Q1.Active());

    // Adding: exactly 100 characters go in; deleting asks first.
    std::string hundred;
    // The letter takes two bytes in UTF-8, so this is 100 characters in 200 bytes and the limit
    // must count characters.
    for (int i = 0; i < 100; ++i) hundred += "ж";
    host().expectModal<TForm_TableInfoLS>([&](TForm_TableInfoLS& f) {
        // A handler inside a handler: the input window opens from BtnAdd while the pick list is
        // still open, so it is registered just before that click.
        host().expectModal<TForm_String>([&](TForm_String& s) {
            EXPECT_EQ(s.Caption(), "Введите информацию длинной не более 100 смиволов");
            s.Edit1.Text(hundred);
            host().click(s.BitBtn1);
        });
        host().click(f.BtnAdd);
        EXPECT_EQ(shown().size(), 5u);
        f.Q1.Locate("STRING_PARAM", db::Value(std::string("Паспорт 1234")));
        // The answer is set before the click, because the question appears while the click is
        // being handled.
        host().answerMessageBox(ui::IDOK, "Вы действительно хотите удалить эту строку?");
        host().click(f.BtnDel);
        EXPECT_EQ(shown().size(), 4u);
        // Leaves by the other button: the line chosen the first time must stay in the editor's
        // field.
        host().click(f.BitBtn2);
    });
    Form_LS->Btn_Table.Click();
    EXPECT_EQ(Form_LS->E_Pasport.Text(), "ЗАО Василёк");
    // Comparing with the full text proves that nothing was cut: a shortened line would not be
    // counted.
    EXPECT_EQ(one("SELECT COUNT(*) FROM MY_PARAM WHERE NAME_PARAM = 'TableInfoLS' AND STRING_PARAM = '" + hundred +
                  "'"),
              "1");
    // The whole list of new lines is compared, so choosing a line earlier in the test must not
    // have been logged.
    EXPECT_EQ(NewLogLines(),
              (std::vector<std::string>{
                  "Настройки|Добавлена строка << " + hundred + " >> в таблицу информации для лицевых счетов",
                  "Настройки|Удалена строка << Паспорт 1234 >> из таблицы информации для лицевых счетов"}));
}

}  // namespace
