/*
 * Reads the scanner windows' font from the registry and sets check boxes without side effects. The
 * font is first filled with defaults, then overridden value by value, so a missing key or one
 * unreadable value still leaves a complete font.
 */
#include "scanner_link/cuUtils.h"

#include <functional>

#include "platform/registry/registry.h"

namespace {

constexpr const char* kDefaultName = "MS Sans Serif";
constexpr int kDefaultSize = 8;

// A value of the wrong kind counts as missing: a damaged font setting must
// not keep the scanner window from starting.
template <class T>
T readOr(const std::function<T()>& read, T def) {
    try {
        // Only registry errors are turned into the default; other exceptions go through to the
        // caller.
        return read();
    } catch (const registry::Error&) {
        return def;
    }
}

}  // namespace

void LoadFontFromRegistry(ui::Font& font) {
    ui::FontData d;
    d.name = kDefaultName;
    d.height = ui::fontHeightFromSize(kDefaultSize);
    d.color = ui::clBlack;
    d.style = 0;
    const std::optional<registry::Key> key = registry::current_user().open(kScanerFontKey);
    if (key) {
        const registry::Key& k = *key;
        d.name = readOr<std::string>([&] { return k.read_string("FontName", kDefaultName); }, kDefaultName);
        // The registry holds points while FontData wants a height, so the stored size is converted
        // just like the default.
        d.height = ui::fontHeightFromSize(
            readOr<std::int32_t>([&] { return k.read_int("FontSize", kDefaultSize); }, kDefaultSize));
        d.color = readOr<std::int32_t>([&] { return k.read_int("FontColor", ui::clBlack); }, ui::clBlack);
        const auto flag = [&](const char* name) { return readOr<bool>([&] { return k.read_bool(name); }, false); };
        if (flag("FontIsBold")) d.style |= ui::fsBold;
        if (flag("FontIsItalic")) d.style |= ui::fsItalic;
        if (flag("FontIsUnderlined")) d.style |= ui::fsUnderline;
        if (flag("FontIsStriledOut")) d.style |= ui::fsStrikeOut;
    }
    font.set(d);
}

void SetQuietly(ui::CheckBox& box, bool checked) {
    // The handler is parked during the change and put back after it. The explicit nullptr is
    // needed because a move alone need not leave OnClick empty.
    ui::NotifyEvent handler = std::move(box.OnClick);
    box.OnClick = nullptr;
    box.Checked(checked);
    box.OnClick = std::move(handler);
}
