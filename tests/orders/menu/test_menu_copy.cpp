// The copy of a menu list and its direct printout.

#include "printing/Unit_DesignMenu.h"
#include "printing/Unit_PrintParam.h"

#include <memory>

#include "core/Unit_Gauge.h"
#include "core/Unit_Main.h"
#include "core/Unit_Name.h"
#include "orders/MenuRules.h"
#include "platform/print/recording.h"
#include "printing/Template_Services.h"
#include "printing/Unit_VariantsPrint.h"
#include "tests/orders/menu/menu_fixture.h"

namespace {

using test::MenuTest;

TEST(MenuPrice, WholeKopecksWithTwoDigits) {
    struct Case {
        double cena;
        const char* text;
    };
    // The price is rounded to whole kopecks before it is split. In binary 0.29 times 100 comes out
    // slightly under 29, so cutting would give 28, and 99.999 has to carry over to 100 roubles.
    // With no whole roubles that part is left out, and zero is printed as 00 kopecks.
    const Case cases[] = {
        {1.05, "1р. 05к."}, {0.29, "29к."}, {12.50, "12р. 50к."}, {0.0, "00к."}, {99.999, "100р. 00к."},
    };
    for (const Case& c : cases) EXPECT_EQ(orders::menu::PriceText(c.cena, "р.", "к."), c.text) << c.cena;
}

// Copies and prints one prepared list through the menu window, reading the results from the
// tables, from a recording printer or from recording template services. The printer and the
// template services are set globally, so a test that installs one removes it again at the end. The
// dishes cover the cases the printouts must tell apart: an available dish, a stopped one and one
// in a closed group.
class MenuCopy : public MenuTest {
protected:
    // Both groups belong to the same partner, the kitchen, but only the first is open. Among the
    // dishes only the soup of 120.5 is available, and it also carries a limit and a barcode that
    // the copy test looks at.
    MenuCopy() {
        list_ = AddMenuList("Из учёта", 2, "2024-03-01", 77);
        hot_ = AddGroup(list_, "Горячее", 1, "1", 5, "Кухня");
        closed_ = AddGroup(list_, "Закрытая", 2, "0", 5, "Кухня");
        AddDish(list_, hot_, "Борщ", 120.5, "1", 2, "5", "4600");
        AddDish(list_, hot_, "Стейк", 450, "0");
        AddDish(list_, closed_, "Суп", 80, "0");
    }
    std::int64_t list_, hot_, closed_;
};

TEST_F(MenuCopy, CopyMakesAnEditableListOfItsOwnDishes) {
    // The dialog proposes a name made from the source list and today's date. The date is changed
    // here so that the copy's date can only come from the dialog.
    host().expectModal<TForm_Name>([](TForm_Name& d) {
        EXPECT_EQ(d.Edit1.Text(), "Копия Из учёта");
        EXPECT_EQ(d.DateTimePicker1.Date(), text::date_of(text::now()));
        d.DateTimePicker1.Date(text::encode_date(2024, 4, 1));
        d.BitBtn1.Click();
    });
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, hot_);
        m.BtnCopy.Click();
        // The new list becomes the current one after copying.
        EXPECT_EQ(Lists().FieldByName("NAME_MENU").AsString(), "Копия Из учёта");
    });
    const std::string copy = one("SELECT MAX(KOD) FROM SPISOK_MENU");
    // The copy has status 1 and no KOD_MENU, and it takes the chosen date.
    EXPECT_EQ(one("SELECT STATUS || '|' || COALESCE(KOD_MENU, 0) || '|' || DATE_MENU FROM SPISOK_MENU WHERE KOD = " + copy),
              "1|0|2024-04-01");
    // Names and sort order are carried over, but the partner is dropped and the closed group comes
    // out open.
    EXPECT_EQ(rows("SELECT NAME_GROUP, MY_SORT, STATUS, COALESCE(KOD_PARTNER_MEROV_PROGRAM, 0) FROM MENU_GROUP "
                   "WHERE KOD_SPISOK_MENU = " + copy + " ORDER BY MY_SORT"),
              (test::Rows{{"Горячее", "1", "1", "0"}, {"Закрытая", "2", "1", "0"}}));
    // Price, status, limit and section are kept, while the barcode and MY_TIME are emptied. A zero
    // difference means each copied dish has its own key as its code. An absent value is shown as
    // -1.
    EXPECT_EQ(rows("SELECT s.NAME, s.STATUS, s.CENA, COALESCE(CAST(s.LIMIT AS INTEGER), -1), s.SECTION, "
                   "COALESCE(s.S_KOD, ''), COALESCE(s.MY_TIME, -1), s.KOD_BLUDO_MEROV_PROGRAM - s.KOD, g.NAME_GROUP "
                   "FROM MENU_STR s JOIN MENU_GROUP g ON g.KOD = s.KOD_MENU_GROUP WHERE s.KOD_MENU = " + copy +
                   " ORDER BY s.NAME"),
              (test::Rows{{"Борщ", "1", "120.5", "5", "2", "", "-1", "0", "Горячее"},
                          {"Стейк", "0", "450", "-1", "1", "", "-1", "0", "Горячее"},
                          {"Суп", "0", "80", "-1", "1", "", "-1", "0", "Закрытая"}}));
    // The date in the audit line is that of the source list, not the one chosen for the copy.
    EXPECT_EQ(NewLogLines(), std::vector<std::string>{
                                 "Меню|Сделана копия меню < Из учёта > от 01.03.2024 с именем < Копия Из учёта >"});
}

