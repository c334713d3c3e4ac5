// The totals export for the accounting programs: the bytes of both files for
// a fixture shift and a pre-order against files built here from the layout
// rules (CP1251, CR LF after every line, the container's seed, sum and key
// stream), the number texts, the shift marked as sent, the refusals, and a
// failed export that leaves the previous file whole.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "accounts/TotalsExport.h"
#include "accounts/Unit_DLSetup.h"
#include "accounts/Unit_Export.h"
#include "accounts/Unit_Itogi.h"
#include "accounts/Unit_SetupObmen.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "orders/OrderData.h"
#include "platform/text/codepage.h"
#include "platform/text/format.h"
#include "tests/accounts/totals/totals_fixture.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The file as the layout describes it: CP1251, every line ended by CR LF.
std::string FileOf(const Lines& lines) {
    std::string out;
    // In CP1251 a Cyrillic letter is one byte, so sizes and byte sums taken from this result are
    // those of the file, not of the source text.
    for (const std::string& l : lines) out += text::to_cp1251(l) + "\r\n";
    return out;
}

// Lets a test put the shared dish rows between a head and a tail of its own.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Read(const fs::path& p) {
    // Binary mode keeps CR LF as two bytes. A file that cannot be opened reads as an empty string,
    // so the comparison fails instead of the read.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The container opened by its own rules: the seed restarts generator 1, each
// key byte undoes one body byte; the sum field must match the plain bytes.
std::string Unsealed(const std::string& file, const std::string& plain) {
    // The header is 25 digits, 15 of seed and 10 of sum, and the body is as long as the plain
    // text. A shorter file is given up below, before its characters are indexed.
    EXPECT_EQ(file.size(), plain.size() + 25);
    if (file.size() < 25) return {};
    for (int i = 0; i < 25; ++i) EXPECT_TRUE(file[i] >= '0' && file[i] <= '9') << i;
    unsigned long long sum = 0;
    // Without the cast, CP1251 letters above 127 would count as negative where char is signed, and
    // the sum would be wrong.
    for (char c : plain) sum += static_cast<unsigned char>(c);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010llu", sum);
    EXPECT_EQ(file.substr(15, 10), digits);
    // Generator 1 keeps its state in the shared Form_Util, so it is restarted from the file's own
    // seed right before the loop. One key byte is drawn for each body byte, in order; a skipped or
    // extra draw would garble the rest.
    Form_Util->InitSeed1(file.substr(0, 15));
    std::string body;
    for (std::size_t i = 25; i < file.size(); ++i)
        body.push_back(static_cast<char>(static_cast<unsigned char>(file[i]) ^ Form_Util->NextKeyByte1()));
    return body;
}

// Gives each test an empty folder of its own, so that counting its entries reveals leftovers of an
// export. Both settings start at item 0, which means the sealed file with menu prices; a test
// wanting the plain file or weighted prices switches them itself.
class TotalsExport : public TotalsTest {
public:
    TotalsExport() {
        std::random_device rd;
        folder = fs::temp_directory_path() / ("vorlanto-export-" + std::to_string(rd()));
        fs::create_directories(folder);
        for (std::int64_t s : {shiftA, shiftB, shiftOpen})
            exec("EXECUTE PROCEDURE UPDATE_ACTIVE_SMENA(" + std::to_string(s) + ")");
        Form_SetupObmen->RG1.ItemIndex(0);
        Form_DLSetup->RadioGroup1.ItemIndex(0);
        Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Smena);
    }
    ~TotalsExport() override {
        Form_SetupObmen->RG1.ItemIndex(0);
        // With the error_code overload a folder that cannot be deleted does not throw, which would
        // end the program from inside a destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Opens the totals window on `shift` and presses the send button; the
    // file-name window is confirmed as proposed unless `name` says otherwise.
    void Send(std::int64_t shift, const std::string& target, const std::string& name = {}) {
        // Answers are prepared from the outside in: the totals window's handler, then the
        // file-name window's and the save dialog's, since Label1's click runs through both before
        // it returns. An empty target queues no save answer.
        host().expectModal<TForm_Itogi>([&](TForm_Itogi& w) {
            ASSERT_TRUE(::orders::ReopenAt(w.QSmenaI, shift));
            // The double click takes the row ReopenAt has moved to as the shift to work on.
            w.GridSmenaDblClick(w.GridSmena);
            host().onModal<TForm_Export>([&](TForm_Export& e) {
                if (!name.empty()) e.Edit1.Text(name);
                e.BitBtn1.Click();
            });
            if (!target.empty()) host().answerSaveFile(target);
            w.Label1.Click();
            w.BtnExit.Click();
        });
        Form_Main->BtnItogiS.Click();
    }
    std::string Status(std::int64_t shift) { return one("SELECT STATUS FROM SMENA WHERE KOD = " + std::to_string(shift)); }
    fs::path folder;
};

