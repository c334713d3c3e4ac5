#pragma once
// Tole1C: the control as an add-in of a 1C:Enterprise host. It is the class
// the library registers, so every container gets it. Its member tables are
// built from the control's own type information, and every read, write and
// call goes through the control's own dispatch interface, so the host sees
// exactly the members of IScaner54 and every call is logged like any other.

#include "scanner_driver/oleMain.h"
#include "scanner_driver/untAddinIntf.h"
#include "scanner_driver/untAddinItem.h"

namespace lomvex {

class Tole1C : public TRekonvel, public IAddinLifecycle, public IAddinMembers {
public:
    Tole1C();
    ~Tole1C() override;

    void* query_interface(std::string_view iid) override;

    // --- IAddinLifecycle ---
    automation::HResult Attach(automation::ObjectPtr host) override;
    automation::HResult Detach() override;
    automation::HResult QueryVersion(automation::Array& info) override;

    // --- IAddinMembers ---
    automation::HResult ExtensionName(std::string& name) override;
    automation::HResult PropertyCount(std::int32_t& count) override;
    automation::HResult LookupProperty(const std::string& name, std::int32_t& index) override;
    automation::HResult PropertyTitle(std::int32_t index, std::int32_t alias, std::string& title) override;
    automation::HResult ReadProperty(std::int32_t index, automation::Variant& value) override;
    automation::HResult WriteProperty(std::int32_t index, const automation::Variant& value) override;
    automation::HResult PropertyReadable(std::int32_t index, std::int32_t& readable) override;
    automation::HResult PropertyWritable(std::int32_t index, std::int32_t& writable) override;
    automation::HResult MethodCount(std::int32_t& count) override;
    automation::HResult LookupMethod(const std::string& name, std::int32_t& index) override;
    automation::HResult MethodTitle(std::int32_t index, std::int32_t alias, std::string& title) override;
    automation::HResult MethodParamCount(std::int32_t index, std::int32_t& count) override;
    automation::HResult MethodParamDefault(std::int32_t method, std::int32_t param, automation::Variant& value) override;
    automation::HResult MethodHasResult(std::int32_t index, std::int32_t& hasResult) override;
    automation::HResult InvokeProcedure(std::int32_t index, automation::Array& args) override;
    automation::HResult InvokeFunction(std::int32_t index, automation::Variant& result, automation::Array& args) override;
    automation::HResult ErrorDescription(std::string& description) override;

protected:
    void DeliverTo1C(const TEventRec& event) override;
    void ClearHostBuffer() override;

private:
    void BuildMemberTables();
    static automation::HResult Title(TAddinItem* item, std::int32_t alias, std::string& title);
    template <class F>
    automation::HResult Invoke(F&& f);

    TAddinItems Properties_;
    TAddinItems Methods_;
    automation::ObjectPtr Host_;      // holds the event interface below
    IAsyncEvent* AsyncEvent_ = nullptr;
    std::string LastError_;
};

}  // namespace lomvex
