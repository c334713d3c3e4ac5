/*
 * Runs the window where dishes are put into an order and its lines are changed or deleted.
 * TimerOpenStrTimer fills the dish list from the chosen group or from the search text; a picked
 * dish goes through SetZakazStr, a typed or stepped quantity through ApplyKolvo, and a deletion
 * through BtnDeleteClick. Each of these writes in a WriteOrderUnit, where a limited dish's row is
 * locked and its remaining portions are adjusted together with the line, and then reads the lists
 * again. The number pad's text, DecimalTyped and the limit query of Form_Kolvo are shared between
 * handlers, and OpenLimitRecord has to run before ApplyKolvo.
 */
#include "orders/Unit_Vibor.h"

#include <cmath>
#include <optional>

#include <string>
#include <tuple>

#include "accounts/Unit_Itogi.h"
#include "core/Amounts.h"
#include "core/Globals.h"
#include "core/RecordWriter.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "orders/OrderData.h"
#include "orders/OrderWindows.h"
#include "orders/Unit_Klaviatura.h"
#include "orders/Unit_Kolvo.h"
#include "orders/Unit_Prg.h"
#include "orders/Unit_Prg2.h"
#include "orders/Unit_Zakaz.h"
#include "orders/Unit_SKod.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_Section.h"
#include "platform/text/format.h"

using namespace orders;

TForm_Vibor* Form_Vibor = nullptr;

namespace {

const char* const kArea = "Выбор блюд";
// The outer join keeps a dish whose group row is missing; its partner name is then null.
// OpenDishes and OpenSearch append their own WHERE to this text.
const char* const kStrFrom =
    "Select MENU_STR.*, MENU_GROUP.NAME_PARTNER_MEROV_PROGRAM from MENU_STR "
    "LEFT OUTER JOIN MENU_GROUP ON MENU_GROUP.KOD = MENU_STR.KOD_MENU_GROUP";

db::Query& Zakaz() { return Form_Base->QZakaz; }
db::Query& Lines() { return Form_Base->QZakazStr; }

// "Заказ № 5, Обслуживает: Иванов[, Л/Сч: Петров]"
std::string LogHead() {
    std::string s = "Заказ № " + Zakaz().FieldByName("NUMBER_ZAKAZ").AsString() +
                    ", Обслуживает: " + Zakaz().FieldByName("FIO").AsString();
    if (Zakaz().FieldByName("KOD_LS").AsInt64() > 0) s += ", Л/Сч: " + Zakaz().FieldByName("FIO1").AsString();
    return s;
}

// The line's discount percent from the order's account.
std::int64_t LinePercent(db::Query& dishes) {
    const db::Field& ls = Zakaz().FieldByName("KOD_LS");
    // Without an account there is no discount, whatever PERCENT the order carries.
    if (ls.IsNull() || ls.AsInt64() <= 0) return 0;
    const std::int64_t order = Zakaz().FieldByName("PERCENT").AsInt64();
    // With TIP_LS 1 the dish's MAX_PERCENT caps the order's percent: order 15 and dish 10 give 10,
    // order 5 and dish 10 give 5. For other values of TIP_LS the dish's cap is not looked at.
    if (Zakaz().FieldByName("TIP_LS").AsInteger() != 1) return order;
    const std::int64_t dish = dishes.FieldByName("MAX_PERCENT").AsInt64();
    return dish < order ? dish : order;
}

// Inside a write unit: the dish's remaining portions read with its row
// locked, so that the check and the decrement that follows see the value no
// other workstation can change before this unit ends. Empty: unlimited.
std::optional<double> LockedLimit(std::int64_t dishKod) {
    db::Query& q = WriteStatement({"SELECT LIMIT FROM MENU_STR WHERE KOD = :K WITH LOCK"});
    q.ParamByName("K").AsInt64(dishKod);
    q.Open();
    std::optional<double> limit;
    // A missing dish and a null LIMIT both come back empty, and the callers then leave out the
    // check and the decrement alike.
    if (!q.IsEmpty() && !q.FieldByName("LIMIT").IsNull()) limit = q.FieldByName("LIMIT").AsFloat();
    q.Close();
    return limit;
}

// Portions taken (positive) or given back (negative), computed in the database.
constexpr const char* kConsumeLimitSql = "UPDATE MENU_STR SET LIMIT = LIMIT - :D WHERE KOD = :K AND LIMIT IS NOT NULL";
// The most portions one line of an order takes.
constexpr int kMaxPortions = 9999;

// Callers pass the new quantity minus the old one. A line going from 3 to 1 passes -2, and a LIMIT
// of 5 becomes 7.
void ConsumeLimit(std::int64_t dishKod, double taken) {
    db::Query& w = WriteStatement({kConsumeLimitSql});
    w.ParamByName("D").AsFloat(taken);
    w.ParamByName("K").AsInt64(dishKod);
    w.ExecSQL();
    w.Close();
}

double LineKolvo(std::int64_t lineKey) {
    // Read through a write statement, so the quantity belongs to the same unit that is about to
    // change the line. A line that is not there counts as 0.
    db::Query& q = WriteStatement({"SELECT KOLVO FROM ZAKAZ_STR WHERE KOD = :K"});
    q.ParamByName("K").AsInt64(lineKey);
    q.Open();
    const double v = q.IsEmpty() ? 0.0 : q.FieldByName("KOLVO").AsFloat();
    q.Close();
    return v;
}

// After a commit whose answer was lost with the connection: whether the
// line is as the unit left it (there with `quantity`, or gone when it was
// deleted).
bool LineAsWritten(std::int64_t lineKey, bool deleted, double quantity) {
    db::Query& q = ReadStatement({"SELECT KOLVO FROM ZAKAZ_STR WHERE KOD = :K"},
                                 [&](db::Query& r) { r.ParamByName("K").AsInt64(lineKey); });
    const bool there = !q.IsEmpty();
    // A deletion went through when the row is gone, a write when the row is there with the
    // expected quantity. The small tolerance is for floating-point values that need not come back
    // from the database bit for bit.
    const bool as = deleted ? !there : there && std::abs(q.FieldByName("KOLVO").AsFloat() - quantity) < 1e-9;
    q.Close();
    return as;
}

void SetField(int i, const char* name, std::int32_t type) {
    SharedRecord.Set(static_cast<std::size_t>(i), name, type);
}
// The three typed setters name the slot and its type first, then fill the value member that
// belongs to that type. They all write into SharedRecord, so a record must be started before the
// first of them is called.
void SetInt(int i, const char* name, std::int64_t v) {
    SetField(i, name, kFieldInteger);
    SharedRecord.Fields[static_cast<std::size_t>(i)].IntValue = v;
}
void SetStr(int i, const char* name, const std::string& v) {
    SetField(i, name, kFieldString);
    SharedRecord.Fields[static_cast<std::size_t>(i)].StrValue = v;
}
void SetFloat(int i, const char* name, double v) {
    SetField(i, name, kFieldFloat);
    SharedRecord.Fields[static_cast<std::size_t>(i)].FloatValue = v;
}

bool ItogiShowing() { return IsShowing(Form_Itogi); }

bool LinesEmpty() { return !HasRow(Lines()); }

}  // namespace

