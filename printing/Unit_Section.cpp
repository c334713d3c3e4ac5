/*
 * Sends an order's lines to the section printers as kitchen tickets and keeps the settings for it.
 * The dialog's OK and the sending at close both lead to SendTickets, which either queues a job for
 * the print server or prints here through RunJob and then marks the lines. With automatic printing
 * on, OweAtClose records the order as owed, SendOwed claims it before printing, and SendTickets
 * settles it by the outcome. The unattended path has to call PrepareSections first, since nobody
 * ticks the section boxes there.
 */
#include "printing/Unit_Section.h"

#include <algorithm>
#include <utility>

#include "core/Globals.h"
#include "core/KitchenDue.h"
#include "core/RecordWriter.h"
#include "core/ShiftCloseBlocks.h"
#include "core/SettingRows.h"
#include "core/TestHold.h"
#include "core/Unit_Base.h"
#include "core/Unit_Gauge.h"
#include "core/Unit_Main.h"
#include "core/Unit_Util.h"
#include "platform/text/format.h"
#include "printing/KitchenTickets.h"
#include "printing/Labels.h"
#include "printing/Unit_HelpLabel.h"
#include "printing/Unit_MyPrint.h"
#include "printing/Unit_SetupLabel.h"
#include "printing/Unit_VariantsPrint.h"
#include "printing/Unit_White.h"

TForm_Section* Form_Section = nullptr;

TForm_Section::TForm_Section() : ui::Form("Form_Section") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Печать на принтеры секций (кухни)");
    CBS1_1.Caption("Печатать на принтер секции № 1");
    CBS1_2.Caption("Вывести на печать все строки заказа");
    CBS2_1.Caption("Печатать на принтер секции № 2");
    CBS2_2.Caption("Вывести на печать все строки заказа");
    CBS3_1.Caption("Печатать на принтер секции № 3");
    CBS3_2.Caption("Вывести на печать все строки заказа");
    CBS4_1.Caption("Печатать на принтер секции № 4");
    CBS4_2.Caption("Вывести на печать все строки заказа");
    CBS5_1.Caption("Печатать на принтер секции № 5");
    CBS5_2.Caption("Вывести на печать все строки заказа");
    RadioGroup1.Caption("При выводе на принтер секции блюда сортируются :");
    RadioGroup1.Items() = {"По группам блюд меню", "Не сортируются (в порядке ввода в заказ)"};
    RadioGroup1.ItemIndex(0);
    CB_AutoPrint.Caption("Автоматическая печать секций при закрытии заказа");
    CB_Upper.Caption("При печатати секций, все буквы на верхнем регистре");
    CB_AllPrintSection.Caption("Все секции на один принтер");
    RB_AllPrintSection.Caption("На принтер секции № :");
    RB_AllPrintSection.Items() = {"1", "2", "3", "4", "5"};
    RB_AllPrintSection.ItemIndex(0);
    GroupBox1.Caption("Печать этикеток");
    CB_AutoPrintLabel.Caption("Автоматическая печать  этикеток");
    BtnPrintLabel.Hint("Печать этикеток");
    BitBtn4.Caption("Что это");
    BitBtn5.Caption("Настроить");
    BtnOk.Caption("OK");
    BtnCancel.Kind(ui::BitBtnKind::Cancel);
    BtnCancel.Caption("Отмена");
    BtnOk.OnClick = ui::method(this, &TForm_Section::BtnOkClick);
    // The five print boxes share one handler, which learns the section from the sender's name.
    for (int n = 1; n <= 5; ++n) PrintBox(n).OnClick = ui::method(this, &TForm_Section::CBS1_1Click);
    RadioGroup1.OnClick = ui::method(this, &TForm_Section::RadioGroup1Click);
    CB_AutoPrint.OnClick = ui::method(this, &TForm_Section::CB_AutoPrintClick);
    CB_Upper.OnClick = ui::method(this, &TForm_Section::CB_UpperClick);
    CB_AllPrintSection.OnClick = ui::method(this, &TForm_Section::CB_AllPrintSectionClick);
    RB_AllPrintSection.OnClick = ui::method(this, &TForm_Section::RB_AllPrintSectionClick);
    BtnPrintLabel.OnClick = ui::method(this, &TForm_Section::BtnPrintLabelClick);
    CB_AutoPrintLabel.OnClick = ui::method(this, &TForm_Section::CB_AutoPrintLabelClick);
    BitBtn4.OnClick = ui::method(this, &TForm_Section::BitBtn4Click);
    BitBtn5.OnClick = ui::method(this, &TForm_Section::BitBtn5Click);
    OnShow = ui::method(this, &TForm_Section::FormShow);
    OnHide = ui::method(this, &TForm_Section::FormHide);
    Layout();
}

