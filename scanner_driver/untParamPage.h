#pragma once
// Parameter pages of the extra parameters dialog: each page reads its values
// from the control, writes them back and restores its defaults.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "scanner_driver/Scaner_TLB.h"

namespace lomvex {

class TParamPages;

// A borderless page placed into the dialog's data area.
class TParamPage : public ui::Panel {
public:
    TParamPage(ui::Control* parent, std::string name, TParamPages& pages);

    virtual void Load() {}
    virtual void Apply() {}
    virtual void SetDefaults() {}
    IScaner54& GetControl() const;
    TParamPages& Pages() const { return pages_; }
    // The page's line in the dialog's list.
    std::string PageCaption;

private:
    TParamPages& pages_;
};

class TParamPages {
public:
    explicit TParamPages(IScaner54& control);
    ~TParamPages();   // writes "PageIndex"

    IScaner54& Control() const { return control_; }
    void Add(std::unique_ptr<TParamPage> page) { pages_.push_back(std::move(page)); }
    int Count() const { return static_cast<int>(pages_.size()); }
    TParamPage& Page(int i) const { return *pages_.at(static_cast<std::size_t>(i)); }
    int Shown() const { return shown_; }
    void Shown(int i) { shown_ = i; }
    // The last page chosen, as the registry holds it (-1: none).
    int StoredIndex() const { return stored_; }
    void LoadAll();
    void ApplyAll();
    void DefaultsAll();
    // Writes the index as "PageIndex" under the driver's key; failures are ignored.
    static void StorePageIndex(int index);

private:
    IScaner54& control_;
    std::vector<std::unique_ptr<TParamPage>> pages_;
    int shown_ = -1;
    int stored_ = -1;
};

}  // namespace lomvex
