#pragma once
// Two windows and a data module written the way the program's windows are:
// each a TForm_ class with its controls as members (parents first), its
// design set in the constructor, its handlers named control plus event, one
// global instance made by Application::CreateForm in a fixed order.
//
// The main window shows a menu's groups and, for the current group, its
// dishes. Scrolling the groups closes the dishes and restarts a one-shot
// timer; the dishes reopen once the groups stand still for 400 ms. A button
// renames the current group through a modal dialog with OK and Cancel.

#include "platform/db/db.h"
#include "platform/ui/query_source.h"
#include "platform/ui/ui.h"

namespace demo {

// Process-wide flags, as the program keeps them.
extern bool DataReady;
extern bool ScaleForms;
extern bool WideScreen;
// The database the data module works on (the program reads it from its
// connection file; the example is given one).
extern db::Database* DemoDatabase;

class TForm_Main : public ui::Form {
public:
    TForm_Main();

    ui::PageControl PageControl1{this, "PageControl1"};
    ui::TabSheet Sheet_Hello{&PageControl1, "Sheet_Hello"};
    ui::TabSheet Sheet_Menu{&PageControl1, "Sheet_Menu"};
    ui::DataGrid Grid_Group{&Sheet_Menu, "Grid_Group"};
    ui::DataGrid Grid_Dish{&Sheet_Menu, "Grid_Dish"};
    ui::Button Btn_Rename{&Sheet_Menu, "Btn_Rename"};
    ui::Label L_Status{&Sheet_Menu, "L_Status"};
    ui::Timer Timer_Open_Dish{this, "Timer_Open_Dish"};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void Timer_Open_DishTimer(ui::Object& Sender);
    void Btn_RenameClick(ui::Object& Sender);
    void Grid_DishGetCellParams(ui::Object& Sender, ui::CellParams& P);
};

class TForm_Rename : public ui::Form {
public:
    TForm_Rename();

    ui::Label Label1{this, "Label1"};
    ui::Edit Edit1{this, "Edit1"};
    ui::BitBtn BitBtn1{this, "BitBtn1"};
    ui::BitBtn BitBtn2{this, "BitBtn2"};

    void FormCreate(ui::Object& Sender);
    void FormShow(ui::Object& Sender);
    void BitBtn1Click(ui::Object& Sender);
};

// The data module: a hidden window holding the transactions and datasets.
class TForm_Data : public ui::Form {
public:
    TForm_Data();

    db::Transaction ReadTr;
    db::Transaction WriteTr;
    db::Query QGroup;
    db::Query QDish;
    db::Query QWrite1;
    ui::QuerySource DSGroup{QGroup};
    ui::QuerySource DSDish{QDish};

    void FormCreate(ui::Object& Sender);
    void QGroupBeforeScroll(db::Query& DataSet);
    void QGroupAfterScroll(db::Query& DataSet);
    // Reads the dishes of the current group.
    void OpenDishes();
};

extern TForm_Main* Form_Main;
extern TForm_Rename* Form_Rename;
extern TForm_Data* Form_Data;

// Start-up: the windows in their order, then the data-ready flag.
void CreateWindows(ui::Application& app);

}  // namespace demo