void TForm_Section::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 520, 476);
    const int w = Width() - 2 * L::Margin;
    constexpr int firstW = 230;
    constexpr int rowGap = 4;
    // Per section: print it, and print all of the order's lines.
    int y = L::Margin;
    for (auto [print, all] : {std::pair{&CBS1_1, &CBS1_2}, {&CBS2_1, &CBS2_2}, {&CBS3_1, &CBS3_2}, {&CBS4_1, &CBS4_2},
                              {&CBS5_1, &CBS5_2}}) {
        L::Cells({{print, firstW}, {all, w - firstW - L::Gap}}, L::Margin, y, L::FieldHeight);
        y += L::FieldHeight + rowGap;
    }
    // The loop has already added rowGap below the last row; this makes it up to a full Gap before
    // the radio group.
    y += L::Gap - rowGap;
    y = L::Column({&RadioGroup1}, L::Margin, y, w, 62) + L::Gap;
    y = L::Column({&CB_AutoPrint, &CB_Upper}, L::Margin, y, w, L::FieldHeight, rowGap) + L::Gap;
    // Five columns put the five section numbers in one row, which is why a height of 46 is enough
    // below.
    RB_AllPrintSection.Columns(5);
    L::Cells({{&CB_AllPrintSection, 200}}, L::Margin, y + 14, L::FieldHeight);
    L::Cells({{&RB_AllPrintSection, w - 200 - L::Gap}}, L::Margin + 200 + L::Gap, y, 46);
    y += 46 + L::Gap;
    // Labels: the automatic switch, print now, what it is, set-up.
    L::Cells({{&GroupBox1, w}}, L::Margin, y, 15 + L::ButtonHeight + 2 * L::Gap);
    // Read only after GroupBox1 has its bounds, because the label controls are placed from this
    // rectangle.
    const ui::Rect g = GroupBox1.clientRect();
    const int gy = g.top + L::Gap / 2;
    // Half the difference of the two heights centres the check box on the taller buttons beside
    // it.
    const int fy = gy + (L::ButtonHeight - L::FieldHeight) / 2;
    L::Cells({{&CB_AutoPrintLabel, 220}}, g.left + L::Gap, fy, L::FieldHeight);
    L::Cells({{&BtnPrintLabel, L::ButtonHeight}, {&BitBtn4, 100}, {&BitBtn5, 100}}, g.left + L::Gap + 220 + L::Gap, gy,
             L::ButtonHeight);
    L::ButtonsBottomRight(*this, {&BtnOk, &BtnCancel});
}

// Sections count from 1. A number outside 1 to 5 is clamped, so 0 gives section 1 and 9 gives
// section 5, and the array is never left.
ui::CheckBox& TForm_Section::PrintBox(int n) {
    ui::CheckBox* boxes[] = {&CBS1_1, &CBS2_1, &CBS3_1, &CBS4_1, &CBS5_1};
    return *boxes[std::clamp(n, 1, 5) - 1];
}

ui::CheckBox& TForm_Section::AllBox(int n) {
    ui::CheckBox* boxes[] = {&CBS1_2, &CBS2_2, &CBS3_2, &CBS4_2, &CBS5_2};
    return *boxes[std::clamp(n, 1, 5) - 1];
}

// Puts the boxes into their starting state: a section set to item 1 in Form_MyPrint is unticked
// and disabled, the others are ticked. The "all lines" boxes are cleared in both cases, so a
// choice made for one order does not carry over to the next.
void TForm_Section::PrepareSections() {
    for (int n = 1; n <= 5; ++n) {
        const bool unavailable = Form_MyPrint->RGS(n).ItemIndex() == 1;
        PrintBox(n).Checked(!unavailable);
        PrintBox(n).Enabled(!unavailable);
        AllBox(n).Checked(false);
        AllBox(n).Enabled(!unavailable);
    }
}

