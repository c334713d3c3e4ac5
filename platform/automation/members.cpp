/*
 * Stores an object's members and routes a late-bound call to the right function. Properties and
 * methods go through add, which files the entry in a vector and indexes it by number and by
 * case-folded name; an alias adds only a name. A caller turns a name into a number with
 * id_of_name, then invoke uses the flags and argument count to choose between method, write, read
 * and default-member access. Registration mistakes throw std::logic_error, call mistakes throw
 * Error.
 */
#include "platform/automation/members.h"

#include "platform/registry/registry.h"

namespace automation {

// Both duplicate checks come before the first write, so a rejected member leaves the table as it
// was.
void MemberTable::add(Entry e) {
    if (by_id_.count(e.info.id))
        throw std::logic_error("automation: member number " + std::to_string(e.info.id) + " used twice");
    std::string folded = registry::fold_name(e.info.name);
    if (by_name_.count(folded)) throw std::logic_error("automation: member name " + e.info.name + " used twice");
    by_name_[folded] = e.info.id;
    // The position the entry is about to take. A position stays valid when the vector grows, where
    // a pointer would not.
    by_id_[e.info.id] = entries_.size();
    entries_.push_back(std::move(e));
}

void MemberTable::add_property(std::string name, DispId id, Arity index, Call get, Put put) {
    Entry e;
    e.info.name = std::move(name);
    e.info.id = id;
    e.info.kind = MemberInfo::Kind::Property;
    // Must be read before get and put are moved away below.
    e.info.readable = static_cast<bool>(get);
    e.info.writable = static_cast<bool>(put);
    e.arity = index;
    e.get_or_call = std::move(get);
    e.put = std::move(put);
    add(std::move(e));
}

void MemberTable::add_method(std::string name, DispId id, Arity args, Call fn) {
    Entry e;
    e.info.name = std::move(name);
    e.info.id = id;
    e.info.kind = MemberInfo::Kind::Method;
    e.arity = args;
    e.get_or_call = std::move(fn);
    add(std::move(e));
}

void MemberTable::add_alias(std::string name, DispId id) {
    auto it = by_id_.find(id);
    if (it == by_id_.end()) throw std::logic_error("automation: alias " + name + " of an unknown member");
    std::string folded = registry::fold_name(name);
    if (by_name_.count(folded)) throw std::logic_error("automation: member name " + name + " used twice");
    by_name_[folded] = id;
    entries_[it->second].info.aliases.push_back(std::move(name));
}

DispId MemberTable::id_of_name(std::string_view name) const {
    auto it = by_name_.find(registry::fold_name(name));
    if (it == by_name_.end())
        throw Error(hr::DISP_E_UNKNOWNNAME, "Неизвестное имя \"" + std::string(name) + "\"", std::string(name));
    return it->second;
}

const MemberInfo* MemberTable::find(DispId id) const {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : &entries_[it->second].info;
}

std::vector<MemberInfo> MemberTable::info() const {
    std::vector<MemberInfo> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.info);
    return out;
}

Variant MemberTable::invoke(Object& self, DispId id, unsigned flags, Args& args) const {
    auto it = by_id_.find(id);
    if (it == by_id_.end())
        throw Error(hr::DISP_E_MEMBERNOTFOUND, "Член с номером " + std::to_string(id) + " не найден");
    const Entry& e = entries_[it->second];
    auto not_found = [&]() -> Error {
        return Error(hr::DISP_E_MEMBERNOTFOUND, "Член \"" + e.info.name + "\" так вызвать нельзя", e.info.name);
    };
    auto bad_count = [&]() -> Error {
        return Error(hr::DISP_E_BADPARAMCOUNT,
                     "Неверное число параметров \"" + e.info.name + "\": " + std::to_string(args.size()), e.info.name);
    };
    try {
        if (e.info.kind == MemberInfo::Kind::Method) {
            if (!(flags & (kMethod | kPropertyGet))) throw not_found();
            if (args.size() < e.arity.min || args.size() > e.arity.max) throw bad_count();
            return e.get_or_call(self, args);
        }
        if (flags & (kPropertyPut | kPropertyPutRef)) {
            if (!e.put) throw not_found();
            // The new value travels last, so a write has one argument more than the index: with
            // Arity(1) exactly 2 are accepted, the first as index, the second as value. At least
            // one argument is therefore present when size() - 1 is taken below.
            if (args.size() < e.arity.min + 1 || args.size() > e.arity.max + 1) throw bad_count();
            Args index(args.span().first(args.size() - 1));
            e.put(self, index, args.span().back());
            return Variant();
        }
        if (!(flags & (kMethod | kPropertyGet)) || !e.get_or_call) throw not_found();
        if (args.size() > e.arity.max && e.arity.max == 0) {
            // Sheets(1): the arguments go to the value member of the object read.
            Args none;
            Variant v = e.get_or_call(self, none);
            // A plain value or a null object has no default member to take the arguments, so the
            // call counts as one with too many parameters.
            if (!v.is_object() || !v.to_object()) throw bad_count();
            return v.to_object()->invoke(kDispIdValue, kMethod | kPropertyGet, args.span());
        }
        if (args.size() < e.arity.min || args.size() > e.arity.max) throw bad_count();
        return e.get_or_call(self, args);
    } catch (const Error&) {
        // Error is itself a std::exception, so without this earlier clause its own code would be
        // replaced by DISP_E_EXCEPTION.
        throw;
    } catch (const std::exception& ex) {
        throw Error(hr::DISP_E_EXCEPTION, ex.what(), e.info.name);
    }
}

}  // namespace automation
