/*
 * Links popup menus and items into a tree of plain pointers: an item enters its menu's or parent
 * item's list when constructed and leaves it when destroyed. Both userClick and Popup ask
 * acceptsInput before they reach Click, which runs the handler. Setters go through assign, so
 * observers hear of real changes only.
 */
#include "platform/ui/menu.h"

#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/control.h"

namespace ui {

MenuItem::MenuItem(PopupMenu* menu, std::string name)
    : Object(menu ? menu->Owner() : nullptr, std::move(name)), menu_(menu) {
    if (menu_) {
        menu_->items_.push_back(this);
        menu_->changed(Prop::Items);
    }
}

MenuItem::MenuItem(MenuItem* parent, std::string name)
    : Object(parent ? parent->Owner() : nullptr, std::move(name)), parent_(parent),
      menu_(parent ? parent->menu_ : nullptr) {
    if (parent_) {
        parent_->items_.push_back(this);
        parent_->changed(Prop::Items);
    }
}

MenuItem::~MenuItem() {
    // Sub-items are detached here, not deleted.
    for (MenuItem* c : items_) c->parent_ = nullptr;
    // A sub-item has menu_ set as well but is listed only in its parent, so the parent must be
    // tested first.
    if (parent_)
        std::erase(parent_->items_, this);
    else if (menu_)
        std::erase(menu_->items_, this);
}

void MenuItem::Caption(const std::string& v) { assign(caption_, v, Prop::Caption); }

void MenuItem::Enabled(bool v) { assign(enabled_, v, Prop::Enabled); }

void MenuItem::Visible(bool v) { assign(visible_, v, Prop::Visible); }

void MenuItem::Checked(bool v) { assign(checked_, v, Prop::Checked); }

void MenuItem::Default(bool v) { assign(default_, v, Prop::Default); }

void MenuItem::ShortCut(int v) { assign(shortCut_, v, Prop::ShortCut); }

void MenuItem::Click() {
    // Toggled before the handler runs, so OnClick reads the new state.
    if (autoCheck_) Checked(!checked_);
    if (OnClick) OnClick(*this);
}

bool MenuItem::acceptsInput() const {
    // Walks up to the top item: a disabled or hidden parent blocks everything beneath it.
    for (const MenuItem* m = this; m; m = m->parent_)
        if (!m->enabled_ || !m->visible_) return false;
    return true;
}

bool MenuItem::userClick() {
    if (!acceptsInput()) return false;
    if (Application* a = Application::current())
        a->guarded([this] { Click(); });
    else
        Click();
    // True means the click was delivered, even if no OnClick is set.
    return true;
}

PopupMenu::PopupMenu(Object* owner, std::string name) : Object(owner, std::move(name)) {}

// Runs before the Object destructor, so Owner() still answers here; if the owner went first it is
// null and the search is skipped.
PopupMenu::~PopupMenu() {
    for (MenuItem* m : items_) m->menu_ = nullptr;
    // Controls that name this menu forget it.
    if (Owner())
        for (Object* o : Owner()->Components())
            if (auto* c = dynamic_cast<Control*>(o); c && c->PopupMenu() == this) c->PopupMenu(nullptr);
}

void PopupMenu::Popup(int x, int y) {
    // Called before the host shows the menu, so a handler can still adjust the items.
    if (OnPopup) OnPopup(*this);
    MenuItem* chosen = Application::instance().host().popupMenu(*this, {x, y});
    if (chosen && chosen->acceptsInput()) chosen->Click();
}

}  // namespace ui
