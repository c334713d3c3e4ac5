#pragma once
// Object: the late-bound automation object (the IDispatch stand-in). A caller
// asks for a member's number by its name (case-insensitive) and invokes the
// number as a method, a property read or a property write; objects count
// their references.
//
// An object made with Threading::Apartment belongs to the thread that created
// it: calls from any other thread fail with RPC_E_WRONG_THREAD, and its events
// are delivered on that thread (see pump.h).

#include "platform/automation/error.h"
#include "platform/automation/variant.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace automation {

using DispId = std::int32_t;
constexpr DispId kDispIdValue = 0;      // the object's value (default member)
constexpr DispId kDispIdUnknown = -1;

// Invoke flags; a late-bound read without parentheses sends method | get.
enum : unsigned { kMethod = 1, kPropertyGet = 2, kPropertyPut = 4, kPropertyPutRef = 8 };

enum class Threading {
    Apartment,   // used on the creating thread only
    Both,        // any thread may call it
};

// The arguments of one call, in the order the caller wrote them; a property
// write carries the new value last. Members may write back into them (the
// by-reference arguments of the classic interface).
class Args {
public:
    Args() = default;
    explicit Args(std::span<Variant> a) : a_(a) {}

    std::size_t size() const { return a_.size(); }
    bool empty() const { return a_.empty(); }
    Variant& operator[](std::size_t i) const;                  // Error DISP_E_BADPARAMCOUNT when absent
    bool has(std::size_t i) const { return i < a_.size() && !a_[i].is_missing(); }
    Variant value_or(std::size_t i, Variant def) const { return has(i) ? a_[i] : std::move(def); }
    void require(std::size_t min, std::size_t max) const;     // Error DISP_E_BADPARAMCOUNT
    std::span<Variant> span() const { return a_; }

private:
    std::span<Variant> a_;
};

struct MemberInfo {
    enum class Kind { Property, Method };
    std::string name;
    DispId id = kDispIdUnknown;
    Kind kind = Kind::Method;
    bool readable = false, writable = false;   // properties
    std::vector<std::string> aliases;          // further names of the same member
};

class ConnectionPoint;

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The member's number (GetIDsOfNames); Error DISP_E_UNKNOWNNAME.
    DispId id_of_name(std::string_view name);
    // Calls a member (Invoke). A failing member's Error arrives unchanged;
    // any other exception becomes Error DISP_E_EXCEPTION with its text.
    Variant invoke(DispId id, unsigned flags, std::span<Variant> args = {});

    // Late-bound sugar: by name, as a script would write it.
    template <class... A>
    Variant get(std::string_view name, A&&... index) {
        std::array<Variant, sizeof...(A)> a{Variant(std::forward<A>(index))...};
        return invoke_named(name, kMethod | kPropertyGet, a);
    }
    void put(std::string_view name, Variant value) { std::array<Variant, 1> a{std::move(value)}; invoke_named(name, kPropertyPut, a); }
    void put_indexed(std::string_view name, std::vector<Variant> index, Variant value);
    template <class... A>
    Variant call(std::string_view name, A&&... args) {
        std::array<Variant, sizeof...(A)> a{Variant(std::forward<A>(args))...};
        return invoke_named(name, kMethod | kPropertyGet, a);
    }
    // The same by member number.
    Variant get_id(DispId id) { return invoke(id, kMethod | kPropertyGet); }
    void put_id(DispId id, Variant value) { std::array<Variant, 1> a{std::move(value)}; invoke(id, kPropertyPut, a); }
    template <class... A>
    Variant call_id(DispId id, A&&... args) {
        std::array<Variant, sizeof...(A)> a{Variant(std::forward<A>(args))...};
        return invoke(id, kMethod, a);
    }

    // Type information: the members with names and numbers (empty when the
    // object does not describe itself).
    virtual std::vector<MemberInfo> members() const { return {}; }
    // The source of the object's events, or nullptr when it raises none.
    virtual ConnectionPoint* connection_point() { return nullptr; }
    // A further native interface by its name (QueryInterface stand-in).
    virtual void* query_interface(std::string_view iid) { return nullptr; }

    std::thread::id owner_thread() const { return owner_; }
    Threading threading() const { return threading_; }
    long ref_count() const { return refs_.load(); }

protected:
    explicit Object(Threading threading = Threading::Apartment);

    virtual DispId do_id_of_name(std::string_view name) = 0;
    virtual Variant do_invoke(DispId id, unsigned flags, Args& args) = 0;

private:
    friend void add_ref(const Object* o) noexcept;
    friend void release(const Object* o) noexcept;
    Variant invoke_named(std::string_view name, unsigned flags, std::span<Variant> args);
    void check_thread() const;

    mutable std::atomic<long> refs_{0};
    std::thread::id owner_;
    Threading threading_;
};

// The object's interface `I` when it offers one under `iid`.
template <class I>
I* query(Object& o, std::string_view iid) { return static_cast<I*>(o.query_interface(iid)); }

}  // namespace automation
