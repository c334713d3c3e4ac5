// The printed menu of the current list: only open groups and open dishes.

// The design window's M_E clashes with the constant of <cmath>: its header first.
#include "printing/Unit_DesignMenu.h"
#include "printing/Unit_PrintParam.h"

namespace {
// Must stay above <cmath>: where that header defines M_E as a macro, the member's name would be
// replaced by a number and later code could not reach it. The direct printout therefore reads the
// memo through this function.
ui::Memo& MenuTail() { return Form_DesignMenu->M_E; }
}  // namespace

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "printing/Unit_PrintParam.h"
#include "core/Unit_Base.h"
#include "core/Unit_Gauge.h"
#include "core/Unit_Main.h"
#include "orders/MenuRules.h"
#include "orders/Unit_Menu.h"
#include "platform/print/printer.h"
#include "platform/text/codepage.h"
#include "printing/Template_Services.h"
#include "printing/Unit_VariantsPrint.h"

namespace {

// With the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

// The longest leading part of `s` narrower than `width` dots, at least one character.
std::size_t FittingChars(print::Canvas& c, const std::u32string& s, int width) {
    // Drops one character per measurement until the text fits. It cuts whole code points and
    // converts to UTF-8 only to measure, so a Cyrillic letter is not split. A single character is
    // returned even if it is too wide, which keeps the caller's wrapping loop moving.
    std::size_t n = s.size();
    while (n > 1 && c.text_width(text::u32_to_utf8(s.substr(0, n))) > width) --n;
    return n;
}

// The progress window for the length of a printout, closed also when it fails.
struct GaugeShown {
    explicit GaugeShown(int groups) {
        Form_Gauge->Gauge1.MaxValue(groups);
        Form_Gauge->Gauge1.Progress(0);
        Form_Gauge->Show();
    }
    ~GaugeShown() {
        Form_Gauge->Gauge1.Progress(0);
        Form_Gauge->Hide();
    }
    void Step(int n) { Form_Gauge->Gauge1.Progress(n); }
};

// Walks the list's groups from the first, one progress step each: a partner
// heading whenever the partner changes (closed groups included; an empty
// partner key differs from the start too, so lists made here get one empty
// heading), then each open group and its open dishes.
void WalkMenu(TForm_Menu& menu, const std::function<void(const std::string&)>& onPartner,
              const std::function<void(const std::string&)>& onGroup, const std::function<void(db::Query&)>& onDish) {
    db::Query& groups = Form_Base->QMenuGroup;
    db::Query& dishes = Form_Base->QMenuStr;
    // The groups may not have been loaded yet, so they are opened here for the current list. If
    // they are still closed after that, the walk ends without calling back.
    if (!groups.Active()) menu.OpenGroups(Form_Base->QMenuSpisok.FieldByName("KOD").AsInt64());
    GaugeShown gauge(groups.Active() ? groups.RecordCount() : 0);
    if (!groups.Active()) return;
    std::string lastPartner = "-999";
    int step = 0;
    for (groups.First(); !groups.Eof(); groups.Next()) {
        // Counted before the check for closed groups, so the bar also moves for groups that are
        // not printed.
        gauge.Step(++step);
        const std::string partner = groups.FieldByName("KOD_PARTNER_MEROV_PROGRAM").AsString();
        // Compared only with the row before: partner keys 7, 7, 9, 7 give three headings, so
        // groups of one partner must be adjacent to share one.
        if (partner != lastPartner) {
            onPartner(groups.FieldByName("NAME_PARTNER_MEROV_PROGRAM").AsString());
            lastPartner = partner;
        }
        if (groups.FieldByName("STATUS").AsString() != "1") continue;
        onGroup(groups.FieldByName("NAME_GROUP").AsString());
        menu.OpenDishes(groups.FieldByName("KOD").AsInt64());
        for (dishes.First(); !dishes.Eof(); dishes.Next())
            if (dishes.FieldByName("STATUS").AsString() == "1") onDish(dishes);
    }
}

}  // namespace

// The search goes off first so that the walk sees whole groups. Direct printing needs the variants
// window to exist with its choice at index 1; in every other case the template is used.
void TForm_Menu::BtnPrintClick(ui::Object&) {
    ContextOff();
    if (!Form_Base->QMenuSpisok.Active() || Form_Base->QMenuSpisok.IsEmpty()) return;
    if (Form_VariantsPrint && Form_VariantsPrint->RadioGroup1.ItemIndex() == 1)
        PrintMenuDirect();
    else
        PrintMenuTemplate();
}