TForm_Vibor::TForm_Vibor() : ui::Form("Form_Vibor") {
    Caption("Выбор блюд для заказа");
    Label1.Caption("Используйте клавиши: Enter,  Insert,   Delete,   Esc,   +,  -,  цифры, стрелки и двойной клик мышкой");
    Grid_Group.Columns().Add("NAME_GROUP", "Наименование группы", 180);
    Grid_Str.Columns().Add("NAME", "Наименование блюда", 200);
    Grid_Str.Columns().Add("DOP", "Доп.характеристика", 130);
    Grid_Str.Columns().Add("CENA", "Цена", 60).DisplayFormat("#.00");
    Grid_Str.Columns().Add("LIMIT", "Лимит", 50);
    // The amounts take two decimals: their columns fit "1280,00"; all six
    // stand within the grid.
    for (auto [f, t, w] : {std::tuple<const char*, const char*, int>{"NAME_BLUDO", "Наименование", 92},
                           {"KOLVO", "Кол-во", 48}, {"CENA", "Цена", 56}, {"MY_PERCENT", "% скидки", 64},
                           {"MY_CENA", "Цена - %", 60}, {"MY_SUMMA", "Сумма", 56}})
        GridStrZakaz.Columns().Add(f, t, w);
    for (const char* amount : {"CENA", "MY_CENA", "MY_SUMMA"})
        GridStrZakaz.Columns().ByField(amount)->DisplayFormat(core::MoneyFormat);
    // GridStrZakaz gets no source here: its list belongs to Form_Base, and FormShow attaches it at
    // each showing.
    Grid_Group.DataSource(&DSGroup);
    Grid_Str.DataSource(&DSStr);
    E_Partner.ReadOnly(true);
    CB_Context.Caption("Контекстный поиск  ");
    E_Context.Enabled(false);
    E_Context.Color(ui::clBtnFace);
    E_Klava.ReadOnly(true);
    BtnAdd.Caption("Добавить в заказ");
    BtnDelete.Caption("Удалить из заказа");
    BtnPlus.Caption("К-во");
    BtnPrintSection.Caption("Секции");
    BitBtn13.Caption("Поиск");
    BitBtn14.Caption("Выбор");
    BtnExit.Hint("Выйти из выбора блюд в предыдущее окно");
    BtnExit.ModalResult(ui::mrOk);
    Btn_ScreenSaver.Cancel(true);
    // The timer is used as a single shot: TimerOpenStrTimer switches it off before it opens a
    // list, so one start gives one opening and not a repetition at every interval.
    TimerOpenStr.Enabled(false);
    TimerOpenStr.Interval(350);
    // The Tag is the digit that DigitClick appends, so the order of the buttons in the list below
    // is the mapping from button to number and has to start with Btn_Zero.
    int digit = 0;
    for (ui::Button* b : {&Btn_Zero, &Btn_One, &Btn_Two, &Btn_Three, &Btn_Four, &Btn_Five, &Btn_Six, &Btn_Seven,
                          &Btn_Eight, &Btn_Nine}) {
        b->Caption(std::to_string(digit));
        b->Tag(digit++);
        b->OnClick = ui::method(this, &TForm_Vibor::DigitClick);
    }
    Btn_Koma.Caption(",");

    // Scaled like every window; the show handler then puts it at the top of the screen.
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    OnShow = ui::method(this, &TForm_Vibor::FormShow);
    OnHide = ui::method(this, &TForm_Vibor::FormHide);
    TimerOpenStr.OnTimer = ui::method(this, &TForm_Vibor::TimerOpenStrTimer);
    CB_Context.OnClick = ui::method(this, &TForm_Vibor::CB_ContextClick);
    BtnAdd.OnClick = ui::method(this, &TForm_Vibor::BtnAddClick);
    // Takes the handler that BtnAdd holds at this moment, so this line must stay behind the one
    // that sets it.
    Grid_Str.OnDblClick = BtnAdd.OnClick;
    BtnDelete.OnClick = ui::method(this, &TForm_Vibor::BtnDeleteClick);
    Btn_Koma.OnClick = ui::method(this, &TForm_Vibor::Btn_KomaClick);
    Btn_Back.OnClick = ui::method(this, &TForm_Vibor::Btn_BackClick);
    Btn_OKS.OnClick = ui::method(this, &TForm_Vibor::Btn_OKSClick);
    Btn_Add.OnClick = ui::method(this, &TForm_Vibor::Btn_AddClick);
    BtnPlus.OnClick = ui::method(this, &TForm_Vibor::BtnPlusClick);
    Btn_ScreenSaver.OnClick = ui::method(this, &TForm_Vibor::Btn_ScreenSaverClick);
    BtnPrintSection.OnClick = ui::method(this, &TForm_Vibor::BtnPrintSectionClick);
    BitBtn13.OnClick = ui::method(this, &TForm_Vibor::BitBtn13Click);
    BitBtn14.OnClick = ui::method(this, &TForm_Vibor::BitBtn14Click);
    E_Context.OnKeyUp = ui::method(this, &TForm_Vibor::E_ContextKeyUp);
    E_Context.OnKeyDown = ui::method(this, &TForm_Vibor::E_ContextKeyDown);
    GridStrZakaz.OnGetCellParams = ui::method(this, &TForm_Vibor::GridStrZakazGetCellParams);
    GridStrZakaz.OnDblClick = [this](ui::Object& s) {
        // Stricter than BtnPlusClick itself, which also lets a STATUS of 2 or more through while
        // Form_Itogi is showing; a double click does not.
        if (HasRow(Zakaz()) && Zakaz().FieldByName("STATUS").AsInteger() <= 1) BtnPlusClick(s);
    };
    // A double click on a group opens its dishes at once, without waiting for the timer.
    Grid_Group.OnDblClick = [this](ui::Object& s) { TimerOpenStrTimer(s); };
    // One key handler for all these controls makes digits and command keys work whichever of them
    // has the focus. E_Context is left out, since its digits and Delete belong to the search text.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Grid_Group, &Grid_Str, &GridStrZakaz, &BtnAdd,
                                                             &BtnDelete, &BtnPlus, &Btn_OKS, &Btn_Add, &BtnExit})
        c->OnKeyDown = ui::method(this, &TForm_Vibor::EditKolvo);
    QGroup.BeforeScroll = [this](db::Query& q) { QGroupBeforeScroll(q); };
    QGroup.AfterScroll = [this](db::Query& q) { QGroupAfterScroll(q); };
    QStr.AfterScroll = [this](db::Query& q) { QStrAfterScroll(q); };
    SetupScrollButtons();
    Layout();
}

// ------------------------------------------------------------------ the order-line writer

