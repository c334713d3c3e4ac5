/*
 * Builds the control's property frame, its pictures, its design-time window and its data object.
 * ShowPropertyPages turns class ids into page class objects, the frame has each make a page on a
 * sheet of its own, and a modal run loads the pages before showing and writes them back on OK or
 * apply. The pictures are drawn as rows of characters and turned into RGBA pixels. The design-time
 * window paints one of them inside a raised frame, and GetData wraps that painting in a metafile
 * sized in HIMETRIC.
 */
#include "scanner_driver/untAxCtrl.h"

#include "platform/automation/classes.h"
#include "platform/automation/error.h"
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace lomvex {

using automation::HResult;
namespace hr = automation::hr;

// Name lookup and invocation both throw here, so a derived object that leaves them alone is useful
// only through query_interface.
automation::DispId TNativeObject::do_id_of_name(std::string_view name) {
    throw automation::Error(hr::DISP_E_UNKNOWNNAME, std::string(name));
}

automation::Variant TNativeObject::do_invoke(automation::DispId, unsigned, automation::Args&) {
    throw automation::Error(hr::DISP_E_MEMBERNOTFOUND, "no members");
}

// --- property pages -------------------------------------------------------------------

TPropertyPage::TPropertyPage(ui::Control* parent, std::string name) : ui::Panel(parent, std::move(name)) {
    BevelOuter(ui::BevelCut::None);
}

// Only true reaches the frame; false clears the page's own flag and leaves the apply button as it
// is, since another page may still be modified.
void TPropertyPage::Modified(bool v) {
    modified_ = v;
    if (v && frame_) frame_->PageModified();
}

namespace {

class TPageClassObject : public TNativeObject, public IPropertyPageClass {
public:
    explicit TPageClassObject(TPropertyPageFactory f) : factory_(std::move(f)) {}
    std::unique_ptr<TPropertyPage> CreatePage(ui::Control* parent) override { return factory_(parent); }
    void* query_interface(std::string_view iid) override {
        // The cast matters: the interface is a second base, so its address can differ from the
        // object's, and the caller gets the result as an untyped pointer.
        return iid == IID_IPropertyPageClass ? static_cast<IPropertyPageClass*>(this) : nullptr;
    }

private:
    TPropertyPageFactory factory_;
};

}  // namespace

automation::ObjectPtr MakePropertyPageClass(TPropertyPageFactory factory) {
    return automation::make_object<TPageClassObject>(std::move(factory));
}

TPropertyFrame::TPropertyFrame() : ui::Form("PropertyFrame") {
    Caption("Свойства");
    OKButton.Caption("OK");
    OKButton.Default(true);
    CancelButton.Caption("Отмена");
    CancelButton.Cancel(true);
    // Cancel closes the frame through its modal result alone. OK has none here, because its
    // handler must write the pages before it sets one.
    CancelButton.ModalResult(ui::mrCancel);
    ApplyButton.Caption("Применить");
    ApplyButton.Enabled(false);
    OKButton.OnClick = ui::method(this, &TPropertyFrame::OKButtonClick);
    ApplyButton.OnClick = ui::method(this, &TPropertyFrame::ApplyButtonClick);
    Layout();
}

TPropertyFrame::~TPropertyFrame() {
    // The pages go first, while their sheets and the frame still exist.
    pages_.clear();
    owned_.clear();
    sheets_.clear();
}

void TPropertyFrame::Layout() {
    namespace L = ui::layout;
    BorderStyle(ui::BorderStyle::Dialog);
    BorderIcons(ui::biSystemMenu);
    // Width and height take their maxima separately, with 200 by 120 as the floor: pages of 300 by
    // 90 and 150 by 200 give 300 by 200.
    int w = 200, h = 120;
    for (TPropertyPage* p : pages_) {
        w = std::max(w, p->Width());
        h = std::max(h, p->Height());
    }
    // The sheet's client area holds the page; the tabs and a frame around it.
    const int tabs = Pages.TabHeight() + 8;
    SetBounds(Left(), Top(), w + 2 * L::Margin + 8, h + tabs + 3 * L::Margin + L::ButtonHeight);
    Pages.SetBounds(L::Margin, L::Margin, w + 8, h + tabs);
    L::ButtonsBottomRight(*this, {&OKButton, &CancelButton, &ApplyButton}, 100);
}

TPropertyPage& TPropertyFrame::AddPage(IPropertyPageClass& cls, std::vector<automation::ObjectPtr> objects) {
    // The frame owns the sheets: they must go while the page control is whole.
    sheets_.push_back(std::make_unique<ui::TabSheet>(&Pages, "Sheet" + std::to_string(pages_.size() + 1)));
    ui::TabSheet& sheet = *sheets_.back();
    std::unique_ptr<TPropertyPage> page = cls.CreatePage(&sheet);
    if (!page) throw automation::Error(hr::E_FAIL, "Страница свойств не создана");
    // The frame is known to the page only from here on, so a Modified(true) inside the page's
    // constructor enables nothing.
    page->frame_ = this;
    page->SetObjects(std::move(objects));
    sheet.Caption(page->Title());
    page->SetBounds(0, 0, page->Width(), page->Height());
    // The plain pointer is taken before the move below empties the unique_ptr; pages_ and owned_
    // keep the same order.
    pages_.push_back(page.get());
    owned_.push_back(std::move(page));
    Layout();
    if (pages_.size() == 1) Pages.ActivePageIndex(0);
    return *pages_.back();
}

void TPropertyFrame::PageModified() { ApplyButton.Enabled(true); }

// Writes all pages, modified or not, in the order they were added. If one throws, the later pages
// stay unwritten, the apply button keeps its state and OKButtonClick does not reach its modal
// result.
void TPropertyFrame::ApplyAll() {
    for (TPropertyPage* p : pages_) {
        p->UpdateObject();
        p->modified_ = false;
    }
    ApplyButton.Enabled(false);
}

void TPropertyFrame::OKButtonClick(ui::Object&) {
    ApplyAll();
    ModalResult(ui::mrOk);
}

void TPropertyFrame::ApplyButtonClick(ui::Object&) { ApplyAll(); }

int TPropertyFrame::Execute() {
    // A handler already set on the form is kept and runs before the pages learn that the frame is
    // shown.
    auto shown = OnShow;
    OnShow = [this, shown](ui::Object& s) {
        if (shown) shown(s);
        for (TPropertyPage* p : pages_) p->PageShow();
    };
    // The pages load their values before the frame appears; PageClose follows the modal run
    // whatever button ended it.
    for (TPropertyPage* p : pages_) p->UpdatePropertyPage();
    int result = ShowModal();
    for (TPropertyPage* p : pages_) p->PageClose();
    return result;
}

void RequireApplication() {
    if (!ui::Application::current())
        throw automation::Error(hr::E_FAIL, "Окна драйвера недоступны: программа не показывает окон");
}

void ShowPropertyPages(automation::Object& control, const std::vector<std::string>& pages) {
    // An empty list returns before the application check, so a control without pages raises no
    // error in a process without windows.
    if (pages.empty()) return;
    RequireApplication();
    auto frame = ui::Application::create<TPropertyFrame>();
    automation::ObjectPtr self(&control);
    for (const std::string& id : pages) {
        automation::ObjectPtr cls = automation::create_object_by_class_id(id);
        // The interface pointer belongs to cls and is used only within this pass; the frame keeps
        // the page, not its class object.
        auto* pc = automation::query<IPropertyPageClass>(*cls, IID_IPropertyPageClass);
        if (!pc) throw automation::Error(hr::E_NOINTERFACE, "Класс " + id + " не является страницей свойств");
        frame->AddPage(*pc, {self});
    }
    // Each AddPage has already sized the frame through Layout, so this only moves it.
    frame->SetBounds(16, 16, frame->Width(), frame->Height());
    frame->Execute();
}

// --- pictures -------------------------------------------------------------------------

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

// A picture from rows of characters, one colour each.
ui::Picture FromRows(const std::vector<std::string>& rows, const std::vector<std::pair<char, Rgb>>& colours) {
    // The width comes from the first row, so there must be at least one row and all must be
    // equally long.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows.front().size());
    std::vector<std::uint8_t> px;
    px.reserve(static_cast<std::size_t>(w * h * 4));
    for (const std::string& row : rows)
        for (char c : row) {
            // A character without a colour in the list becomes magenta. The '.' background relies
            // on this, and Paint later finds that colour in the bottom-left pixel.
            Rgb rgb{255, 0, 255};
            for (const auto& [k, v] : colours)
                if (k == c) rgb = v;
            px.insert(px.end(), {rgb.r, rgb.g, rgb.b, 255});
        }
    ui::Picture p;
    p.assign(w, h, std::move(px));
    return p;
}

// A barcode under a scanner's beam, 28 by 28, on the transparent magenta.
std::vector<std::string> ScanerRows() {
    std::vector<std::string> rows(28, std::string(28, '.'));
    // The 24 bars land in columns 2 to 25 of rows 6 to 23; the loop reads exactly as many
    // characters as the string has.
    const char* bars = "##.#..##.#.###.#..#.##.#";
    for (int y = 6; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (bars[x] == '#') rows[y][x + 2] = 'k';
    // Drawn after the bars so that the beam covers them in row 14; it reaches one pixel beyond
    // them on either side.
    for (int x = 1; x < 27; ++x) rows[14][x] = 'r';
    return rows;
}

}  // namespace

ui::Picture ScanerBitmap() { return FromRows(ScanerRows(), {{'k', {0, 0, 0}}, {'r', {220, 0, 0}}}); }

ui::Picture ToolboxBitmap() {
    std::vector<std::string> rows = ScanerRows();
    // The toolbox wants 24 by 24: the middle of the picture.
    std::vector<std::string> cut;
    // Rows and columns 2 to 25 remain: the bars now fill the whole width, the beam moves from row
    // 14 to row 12 and loses its overhang.
    for (int y = 2; y < 26; ++y) cut.push_back(rows[y].substr(2, 24));
    return FromRows(cut, {{'k', {0, 0, 0}}, {'r', {220, 0, 0}}});
}

ui::Picture LogoBitmap() {
    std::vector<std::string> rows(64, std::string(64, 'w'));
    const char* bars = "##.#..##.#.###.#..#.##.#..###.#.##..#.#.###.#.##.#..#";
    // The string has 53 characters, so the bars end at column 57; the second bound below would cut
    // a longer string at the picture's edge.
    const int n = static_cast<int>(std::char_traits<char>::length(bars));
    for (int y = 8; y < 48; ++y)
        for (int x = 0; x < n && x + 5 < 64; ++x)
            if (bars[x] == '#') rows[y][x + 5] = 'n';
    for (int x = 2; x < 62; ++x) rows[28][x] = 'r';
    for (int y = 52; y < 58; ++y)
        for (int x = 5; x < 59; ++x) rows[y][x] = 'n';
    return FromRows(rows, {{'w', {255, 255, 255}}, {'n', {0, 0, 128}}, {'r', {220, 0, 0}}});
}

// --- the design-time window -----------------------------------------------------------

TAxWinControl::TAxWinControl() { SetBitmap(ScanerBitmap()); }

void TAxWinControl::SetBitmap(const ui::Picture& bitmap) {
    bitmap_ = bitmap;
    // A bitmap without a size is still stored, but the window keeps its earlier size.
    if (bitmap_.Width() > 0 && bitmap_.Height() > 0) {
        width_ = bitmap_.Width();
        height_ = bitmap_.Height();
    }
}

ui::Picture TAxWinControl::Paint() const {
    const int w = width_, h = height_;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4), 255);
    // Writes one opaque pixel without a bounds check, so callers must stay inside the window. In a
    // window 28 wide, pixel (1, 1) starts at byte (28 + 1) * 4 = 116.
    auto put = [&](int x, int y, Rgb c) {
        std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    };
    const Rgb face{240, 240, 240}, light{255, 255, 255}, shadow{160, 160, 160};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) put(x, y, face);
    for (int x = 0; x < w; ++x) put(x, 0, light), put(x, h - 1, shadow);
    // The sides come after the top and bottom and so decide the corners: bottom left ends light,
    // top right ends in shadow.
    for (int y = 0; y < h; ++y) put(0, y, light), put(w - 1, y, shadow);
    if (!bitmap_.Empty()) {
        // The client area lies inside the one-pixel frame.
        const int cw = w - 2, ch = h - 2;
        // The offset may be negative. A 28-pixel bitmap in a 28-pixel window has a client width of
        // 26, so the offset is 1 + (26 - 28) / 2 = 0 and its outermost pixels fall on the frame,
        // where the test below drops them. Odd differences round away from zero.
        const int left = 1 + static_cast<int>(std::lround((cw - bitmap_.Width()) / 2.0));
        const int top = 1 + static_cast<int>(std::lround((ch - bitmap_.Height()) / 2.0));
        const auto& src = bitmap_.rgba();
        // First pixel of the last row: for 28 by 28 that is byte 27 * 28 * 4 = 3024.
        const std::size_t corner = static_cast<std::size_t>((bitmap_.Height() - 1) * bitmap_.Width() * 4);
        const Rgb transparent{src[corner], src[corner + 1], src[corner + 2]};
        for (int y = 0; y < bitmap_.Height(); ++y)
            for (int x = 0; x < bitmap_.Width(); ++x) {
                const std::uint8_t* s = &src[static_cast<std::size_t>((y * bitmap_.Width() + x) * 4)];
                Rgb c{s[0], s[1], s[2]};
                if (c.r == transparent.r && c.g == transparent.g && c.b == transparent.b) continue;
                const int tx = left + x, ty = top + y;
                // Clips to the client area, which protects the frame and also keeps put inside the
                // buffer.
                if (tx >= 1 && ty >= 1 && tx < w - 1 && ty < h - 1) put(tx, ty, c);
            }
    }
    ui::Picture p;
    p.assign(w, h, std::move(px));
    return p;
}

