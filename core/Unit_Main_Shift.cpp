// The shift chief's sheet of the main window: the shift list with the menu of
// the selected shift, and the life of a shift: opening, closing (with the Z
// report), the rollover of the orders sheet, deletion, marking as sent, the
// replacement of the open shift's menu and the sort order of the lists.

#include <functional>
#include <string>

#include "accounts/Unit_Itogi.h"
#include "core/Amounts.h"
#include "core/Globals.h"
#include "core/KitchenDue.h"
#include "core/RecordWriter.h"
#include "core/ShiftCloseBlocks.h"
#include "core/ShiftRules.h"
#include "core/Unit_Base.h"
#include "core/Unit_Main.h"
#include "core/Unit_NewSmena.h"
#include "core/Unit_Period.h"
#include "core/schema/schema.h"
#include "orders/OrderData.h"
#include "orders/Unit_Menu.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_VariantsPrint.h"
#include "platform/text/format.h"

namespace {

using orders::WriteStatement;

const char* const kChiefArea = "Начальник смены";
const char* const kDeleteCaption = "Удаление смен";

void Reopen(db::Query& q) {
    q.Close();
    q.Open();
}

bool Confirm(const std::string& text, const std::string& caption) {
    return ui::Application::instance().MessageBox(text, caption, ui::MB_OKCANCEL | ui::MB_ICONQUESTION) == ui::IDOK;
}

// A reading statement on QRead1: true when it finds a row.
bool Finds(std::initializer_list<std::string> lines, const std::function<void(db::Query&)>& bind = {}) {
    db::Query& q = Form_Base->QRead1;
    q.Close();
    q.SQL.Clear();
    for (const std::string& l : lines) q.SQL.Add(l);
    if (bind) bind(q);
    q.Open();
    const bool found = !q.IsEmpty();
    q.Close();
    return found;
}

std::string Field(db::Query& q, const char* name) { return q.FieldByName(name).AsString(); }

// The shift's cash in an audit line, as its list row shows it: KASSA, and
// beside it, when the shift has discounts by sum (which KASSA leaves in),
// those and the cash its register took.
std::string CashFigures(db::Query& shifts) {
    std::string text = ", Касса " + Field(shifts, "KASSA");
    if (TForm_Base::HasSumDiscount(shifts.FieldByName("KASSA").AsFloat(), shifts.FieldByName("REAL_KASSA").AsFloat()))
        text += ", Скидка суммой " + Field(shifts, "Dolg") + ", Наличные " + Field(shifts, "REAL_KASSA");
    return text;
}

std::string LogDate(text::DateTime d) { return text::format_datetime("dd.mm.yyyy", d); }

bool PrintServer() { return Form_VariantsPrint && Form_VariantsPrint->RG_KS.ItemIndex() == 2; }
bool FiscalRegisterUsed() { return Form_MyPrint && Form_MyPrint->RG_FR.ItemIndex() > 0; }

void LocateShift(std::int64_t kod) {
    db::Query& q = Form_Base->QSmena;
    if (HasRow(q)) q.Locate("KOD", db::Value(static_cast<long long>(kod)));
}

// The open shift's key, read now (another workstation may have opened it); 0
// when none is open.
std::int64_t OpenShiftKod() {
    db::Query& q = Form_Base->QRead1;
    q.Close();
    q.SQL = {"SELECT KOD FROM SMENA WHERE STATUS < 3"};
    q.Open();
    const std::int64_t kod = q.IsEmpty() ? 0 : q.FieldByName("KOD").AsInt64();
    q.Close();
    return kod;
}

// Stops the print server's poll for the length of a close and starts it
// again on every way out when this workstation is the print server.
class PrintServerPause {
public:
    PrintServerPause() { Form_Base->Timer_Start.Enabled(false); }
    ~PrintServerPause() {
        if (PrintServer()) Form_Base->Timer_Start.Enabled(true);
    }
    PrintServerPause(const PrintServerPause&) = delete;
    PrintServerPause& operator=(const PrintServerPause&) = delete;
};

}  // namespace

// ------------------------------------------------------------------ set-up

