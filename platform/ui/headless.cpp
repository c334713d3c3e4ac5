/*
 * Stands in for the screen, user and clock while a program runs under test. Calls from the program
 * take their answers from scripts and queues filled beforehand, and what was shown is logged; a
 * mismatch or an empty queue ends in ScriptFailure through fail(). Answers must therefore be
 * queued before the code that asks for them runs. In the other direction, click, pressKey and type
 * drive a control the way a user would, with small helpers that turn keys into characters and
 * characters into edits. Time stands still unless advance() moves it, and the same counter drives
 * both the timers and text::now().
 */
#include "platform/ui/headless.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace ui {

// Gives the key under which onModal and expectModal store their scripts; it has to equal what
// className() returns for the form, or runModal finds no script. If demangling fails, the raw type
// name is used instead.
std::string demangledClassName(const std::type_info& t) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && d ? d.get() : t.name();
    // "ui::TForm_X" becomes "TForm_X". Names with template arguments stay whole, because their
    // last "::" may lie inside the angle brackets.
    if (auto p = name.rfind("::"); p != std::string::npos && name.find('<') == std::string::npos)
        name = name.substr(p + 2);
    return name;
}

const char* dialogKindName(DialogKind k) {
    switch (k) {
        case DialogKind::Color: return "colour";
        case DialogKind::Font: return "font";
        case DialogKind::OpenFile: return "open-file";
        case DialogKind::SaveFile: return "save-file";
        case DialogKind::Directory: return "directory";
        case DialogKind::Printer: return "printer";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

namespace {

// Encodes one code point as one to four bytes: U+0423 is below 0x800, so it gives 0xC0 | 0x10 = D0
// and 0x80 | 0x23 = A3.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces. A byte that is no valid
        // lead gets 0 and passes through as a code point of its own value.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
        // The mask keeps the payload bits of the lead byte: 0x1F for n = 1, 0x0F for 2, 0x07 for
        // 3.
        char32_t cp = n ? (c & (0x3F >> n)) : c;
        // The bounds check lets a sequence cut off at the end of the string decode from the bytes
        // it has; i then steps past the end and the outer loop stops.
        for (int k = 1; k <= n && i + static_cast<std::size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n) + 1;
    }
    return out;
}

// Pops bytes from the back until one that is not of the form 10xxxxxx has gone, so D0 A3
// disappears as a whole rather than leaving half a character. An empty string stays empty.
void dropLastCodePoint(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

// The character a key types on a plain keyboard layout.
char32_t charForKey(int key, ShiftState s) {
    bool shift = s & ssShift;
    // Key combinations with Ctrl or Alt type nothing; 0 means no character throughout.
    if (s & (ssCtrl | ssAlt)) return 0;
    // A shifted digit gives no character here; a caller who wants the symbol passes it to pressKey
    // as ch.
    if (key >= vk::Digit0 && key <= vk::Digit0 + 9) return shift ? 0 : U'0' + static_cast<char32_t>(key - vk::Digit0);
    if (key >= vk::KeyA && key <= vk::KeyA + 25)
        return (shift ? U'A' : U'a') + static_cast<char32_t>(key - vk::KeyA);
    if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9) return U'0' + static_cast<char32_t>(key - vk::Numpad0);
    switch (key) {
        case vk::Back: return 8;
        case vk::Tab: return 9;
        case vk::Return: return 13;
        case vk::Escape: return 27;
        case vk::Space: return U' ';
        case vk::Multiply: return U'*';
        case vk::Add: return U'+';
        case vk::Subtract: return U'-';
        case vk::Decimal: return U'.';
        case vk::Divide: return U'/';
        case vk::OemComma: return U',';
        case vk::OemPeriod: return U'.';
        case vk::OemMinus: return U'-';
        case vk::OemPlus: return U'=';
        case vk::Oem2: return U'/';
        default: return 0;
    }
}

// The reverse of charForKey for the characters type() meets. s is an output and is overwritten:
// 'A' gives KeyA with ssShift, 'a' the same key with no shift. A result of 0 makes pressKey send
// the character alone, without key down or key up.
int keyForChar(char32_t c, ShiftState& s) {
    s = 0;
    if (c >= U'0' && c <= U'9') return vk::Digit0 + static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'z') return vk::KeyA + static_cast<int>(c - U'a');
    if (c >= U'A' && c <= U'Z') {
        s = ssShift;
        return vk::KeyA + static_cast<int>(c - U'A');
    }
    switch (c) {
        case U' ': return vk::Space;
        case U',': return vk::OemComma;
        case U'.': return vk::OemPeriod;
        case U'-': return vk::OemMinus;
        default: return 0;  // typed without a key of its own
    }
}

