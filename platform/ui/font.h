#pragma once
// Fonts, pens and brushes. A Font belongs to a control (or canvas, or cell)
// and tells its owner when it changes; its value part (FontData) can be
// copied freely.

#include <functional>
#include <string>

#include "platform/ui/types.h"

namespace ui {

using FontStyles = unsigned;
constexpr FontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;

// Height is the classic negative character height in pixels at 96 dots per
// inch (a window's font is given as "height -11"); Size is the point size
// derived from it.
struct FontData {
    std::string name = "MS Sans Serif";
    int height = -11;  // 8 points
    FontStyles style = 0;
    Color color = clWindowText;
    friend bool operator==(const FontData&, const FontData&) = default;
};

int fontSizeFromHeight(int height);
int fontHeightFromSize(int size);

class Font {
public:
    Font() = default;
    explicit Font(FontData d) : d_(std::move(d)) {}
    // Copies take the value only; the copy has no owner.
    Font(const Font& o) : d_(o.d_) {}
    // Assigning keeps this font's owner and tells it (like Assign).
    Font& operator=(const Font& o) { Assign(o); return *this; }

    const std::string& Name() const { return d_.name; }
    void Name(const std::string& v);
    int Size() const { return fontSizeFromHeight(d_.height); }
    void Size(int points);
    int Height() const { return d_.height; }
    void Height(int h);
    FontStyles Style() const { return d_.style; }
    void Style(FontStyles s);
    ui::Color Color() const { return d_.color; }
    void Color(ui::Color c);

    void Assign(const Font& o) { set(o.d_); }
    const FontData& data() const { return d_; }
    void set(const FontData& d);

    // Owner side: called after each effective change.
    void onChange(std::function<void()> f) { onChange_ = std::move(f); }

private:
    FontData d_;
    std::function<void()> onChange_;
};

enum class PenStyle { Solid, Dash, Dot, Clear };
enum class BrushStyle { Solid, Clear };

struct Pen {
    ui::Color Color = clBlack;
    int Width = 1;
    PenStyle Style = PenStyle::Solid;
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    ui::Color Color = clWhite;
    BrushStyle Style = BrushStyle::Solid;
    friend bool operator==(const Brush&, const Brush&) = default;
};

}  // namespace ui