void TForm_Main::SetupShiftSheet() {
    ui::GridColumns& c = GridSmena.Columns();
    c.Add("DATE_OPEN", "Дата", 70);
    c.Add("FIO", "Нач. смены", 120);
    c.Add("SUMMA_ZAKAZOV", "Сумма", 70).DisplayFormat(core::MoneyFormat);
    c.Add("SKIDKA", "Скидка", 60).DisplayFormat(core::MoneyFormat);
    c.Add("NACENKA", "Наценка", 60).DisplayFormat(core::MoneyFormat);
    c.Add("TAKE_FROM_LS", "С лиц.сч.", 70).DisplayFormat(core::MoneyFormat);
    c.Add("SEND_TO_LS", "На лиц.сч.", 74).DisplayFormat(core::MoneyFormat);
    c.Add("KASSA", "Касса", 70).DisplayFormat(core::MoneyFormat);
    // Shown only with the cash-desk settings of the accounts.
    ui::GridColumn& cash = c.Add("REAL_KASSA", "Наличные", 70);
    cash.DisplayFormat(core::MoneyFormat);
    cash.Visible(false);
    ui::GridColumn& dolg = c.Add("Dolg", "СкидСумм", 70);
    dolg.DisplayFormat("#.00");
    dolg.Visible(false);
    Grid_GroupMenu.Columns().Add("NAME_GROUP", "Наименование гуппы блюд", 280);
    Grid_StrMenu.Columns().Add("NAME", "Наименование блюда", 280);
    Grid_StrMenu.Columns().Add("CENA", "Цена", 70).DisplayFormat(core::MoneyFormat);

    BtnMenu.Caption("Меню");
    BtnMenu.Hint("Работа с меню");
    BtnItogiS.Hint("Итоги смен");
    Btn_Sort.Caption("Сортировка");
    Btn_Sort.Hint("Изменить сортировку смен");
    Btn_X.Caption("X-отчёт");
    Btn_Z.Caption("Z-отчёт");
    Btn_OpenCloseSmena.Hint("Закрытие старой и открытие новой смены");

    BtnNewS.OnClick = ui::method(this, &TForm_Main::BtnNewSClick);
    BtnCloseS.OnClick = ui::method(this, &TForm_Main::BtnCloseSClick);
    M_CloseSmena.OnClick = ui::method(this, &TForm_Main::M_CloseSmenaClick);
    BtnDelS.OnClick = ui::method(this, &TForm_Main::BtnDelSClick);
    M_DelSmena.OnClick = ui::method(this, &TForm_Main::M_DelSmenaClick);
    M_OtmSmena.OnClick = ui::method(this, &TForm_Main::M_OtmSmenaClick);
    M_ChangeMenu.OnClick = ui::method(this, &TForm_Main::M_ChangeMenuClick);
    PopupSmena.OnPopup = ui::method(this, &TForm_Main::PopupSmenaPopup);
    Btn_Sort.OnClick = ui::method(this, &TForm_Main::Btn_SortClick);
    BtnItogiS.OnClick = ui::method(this, &TForm_Main::BtnItogiSClick);
    BtnMenu.OnClick = ui::method(this, &TForm_Main::BtnMenuClick);
    Sheet_Boss.OnShow = ui::method(this, &TForm_Main::Sheet_BossShow);
    GridSmena.OnGetCellParams = ui::method(this, &TForm_Main::GridSmenaGetCellParams);
    GridSmena.OnDblClick = ui::method(this, &TForm_Main::GridSmenaDblClick);
    Grid_GroupMenu.OnDblClick = ui::method(this, &TForm_Main::Grid_GroupMenuDblClick);
    Btn_OpenCloseSmena.OnClick = ui::method(this, &TForm_Main::Btn_OpenCloseSmenaClick);
    Btn_X.OnClick = ui::method(this, &TForm_Main::Btn_XClick);
    Btn_Z.OnClick = ui::method(this, &TForm_Main::Btn_ZClick);
}

// ------------------------------------------------------------------ the sheet