// Triples of dish, price and quantity. With menu prices a dish sold at two prices keeps two rows:
// 501 once at 80 and three times at 100. The rows add up to 80 + 300 + 25 + 120 = 525, the sum in
// the log line.
const Lines kMenuPriceRows = {"501", "80", "1", "501", "100", "3", "502", "12,5", "2", "503", "40", "3"};

TEST(TotalsNumbers, QuantitiesInTheGeneralFormatAndAmountsToTheEvenKopeck) {
    // Fifteen significant digits with a decimal comma, so a third of 100 has thirteen threes after
    // the comma. A missing value, NaN and infinity all become an empty text.
    const std::vector<std::pair<std::optional<double>, std::string>> numbers = {
        {150, "150"}, {12.5, "12,5"}, {100.0 / 3, "33,3333333333333"}, {0, "0"}, {std::nullopt, ""},
        // The average price of a dish whose quantities add up to nothing.
        {0.0 / 0.0, ""}, {1.0 / 0.0, ""}};
    for (const auto& [v, s] : numbers) EXPECT_EQ(accounts::totalsexport::Number(v), s);
    // Ties go to the even kopeck: 10.125 drops to 10,12 while 10.375 rises to 10,38. Whole amounts
    // get no decimals, and a missing amount is "0", unlike a missing number.
    const std::vector<std::pair<std::optional<double>, std::string>> amounts = {
        {10.125, "10,12"}, {10.375, "10,38"}, {20, "20"}, {0.005, "0"}, {-3.456, "-3,46"}, {std::nullopt, "0"}};
    for (const auto& [v, s] : amounts) EXPECT_EQ(accounts::totalsexport::Amount(v), s);
}

TEST_F(TotalsExport, TheContainerCarriesTheByteSumInTenDigits) {
    // Twelve bytes of 100 and one of 34 add up to 1234.
    const std::string plain = std::string(12, 'd') + "\"";
    // The seed digits in front are not compared with a fixed value; Unsealed reads them from the
    // sealed text itself.
    const std::string sealed = accounts::totalsexport::Seal(plain);
    EXPECT_EQ(sealed.substr(15, 10), "0000001234");
    EXPECT_EQ(Unsealed(sealed, plain), plain);
}

TEST_F(TotalsExport, TheCostingProgramsFileIsTheSealedTextOfTheShiftAndMarksTheShiftSent) {
    const fs::path target = folder / "10-03-24.kdl";
    Send(shiftA, target.string());
    // The head carries the date in three lines and then the label proposed by the file-name
    // window. The costing program's file ends with three amounts, while the plain format checked
    // in the next test has six.
    const std::string plain = FileOf(Lines{"<<<< ИТОГОВЫЙ ФАЙЛ VORLANTO >>>>", "10", "03", "2024", "10-03-24", "900"} +
                                       kMenuPriceRows +
                                       Lines{"<<<< ОТЛОЖЕННЫЕ ПЛАТЕЖИ И СКИДКИ >>>>", "20", "0", "322",
                                             "<<<< КОНЕЦ ИТОГОВОГО ФАЙЛА VORLANTO >>>>"});
    EXPECT_EQ(Unsealed(Read(target), plain), plain);
    // Sending turns status 12 into 22; the refusal and failure tests look for the unchanged 12.
    EXPECT_EQ(Status(shiftA), "22");
    EXPECT_EQ(Messages().back(), "Запись итогов прошла успешно. Результат записан в файл " + target.string());
    const std::string chief = one("SELECT FIO FROM PERSON WHERE KOD = " + std::to_string(AdminKod()));
    EXPECT_EQ(NewLogLines(), Lines{"Итоги смен|Итоги смены открытой 10.03.2024, закрытой 11.03.2024, Нач.Смены: " +
                                   chief + ", Сумма: 525, Скидка: 20, Касса: 205 записаны в файл для передачи"});
    // Only the target is left in the folder: no plain text beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // Sent again: the file is written anew and the shift stays sent.
    fs::remove(target);
    Send(shiftA, target.string());
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(Status(shiftA), "22");
}

