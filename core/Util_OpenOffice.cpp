// The OpenOffice primitives of the template engine and of the reports that
// fill a spreadsheet themselves.

#include "core/Util_OpenOffice.h"

#include <filesystem>
#include <vector>

#include "platform/automation/classes.h"

namespace {

automation::ObjectPtr ObjectOf(const automation::Variant& v) { return v.to_object(); }

}  // namespace

// Can be called repeatedly: an existing connection returns true at once. OOServiceManager is set
// last, so it is non-null only after every helper object was obtained; after a failure it stays
// null and the next call tries again.
bool OpenOfficeState::OOConnect() {
    if (OOServiceManager) return true;
    automation::ObjectPtr sm;
    try {
        sm = automation::create_object("com.sun.star.ServiceManager");
        if (!sm) return false;
        OOTableBorder = ObjectOf(sm->call("Bridge_GetStruct", "com.sun.star.table.TableBorder"));
        OOBorderLine = ObjectOf(sm->call("Bridge_GetStruct", "com.sun.star.table.BorderLine"));
        OOCellRangeAddress = ObjectOf(sm->call("Bridge_GetStruct", "com.sun.star.table.CellRangeAddress"));
        OOCellAddress = ObjectOf(sm->call("Bridge_GetStruct", "com.sun.star.table.CellAddress"));
        OOCoreReflection = ObjectOf(sm->call("createInstance", "com.sun.star.reflection.CoreReflection"));
        // Must follow the CoreReflection line, since OOProperty creates its structure through that
        // object.
        OOPropertyValueObject = OOPropertyValue("", false);
    } catch (const std::exception& e) {
        LastError = e.what();
        OOCoreReflection.reset();
        return false;
    }
    OOServiceManager = sm;
    return static_cast<bool>(OOServiceManager);
}

// Dropping the manager is enough to make Load refuse and the next OOConnect fetch all the helper
// objects again.
void OpenOfficeState::OODisconnect() { OOServiceManager.reset(); }

// Needs OOCoreReflection, so OOConnect must have got that far before any property is built.
automation::ObjectPtr OpenOfficeState::OOProperty(const std::string& name, automation::Variant value) {
    // createObject hands the new structure back through its argument.
    std::vector<automation::Variant> out(1);
    automation::ObjectPtr cls = ObjectOf(OOCoreReflection->call("forName", "com.sun.star.beans.PropertyValue"));
    cls->invoke(cls->id_of_name("createObject"), automation::kMethod, out);
    automation::ObjectPtr pv = ObjectOf(out[0]);
    pv->put("Name", name);
    pv->put("Value", std::move(value));
    return pv;
}

automation::ObjectPtr OpenOfficeState::OOPropertyValue(const std::string& name, bool flag) {
    return OOProperty(name, flag);
}

// Shared by the new-document and template openers. The old references go first, so a failed load
// cannot leave sheets of an earlier document behind; without secondSheet, OOSheet2 stays null.
bool OpenOfficeState::Load(const std::string& url, bool secondSheet) {
    OOSheet2.reset();
    OOSheet1.reset();
    OOSheets.reset();
    OODocument.reset();
    if (!OOServiceManager) return false;
    try {
        automation::ObjectPtr desktop = ObjectOf(OOServiceManager->call("createInstance", "com.sun.star.frame.Desktop"));
        // Hidden loads the document without showing a window. AsTemplate opens a new untitled
        // document based on the file, so saving does not overwrite the template itself.
        automation::Variant options(automation::Array(
            {automation::Variant(OOPropertyValue("Hidden", true)), automation::Variant(OOPropertyValue("AsTemplate", true))}));
        OODocument = ObjectOf(desktop->call("LoadComponentFromURL", url, "_blank", 0, options));
        if (!OODocument) return false;
        OOSheets = ObjectOf(OODocument->call("GetSheets"));
        // Sheet indexes start at 0, so the second sheet is index 1, and asking for it in a
        // one-sheet document fails the whole load.
        OOSheet1 = ObjectOf(OOSheets->call("GetByIndex", 0));
        if (secondSheet) OOSheet2 = ObjectOf(OOSheets->call("GetByIndex", 1));
    } catch (const std::exception& e) {
        LastError = e.what();
        // A document without the sheets the caller needs is of no use to it.
        OOCloseDocument();
        return false;
    }
    return true;
}

bool OpenOfficeState::OONewSpreadsheet() {
    // This address is OpenOffice's own name for an empty spreadsheet, so no file is read.
    if (!Load("private:factory/scalc", false)) return false;
    // A new document may have one sheet only; a second one is optional here.
    try {
        if (OOSheets->get("Count").to_int32() > 1) OOSheet2 = ObjectOf(OOSheets->call("getByIndex", 1));
    } catch (const std::exception&) {
    }
    return true;
}

bool OpenOfficeState::OOOpenShablon(const std::string& url) { return Load(url, true); }

bool OpenOfficeState::OOOpenShablon1(const std::string& url) { return Load(url, false); }

// Fills the shared line structure first, then copies it into all six sides of the shared border,
// then applies the border to the range. Each call sets every value again, so nothing depends on an
// earlier call.
void OpenOfficeState::OOGridAll(const automation::ObjectPtr& sheet, const std::string& range) {
    OOBorderLine->put("OuterLineWidth", 35);
    // An inner width of 0 gives a single line instead of a double one.
    OOBorderLine->put("InnerLineWidth", 0);
    OOBorderLine->put("Color", 1);
    for (const char* side : {"TopLine", "BottomLine", "LeftLine", "RightLine", "HorizontalLine", "VerticalLine"})
        OOTableBorder->put(side, automation::Variant(OOBorderLine));
    // OpenOffice ignores a side whose valid flag is not set, so the lines alone would change
    // nothing.
    for (const char* valid : {"IsTopLineValid", "IsBottomLineValid", "IsLeftLineValid", "IsRightLineValid",
                              "IsHorizontalLineValid", "IsVerticalLineValid"})
        OOTableBorder->put(valid, true);
    sheet->call("getCellRangeByName", range).to_object()->put("TableBorder", automation::Variant(OOTableBorder));
}

void OpenOfficeState::OOCloseDocument() {
    // The local reference keeps the document alive while the members are cleared, so they are null
    // even when dispose throws. A second call finds no document and returns.
    automation::ObjectPtr doc = OODocument;
    OOSheet2.reset();
    OOSheet1.reset();
    OOSheets.reset();
    OODocument.reset();
    if (!doc) return;
    try {
        doc->call("dispose");
    } catch (const std::exception&) {
    }
}

std::string OOFileUrl(const std::string& path) {
    return "file://" + std::filesystem::absolute(path).lexically_normal().string();
}
