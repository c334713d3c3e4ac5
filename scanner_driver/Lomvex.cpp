// liblomvex.so: the driver as a server library. It serves one class, the
// control "AddIn.Rekonvel" (the 1C:Enterprise-enabled Tole1C, so that every
// container gets the add-in interfaces too), used on the thread that creates
// it. vorlanto-regsvr registers it.
#include "platform/automation/classes.h"
#include "scanner_driver/Scaner_TLB.h"
#include "scanner_driver/fmuPage.h"
#include "scanner_driver/ole1C.h"
#include "scanner_driver/untSerialDevice.h"
#include "scanner_driver/untUtils.h"

namespace {

automation::ServerModule& module() {
    // The serial and USB device classes serve every device of the library.
    [[maybe_unused]] static const bool installed = [] {
        lomvex::InstallDeviceClasses();
        return true;
    }();
    static automation::ServerModule m({
        {{lomvex::kProgID, lomvex::CLASS_Rekonvel, lomvex::VersionInfo().FileDescription,
          automation::Threading::Apartment},
         [] { return automation::make_object<lomvex::Tole1C>(); }},
        // The control's property page, known by its class id only.
        {{"", lomvex::CLASS_PropertyPage, "Сканер штрих-кода", automation::Threading::Apartment},
         [] { return lomvex::MakePageClass(); }},
    });
    return m;
}

}  // namespace

VORLANTO_AUTOMATION_SERVER(module())