bool TForm_Vibor::SetZakazStr(db::Query& dishes, std::int64_t& lineKey, double quantity) {
    // A routine action: its statements are kept for the attachment.
    const db::KeptStatementsScope keep(Form_Base->MyDB);
    // A quantity of zero means deletion, and only for a line that already exists, that is, one
    // with a key above 0.
    const bool del = lineKey > 0 && quantity == 0.0;
    const std::string name = dishes.FieldByName("NAME").AsString();
    const bool limited = !dishes.FieldByName("LIMIT").IsNull();
    // The line's quantity counts only against a dish's limit.
    double old = 0.0;
    if (lineKey > 0 && limited) {
        db::Query& q = ReadStatement({"SELECT KOLVO FROM ZAKAZ_STR WHERE KOD = :K"},
                                     [&](db::Query& r) { r.ParamByName("K").AsInt64(lineKey); });
        if (!q.IsEmpty()) old = q.FieldByName("KOLVO").AsFloat();
        q.Close();
    }
    const double limit = limited ? dishes.FieldByName("LIMIT").AsFloat() : 0.0;
    const std::string refusal = "Лимит блюда << " + name + " >> не позволяет, добавить в заказ запрошеное вами количество !";
    // The portions already on the line count as available again: with a limit of 2 and 3 on the
    // line, 5 is accepted and 6 refused. This early check spares a write unit when the list
    // already shows too little.
    if (limited && quantity > limit + old) {
        Inform(refusal);
        return false;
    }
    const std::int64_t dishKod = dishes.FieldByName("KOD").AsInt64();
    const std::int64_t groupKod = dishes.FieldByName("KOD_MENU_GROUP").AsInt64();
    std::string groupName, partnerName;
    std::int64_t partnerKod = 0;
    {
        db::Query& g = KeptReadStatement({"SELECT * FROM MENU_GROUP WHERE KOD = :K"},
                                         [&](db::Query& q) { q.ParamByName("K").AsInt64(groupKod); });
        if (!g.IsEmpty()) {
            groupName = g.FieldByName("NAME_GROUP").AsString();
            partnerName = g.FieldByName("NAME_PARTNER_MEROV_PROGRAM").AsString();
            partnerKod = g.FieldByName("KOD_PARTNER_MEROV_PROGRAM").AsInt64();
        }
        g.Close();
    }
    // The unit may overwrite quantity, so the request is kept apart. The unit starts by resetting
    // refused and quantity, which keeps a repeated run from building on the results of an earlier
    // one.
    const double asked = quantity;
    const bool adding = lineKey == 0;
    const std::int64_t givenKey = lineKey;

    // r is the global SharedRecord that SetInt, SetStr and SetFloat fill. Its KOD also carries the
    // line's key out of the unit to the code below.
    R_Record& r = SharedRecord;
    bool refused = false;
    // The line writer's texts are the same for every line of a dish.
    const core::writer::KeptStatements kept(Form_Main->Writer);
    // The check above used the list's value, which may be old: the unit
    // checks again against the dish row it has locked, so that workstations
    // selling the same dish at once never take more than is left.
    const std::int64_t orderKod = Zakaz().FieldByName("KOD").AsInt64();
    // The order first, as every writer of it takes it: still as shown, and
    // no receipt of it unfinished elsewhere.
    bool written = false;
    // A line added twice is paid twice: after a lost commit's answer the
    // database tells whether it went through, before the user repeats it.
    core::writer::FindLostCommit([&] {
        written = WriteOrderUnit(orderKod, [&] {
            refused = false;
            quantity = asked;
            std::optional<double> left;
            // A dish the list showed as unlimited is not locked at all. left also stays empty when
            // the limit was lifted since the list was read, and then nothing is checked or taken.
            if (limited) left = LockedLimit(dishKod);
            const double before = adding || !left ? 0.0 : LineKolvo(givenKey);
            if (left && quantity > *left + before) {
                refused = true;
                // Rolling back releases the dish row before the user is told. The refusal itself
                // travels in refused, because written answers a different question and is tested
                // first.
                Form_Base->TransactionWrite.Rollback();
                return;
            }
            // A new line takes everything that is left of a dish with less than one portion.
            if (adding && left && *left < 1) quantity = *left;
            // The count covers slots 0 to 14 below. A further field needs the next index and a
            // higher count.
            r.Start("ZAKAZ_STR", 15);
            SetInt(0, "KOD_ZAKAZ", orderKod);
            SetInt(1, "KOD_BLUDO", dishKod);
            SetStr(2, "NAME_BLUDO", name);
            SetInt(3, "PERCENT", LinePercent(dishes));
            SetInt(4, "ENABLE_PERCENT", Form_Zakaz && Form_Zakaz->CB_EnableSkidka.Checked() ? 1 : 0);
            SetFloat(5, "CENA", dishes.FieldByName("CENA").AsFloat());
            SetFloat(6, "KOLVO", quantity);
            SetInt(7, "KOD_GROUP", groupKod);
            SetStr(8, "NAME_GROUP", groupName);
            SetStr(9, "NAME_PARTNER", partnerName);
            SetInt(10, "KOD_PARTNER", partnerKod);
            SetInt(11, "KOD_BLUDO_MEROV", dishes.FieldByName("KOD_BLUDO_MEROV_PROGRAM").AsInt64());
            SetInt(12, "SECTION", dishes.FieldByName("SECTION").AsInt64());
            SetInt(13, "MY_TIME", dishes.FieldByName("MY_TIME").AsInt64());
            SetInt(14, "MY_ALARM", dishes.FieldByName("MY_ALARM").AsInt64());
            // Captured by reference, so the text shows quantity as it stands when the function is
            // called, after the unit has settled it.
            const auto logText = [&](const char* verb) {
                return LogHead() + verb + name + " > Количество = " + text::float_to_str(quantity);
            };
            if (del) {
                db::Query& w = WriteStatement({"DELETE FROM ZAKAZ_STR WHERE KOD = :K"});
                w.ParamByName("K").AsInt64(givenKey);
                w.ExecSQL();
                w.Close();
                // The zero key goes back to the caller through lineKey, so the caller no longer
                // holds the key of a row that is gone.
                r.KOD = 0;
                // quantity is 0 here, so the difference is negative and the portions return to the
                // limit: a line of 3 passes 0 - 3 = -3.
                if (left) ConsumeLimit(dishKod, quantity - before);
                Form_Main->WriteLog(kArea, logText(". Удалена строка: < "));
                return;
            }
            // The line (a new one with its key and start time), the portions it
            // takes and the audit line, in one statement, in that order.
            std::vector<std::string> head, then;
            if (adding) then.push_back("EXECUTE PROCEDURE BLUDO_START_TIME :PKOD;");
            if (left) {
                head = {"D DOUBLE PRECISION = :D", "K BIGINT = :K"};
                then.push_back(std::string(kConsumeLimitSql) + ";");
            }
            core::writer::LogLineInBlock(head, then);
            // The order's sums with the line, not in a unit after it.
            head.push_back("KZS BIGINT = :KZS");
            then.push_back(StoreLineTotalsInBlock("KZS"));
            const std::string logLine = logText(adding ? ". Добавлена строка: < " : ". Изменена строка: < ");
            const auto bind = [&](db::Query& q) {
                if (left) {
                    // Only the difference is taken from the limit: a new line of 1 takes 1, a line
                    // raised from 3 to 5 takes 2, a line lowered from 3 to 1 takes -2 and so gives
                    // 2 back.
                    q.ParamByName("D").AsFloat(quantity - before);
                    q.ParamByName("K").AsInt64(dishKod);
                }
                core::writer::BindLogLine(Form_Main->Writer, q, kArea, logLine);
                q.ParamByName("KZS").AsInt64(orderKod);
            };
            if (adding) {
                r.KOD = core::writer::InsertRecordThen(Form_Main->Writer, r, head, then, bind);
            } else {
                r.KOD = givenKey;
                core::writer::UpdateRecordThen(Form_Main->Writer, r, head, then, bind);
            }
            Form_Base->TransactionWrite.Commit();
        });
    }, [&] {
        // A deletion has set r.KOD to 0, so its check needs the key the caller gave; a new line's
        // key exists only in r.KOD. quantity is the value the unit last meant to store.
        written = LineAsWritten(del ? givenKey : r.KOD, del, quantity);
        return written;
    }, [] { Reopen(Lines()); });
    if (!written) return false;
    if (refused) {
        // The refusal came from the locked row, so the limit on the screen was out of date. The
        // open lists are read again before the message, and the user then sees the present figure
        // behind it.
        if (Form_Base->QMenuStr.Active()) Reopen(Form_Base->QMenuStr);
        if (QStr.Active()) ReopenAt(QStr, dishKod);
        Inform(refusal);
        return false;
    }
    const std::int64_t key = r.KOD;

    // Only a limited dish has had its MENU_STR row changed, so the dish lists are left alone for
    // the others.
    if (limited) {
        if (Form_Base->QMenuStr.Active()) Reopen(Form_Base->QMenuStr);
        if (QStr.Active()) ReopenAt(QStr, dishKod);
    }
    Reopen(Lines());
    // A new line is found by going to the end of the list, a changed one by its key. While
    // Form_Prg2 is showing, the cursor stays where the reopening left it.
    if (!IsShowing(Form_Prg2)) {
        if (adding)
            Lines().Last();
        else
            LocateKod(Lines(), givenKey);
    }
    lineKey = key;
    return true;
}

