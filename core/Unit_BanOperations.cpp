/*
 * Shows one check box per operation and stores each tick as it is clicked, without waiting for OK.
 * The constructor ties every box to its own click handler; the handlers all pass through Changed,
 * which drops the event until the data is ready and otherwise has SetBanFlag write the row under
 * the key BanKey finds. The window keeps no copy of the bans beyond the boxes themselves.
 */
#include "core/Unit_BanOperations.h"

#include "core/Globals.h"
#include "core/SettingRows.h"
#include "core/Unit_Main.h"
#include "platform/ui/layout.h"

// The constructor does not set this pointer; it stays null until the code that creates the window
// assigns it.
TForm_BanOperations* Form_BanOperations = nullptr;

TForm_BanOperations::TForm_BanOperations() : ui::Form("Form_BanOperations") {
    Caption("Выборочный запрет операций Андроид клиентов");
    SetBounds(0, 0, 340, 280);
    GroupBox1.Caption("ВКЛЮЧЕННЫЙ параметр запрещает операцию");
    GroupBox1.SetBounds(8, 8, 316, 200);
    int y = 20;
    // The tops run from 20 in steps of 25, so the seventh box spans 170 to 190 inside the group's
    // height of 200; an eighth would start at 195 and need a taller group.
    for (auto [box, caption] : {std::pair{&CB_New, "Новый "}, std::pair{&CB_Del, "Удалить"},
                                std::pair{&CB_Whose, "Чей?"}, std::pair{&CB_Add, "Добавить блюда"},
                                std::pair{&CB_Close, "Закрыть"}, std::pair{&CB_Print, "Печать заказа"},
                                std::pair{&CB_Section, "Печать секций"}}) {
        box->Caption(caption);
        box->SetBounds(12, y, 290, 20);
        y += 25;
    }
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
    OnCreate = ui::method(this, &TForm_BanOperations::FormCreate);
    CB_New.OnClick = ui::method(this, &TForm_BanOperations::CB_NewClick);
    CB_Del.OnClick = ui::method(this, &TForm_BanOperations::CB_DelClick);
    CB_Whose.OnClick = ui::method(this, &TForm_BanOperations::CB_WhoseClick);
    CB_Add.OnClick = ui::method(this, &TForm_BanOperations::CB_AddClick);
    CB_Close.OnClick = ui::method(this, &TForm_BanOperations::CB_CloseClick);
    CB_Print.OnClick = ui::method(this, &TForm_BanOperations::CB_PrintClick);
    CB_Section.OnClick = ui::method(this, &TForm_BanOperations::CB_SectionClick);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BitBtn1});
}

void TForm_BanOperations::FormCreate(ui::Object&) { CommonFormPrologue(*this); }

const char* TForm_BanOperations::BanKey(BanOperation op) {
    // Indexed by the enum's value, so the order must match BanOperation: Print is 5 and takes
    // "NoAndroidClientPrt". A new operation needs its key at the same position.
    static constexpr const char* kKeys[] = {"NoAndroidClientNew",   "NoAndroidClientDel", "NoAndroidClientWhose",
                                            "NoAndroidClientAdd",   "NoAndroidClientClose", "NoAndroidClientPrt",
                                            "NoAndroidClientSec"};
    return kKeys[static_cast<int>(op)];
}

void TForm_BanOperations::SetBanFlag(BanOperation op, bool banned) {
    core::setting_rows::WriteSetting([&] { core::setting_rows::Switch(BanKey(op), banned); });
}

// DataReady is also false while the data module resets and reloads the settings, so defaults put
// into the boxes then do not overwrite the stored rows.
void TForm_BanOperations::Changed(BanOperation op, const ui::CheckBox& box) {
    // The start-up ticks the boxes from the stored rows: nothing to write.
    if (!DataReady) return;
    SetBanFlag(op, box.Checked());
}

// Each handler must name the operation and the box that belong together: a mixed pair would store
// one box's tick under another's key, and nothing checks for it.
void TForm_BanOperations::CB_NewClick(ui::Object&) { Changed(BanOperation::New, CB_New); }
void TForm_BanOperations::CB_DelClick(ui::Object&) { Changed(BanOperation::Del, CB_Del); }
void TForm_BanOperations::CB_WhoseClick(ui::Object&) { Changed(BanOperation::Whose, CB_Whose); }
void TForm_BanOperations::CB_AddClick(ui::Object&) { Changed(BanOperation::Add, CB_Add); }
void TForm_BanOperations::CB_CloseClick(ui::Object&) { Changed(BanOperation::Close, CB_Close); }
void TForm_BanOperations::CB_PrintClick(ui::Object&) { Changed(BanOperation::Print, CB_Print); }
void TForm_BanOperations::CB_SectionClick(ui::Object&) { Changed(BanOperation::Section, CB_Section); }
