#include "core/Unit_BanOperations.h"

TForm_BanOperations* Form_BanOperations = nullptr;

TForm_BanOperations::TForm_BanOperations() : ui::Form("Form_BanOperations") {
    Caption("Выборочный запрет операций Андроид клиентов");
    CB_New.Caption("Новый ");
    CB_Del.Caption("Удалить");
    CB_Whose.Caption("Чей?");
    CB_Add.Caption("Добавить блюда");
    CB_Close.Caption("Закрыть");
    CB_Print.Caption("Печать заказа");
    CB_Section.Caption("Печать секций");
    BitBtn1.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::OK);
}
