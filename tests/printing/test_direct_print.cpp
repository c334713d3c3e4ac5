// The page geometry of direct printing on a recording printer (A4 at 600
// dpi, a text round(size * 600 / 72) dots high, each character half as
// wide): where one line's text and rule land, the font size a character
// height gives, the page break and the menu's caption on each new page;
// and a directly printed bill's columns and a dish name that wraps.

// The design windows first: <cmath> names e M_E.
#include "printing/Unit_DesignMenu.h"
#include "printing/Unit_DesignZak.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Unit_Base.h"
#include "orders/Unit_Menu.h"
#include "platform/print/recording.h"
#include "printing/Bill_Printer.h"
#include "printing/Unit_PrintParam.h"
#include "tests/orders/window/window_fixture.h"

#undef M_E

namespace {

using print::Op;

class DirectPrint : public test::OrderWindowTest {
protected:
    print::RecordingPrinter* rec = nullptr;

    DirectPrint() {
        auto p = std::make_unique<print::RecordingPrinter>();
        rec = p.get();
        print::set_printer(std::move(p));
    }
    ~DirectPrint() override {
        if (Form_Menu->Showing()) Form_Menu->Hide();
        print::set_printer(nullptr);
    }
    std::vector<Op> Ops(Op::Kind kind) const {
        std::vector<Op> out;
        for (const Op& op : rec->ops())
            if (op.kind == kind) out.push_back(op);
        return out;
    }
};

// One line printed on a page of each geometry, every number worked out by
// hand from the page rules (A4 scaled, margins and pitch in millimetres).
TEST_F(DirectPrint, OneLineLandsWhereThePageGeometrySays) {
    struct Page {
        int left, top, widthScale, heightScale, pitch;
    };
    const Page standard{10, 10, 100, 100, 6};
    struct Case {
        const char* what;
        Page page;
        int x, line, height;
        bool underline, menu;
        int textX, textY, size, lineAfter;
        bool newPage;
        std::vector<int> rule;  // x1, y1, x2 of a rule, if any
    };
    const std::vector<Case> cases = {
        {"first line", standard, 0, 1, 6, false, false, 236, 378, 17, 1, false, {}},
        {"quantity column, line 3", standard, 122, 3, 6, false, false, 3118, 661, 17, 3, false, {}},
        {"ruled", standard, 0, 2, 6, true, false, 236, 519, 17, 2, false, {236, 661, 4724}},
        {"last line of the page", standard, 0, 45, 6, false, false, 236, 6614, 17, 45, false, {}},
        {"one line further: a new page", standard, 0, 46, 6, false, false, 236, 378, 17, 1, true, {}},
        {"size 40 at the most", standard, 0, 1, 50, false, false, 236, 378, 40, 1, false, {}},
        {"other margins, scales and pitch", {20, 5, 50, 200, 10}, 10, 2, 6, false, false, 354, 1181, 34, 2, false, {}},
    };
    TForm_PrintParam& pp = *Form_PrintParam;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pp.OWidth.Position(c.page.left);
        pp.OHeight.Position(c.page.top);
        pp.MWidth.Position(c.page.widthScale);
        pp.MHeight.Position(c.page.heightScale);
        pp.HStr.Position(c.page.pitch);
        rec->clear();
        rec->begin_doc();
        int line = c.line;
        pp.PrintLine(c.x, line, c.height, "Текст", c.underline);
        rec->end_doc();
        EXPECT_EQ(line, c.lineAfter);
        EXPECT_EQ(Ops(Op::Kind::NewPage).size(), c.newPage ? 1u : 0u);
        const std::vector<Op> texts = Ops(Op::Kind::TextOut);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].x1, c.textX);
        EXPECT_EQ(texts[0].y1, c.textY);
        EXPECT_EQ(texts[0].font.size, c.size);
        const std::vector<Op> rules = Ops(Op::Kind::Line);
        if (c.rule.empty()) {
            EXPECT_TRUE(rules.empty());
            continue;
        }
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ((std::vector<int>{rules[0].x1, rules[0].y1, rules[0].x2}), c.rule);
        EXPECT_EQ(rules[0].y2, rules[0].y1);
        EXPECT_EQ(rules[0].pen.width, 2);
    }
}

