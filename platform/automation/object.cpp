/*
 * Guards late-bound calls and forwards them to the virtual do_id_of_name and do_invoke. Both
 * public entry points check the thread first; a call by name resolves the number and then invokes
 * it, so it passes the check twice. Arguments remain a view of the caller's variants, which lets a
 * member write back into them.
 */
#include "platform/automation/object.h"

#include "platform/automation/pump.h"

namespace automation {

void add_ref(const Object* o) noexcept { o->refs_.fetch_add(1, std::memory_order_relaxed); }

void release(const Object* o) noexcept {
    // acq_rel makes writes by threads that released earlier visible to the one that deletes;
    // taking a reference needs no such ordering.
    if (o->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete o;
}

Variant& Args::operator[](std::size_t i) const {
    if (i >= a_.size())
        throw Error(hr::DISP_E_BADPARAMCOUNT, "Неверное число параметров: нет параметра " + std::to_string(i + 1));
    return a_[i];
}

void Args::require(std::size_t min, std::size_t max) const {
    if (a_.size() < min || a_.size() > max)
        throw Error(hr::DISP_E_BADPARAMCOUNT, "Неверное число параметров: " + std::to_string(a_.size()));
}

Object::Object(Threading threading) : owner_(std::this_thread::get_id()), threading_(threading) {
    // The creating thread receives this object's events: give it a queue.
    attach_thread();
}

Object::~Object() = default;

void Object::check_thread() const {
    if (threading_ == Threading::Apartment && std::this_thread::get_id() != owner_)
        throw Error(hr::RPC_E_WRONG_THREAD, "Объект вызван не из того потока, в котором он создан");
}

DispId Object::id_of_name(std::string_view name) {
    check_thread();
    return do_id_of_name(name);
}

Variant Object::invoke(DispId id, unsigned flags, std::span<Variant> args) {
    check_thread();
    Args a(args);
    try {
        return do_invoke(id, flags, a);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(hr::DISP_E_EXCEPTION, e.what());
    }
}

Variant Object::invoke_named(std::string_view name, unsigned flags, std::span<Variant> args) {
    return invoke(id_of_name(name), flags, args);
}

void Object::put_indexed(std::string_view name, std::vector<Variant> index, Variant value) {
    // Index {1} with value 5 becomes {1, 5}, the order a property write expects.
    index.push_back(std::move(value));
    invoke_named(name, kPropertyPut, index);
}

}  // namespace automation