void TForm_Main::Sheet_BossShow(ui::Object&) {
    if (!DataReady || !Form_Base) return;
    // The list stands on the open shift, the one the sheet's buttons close
    // and change; with none open, on the shift it stood on.
    db::Query& shifts = Form_Base->QSmena;
    std::int64_t at = OpenShiftKod();
    if (at == 0 && HasRow(shifts)) at = shifts.FieldByName("KOD").AsInt64();
    Reopen(shifts);
    if (at != 0) LocateShift(at);
    Timer_Open_MenuTimer(*this);
}

void TForm_Main::GridSmenaDblClick(ui::Object&) { Timer_Open_MenuTimer(*this); }
void TForm_Main::Grid_GroupMenuDblClick(ui::Object&) { Timer_Open_Menu_StrTimer(*this); }

void TForm_Main::GridSmenaGetCellParams(ui::Object&, ui::CellParams& p) {
    const int status = Form_Base->QSmena.FieldByName("STATUS").AsIntegerAt(p.Row);
    // Closed shifts grey; those whose totals went out also bold.
    if (status > 10) p.Background = ui::clBtnFace;
    if (status > 20 && status <= 30) p.Font.Style(p.Font.Style() | ui::fsBold);
}

void TForm_Main::PopupSmenaPopup(ui::Object&) {
    db::Query& q = Form_Base->QSmena;
    const bool open = HasRow(q) && q.FieldByName("STATUS").AsInteger() <= 10;
    M_CloseSmena.Enabled(open);
    M_ChangeMenu.Enabled(open);
}

void TForm_Main::BtnItogiSClick(ui::Object&) { Form_Itogi->ShowModal(); }

void TForm_Main::BtnMenuClick(ui::Object&) {
    Form_Menu->ShowModal();
    Sheet_BossShow(*this);
}

void TForm_Main::Btn_SortClick(ui::Object&) {
    const bool descending = !Finds({"SELECT KOD FROM MY_PARAM WHERE NAME_PARAM = :N"},
                                   [](db::Query& q) { q.ParamByName("N").AsString("sorting_desc"); });
    db::Query& shifts = Form_Base->QSmena;
    shifts.Close();
    shifts.SQL = TForm_Base::ShiftListSQL(descending);
    SortDescending = descending;
    shifts.Open();

    // The order is kept for the next start; no audit line.
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        db::Query& w = WriteStatement({descending ? "INSERT INTO MY_PARAM (NAME_PARAM) VALUES (:N)"
                                                  : "DELETE FROM MY_PARAM WHERE NAME_PARAM = :N"});
        w.ParamByName("N").AsString("sorting_desc");
        w.ExecSQL();
    });

    // The totals window reopens its list itself.
    db::Query& totals = Form_Itogi->QSmenaI;
    totals.Close();
    totals.SQL.SetText(shifts.SQL.Text());
}

// ------------------------------------------------------------------ opening

void TForm_Main::BtnNewSClick(ui::Object&) {
    if (!OpenShiftMenuLists("ORDER BY KOD DESCENDING")) {
        ui::ShowMessage(
            "Для открытия смены нет меню! Если у вас в настройках разрешено использовать меню только которые получены "
            "из \"Merovik\" то меню набранные вручную или скопированые для открытия смены не могут быть использованы !");
        return;
    }
    if (Finds({"Select STATUS from SMENA WHERE STATUS < 3"})) {
        ui::ShowMessage("У Вас уже открыта смена !");
        return;
    }

    // The newest shift's menu is drawn marked in the dialog.
    db::Query& read = Form_Base->QRead1;
    read.Close();
    read.SQL = {"SELECT MAX(KOD) AS MAX_KOD FROM SMENA"};
    read.Open();
    std::int64_t marked = read.FieldByName("MAX_KOD").AsInt64();
    read.Close();
    if (marked > 0) {
        read.SQL = {"SELECT KOD_MENU FROM SMENA WHERE KOD = " + std::to_string(marked)};
        read.Open();
        marked = read.IsEmpty() ? 0 : read.FieldByName("KOD_MENU").AsInt64();
        read.Close();
    }
    Form_NewSmena->MarkedMenuKod = marked;

    Form_NewSmena->ShowModal();

    // Whatever the dialog's result: the panels reload their menu, and the
    // print queue of the old shift goes.
    QuickPanelLoaded = false;
    TouchPanelLoaded = false;
    Reopen(Form_Base->QSmenaOpen);
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        core::shift_rules::EmptyPrintQueue(Writer, "Новая смена");
    });
}

