#pragma once
// The headless host for tests: a virtual clock, scripted answers for modal
// windows, message boxes, common dialogs and popup menus, and a record of
// everything shown. A window or box shown with nothing scripted for it
// raises ScriptFailure (naming it) instead of waiting: tests never hang.
//
//   ui::HeadlessHost host;                 // 1024 x 768, clock at 0 ms
//   ui::Application app(host);
//   app.CreateForm(Form_Main);
//   host.onModal<TForm_Name>([](TForm_Name& f) { f.Edit1.Text("x"); f.BitBtn1.Click(); });
//   host.answerMessageBox(ui::IDYES, "Удалить ?");
//   host.advance(400);                     // fires the timers due meanwhile, in time order

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/text/datetime.h"
#include "platform/ui/control.h"
#include "platform/ui/host.h"

namespace ui {

class Form;

// "TForm_X" for a type or object (namespaces dropped).
std::string demangledClassName(const std::type_info& t);

struct MessageBoxRecord {
    std::string text, caption;
    unsigned flags = 0;
    int answer = 0;
};

enum class DialogKind { Color, Font, OpenFile, SaveFile, Directory, Printer };
const char* dialogKindName(DialogKind k);

struct DialogRecord {
    DialogKind kind;
    std::string title;
    bool accepted = false;
    std::string result;  // file, directory or printer chosen
};

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(Size screen = {1024, 768});
    ~HeadlessHost() override;

    // ------------------------------------------------------------ screen and clock
    void setScreen(Size s) { screen_ = s; }
    // Makes text::now() read `t` at the current virtual time.
    void setNow(text::DateTime t);
    std::int64_t nowMs() const { return now_; }
    // Moves the virtual clock on by `ms`, firing every timer that falls due
    // on the way at its due time, earliest first (timers started by a
    // handler included), and running posted calls.
    void advance(std::int64_t ms);

    // ------------------------------------------------------------ modal windows
    // Every ShowModal of a form class runs its script with the shown form;
    // the script acts as the user and must leave a modal result set. A
    // one-shot script (expectModal) goes first, in the order given.
    template <class T, class F>
    void onModal(F f) {
        modal_[demangledClassName(typeid(T))].always = [f](Form& x) mutable { f(dynamic_cast<T&>(x)); };
    }
    template <class T, class F>
    void expectModal(F f) {
        modal_[demangledClassName(typeid(T))].once.push_back([f](Form& x) mutable { f(dynamic_cast<T&>(x)); });
    }
    // The same, keyed by class name.
    void onModal(const std::string& className, std::function<void(Form&)> f) { modal_[className].always = std::move(f); }
    void clearModalScripts() { modal_.clear(); }
    // Class names of the forms shown modally, in order.
    const std::vector<std::string>& modalLog() const { return modalLog_; }

    // ------------------------------------------------------------ message boxes
    // Answers the next box with the button id; with `expectedText` the box
    // must have exactly that text.
    void answerMessageBox(int id, std::optional<std::string> expectedText = std::nullopt);
    // Boxes with only an OK button are answered OK without a script.
    void autoAnswerOk(bool v) { autoOk_ = v; }
    const std::vector<MessageBoxRecord>& messageBoxes() const { return boxes_; }
    const MessageBoxRecord& lastMessageBox() const;
    void clearMessageBoxes() { boxes_.clear(); }

    // ------------------------------------------------------------ dialogs and menus
    void answerColor(Color c);
    void answerFont(FontData f);
    void answerOpenFile(std::string path);
    void answerSaveFile(std::string path);
    void answerDirectory(std::string path);
    void answerPrinter(std::string name, int copies = 1);
    void answerCancel(DialogKind k);
    const std::vector<DialogRecord>& dialogs() const { return dialogs_; }
    // Chooses the item of that name (or caption) from the next popup menu;
    // an empty name dismisses it.
    void answerPopup(std::string itemName);

    // Scripted answers not used yet (a test may insist on none).
    std::size_t pendingAnswers() const { return answers_.size() + dialogAnswers_.size() + popupAnswers_.size(); }
    const std::vector<std::pair<int, int>>& beeps() const { return beeps_; }

    // ------------------------------------------------------------ user actions
    // A whole click as a user makes it: mouse down, up, click. False when refused.
    bool click(Control& c);
    // Presses a key on the control that has (or takes) the focus, as the
    // user: key down, the character (if any), the edit control's own typing
    // (characters, Backspace), key up. False when refused.
    bool pressKey(Control& c, int key, ShiftState s = 0, char32_t ch = 0);
    // Types text into an edit, memo or combo box one character at a time.
    bool type(Control& c, const std::string& text);

    // ------------------------------------------------------------ Host
    Size screenSize() const override { return screen_; }
    std::int64_t clockMs() const override { return now_; }
    void runModal(Form& form) override;
    void runMainLoop() override {}
    void processMessages() override;
    int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    bool chooseColor(Color& color) override;
    bool chooseFont(FontData& font) override;
    bool chooseFile(FileDialogRequest& request) override;
    bool chooseDirectory(const std::string& title, std::string& directory) override;
    bool choosePrinter(std::string& printer, int& copies) override;
    MenuItem* popupMenu(PopupMenu& menu, Point screenPos) override;
    void beep(int frequency, int ms) override { beeps_.emplace_back(frequency, ms); }

private:
    struct Scripts {
        std::deque<std::function<void(Form&)>> once;
        std::function<void(Form&)> always;
    };
    struct BoxAnswer {
        int id;
        std::optional<std::string> text;
    };
    struct DialogAnswer {
        DialogAnswer(DialogKind k, bool accepted) : kind(k), ok(accepted) {}
        DialogKind kind;
        bool ok;
        Color color = 0;
        FontData font;
        std::string text;
        int copies = 1;
    };
    [[noreturn]] void fail(const std::string& what) const;
    DialogAnswer takeDialog(DialogKind k, const std::string& title);

    Size screen_;
    std::int64_t now_ = 0;
    text::DateTime base_;
    std::map<std::string, Scripts> modal_;
    std::vector<std::string> modalLog_;
    std::deque<BoxAnswer> answers_;
    std::vector<MessageBoxRecord> boxes_;
    bool autoOk_ = false;
    std::deque<DialogAnswer> dialogAnswers_;
    std::vector<DialogRecord> dialogs_;
    std::deque<std::string> popupAnswers_;
    std::vector<std::pair<int, int>> beeps_;
};

}  // namespace ui
