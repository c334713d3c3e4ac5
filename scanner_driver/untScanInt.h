#pragma once
// The process's one driver core, shared by every control of the process: a
// control asks GetScanObject for the process's IScanerObjectInternal, keeps
// that reference for its lifetime and asks it for the core; the first such
// call creates the core, and the core goes with the last reference.

#include <memory>

namespace lomvex {

class TScaner;

// {59E290D2-6FF8-11D3-9D7A-0000E8DBEDCE}
inline constexpr const char* IID_IScanerObjectInternal = "{59E290D2-6FF8-11D3-9D7A-0000E8DBEDCE}";

class IScanerObjectInternal {
public:
    virtual ~IScanerObjectInternal() = default;
    virtual TScaner& GetScaner() = 0;
};

// The live instance, or a new one when there is none.
std::shared_ptr<IScanerObjectInternal> GetScanObject();

}  // namespace lomvex