// ------------------------------------------------------------------ closing

void TForm_Main::M_CloseSmenaClick(ui::Object& Sender) { BtnCloseSClick(Sender); }

void TForm_Main::BtnCloseSClick(ui::Object&) {
    PrintServerPause pause;
    ShiftCloseDone = false;
    db::Query& shifts = Form_Base->QSmena;
    if (!HasRow(shifts)) return;
    if (shifts.FieldByName("STATUS").AsInteger() > 10) {
        ui::ShowMessage("Эта смена уже закрыта !");
        return;
    }
    const std::int64_t kod = shifts.FieldByName("KOD").AsInt64();
    // Open orders, unfinished receipts and receipt jobs of the shift's day.
    core::shift_rules::CloseBlocks blocks = core::shift_rules::FindCloseBlocks(Form_Base->QRead1, kod);
    if (!blocks.Empty()) {
        orders::RefuseShiftClose(blocks);
        return;
    }
    // Dishes the kitchen never got do not stop the close (the guests have
    // paid), but the question names their orders: the close settles them as
    // not sent.
    const std::string kitchen = core::shift_rules::KitchenOwedText(KitchenOwedNumbers());
    if (!Confirm((kitchen.empty() ? "" : kitchen + "\n\n") + "Подтвердите закрытие смены !", "Закрытие смены")) return;

    // The list row as shown before the close.
    const std::string logText = "Закрыта смена Н/Смены " + Field(shifts, "FIO") + ", Сумма " +
                                Field(shifts, "SUMMA_ZAKAZOV") + ", Скидка " + Field(shifts, "SKIDKA") +
                                ", С Л/счетов " + Field(shifts, "TAKE_FROM_LS") + ", На Л/Счета " +
                                Field(shifts, "SEND_TO_LS") + CashFigures(shifts);

    // Another workstation may have closed the shift, opened an order in it,
    // begun a receipt or queued one since the question: all is tested again
    // inside the transaction that closes it, behind the lock on the shift's
    // row.
    const char* refusal = nullptr;
    // A close whose commit's answer was lost: the shift's row tells.
    core::writer::FindLostCommit([&] {
        core::shift_rules::RetryOnConflict(Form_Base->TransactionWrite, [&] {
            refusal = nullptr;
            blocks = {};
            core::writer::StartWrite(Form_Base->TransactionWrite);
            try {
                core::shift_rules::TakeNewOrderTurn(WriteStatement({}));
                db::Query& w = WriteStatement({"SELECT STATUS FROM SMENA WHERE KOD = " + std::to_string(kod) + " WITH LOCK"});
                w.Open();
                const bool closed = w.IsEmpty() || w.FieldByName("STATUS").AsInteger() >= 10;
                w.Close();
                if (closed) refusal = "Эта смена уже закрыта !";
                if (!refusal) blocks = core::shift_rules::FindCloseBlocks(WriteStatement({}), kod);
                if (refusal || !blocks.Empty()) {
                    Form_Base->TransactionWrite.Rollback();
                    return;
                }
                db::StoredProc& proc = Form_Base->MyStoredProc;
                proc.StoredProcName = "CLOSE_SMENA";
                proc.ParamByName("KOD_SMENA").AsInt64(kod);
                proc.ExecProc();
                core::shift_rules::EmptyPrintQueue(Writer, kChiefArea);
                // What the kitchen never got of the closed shift is not sent later.
                for (const std::int64_t number : core::kitchen_due::SettleClosed(WriteStatement({}), Form_Base->MyDB))
                    WriteLog("Секции", core::kitchen_due::NotSentText(number));
            } catch (...) {
                core::writer::RollbackQuietly(&Form_Base->TransactionWrite);
                throw;
            }
            WriteLog(kChiefArea, logText);
        });
    }, [&] {
        db::Query& q = orders::ReadStatement({"SELECT STATUS FROM SMENA WHERE KOD = :K"},
                                             [&](db::Query& r) { r.ParamByName("K").AsInt64(kod); });
        const bool closed = !q.IsEmpty() && q.FieldByName("STATUS").AsInteger() >= 10;
        q.Close();
        return closed;
    }, [&] {
        Reopen(shifts);
        LocateShift(kod);
    });
    if (!blocks.Empty()) {
        orders::RefuseShiftClose(blocks);
        return;
    }
    if (refusal) {
        ui::ShowMessage(refusal);
        return;
    }

    // The closed shifts' rows read again by key: the list of every shift
    // is not read again, so the close does not grow with the years. The
    // procedure closes any other open shift with it (the open-shift list
    // still holds the rows read before the close).
    const std::int64_t alsoOpen = HasRow(Form_Base->QSmenaOpen) ? Form_Base->QSmenaOpen.FieldByName("KOD").AsInt64() : 0;
    bool shown = false;
    try {
        if (alsoOpen && alsoOpen != kod) Form_Base->RefreshShiftRow(alsoOpen);
        shown = Form_Base->RefreshShiftRow(kod);
    } catch (const db::Error&) {
    }
    if (!shown) {
        Reopen(shifts);
        LocateShift(kod);
    }
    Reopen(Form_Base->QSmenaOpen);
    ShiftCloseDone = true;
    // Once a day, with the day's orders and lines in: the reports of the
    // next days are planned on what the tables hold now. Measuring takes
    // longer as the tables grow, so it runs aside on an attachment of its
    // own; the close never waits for it, and a refusal changes nothing.
    core::schema::RefreshIndexStatisticsAside(Form_Base->MyDB);

    // The register's own shift; its outcome leaves the closed shift as it is.
    if (FiscalRegisterUsed() &&
        Confirm("Выдать Z-отчёт (закрытие смены на кассовом аппарате) ???", "Закрытие смены"))
        Btn_ZClick(*this);
}