TEST_F(MenuCopy, CancelledCopyWritesNothing) {
    host().expectModal<TForm_Name>([](TForm_Name& d) { d.BitBtn2.Click(); });
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, hot_);
        m.BtnCopy.Click();
    });
    // The only list left is the source, so cancelling the dialog stops the copy before anything is
    // written.
    EXPECT_EQ(one("SELECT COUNT(*) FROM SPISOK_MENU"), "1");
    EXPECT_TRUE(NewLogLines().empty());
}

TEST_F(MenuCopy, DirectPrintShowsOpenGroupsAndDishesUnderTheirPartners) {
    auto owned = std::make_unique<print::RecordingPrinter>();
    // The printer is handed over below, so this reference is kept to read the record afterwards.
    // It may be used only until the printer is replaced at the end of the test.
    print::RecordingPrinter& rec = *owned;
    print::set_printer(std::move(owned));
    // Index 1 selects the direct printout. The form outlives the test, so the choice is set back
    // to 0 at the end.
    Form_VariantsPrint->RadioGroup1.ItemIndex(1);
    Form_PrintParam->LineExist.Checked(false);
    Form_DesignMenu->M_Z.Lines().Text("Кафе\r\nМеню");
    Form_DesignMenu->E_T.Text("Блюдо   Выход   Цена");
    Form_DesignMenu->M_E.Lines().Text("Приятного аппетита");
    Form_Main->E_Rub.Text("р.");
    Form_Main->E_Kop.Text("к.");
    // This group has a partner of the same name, so the text is expected twice in the output: as
    // the partner heading and as the group heading.
    const std::int64_t other = AddGroup(list_, "Бар", 3, "1", 9, "Бар");
    AddDish(list_, other, "Чай", 0.29);
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, hot_);
        m.BtnPrint.Click();
        // Printing walks through the groups and leaves the dataset on the last one.
        EXPECT_EQ(Groups().FieldByName("KOD").AsInt64(), other);
    });
    // The closed group and the stopped dish are missing. For each dish the yield and the price are
    // drawn before the name.
    EXPECT_EQ(rec.texts(), (std::vector<std::string>{"Кафе", "Меню", "Блюдо", "Выход", "Цена", "Кухня", "Горячее",
                                                     "200", "120р. 50к.", "Борщ", "Бар", "Бар", "200", "29к.", "Чай",
                                                     "Приятного аппетита"}));
    // Each heading of the caption starts where its column's values start.
    auto x = [&](const std::string& t) {
        // The first match wins, which is enough here because only the horizontal position is
        // compared.
        for (const print::Op& op : rec.ops())
            if (op.kind == print::Op::Kind::TextOut && op.text == t) return op.x1;
        ADD_FAILURE() << "no text " << t;
        return -1;
    };
    EXPECT_EQ(x("Блюдо"), x("Борщ"));
    EXPECT_EQ(x("Выход"), x("200"));
    EXPECT_EQ(x("Цена"), x("120р. 50к."));
    print::set_printer(nullptr);
    Form_VariantsPrint->RadioGroup1.ItemIndex(0);
}