bool TForm_Vibor::ApplyKolvo() {
    // Expects the caller to have opened this query for the current line's dish and to have put the
    // wanted quantity into E_Kolvo; the caller also closes the query. False means that nothing was
    // changed.
    db::Query& lim = Form_Kolvo->QReadLimit;
    const std::string typed = Form_Kolvo->E_Kolvo.Text();
    double wanted = 0.0;
    // The dialog lets only digits and one separator through; anything else is no quantity.
    if (!text::try_str_to_float(typed, wanted)) return false;
    // The line's sums are kept in fixed-point columns: a quantity beyond any
    // order's would make the order's lines unreadable.
    if (wanted > kMaxPortions) {
        Inform("Количество порций блюда не может быть больше " + std::to_string(kMaxPortions) + " ! Количество не изменено.");
        return false;
    }
    const double old = Lines().FieldByName("KOLVO").AsFloat();
    const bool limited = HasRow(lim) && !lim.FieldByName("LIMIT").IsNull();
    // Only the increase is held against the limit. Lowering a line from 3 to 1 gives -2 and passes
    // even when no portions are left.
    if (limited && wanted - old > lim.FieldByName("LIMIT").AsFloat()) {
        Inform("Запрашиваемое количество порций блюда << " + lim.FieldByName("NAME").AsString() +
               " >> превышает лимит ! Количество оставшихся порций -->  " + lim.FieldByName("LIMIT").AsString());
        return false;
    }
    const std::int64_t line = Lines().FieldByName("KOD").AsInt64();
    const std::string dish = Lines().FieldByName("NAME_BLUDO").AsString();
    // The key is 0 only when no dish row was found; limited is false in that case, so the 0 is not
    // used for a lock or a decrement.
    const std::int64_t dishKod = HasRow(lim) ? lim.FieldByName("KOD").AsInt64() : 0;
    bool refused = false;
    double left = 0.0;
    // Checked again against the locked dish row: the dialog's value may be old.
    const bool written = WriteOrderUnit(Zakaz().FieldByName("KOD").AsInt64(), [&] {
        refused = false;
        std::optional<double> now;
        if (limited) now = LockedLimit(dishKod);
        // The line's quantity counts only against a dish's limit.
        const double before = now ? LineKolvo(line) : 0.0;
        if (now && wanted - before > *now) {
            refused = true;
            // Copied out for the message shown after the unit, as the figure in lim is the older
            // one that had let the request pass.
            left = *now;
            Form_Base->TransactionWrite.Rollback();
            return;
        }
        db::Query& w = WriteStatement({"UPDATE ZAKAZ_STR SET KOLVO = :K WHERE KOD = :KS"});
        w.ParamByName("K").AsFloat(wanted);
        w.ParamByName("KS").AsInt64(line);
        w.ExecSQL();
        w.Close();
        // Measured from the quantity read inside the unit, not from the one on the screen, so the
        // limit moves by exactly what this update changes on the line.
        if (now) ConsumeLimit(dishKod, wanted - before);
        Form_Main->WriteLog(kArea, LogHead() + ". В строке: < " + dish + " > изменено количество = " + typed);
    });
    if (!written) return false;
    if (refused) {
        Inform("Запрашиваемое количество порций блюда << " + lim.FieldByName("NAME").AsString() +
               " >> превышает лимит ! Количество оставшихся порций -->  " + text::float_to_str(left));
        return false;
    }
    ReopenAt(Lines(), line);
    if (Showing() && HasRow(QStr) && !QStr.FieldByName("LIMIT").IsNull())
        ReopenAt(QStr, lim.FieldByName("KOD").AsInt64());
    return true;
}