// What an edit control does with a character nobody cleared.
void typeInto(Control& c, char32_t ch) {
    if (auto* e = dynamic_cast<Edit*>(&c)) {
        // A read-only edit still gets its key events from pressKey; only the text change is
        // dropped.
        if (e->ReadOnly()) return;
        std::string t = e->Text();
        if (ch == 8) {
            // Backspace in an empty edit returns before userSetText, so no change of text is
            // reported.
            if (t.empty()) return;
            dropLastCodePoint(t);
        } else if (ch == 13) {
            // Return adds a line only in a Memo that wants returns; in other edits it leaves the
            // text alone.
            auto* m = dynamic_cast<Memo*>(e);
            if (!m || !m->WantReturns()) return;
            t += "\r\n";
        } else if (ch >= 32) {
            t += utf8(ch);
        } else {
            return;
        }
        // There is no caret: characters are added and removed at the end, and the control receives
        // the whole new text.
        e->userSetText(t);
    } else if (auto* cb = dynamic_cast<ComboBox*>(&c); cb && cb->Style() != ComboBoxStyle::DropDownList) {
        std::string t = cb->Text();
        if (ch == 8) {
            if (t.empty()) return;
            dropLastCodePoint(t);
        } else if (ch >= 32) {
            t += utf8(ch);
        } else {
            return;
        }
        cb->userSetText(t);
    }
}

}  // namespace

// base_ is the date and time at virtual millisecond 0, here noon on 15 January 2024, so tests read
// the same date on every run.
HeadlessHost::HeadlessHost(Size screen)
    : screen_(screen), base_{text::encode_date(2024, 1, 15).days + text::encode_time(12, 0, 0).days} {
    // The clock function holds a pointer to this host, so the destructor has to take it back.
    // 86400000 is the number of milliseconds in a day, as DateTime counts in days.
    text::set_clock([this] { return text::DateTime{base_.days + static_cast<double>(now_) / 86400000.0}; });
}

HeadlessHost::~HeadlessHost() { text::set_clock({}); }

// Shifts the base rather than the counter, so timers keep their due times. With now_ at 43200000
// (half a day) the base becomes t - 0.5, and the clock reads t at this moment.
void HeadlessHost::setNow(text::DateTime t) { base_ = {t.days - static_cast<double>(now_) / 86400000.0}; }

// Never returns, which is why messageBox can end with a call to it.
void HeadlessHost::fail(const std::string& what) const { throw ScriptFailure(what); }

void HeadlessHost::advance(std::int64_t ms) {
    if (ms < 0) throw std::invalid_argument("The clock does not run backwards");
    std::int64_t target = now_ + ms;
    Application* a = Application::current();
    // Posted calls run first, at the old time, since they may start timers that fall due within
    // this span.
    if (a) a->runPosted();
    while (a) {
        // Asked afresh on each turn, so timers started or stopped by the last handlers count. With
        // timers due at 150 and 300, advance(400) from 0 stops the clock at 150, at 300, and
        // finally at 400.
        auto due = a->nextTimerDue();
        if (!due || *due > target) break;
        // A timer already overdue fires at the present time; the clock is not set back to its due
        // time.
        if (*due > now_) now_ = *due;
        a->fireDueTimers(now_);
        a->runPosted();
    }
    now_ = target;
}

void HeadlessHost::processMessages() {
    if (Application* a = Application::current()) {
        // Does not move the clock: only timers already due at now_ fire.
        a->runPosted();
        a->fireDueTimers(now_);
    }
}

// ------------------------------------------------------------------ modal windows

void HeadlessHost::runModal(Form& form) {
    std::string cls = form.className();
    // Logged before the script is looked up, so a window that fails for want of a script is in the
    // log too.
    modalLog_.push_back(cls);
    auto it = modal_.find(cls);
    std::function<void(Form&)> script;
    if (it != modal_.end()) {
        if (!it->second.once.empty()) {
            // The one-shot script leaves the queue before it runs, so a second window of the same
            // class opened from within it gets the next script.
            script = std::move(it->second.once.front());
            it->second.once.pop_front();
        } else {
            // Runs a copy, so state that a mutable script keeps in itself starts afresh with each
            // window.
            script = it->second.always;
        }
    }
    if (!script) fail("Unscripted modal window " + cls + " \"" + form.Caption() + "\"");
    script(form);
    // The script has to choose a result, and the form must then agree to close; either failing is
    // an error, as a real window would stay open.
    if (form.ModalResult() == mrNone) fail("The script of modal window " + cls + " left it open (no modal result)");
    if (!form.tryCloseModal())
        fail("Modal window " + cls + " refused to close (its close handlers kept it open)");
}