void TForm_Main::Btn_OpenCloseSmenaClick(ui::Object& Sender) {
    db::Query& shifts = Form_Base->QSmena;
    db::Query& open = Form_Base->QSmenaOpen;
    if (shifts.Active()) {
        shifts.Last();
        shifts.First();
        if (HasRow(open)) LocateShift(open.FieldByName("KOD").AsInt64());
    }
    if (HasRow(open))
        BtnCloseSClick(Sender);
    else
        ShiftCloseDone = true;
    // A refused or cancelled close never leads to a second open shift.
    if (!ShiftCloseDone) return;
    BtnNewSClick(Sender);
    Reopen(shifts);
    if (HasRow(open)) LocateShift(open.FieldByName("KOD").AsInt64());
    if (Sheet_Smena.OnShow) Sheet_Smena.OnShow(Sheet_Smena);
}

// ------------------------------------------------------------------ deleting

void TForm_Main::M_DelSmenaClick(ui::Object& Sender) { BtnDelSClick(Sender); }

void TForm_Main::BtnDelSClick(ui::Object&) {
    if (CurrentUserStatus > kStatusAdmin) {
        ui::ShowMessage("Удаление смен доступно только пользователям со статусом \"Администратор\" !");
        return;
    }
    db::Query& shifts = Form_Base->QSmena;
    if (!HasRow(shifts)) return;
    if (Form_Period->ShowModal() != ui::mrOk) return;
    const bool allClosed = CB_DelSmena2.Checked();

    if (Form_Period->RadioGroup1.ItemIndex() == 1) {
        const text::DateTime start = text::date_of(Form_Period->DateStart.DateTime());
        const text::DateTime end = text::date_of(Form_Period->DateEnd.DateTime());
        if (!Confirm("Вы действительно желаете удалить смены за период с " + text::date_to_str(start) + " по " +
                         text::date_to_str(end) + " ?",
                     kDeleteCaption))
            return;
        auto inPeriod = [&](const char* limit) {
            return Finds({"SELECT STATUS FROM SMENA Where DATE_OPEN >= :DS AND DATE_OPEN <= :DE AND STATUS < " +
                          std::string(limit)},
                         [&](db::Query& q) {
                             q.ParamByName("DS").AsDateTime(start);
                             q.ParamByName("DE").AsDateTime(end);
                         });
        };
        if (inPeriod("10") &&
            !Confirm("В указанном периоде обнаружена открытая смена, она удаляться не будет ! Все остальные смены будут "
                     "удалены. Продолжить удаление или отменить ?",
                     kDeleteCaption))
            return;
        if (!allClosed && inPeriod("20") &&
            !Confirm("В указанном периоде обнаружены закрытые смены, с непереданными в \"Merovik\" итогами, они "
                     "удаляться не будут ! Все остальные смены будут удалены. Продолжить удаление или отменить ?",
                     kDeleteCaption))
            return;
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
            db::StoredProc& proc = Form_Base->MyStoredProc;
            proc.StoredProcName = "DEL_SMENA_PERIOD";
            proc.ParamByName("ST").AsDateTime(start);
            proc.ParamByName("EN").AsDateTime(end);
            proc.ParamByName("STATUS").AsInteger(allClosed ? 20 : 30);
            proc.ExecProc();
            WriteLog(kChiefArea, "Удалены смены за период с " + LogDate(start) + " по " + LogDate(end));
        });
    } else {
        const int status = shifts.FieldByName("STATUS").AsInteger();
        if (status < 10) {
            ui::ShowMessage("Открытую смену нельзя удалить !");
            return;
        }
        if (!allClosed && status < 20) {
            // The first letter and the one-letter word are Latin, as the
            // users have always seen them.
            ui::ShowMessage("Cмену c непереданными итогами нельзя удалить !");
            return;
        }
        if (!Confirm("Вы действительно желаете удалить выбраную смену ?", kDeleteCaption)) return;
        const std::string logText = "Удалена смена. Н/Смены: " + Field(shifts, "FIO") + ", Открыта: " +
                                    Field(shifts, "DATE_OPEN") + ", Сумма: " + Field(shifts, "SUMMA_ZAKAZOV") +
                                    ", Скидка: " + Field(shifts, "SKIDKA") + ", Касса: " +
                                    Field(shifts, "NEW_SUMMA_ZAKAZOV");
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
            db::StoredProc& proc = Form_Base->MyStoredProc;
            proc.StoredProcName = "DEL_SMENA";
            proc.ParamByName("KOD_SMENA").AsInt64(shifts.FieldByName("KOD").AsInt64());
            proc.ExecProc();
            WriteLog(kChiefArea, logText);
        });
    }
    Reopen(shifts);
    if (!shifts.IsEmpty()) shifts.Last();
}

