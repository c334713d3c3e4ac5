/*
 * Builds three windows that reach each other through global pointers: the queries of Form_Data
 * feed the grids of Form_Main, and Form_Main opens Form_Rename. A move in QGroup passes through
 * the two scroll handlers to the timer, whose handler calls OpenDishes. DataReady is false while
 * the windows are made, and until it is set the scroll handlers and the rename button do nothing.
 * Renaming writes through WriteTr, apart from the ReadTr that the two reading queries share.
 */
#include "tests/platform/ui/example/example_windows.h"

namespace demo {

bool DataReady = false;
bool ScaleForms = true;
bool WideScreen = false;
// Has to be set before CreateWindows, because TForm_Data::FormCreate dereferences it. It is only
// borrowed here, and whoever sets it keeps ownership.
db::Database* DemoDatabase = nullptr;

TForm_Main* Form_Main = nullptr;
TForm_Rename* Form_Rename = nullptr;
TForm_Data* Form_Data = nullptr;

void CreateWindows(ui::Application& app) {
    // The flag outlives the windows, so a second start in one process would otherwise begin with
    // it still true.
    DataReady = false;
    app.CreateForm(Form_Main);
    app.CreateForm(Form_Rename);
    app.CreateForm(Form_Data);  // after the windows whose grids it feeds
    DataReady = Form_Data->QGroup.Active();
}

// ------------------------------------------------------------------ main window

TForm_Main::TForm_Main() {
    Caption("Меню");
    SetBounds(0, 0, 800, 600);
    PageControl1.Align(ui::Align::Client);
    Sheet_Hello.Caption("Hello");
    Sheet_Menu.Caption("Меню");
    Grid_Group.SetBounds(0, 0, 300, 22 + 5 * 18);
    Grid_Group.Columns().Add("NAME_GROUP", "Группа", 250);
    Grid_Dish.SetBounds(310, 0, 460, 300);
    Grid_Dish.Columns().Add("NAME", "Наименование блюда", 300);
    Grid_Dish.Columns().Add("CENA", "Цена", 80).DisplayFormat("#.00");
    Btn_Rename.SetBounds(0, 320, 120, 25);
    Btn_Rename.Caption("Переименовать");
    L_Status.SetBounds(0, 360, 400, 13);
    // Off until QGroupAfterScroll turns it on; the first dishes are read directly by
    // TForm_Data::FormCreate.
    Timer_Open_Dish.Enabled(false);
    Timer_Open_Dish.Interval(400);

    OnCreate = ui::method(this, &TForm_Main::FormCreate);
    OnShow = ui::method(this, &TForm_Main::FormShow);
    Timer_Open_Dish.OnTimer = ui::method(this, &TForm_Main::Timer_Open_DishTimer);
    Btn_Rename.OnClick = ui::method(this, &TForm_Main::Btn_RenameClick);
    Grid_Dish.OnGetCellParams = ui::method(this, &TForm_Main::Grid_DishGetCellParams);
}

void TForm_Main::FormCreate(ui::Object&) {
    // Scale to the screen, then take the top left corner.
    ui::Size screen = ui::Application::instance().screenSize();
    // Kept in the global because TForm_Rename::FormCreate passes it on later, one more reason for
    // the main window to come first.
    WideScreen = ui::IsWideScreen(screen);
    if (ScaleForms) ui::ScaleToScreen(*this, screen, WideScreen);
    SetBounds(0, 0, Width(), Height());
}

void TForm_Main::FormShow(ui::Object&) {
    Sheet_Hello.TabVisible(false);
    // Both scroll handlers act only while Sheet_Menu is the active page.
    PageControl1.ActivePage(&Sheet_Menu);
}

void TForm_Main::Timer_Open_DishTimer(ui::Object&) {
    // Makes the timer fire once per wait; left on, it would read the dishes again every 400 ms.
    Timer_Open_Dish.Enabled(false);
    Form_Data->OpenDishes();
    Grid_Dish.Color(ui::clWindow);
}

void TForm_Main::Btn_RenameClick(ui::Object&) {
    db::Query& q = Form_Data->QGroup;
    if (!DataReady || q.IsEmpty()) return;
    // Key and old name are copied out first: the query is closed and reopened below, and both are
    // needed after that.
    std::int64_t kod = q.FieldByName("KOD").AsInt64();
    std::string old = q.FieldByName("NAME_GROUP").AsString();
    Form_Rename->Edit1.Text(old);
    if (Form_Rename->ShowModal() != ui::mrOk) return;

    db::Query& w = Form_Data->QWrite1;
    // A rename that threw before its Commit would have left the transaction open, and the new one
    // has to start from a clean state.
    if (Form_Data->WriteTr.InTransaction()) Form_Data->WriteTr.Rollback();
    Form_Data->WriteTr.StartTransaction();
    w.SQL = {"UPDATE DEMO_GROUP SET NAME_GROUP = :N WHERE KOD = :K"};
    w.ParamByName("N").AsString(Form_Rename->Edit1.Text());
    w.ParamByName("K").AsInt64(kod);
    w.ExecSQL();
    Form_Data->WriteTr.Commit();
    // Only after the commit does a reopened query find the new name. Reopening also loses the
    // place in the list, so Locate goes back by key, which the rename has not changed.
    q.Close();
    q.Open();
    q.Locate("KOD", db::Value(static_cast<long long>(kod)));
    L_Status.Caption("Группа < " + old + " > переименована в < " + Form_Rename->Edit1.Text() + " >");
}

void TForm_Main::Grid_DishGetCellParams(ui::Object&, ui::CellParams& P) {
    // Dishes dearer than 100 stand out.
    if (Form_Data->QDish.FieldByName("CENA").AsFloat() > 100) P.Font.Style(ui::fsBold);
}

// ------------------------------------------------------------------ rename dialog

TForm_Rename::TForm_Rename() {
    Caption("Название группы");
    SetBounds(0, 0, 400, 150);
    BorderStyle(ui::BorderStyle::Dialog);
    Label1.SetBounds(10, 10, 200, 13);
    Label1.Caption("Новое название");
    Edit1.SetBounds(10, 30, 370, 21);
    // The same limit as the NAME_GROUP column, which the test creates as VARCHAR(50).
    Edit1.MaxLength(50);
    BitBtn1.SetBounds(210, 80, 80, 25);
    BitBtn1.Caption("OK");
    BitBtn1.Default(true);
    BitBtn2.SetBounds(300, 80, 80, 25);
    BitBtn2.Caption("Отмена");
    BitBtn2.Kind(ui::BitBtnKind::Cancel);

    OnCreate = ui::method(this, &TForm_Rename::FormCreate);
    OnShow = ui::method(this, &TForm_Rename::FormShow);
    BitBtn1.OnClick = ui::method(this, &TForm_Rename::BitBtn1Click);
}

void TForm_Rename::FormCreate(ui::Object&) { ui::FormPrologue(*this, *Form_Main, ScaleForms, WideScreen); }

void TForm_Rename::FormShow(ui::Object&) { Edit1.SetFocus(); }

void TForm_Rename::BitBtn1Click(ui::Object&) {
    // Returning without a ModalResult keeps the dialog open. Only empty text is refused; a single
    // blank counts as filled in.
    if (Edit1.Text().empty()) {
        ui::Application::instance().MessageBox("Поле не заполнено !", "", ui::MB_OK | ui::MB_ICONWARNING);
        Edit1.SetFocus();
        return;
    }
    ModalResult(ui::mrOk);
}

// ------------------------------------------------------------------ data module

TForm_Data::TForm_Data() {
    // With read_committed, a query reopened in this transaction sees what WriteTr has committed
    // meanwhile, which the refresh after a rename depends on.
    ReadTr.Params = {"read_committed", "rec_version", "nowait", "read"};
    WriteTr.Params = {"write", "consistency"};
    QGroup.SQL = {"SELECT KOD, NAME_GROUP FROM DEMO_GROUP", "ORDER BY KOD"};
    QDish.SQL = {"SELECT NAME, CENA FROM DEMO_DISH", "WHERE KOD_GROUP = :G", "ORDER BY NAME"};
    QGroup.BeforeScroll = [this](db::Query& q) { QGroupBeforeScroll(q); };
    QGroup.AfterScroll = [this](db::Query& q) { QGroupAfterScroll(q); };
    OnCreate = ui::method(this, &TForm_Data::FormCreate);
}

void TForm_Data::FormCreate(ui::Object&) {
    // The wiring runs from database to transactions to queries and has to be complete before the
    // first Open.
    ReadTr.SetDatabase(*DemoDatabase);
    WriteTr.SetDatabase(*DemoDatabase);
    QGroup.SetTransaction(ReadTr);
    QDish.SetTransaction(ReadTr);
    QWrite1.SetTransaction(WriteTr);
    QGroup.Open();
    Form_Main->Grid_Group.DataSource(&DSGroup);
    Form_Main->Grid_Dish.DataSource(&DSDish);
    // Called directly, since DataReady is still false and the scroll handlers return at once.
    OpenDishes();
}

void TForm_Data::QGroupBeforeScroll(db::Query& DataSet) {
    if (!DataReady) return;
    // Stops the wait under way, so that turning the timer on in QGroupAfterScroll begins a full
    // interval: a move 100 ms into the wait still gets 400 ms of its own.
    if (Form_Main->PageControl1.ActivePage() == &Form_Main->Sheet_Menu && !DataSet.Bof() && !DataSet.Eof())
        Form_Main->Timer_Open_Dish.Enabled(false);
}

void TForm_Data::QGroupAfterScroll(db::Query&) {
    if (!DataReady) return;
    if (Form_Main->PageControl1.ActivePage() != &Form_Main->Sheet_Menu) return;
    // Each move only closes the detail and restarts the wait; the dishes are
    // read once the groups stand still.
    if (QDish.Active()) QDish.Close();
    Form_Main->Grid_Dish.Color(ui::clBtnFace);
    Form_Main->Timer_Open_Dish.Enabled(true);
}

void TForm_Data::OpenDishes() {
    // Closed before the check, so that an empty group list leaves no dishes of an earlier group
    // behind.
    QDish.Close();
    if (QGroup.IsEmpty()) return;
    QDish.ParamByName("G").AsInt64(QGroup.FieldByName("KOD").AsInt64());
    QDish.Open();
}

}  // namespace demo
