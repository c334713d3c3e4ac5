#pragma once
// The root of the model: a named component with a tag, an owner form and a
// list of change observers. Every property write that changes a value
// reports which property changed, so a renderer can follow the model.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/types.h"

namespace ui {

class Form;
class Object;

// Which property of an object changed. One notification per effective
// change; writing the value an object already holds reports nothing.
enum class Prop {
    Name, Tag,
    // every control
    Bounds, Enabled, Visible, Showing, Caption, Color, Font, Hint, TabStop, TabOrder, Align,
    PopupMenu, Controls /* children added, removed or reordered */, Repaint, Focus, Cursor,
    DoubleBuffered, Destroyed,
    // text entry
    ReadOnly, MaxLength, PasswordChar, SelStart, CharCase, WordWrap, ScrollBars,
    // choice controls
    Items, ItemIndex, Checked, AllowGrayed, Style, Columns, MultiSelect, Selection, DroppedDown, ItemHeight,
    // buttons and panels
    ModalResult, Default, Cancel, Glyph, Down, GroupIndex, Flat, Layout, Alignment, Bevel,
    BorderStyle, Transparent, AutoSize, Kind,
    // forms
    BorderIcons, FormStyle, WindowState, Active, ActiveControl, KeyPreview,
    // page control
    ActivePage, TabVisible, PageIndex,
    // image
    Picture, Canvas, Stretch, Center, Proportional,
    // values
    DateTime, Position, Min, Max, Increment, Progress, Format,
    // data grid
    DataSource, Rows /* opened, closed or data changed */, CurrentRow, TopRow, RowHeight, Options,
    // timers and menus
    Interval, ShortCut,
};

const char* propName(Prop p);

// Handler types. Handlers receive the object that raised the event first,
// as the classic framework passes "Sender".
using NotifyEvent = std::function<void(Object& Sender)>;
using KeyEvent = std::function<void(Object& Sender, int& Key, ShiftState Shift)>;  // Key: virtual-key code
using KeyPressEvent = std::function<void(Object& Sender, char32_t& Key)>;          // Key: the typed character
using MouseEvent = std::function<void(Object& Sender, MouseButton Button, ShiftState Shift, int X, int Y)>;
using MouseMoveEvent = std::function<void(Object& Sender, ShiftState Shift, int X, int Y)>;
using MouseWheelEvent =
    std::function<void(Object& Sender, ShiftState Shift, int WheelDelta, Point MousePos, bool& Handled)>;
using MouseWheelUpDownEvent = std::function<void(Object& Sender, ShiftState Shift, Point MousePos, bool& Handled)>;
using CloseEvent = std::function<void(Object& Sender, CloseAction& Action)>;
using CloseQueryEvent = std::function<void(Object& Sender, bool& CanClose)>;
using ChangingEvent = std::function<void(Object& Sender, bool& AllowChange)>;

// Adapts a member function to a handler: `Btn_Ok.OnClick = ui::method(this, &TForm_X::Btn_OkClick);`
template <class C, class R, class... A>
auto method(C* self, R (C::*m)(A...)) {
    return [self, m](A... a) { return (self->*m)(std::forward<A>(a)...); };
}

class Object {
public:
    using Observer = std::function<void(Object& sender, Prop what)>;

    // `owner` is the component that owns this one for name lookup (normally
    // its form); it may be null for free-standing objects.
    Object(Object* owner, std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    void Name(std::string name);

    // `Tag`: a free integer the handlers use (digit buttons carry their digit).
    std::int64_t Tag() const { return tag_; }
    void Tag(std::int64_t t);

    Object* Owner() const { return owner_; }
    // The components this one owns, in creation order.
    const std::vector<Object*>& Components() const { return components_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    // The owned component of that name (exact, case-sensitive), or null.
    Object* FindComponent(const std::string& name) const;

    // Renderer side: observe every effective property change of this object.
    int observe(Observer o);
    void unobserve(int id);

    // The class name the scripts of the headless host key on (set by the
    // form's class; controls report their kind).
    virtual std::string className() const;

protected:
    void changed(Prop p);
    // The setter pattern: stores a new value and reports it; false (and no
    // report) when the field holds it already.
    template <class T, class V>
    bool assign(T& field, V&& value, Prop p) {
        if (field == value) return false;
        field = std::forward<V>(value);
        changed(p);
        return true;
    }

private:
    friend class Control;
    void adopt(Object* c);
    void release(Object* c);

    Object* owner_ = nullptr;
    std::string name_;
    std::int64_t tag_ = 0;
    std::vector<Object*> components_;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserver_ = 1;
    int notifying_ = 0;
};

}  // namespace ui