// ------------------------------------------------------------------ marking as sent

void TForm_Main::M_OtmSmenaClick(ui::Object&) {
    db::Query& shifts = Form_Base->QSmena;
    if (!HasRow(shifts)) return;
    const int status = shifts.FieldByName("STATUS").AsInteger();
    if (status < 10) {
        ui::ShowMessage("Эту смена надо сначала закрыть !");
        return;
    }
    if (status > 20) {
        ui::ShowMessage("Эту смена уже имеет статус \"Отправлена\" !");
        return;
    }
    if (!Confirm("Подтвердите смену статуса смены с \"Закрытая\" на \"Отправленая\" без реальной отправки итогов в "
                 "\"Merovik !",
                 "Смена статуса смены"))
        return;
    const std::int64_t kod = shifts.FieldByName("KOD").AsInt64();
    const std::string logText = "Статус смены изменён на \"Отправлена\" без отправки " + Field(shifts, "FIO") +
                                ", Сумма " + Field(shifts, "SUMMA_ZAKAZOV") + ", Скидка " + Field(shifts, "SKIDKA") +
                                ", С Л/счетов " + Field(shifts, "TAKE_FROM_LS") + ", На Л/Счета " +
                                Field(shifts, "SEND_TO_LS") + CashFigures(shifts);
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        WriteStatement({"UPDATE SMENA SET STATUS = " + std::to_string(status + 10) + "  Where KOD = " +
                        std::to_string(kod)})
            .ExecSQL();
        WriteLog(kChiefArea, logText);
    });
    Reopen(shifts);
    LocateShift(kod);
}