TEST_F(TotalsExport, ThePlainFileWithWeightedPricesForAnotherProgram) {
    Form_SetupObmen->RG1.ItemIndex(1);
    // Set directly on the form, without going through the settings window.
    Form_SetupObmen->PrgName = "Склад";
    Form_DLSetup->RadioGroup1.ItemIndex(1);
    // One portion more of 501 at 100 with a third off: 360 + 66.67 over 5.
    FixtureOrder& o = OrderNo(1);
    // 33 percent off leaves 67 of the 100, so the weighted price of 501 is (360 + 67) / 5 = 85.4,
    // and its two rows merge into one with quantity 5. The shift's stored sums are not
    // recalculated after this insert, so the file still says 525.
    exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO_MEROV, CENA, KOLVO, PERCENT, ENABLE_PERCENT) VALUES (" +
         std::to_string(o.kod) + ", 501, 100, 1, 33, 1)");
    const fs::path target = folder / "plain.kdl";
    // The label typed here does not show up in the expected text: the plain format has no line for
    // it.
    Send(shiftA, target.string(), "любое имя");
    EXPECT_EQ(Read(target), FileOf({"<!!!>", "10", "03", "2024", "900", "501", text::float_to_str(427.0 / 5), "5",
                                      "502", "12,5", "2", "503", "40", "3", "<###>", "0", "322", "525", "20", "22",
                                      "205", "<@@@>"}));
    EXPECT_EQ(Status(shiftA), "22");
}

