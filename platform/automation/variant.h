#pragma once
// Variant: the value that crosses every late-bound call, with the classic
// conversions. Texts follow the workstation's locale (platform/text/format.h):
// numbers with its decimal separator in the general number format, dates as
// the short date followed by the long time unless that is 00:00:00.

#include "platform/automation/error.h"
#include "platform/text/datetime.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace automation {

class Object;
void add_ref(const Object* o) noexcept;
void release(const Object* o) noexcept;

// Reference-counted pointer to an automation object (the object keeps its own
// count, so a raw pointer may be wrapped again at any time).
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* p) : p_(p) { if (p_) add_ref(p_); }
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U> requires std::convertible_to<U*, T*>
    Ptr(const Ptr<U>& o) : Ptr(o.get()) {}
    template <class U> requires std::convertible_to<U*, T*>
    Ptr(Ptr<U>&& o) noexcept : p_(o.detach()) {}
    ~Ptr() { if (p_) release(p_); }
    Ptr& operator=(Ptr o) noexcept { std::swap(p_, o.p_); return *this; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { Ptr().swap(*this); }
    void swap(Ptr& o) noexcept { std::swap(p_, o.p_); }
    // Hands the reference over to the caller.
    T* detach() { return std::exchange(p_, nullptr); }

    friend bool operator==(const Ptr& a, const Ptr& b) { return a.p_ == b.p_; }
    friend bool operator==(const Ptr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

using ObjectPtr = Ptr<Object>;

template <class T, class... A>
Ptr<T> make_object(A&&... a) { return Ptr<T>(new T(std::forward<A>(a)...)); }

// Currency: a 64-bit integer scaled by 10000 (four decimal places, exact).
struct Currency {
    std::int64_t scaled = 0;
    static constexpr std::int64_t kScale = 10000;
    static Currency from_scaled(std::int64_t s) { return Currency{s}; }
    static Currency from_double(double d);   // rounds half to even; Error on overflow
    double to_double() const { return static_cast<double>(scaled) / kScale; }
    friend bool operator==(Currency, Currency) = default;
    friend auto operator<=>(Currency, Currency) = default;
};

enum class VarType { Empty, Null, Bool, Int32, Int64, Double, Currency, Date, String, Object, Array, Error };
const char* type_name(VarType t);

class Variant;

// An array of variants with one or more dimensions, each with its own lower
// bound (a spreadsheet range comes as a two-dimensional array from 1).
class Array {
public:
    struct Bound {
        std::int32_t lower = 0;
        std::size_t count = 0;
        friend bool operator==(const Bound&, const Bound&) = default;
    };

    Array() = default;
    Array(std::vector<Variant> items, std::int32_t lower = 0);   // one dimension
    explicit Array(std::vector<Bound> bounds);                    // filled with Empty

    const std::vector<Bound>& bounds() const { return bounds_; }
    std::size_t dimensions() const { return bounds_.size(); }
    std::size_t size() const;
    // Elements in storage order: the first index varies fastest.
    std::vector<Variant>& items() { return items_; }
    const std::vector<Variant>& items() const { return items_; }

    Variant& at(std::initializer_list<std::int32_t> index);   // Error DISP_E_BADINDEX
    const Variant& at(std::initializer_list<std::int32_t> index) const;

    friend bool operator==(const Array& a, const Array& b);

private:
    std::size_t offset(std::initializer_list<std::int32_t> index) const;
    std::vector<Variant> items_;
    std::vector<Bound> bounds_;
};

class Variant {
public:
    Variant() = default;
    Variant(bool b) : v_(b) {}
    template <class I> requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
    Variant(I i) {
        if constexpr (std::is_signed_v<I> && sizeof(I) <= 4) v_ = static_cast<std::int32_t>(i);
        else if constexpr (std::is_unsigned_v<I> && sizeof(I) < 4) v_ = static_cast<std::int32_t>(i);
        else if constexpr (std::is_unsigned_v<I> && sizeof(I) == 8) v_ = checked_u64(static_cast<std::uint64_t>(i));
        else v_ = static_cast<std::int64_t>(i);
    }
    Variant(double d) : v_(d) {}
    Variant(float f) : v_(static_cast<double>(f)) {}
    Variant(Currency c) : v_(c) {}
    Variant(text::DateTime d) : v_(d) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(const char* s) : v_(std::string(s ? s : "")) {}
    Variant(ObjectPtr o) : v_(std::move(o)) {}
    template <class T> requires(!std::is_same_v<T, Object>)
    Variant(Ptr<T> o) : v_(ObjectPtr(std::move(o))) {}
    Variant(Array a) : v_(Boxed{std::make_unique<Array>(std::move(a))}) {}

    static Variant null() { Variant v; v.v_ = NullTag{}; return v; }
    static Variant error(HResult code) { Variant v; v.v_ = ErrorCode{code}; return v; }
    // An optional argument left out by the caller.
    static Variant missing() { return error(hr::DISP_E_PARAMNOTFOUND); }

    VarType type() const { return static_cast<VarType>(v_.index()); }
    bool is_empty() const { return type() == VarType::Empty; }
    bool is_null() const { return type() == VarType::Null; }
    bool is_missing() const { return type() == VarType::Error && std::get<ErrorCode>(v_).code == hr::DISP_E_PARAMNOTFOUND; }
    bool is_object() const { return type() == VarType::Object; }
    bool is_array() const { return type() == VarType::Array; }

    // Conversions. A value that does not convert: Error DISP_E_TYPEMISMATCH;
    // one that does not fit: Error DISP_E_OVERFLOW. Null converts to nothing
    // (use to_display_string for the text of a possibly null value).
    bool to_bool() const;
    std::int32_t to_int32() const;
    std::int64_t to_int64() const;
    double to_double() const;
    Currency to_currency() const;
    text::DateTime to_date() const;
    std::string to_string() const;
    ObjectPtr to_object() const;          // the object (may be empty) of an Object value
    HResult error_code() const;           // of an Error value
    const Array& array() const;
    Array& array();
    Variant converted(VarType to) const;  // the value as another type

    friend bool operator==(const Variant& a, const Variant& b);

private:
    struct NullTag { friend bool operator==(NullTag, NullTag) { return true; } };
    struct ErrorCode { HResult code; friend bool operator==(ErrorCode, ErrorCode) = default; };
    struct Boxed {
        std::unique_ptr<Array> a;
        Boxed(std::unique_ptr<Array> p) : a(std::move(p)) {}
        Boxed(const Boxed& o) : a(std::make_unique<Array>(*o.a)) {}
        Boxed(Boxed&&) noexcept = default;
        Boxed& operator=(const Boxed& o) { a = std::make_unique<Array>(*o.a); return *this; }
        Boxed& operator=(Boxed&&) noexcept = default;
        friend bool operator==(const Boxed& x, const Boxed& y) { return *x.a == *y.a; }
    };
    static std::int64_t checked_u64(std::uint64_t u);
    [[noreturn]] void mismatch(VarType to) const;
    Variant default_value() const;   // an object's value member

    std::variant<std::monostate, NullTag, bool, std::int32_t, std::int64_t, double, Currency, text::DateTime,
                 std::string, ObjectPtr, Boxed, ErrorCode>
        v_;
};

// The text of a value, "" for Empty and Null.
std::string to_display_string(const Variant& v);

// Number and date texts as the conversions write and read them.
char decimal_separator();
std::string format_double(double d);
std::string format_date(text::DateTime d);

}  // namespace automation
