/*
 * Copies the HID interfaces reported by the backend into a list and finds the card reader's path
 * in it by product string and position.
 */
#include "scanner_driver/HidDev.h"

#include "platform/text/codepage.h"

namespace lomvex {

void THidDevices::Enumerate() {
    Items_.clear();
    for (const hid::DeviceInfo& i : hid::backend().enumerate()) {
        THidDevice d;
        d.Path = i.path;
        d.ProductName = i.product;
        d.VendorID = i.vendor_id;
        d.ProductID = i.product_id;
        d.VersionNumber = i.release;
        Items_.push_back(std::move(d));
    }
}

namespace {

bool IsReaderProduct(const std::string& product) {
    std::u32string s;
    try {
        s = text::utf8_to_u32(product);
    } catch (const std::exception&) {
        // A product string that is not valid UTF-8 counts as another device and does not stop the
        // search.
        return false;
    }
    return s.size() == 1 && (s[0] == 0x0409 || s[0] == 0x8A);
}

}  // namespace

std::string FindReaderPath() {
    THidDevices list;
    list.Enumerate();
    int found = 0;
    // The counter grows only on matching products, so unrelated interfaces in between do not shift
    // the fourth match.
    for (int i = 0; i < list.Count(); ++i)
        if (IsReaderProduct(list.GetItem(i).ProductName) && ++found == 4) return list.GetItem(i).Path;
    return {};
}

}  // namespace lomvex