TEST_F(TotalsExport, RefusalsAndCancelsWriteNothingAndKeepTheStatus) {
    // A closed shift without orders: it passes the check for closed shifts and so reaches the
    // refusal for having no dishes.
    const std::int64_t empty = AddShift(11, "2024-03-09");
    struct Case {
        std::int64_t shift;
        bool cancelName, cancelFile;
        std::string message;
    };
    const std::vector<Case> cases = {
        {shiftOpen, false, false, "Допускается передача итогов только закрытых смен !"},
        {empty, false, false, "В смене нет реализованых блюд, итоги смены передаваться в \"Merovik\" не будут !"},
        {shiftA, true, false, ""},
        {shiftA, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + (c.cancelName ? " name cancelled" : "") + (c.cancelFile ? " file cancelled" : ""));
        host().clearMessageBoxes();
        host().expectModal<TForm_Itogi>([&](TForm_Itogi& w) {
            ASSERT_TRUE(::orders::ReopenAt(w.QSmenaI, c.shift));
            w.GridSmenaDblClick(w.GridSmena);
            // When the name is cancelled no save answer is queued, as the save dialog should not
            // be reached. In the other cancelled case the name is accepted first and the dialog is
            // cancelled.
            if (c.cancelName) host().expectModal<TForm_Export>([](TForm_Export& e) { e.BitBtn2.Click(); });
            if (c.cancelFile) {
                host().expectModal<TForm_Export>([](TForm_Export& e) { e.BitBtn1.Click(); });
                host().answerCancel(ui::DialogKind::SaveFile);
            }
            w.BtnSend.Click();
            w.BtnExit.Click();
        });
        Form_Main->BtnItogiS.Click();
        // The two refusals each give their one message; a cancel by the user stays silent.
        EXPECT_EQ(Messages(), c.message.empty() ? Lines{} : Lines{c.message});
        EXPECT_EQ(Status(shiftA), "12");
        EXPECT_TRUE(fs::is_empty(folder));
    }
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(TotalsExport, AFailedExportLeavesTheEarlierFileWholeAndTheShiftUnsent) {
    const fs::path target = folder / "old.kdl";
    // The temporary stream is destroyed at the end of the statement, so the earlier file is
    // written and closed before the export starts.
    std::ofstream(target, std::ios::binary) << "earlier export";
    // A label the file's code page cannot hold.
    Send(shiftA, target.string(), "итоги 😀");
    // The failure comes from converting the label, and by then the target must not have been
    // emptied. The single folder entry below shows that no partial file is left beside it.
    EXPECT_EQ(Read(target), "earlier export");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(Status(shiftA), "12");
    // Has to be an ASSERT, since back() on an empty list is undefined.
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().rfind("Запись итогов прошла успешно", 0), std::string::npos) << Messages().back();

    host().clearMessageBoxes();
    // Here the text converts, but the target's folder does not exist: again the shift stays
    // unsent, with one message and nothing logged.
    Send(shiftA, (folder / "missing" / "x.kdl").string());
    EXPECT_EQ(Status(shiftA), "12");
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(TotalsExport, APreOrderIsExportedFromThePreOrderSheetWithItsOwnHeadAndTheOpenShiftsAmounts) {
    exec("INSERT INTO ZAKAZ (KOD, KOD_SMENA, KOD_MENU, KOD_PERSON, STATUS, NUMBER_ZAKAZ, INFO_ZAKAZ, DATE_OPEN,"
         " TIME_OPEN) VALUES (GEN_ID(MY_GEN, 1), 2, 0, " + std::to_string(AdminKod()) +
         ", 1, 0, 'Банкет', '2024-03-20', '18:30:00')");
    // Keys come from a rising generator, so the highest one is the order just inserted.
    const std::string kod = one("SELECT MAX(KOD) FROM ZAKAZ");
    exec("INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO_MEROV, CENA, KOLVO, PERCENT, ENABLE_PERCENT) VALUES (" + kod +
         ", 501, 100, 2, 0, 1)");
    Form_Base->QSmenaOpen.Close();
    Form_Base->QSmenaOpen.Open();
    Form_Main->PageControl1.ActivePage(&Form_Main->Sheet_Zakaz);
    Form_Main->Sheet_ZakazShow(Form_Main->Sheet_Zakaz);
    ASSERT_TRUE(Form_Base->QZakaz.Locate("KOD", db::Value(static_cast<long long>(std::stoll(kod)))));
    // Its lines load once the list stands still.
    host().advance(Form_Util->TimerPZ.Interval());
    ASSERT_TRUE(db::HasRow(Form_Base->Q_PZS));

    // Cancelling the dialog first allows a look at the proposed file name. It has 18-30, as a
    // colon is not allowed in Windows file names, while the label inside the file keeps 18:30.
    host().answerCancel(ui::DialogKind::SaveFile);
    Form_Main->BtnExpZak.Click();
    EXPECT_EQ(Form_Itogi->SaveDialog1.FileName(), "PZ 20-03-24 18-30");

    const fs::path sealed = folder / "pz.kdl", plain = folder / "pz-plain.kdl";
    host().answerSaveFile(sealed.string());
    // The image starts the same export as BtnExpZak, which the test presses before and after it.
    Form_Main->Image8.Click();
    const std::string text = FileOf({"<<<< ИТОГОВЫЙ ФАЙЛ VORLANTO >>>>", "20", "03", "2024", "PZ 20-03-24  18:30", "1",
                                       "501", "100", "2", "<<<< ОТЛОЖЕННЫЕ ПЛАТЕЖИ И СКИДКИ >>>>", "0", "0", "0",
                                       "<<<< КОНЕЦ ИТОГОВОГО ФАЙЛА VORLANTO >>>>"});
    EXPECT_EQ(Unsealed(Read(sealed), text), text);

    // Only the program choice changes, so the same pre-order now comes out in the plain format,
    // with six amounts that are zero like the three in the sealed file.
    Form_SetupObmen->RG1.ItemIndex(1);
    host().answerSaveFile(plain.string());
    Form_Main->BtnExpZak.Click();
    EXPECT_EQ(Read(plain), FileOf({"<!!!>", "20", "03", "2024", "PZ 20-03-24  18:30", "1", "501", "100", "2", "<###>",
                                     "0", "0", "0", "0", "0", "0", "<@@@>"}));
    // Nothing in the database changes for a pre-order.
    EXPECT_TRUE(NewLogLines().empty());
    EXPECT_EQ(Status(shiftOpen), "1");
}

}  // namespace
}  // namespace test