void TForm_Vibor::BtnDeleteClick(ui::Object&) {
    // A routine action: its statements are kept for the attachment.
    const db::KeptStatementsScope keep(Form_Base->MyDB);
    if (Form_Zakaz->CheckZakazStatus() || LinesEmpty()) return;
    db::Query& line = Lines();
    const bool printed = line.FieldByName("PRINT_SECTION").AsInteger() > 0;
    // Higher status numbers mean fewer rights here. CB_DelStrZ bars users above kStatusChief from
    // deleting lines altogether, CB_DelNS only from deleting lines that were already printed.
    if (CurrentUserStatus > kStatusChief) {
        if (Form_Main->CB_DelStrZ.Checked())
            return Inform("Удаление строки заказа доступно пользователю со статусом \"Начальник смены\" или "
                          "\"Администратор\" !");
        if (Form_Main->CB_DelNS.Checked() && printed)
            return Inform("Удаление отпечатанной на кухню строки доступно только начальнику смены или администратору "
                          "!!!");
    }
    if (!Confirm("Вы действительно хотите удалить эту строчку из заказа ?", "Удаление строки заказа")) return;

    // Taken from the list before the unit, which then works by these keys and not by wherever the
    // cursor stands.
    const std::int64_t lineKod = line.FieldByName("KOD").AsInt64();
    const std::string dish = line.FieldByName("NAME_BLUDO").AsString();
    const std::int64_t dishKod = line.FieldByName("KOD_BLUDO").AsInt64();

    // The notice goes out while the line is still in its order; the unit below moves it to the
    // basket or deletes it. No notice is printed from Form_Itogi or for a line the kitchen never
    // received on paper.
    if (Form_Main->CB_PrintDel.Checked() && printed && !ItogiShowing()) {
        // The kitchen is told only of a deletion that may happen.
        if (RefusedForMark(Zakaz().FieldByName("KOD").AsInt64())) return;
        db::Query& one = Form_Base->QRead3;
        int section = 0;
        one.Close();
        one.SQL = {"SELECT SECTION FROM ZAKAZ_STR WHERE KOD = :KOD"};
        one.ParamByName("KOD").AsInt64(lineKod);
        one.Open();
        if (HasRow(one)) section = one.FieldByName("SECTION").AsInteger();
        one.Close();
        if (section > 0) {
            Form_Section->PrintDeletionNotice(lineKod, section);
            // The radio group counts from 0 and the sections from 1, so the first item stands for
            // section 1. This notice is printed in addition to the one for the line's own section.
            if (Form_Section->CB_AllPrintSection.Checked())
                Form_Section->PrintDeletionNotice(lineKod, Form_Section->RB_AllPrintSection.ItemIndex() + 1);
        }
    }

    // While Form_Itogi shows a shift, the line goes to that shift's basket; otherwise to the
    // basket of the open shift.
    const std::int64_t shift = ItogiShowing() && HasRow(Form_Itogi->QSmenaI)
                                   ? Form_Itogi->QSmenaI.FieldByName("KOD").AsInt64()
                                   : Form_Base->QSmenaOpen.FieldByName("KOD").AsInt64();
    const std::int64_t orderNumber = Zakaz().FieldByName("NUMBER_ZAKAZ").AsInt64();
    // The note is stored in the moved line's NAME_PARTNER, so a line in the basket still tells
    // which order it came from, when, and who deleted it.
    const std::string note = BasketNote(orderNumber, ServerTime(), CurrentUserFio);
    const std::int64_t orderKod = Zakaz().FieldByName("KOD").AsInt64();
    double deleted = 0.0;
    bool lineGone = false;
    // Every workstation moves its deleted lines into the one basket order.
    const bool written = WriteOrderUnit(orderKod, [&] {
        // The dish's row, then the line's, in the order the line writer takes
        // them: the quantity given back to the limit is the line's as locked,
        // not the one on the screen, which another workstation may have
        // changed. Then the portions given back, the shift's basket, and the
        // line moved into it behind the shift's row that every recomputation
        // takes, with the basket's own shift recomputed (a corrected closed
        // shift's basket belongs to that shift, not to the open one); or the
        // line deleted where there is no basket; the order's sums stored
        // without it. One statement, in that order.
        db::Query& w = WriteStatement(
            {"EXECUTE BLOCK (K BIGINT = :K, KZ BIGINT = :KZ, KB BIGINT = :KB, KS BIGINT = :KS,",
             "NP TYPE OF COLUMN ZAKAZ_STR.NAME_PARTNER = :NP)",
             "RETURNS (GONE SMALLINT, KOLVO TYPE OF COLUMN ZAKAZ_STR.KOLVO)",
             "AS",
             "DECLARE LIMITED SMALLINT = 0;",
             "DECLARE PORTIONS TYPE OF COLUMN MENU_STR.LIMIT;",
             "DECLARE BASKET BIGINT;",
             "DECLARE OWNER BIGINT;",
             "DECLARE SHIFT_STATUS TYPE OF COLUMN SMENA.STATUS;",
             "BEGIN",
             "  FOR SELECT LIMIT FROM MENU_STR WHERE KOD = :KB WITH LOCK INTO :PORTIONS",
             "  DO IF (PORTIONS IS NOT NULL) THEN LIMITED = 1;",
             "  GONE = 1;",
             // The order is judged by the row locked: a lock that waited
             // for another workstation's move of the line may hand over the
             // moved row without its search being tried again.
             "  FOR SELECT KOLVO, KOD_ZAKAZ FROM ZAKAZ_STR WHERE KOD = :K AND KOD_ZAKAZ = :KZ WITH LOCK INTO :KOLVO, :OWNER",
             "  DO IF (OWNER = KZ) THEN GONE = 0;",
             "  IF (GONE = 0) THEN",
             "  BEGIN",
             "    IF (LIMITED = 1) THEN UPDATE MENU_STR SET LIMIT = LIMIT + :KOLVO WHERE KOD = :KB AND LIMIT IS NOT NULL;",
             "    FOR SELECT KOD FROM ZAKAZ WHERE KOD_SMENA = :KS AND NUMBER_ZAKAZ = 0 INTO :BASKET",
             "    DO LEAVE;",
             "    IF (BASKET IS NOT NULL) THEN",
             "    BEGIN",
             "      UPDATE ZAKAZ_STR SET KOD_ZAKAZ = :BASKET, NAME_PARTNER = :NP WHERE KOD = :K;",
             "      FOR SELECT STATUS FROM SMENA WHERE KOD = :KS WITH LOCK INTO :SHIFT_STATUS DO BEGIN END",
             "      EXECUTE PROCEDURE UPDATE_ZAKAZ :BASKET, :KS;",
             "    END",
             "    ELSE DELETE FROM ZAKAZ_STR WHERE KOD = :K;",
             "    " + StoreLineTotalsInBlock("KZ"),
             "  END",
             "  SUSPEND;",
             "END"});
        // KZ is part of the search as well as K: a line that has already been moved to the basket
        // keeps its KOD but has another KOD_ZAKAZ, and must not give its portions back a second
        // time. KS selects the basket, which is the order with NUMBER_ZAKAZ 0 in that shift.
        w.ParamByName("K").AsInt64(lineKod);
        w.ParamByName("KZ").AsInt64(orderKod);
        w.ParamByName("KB").AsInt64(dishKod);
        w.ParamByName("KS").AsInt64(shift);
        w.ParamByName("NP").AsString(note);
        // Opened as a query because the block returns a row. Its SUSPEND comes last, so all the
        // changes have been made by the time the row can be read.
        w.Open();
        // GONE starts as 1 and turns 0 only when the locked line still belongs to this order.
        // KOLVO is then the quantity under lock, which the log reports.
        lineGone = w.IsEmpty() || w.FieldByName("GONE").AsInteger() != 0;
        deleted = lineGone ? 0.0 : w.FieldByName("KOLVO").AsFloat();
        w.Close();
        if (lineGone) {
            // Deleted elsewhere meanwhile, its portions already given back.
            Form_Base->TransactionWrite.Rollback();
            return;
        }
        Form_Main->WriteLog(kArea, LogHead() + ". Удалена строка: < " + dish + " > Количество = " +
                                       text::float_to_str(deleted));
    });
    if (!written) return;
    Reopen(Lines());
    // The dishes are read again because the deletion may have raised a limit.
    if (QGroup.Active()) OpenDishes();
    Form_Zakaz->ShowSumma();
}

// ------------------------------------------------------------------ the window

void TForm_Vibor::OpenDishes() {
    // Stopped first, so that a tick still pending does not open the same list a second time.
    TimerOpenStr.Enabled(false);
    QStr.Close();
    QStr.SQL = {kStrFrom, "WHERE MENU_STR.KOD_MENU_GROUP = :KMG AND MENU_STR.STATUS > '0' ORDER BY MENU_STR.NAME"};
    // With no group to read from, 0 is bound in place of a field of an empty query.
    QStr.ParamByName("KMG").AsInt64(HasRow(QGroup) ? QGroup.FieldByName("KOD").AsInt64() : 0);
    QStr.Open();
    if (const int h = OwnRowHeight(); h > 0) Grid_Str.RowHeight(h);
    Grid_Str.Enabled(true);
    Grid_Str.Color(ui::clWindow);
}

void TForm_Vibor::OpenSearch() {
    TimerOpenStr.Enabled(false);
    QStr.Close();
    // Searches the whole menu the current group belongs to, not just that group, and finds the
    // text anywhere in a name: "cake" also finds "Cheesecake". CB_ContextClick locks the group
    // grid during a search, so the menu does not change underneath it.
    QStr.SQL = {kStrFrom,
                "WHERE MENU_STR.KOD_MENU = :KM AND MENU_STR.STATUS > '0' AND UPPER(MENU_STR.NAME) CONTAINING "
                "UPPER(:T) ORDER BY MENU_STR.NAME"};
    QStr.ParamByName("KM").AsInt64(HasRow(QGroup) ? QGroup.FieldByName("KOD_SPISOK_MENU").AsInt64() : 0);
    QStr.ParamByName("T").AsString(E_Context.Text());
    QStr.Open();
    Grid_Str.Enabled(true);
    Grid_Str.Color(ui::clWindow);
}

void TForm_Vibor::FormShow(ui::Object&) {
    // FormHide detaches the grid, so the source has to be attached again at each showing.
    if (Form_Base && GridStrZakaz.DataSource() != &Form_Base->DSZakazStr) GridStrZakaz.DataSource(&Form_Base->DSZakazStr);
    Top(0);
    Left((ui::Application::instance().host().screenSize().width - Width()) / 2);
    // DataReady is lowered only while the check box is changed by code, and then returns to its
    // former value, which may have been false.
    const bool ready = DataReady;
    DataReady = false;
    CB_Context.Checked(false);
    DataReady = ready;
    E_Context.Text("");
    E_Context.Enabled(false);
    E_Context.Color(ui::clBtnFace);
    // While Form_Prg2 is showing, this window is open on top of it, so BitBtn14, which can open
    // that panel, is switched off together with the search, splash and delete buttons.
    const bool panel = IsShowing(Form_Prg2);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&BitBtn13, &BitBtn14, &Btn_ScreenSaver, &BtnDelete})
        c->Enabled(!panel);
}

void TForm_Vibor::FormHide(ui::Object&) {
    // The timer goes first: a later tick would open QStr again after it has been closed below.
    TimerOpenStr.Enabled(false);
    // The data module may go before this window at exit.
    GridStrZakaz.DataSource(nullptr);
    QGroup.Close();
    QStr.Close();
}

