/*
 * Keeps the ownership links used for name lookup and the observer list behind property reports.
 * Construction and destruction update the owner's component list, and a dying owner clears the
 * back pointers of what it owned. Setters store a new value first and then call changed, which
 * walks the observers. Since an observer may set further properties, notifying_ counts nested
 * walks and emptied entries are removed only when the outermost one ends.
 */
#include "platform/ui/object.h"

#include <algorithm>

#include "platform/ui/headless.h"

namespace ui {

const char* propName(Prop p) {
    switch (p) {
// #x yields the enumerator's own spelling, so case and text cannot differ. A Prop without an entry
// here falls through to "?".
#define P(x) case Prop::x: return #x;
        P(Name) P(Tag) P(Bounds) P(Enabled) P(Visible) P(Showing) P(Caption) P(Color) P(Font) P(Hint)
        P(TabStop) P(TabOrder) P(Align) P(PopupMenu) P(Controls) P(Repaint) P(Focus) P(Cursor)
        P(DoubleBuffered) P(Destroyed) P(ReadOnly) P(MaxLength) P(PasswordChar) P(SelStart) P(CharCase)
        P(WordWrap) P(ScrollBars) P(Items) P(ItemIndex) P(Checked) P(AllowGrayed) P(Style) P(Columns)
        P(MultiSelect) P(Selection) P(DroppedDown) P(ItemHeight) P(ModalResult) P(Default) P(Cancel) P(Glyph) P(Down) P(GroupIndex)
        P(Flat) P(Layout) P(Alignment) P(Bevel) P(BorderStyle) P(Transparent) P(AutoSize) P(Kind)
        P(BorderIcons) P(FormStyle) P(WindowState) P(Active) P(ActiveControl) P(KeyPreview) P(ActivePage)
        P(TabVisible) P(PageIndex) P(Picture) P(Canvas) P(Stretch) P(Center) P(Proportional) P(DateTime)
        P(Position) P(Min) P(Max) P(Increment) P(Progress) P(Format) P(DataSource) P(Rows) P(CurrentRow)
        P(TopRow) P(RowHeight) P(Options) P(Interval) P(ShortCut)
#undef P
    }
    return "?";
}

Object::Object(Object* owner, std::string name) : owner_(owner), name_(std::move(name)) {
    if (owner_) owner_->adopt(this);
}

Object::~Object() {
    // Owned components are orphaned here, not deleted.
    for (Object* c : components_) c->owner_ = nullptr;
    if (owner_) owner_->release(this);
}

void Object::Name(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    changed(Prop::Name);
}

void Object::Tag(std::int64_t t) { assign(tag_, t, Prop::Tag); }

// Looks at direct components only. Nothing prevents duplicate names; the first in the list wins.
Object* Object::FindComponent(const std::string& name) const {
    for (Object* c : components_)
        if (c->name_ == name) return c;
    return nullptr;
}

int Object::observe(Observer o) {
    // Ids count up from 1 and are not reused, so an old id cannot remove a later observer.
    int id = nextObserver_++;
    observers_.emplace_back(id, std::move(o));
    return id;
}

// Outside a report the emptied entry stays until the next changed() call sweeps it out.
void Object::unobserve(int id) {
    // Emptied in place: an observer may leave while changes are reported.
    for (auto& [i, f] : observers_)
        if (i == id) f = nullptr;
}

// typeid of a polymorphic object gives its dynamic type; inside a constructor that is still the
// class being constructed.
std::string Object::className() const { return demangledClassName(typeid(*this)); }

void Object::changed(Prop p) {
    if (observers_.empty()) return;
    // Observers added while reporting hear of the next change only.
    std::size_t n = observers_.size();
    ++notifying_;
    for (std::size_t i = 0; i < n; ++i) {
        // Called through a copy: the observer may add another, which can reallocate the vector, or
        // unobserve itself, which would destroy the function while it runs.
        auto f = observers_[i].second;
        if (f) f(*this, p);
    }
    // A nested report must not erase, because that would shift the entries the outer loop is still
    // indexing.
    if (--notifying_ == 0) std::erase_if(observers_, [](const auto& e) { return !e.second; });
}

void Object::adopt(Object* c) { components_.push_back(c); }

void Object::release(Object* c) { std::erase(components_, c); }

}  // namespace ui
