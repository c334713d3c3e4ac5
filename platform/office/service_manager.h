#pragma once
// "com.sun.star.ServiceManager": the UNO object model as automation
// clients reach it, by member name (in any letter case), on the documents
// of an Office: the desktop and its documents, sheets, cells and ranges,
// rows and columns, page styles, the document window, the printer, and
// the structures callers make with Bridge_GetStruct or CoreReflection.
// Getter methods are also properties without the "get" (Sheets,
// CurrentController, Frame, ContainerWindow, Count, ...), and the cell,
// column, row and page-style properties of UNO (CharWeight, IsTextWrapped,
// HoriJustify, TableBorder, Width, PageScale, ...) are properties of the
// objects.

#include "platform/automation/object.h"
#include "platform/office/document.h"

namespace office::objects {

automation::ObjectPtr make_service_manager(Office& office);

}  // namespace office::objects
