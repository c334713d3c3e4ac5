#pragma once
// What the control offers beyond its automation members:
//  - IDriverHost, a native interface of ours through which the host process
//    plugs in what only it knows or has: whether one of its windows is in the
//    foreground (CheckActive) and device classes of its own (a simulated
//    device);
//  - the ActiveX side: property pages and the property frame that shows
//    them, the data object that gives a container a picture of the control,
//    and the control's design-time window.
// The windows are ui forms: the library shares the program's window model
// and host (platform/ui is a shared library), so they show wherever the
// program's own windows do.

#include "platform/automation/object.h"
#include "platform/automation/variant.h"
#include "platform/ui/ui.h"
#include "scanner_driver/untSerialDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lomvex {

inline constexpr const char* IID_IDriverHost = "{301EE526-8B57-463E-8CD4-BDA2EFFED92A}";

class IDriverHost {
public:
    // True while a window of the host process is in the foreground.
    virtual void SetForegroundProbe(std::function<bool()> probe) = 0;
    // The device objects of a device type come from the factory from now on;
    // the core's devices of that type get new objects (keeping their
    // parameters, re-opened when they were open).
    virtual void RegisterDeviceClass(std::uint8_t type, TDeviceObjectFactory factory) = 0;
    virtual void UnregisterDeviceClass(std::uint8_t type) = 0;

protected:
    ~IDriverHost() = default;
};

// Asks a client's object for one of its native interfaces and keeps the
// object while the interface is held; with none, both are dropped.
template <class I>
I* TakeInterface(automation::ObjectPtr object, const char* iid, automation::ObjectPtr& holder) {
    holder.reset();
    if (!object) return nullptr;
    I* i = automation::query<I>(*object, iid);
    if (i) holder = std::move(object);
    return i;
}

// An automation object with no members of its own that offers native
// interfaces only (a client object, a page class).
class TNativeObject : public automation::Object {
protected:
    automation::DispId do_id_of_name(std::string_view name) override;
    automation::Variant do_invoke(automation::DispId id, unsigned flags, automation::Args& args) override;
};

// --- property pages -------------------------------------------------------------------

class TPropertyFrame;

// The base of a property page: a borderless panel that the frame places on
// one of its sheets and hands the objects to edit.
class TPropertyPage : public ui::Panel {
public:
    TPropertyPage(ui::Control* parent, std::string name);

    // The title on the frame's tab.
    const std::string& Title() const { return title_; }
    void Title(std::string t) { title_ = std::move(t); }
    void SetObjects(std::vector<automation::ObjectPtr> objects) { objects_ = std::move(objects); }
    automation::Object* FirstObject() const { return objects_.empty() ? nullptr : objects_.front().get(); }

    // The frame asks the page to show the objects' values, and to write them
    // back when its OK or apply button is pressed.
    virtual void UpdatePropertyPage() {}
    virtual void UpdateObject() {}
    // The frame was shown; the frame is going to destroy the page.
    virtual void PageShow() {}
    virtual void PageClose() {}

    // A modified page makes the frame's apply button available.
    bool Modified() const { return modified_; }
    void Modified(bool v);
    TPropertyFrame* Frame() const { return frame_; }

private:
    friend class TPropertyFrame;
    std::string title_;
    std::vector<automation::ObjectPtr> objects_;
    TPropertyFrame* frame_ = nullptr;
    bool modified_ = false;
};

// What the class object of a registered page class gives: a new page on a
// parent control.
inline constexpr const char* IID_IPropertyPageClass = "{2E3C7A51-4F0B-4C1E-9B7A-6D2C5E8F1A34}";
class IPropertyPageClass {
public:
    virtual std::unique_ptr<TPropertyPage> CreatePage(ui::Control* parent) = 0;

protected:
    ~IPropertyPageClass() = default;
};
using TPropertyPageFactory = std::function<std::unique_ptr<TPropertyPage>(ui::Control* parent)>;
// The object a page class's factory serves.
automation::ObjectPtr MakePropertyPageClass(TPropertyPageFactory factory);

