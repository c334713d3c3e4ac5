// Receiving a menu file from an accounting program into a new menu list.
// The file is read and checked whole first; then the menu list, its groups
// and dishes are written as one unit, which the log line commits, so a
// refused or failed file leaves the database as it was.

#include <fstream>
#include <iterator>
#include <sstream>

#include "accounts/MenuImport.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/Unit_Menu.h"
#include "platform/shell/files.h"
#include "platform/text/datetime.h"

namespace {

constexpr const char* kLogArea = "Меню";

std::string ReadWhole(const std::string& path) {
    return shell::read_file(path, shell::kMaxDocumentFileBytes);
}

std::int64_t NewKey() {
    db::Query& q = orders::WriteStatement({"SELECT GEN_ID(MY_GEN, 1) AS K FROM RDB$DATABASE"});
    q.Open();
    const std::int64_t k = q.FieldByName("K").AsInt64();
    q.Close();
    return k;
}

std::int64_t WriteMenu(const accounts::menu_import::Menu& m) {
    std::int64_t list = 0;
    orders::WriteUnit([&] {
        list = NewKey();
        db::Query& s = orders::WriteStatement(
            {"INSERT INTO SPISOK_MENU (KOD, KOD_MENU, DATE_MENU, NAME_MENU, STATUS)", "VALUES (:K, :KM, :D, :N, 2)"});
        s.ParamByName("K").AsInt64(list);
        s.ParamByName("KM").AsInt64(m.kodMenu);
        s.ParamByName("D").AsDateTime(text::encode_date(m.year, m.month, m.day));
        s.ParamByName("N").AsString(m.name);
        s.ExecSQL();
        for (const accounts::menu_import::Group& g : m.groups) {
            const std::int64_t group = NewKey();
            db::Query& q = orders::WriteStatement(
                {"INSERT INTO MENU_GROUP (KOD, KOD_SPISOK_MENU, KOD_GROUP_MEROV_PROGRAM, NAME_GROUP, MY_SORT,",
                 " KOD_PARTNER_MEROV_PROGRAM, NAME_PARTNER_MEROV_PROGRAM)", "VALUES (:K, :KS, :KG, :N, :S, :KP, :NP)"});
            q.ParamByName("K").AsInt64(group);
            q.ParamByName("KS").AsInt64(list);
            q.ParamByName("KG").AsInt64(g.kodMerov);
            q.ParamByName("N").AsString(g.name);
            q.ParamByName("S").AsInt64(g.sort);
            q.ParamByName("KP").AsInt64(g.kodPartner);
            q.ParamByName("NP").AsString(g.partner);
            q.ExecSQL();
            for (const accounts::menu_import::Dish& d : g.dishes) {
                db::Query& w = orders::WriteStatement(
                    {"INSERT INTO MENU_STR (KOD_MENU, KOD_MENU_GROUP, KOD_BLUDO_MEROV_PROGRAM, NAME, CENA, VIHOD, DOP,",
                     " STATUS, MAX_PERCENT, SECTION, S_KOD, MY_TIME, MY_ALARM)",
                     "VALUES (:KM, :KG, :KB, :N, :C, :V, :D, :ST, :MP, :SE, :SK, :MT, :MA)"});
                w.ParamByName("KM").AsInt64(list);
                w.ParamByName("KG").AsInt64(group);
                w.ParamByName("KB").AsInt64(d.kodMerov);
                w.ParamByName("N").AsString(d.name);
                w.ParamByName("C").AsFloat(d.cena);
                w.ParamByName("V").AsString(d.vihod);
                w.ParamByName("D").AsString(d.dop);
                w.ParamByName("ST").AsString(d.status);
                w.ParamByName("MP").AsInt64(d.maxPercent);
                w.ParamByName("SE").AsString(d.section);
                w.ParamByName("SK").AsString(d.sKod);
                w.ParamByName("MT").AsString(d.myTime);
                w.ParamByName("MA").AsString(d.myAlarm);
                w.ExecSQL();
            }
        }
        Form_Base->QWrite1.Close();
        Form_Main->WriteLog(kLogArea, accounts::menu_import::kLogText);
    });
    return list;
}

// Parses, writes and tells the user; the menu window shows the new list.
void Receive(TForm_Menu& w, const std::optional<std::string>& text, const accounts::menu_import::Markers& markers) {
    if (!text) {
        ui::ShowMessage(accounts::menu_import::kBrokenText);
        return;
    }
    const accounts::menu_import::Result r = accounts::menu_import::ParseMenuText(*text, markers);
    if (!r.menu) {
        ui::ShowMessage(r.refusal);
        return;
    }
    std::int64_t list = 0;
    try {
        list = WriteMenu(*r.menu);
    } catch (const std::exception&) {
        // The unit rolled back: nothing of the file is kept.
        ui::ShowMessage(accounts::menu_import::kFailedText);
        return;
    }
    ui::ShowMessage(accounts::menu_import::kDoneText);
    w.OpenMenuList(0);
    orders::LocateKod(Form_Base->QMenuSpisok, list);
    w.OpenGroups(list);
    if (db::HasRow(Form_Base->QMenuGroup)) w.OpenDishes(Form_Base->QMenuGroup.FieldByName("KOD").AsInt64());
}

}  // namespace

void TForm_Menu::ImportMenuFileScrambled(const std::string& path) {
    // Unsealed in memory: no half-read copy of the file is ever left on disk.
    Receive(*this, accounts::menu_import::UnsealContainer(ReadWhole(path)), accounts::menu_import::kSealedMarkers);
}

void TForm_Menu::ImportMenuFilePlain(const std::string& path) {
    Receive(*this, ReadWhole(path), accounts::menu_import::kPlainMarkers);
}
