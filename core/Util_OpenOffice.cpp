// The OpenOffice service manager of the utility window: one connection per
// program, and new spreadsheets for the reports that fill one themselves.

#include "core/Unit_Util.h"
#include "platform/automation/classes.h"

namespace {

automation::ObjectPtr ObjectOf(const automation::Variant& v) { return v.to_object(); }

// A load option as the office program takes it.
automation::Variant Option(automation::Object& serviceManager, const char* name, automation::Variant value) {
    automation::ObjectPtr pv = ObjectOf(serviceManager.call("Bridge_GetStruct", "com.sun.star.beans.PropertyValue"));
    pv->put("Name", name);
    pv->put("Value", std::move(value));
    return automation::Variant(pv);
}

}  // namespace

bool TForm_Util::OOConnect() {
    if (OOServiceManager) return true;
    // A failure to create the service manager is the caller's to show.
    automation::ObjectPtr sm = automation::create_object("com.sun.star.ServiceManager");
    if (!sm) return false;
    OOTableBorder = ObjectOf(sm->call("Bridge_GetStruct", "com.sun.star.table.TableBorder"));
    OOBorderLine = ObjectOf(sm->call("Bridge_GetStruct", "com.sun.star.table.BorderLine"));
    OOServiceManager = sm;
    return true;
}

void TForm_Util::OODisconnect() {
    OOSheet2.reset();
    OOSheet1.reset();
    OODocument.reset();
    OOBorderLine.reset();
    OOTableBorder.reset();
    OOServiceManager.reset();
}

bool TForm_Util::OONewSpreadsheet() {
    OOSheet2.reset();
    OOSheet1.reset();
    OODocument.reset();
    if (!OOServiceManager) return false;
    automation::ObjectPtr desktop = ObjectOf(OOServiceManager->call("createInstance", "com.sun.star.frame.Desktop"));
    if (!desktop) return false;
    automation::Variant options(automation::Array({Option(*OOServiceManager, "Hidden", true),
                                                   Option(*OOServiceManager, "AsTemplate", true)}));
    OODocument = ObjectOf(desktop->call("loadComponentFromURL", "private:factory/scalc", "_blank", 0, options));
    if (!OODocument) return false;
    automation::ObjectPtr sheets = ObjectOf(OODocument->call("getSheets"));
    OOSheet1 = ObjectOf(sheets->call("getByIndex", 0));
    if (sheets->get("Count").to_int32() > 1) OOSheet2 = ObjectOf(sheets->call("getByIndex", 1));
    return true;
}
