/*
 * Edits the connection settings kept in a two-line text file: the mode, then the database path,
 * which in network mode has the server address and an optional port in front. FormShow splits the
 * file into the fields, and BtnOKClick checks them and writes the file again, closing the window
 * only after that. The port has no input field, so it travels in ServerPort, paired with the
 * address it was read with in PortAddress, and is dropped when the address changes. The print
 * server is disarmed while the window is shown and set again by FormHide.
 */
#include "core/Unit_Net.h"
#include "platform/ui/prologue.h"

#include <cctype>
#include <filesystem>

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Unit_Base.h"
#include "core/Unit_IPTable.h"
#include "core/Unit_Main.h"
#include "core/Unit_Psw.h"
#include "platform/shell/files.h"
#include "platform/shell/shell.h"
#include "platform/text/codepage.h"
#include "platform/ui/layout.h"
#include "printing/Unit_VariantsPrint.h"

TForm_Net* Form_Net = nullptr;

namespace {

// A path shorter than this cannot name the database file.
constexpr std::size_t kMinPathLength = 15;
constexpr const char* kAddressMessage = "В поле должно быть не менее одной и не более трёх цифр";

std::size_t Length(const std::string& s) { return text::utf8_length(s); }

// Compares the end of the path with the file name, ignoring the case of the path only.
// kDatabaseFileName must therefore be in lower case itself, or nothing would match.
bool EndsWithDatabaseName(const std::string& path) {
    const std::string name = core::connection::kDatabaseFileName;
    // Without this check the subtraction below would wrap round for a path shorter than the name,
    // and substr would throw.
    if (path.size() < name.size()) return false;
    const std::string tail = path.substr(path.size() - name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != name[i]) return false;
    return true;
}

std::filesystem::path NetFile() { return std::filesystem::path(shell::program_dir()) / core::connection::kNetFileName; }

// Used for display only: a server without a port in the file gets none written either.
constexpr const char* kDefaultPort = "3050";

std::string Upper(std::string s) {
    // The cast matters: toupper is undefined for negative values, which bytes of non-ASCII text
    // can be where char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Runs two passes, all lengths first and then all characters, and focuses the first field that
// fails. With "10", "a", "" and "5" the empty third field is reported before the letter in the
// second.
bool CheckAddressGroups(const std::array<ui::Edit*, 4>& groups) {
    for (ui::Edit* e : groups) {
        const std::size_t n = Length(e->Text());
        if (n < 1 || n > 3) {
            ui::ShowMessage(kAddressMessage);
            FocusControl(*e);
            return false;
        }
    }
    for (ui::Edit* e : groups) {
        for (char c : e->Text()) {
            if (c < '0' || c > '9') {
                ui::ShowMessage(kAddressMessage);
                FocusControl(*e);
                return false;
            }
        }
    }
    return true;
}

// Accepts 1 to 65535 in at most five digits. The length and digit checks must come before
// std::stoi, which throws on empty or non-numeric text and on numbers too large for int. "70000"
// gets through them and fails on the range; "0" fails there too.
bool ValidServerPort(const std::string& port) {
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    const int n = std::stoi(port);
    return n >= 1 && n <= 65535;
}

// Joins the raw field texts without checking them, so it also serves for comparing a half-typed
// address in E_IPChange. WriteNetwork calls CheckAddressGroups first.
std::string JoinAddress(const std::array<ui::Edit*, 4>& groups) {
    return groups[0]->Text() + "." + groups[1]->Text() + "." + groups[2]->Text() + "." + groups[3]->Text();
}

TForm_Net::TForm_Net() : ui::Form("Form_Net") {
    OnCreate = [this](ui::Object&) { ScaleFormToScreen(*this); };
    Caption("Настройка программы для работы в сети");
    BorderStyle(ui::BorderStyle::Dialog);
    SetBounds(0, 0, 560, 470);

    Label1.SetBounds(16, 10, 520, 20);
    Label1.Caption("Проверьте, установлен ли протокол TCP/IP");
    Label1.Font().Color(ui::clRed);
    Label1.Font().Style(ui::fsBold);
    RadioGroup1.SetBounds(16, 36, 520, 70);
    RadioGroup1.Caption("Режим работы программы");
    RadioGroup1.Items().Add("Локальный (программа и база на одном компьютере)");
    RadioGroup1.Items().Add("Сетевой   (необходимо знать IP адрес сервера)");
    Label2.SetBounds(16, 114, 520, 96);
    Label2.AutoSize(false);
    Label2.WordWrap(true);
    Label2.Caption(
        "Путь к базе на компьютере где она расположена.\r\n"
        "И для локальной, и для сетевой базы путь всегда пишется так, как он выглядит на том компьютере, "
        "где лежит файл базы данных.\r\n"
        "По умолчанию база лежит в каталоге программы: " + DefaultDatabasePath() + "\r\n"
        "Никаких сетевых имён дисков !!!");
    E_Path.SetBounds(16, 214, 488, 24);
    SpeedButton1.SetBounds(510, 214, 26, 24);
    SpeedButton1.Caption("...");
    Label3.SetBounds(16, 248, 200, 18);
    Label3.Caption("IP Адрес сервера");
    // The four fields land at 16, 76, 136 and 196, which leaves x at 256; the port label takes the
    // remaining 280 up to the right edge at 536.
    int x = 16;
    for (ui::Edit* e : {&E_IP1, &E_IP2, &E_IP3, &E_IP4}) {
        e->SetBounds(x, 268, 50, 24);
        e->MaxLength(3);
        e->OnChange = ui::method(this, &TForm_Net::E_IPChange);
        x += 60;
    }
    L_Port.SetBounds(x, 272, 536 - x, 18);
    L_Port.AutoSize(false);
    BtnOK.Kind(ui::BitBtnKind::OK);
    BtnOK.ModalResult(ui::mrNone);  // closes only once the file is written
    BtnOK.Caption("OK");
    BitBtn1.Kind(ui::BitBtnKind::Cancel);
    BitBtn1.Caption("Отмена");
    Btn_Default.SetBounds(16, 306, 520, 30);
    Btn_Default.Caption("Восстановить установки по умолчанию");
    BitBtn2.SetBounds(16, 342, 520, 30);
    BitBtn2.Caption("Системный пароль для подключения к базе данных");
    BitBtn3.SetBounds(16, 378, 520, 30);
    BitBtn3.Caption("Настройка доступных IP-адресов");

    OnShow = ui::method(this, &TForm_Net::FormShow);
    OnHide = ui::method(this, &TForm_Net::FormHide);
    RadioGroup1.OnClick = ui::method(this, &TForm_Net::RadioGroup1Click);
    Btn_Default.OnClick = ui::method(this, &TForm_Net::Btn_DefaultClick);
    SpeedButton1.OnClick = ui::method(this, &TForm_Net::SpeedButton1Click);
    BtnOK.OnClick = ui::method(this, &TForm_Net::BtnOKClick);
    BitBtn2.OnClick = ui::method(this, &TForm_Net::BitBtn2Click);
    BitBtn3.OnClick = ui::method(this, &TForm_Net::BitBtn3Click);
    // OK and Cancel at the bottom right.
    ui::layout::ButtonsBottomRight(*this, {&BtnOK, &BitBtn1});
}

// No separator is added between the two parts, so the directory has to end with one.
std::string TForm_Net::DefaultDatabasePath() { return shell::program_dir() + core::connection::kDatabaseFileName; }

void TForm_Net::FormShow(ui::Object&) {
    // Centred on the screen, whatever the main window's place.
    ui::CenterOnScreen(*this);
    // No queued job may run against a connection that is changing.
    if (Form_Base) Form_Base->ArmPrintServer(false);

    // A port read at an earlier showing belongs to no line of this one.
    ServerPort.clear();
    PortAddress.clear();
    const std::vector<std::string> lines = shell::read_text_lines(NetFile());
    // A missing second line gives an empty path, and an empty file an empty mode. A mode that
    // matches neither branch leaves the fields and the selected mode as they were.
    const std::string mode = lines.empty() ? std::string() : Upper(lines[0]);
    const std::string path = lines.size() > 1 ? lines[1] : std::string();
    if (mode == "LOCAL") {
        // Anything up to the first colon is dropped, so "localhost:/srv/base.fdb" shows as
        // "/srv/base.fdb"; a path without a colon is taken whole.
        const std::size_t colon = path.find(':');
        E_Path.Text(colon == std::string::npos ? path : path.substr(colon + 1));
        RadioGroup1.ItemIndex(0);
    } else if (mode == "NET-IP") {
        // "address[/port]:path": the port stays out of the address fields.
        const std::size_t colon = path.find(':');
        std::string server = path.substr(0, colon);
        const std::size_t slash = server.find('/');
        const std::string port = slash == std::string::npos ? std::string() : server.substr(slash + 1);
        server = server.substr(0, slash);
        std::size_t at = 0;
        // Returns the text up to the next separator and moves past it. With no separator left it
        // returns the rest and stops at the end, so "10.0" fills two fields and leaves the others
        // empty.
        auto upTo = [&](char sep) {
            const std::size_t end = server.find(sep, at);
            std::string part = server.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? server.size() : end + 1;
            return part;
        };
        E_IP1.Text(upTo('.'));
        E_IP2.Text(upTo('.'));
        E_IP3.Text(upTo('.'));
        // Takes all that remains, so surplus groups are not lost silently: "1.2.3.4.5" puts "4.5"
        // here, and CheckAddressGroups refuses the dot.
        E_IP4.Text(server.substr(at));
        E_Path.Text(colon == std::string::npos ? std::string() : path.substr(colon + 1));
        // After the fields: their change clears the port.
        ServerPort = port;
        // Taken from the fields, not from the file's text, so that E_IPChange compares like with
        // like.
        PortAddress = JoinAddress({&E_IP1, &E_IP2, &E_IP3, &E_IP4});
        RadioGroup1.ItemIndex(1);
    }
    // The address fields follow the mode even when it did not change.
    RadioGroup1Click(RadioGroup1);
}

void TForm_Net::FormHide(ui::Object&) {
    auto* variants = Form_VariantsPrint;
    // The state comes from the current choice in Form_VariantsPrint, not from what was armed
    // before the window opened. If that form does not exist, the print server stays off.
    if (Form_Base) Form_Base->ArmPrintServer(variants && variants->RG_KS.ItemIndex() >= 2);
}

void TForm_Net::RadioGroup1Click(ui::Object&) {
    // Index 1 is the second item added in the constructor, so the order of those items matters
    // here and in the other handlers. No selection counts as local.
    const bool network = RadioGroup1.ItemIndex() == 1;
    for (ui::Edit* e : {&E_IP1, &E_IP2, &E_IP3, &E_IP4}) {
        e->Enabled(network);
        e->Color(network ? ui::clWindow : ui::clBtnFace);
    }
    L_Port.Enabled(network);
    ShowPort();
}

void TForm_Net::E_IPChange(ui::Object&) {
    if (!ServerPort.empty() && JoinAddress({&E_IP1, &E_IP2, &E_IP3, &E_IP4}) != PortAddress) {
        // Another server: the port read was that of the old one.
        ServerPort.clear();
        PortAddress.clear();
    }
    ShowPort();
}

// An empty port stands for the default. A wrong one is still shown, in red, so that the user can
// see why WriteNetwork refuses it.
void TForm_Net::ShowPort() {
    if (ServerPort.empty())
        L_Port.Caption(std::string("Порт: ") + kDefaultPort + " (по умолчанию)");
    else if (ValidServerPort(ServerPort))
        L_Port.Caption("Порт: " + ServerPort);
    else
        L_Port.Caption("Порт «" + text::printable(ServerPort) + "» неверен");
    L_Port.Font().Color(ServerPort.empty() || ValidServerPort(ServerPort) ? ui::clWindowText : ui::clRed);
}

// Changes the fields only; the file stays as it is until OK, and the address fields keep their
// text.
void TForm_Net::Btn_DefaultClick(ui::Object&) {
    RadioGroup1.ItemIndex(0);
    E_Path.Text(DefaultDatabasePath());
}

void TForm_Net::SpeedButton1Click(ui::Object&) {
    ui::FileDialogRequest r;
    r.filter = "База данных FireBird|*.fdb";
    r.fileMustExist = true;
    // The request carries the name both ways: the current path goes in, and the chosen one is read
    // back only when the dialog returns true.
    r.fileName = E_Path.Text();
    if (ui::Application::instance().host().chooseFile(r)) E_Path.Text(r.fileName);
}

// Returns true only once the file has been written. Unlike WriteNetwork it can require the
// database file to exist, since in this mode it lies on the same computer.
bool TForm_Net::WriteLocal() {
    const std::string path = E_Path.Text();
    if (Length(path) < kMinPathLength) {
        ui::ShowMessage("Укажите путь к базе данных !!!");
        FocusControl(E_Path);
        return false;
    }
    // The error_code overload does not throw on a path that cannot be examined; such a path counts
    // as not found.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        ui::ShowMessage("По указанному пути файл не найден !!!");
        FocusControl(E_Path);
        return false;
    }
    // The plain path: the embedded engine serves a local file.
    shell::write_text_lines(NetFile(), {core::connection::kLocalMode, path});
    return true;
}

bool TForm_Net::WriteNetwork() {
    const std::array<ui::Edit*, 4> groups{&E_IP1, &E_IP2, &E_IP3, &E_IP4};
    if (!CheckAddressGroups(groups)) return false;
    // The file's path on the server: an absolute path (no share, no drive
    // letter) that ends with the database's file name.
    const std::string path = E_Path.Text();
    // The length test comes first, so path[0] is never read from an empty string. "C:/data" fails
    // on its first character, and "//server/data" on the double slash.
    if (Length(path) < kMinPathLength || path[0] != '/' || path.compare(0, 2, "//") == 0 ||
        !EndsWithDatabaseName(path)) {
        ui::ShowMessage("Путь к базе данных указан неверно !");
        FocusControl(E_Path);
        return false;
    }
    // An empty port passes and means the default. A wrong one can only have come from the file,
    // and it blocks saving until the address is changed or the file is corrected.
    if (!ServerPort.empty() && !ValidServerPort(ServerPort)) {
        ui::ShowMessage("Порт сервера «" + text::printable(ServerPort) +
                        "» в файле Net.txt указан неверно: допустим номер от 1 до 65535 ! Исправьте файл или "
                        "введите адрес сервера заново, тогда будет записан порт по умолчанию " + kDefaultPort + ".");
        FocusControl(E_IP1);
        return false;
    }
    const std::string port = ServerPort.empty() ? std::string() : "/" + ServerPort;
    shell::write_text_lines(NetFile(), {core::connection::kNetworkMode, JoinAddress(groups) + port + ":" + path});
    return true;
}

void TForm_Net::BtnOKClick(ui::Object&) {
    const bool written = RadioGroup1.ItemIndex() == 1 ? WriteNetwork() : WriteLocal();
    // After a failed check the window stays open, with the focus on the field to correct.
    if (written) ModalResult(ui::mrOk);
}

void TForm_Net::BitBtn2Click(ui::Object&) {
    if (Form_Psw) Form_Psw->ShowModal();
}

void TForm_Net::BitBtn3Click(ui::Object&) {
    if (RadioGroup1.ItemIndex() == 1) {
        ui::ShowMessage("Установки доступных IP-адресов возможны только в локальном режиме !");
        return;
    }
    // The settings are stored before connecting, with the same checks as OK in local mode; if they
    // fail, nothing further happens.
    if (!WriteLocal()) return;
    // Set before the connection is tried, so the window closes with mrOk even if connecting fails:
    // the file has already been written.
    ModalResult(ui::mrOk);

    TForm_Base& base = *Form_Base;
    base.FormCreate(base);
    // Looks at the mode again after FormCreate, because the radio button tested above shows only
    // what was chosen in this window.
    if (NetworkMode) {
        ui::ShowMessage("Установки доступных IP-адресов возможны только в локальном режиме !!!");
        base.MyDB.Close();
    } else if (base.MyDB.Connected()) {
        Form_IPTable->ShowModal();
        // The connection is needed only while the address table is open, so it is closed as soon
        // as that window returns.
        base.MyDB.Close();
    } else {
        ui::ShowMessage("Неверные установки для подключения к базе данных!");
    }
}
