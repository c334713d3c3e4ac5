/*
 * Registers the two spreadsheet ProgIDs, either on LibreOffice or on an in-memory office whose
 * calls are written to a journal. Recording works by wrapping: a Recorder notes a call as text,
 * passes it to the object inside, and wraps the objects that come back, so a chain of calls stays
 * recorded from the created object onwards. The real and the fake classes use the same class ids,
 * so a FakeOffice takes the ids over while it lives and its destructor registers the real ones
 * again if they had been registered.
 */
#include "platform/office/classes.h"

#include <cstdio>
#include <map>

#include "platform/automation/classes.h"
#include "platform/office/excel.h"
#include "platform/office/libreoffice.h"
#include "platform/office/objects.h"
#include "platform/office/properties.h"
#include "platform/office/service_manager.h"

namespace office {

namespace {

using automation::ObjectPtr;
using automation::Variant;

// Tells the FakeOffice destructor whether there are real classes to bring back. Read and written
// under g_classes_mutex.
bool g_real_registered = false;
std::mutex g_classes_mutex;

automation::ClassInfo info(const char* prog_id, const char* class_id, const char* description, automation::Threading t) {
    return automation::ClassInfo{prog_id, class_id, description, t};
}

// Runs when an object is created, not at registration, so registering does not start LibreOffice.
// Any standard exception from the start becomes an automation error that keeps its text.
ObjectPtr started(ObjectPtr (*make)(Office&)) {
    try {
        start_libreoffice();
    } catch (const std::exception& e) {
        throw automation::Error(automation::hr::REGDB_E_CLASSNOTREG, std::string("LibreOffice недоступен: ") + e.what());
    }
    return make(libreoffice());
}

// Takes no lock itself; both callers hold g_classes_mutex, which is not recursive.
void register_real() {
    automation::register_builtin_class(
        info(kExcelProgId, kExcelClassId, "Spreadsheet application on LibreOffice", automation::Threading::Apartment),
        [] { return started(objects::make_excel_application); });
    automation::register_builtin_class(
        info(kServiceManagerProgId, kServiceManagerClassId, "UNO service manager of LibreOffice", automation::Threading::Both),
        [] { return started(objects::make_service_manager); });
}

// --- the journal -------------------------------------------------------------------

std::string show(const Variant& v);

// Structures with the fields that differ from a new one, so that journal
// lines stay readable: BorderLine{Color=1,OuterLineWidth=35}.
std::string show_value(const Value& v) {
    // Leaving out default fields needs a fresh structure to compare with, so a type that
    // make_struct() may not know is printed whole by to_string().
    if (!v.is_struct() || !known_struct(v.as_struct().type)) return to_string(v);
    const Struct& st = v.as_struct();
    Struct fresh = make_struct(st.type);
    // Keeps what follows the last dot. With no dot, rfind() gives npos, and adding 1 wraps to 0,
    // so the whole name stays.
    std::string out = st.type.substr(st.type.rfind('.') + 1) + "{";
    bool first = true;
    for (const auto& [n, f] : st.fields) {
        const Value* d = fresh.field(n);
        // A field that the fresh structure lacks has no default and is therefore printed.
        if (d && *d == f) continue;
        out += (first ? "" : ",") + n + "=" + show_value(f);
        first = false;
    }
    return out + "}";
}

std::string show(const Variant& v) {
    using automation::VarType;
    switch (v.type()) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::Bool: return v.to_bool() ? "True" : "False";
        case VarType::Int32:
        case VarType::Int64: return std::to_string(v.to_int64());
        case VarType::Double:
        case VarType::Currency: return to_string(Value(v.to_double()));
        case VarType::Date: return "#" + automation::format_date(v.to_date()) + "#";
        case VarType::String: return "\"" + v.to_string() + "\"";
        case VarType::Object: {
            // Structures are tried first, so they show their field values; other nodes show just
            // their class name in angle brackets.
            if (auto* s = objects::native<objects::StructObject>(v)) return show_value(Value(s->value()));
            if (auto* n = objects::node_of(v)) return "<" + n->class_name() + ">";
            return v.to_object() ? "<object>" : "Nothing";
        }
        case VarType::Array: {
            std::string out = "[";
            const auto& items = v.array().items();
            for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + show(items[i]);
            return out + "]";
        }
        case VarType::Error: return v.is_missing() ? "Missing" : "Error";
    }
    return "?";
}

class Recorder : public automation::Object {
public:
    // The base class is initialised before the members, so inner->threading() is read before inner
    // is moved from.
    Recorder(ObjectPtr inner, std::shared_ptr<Journal> journal)
        : Object(inner->threading()), inner_(std::move(inner)), journal_(std::move(journal)) {}

    std::vector<automation::MemberInfo> members() const override { return inner_->members(); }
    // The answer comes from the wrapped object, so it cannot tell a wrapper from what it wraps;
    // inner_of() and wrap() use dynamic_cast for that.
    void* query_interface(std::string_view iid) override { return inner_->query_interface(iid); }
    static ObjectPtr inner_of(const ObjectPtr& o) {
        if (auto* r = dynamic_cast<Recorder*>(o.get())) return r->inner_;
        return o;
    }

protected:
    // Ids are those of the wrapped object, which lets do_invoke() pass an id on unchanged.
    automation::DispId do_id_of_name(std::string_view name) override { return inner_->id_of_name(name); }