// --- the data object -----------------------------------------------------------------

HResult TDataAdviseHolder::Advise(const TFormatEtc& format, std::uint32_t advf, IAdviseSink* sink,
                                  std::uint32_t& connection) {
    if (!sink) return hr::E_INVALIDARG;
    // Numbers start at 1 and are not handed out again after Unadvise, so an old number does not
    // end a newer connection. The sink is kept as a plain pointer, without ownership.
    connection = next_++;
    advises_.push_back({format, advf, sink, connection});
    return hr::S_OK;
}

HResult TDataAdviseHolder::Unadvise(std::uint32_t connection) {
    for (auto it = advises_.begin(); it != advises_.end(); ++it)
        if (it->Connection == connection) {
            // Erasing invalidates the iterator, so the loop must end here.
            advises_.erase(it);
            return hr::S_OK;
        }
    return ole::OLE_E_NOCONNECTION;
}

HResult TDataAdviseHolder::EnumAdvise(std::vector<TStatData>*& e) {
    // The caller gets a copy that later Advise and Unadvise calls leave alone. It belongs to the
    // holder and is overwritten by the next EnumAdvise.
    snapshot_ = advises_;
    e = &snapshot_;
    return hr::S_OK;
}

// Converts pixels to HIMETRIC with rounding: 28 pixels give 28 * 2540 / 96 = 740.8, so 741.
ui::Size TActiveXControl2::Extent() const {
    // 96 pixels to the inch, 2540 HIMETRIC units to the inch.
    auto himetric = [](int px) { return static_cast<int>(std::lround(px * 2540.0 / 96.0)); };
    return {himetric(window_.Width()), himetric(window_.Height())};
}

