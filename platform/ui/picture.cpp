/*
 * Holds decoded pixels, the registry of file loaders and recorded drawing, and joins them in the
 * image control. Picture and Canvas each report changes through a single callback. Image sets both
 * callbacks to turn them into property reports, and also tells the canvas which area it covers. A
 * canvas call paints nothing itself; it appends an operation to a list for later replay.
 */
#include "platform/ui/picture.h"

#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace ui {

namespace {
std::mutex g_loaders_mutex;
// Built on first use, so a loader can be registered during another unit's static initialisation.
// Callers hold g_loaders_mutex while they touch the list.
std::vector<PictureLoader>& loaders() {
    static std::vector<PictureLoader> v;
    return v;
}
}  // namespace

// The callback is not copied: it belongs to the target's owner. Equal pixels report nothing, so
// drawing on an image's canvas survives such an assignment.
Picture& Picture::operator=(const Picture& o) {
    if (this == &o || (w_ == o.w_ && h_ == o.h_ && rgba_ == o.rgba_)) return *this;
    w_ = o.w_;
    h_ = o.h_;
    rgba_ = o.rgba_;
    changed();
    return *this;
}

void Picture::assign(int width, int height, std::vector<std::uint8_t> rgba) {
    // Signs are tested before the casts, which would turn a negative side into a huge one. A 2 x 3
    // picture needs exactly 24 bytes.
    if (width < 0 || height < 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::invalid_argument("Picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels needs " + std::to_string(std::size_t(width) * height * 4) +
                                    " bytes, got " + std::to_string(rgba.size()));
    w_ = width;
    h_ = height;
    rgba_ = std::move(rgba);
    // Reports even when the pixels are the same as before, unlike operator=.
    changed();
}

void Picture::Clear() {
    if (Empty() && rgba_.empty()) return;
    w_ = h_ = 0;
    rgba_.clear();
    changed();
}

void Picture::LoadFromFile(const std::string& path) {
    // The list is copied under the lock and used without it, so a loader may take its time or
    // register another one without a deadlock.
    std::vector<PictureLoader> ls;
    {
        std::lock_guard<std::mutex> lock(g_loaders_mutex);
        ls = loaders();
    }
    // Loaders fill a local picture in order of registration; if one throws, this picture keeps its
    // old pixels.
    Picture p;
    for (auto& l : ls)
        if (l(path, p)) {
            *this = p;
            return;
        }
    throw std::runtime_error("Неизвестное расширение файла рисунка (" + std::filesystem::path(path).extension().string() +
                             ")");
}

void registerPictureLoader(PictureLoader loader) {
    std::lock_guard<std::mutex> lock(g_loaders_mutex);
    loaders().push_back(std::move(loader));
}

// ------------------------------------------------------------------ Canvas

void Canvas::add(CanvasOp op) {
    // The tools are copied into each operation, so changing the pen later does not alter what was
    // already drawn.
    op.pen = pen_;
    op.brush = brush_;
    op.font = font_.data();
    ops_.push_back(std::move(op));
    if (onChange_) onChange_();
}

void Canvas::LineTo(int x, int y) {
    CanvasOp op(CanvasOp::Kind::Polyline);
    // Starts at the old pen position, so it must be read before the next line moves it.
    op.points = {penPos_, {x, y}};
    penPos_ = {x, y};
    add(std::move(op));
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    CanvasOp op(CanvasOp::Kind::Rectangle);
    op.rect = {x1, y1, x2, y2};
    add(std::move(op));
}

void Canvas::FillRect(const Rect& r) {
    // Covering the whole extent hides everything drawn before.
    Size e = extent();
    // Only a solid brush qualifies, since another style may let earlier drawing show through. On a
    // 105 x 105 extent a fill from (0, 0) to (105, 105) drops the list; one starting at (1, 0)
    // does not. The removal is not reported separately, because add reports once for both.
    if (r.left <= 0 && r.top <= 0 && r.right >= e.width && r.bottom >= e.height &&
        brush_.Style == BrushStyle::Solid)
        ops_.clear();
    CanvasOp op(CanvasOp::Kind::FillRect);
    op.rect = r;
    add(std::move(op));
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
    CanvasOp op(CanvasOp::Kind::Ellipse);
    op.rect = {x1, y1, x2, y2};
    add(std::move(op));
}

void Canvas::Polygon(const std::vector<Point>& points) {
    CanvasOp op(CanvasOp::Kind::Polygon);
    op.points = points;
    add(std::move(op));
}

void Canvas::Polyline(const std::vector<Point>& points) {
    CanvasOp op(CanvasOp::Kind::Polyline);
    op.points = points;
    // The pen moves to the last point, so a following LineTo continues the line. Polygon leaves
    // the pen alone.
    if (!points.empty()) penPos_ = points.back();
    add(std::move(op));
}

void Canvas::TextOut(int x, int y, const std::string& text) {
    CanvasOp op(CanvasOp::Kind::Text);
    op.at = {x, y};
    op.text = text;
    add(std::move(op));
}

// The tools and the pen position are kept.
void Canvas::Clear() {
    if (ops_.empty()) return;
    ops_.clear();
    if (onChange_) onChange_();
}

// ------------------------------------------------------------------ Image

Image::Image(Control* parent, std::string name) : Control(parent, std::move(name)) {
    setBoundsQuiet(0, 0, 105, 105);
    // The canvas is emptied first, so an observer of Prop::Picture finds no old drawing. If there
    // was any, Prop::Canvas is reported before it.
    picture_.onChange([this] {
        canvas_.Clear();
        changed(Prop::Picture);
    });
    canvas_.onChange([this] { changed(Prop::Canvas); });
    // Evaluated at each call, so the extent follows a resized control or a new picture.
    canvas_.extentFrom([this] {
        return picture_.Empty() ? Size{Width(), Height()} : Size{picture_.Width(), picture_.Height()};
    });
}

void Image::Stretch(bool v) { assign(stretch_, v, Prop::Stretch); }

void Image::Center(bool v) { assign(center_, v, Prop::Center); }

void Image::Proportional(bool v) { assign(proportional_, v, Prop::Proportional); }

void Image::Transparent(bool v) { assign(transparent_, v, Prop::Transparent); }

}  // namespace ui