// While the menu shows, every new page begins with its table caption, ruled.
TEST_F(DirectPrint, APrintedMenuRepeatsItsCaptionOnANewPage) {
    Form_DesignMenu->E_T.Text("Блюдо  Цена");
    Form_Menu->Show();
    rec->begin_doc();
    int line = 46;
    Form_PrintParam->PrintLine(0, line, 6, "Компот", false);
    rec->end_doc();
    EXPECT_EQ(line, 2);
    const std::vector<Op> texts = Ops(Op::Kind::TextOut);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Блюдо  Цена");
    EXPECT_EQ(texts[0].page, 2);
    EXPECT_EQ(texts[0].y1, 378);
    EXPECT_EQ(texts[1].text, "Компот");
    EXPECT_EQ(texts[1].y1, 519);
    EXPECT_EQ(Ops(Op::Kind::Line).size(), 1u);
}

// A caption with a heading a column puts each heading at its column on
// the new page too (name 0, yield 142 and price 171 mm at margins 10).
TEST_F(DirectPrint, TheMenusCaptionOnANewPageStandsInItsColumns) {
    Form_DesignMenu->E_T.Text("Блюдо      Выход     Цена");
    Form_Menu->Show();
    rec->begin_doc();
    int line = 46;
    Form_PrintParam->PrintLine(0, line, 6, "Компот", false);
    rec->end_doc();
    std::vector<std::pair<std::string, int>> placed;
    for (const Op& op : Ops(Op::Kind::TextOut)) placed.emplace_back(op.text, op.x1 - 236);
    EXPECT_EQ(placed, (std::vector<std::pair<std::string, int>>{{"Блюдо", 0}, {"Выход", 3354}, {"Цена", 4039}, {"Компот", 0}}));
    EXPECT_EQ(Ops(Op::Kind::Line).size(), 1u);
}

// The columns at 122 and 164 mm; a name wider than its column goes on over
// the next lines and only its last line is ruled.
TEST_F(DirectPrint, TheBillsColumnsAndALongDishName) {
    const std::string name =
        "Pelmeni po-domashnemu so smetanoj i zelenju, bolshaja porcija s bulkoj i kompotom";  // 81 characters
    AddLine(Order(), Dish(0), name, 10, 1);
    ASSERT_TRUE(printing::bills::PrintZakazPrinter(Form_Base->QZakaz));
    const std::vector<Op> texts = Ops(Op::Kind::TextOut);
    auto at = [&](const std::string& t) -> Op {
        for (const Op& op : texts)
            if (op.text == t) return op;
        ADD_FAILURE() << "no text " << t;
        return Op{};
    };
    // "Борщ" 120 x 2: number, quantity, price, sum on its line, right of the
    // left margin (236 dots).
    const Op borsch = at("Борщ");
    std::vector<int> columns;
    for (const Op& op : texts)
        if (op.y1 == borsch.y1 && op.text != "Борщ") columns.push_back(op.x1 - 236);
    // 0, 122, 138 and 164 mm
    EXPECT_EQ(columns, (std::vector<int>{0, 2882, 3259, 3874}));
    EXPECT_EQ(borsch.x1, 236 + 189);  // the name column at 8 mm
    // The long name: 37 characters fit its 112 mm at size 17.
    std::vector<Op> pieces;
    for (const Op& op : texts)
        if (op.x1 == borsch.x1 && op.y1 > borsch.y1 && name.find(op.text) != std::string::npos) pieces.push_back(op);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text + pieces[1].text + pieces[2].text, name);
    EXPECT_EQ(pieces[0].text.size(), 37u);
    EXPECT_EQ(pieces[1].text.size(), 37u);
    std::vector<int> ruledRows;
    for (const Op& rule : Ops(Op::Kind::Line))
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (rule.y1 - pieces[i].y1 >= 100 && rule.y1 - pieces[i].y1 <= 143) ruledRows.push_back(static_cast<int>(i));
    EXPECT_EQ(ruledRows, (std::vector<int>{2}));
}

}  // namespace
