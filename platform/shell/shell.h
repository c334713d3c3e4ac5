#pragma once
// What the program asks of the desktop shell: its own folder, the marker
// that keeps a second copy from starting, the kiosk switches for the taskbar
// and the desktop icons, and the beeper.

#include <functional>
#include <string>
#include <string_view>

namespace shell {

// --- program folder ----------------------------------------------------------

// The folder of the program's files (Net.txt, psw.txt, logos, templates,
// morvada.fdb), ending in '/': $VORLANTO_HOME when set, else the folder of
// the executable.
std::string program_dir();
// program_dir() + name.
std::string program_file(std::string_view name);

// --- this machine --------------------------------------------------------------

// The system's machine id (/etc/machine-id, else /var/lib/dbus/machine-id):
// it stays when the computer is renamed, and a machine made from a cloned
// disk image is given a new one at its first boot. $VORLANTO_MACHINE_ID_FILE
// names another file (tests). Empty when none can be read.
std::string machine_id();
// The computer's name (gethostname), empty when it has none;
// $VORLANTO_HOST_NAME stands for it (tests: a computer renamed).
std::string host_name();

// This start of the system (/proc/sys/kernel/random/boot_id): another one
// after every boot, and on every other computer. Empty when unreadable.
std::string boot_id();
// A process as it can be told apart from a later one given the same id:
// its id, the moment it started (clock ticks since the boot, /proc/PID/stat
// field 22) and the process id namespace its id belongs to.
struct ProcessStamp {
    long long pid = 0;
    unsigned long long started = 0;
    std::string pid_namespace;  // as /proc/self/ns/pid names it; empty when unknown
};
ProcessStamp this_process();
// True only when the process is known to have ended, within this boot: no
// process has its id, the one that has it started at another moment, or it
// has exited and is not yet reaped. False whenever that cannot be told
// (another namespace's id, a /proc that hides other users' processes).
bool process_ended(const ProcessStamp& p);

// --- single instance -------------------------------------------------------------

// The marker is a lock on a file named after it, held until the process ends
// (the kernel drops it when the process dies, however it dies). It lives in
// $XDG_RUNTIME_DIR, or in /tmp with the user id in its name, so it covers
// one user's session.
enum class Instance {
    First,           // this process now holds the marker
    AlreadyRunning,  // another process of this user holds it
    Unavailable,     // the marker could not be made (see error)
};
struct InstanceClaim {
    Instance state = Instance::Unavailable;
    std::string error;
};

// name: letters, digits, '_', '-', '.' only (std::invalid_argument otherwise).
// Claiming a name this process already holds gives First again.
InstanceClaim claim_single_instance(std::string_view name);
// False only when another copy runs: a marker that cannot be made does not
// keep the program from starting.
bool acquire_single_instance(std::string_view name);
// Gives the marker up early (tests; the program keeps it until it exits).
void release_single_instance(std::string_view name);
// Where the marker of this name lives for the current user.
std::string single_instance_path(std::string_view name);

// --- kiosk switches ----------------------------------------------------------------

// The kiosk restriction hides the taskbar and the desktop icons for staff.
// On Linux there is no such shell window to hide: the state is recorded (the
// UI host may act on it through the observer) and nothing else happens.
void show_taskbar(bool show);
bool taskbar_shown();
void show_desktop_icons(bool show);
bool desktop_icons_shown();
using KioskObserver = std::function<void(bool taskbar_shown, bool desktop_icons_shown)>;
void set_kiosk_observer(KioskObserver observer);  // empty: none

// --- sound -------------------------------------------------------------------------------

// A tone of freq_hz for ms milliseconds. Silent until a host installs a
// handler (the UI host plays it, the headless host records it).
void beep(int freq_hz, int ms);
using BeepHandler = std::function<void(int freq_hz, int ms)>;
void set_beep_handler(BeepHandler handler);  // empty: silent again

}  // namespace shell