HResult TActiveXControl2::GetData(const TFormatEtc& format, TStgMedium& medium) {
    // Tymed is a set of bits: a request for 33 (global memory or metafile) passes, one for 1 alone
    // fails. The other fields of the format are not looked at.
    if (!(format.Tymed & ole::TYMED_MFPICT)) return ole::DV_E_FORMATETC;
    const ui::Size ext = Extent();
    auto mf = std::make_shared<TMetafile>();
    mf->OrgX = 0, mf->OrgY = 0;
    mf->ExtX = ext.width, mf->ExtY = ext.height;
    const bool visible = window_.Visible();
    window_.Visible(true);
    mf->Picture = window_.Paint();
    window_.Visible(visible);
    auto pict = std::make_shared<TMetafilePict>();
    // In this mapping mode the container may scale each axis on its own, and the extents give the
    // suggested size.
    pict->mm = ole::MM_ANISOTROPIC;
    pict->xExt = ext.width;
    pict->yExt = ext.height;
    pict->hMF = std::move(mf);
    medium.Tymed = ole::TYMED_MFPICT;
    medium.hMetaFilePict = std::move(pict);
    // With no release object, OLE leaves freeing the medium to the receiver; here the shared
    // pointers free the picture with the last copy.
    medium.UnkForRelease.reset();
    return hr::S_OK;
}