// ------------------------------------------------------------------ menu replacement

void TForm_Main::M_ChangeMenuClick(ui::Object&) {
    db::Query& shifts = Form_Base->QSmena;
    if (!HasRow(shifts)) return;
    if (!OpenShiftMenuLists("ORDER BY KOD DESCENDING")) {
        ui::ShowMessage(
            "Нет меню для замены! Если у вас в настройках разрешено использовать меню только которые получены из "
            "\"Merovik\" то меню набранные вручную или скопированые для открытия смены не могут быть использованы !");
        return;
    }
    const std::int64_t kod = shifts.FieldByName("KOD").AsInt64();
    const std::string dateOpen = Field(shifts, "DATE_OPEN");
    const std::string chief = Field(shifts, "FIO");

    // The dialog shows the shift's chief and date, fixed.
    db::Query& person = Form_Base->QPerson;
    if (HasRow(person)) {
        const std::int64_t chiefKod = shifts.FieldByName("KOD_PERSON").AsInt64();
        for (person.First(); !person.Eof(); person.Next())
            if (person.FieldByName("KOD").AsInt64() == chiefKod) break;
    }
    TForm_NewSmena& dialog = *Form_NewSmena;
    dialog.JvDBGrid1.Enabled(false);
    dialog.DateTimePicker1.Enabled(false);
    dialog.DateTimePicker1.DateTime(shifts.FieldByName("DATE_OPEN").AsDateTime());

    db::Query& read = Form_Base->QRead1;
    read.Close();
    read.SQL = {"SELECT KOD_MENU FROM SMENA WHERE STATUS < 10"};
    read.Open();
    dialog.MarkedMenuKod = read.IsEmpty() ? 0 : read.FieldByName("KOD_MENU").AsInt64();
    read.Close();

    dialog.MenuPickOnly = true;
    int result = ui::mrNone;
    try {
        result = dialog.ShowModal();
    } catch (...) {
        dialog.MenuPickOnly = false;
        dialog.JvDBGrid1.Enabled(true);
        dialog.DateTimePicker1.Enabled(true);
        throw;
    }
    dialog.MenuPickOnly = false;
    dialog.JvDBGrid1.Enabled(true);
    dialog.DateTimePicker1.Enabled(true);
    if (result != ui::mrOk) return;

    db::Query& list = Form_Base->QMenuSpisok;
    const std::int64_t menu = list.FieldByName("KOD").AsInt64();
    const std::int64_t menuMerov = list.FieldByName("KOD_MENU").AsInt64();
    core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
        // Behind the waiters' new orders on the shift's row, by a lock that
        // waits its turn instead of an update that loses it.
        core::shift_rules::LockShiftRow(WriteStatement({}), kod);
        db::Query& w = WriteStatement(
            {"UPDATE SMENA SET KOD_MENU = :KM, KOD_MENU_MEROV = :KC WHERE KOD = " + std::to_string(kod)});
        w.ParamByName("KM").AsInt64(menu);
        w.ParamByName("KC").AsInt64(menuMerov);
        w.ExecSQL();
        // Every order of the shift, the basket included.
        db::Query& z = WriteStatement({"UPDATE ZAKAZ SET KOD_MENU = :KM WHERE KOD_SMENA = " + std::to_string(kod)});
        z.ParamByName("KM").AsInt64(menu);
        z.ExecSQL();
        WriteLog(kChiefArea, "Замена меню в открытой смене. Смена \"" + dateOpen + "\", нач.смены - \"" + chief + "\"");
    });

    Reopen(shifts);
    shifts.Last();
    shifts.First();
    LocateShift(kod);
    Reopen(Form_Base->QSmenaOpen);
    for (db::Query* q : {&Form_Base->QMenuSpisok, &Form_Base->QMenuGroup, &Form_Base->QMenuStr}) q->Close();
    person.Close();
    person.SQL = {"SELECT * FROM PERSON ORDER BY FIO"};
    person.Open();
    Timer_Open_MenuTimer(*this);
    QuickPanelLoaded = false;
    TouchPanelLoaded = false;
    ui::ShowMessage("Меню в смене заменено !");
}
