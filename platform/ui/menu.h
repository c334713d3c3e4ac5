#pragma once
// Popup menus and their items.

#include <string>
#include <vector>

#include "platform/ui/object.h"

namespace ui {

class Control;
class PopupMenu;

class MenuItem : public Object {
public:
    // An item of a popup menu, or a sub-item of another item.
    MenuItem(PopupMenu* menu, std::string name);
    MenuItem(MenuItem* parent, std::string name);
    ~MenuItem() override;

    const std::string& Caption() const { return caption_; }
    void Caption(const std::string& v);
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    bool Visible() const { return visible_; }
    void Visible(bool v);
    bool Checked() const { return checked_; }
    void Checked(bool v);
    // A click toggles Checked.
    bool AutoCheck() const { return autoCheck_; }
    void AutoCheck(bool v) { autoCheck_ = v; }
    bool Default() const { return default_; }
    void Default(bool v);
    int ShortCut() const { return shortCut_; }
    void ShortCut(int v);
    const std::string& Hint() const { return hint_; }
    void Hint(const std::string& v) { hint_ = v; }

    const std::vector<MenuItem*>& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    MenuItem* Parent() const { return parent_; }
    PopupMenu* menu() const { return menu_; }

    // Runs OnClick whatever the item's state (toggling Checked first when AutoCheck).
    void Click();
    NotifyEvent OnClick;

    // Enabled and visible, with every parent item.
    bool acceptsInput() const;
    bool userClick();

private:
    friend class PopupMenu;
    MenuItem* parent_ = nullptr;
    PopupMenu* menu_ = nullptr;
    std::vector<MenuItem*> items_;
    std::string caption_, hint_;
    bool enabled_ = true, visible_ = true, checked_ = false, autoCheck_ = false, default_ = false;
    int shortCut_ = 0;
};

class PopupMenu : public Object {
public:
    PopupMenu(Object* owner, std::string name);
    ~PopupMenu() override;

    const std::vector<MenuItem*>& Items() const { return items_; }
    bool AutoPopup() const { return autoPopup_; }
    void AutoPopup(bool v) { autoPopup_ = v; }
    // The control whose context menu this was last.
    Control* PopupComponent() const { return popupComponent_; }
    void PopupComponent(Control* c) { popupComponent_ = c; }

    // Runs OnPopup, shows the menu through the host at a screen position
    // and clicks the chosen item.
    void Popup(int x, int y);
    NotifyEvent OnPopup;

private:
    friend class MenuItem;
    std::vector<MenuItem*> items_;
    bool autoPopup_ = true;
    Control* popupComponent_ = nullptr;
};

}  // namespace ui
