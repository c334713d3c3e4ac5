/*
 * Holds the dialog's parameter pages, passes load, apply and reset to each in the order they were
 * added, and keeps the index of the last shown page in the registry.
 */
#include "scanner_driver/untParamPage.h"

#include "platform/registry/registry.h"
#include "scanner_driver/untUtils.h"

namespace lomvex {

TParamPage::TParamPage(ui::Control* parent, std::string name, TParamPages& pages)
    : ui::Panel(parent, std::move(name)), pages_(pages) {
    BevelOuter(ui::BevelCut::None);
}

IScaner54& TParamPage::GetControl() const { return pages_.Control(); }

TParamPages::TParamPages(IScaner54& control) : control_(control) {
    // With no key, no value or a failed read, stored_ stays -1.
    try {
        auto tree = registry::current_user();
        if (auto key = tree.open(kDriverKey); key && key->has_value("PageIndex"))
            stored_ = static_cast<int>(key->read_dword("PageIndex"));
    } catch (const std::exception&) {
    }
}

TParamPages::~TParamPages() {
    StorePageIndex(shown_);
    pages_.clear();
}

void TParamPages::StorePageIndex(int index) {
    try {
        auto tree = registry::current_user();
        // When no page was shown, -1 is written as 4294967295, which the constructor's cast turns
        // back into -1.
        tree.create(kDriverKey).write_dword("PageIndex", static_cast<std::uint32_t>(index));
    } catch (const std::exception&) {
    }
}

void TParamPages::LoadAll() {
    for (auto& p : pages_) p->Load();
}

void TParamPages::ApplyAll() {
    for (auto& p : pages_) p->Apply();
}

void TParamPages::DefaultsAll() {
    for (auto& p : pages_) p->SetDefaults();
}

}  // namespace lomvex