HResult TActiveXControl2::GetDataHere(const TFormatEtc&, TStgMedium&) { return hr::E_NOTIMPL; }
// With this and EnumFormatEtc not implemented, a container finds out whether a format is served
// only by calling GetData.
HResult TActiveXControl2::QueryGetData(const TFormatEtc&) { return hr::E_NOTIMPL; }
HResult TActiveXControl2::GetCanonicalFormatEtc(const TFormatEtc&, TFormatEtc&) { return hr::E_NOTIMPL; }
HResult TActiveXControl2::SetData(const TFormatEtc&, const TStgMedium&, bool) { return hr::E_NOTIMPL; }

HResult TActiveXControl2::EnumFormatEtc(std::uint32_t, std::vector<TFormatEtc>*& e) {
    e = nullptr;
    return hr::E_NOTIMPL;
}

HResult TActiveXControl2::DAdvise(const TFormatEtc& format, std::uint32_t advf, IAdviseSink* sink,
                                  std::uint32_t& connection) {
    // The holder appears with the first advise. Until then DUnadvise knows no connection and
    // EnumDAdvise fails with a null list; afterwards EnumDAdvise succeeds even when the list is
    // empty.
    if (!holder_) holder_ = std::make_unique<TDataAdviseHolder>();
    return holder_->Advise(format, advf, sink, connection);
}

HResult TActiveXControl2::DUnadvise(std::uint32_t connection) {
    if (!holder_) return ole::OLE_E_NOCONNECTION;
    return holder_->Unadvise(connection);
}

HResult TActiveXControl2::EnumDAdvise(std::vector<TStatData>*& e) {
    e = nullptr;
    if (!holder_) return hr::E_FAIL;
    return holder_->EnumAdvise(e);
}

}  // namespace lomvex
