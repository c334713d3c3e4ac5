// The order window's services that every order-editing screen calls: the
// re-check of the order's status before an edit, the copy of a kitchen-printed
// line and the totals.

#include <cmath>
#include <string>

#include "core/Amounts.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "orders/OrderData.h"
#include "orders/Unit_Klaviatura.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_SKod.h"
#include "orders/Unit_Vibor.h"
#include "orders/Unit_Zakaz.h"
#include "platform/text/format.h"

using namespace orders;

namespace {

std::int64_t CurrentOrderKod() { return Form_Base->QZakaz.FieldByName("KOD").AsInt64(); }

void RunFormShow(TForm_Zakaz& w) {
    if (w.OnShow) w.OnShow(w);
}

}  // namespace

bool TForm_Zakaz::CheckZakazStatus(std::optional<double>* kassa) {
    if (!Form_Main || Form_Main->PageControl1.ActivePage() != &Form_Main->Sheet_Smena) return false;
    db::Query& zakaz = Form_Base->QZakaz;
    if (!HasRow(zakaz)) return false;
    const std::int64_t kod = CurrentOrderKod();
    db::Query& q = ReadStatement({"SELECT STATUS, KASSA FROM ZAKAZ WHERE KOD = :K"},
                                 [&](db::Query& r) { r.ParamByName("K").AsInt64(kod); });
    const bool found = !q.IsEmpty();
    const int status = found ? q.FieldByName("STATUS").AsInteger() : 0;
    if (kassa && found) *kassa = q.FieldByName("KASSA").AsFloat();
    q.Close();
    if (!found) {
        Inform("Заказ был удалён другим пользователем !!! Окно редактирования заказа будет закрыто.");
        if (IsShowing(Form_Prg)) Form_Prg->Btn_Exit.Click();
        if (IsShowing(Form_Kolvo)) Form_Kolvo->BtnCancel.Click();
        if (IsShowing(Form_Klaviatura)) Form_Klaviatura->BtnExit.Click();
        if (IsShowing(Form_Vibor)) Form_Vibor->BtnExit.Click();
        OrderGone = 1;
        BtnExit.Click();
        return true;
    }
    if (status > 1) {
        ReopenAt(zakaz, kod);
        Reopen(Form_Base->QZakazStr);
        RunFormShow(*this);
        Inform("Заказ закрыт другим пользователем. Редактирование запрещено!");
        return true;
    }
    return false;
}

bool TForm_Zakaz::AddZakazStr(db::Query& lines) {
    db::Query& zakaz = Form_Base->QZakaz;
    std::string log = "Заказ № " + zakaz.FieldByName("NUMBER_ZAKAZ").AsString() +
                      " Обслуживает: " + zakaz.FieldByName("FIO").AsString();
    if (zakaz.FieldByName("KOD_LS").AsInt64() > 0) log += ", Л/Сч: " + zakaz.FieldByName("FIO1").AsString();
    log += ", добавлено блюдо < " + lines.FieldByName("NAME_BLUDO").AsString() +
           " > Цена: " + text::float_to_str(lines.FieldByName("CENA").AsFloat()) + ", Кол-во: 0";
    // A line of the order like any other: written only while the order may be.
    return WriteOrderUnit(lines.FieldByName("KOD_ZAKAZ").AsInt64(), [&] {
        db::Query& w = WriteStatement(
            {"INSERT INTO ZAKAZ_STR (KOD_ZAKAZ, KOD_BLUDO, KOD_BLUDO_MEROV, NAME_BLUDO, KOD_GROUP, NAME_GROUP, "
             "KOD_PARTNER, NAME_PARTNER, PERCENT, ENABLE_PERCENT, CENA, KOLVO, STATUS, SECTION)",
             "VALUES (:KZ, :KB, :KBC, :NB, :KG, :NG, :KP, :NP, :P, :EP, :C, :KVO, :ST, :SC)"});
        auto text = [&](const char* param, const char* column) {
            const db::Field& f = lines.FieldByName(column);
            if (f.IsNull())
                w.ParamByName(param).Clear();
            else
                w.ParamByName(param).AsString(f.AsString());
        };
        text("KZ", "KOD_ZAKAZ");
        text("KB", "KOD_BLUDO");
        text("KBC", "KOD_BLUDO_MEROV");
        text("NB", "NAME_BLUDO");
        text("KG", "KOD_GROUP");
        text("NG", "NAME_GROUP");
        text("KP", "KOD_PARTNER");
        text("NP", "NAME_PARTNER");
        w.ParamByName("P").AsInteger(lines.FieldByName("PERCENT").AsInteger());
        w.ParamByName("EP").AsInteger(lines.FieldByName("ENABLE_PERCENT").AsInteger());
        w.ParamByName("C").AsFloat(lines.FieldByName("CENA").AsFloat());
        w.ParamByName("KVO").AsFloat(0.0);
        w.ParamByName("ST").AsInteger(lines.FieldByName("STATUS").AsInteger());
        w.ParamByName("SC").AsInteger(lines.FieldByName("SECTION").AsInteger());
        w.ExecSQL();
        w.Close();
        Form_Main->WriteLog("Заказ", log);
    });
}

void TForm_Zakaz::ShowSumma() {
    // A routine action: its statements are kept for the attachment.
    const db::KeptStatementsScope keep(Form_Base->MyDB);
    db::Query& zakaz = Form_Base->QZakaz;
    if (!HasRow(zakaz)) return;
    const std::int64_t kod = CurrentOrderKod();

    const OrderTotals t = StoreLineTotalsAndRead(kod);
    const double s = t.summa, ns = t.newSumma, sn = t.markup, k = std::round(t.kassaSumma);

    const double toPay = ns + sn - k;
    L_Summa.Caption(core::Money(s));
    L_Skidka.Caption("-" + core::Money(s - ns));
    L_SkidS.Caption(k > 0 ? "-" + core::Money(k) : std::string());
    L_Nacenka.Caption("+" + core::Money(sn));
    L_Itog.Caption(core::Money(toPay));
    L_Propis.Caption(Form_Util->SummaPropis(toPay));

    // The customer display shows what the guest pays, as the window's total does.
    if (Form_Prg2) {
        const long long hundredths = std::llround(toPay * 100.0);
        Form_Prg2->ShowTotal(std::to_string(hundredths / 100) + Form_Main->E_Rub.Text() + " " +
                             text::format_float("00", static_cast<double>(hundredths % 100)) +
                             Form_Main->E_Kop.Text());
        if (Form_Prg2->Showing() && (Form_Prg2->Active() || (Form_SKod && Form_SKod->Active()))) {
            Reopen(Form_Prg2->QZS);
            Form_Prg2->QZS.Last();
        }
    }
}
