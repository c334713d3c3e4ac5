// Sums in words through the utility window, with the language, gender and
// currency names the settings sheet holds; compared byte for byte (the
// Ukrainian i is the Latin letter). And the label wrapping.

#include "core/Globals.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "tests/support/program_test.h"

namespace {

class SumsInWords : public test::ProgramTest {
protected:
    SumsInWords() : ProgramTest(Start::Sheets) {}
    // The sheet's controls as the settings load sets them.
    void Settings(int language, int rod, const char* rub, const char* kop) {
        // With DataReady false the changes are not stored as the user's. The four values stand in
        // the controls only, and that is where SummaPropis has to take them from.
        DataReady = false;
        Form_Main->RG_Language.ItemIndex(language);
        Form_Main->RadioGroupRod.ItemIndex(rod);
        Form_Main->E_Rub.Text(rub);
        Form_Main->E_Kop.Text(kop);
        DataReady = true;
    }
};

// The gender is 1 for masculine, 2 for feminine and 3 for neuter, and it bears on the units only:
// thousands are feminine in any case, so 1000 gives "Одна тысяча" with gender 1 and 3 alike. Each
// text but that of zero ends in a blank.
struct NumberCase {
    const char* number;
    int gender;
    const char* ru;
    const char* ua;
};

TEST_F(SumsInWords, NumbersInBothLanguages) {
    const std::vector<NumberCase> cases = {
        {"0", 1, "Ноль", "Ноль"},
        {"-5", 1, "Минус пять ", "Минус п'ять "},
        {"1", 2, "Одна ", "Одна "},
        {"2", 2, "Две ", "Двi "},
        {"21", 2, "Двадцать одна ", "Двадцять одна "},
        {"1", 3, "Одно ", "Однэ "},
        {"1000", 1, "Одна тысяча ", "Одна тисяча "},
        {"1000", 3, "Одна тысяча ", "Одна тисяча "},
        {"2000", 1, "Две тысячи ", "Двi тисячi "},
        {"5000", 1, "Пять тысяч ", "П'ять тисяч "},
        {"11000", 1, "Одиннадцать тысяч ", "Одинадцять тисяч "},
        {"21000", 1, "Двадцать одна тысяча ", "Двадцять одна тисяча "},
        {"120000", 1, "Сто двадцать тысяч ", "Сто двадцять тисяч "},
        {"1000000", 1, "Один миллион ", "Один мильйон "},
        {"2000000", 1, "Два миллиона ", "Два мильйона "},
        {"10", 1, "Десять ", "Десять "},
        {"110", 1, "Сто десять ", "Сто десять "},
        {"1000001", 1, "Один миллион один ", "Один мильйон один "},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " gender " + std::to_string(c.gender));
        EXPECT_EQ(TForm_Util::NumberPropisRu(c.number, c.gender), c.ru);
        EXPECT_EQ(TForm_Util::NumberPropisUa(c.number, c.gender), c.ua);
    }
}

TEST_F(SumsInWords, AmountsTakeTheSettingsOfTheSheet) {
    // The group's index starts at 0 and the gender at 1, so rod 1 gives the feminine: 2001.01 ends
    // in "одна" with it and in "один" without. The two blanks before the currency are the number's
    // own ending and the separator; zero has no such ending, hence one blank in "Ноль руб.".
    struct Case {
        int language, rod;
        double amount;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0, 0, 123.45, "Сто двадцать три  руб. 45 коп."},
        {0, 0, 0.5, "Ноль руб. 50 коп."},
        {0, 1, 2001.01, "Две тысячи одна  руб. 1 коп."},
        {0, 0, 2001.01, "Две тысячи один  руб. 1 коп."},
        {1, 0, 123.45, "Сто двадцять три  руб. 45 коп."},
        {1, 0, 0.5, "Ноль руб. 50 коп."},
        {1, 1, 2001.01, "Двi тисячi одна  руб. 1 коп."},
        {0, 0, -5.25, "Минус пять  руб. -25 коп."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Settings(c.language, c.rod, "руб.", "коп.");
        EXPECT_EQ(Form_Util->SummaPropis(c.amount), c.expected);
    }
    // A change on the sheet shows at the next call.
    Settings(1, 1, "гривня", "коп.");
    // The controls are read at each call, so the new language, gender and name show without a
    // reload.
    EXPECT_EQ(Form_Util->SummaPropis(1.0), "Одна  гривня 0 коп.");
}

TEST_F(SumsInWords, LabelsBreakAtTheFirstBlankAfter27Characters) {
    ui::Label& label = Form_Main->L_Parametr;
    // The blank is the 30th character, the first one past 27, and the line break takes its place.
    const std::string first(29, 'a'), rest(10, 'b');
    TForm_Util::WrapLabel(first + " " + rest, label);
    EXPECT_EQ(label.Caption(), first + "\r" + rest);
    // A blank at the 20th character stays.
    const std::string early(19, 'x');
    TForm_Util::WrapLabel(early + " " + std::string(20, 'y'), label);
    EXPECT_EQ(label.Caption(), early + " " + std::string(20, 'y'));
    // Cyrillic letters count as characters, not bytes.
    const std::string cyr = "Значения считаные в первый и второй раз";
    // The blank at the 27th character stays and the one at the 29th becomes the break. Counting
    // bytes, two for each letter in UTF-8, would break the line after "считаные" already.
    TForm_Util::WrapLabel(cyr, label);
    EXPECT_EQ(label.Caption(), "Значения считаные в первый и\rвторой раз");
    // An empty text leaves the label untouched, so the caption of the call before is expected.
    TForm_Util::WrapLabel("", label);
    EXPECT_EQ(label.Caption(), "Значения считаные в первый и\rвторой раз");
}

}  // namespace