void TForm_Vibor::TimerOpenStrTimer(ui::Object&) {
    TimerOpenStr.Enabled(false);
    if (CB_Context.Checked())
        OpenSearch();
    else
        OpenDishes();
}

void TForm_Vibor::CB_ContextClick(ui::Object&) {
    const bool on = CB_Context.Checked();
    Grid_Group.Enabled(!on);
    Grid_Group.Color(on ? ui::clBtnFace : ui::clWindow);
    E_Context.Enabled(on);
    E_Context.Color(on ? ui::clWindow : ui::clBtnFace);
    if (on && Showing()) ActiveControl(&E_Context);
    // The list changes at once in both directions, to the search result or back to the group's
    // dishes, without the timer's delay.
    TimerOpenStrTimer(*this);
}

void TForm_Vibor::BtnAddClick(ui::Object&) {
    if (Form_Zakaz->CheckZakazStatus() || !HasRow(QStr)) return;
    // Key 0 asks SetZakazStr for a new line, so pressing the button twice on one dish gives two
    // lines of 1 and not one line of 2.
    std::int64_t key = 0;
    SetZakazStr(QStr, key, 1.0);
}

void TForm_Vibor::DigitClick(ui::Object& Sender) {
    if (LinesEmpty()) return E_Klava.Text("");
    // Digits are appended as text: Btn_Seven turns "1" into "17". Nothing is converted to a number
    // before ApplyTyped.
    E_Klava.Text(E_Klava.Text() + std::to_string(Sender.Tag()));
}

void TForm_Vibor::Btn_KomaClick(ui::Object&) {
    if (LinesEmpty()) return E_Klava.Text("");
    // One separator per number: once the flag is set, further presses change nothing until
    // Btn_BackClick removes the separator or the entry is finished.
    if (DecimalTyped) return;
    DecimalTyped = true;
    E_Klava.Text(E_Klava.Text() + text::locale().decimal_separator);
}

void TForm_Vibor::Btn_BackClick(ui::Object&) {
    if (LinesEmpty()) return E_Klava.Text("");
    std::string t = E_Klava.Text();
    if (t.empty()) return;
    if (t.back() == text::locale().decimal_separator) DecimalTyped = false;
    // The pad holds only digits and a one-byte separator, so dropping one byte drops one whole
    // character.
    t.pop_back();
    E_Klava.Text(t);
}

bool TForm_Vibor::CopyPrintedLine() {
    // True tells the caller that the current line may be changed: either it was not printed, or
    // the user agreed and an unprinted copy has become the current line. Callers must therefore
    // read the line's KOD after this call, not before it.
    if (Lines().FieldByName("PRINT_SECTION").AsInteger() <= 0) return true;
    if (!Confirm("Данная строчка заказа уже отпечатана на принтере секции и количество в ней не может быть изменено. "
                 "Добавить это блюдо в новую строку заказа ?",
                 "Изменение количества")) {
        // Declining drops the number typed here and the one in Form_Zakaz, whose pad works with
        // its own text and flag.
        E_Klava.Text("");
        DecimalTyped = false;
        Form_Zakaz->E_Klava.Text("");
        Form_Zakaz->DecimalTyped = false;
        return false;
    }
    const std::string typed = E_Klava.Text();
    const bool decimal = DecimalTyped;
    if (!Form_Zakaz->AddZakazStr(Lines())) return false;
    Reopen(Lines());
    // The copy is expected at the end of the list; making it current is what directs the caller's
    // change to it and not to the printed line.
    Lines().Last();
    // Moving the cursor cleared the pad; the typed number is for the copy.
    E_Klava.Text(typed);
    DecimalTyped = decimal;
    return true;
}

void TForm_Vibor::OpenLimitRecord() {
    db::Query& lim = Form_Kolvo->QReadLimit;
    lim.Close();
    // The dish is taken from the order line, not from the dish list, where a different dish may be
    // selected. ApplyKolvo uses KOD, LIMIT and NAME from this row.
    lim.SQL = {"SELECT KOD, LIMIT, NAME FROM MENU_STR WHERE KOD = " +
               std::to_string(Lines().FieldByName("KOD_BLUDO").AsInt64())};
    lim.Open();
}

void TForm_Vibor::ApplyTyped(bool addToLine) {
    if (Form_Zakaz->CheckZakazStatus()) return;
    if (LinesEmpty()) return E_Klava.Text("");
    if (!CopyPrintedLine()) return;
    if (E_Klava.Text().empty()) {
        // Confirming an empty pad during a search sends the focus back to the search box, ready
        // for the next dish.
        if (!addToLine && CB_Context.Checked() && Showing()) ActiveControl(&E_Context);
        return;
    }
    double typed = 0.0;
    if (!text::try_str_to_float(E_Klava.Text(), typed)) return E_Klava.Text("");
    // Form_Kolvo is not shown here; its edit only hands the value to ApplyKolvo. With 2 on the
    // line and 1.5 typed, adding passes 3.5 and replacing passes 1.5.
    Form_Kolvo->E_Kolvo.Text(addToLine ? text::float_to_str(Lines().FieldByName("KOLVO").AsFloat() + typed)
                                       : E_Klava.Text());
    OpenLimitRecord();
    const bool done = ApplyKolvo();
    E_Klava.Text("");
    DecimalTyped = false;
    // After a successful change the cursor steps to the next line, so quantities can be typed one
    // after another down the order. On the last line it stays put.
    if (done && Lines().RecNo() < Lines().RecordCount()) Lines().Next();
    Form_Kolvo->QReadLimit.Close();
}

void TForm_Vibor::Btn_OKSClick(ui::Object&) { ApplyTyped(false); }
void TForm_Vibor::Btn_AddClick(ui::Object&) { ApplyTyped(true); }

void TForm_Vibor::BtnPlusClick(ui::Object&) {
    if (Form_Zakaz->CheckZakazStatus() || LinesEmpty()) return;
    // From STATUS 2 on, the quantity is fixed, except while Form_Itogi is showing.
    if (Zakaz().FieldByName("STATUS").AsInteger() >= 2 && !ItogiShowing()) return;
    if (!CopyPrintedLine()) return;
    // Read after CopyPrintedLine, which may have made a new line current; the cursor comes back to
    // this key once the dialog has closed.
    const std::int64_t line = Lines().FieldByName("KOD").AsInt64();
    OpenLimitRecord();
    Form_Kolvo->E_Name.Text(Lines().FieldByName("NAME_BLUDO").AsString());
    Form_Kolvo->E_Kolvo.Text(text::format_float("0.00", Lines().FieldByName("KOLVO").AsFloat()));
    if (Form_Kolvo->ShowModal() == ui::mrOk) ApplyKolvo();
    Form_Kolvo->QReadLimit.Close();
    LocateKod(Lines(), line);
}

void TForm_Vibor::Btn_ScreenSaverClick(ui::Object&) {
    // ReturnToSplash outlives this window's closing. BitBtn13Click and BitBtn14Click test it after
    // their dialogs and press this button themselves, so nested windows close one after another.
    ReturnToSplash = true;
    ModalResult(ui::mrCancel);
}

TForm_Vibor::~TForm_Vibor() {
    // The grids go after the sources declared behind them.
    Grid_Group.DataSource(nullptr);
    Grid_Str.DataSource(nullptr);
    GridStrZakaz.DataSource(nullptr);
}

// ------------------------------------------------------------------ lists and keys

