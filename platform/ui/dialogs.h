/*
 * Holds the state of the common dialogs between runs: a caller sets the properties, calls
 * Execute() and reads the choice back through the same properties. The setters only store their
 * value. The open and save dialogs share one FileDialogRequest and differ only in its save flag.
 * The colour, folder, printer and font dialogs keep their own fields instead.
 */
#pragma once
// The common dialogs as components: fill them, Execute(), read the result.
// Execute returns false when the user cancelled and leaves the values.

#include <string>

#include "platform/ui/font.h"
#include "platform/ui/host.h"
#include "platform/ui/object.h"

namespace ui {

class ColorDialog : public Object {
public:
    ColorDialog(Object* owner, std::string name) : Object(owner, std::move(name)) {}
    ui::Color Color() const { return color_; }
    void Color(ui::Color c) { color_ = c; }
    bool Execute();

private:
    ui::Color color_ = clBlack;
};

class FontDialog : public Object {
public:
    FontDialog(Object* owner, std::string name) : Object(owner, std::move(name)) {}
    // Hands out the stored font itself, so presetting it and reading the choice go through this
    // one reference. Keep it only as long as the dialog lives.
    ui::Font& Font() { return font_; }
    bool Execute();

private:
    ui::Font font_;
};

class OpenDialog : public Object {
public:
    OpenDialog(Object* owner, std::string name) : Object(owner, std::move(name)) {}
    const std::string& FileName() const { return req_.fileName; }
    void FileName(const std::string& v) { req_.fileName = v; }
    const std::string& Filter() const { return req_.filter; }
    void Filter(const std::string& v) { req_.filter = v; }
    int FilterIndex() const { return req_.filterIndex; }
    void FilterIndex(int v) { req_.filterIndex = v; }
    const std::string& InitialDir() const { return req_.initialDir; }
    void InitialDir(const std::string& v) { req_.initialDir = v; }
    const std::string& DefaultExt() const { return req_.defaultExt; }
    void DefaultExt(const std::string& v) { req_.defaultExt = v; }
    const std::string& Title() const { return req_.title; }
    void Title(const std::string& v) { req_.title = v; }
    bool FileMustExist() const { return req_.fileMustExist; }
    void FileMustExist(bool v) { req_.fileMustExist = v; }
    bool OverwritePrompt() const { return req_.overwritePrompt; }
    void OverwritePrompt(bool v) { req_.overwritePrompt = v; }
    bool Execute();

protected:
    // Protected so that SaveDialog can set the save flag. After an accepted Execute() only
    // fileName and filterIndex are copied back; the other fields keep what the caller set.
    FileDialogRequest req_;
};

class SaveDialog : public OpenDialog {
public:
    // Execute() is inherited unchanged; the flag travels to the host inside the request.
    SaveDialog(Object* owner, std::string name) : OpenDialog(owner, std::move(name)) { req_.save = true; }
};

// Choice of a folder.
class DirectoryDialog : public Object {
public:
    DirectoryDialog(Object* owner, std::string name) : Object(owner, std::move(name)) {}
    const std::string& Directory() const { return dir_; }
    void Directory(const std::string& v) { dir_ = v; }
    const std::string& Title() const { return title_; }
    void Title(const std::string& v) { title_ = v; }
    bool Execute();

private:
    std::string dir_, title_;
};

// Choice of a printer (and the number of copies).
class PrintDialog : public Object {
public:
    PrintDialog(Object* owner, std::string name) : Object(owner, std::move(name)) {}
    const std::string& PrinterName() const { return printer_; }
    void PrinterName(const std::string& v) { printer_ = v; }
    int Copies() const { return copies_; }
    void Copies(int v) { copies_ = v; }
    bool Execute();

private:
    std::string printer_;
    int copies_ = 1;
};

}  // namespace ui
