#pragma once
// The OpenOffice connection of one thread that fills spreadsheets: the
// service manager, the loaded document with its first two sheets, and the
// structures made once per connection and filled again by every call that
// passes a border, a range or a cell address. The main thread's state lives
// with the utility window; each print worker keeps its own.

#include <string>

#include "platform/automation/object.h"

class OpenOfficeState {
public:
    // Creates the service manager and the reusable structures when there is
    // no connection yet; true when connected. A service manager that cannot
    // be created (no office program) gives false, never an exception.
    bool OOConnect();
    // Forgets the service manager so that the next OOConnect makes a new
    // one; the document stays.
    void OODisconnect();
    // Load a document hidden, as an untitled copy: a new spreadsheet, a file
    // URL with sheets 1 and 2, or a file URL with sheet 1 only. False when
    // no document was obtained (the reason is in LastError).
    bool OONewSpreadsheet();
    bool OOOpenShablon(const std::string& url);
    bool OOOpenShablon1(const std::string& url);
    // A new PropertyValue of this name with a boolean value.
    automation::ObjectPtr OOPropertyValue(const std::string& name, bool flag);
    automation::ObjectPtr OOProperty(const std::string& name, automation::Variant value);

    // Rules every line of the range named `range` of `sheet`: outer, inner,
    // horizontal and vertical, width 35, colour 1.
    void OOGridAll(const automation::ObjectPtr& sheet, const std::string& range);

    // Closes the document without saving (a half-filled one must not stay
    // hidden in the office program); errors of the closing are swallowed.
    void OOCloseDocument();

    automation::ObjectPtr OOServiceManager, OOTableBorder, OOBorderLine, OOCellRangeAddress, OOCellAddress,
        OOCoreReflection, OOPropertyValueObject;
    automation::ObjectPtr OODocument, OOSheets, OOSheet1, OOSheet2;
    std::string LastError;

private:
    bool Load(const std::string& url, bool secondSheet);
};

// "file://" and the absolute path: the URL the office program opens.
std::string OOFileUrl(const std::string& path);
