#pragma once
// What the objects of both automation dialects share: the base class with
// members by table and by name at run time (UNO property names, structure
// fields), value conversions, and UNO structures as objects.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/automation/members.h"
#include "platform/office/document.h"
#include "platform/registry/registry.h"

namespace office::objects {

using automation::Args;
using automation::DispId;
using automation::ObjectPtr;
using automation::Variant;

// Every object of the dialects answers this interface id with its Node.
inline constexpr std::string_view kNodeIid = "vorlanto.office.node";

class Node {
public:
    virtual ~Node() = default;
    // The class as a journal names it: "Worksheet", "Range", "BorderLine".
    virtual std::string class_name() const = 0;
};

// Numbers of members found by name at run time, one per distinct name.
DispId dynamic_id(const std::string& exact_name);
const std::string& dynamic_name(DispId id);  // "" when not such a number
inline constexpr DispId kFirstDynamicId = 0x10000;

template <class T>
class NodeObject : public automation::Dispatch<T>, public Node {
public:
    void* query_interface(std::string_view iid) override {
        return iid == kNodeIid ? static_cast<Node*>(this) : nullptr;
    }

protected:
    explicit NodeObject(automation::Threading threading = automation::Threading::Both)
        : automation::Dispatch<T>(threading) {}

    // A name outside the member table: the exact name when the object takes
    // it as a property, "" when it does not.
    virtual std::string dynamic_property(std::string_view any_case) { return {}; }
    virtual Variant get_dynamic(const std::string& name) { return {}; }
    virtual void put_dynamic(const std::string& name, const Variant& v) {}

    DispId do_id_of_name(std::string_view name) override {
        static const std::unordered_set<std::string> names = [] {
            std::unordered_set<std::string> s;
            for (const auto& m : automation::Dispatch<T>::table().info()) {
                s.insert(registry::fold_name(m.name));
                for (const auto& a : m.aliases) s.insert(registry::fold_name(a));
            }
            return s;
        }();
        if (names.count(registry::fold_name(name))) return automation::Dispatch<T>::do_id_of_name(name);
        std::string exact = dynamic_property(name);
        if (exact.empty()) return automation::Dispatch<T>::do_id_of_name(name);  // the usual error
        return dynamic_id(exact);
    }

    Variant do_invoke(DispId id, unsigned flags, Args& args) override {
        if (id < kFirstDynamicId) return automation::Dispatch<T>::do_invoke(id, flags, args);
        const std::string& name = dynamic_name(id);
        if (name.empty() || dynamic_property(name).empty())
            throw automation::Error(automation::hr::DISP_E_MEMBERNOTFOUND, "Член не найден", name);
        if (flags & (automation::kPropertyPut | automation::kPropertyPutRef)) {
            if (args.size() != 1)
                throw automation::Error(automation::hr::DISP_E_BADPARAMCOUNT, "Неверное число параметров \"" + name + "\"", name);
            put_dynamic(name, args[0]);
            return {};
        }
        if (!args.empty())
            throw automation::Error(automation::hr::DISP_E_BADPARAMCOUNT, "Неверное число параметров \"" + name + "\"", name);
        return get_dynamic(name);
    }
};

// The node behind an object value of either dialect (also through the
// journal's recording proxies), or nullptr.
Node* node_of(const Variant& v);
template <class N>
N* native(const Variant& v) {
    return dynamic_cast<N*>(node_of(v));
}

// A UNO structure by value, its fields as properties (in any letter case).
class StructObject : public NodeObject<StructObject> {
public:
    explicit StructObject(Struct s) : s_(std::move(s)) {}
    static void describe(automation::Members<StructObject>&) {}

    std::string class_name() const override;
    const Struct& value() const { return s_; }

protected:
    std::string dynamic_property(std::string_view any_case) override;
    Variant get_dynamic(const std::string& name) override;
    void put_dynamic(const std::string& name, const Variant& v) override;

private:
    Struct s_;
};

// Values between the dialects and the document layer. Dates become day
// numbers, structure objects structures, arrays sequences.
Value to_value(const Variant& v);
Variant to_variant(const Value& v);

// Property values as the UNO dialect passes them: an array of
// PropertyValue structures (Empty or a missing argument: none).
NamedValues to_named_values(const Variant& v);
Variant to_property_array(const NamedValues& values);

// office::Error and argument failures as automation errors of the object.
[[noreturn]] void fail(const std::string& text, const std::string& source = {});

// A whole number argument; automation::Error when it is not one.
int int_arg(const Variant& v, const char* what);

}  // namespace office::objects