// Fills the template through callbacks from WalkMenu, with `row` carrying the current position
// from OpenTemplate through to the tail.
void TForm_Menu::PrintMenuTemplate() {
    // The default template of the menu's template list, and its variables.
    db::Query& form = Form_Base->QRead4;
    db::Query& vars = Form_Base->QRead5;
    for (db::Query* q : {&form, &vars})
        q->Close();
    form.SQL = {"SELECT * FROM PRINT_FORMS WHERE KOD_SPISKA = 1 AND DEFAUL = 1"};
    form.Open();
    vars.SQL = {"SELECT * FROM PRINT_VARIABLES WHERE KOD_FORMA = :K"};
    // The template row must be open before its variables can be looked up; with no default
    // template the key is 0.
    vars.ParamByName("K").AsInt64(form.IsEmpty() ? 0 : form.FieldByName("KOD").AsInt64());
    vars.Open();

    printing::template_services::Services& t = printing::template_services::services();
    std::unique_ptr<printing::template_services::Document> doc;
    int row = t.OpenTemplate(doc, form);
    auto put = [&](const char* name, const std::string& value, int& counter, int advance) {
        R_Field f;
        f.Name = name;
        f.FieldType = kFieldString;
        f.StrValue = value;
        t.PutTemplateVar(doc.get(), f, form, vars, counter, advance);
    };
    {
        R_Field date;
        date.Name = "date";
        date.FieldType = kFieldDate;
        date.DateValue = text::now();
        // The date has a counter of its own, so placing it leaves the menu's `row` alone.
        int own = 1;
        t.PutTemplateVar(doc.get(), date, form, vars, own, 0);
    }
    const std::string rub = Form_Main->E_Rub.Text(), kop = Form_Main->E_Kop.Text();
    WalkMenu(
        *this, [&](const std::string& partner) { put("partner", partner, row, 2); },
        [&](const std::string& group) { put("namegr", group, row, 2); },
        [&](db::Query& dish) {
            // Name and yield go in with an advance of 0 and the price with 1, so the price has to
            // stay the last of the three for them to share a row.
            put("name", dish.FieldByName("NAME").AsString(), row, 0);
            put("vihod", dish.FieldByName("VIHOD").AsString(), row, 0);
            put("cena", orders::menu::PriceText(dish.FieldByName("CENA").AsFloat(), rub, kop), row, 1);
        });
    // Has to follow the walk, since only then does `row` tell where the menu ends.
    t.MoveTemplateTail(doc.get(), form.IsEmpty() ? std::string() : form.FieldByName("TAIL_YX").AsString(), row);
    t.FinishTemplate(doc.get(), form, true, row);
}

// Draws the menu line by line on the printer: heading memo, column caption, the walked menu, then
// the tail memo. The callbacks share `line` by reference, and each moves it past what it printed.
void TForm_Menu::PrintMenuDirect() {
    const int margin = Form_PrintParam->LeftMargin();
    // Widths are counted in 210 units across the page. A margin of 10 leaves W = 190, which puts
    // partnerX at 76.
    const int W = 210 - 2 * margin;
    print::Printer& printer = print::printer();
    // Dots per unit: a page 4200 dots wide at a width scale of 100 gives 4200 / 210 = 20.
    const double scale = Round(printer.page_width() * Form_PrintParam->WidthScale() / 100.0) / 210.0;
    const std::vector<int> columns = Form_PrintParam->MenuColumns();
    const int partnerX = Round(W * 0.40), yieldX = columns[1], priceX = columns[2];
    // Text is measured in dots, so the name column is converted: with W = 190 and 20 dots per
    // unit, 136.8 rounds to 137 and gives 2740.
    const int nameWidth = Round(Round(W * 0.72) * scale);
    const ui::Font& font = Form_PrintParam->FontDialog1.Font();
    const int size = font.Size();
    const bool lines = Form_PrintParam->LineExist.Checked();
    const std::string rub = Form_Main->E_Rub.Text(), kop = Form_Main->E_Kop.Text();

    printer.begin_doc();
    // A failed printout leaves no half job in the queue.
    try {
        print::Canvas& c = printer.canvas();
        c.font.style = font.Style();
        int line = 1;
        for (int i = 0; i < Form_DesignMenu->M_Z.Lines().Count(); ++i) {
            Form_PrintParam->PrintLine(0, line, size, Form_DesignMenu->M_Z.Lines()[i], false);
            ++line;
        }
        ++line;
        Form_PrintParam->PrintCaption(columns, line, size, Form_DesignMenu->E_T.Text(), true);
        ++line;

        WalkMenu(
            *this,
            [&](const std::string& partner) {
                c.font.style = font.Style() | print::Bold;
                Form_PrintParam->PrintLine(partnerX, line, size, partner, lines);
                ++line;
                // Bold is taken off at once, because dish names are measured with this canvas font
                // and bold would change where they wrap.
                c.font.style = font.Style();
            },
            [&](const std::string& group) {
                c.font.style = font.Style() | print::Bold;
                Form_PrintParam->PrintLine(0, line, size, group, true);
                ++line;
                c.font.style = font.Style();
            },
            [&](db::Query& dish) {
                // Yield and price are printed before the name, while `line` is still the dish's
                // first line; wrapping the name moves it down.
                Form_PrintParam->PrintLine(yieldX, line, size, dish.FieldByName("VIHOD").AsString(), false);
                Form_PrintParam->PrintLine(priceX, line, size, orders::menu::PriceText(dish.FieldByName("CENA").AsFloat(), rub, kop), false);
                std::u32string name = text::utf8_to_u32(dish.FieldByName("NAME").AsString());
                // If 30 of 50 characters fit, those 30 are printed here and the other 20 by the
                // call after the loop. Each pass removes at least one character and leaves at
                // least one, so the loop ends with text still to print.
                while (c.text_width(text::u32_to_utf8(name)) > nameWidth && name.size() > 1) {
                    const std::size_t n = FittingChars(c, name, nameWidth);
                    Form_PrintParam->PrintLine(0, line, size, text::u32_to_utf8(name.substr(0, n)), false);
                    ++line;
                    name.erase(0, n);
                }
                // Only the last part of the name passes `lines`, so a wrapped dish is not ruled
                // between its own lines.
                Form_PrintParam->PrintLine(0, line, size, text::u32_to_utf8(name), lines);
                ++line;
            });
        for (int i = 0; i < MenuTail().Lines().Count(); ++i) {
            Form_PrintParam->PrintLine(0, line, size, MenuTail().Lines()[i], false);
            ++line;
        }
    } catch (...) {
        printer.abort_doc();
        throw;
    }
    printer.end_doc();
}
