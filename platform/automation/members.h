#pragma once
// Implementing an automation object: a table of members with names, numbers
// and functions.
//
//   class Register : public automation::Dispatch<Register> {
//   public:
//       static void describe(automation::Members<Register>& m) {
//           m.property("Mode", 1, [](Register& r) { return r.mode_; },
//                                 [](Register& r, const automation::Variant& v) { r.mode_ = v.to_int32(); });
//           m.property("ResultCode", 2, [](Register& r) { return r.result_; });      // read-only
//           m.method("Add", 3, [](Register& r, automation::Args& a) { return a[0].to_int32() + a[1].to_int32(); }, 2);
//           m.alias("Режим", 1);                                                       // a second name
//       }
//   private:
//       int mode_ = 0, result_ = 0;
//   };
//   auto reg = automation::make_object<Register>();
//
// The table is built once per class. Names are found without regard to case.
// A method declares how many arguments it takes (exactly n, or a range);
// a call with another count fails with DISP_E_BADPARAMCOUNT before the
// function runs. Functions may return anything a Variant is made from, or
// nothing. DynamicObject builds its table per instance (sinks, adapters).

#include "platform/automation/object.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace automation {

struct Arity {
    std::size_t min = 0, max = 0;
    Arity() = default;
    Arity(std::size_t n) : min(n), max(n) {}
    Arity(std::size_t lo, std::size_t hi) : min(lo), max(hi) {}
    static Arity at_least(std::size_t lo) { return Arity(lo, std::numeric_limits<std::size_t>::max()); }
};

// The type-erased table behind Members<T> and DynamicObject.
class MemberTable {
public:
    using Call = std::function<Variant(Object&, Args&)>;
    using Put = std::function<void(Object&, Args&, const Variant&)>;

    void add_property(std::string name, DispId id, Arity index, Call get, Put put);
    void add_method(std::string name, DispId id, Arity args, Call fn);
    void add_alias(std::string name, DispId id);

    DispId id_of_name(std::string_view name) const;   // Error DISP_E_UNKNOWNNAME
    Variant invoke(Object& self, DispId id, unsigned flags, Args& args) const;
    std::vector<MemberInfo> info() const;
    const MemberInfo* find(DispId id) const;   // nullptr: no such member

private:
    struct Entry {
        MemberInfo info;
        Arity arity;
        Call get_or_call;
        Put put;
    };
    void add(Entry e);
    std::vector<Entry> entries_;
    std::unordered_map<std::string, DispId> by_name_;   // folded names
    std::unordered_map<DispId, std::size_t> by_id_;
};

namespace detail {
template <class R, class F, class... A>
Variant call_to_variant(F& f, A&&... a) {
    if constexpr (std::is_void_v<R>) {
        f(std::forward<A>(a)...);
        return Variant();
    } else {
        return Variant(f(std::forward<A>(a)...));
    }
}
}  // namespace detail

template <class T>
class Members {
public:
    explicit Members(MemberTable& table) : t_(table) {}

    // A plain property: get(T&) -> value; put(T&, const Variant&), or none for read-only.
    template <class G, class P = std::nullptr_t>
    Members& property(std::string name, DispId id, G get, P put = nullptr) {
        MemberTable::Call g;
        if constexpr (!std::is_same_v<G, std::nullptr_t>)
            g = [get](Object& o, Args&) mutable {
                return detail::call_to_variant<std::invoke_result_t<G&, T&>>(get, static_cast<T&>(o));
            };
        MemberTable::Put p;
        if constexpr (!std::is_same_v<P, std::nullptr_t>)
            p = [put](Object& o, Args&, const Variant& v) mutable { put(static_cast<T&>(o), v); };
        t_.add_property(std::move(name), id, Arity(0), std::move(g), std::move(p));
        return *this;
    }
    // A property with index arguments: get(T&, Args&); put(T&, Args&, const Variant&).
    template <class G, class P = std::nullptr_t>
    Members& indexed_property(std::string name, DispId id, Arity index, G get, P put = nullptr) {
        MemberTable::Call g;
        if constexpr (!std::is_same_v<G, std::nullptr_t>)
            g = [get](Object& o, Args& a) mutable {
                return detail::call_to_variant<std::invoke_result_t<G&, T&, Args&>>(get, static_cast<T&>(o), a);
            };
        MemberTable::Put p;
        if constexpr (!std::is_same_v<P, std::nullptr_t>)
            p = [put](Object& o, Args& a, const Variant& v) mutable { put(static_cast<T&>(o), a, v); };
        t_.add_property(std::move(name), id, index, std::move(g), std::move(p));
        return *this;
    }
    // A method: fn(T&, Args&) -> value or void.
    template <class F>
    Members& method(std::string name, DispId id, F fn, Arity args = Arity(0)) {
        t_.add_method(std::move(name), id, args, [fn](Object& o, Args& a) mutable {
            return detail::call_to_variant<std::invoke_result_t<F&, T&, Args&>>(fn, static_cast<T&>(o), a);
        });
        return *this;
    }
    Members& alias(std::string name, DispId id) {
        t_.add_alias(std::move(name), id);
        return *this;
    }

private:
    MemberTable& t_;
};

// Base of an object whose members T::describe(Members<T>&) lists.
template <class T>
class Dispatch : public Object {
public:
    std::vector<MemberInfo> members() const override { return table().info(); }

protected:
    using Object::Object;
    DispId do_id_of_name(std::string_view name) override { return table().id_of_name(name); }
    Variant do_invoke(DispId id, unsigned flags, Args& args) override { return table().invoke(*this, id, flags, args); }

    static const MemberTable& table() {
        static const MemberTable t = [] {
            MemberTable table;
            Members<T> m(table);
            T::describe(m);
            return table;
        }();
        return t;
    }
};

// An object whose members are added at run time, each instance its own.
class DynamicObject : public Object {
public:
    explicit DynamicObject(Threading threading = Threading::Apartment) : Object(threading) {}
    Members<DynamicObject> define() { return Members<DynamicObject>(table_); }
    std::vector<MemberInfo> members() const override { return table_.info(); }

protected:
    DispId do_id_of_name(std::string_view name) override { return table_.id_of_name(name); }
    Variant do_invoke(DispId id, unsigned flags, Args& args) override { return table_.invoke(*this, id, flags, args); }

private:
    MemberTable table_;
};

}  // namespace automation