// Ties a section's "all lines" box to its print box. The section is the fourth character of the
// control's name: "CBS3_1" gives '3' - '0' = 3 and so CBS3_2. Renaming a print box would therefore
// break the link.
void TForm_Section::CBS1_1Click(ui::Object& Sender) {
    const std::string& name = Sender.Name();
    if (name.size() < 4) return;
    ui::CheckBox& all = AllBox(name[3] - '0');
    const bool on = static_cast<ui::CheckBox&>(Sender).Checked();
    // Unticked before it is disabled, so that a greyed box does not go on asking for all lines.
    if (!on) all.Checked(false);
    all.Enabled(on);
}

namespace {

// Modal, so SendTickets returns only after the user has closed the notice.
void Notice() {
    Form_White->Tag(555);
    Form_White->ShowModal();
}

// The ticket of one routine's lines, as the dialog's settings say.
std::vector<printing::kitchen::Line> RoutineLines(db::Query& lines, bool byKod) {
    // The query's SQL text is passed along with the query, so a caller such as PrintDeletionNotice
    // sets the SQL and need not open the query itself.
    return printing::kitchen::ReadLines(lines, lines.SQL.Lines(), byKod);
}

// Reads the current record of QZakaz, which must be open on the order being printed. Owed orders
// need not be that record, so SendOwed uses ReadHeader instead.
printing::kitchen::Header CurrentHeader() {
    db::Query& z = Form_Base->QZakaz;
    return {z.FieldByName("NUMBER_ZAKAZ").AsString(), z.FieldByName("INFO_ZAKAZ").AsString(),
            z.FieldByName("FIO").AsString()};
}

}  // namespace

// Fills the template in `office` and stops there; the caller prints it afterwards, as
// PrintDeletionNotice does through PrintFilled.
void TForm_Section::PrintSectionShablon(db::Query& lines, int scale, printing::template_engine::Engine& office, bool deleted) {
    const printing::kitchen::Settings s = printing::kitchen::TakeSettings();
    const std::vector<printing::kitchen::Line> l = RoutineLines(lines, s.byKod);
    // One name for each line, in the same order as `l`: FillTemplate receives the two lists side
    // by side, so a line skipped here would shift the names after it.
    std::vector<std::string> names;
    for (const printing::kitchen::Line& x : l) names.push_back(printing::kitchen::TicketName(x, deleted, s.upper, false));
    printing::kitchen::FillTemplate(office, Form_Base->QRead1, Form_Base->QRead2, CurrentHeader(), names, l, scale, text::now());
}

// Builds and sends the whole ticket over the serial port. An empty Failure means success; any
// other text is shown to the user here and turned into false, so callers need not report it again.
bool TForm_Section::PrintSectionCom(db::Query& lines, int section, bool deleted) {
    const printing::kitchen::Settings s = printing::kitchen::TakeSettings();
    const std::vector<printing::kitchen::Line> l = RoutineLines(lines, s.byKod);
    std::vector<std::string> names;
    // The last argument is true for serial tickets and false for template ones; otherwise the
    // names are made alike.
    for (const printing::kitchen::Line& x : l) names.push_back(printing::kitchen::TicketName(x, deleted, s.upper, true));
    const ComPrinterSlot& slot = Form_MyPrint->Slot(section);
    const printing::kitchen::Failure f = printing::kitchen::PrintSerial(Form_Main->CommPortDriver1, slot,
                                                    printing::kitchen::SerialTicket(slot, CurrentHeader(), names, l, text::now()));
    if (!f.empty()) ui::ShowMessage(f);
    return f.empty();
}