// The property frame: one sheet per page, OK, cancel and apply.
class TPropertyFrame : public ui::Form {
public:
    TPropertyFrame();
    ~TPropertyFrame() override;

    ui::PageControl Pages{this, "Pages"};
    ui::Button OKButton{this, "OKButton"};
    ui::Button CancelButton{this, "CancelButton"};
    ui::Button ApplyButton{this, "ApplyButton"};

    // A page of the class, editing `objects`.
    TPropertyPage& AddPage(IPropertyPageClass& cls, std::vector<automation::ObjectPtr> objects);
    const std::vector<TPropertyPage*>& PageList() const { return pages_; }
    // Runs the frame modally; OK writes every page back first.
    int Execute();
    void PageModified();

private:
    void Layout();
    void ApplyAll();
    void OKButtonClick(ui::Object&);
    void ApplyButtonClick(ui::Object&);
    std::vector<TPropertyPage*> pages_;
    std::vector<std::unique_ptr<TPropertyPage>> owned_;
    std::vector<std::unique_ptr<ui::TabSheet>> sheets_;
};

// The library's windows need the host process's window model; without a
// running application this raises a clear error instead.
void RequireApplication();

// The system property frame over the control with the given page classes:
// at 16, 16, the pages created through their class ids. Raises when a page
// class cannot be created; no pages: nothing.
void ShowPropertyPages(automation::Object& control, const std::vector<std::string>& pages);

// --- the design-time window -----------------------------------------------------------

// The window a container shows for the control at design time: a raised
// frame in the button face colour with the library's picture centred in it.
class TAxWinControl {
public:
    TAxWinControl();   // 40 by 40, with the "TSCANER3" picture

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Visible() const { return visible_; }
    void Visible(bool v) { visible_ = v; }
    const ui::Picture& Bitmap() const { return bitmap_; }
    // A bitmap with a size takes the window to that size.
    void SetBitmap(const ui::Picture& bitmap);
    // The window painted: frame, face, the bitmap centred (its transparent
    // colour, the bottom-left pixel's, left out).
    ui::Picture Paint() const;

private:
    int width_ = 40, height_ = 40;
    bool visible_ = false;
    ui::Picture bitmap_;
};

// The library's pictures.
ui::Picture ToolboxBitmap();   // bitmap 1
ui::Picture ScanerBitmap();    // "TSCANER3"
ui::Picture LogoBitmap();      // "LOGOBMP" of the about box

// --- the data object -----------------------------------------------------------------

namespace ole {
constexpr automation::HResult DV_E_FORMATETC = automation::hr::make(0x80040064);
constexpr automation::HResult OLE_E_NOCONNECTION = automation::hr::make(0x80040004);
constexpr automation::HResult OLE_E_ADVISENOTSUPPORTED = automation::hr::make(0x80040003);
constexpr automation::HResult STG_E_MEDIUMFULL = automation::hr::make(0x80030070);
constexpr std::uint32_t TYMED_HGLOBAL = 1, TYMED_FILE = 2, TYMED_ISTREAM = 4, TYMED_ISTORAGE = 8, TYMED_GDI = 16,
                        TYMED_MFPICT = 32, TYMED_ENHMF = 64;
constexpr std::int32_t MM_ANISOTROPIC = 8;
constexpr std::uint32_t DVASPECT_CONTENT = 1;
}  // namespace ole

struct TFormatEtc {
    std::uint16_t ClipFormat = 0;
    std::uint32_t Aspect = ole::DVASPECT_CONTENT;
    std::int32_t Index = -1;
    std::uint32_t Tymed = 0;
};

// A memory metafile: its window extent and the picture stretched over it.
struct TMetafile {
    int OrgX = 0, OrgY = 0;
    int ExtX = 0, ExtY = 0;
    ui::Picture Picture;
};