    Variant do_invoke(automation::DispId id, unsigned flags, automation::Args& args) override {
        // Works on a copy, so the wrapped object gets unwrapped arguments while args keeps the
        // caller's values for the comparison after the call.
        std::vector<Variant> fwd(args.span().begin(), args.span().end());
        for (auto& v : fwd)
            if (v.is_object() && v.to_object()) v = Variant(inner_of(v.to_object()));
        bool put = flags & (automation::kPropertyPut | automation::kPropertyPutRef);
        std::string entry = class_name() + "." + member_name(id);
        // In a property write the last argument is the new value and those before it are indexes:
        // arguments 1, 2 and "x" are logged as (1, 2) := "x".
        std::size_t index_count = put && !fwd.empty() ? fwd.size() - 1 : fwd.size();
        if (index_count > 0) {
            entry += "(";
            for (std::size_t i = 0; i < index_count; ++i) entry += (i ? ", " : "") + show(fwd[i]);
            entry += ")";
        }
        if (put && !fwd.empty()) entry += " := " + show(fwd.back());
        // Written before the call, so a call that throws still leaves its entry, and the arguments
        // are shown as they were before the member could change them.
        journal_->add(std::move(entry));
        Variant result = inner_->invoke(id, flags, fwd);
        // By-reference arguments the member wrote come back recorded too.
        for (std::size_t i = 0; i < fwd.size(); ++i)
            if (!(fwd[i] == args[i])) args[i] = wrap(fwd[i]);
        return wrap(result);
    }

private:
    std::string class_name() const {
        auto* n = static_cast<objects::Node*>(inner_->query_interface(objects::kNodeIid));
        return n ? n->class_name() : "Object";
    }
    std::string member_name(automation::DispId id) {
        // Dynamic ids have names of their own and do not go through the per-class table below.
        if (id >= objects::kFirstDynamicId) return objects::dynamic_name(id);
        static std::mutex m;
        static std::map<std::string, std::map<automation::DispId, std::string>> names;
        std::lock_guard lock(m);
        // The table is filled from the first object seen of a class and shared by all recorders,
        // so objects with the same class name must agree on their member ids. The mutex is needed
        // because the table is static.
        auto& table = names[class_name()];
        if (table.empty())
            for (const auto& mi : inner_->members()) table[mi.id] = mi.name;
        auto it = table.find(id);
        // An id without a name is still logged, for example as #12.
        return it == table.end() ? "#" + std::to_string(id) : it->second;
    }
    // An object that is already a Recorder is left alone, since a second layer would log its calls
    // twice. Arrays are copied and their items wrapped, nested arrays included.
    Variant wrap(const Variant& v) {
        if (v.is_object() && v.to_object() && !dynamic_cast<Recorder*>(v.to_object().get()))
            return Variant(ObjectPtr(automation::make_object<Recorder>(v.to_object(), journal_)));
        if (v.is_array()) {
            Variant out = v;
            for (auto& item : out.array().items()) item = wrap(item);
            return out;
        }
        return v;
    }

    ObjectPtr inner_;
    std::shared_ptr<Journal> journal_;
};

}  // namespace

void register_office_classes() {
    // Held over both steps, so a FakeOffice being destroyed on another thread sees the
    // registration and the flag change together.
    std::lock_guard lock(g_classes_mutex);
    register_real();
    g_real_registered = true;
}

void Journal::add(std::string entry) {
    std::lock_guard lock(m_);
    entries_.push_back(std::move(entry));
}

// Returns a copy made under the lock, so the caller can go through it while further calls are
// being added.
std::vector<std::string> Journal::entries() const {
    std::lock_guard lock(m_);
    return entries_;
}

void Journal::clear() {
    std::lock_guard lock(m_);
    entries_.clear();
}

ObjectPtr record(ObjectPtr inner, std::shared_ptr<Journal> journal) {
    return automation::make_object<Recorder>(std::move(inner), std::move(journal));
}

FakeOffice::FakeOffice() : office_(std::make_shared<MemoryOffice>()), journal_(std::make_shared<Journal>()) {
    // The creators below capture these shared pointers by value and not this, so they keep the
    // office and the journal alive for as long as they exist themselves.
    auto o = office_;
    auto j = journal_;
    automation::register_builtin_class(
        info(kExcelProgId, kExcelClassId, "Spreadsheet application in memory (recorded)", automation::Threading::Apartment),
        [o, j] {
            // Creation does not pass through a Recorder, so its entry is added by hand, ahead of
            // the calls on the new object.
            j->add("CreateObject(\"Excel.Application\")");
            return record(objects::make_excel_application(*o), j);
        });
    automation::register_builtin_class(
        info(kServiceManagerProgId, kServiceManagerClassId, "UNO service manager in memory (recorded)",
             automation::Threading::Both),
        [o, j] {
            j->add("CreateObject(\"com.sun.star.ServiceManager\")");
            return record(objects::make_service_manager(*o), j);
        });
}

FakeOffice::~FakeOffice() {
    std::lock_guard lock(g_classes_mutex);
    // The fake creators go first, then the real ones return under the same ids. If there were
    // none, the ProgIDs are left without a built-in class.
    automation::unregister_builtin_class(kExcelClassId);
    automation::unregister_builtin_class(kServiceManagerClassId);
    if (g_real_registered) register_real();
}

}  // namespace office