void TForm_Section::PrintDeletionNotice(std::int64_t lineKod, int section) {
    // A line without a section from 1 to 5 has no printer to notify, so nothing is printed and no
    // message appears.
    if (section < 1 || section > 5) return;
    db::Query& one = Form_Base->QRead3;
    // QRead3 is shared, SendTickets lends it to RunJob for the lines, so it may still be open when
    // its SQL is about to be replaced.
    if (one.Active()) one.Close();
    // The key stands in the SQL as digits, not as a parameter, so the text that RoutineLines
    // passes on is complete by itself.
    one.SQL = {"SELECT * FROM ZAKAZ_STR WHERE KOD = " + std::to_string(lineKod)};
    if (Form_MyPrint->RGS(section).ItemIndex() != 0) {
        PrintSectionCom(one, section, true);
        return;
    }
    std::int32_t scale = 100;
    // A scale that is not a number counts as 100, whatever the failed conversion left in the
    // variable.
    if (!text::try_str_to_int32(Form_MyPrint->ES(section).Text(), scale)) scale = 100;
    // The engine lives inside the try block until the ticket has been handed to PrintFilled. An
    // error from starting, filling or printing is shown and goes no further, so the caller carries
    // on.
    try {
        printing::template_engine::Engine e(printing::template_engine::ReportDialect(), *Form_Util);
        PrintSectionShablon(one, scale, e, true);
        printing::kitchen::PrintFilled(e, Form_MyPrint->PS(section).Caption());
    } catch (const std::exception& e) {
        ui::ShowMessage(e);
    }
}

void TForm_Section::BtnOkClick(ui::Object&) {
    // With no order open the dialog simply closes with OK. When there is one and SendTickets
    // returns false, the dialog stays open so the user can try again or cancel.
    db::Query& order = Form_Base->QZakaz;
    if (order.Active() && !order.IsEmpty() && !SendTickets(order.FieldByName("KOD").AsInt64(), CurrentHeader(), false))
        return;
    ModalResult(ui::mrOk);
}

// Returns false only when the job could not be queued for the print server. Printing from here
// returns true even if tickets failed; those go into `failures`, or are shown one by one when it
// is null. `owed` tells that the order has a record in kitchen_due to settle. The section boxes
// must already be set.
bool TForm_Section::SendTickets(std::int64_t kod, const printing::kitchen::Header& header, bool owed,
                                std::vector<std::string>* failures) {
    if (Form_VariantsPrint->RG_KS.ItemIndex() >= 1) {
        // The print server prints every available section and marks the lines.
        try {
            core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
                db::Query& w = core::setting_rows::Statement(
                    {"INSERT INTO ACTIONS_TURN (STATUS, KOD_ACTION, KOD_ZAKAZ, KOD_PERSON) VALUES (:S, :A, :Z, :P)"});
                w.ParamByName("S").AsInteger(10);
                // The kind that JobKindName shows as section printing in the queue window.
                w.ParamByName("A").AsInteger(30);
                w.ParamByName("Z").AsInt64(kod);
                w.ParamByName("P").AsInt64(CurrentUserKod);
                w.ExecSQL();
                // Closed first because Settle is given the same query for its own work.
                w.Close();
                // The job owes the kitchen the lines from now on.
                if (owed) core::kitchen_due::Settle(w, kod, true);
                // The commit follows both the insert and the settling, so an exception in either
                // one skips it.
                Form_Base->TransactionWrite.Commit();
            });
        } catch (const std::exception& e) {
            ui::ShowMessage(e);
            return false;
        }
        Notice();
        return true;
    }

    TForm_Gauge& gauge = *Form_Gauge;
    gauge.Gauge1.Progress(0);
    gauge.Gauge1.MaxValue(6);
    gauge.Show();
    const printing::kitchen::Settings s = printing::kitchen::TakeSettings();
    printing::kitchen::Job job;
    // The job holds plain pointers, so the settings, queries and port must outlive RunJob; `s`
    // does, being local to this call.
    job.settings = &s;
    job.order = kod;
    job.header = header;
    job.lines = &Form_Base->QRead3;
    job.form = &Form_Base->QRead1;
    job.vars = &Form_Base->QRead2;
    job.port = &Form_Main->CommPortDriver1;
    job.oo = Form_Util;
    job.now = text::now();
    const printing::kitchen::JobResult r = printing::kitchen::RunJob(job, [&](int n) { gauge.Gauge1.Progress(n); });
    // A caller that passes a list gets the texts gathered, so a run over many orders can end in
    // one message instead of one for each ticket.
    for (const printing::kitchen::Failure& f : r.failures) {
        if (failures)
            failures->push_back(f);
        else
            ui::ShowMessage(f);
    }
    try {
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
            // Marking comes after printing and takes only what RunJob reported as sent, so lines
            // of a failed ticket are not marked.
            printing::kitchen::MarkSent(Form_Base->QWrite1, r.sent);
            // A ticket that did not print leaves the order owed, for anyone,
            // while its shift is open.
            if (owed) {
                // One failed ticket is enough to make the third argument false. When Settle
                // returns a value, the log gets the text built from it.
                if (const auto closed = core::kitchen_due::Settle(Form_Base->QWrite1, kod, r.failures.empty()))
                    Form_Main->WriteLog("Секции", core::kitchen_due::NotSentText(*closed));
            }
            Form_Main->WriteLog("Секции", "Заказ № " + job.header.number + ", Обслуживает " + job.header.fio +
                                              " отправлена печать на кухни");
        });
    } catch (const std::exception& e) {
        ui::ShowMessage(e);
    }
    // The gauge reaches its maximum only after the marks have been dealt with, not when the last
    // ticket is out.
    gauge.Gauge1.Progress(6);
    // The order window shows the new marks.
    db::Query& lines = Form_Base->QZakazStr;
    // The marks are written by separate statements, so an open query must be read again to show
    // them; a closed one stays closed.
    if (lines.Active()) {
        lines.Close();
        lines.Open();
    }
    gauge.Hide();
    return true;
}

