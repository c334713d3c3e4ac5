#pragma once
// Pictures (decoded RGBA pixels), the drawing canvas of an image, and the
// image control.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/font.h"

namespace ui {

// A decoded picture: width x height pixels, four bytes each (R, G, B, A),
// rows top to bottom.
class Picture {
public:
    Picture() = default;
    Picture(const Picture& o) : w_(o.w_), h_(o.h_), rgba_(o.rgba_) {}
    Picture& operator=(const Picture& o);

    int Width() const { return w_; }
    int Height() const { return h_; }
    bool Empty() const { return w_ == 0 || h_ == 0; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    // Throws std::invalid_argument when the buffer does not hold w*h*4 bytes.
    void assign(int width, int height, std::vector<std::uint8_t> rgba);
    void Assign(const Picture& o) { *this = o; }
    void Clear();
    // Loads a picture file through the registered loaders (bitmap, JPEG,
    // metafile readers plug in with registerPictureLoader). Throws
    // std::runtime_error when no loader takes the file or the file is bad.
    void LoadFromFile(const std::string& path);

    void onChange(std::function<void()> f) { onChange_ = std::move(f); }

private:
    void changed() { if (onChange_) onChange_(); }
    int w_ = 0, h_ = 0;
    std::vector<std::uint8_t> rgba_;
    std::function<void()> onChange_;
};

// A loader returns false when the file is not of its format and throws
// when it is but cannot be read.
using PictureLoader = std::function<bool(const std::string& path, Picture& out)>;
void registerPictureLoader(PictureLoader loader);

// One drawing operation, in image coordinates, with the tools in force.
struct CanvasOp {
    enum class Kind { FillRect, Rectangle, Ellipse, Polygon, Polyline, Text };
    explicit CanvasOp(Kind k) : kind(k) {}
    Kind kind;
    ui::Pen pen;
    ui::Brush brush;
    FontData font;
    Rect rect;                  // FillRect, Rectangle, Ellipse
    std::vector<Point> points;  // Polygon, Polyline (a line is a polyline of two)
    Point at;                   // Text
    std::string text;
};

// The canvas keeps what was drawn as a list of operations that the
// renderer replays over the picture. Filling the whole extent drops
// everything before it, so an animation redrawing each tick stays small.
class Canvas {
public:
    ui::Pen& Pen() { return pen_; }
    ui::Brush& Brush() { return brush_; }
    ui::Font& Font() { return font_; }
    Point PenPos() const { return penPos_; }

    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    void LineTo(int x, int y);
    void Rectangle(int x1, int y1, int x2, int y2);
    void FillRect(const Rect& r);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Polygon(const std::vector<Point>& points);
    void Polyline(const std::vector<Point>& points);
    void TextOut(int x, int y, const std::string& text);
    // Forgets everything drawn.
    void Clear();

    const std::vector<CanvasOp>& ops() const { return ops_; }
    // The area the canvas covers (the picture's size, or its image's).
    void extentFrom(std::function<Size()> f) { extentOf_ = std::move(f); }
    Size extent() const { return extentOf_ ? extentOf_() : Size{}; }
    void onChange(std::function<void()> f) { onChange_ = std::move(f); }

private:
    void add(CanvasOp op);
    ui::Pen pen_;
    ui::Brush brush_;
    ui::Font font_;
    Point penPos_;
    std::function<Size()> extentOf_;
    std::vector<CanvasOp> ops_;
    std::function<void()> onChange_;
};

class Image : public Control {
public:
    Image(Control* parent, std::string name);
    ControlKind controlKind() const override { return ControlKind::Image; }

    // Changing the picture clears the canvas drawn over it.
    ui::Picture& Picture() { return picture_; }
    const ui::Picture& Picture() const { return picture_; }
    ui::Canvas& Canvas() { return canvas_; }
    bool Stretch() const { return stretch_; }
    void Stretch(bool v);
    bool Center() const { return center_; }
    void Center(bool v);
    bool Proportional() const { return proportional_; }
    void Proportional(bool v);
    bool Transparent() const { return transparent_; }
    void Transparent(bool v);

private:
    ui::Picture picture_;
    ui::Canvas canvas_;
    bool stretch_ = false, center_ = false, proportional_ = false, transparent_ = false;
};

}  // namespace ui