// ------------------------------------------------------------------ message boxes

void HeadlessHost::answerMessageBox(int id, std::optional<std::string> expectedText) {
    answers_.push_back({id, std::move(expectedText)});
}

// The reference points into boxes_: the next box shown, or clearMessageBoxes(), may invalidate it.
const MessageBoxRecord& HeadlessHost::lastMessageBox() const {
    if (boxes_.empty()) throw ScriptFailure("No message box was shown");
    return boxes_.back();
}

int HeadlessHost::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    MessageBoxRecord r{text, caption, flags, 0};
    if (!answers_.empty()) {
        BoxAnswer a = answers_.front();
        answers_.pop_front();
        // Recorded before the checks, so a box that fails them can still be inspected, with answer
        // 0. The scripted answer is used up either way.
        boxes_.push_back(r);
        if (a.text && *a.text != text)
            fail("Message box \"" + text + "\" (caption \"" + caption + "\") came where the script expected \"" +
                 *a.text + "\"");
        if (!messageBoxOffers(flags, a.id))
            fail("Scripted answer " + std::to_string(a.id) + " is no button of the message box \"" + text + "\"");
        boxes_.back().answer = a.id;
        return a.id;
    }
    boxes_.push_back(r);
    // Comes into play only when no answer is queued; a queued one is taken even by a plain OK box.
    // The mask leaves just the button bits, so an icon flag makes no difference.
    if (autoOk_ && (flags & MB_TYPEMASK) == MB_OK) {
        boxes_.back().answer = IDOK;
        return IDOK;
    }
    fail("Unscripted message box \"" + text + "\" (caption \"" + caption + "\")");
}

// ------------------------------------------------------------------ dialogs and menus

void HeadlessHost::answerColor(Color c) {
    DialogAnswer a(DialogKind::Color, true);
    a.color = c;
    dialogAnswers_.push_back(std::move(a));
}

void HeadlessHost::answerFont(FontData f) {
    DialogAnswer a(DialogKind::Font, true);
    a.font = std::move(f);
    dialogAnswers_.push_back(std::move(a));
}

void HeadlessHost::answerOpenFile(std::string path) {
    DialogAnswer a(DialogKind::OpenFile, true);
    a.text = std::move(path);
    dialogAnswers_.push_back(std::move(a));
}

void HeadlessHost::answerSaveFile(std::string path) {
    DialogAnswer a(DialogKind::SaveFile, true);
    a.text = std::move(path);
    dialogAnswers_.push_back(std::move(a));
}

void HeadlessHost::answerDirectory(std::string path) {
    DialogAnswer a(DialogKind::Directory, true);
    a.text = std::move(path);
    dialogAnswers_.push_back(std::move(a));
}

void HeadlessHost::answerPrinter(std::string name, int copies) {
    DialogAnswer a(DialogKind::Printer, true);
    a.text = std::move(name);
    a.copies = copies;
    dialogAnswers_.push_back(std::move(a));
}

// A cancel is tied to a kind as well, so it must match the next dialog like any other answer.
void HeadlessHost::answerCancel(DialogKind k) { dialogAnswers_.push_back(DialogAnswer(k, false)); }

// All kinds of dialog share one queue, so answers must be given in the order the dialogs appear. A
// wrong kind fails after its answer is removed, and the dialog is not recorded, since callers add
// the record only after this returns.
HeadlessHost::DialogAnswer HeadlessHost::takeDialog(DialogKind k, const std::string& title) {
    std::string what = std::string(dialogKindName(k)) + " dialog" + (title.empty() ? "" : " \"" + title + "\"");
    if (dialogAnswers_.empty()) fail("Unscripted " + what);
    DialogAnswer a = dialogAnswers_.front();
    dialogAnswers_.pop_front();
    if (a.kind != k)
        fail("A " + what + " was shown where the script expected a " + dialogKindName(a.kind) + " dialog");
    return a;
}