TEST_F(MenuCopy, LongDishNamesWrapUnderTheirYieldAndPrice) {
    auto owned = std::make_unique<print::RecordingPrinter>();
    print::RecordingPrinter& rec = *owned;
    print::set_printer(std::move(owned));
    Form_PrintParam->LineExist.Checked(true);
    // The name has no spaces, so it can be wrapped only by cutting inside the word.
    const std::string longName(90, 'W');
    exec("DELETE FROM MENU_STR");
    exec("DELETE FROM MENU_GROUP WHERE KOD <> " + std::to_string(hot_));
    AddDish(list_, hot_, longName, 10);
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, hot_);
        // The direct printout is called by itself, without going through the choice of print
        // variant.
        m.PrintMenuDirect();
    });
    std::vector<const print::Op*> pieces;
    for (const print::Op& op : rec.ops())
        if (op.kind == print::Op::Kind::TextOut && op.text.find('W') == 0) pieces.push_back(&op);
    // With a single piece the line-by-line check below would compare nothing, so the test stops
    // here if the name did not wrap.
    ASSERT_GT(pieces.size(), 1u);
    std::string joined;
    for (const print::Op* p : pieces) joined += p->text;
    // Joined again, the pieces must give the whole name, with no letter lost or repeated at a
    // break.
    EXPECT_EQ(joined, longName);
    // Every piece on its own line, below the previous one.
    for (std::size_t i = 1; i < pieces.size(); ++i) EXPECT_GT(pieces[i]->y1, pieces[i - 1]->y1);
    print::set_printer(nullptr);
}

// Records what the template printout asks of the template services.
class RecordingTemplates : public printing::template_services::Services {
public:
    // The log is held by reference and must outlive this object, so the test keeps it and removes
    // the services before reading it.
    explicit RecordingTemplates(std::vector<std::string>& log) : log_(log) {}
    int OpenTemplate(std::unique_ptr<printing::template_services::Document>& doc, db::Query& form) override {
        doc = std::make_unique<printing::template_services::Document>();
        log_.push_back("open " + form.FieldByName("KOD").AsString());
        // The returned number is the row where the menu body starts, as the first partner line of
        // the expected log shows.
        return 5;
    }
    void PutTemplateVar(printing::template_services::Document*, const R_Field& f, db::Query&, db::Query&, int& row,
                        int advance) override {
        // The row is logged before it moves on, so variables put without an advance share a
        // number. The date is logged without its value, which changes from day to day.
        log_.push_back(std::to_string(row) + " " + f.Name + (f.Name == "date" ? "" : "=" + f.StrValue));
        if (advance != 0) ++row;
    }
    void MoveTemplateTail(printing::template_services::Document*, const std::string& tail, int row) override {
        log_.push_back("tail " + tail + " " + std::to_string(row));
    }
    void FinishTemplate(printing::template_services::Document*, db::Query&, bool show, int row) override {
        log_.push_back("finish " + std::to_string(show) + " " + std::to_string(row));
    }

private:
    std::vector<std::string>& log_;
};

TEST_F(MenuCopy, TemplatePrintFillsTheMenuVariables) {
    exec("INSERT INTO PRINT_FORMS (KOD, KOD_SPISKA, DEFAUL, TAIL_YX) VALUES (9001, 1, 1, 'A20')");
    // The closed group gets a partner of its own, so the log can show that the heading is printed
    // even though the group is not.
    exec("UPDATE MENU_GROUP SET KOD_PARTNER_MEROV_PROGRAM = 4, NAME_PARTNER_MEROV_PROGRAM = 'Склад' WHERE KOD = " +
         std::to_string(closed_));
    std::vector<std::string> log;
    printing::template_services::set_services(std::make_unique<RecordingTemplates>(log));
    Form_Main->E_Rub.Text("р.");
    Form_Main->E_Kop.Text("к.");
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, hot_);
        m.BtnPrint.Click();
    });
    printing::template_services::set_services(nullptr);
    // The closed group's partner heading comes first; the group itself is not printed.
    EXPECT_EQ(log, (std::vector<std::string>{"open 9001", "1 date", "5 partner=Склад", "6 partner=Кухня",
                                             "7 namegr=Горячее", "8 name=Борщ", "8 vihod=200", "8 cena=120р. 50к.",
                                             "tail A20 9", "finish 1 9"}));
    EXPECT_FALSE(Form_Gauge->Showing());
}

TEST_F(MenuCopy, APrinterThatFailsLeavesNoProgressWindow) {
    print::RecordingPrinter::Options o;
    // The recording printer fails when the document is begun, which is after the print has been
    // called but before any text is drawn.
    o.fail_begin = true;
    print::set_printer(std::make_unique<print::RecordingPrinter>(o));
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, hot_);
        // The error must reach the caller, and the progress window must still be hidden on the way
        // out.
        EXPECT_ANY_THROW(m.PrintMenuDirect());
    });
    print::set_printer(nullptr);
    EXPECT_FALSE(Form_Gauge->Showing());
}

TEST_F(MenuCopy, TemplatePrintWithoutTemplateServicesSaysSo) {
    InMenu([&](TForm_Menu& m) {
        Select(m, list_, hot_);
        // No services are installed here, so the button's template printout has to end in an error
        // that the caller can catch, again with the progress window closed.
        EXPECT_THROW(m.BtnPrint.Click(), std::runtime_error);
    });
    EXPECT_FALSE(Form_Gauge->Showing());
}

}  // namespace