namespace {
// Which list a scroll button moves, its direction (0 up, 1 down) and its pace.
struct ScrollButton {
    // A pointer to member lets one constant table serve both SetupScrollButtons and Layout, with
    // the button taken from the window at hand.
    ui::BitBtn TForm_Vibor::*button;
    bool groups;
    int direction;
    int interval;
};
// The order counts: Layout places the buttons in this sequence and works out their arrows from the
// position. Each list needs three entries up, from fast to slow, and then three down, from slow to
// fast. A shorter interval is a faster pace.
const ScrollButton kScrollButtons[] = {
    {&TForm_Vibor::BitBtn1, false, 0, 50},  {&TForm_Vibor::BitBtn2, false, 0, 90},
    {&TForm_Vibor::BitBtn4, false, 0, 150}, {&TForm_Vibor::BitBtn3, false, 1, 150},
    {&TForm_Vibor::BitBtn6, false, 1, 90},  {&TForm_Vibor::BitBtn5, false, 1, 50},
    {&TForm_Vibor::BitBtn12, true, 0, 60},  {&TForm_Vibor::BitBtn11, true, 0, 100},
    {&TForm_Vibor::BitBtn10, true, 0, 150}, {&TForm_Vibor::BitBtn9, true, 1, 150},
    {&TForm_Vibor::BitBtn8, true, 1, 100},  {&TForm_Vibor::BitBtn7, true, 1, 60},
};
}  // namespace

void TForm_Vibor::SetupScrollButtons() {
    Timer_Scroll.Enabled(false);
    TimerScroll2.Enabled(false);
    Timer_Scroll.OnTimer = ui::method(this, &TForm_Vibor::Timer_ScrollTimer);
    TimerScroll2.OnTimer = ui::method(this, &TForm_Vibor::TimerScroll2Timer);
    for (const ScrollButton& b : kScrollButtons) {
        ui::BitBtn& btn = this->*b.button;
        btn.OnMouseDown = [this, b](ui::Object&, ui::MouseButton, ui::ShiftState, int, int) {
            // Both timers read this one direction, so it has to be set before the first step and
            // before the timer starts.
            ScrollDirection = b.direction;
            ui::Timer& t = b.groups ? TimerScroll2 : Timer_Scroll;
            // The first step comes at once, so a short click moves one row; holding the button
            // repeats the step at the entry's interval until the mouse button is released.
            ScrollOne(b.groups ? QGroup : QStr);
            t.Interval(b.interval);
            t.Enabled(true);
        };
        btn.OnMouseUp = [this, b](ui::Object&, ui::MouseButton, ui::ShiftState, int, int) {
            (b.groups ? TimerScroll2 : Timer_Scroll).Enabled(false);
        };
    }
}

void TForm_Vibor::Layout() {
    using namespace ui::layout;
    constexpr int kListRowHeight = 26;
    SetBounds(0, 0, 799, 566);
    Label1.SetBounds(Margin, Margin, 799 - 2 * Margin, LabelHeight);
    const int top = Margin + LabelHeight + Gap, split = 300, bottom = 566 - Margin;
    const int scrollW = 34;

    // Upper half: the groups on the left, the dishes with their search on
    // the right, each list with its column of scroll keys (fastest outside).
    Grid_Group.SetBounds(Margin, top, 200, split - top - Gap - FieldHeight - Gap);
    E_Partner.SetBounds(Margin, split - Gap - FieldHeight, 200, FieldHeight);
    const int groupKeys = Margin + 200 + 4, dishesX = groupKeys + scrollW + Gap;
    const int dishKeys = 799 - Margin - scrollW;
    CB_Context.SetBounds(dishesX, top, 150, FieldHeight);
    E_Context.SetBounds(dishesX + 150 + Gap, top, dishKeys - 4 - dishesX - 150 - Gap, FieldHeight);
    Grid_Str.SetBounds(dishesX, top + FieldHeight + Gap, dishKeys - 4 - dishesX, split - Gap - top - FieldHeight - Gap);
    // Rows a finger or a hurried click picks without catching the neighbour.
    for (ui::DataGrid* g : {&Grid_Group, &Grid_Str}) g->RowHeight(kListRowHeight);
    std::vector<ui::Control*> groupCol, dishCol;
    int rank = 0;
    for (const ScrollButton& b : kScrollButtons) {
        ui::BitBtn& btn = this->*b.button;
        // Three paces each way: more arrows, faster.
        const int arrows = b.direction == 0 ? 3 - rank % 3 : rank % 3 + 1;
        std::string caption;
        for (int k = 0; k < arrows; ++k) caption += b.direction == 0 ? "▲" : "▼";
        btn.Caption(caption);
        // Three arrows are called fast and one slow; the middle pace gets the bare direction.
        btn.Hint(std::string(b.direction == 0 ? "Вверх" : "Вниз") + (arrows == 3 ? " быстро" : arrows == 1 ? " медленно" : ""));
        btn.ShowHint(true);
        (b.groups ? groupCol : dishCol).push_back(&btn);
        ++rank;
    }
    Grid(groupCol, 1, {groupKeys, top, groupKeys + scrollW, split - Gap}, 4);
    Grid(dishCol, 1, {dishKeys, top, dishKeys + scrollW, split - Gap}, 4);

    // Lower half: the order's lines, the number pad, the actions.
    const int linesW = 380, padX = Margin + linesW + Gap, padW = 168, actX = padX + padW + Gap;
    GridStrZakaz.SetBounds(Margin, split, linesW, bottom - split);
    E_Klava.SetBounds(padX, split, padW, 32);
    Btn_Back.Caption("←");
    Btn_Back.Hint("Стереть последнюю цифру");
    Btn_OKS.Caption("OK");
    Btn_OKS.Hint("Набранное количество в текущую строку");
    Btn_Add.Caption("+");
    Btn_Add.Hint("Добавить набранное количество к текущей строке");
    for (ui::Control* c : {&Btn_Back, &Btn_OKS, &Btn_Add}) c->ShowHint(true);
    const orders::DigitKeys digits{&Btn_Zero, &Btn_One, &Btn_Two,   &Btn_Three, &Btn_Four,
                                   &Btn_Five, &Btn_Six, &Btn_Seven, &Btn_Eight, &Btn_Nine};
    orders::PlaceKeypad(digits, &Btn_Koma, &Btn_Back, {padX, split + 32 + 6, padX + padW, bottom},
                        {nullptr, &Btn_Add, nullptr, &Btn_OKS}, 4);
    orders::TouchFont({&E_Klava, &Btn_Koma, &Btn_Back, &Btn_OKS, &Btn_Add}, 12);
    for (ui::Button* d : digits) orders::TouchFont({d}, 12);

    // Two buttons with one gap between them fill the column. Integer division may leave one pixel
    // over on the right.
    const int actW = 799 - Margin - actX, half = (actW - Gap) / 2;
    BtnAdd.SetBounds(actX, split, actW, 50);
    orders::TouchFont({&BtnAdd}, 11);
    BtnDelete.SetBounds(actX, split + 50 + Gap, actW, 42);
    int y = BtnDelete.Top() + 42 + Gap;
    for (auto [a, b] : {std::pair<ui::Control*, ui::Control*>{&BtnPlus, &BtnPrintSection}, {&BitBtn13, &BitBtn14}}) {
        Row({a, b}, actX, y, half, 42);
        y += 42 + Gap;
    }
    // The last pair is measured from the bottom edge and not from y, so it stays in line with the
    // end of the grid and the keypad.
    Btn_ScreenSaver.SetBounds(actX, bottom - 42, half, 42);
    Btn_ScreenSaver.Caption("Заставка");
    Btn_ScreenSaver.Hint("Вернуться на заставку");
    BtnExit.Caption("Выход");
    BtnExit.SetBounds(actX + half + Gap, bottom - 42, half, 42);
}