namespace printing::kitchen {

// Works on the caller's query, so the record belongs to the transaction that query runs in.
// SendAtClose tests the same box, so with automatic printing off nothing is recorded and nothing
// is sent.
void OweAtClose(db::Query& q, std::int64_t order) {
    if (Form_Section->CB_AutoPrint.Checked()) core::kitchen_due::Owe(q, order);
}

// Expects OweAtClose to have recorded the order already, since SendOwed prints only what it can
// claim. The display of owed orders is refreshed whether or not the sending succeeded.
void SendAtClose(std::int64_t order) {
    if (!Form_Section->CB_AutoPrint.Checked()) return;
    SendOwed(order);
    Form_Main->ShowKitchenOwed();
}

// Returns true when the order was claimed and SendTickets accepted it, which does not mean that
// every ticket printed: look in `failures` for that.
bool SendOwed(std::int64_t order, std::vector<std::string>* failures) {
    core::kitchen_due::Claim claim = core::kitchen_due::Claim::None;
    try {
        // The claim is a write unit of its own, finished before any ticket is printed, so the
        // printing that follows does not hold this transaction open.
        core::writer::RunWriteUnit(Form_Base->TransactionWrite, [&] {
            std::int64_t closed = 0;
            claim = core::kitchen_due::Take(Form_Base->QWrite1, Form_Base->MyDB, order, &closed);
            if (claim == core::kitchen_due::Claim::ShiftClosed)
                Form_Main->WriteLog("Секции", core::kitchen_due::NotSentText(closed));
            // A claim held elsewhere is rolled back, leaving the record as its holder made it. The
            // other outcomes are committed, which includes the log line for a closed shift.
            if (claim == core::kitchen_due::Claim::Elsewhere)
                Form_Base->TransactionWrite.Rollback();
            else
                Form_Base->TransactionWrite.Commit();
        });
    } catch (const std::exception& e) {
        ui::ShowMessage(e);
        return false;
    }
    // Every outcome but Taken ends here, so an order is not printed without a claim on it.
    if (claim != core::kitchen_due::Claim::Taken) return false;
    // Where a test holds the sending, taken and its tickets not yet printed.
    core::test_hold::At("kitchen owed");
    // The dialog's boxes as the automatic printing at close ticks them.
    Form_Section->PrepareSections();
    // The header is read by the order's key because the record open in the order window may be a
    // different one.
    return Form_Section->SendTickets(order, ReadHeader(Form_Base->QRead1, order), true, failures);
}

void SendLeftOwed() {
    std::vector<core::kitchen_due::Owed> owed;
    try {
        db::Query q(Form_Base->MyDB, Form_Base->TransactionRead);
        // The whole list is read into memory first: SendOwed settles these records one by one, and
        // the loop must not depend on a query over them.
        owed = core::kitchen_due::All(q);
    } catch (const db::Error&) {
        // A database still without the table (another workstation held it
        // at this start): nothing can be owed there yet.
        return;
    }
    std::vector<std::string> failures;
    // The result is ignored on purpose of the loop: an order that cannot be sent does not keep the
    // later ones from being tried.
    for (const core::kitchen_due::Owed& o : owed) SendOwed(o.order, &failures);
    Form_Main->ShowKitchenOwed();
    if (!failures.empty())
        ui::ShowMessage(core::shift_rules::KitchenStartText(Form_Main->KitchenOwedNumbers(), failures));
}

}  // namespace printing::kitchen