bool HeadlessHost::chooseColor(Color& color) {
    DialogAnswer a = takeDialog(DialogKind::Color, {});
    dialogs_.push_back({DialogKind::Color, {}, a.ok, {}});
    // On cancel the caller's value stays as it was; the other choosers do the same.
    if (a.ok) color = a.color;
    return a.ok;
}

bool HeadlessHost::chooseFont(FontData& font) {
    DialogAnswer a = takeDialog(DialogKind::Font, {});
    dialogs_.push_back({DialogKind::Font, {}, a.ok, a.ok ? a.font.name : std::string()});
    if (a.ok) font = a.font;
    return a.ok;
}

bool HeadlessHost::chooseFile(FileDialogRequest& request) {
    DialogKind k = request.save ? DialogKind::SaveFile : DialogKind::OpenFile;
    DialogAnswer a = takeDialog(k, request.title);
    dialogs_.push_back({k, request.title, a.ok, a.text});
    if (a.ok) request.fileName = a.text;
    return a.ok;
}

bool HeadlessHost::chooseDirectory(const std::string& title, std::string& directory) {
    DialogAnswer a = takeDialog(DialogKind::Directory, title);
    dialogs_.push_back({DialogKind::Directory, title, a.ok, a.text});
    if (a.ok) directory = a.text;
    return a.ok;
}

bool HeadlessHost::choosePrinter(std::string& printer, int& copies) {
    DialogAnswer a = takeDialog(DialogKind::Printer, {});
    dialogs_.push_back({DialogKind::Printer, {}, a.ok, a.text});
    if (a.ok) {
        printer = a.text;
        copies = a.copies;
    }
    return a.ok;
}

void HeadlessHost::answerPopup(std::string itemName) { popupAnswers_.push_back(std::move(itemName)); }

MenuItem* HeadlessHost::popupMenu(PopupMenu& menu, Point) {
    if (popupAnswers_.empty()) fail("Unscripted popup menu " + menu.Name());
    std::string name = popupAnswers_.front();
    popupAnswers_.pop_front();
    if (name.empty()) return nullptr;
    // Searches depth first, each item before its submenu, and the first match by name or caption
    // wins. It is a std::function so that the lambda can call itself.
    std::function<MenuItem*(const std::vector<MenuItem*>&)> find = [&](const std::vector<MenuItem*>& items) -> MenuItem* {
        for (MenuItem* m : items) {
            if (m->Name() == name || m->Caption() == name) return m;
            if (MenuItem* f = find(m->Items())) return f;
        }
        return nullptr;
    };
    MenuItem* m = find(menu.Items());
    if (!m) fail("Popup menu " + menu.Name() + " has no item \"" + name + "\"");
    return m;
}

// ------------------------------------------------------------------ user actions

bool HeadlessHost::click(Control& c) {
    // A refused mouse down ends the action: neither mouse up nor click follows.
    if (!c.userMouseDown(MouseButton::Left, 0, 1, 1)) return false;
    c.userMouseUp(MouseButton::Left, 0, 1, 1);
    c.userClick();
    return true;
}

bool HeadlessHost::pressKey(Control& c, int key, ShiftState s, char32_t ch) {
    // With key 0 there is no key down, and the character goes straight to the key press.
    KeyOutcome down = key ? c.userKeyDown(key, s) : KeyOutcome::Default;
    if (down == KeyOutcome::Refused) return false;
    // A key down that was handled types no character, though its key up still follows.
    if (down != KeyOutcome::Handled) {
        char32_t x = ch ? ch : charForKey(key, s);
        // The control's own typing happens only if the key press leaves the default in place.
        if (x && c.userKeyPress(x) == KeyOutcome::Default) typeInto(c, x);
    }
    if (key) {
        // The key comes up wherever the focus is now.
        Form* f = c.form();
        // The key down may have moved the focus, as Tab can; without an active control that
        // accepts input, the key up goes to c.
        Control* up = f && f->ActiveControl() && f->ActiveControl()->acceptsInput() ? f->ActiveControl() : &c;
        up->userKeyUp(key, s);
    }
    return true;
}

bool HeadlessHost::type(Control& c, const std::string& text) {
    for (char32_t cp : codePoints(text)) {
        ShiftState s = 0;
        int key = keyForChar(cp, s);
        // Stops at the first refusal; the characters typed before it remain.
        if (!pressKey(c, key, s, cp)) return false;
    }
    return true;
}

}  // namespace ui