void TForm_Vibor::ScrollOne(db::Query& q) {
    if (!HasRow(q)) return;
    // RecNo counts from 1. At either end of the list nothing moves, so a button held down there
    // does not run past the first or last row.
    if (ScrollDirection == 0 && q.RecNo() > 1) q.Prior();
    if (ScrollDirection == 1 && q.RecNo() < q.RecordCount()) q.Next();
}

void TForm_Vibor::Timer_ScrollTimer(ui::Object&) { ScrollOne(QStr); }
void TForm_Vibor::TimerScroll2Timer(ui::Object&) { ScrollOne(QGroup); }

void TForm_Vibor::QGroupBeforeScroll(db::Query& q) {
    if (Showing()) DishReload{QStr, Grid_Str, TimerOpenStr}.BeforeGroupMove(q);
}

void TForm_Vibor::QGroupAfterScroll(db::Query&) {
    if (!Showing()) return;
    // A number typed before the group changed is dropped, so it cannot end up on a line by a later
    // OK.
    E_Klava.Text("");
    DecimalTyped = false;
    DishReload{QStr, Grid_Str, TimerOpenStr}.Hold();
}

void TForm_Vibor::QStrAfterScroll(db::Query& q) {
    // The pad is emptied whenever the dish cursor moves. Reading the dish list again after a write
    // may move it too, so ApplyTyped and CopyPrintedLine copy the typed number out beforehand.
    E_Klava.Text("");
    DecimalTyped = false;
    E_Partner.Text(HasRow(q) ? q.FieldByName("NAME_PARTNER_MEROV_PROGRAM").AsString() : std::string());
}

void TForm_Vibor::E_ContextKeyUp(ui::Object&, int& Key, ui::ShiftState) {
    // 38 and 40 are the up and down arrows. They leave the search text as it was, so the dish list
    // need not be refreshed for them.
    if (Key != 38 && Key != 40) DishReload{QStr, Grid_Str, TimerOpenStr}.Hold();
}

// A new key press cancels the opening that the previous letter had set off, so the search does not
// run in the middle of a word.
void TForm_Vibor::E_ContextKeyDown(ui::Object&, int&, ui::ShiftState) { TimerOpenStr.Enabled(false); }

void TForm_Vibor::GridStrZakazGetCellParams(ui::Object&, ui::CellParams& p) {
    db::Query& l = Lines();
    if (!l.Active() || p.Row < 0 || p.Row >= l.RecordCount()) return;
    // The bound is the one CopyPrintedLine uses: a grey row is a line whose quantity can only be
    // changed by way of a copy.
    if (l.FieldByName("PRINT_SECTION").AsIntegerAt(p.Row) > 0) p.Background = ui::clBtnFace;
}

void TForm_Vibor::StepQuantity(int step) {
    if (LinesEmpty() || Zakaz().FieldByName("STATUS").AsInteger() > 1) return;
    const std::int64_t line = Lines().FieldByName("KOD").AsInt64();
    double q = Lines().FieldByName("KOLVO").AsFloat();
    // Only the sign of step matters, and the result is merely proposed in the dialog. 3 becomes 4
    // or 2; a quantity of 1 or less is not lowered, so stepping down cannot reach zero.
    if (step > 0)
        q += 1;
    else if (q > 1)
        q -= 1;
    OpenLimitRecord();
    Form_Kolvo->E_Name.Text(Lines().FieldByName("NAME_BLUDO").AsString());
    Form_Kolvo->E_Kolvo.Text(text::format_float("0.00", q));
    if (Form_Kolvo->ShowModal() == ui::mrOk) ApplyKolvo();
    // Closed whether or not the user confirmed, since the record was opened for this one dialog.
    Form_Kolvo->QReadLimit.Close();
    Form_Zakaz->ShowSumma();
    LocateKod(Lines(), line);
    if (Showing()) ActiveControl(&GridStrZakaz);
}

void TForm_Vibor::EditKolvo(ui::Object&, int& Key, ui::ShiftState) {
    // Whatever the key, an opening of the dish list that is still waiting is called off first, so
    // it does not come between two digits of a number.
    TimerOpenStr.Enabled(false);
    const int key = Key;
    // Btn_OKS shares this handler, so digits and Enter pressed next still arrive here after the
    // focus has moved.
    auto focusOk = [this] {
        if (Showing() && Btn_OKS.Enabled()) ActiveControl(&Btn_OKS);
    };
    ui::Button* digits[] = {&Btn_Zero, &Btn_One, &Btn_Two,   &Btn_Three, &Btn_Four,
                            &Btn_Five, &Btn_Six, &Btn_Seven, &Btn_Eight, &Btn_Nine};
    if (key >= 48 && key <= 57) {
        // Codes 48 to 57 are the digits of the main keyboard and 96 to 105 those of the numeric
        // pad: 53 - 48 and 101 - 96 both pick Btn_Five.
        KeyClick(*digits[key - 48]);
        focusOk();
    } else if (key >= 96 && key <= 105) {
        KeyClick(*digits[key - 96]);
        focusOk();
    } else if (key == 110 || key == 190 || key == 191 || key == 188 || key == 111) {
        // Comma, period, slash and the numeric pad's decimal and divide keys all enter the
        // locale's separator, so the keyboard layout does not matter.
        KeyClick(Btn_Koma);
        focusOk();
    } else if (key == 13) {
        KeyClick(Btn_OKS);
        if (CB_Context.Checked() && E_Klava.Text().empty() && Showing()) ActiveControl(&E_Context);
    } else if (key == 8) {
        KeyClick(Btn_Back);
        focusOk();
    } else if (key == 107 && !E_Klava.Text().empty()) {
        // This branch must stand before the next one: with a number typed, the plus key adds that
        // number to the line; with an empty pad it falls through to StepQuantity.
        KeyClick(Btn_Add);
        if (Showing()) ActiveControl(&GridStrZakaz);
    } else if (key == 107 || key == 109) {
        StepQuantity(key == 107 ? 1 : -1);
    } else if (key == 45) {
        KeyClick(BtnAdd);
    } else if (key == 46) {
        KeyClick(BtnDelete);
    } else if (key == 27) {
        KeyClick(BtnExit);
    } else {
        // Other keys, such as the arrows, leave Key as it was, and the focused control handles
        // them in its usual way.
        return;
    }
    // A zero code marks the key as handled, so the focused grid or button does not act on the same
    // Enter, Insert or Delete once more.
    Key = 0;
}

// ------------------------------------------------------------------ other buttons

void TForm_Vibor::BtnPrintSectionClick(ui::Object&) {
    if (Form_Zakaz->CheckZakazStatus()) return;
    Form_Section->PrepareSections();
    Form_Section->ShowModal();
}

void TForm_Vibor::BitBtn13Click(ui::Object&) {
    if (Form_Zakaz->CheckZakazStatus()) return;
    E_Context.Text("");
    // Search mode lasts only as long as Form_Klaviatura is open. The text is emptied before and
    // after, so neither an old search nor this one carries over.
    CB_Context.Checked(true);
    Form_Klaviatura->ShowModal();
    CB_Context.Checked(false);
    E_Context.Text("");
    if (ReturnToSplash) Btn_ScreenSaver.Click();
}

void TForm_Vibor::BitBtn14Click(ui::Object&) {
    if (Form_Zakaz->CheckZakazStatus()) return;
    // Set anew at each opening, as the form stays in memory and the current user may have changed
    // since.
    Form_Prg->Btn_Setup.Enabled(CurrentUserStatus < kStatusCustomer);
    if (Form_Main->CB_FF2.Checked())
        Form_Prg2->ShowModal();
    else
        Form_Prg->ShowModal();
    // The dialog may have ended with a wish to return to the splash screen; this window then
    // closes too, by way of its own button.
    if (ReturnToSplash) Btn_ScreenSaver.Click();
}