namespace {

// The text is chosen by the new state, so the order of the last two arguments matters: swapped,
// they would report the opposite of what was stored.
void SwitchSetting(const char* key, bool on, const char* onText, const char* offText) {
    core::setting_rows::WriteSetting([&] { core::setting_rows::Switch(key, on); }, "Настройки", on ? onText : offText);
}

}  // namespace

void TForm_Section::RadioGroup1Click(ui::Object&) {
    // A click event that comes before DataReady is set must not be stored as a setting; the other
    // setting handlers begin with the same test.
    if (!DataReady) return;
    // Item 0, sorting by menu groups, stores the switch as off; item 1, the order of entry, stores
    // it as on.
    core::setting_rows::WriteSetting([this] { core::setting_rows::Switch("OrderPrtSectionByKOD", RadioGroup1.ItemIndex() != 0); });
}

void TForm_Section::CB_AutoPrintClick(ui::Object&) {
    if (!DataReady) return;
    SwitchSetting("AutoPrintSection", CB_AutoPrint.Checked(), "Включить автоматическую печать секций",
                  "Выключить автоматическую печать секций");
}

void TForm_Section::CB_UpperClick(ui::Object&) {
    if (!DataReady) return;
    SwitchSetting("PrintSectionUpper", CB_Upper.Checked(), "Включить печать на секции на верхнем регистре",
                  "Выключить печать на секции на верхнем регистре");
}

void TForm_Section::CB_AllPrintSectionClick(ui::Object&) {
    if (!DataReady) return;
    // The section choice follows the box at once; FormShow applies the same rule when the dialog
    // opens, together with the user's status.
    RB_AllPrintSection.Enabled(CB_AllPrintSection.Checked());
    SwitchSetting("AllPrintSection_?", CB_AllPrintSection.Checked(), "Печать всех секций на один принтер разрешена",
                  "Печать всех секций на один принтер запрещена");
}

void TForm_Section::RB_AllPrintSectionClick(ui::Object&) {
    if (!DataReady) return;
    // The stored number counts from 0 and the message from 1: choosing "3" stores 2 and reports
    // section 3.
    const int item = RB_AllPrintSection.ItemIndex();
    core::setting_rows::WriteSetting(
        [item] { core::setting_rows::Store("AllPrintSection_№", core::settings::Column::Integer, std::int64_t{item}); }, "Настройки",
        "Для печати всех секций выбран принтер секции №: " + std::to_string(item + 1));
}

// Status 0 may change all four settings handled here, status 1 only the sorting and the automatic
// printing. The section choice also needs its box ticked.
void TForm_Section::FormShow(ui::Object&) {
    RadioGroup1.Enabled(CurrentUserStatus <= 1);
    CB_AutoPrint.Enabled(CurrentUserStatus <= 1);
    CB_AllPrintSection.Enabled(CurrentUserStatus == 0);
    RB_AllPrintSection.Enabled(CurrentUserStatus == 0 && CB_AllPrintSection.Checked());
    GroupBox1.Visible(true);
}

void TForm_Section::FormHide(ui::Object&) { GroupBox1.Visible(true); }

void TForm_Section::BtnPrintLabelClick(ui::Object&) {
    if (!printing::labels::LabelPrinterReady()) {
        ui::ShowMessage(printing::labels::kNoLabelPrinterText);
        return;
    }
    // Takes the current record of QZakaz, so an order must be open when the button is pressed.
    printing::labels::StartLabels(Form_Base->QZakaz.FieldByName("KOD").AsInt64());
    printing::labels::Pause(100);
    // Leaves with the cancel result and without passing through BtnOkClick, so printing labels
    // does not send kitchen tickets as well.
    ModalResult(ui::mrCancel);
}

void TForm_Section::CB_AutoPrintLabelClick(ui::Object&) {
    if (!DataReady) return;
    SwitchSetting("AutoPrintLabel", CB_AutoPrintLabel.Checked(), "Включить автоматическую печать этикеток",
                  "Выключить автоматическую печать этикеток");
}

void TForm_Section::BitBtn4Click(ui::Object&) { Form_HelpLabel->ShowModal(); }
void TForm_Section::BitBtn5Click(ui::Object&) { Form_SetupLabel->ShowModal(); }