struct TMetafilePict {
    std::int32_t mm = 0;
    std::int32_t xExt = 0, yExt = 0;
    std::shared_ptr<TMetafile> hMF;
};

struct TStgMedium {
    std::uint32_t Tymed = 0;
    std::shared_ptr<TMetafilePict> hMetaFilePict;
    automation::ObjectPtr UnkForRelease;
};

// A container's sink of data changes.
class IAdviseSink {
public:
    virtual void OnDataChange(const TFormatEtc& format, const TStgMedium& medium) = 0;

protected:
    ~IAdviseSink() = default;
};

struct TStatData {
    TFormatEtc Format;
    std::uint32_t Advf = 0;
    IAdviseSink* Sink = nullptr;
    std::uint32_t Connection = 0;
};

inline constexpr const char* IID_IDataObject = "{0000010E-0000-0000-C000-000000000046}";
class IDataObject {
public:
    virtual automation::HResult GetData(const TFormatEtc& format, TStgMedium& medium) = 0;
    virtual automation::HResult GetDataHere(const TFormatEtc& format, TStgMedium& medium) = 0;
    virtual automation::HResult QueryGetData(const TFormatEtc& format) = 0;
    virtual automation::HResult GetCanonicalFormatEtc(const TFormatEtc& in, TFormatEtc& out) = 0;
    virtual automation::HResult SetData(const TFormatEtc& format, const TStgMedium& medium, bool release) = 0;
    virtual automation::HResult EnumFormatEtc(std::uint32_t direction, std::vector<TFormatEtc>*& e) = 0;
    virtual automation::HResult DAdvise(const TFormatEtc& format, std::uint32_t advf, IAdviseSink* sink,
                                        std::uint32_t& connection) = 0;
    virtual automation::HResult DUnadvise(std::uint32_t connection) = 0;
    virtual automation::HResult EnumDAdvise(std::vector<TStatData>*& e) = 0;

protected:
    ~IDataObject() = default;
};

// The system's data-advise holder: the advises of one data object.
class TDataAdviseHolder {
public:
    automation::HResult Advise(const TFormatEtc& format, std::uint32_t advf, IAdviseSink* sink,
                               std::uint32_t& connection);
    automation::HResult Unadvise(std::uint32_t connection);
    automation::HResult EnumAdvise(std::vector<TStatData>*& e);
    const std::vector<TStatData>& Advises() const { return advises_; }

private:
    std::vector<TStatData> advises_;
    std::vector<TStatData> snapshot_;
    std::uint32_t next_ = 1;
};

// TActiveXControl2: the control's data object. The control's extent (in
// HIMETRIC) and its window come from the control.
class TActiveXControl2 : public IDataObject {
public:
    automation::HResult GetData(const TFormatEtc& format, TStgMedium& medium) override;
    automation::HResult GetDataHere(const TFormatEtc& format, TStgMedium& medium) override;
    automation::HResult QueryGetData(const TFormatEtc& format) override;
    automation::HResult GetCanonicalFormatEtc(const TFormatEtc& in, TFormatEtc& out) override;
    automation::HResult SetData(const TFormatEtc& format, const TStgMedium& medium, bool release) override;
    automation::HResult EnumFormatEtc(std::uint32_t direction, std::vector<TFormatEtc>*& e) override;
    automation::HResult DAdvise(const TFormatEtc& format, std::uint32_t advf, IAdviseSink* sink,
                                std::uint32_t& connection) override;
    automation::HResult DUnadvise(std::uint32_t connection) override;
    automation::HResult EnumDAdvise(std::vector<TStatData>*& e) override;

    TAxWinControl& Window() { return window_; }
    // The control's extent for the content aspect, HIMETRIC (0.01 mm).
    ui::Size Extent() const;

protected:
    ~TActiveXControl2() = default;

private:
    TAxWinControl window_;
    std::unique_ptr<TDataAdviseHolder> holder_;
};

}  // namespace lomvex
