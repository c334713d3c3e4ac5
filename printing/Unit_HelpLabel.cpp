/*
 * Fills a help window on dish labels with fixed text: the constructor sets the memo and the close
 * button, then Layout places them.
 */
#include "printing/Unit_HelpLabel.h"

#include "core/Unit_Main.h"

#include "printing/LeaveButton.h"

TForm_HelpLabel* Form_HelpLabel = nullptr;

TForm_HelpLabel::TForm_HelpLabel() : ui::Form("Form_HelpLabel") {
    OnCreate = [this](ui::Object&) { CommonFormPrologue(*this); };
    Caption("Печать этикеток");
    Memo1.ReadOnly(true);
    Memo1.ScrollBars(ui::ScrollStyle::Both);
    // Adjacent literals join into one string, so a paragraph ends at \n and nowhere else; a piece
    // that stops mid-sentence has to keep its trailing space.
    Memo1.Lines().Text(
        "Этикетки нужны там, где еду развозят: на каждый контейнер наклеивается этикетка с полной информацией о "
        "блюде (состав, калорийность и т.п.).\n"
        "Для печати нужен принтер этикеток, умеющий печатать из Excel или OpenOffice.\n"
        "Описание каждого блюда сохраняется в отдельном файле, имя которого - индивидуальный код блюда: "
        "\"кодблюда.xls\", например \"24532.xls\". Код блюда печатает программа калькуляции Merovik.\n"
        "Все файлы складываются в одну папку; папка и количество печатаемых этикеток выбираются в окне "
        "\"Настроить\".\n"
        "Этикетки печатаются на принтере секции №5, печать на который нужно сделать доступной в окне "
        "\"Настройки\", кнопка \"Настройка кассы и печати секций\".\n"
        "Строки заказа, для блюд которых нет файла этикетки, пропускаются без ошибки.");
    LeaveButton(BtnClose, "Закрыть", ui::mrCancel);
    Layout();
}

void TForm_HelpLabel::Layout() {
    namespace L = ui::layout;
    SetBounds(0, 0, 560, 420);
    // The memo leaves a strip of one button height plus a gap free, which is where the close
    // button is placed next.
    L::Fill(Memo1, L::Margin, L::ButtonHeight + L::Gap);
    L::ButtonsBottomRight(*this, {&BtnClose});
}
