#include "platform/automation/classes.h"

#include "platform/registry/registry.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace automation {

namespace {

constexpr const char* kClasses = "Software\\Classes";

struct Builtin {
    ClassInfo info;
    Factory factory;
};

struct State {
    std::mutex m;
    std::map<std::string, Builtin> builtins;           // by class id
    std::map<std::string, std::string> builtin_progids; // folded ProgID -> class id
    std::map<std::string, void*> libraries;            // loaded, by path
};

State& state() {
    static State* s = new State;   // libraries stay loaded to the end
    return *s;
}

bool valid_prog_id(std::string_view p) {
    if (p.empty() || p.size() > 255) return false;
    for (unsigned char c : p)
        if (c < 0x20 || c == '\\' || c == '{' || c == '}') return false;
    return true;
}

const char* threading_name(Threading t) { return t == Threading::Both ? "Both" : "Apartment"; }

template <class F>
auto with_registry(HResult code, F&& fn) {
    try {
        return fn(registry::current_user());
    } catch (const registry::Error& e) {
        throw Error(code, e.what());
    }
}

std::string clsid_key(const std::string& id) { return std::string(kClasses) + "\\CLSID\\" + id; }

void* load_library(const std::filesystem::path& path, const std::string& what) {
    {
        std::lock_guard lock(state().m);
        auto it = state().libraries.find(path.string());
        if (it != state().libraries.end()) return it->second;
    }
    // Outside the lock: the library's initialisers may register classes.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* err = ::dlerror();
        throw Error(hr::CO_E_DLLNOTFOUND,
                    "Не удалось загрузить библиотеку " + what + ": " + (err ? err : path.string()), path.string());
    }
    std::lock_guard lock(state().m);
    state().libraries.emplace(path.string(), h);
    return h;
}

void* entry(void* lib, const std::filesystem::path& path, const std::string& name) {
    ::dlerror();
    void* f = ::dlsym(lib, name.c_str());
    if (!f)
        throw Error(hr::CO_E_ERRORINDLL, "Библиотека " + path.string() + " не экспортирует " + name, path.string());
    return f;
}

const std::vector<ClassInfo>& server_classes(const std::filesystem::path& library) {
    void* lib = load_library(library, library.string());
    auto fn = reinterpret_cast<ServerClassesFn>(entry(lib, library, kServerClassesEntry));
    const std::vector<ClassInfo>* classes = fn();
    if (!classes) throw Error(hr::CO_E_ERRORINDLL, "Библиотека " + library.string() + " не назвала своих классов");
    return *classes;
}

std::filesystem::path absolute_library(const std::filesystem::path& library) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(library), ec);
    return ec ? std::filesystem::absolute(library) : p;
}

}  // namespace

std::optional<std::string> normalize_class_id(std::string_view t) {
    if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
    if (t.size() != 36) return std::nullopt;
    std::string out = "{";
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash) {
            if (c != '-') return std::nullopt;
        } else if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 32);
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return std::nullopt;
        }
        out += c;
    }
    return out + "}";
}

std::string class_id_of(std::string_view prog_id) {
    if (auto id = normalize_class_id(prog_id)) return *id;
    auto unknown = [&] {
        return Error(hr::CO_E_CLASSSTRING, "Класс \"" + std::string(prog_id) + "\" не зарегистрирован",
                     std::string(prog_id));
    };
    if (!valid_prog_id(prog_id)) throw unknown();
    {
        std::lock_guard lock(state().m);
        auto it = state().builtin_progids.find(registry::fold_name(prog_id));
        if (it != state().builtin_progids.end()) return it->second;
    }
    std::string text = with_registry(hr::REGDB_E_READREGDB, [&](registry::Tree tree) {
        auto key = tree.open(std::string(kClasses) + "\\" + std::string(prog_id) + "\\CLSID");
        return key ? key->read_string("") : std::string();
    });
    auto id = normalize_class_id(text);
    if (!id) throw unknown();
    return *id;
}

ObjectPtr create_object(std::string_view prog_id) { return create_object_by_class_id(class_id_of(prog_id)); }

ObjectPtr create_object_by_class_id(std::string_view class_id) {
    auto id = normalize_class_id(class_id);
    if (!id)
        throw Error(hr::CO_E_CLASSSTRING, "Неверный идентификатор класса \"" + std::string(class_id) + "\"",
                    std::string(class_id));
    Factory builtin;
    {
        std::lock_guard lock(state().m);
        auto it = state().builtins.find(*id);
        if (it != state().builtins.end()) builtin = it->second.factory;
    }
    ObjectPtr obj;
    std::string where;
    if (builtin) {
        obj = builtin();
        where = *id;
    } else {
        auto [path, entry_name] = with_registry(hr::REGDB_E_READREGDB, [&](registry::Tree tree) {
            auto key = tree.open(clsid_key(*id) + "\\InprocServer32");
            if (!key) return std::pair<std::string, std::string>{};
            return std::pair{key->read_string(""), key->read_string("EntryPoint", kClassObjectEntry)};
        });
        if (path.empty()) throw Error(hr::REGDB_E_CLASSNOTREG, "Класс " + *id + " не зарегистрирован", *id);
        void* lib = load_library(path, "класса " + *id);
        auto get = reinterpret_cast<GetClassObjectFn>(entry(lib, path, entry_name));
        ClassFactory* factory = get(id->c_str());
        if (!factory)
            throw Error(hr::CLASS_E_CLASSNOTAVAILABLE, "Библиотека " + path + " не предоставляет класс " + *id, *id);
        obj = factory->create_instance();
        where = path;
    }
    if (!obj) throw Error(hr::E_FAIL, "Объект класса " + *id + " не создан", where);
    return obj;
}

void register_builtin_class(const ClassInfo& info, Factory factory) {
    auto id = normalize_class_id(info.class_id);
    if (!id) throw Error(hr::E_INVALIDARG, "Неверный идентификатор класса \"" + info.class_id + "\"");
    if (!info.prog_id.empty() && !valid_prog_id(info.prog_id))
        throw Error(hr::E_INVALIDARG, "Неверное имя класса \"" + info.prog_id + "\"");
    std::lock_guard lock(state().m);
    ClassInfo stored = info;
    stored.class_id = *id;
    state().builtins[*id] = Builtin{stored, std::move(factory)};
    if (!info.prog_id.empty()) state().builtin_progids[registry::fold_name(info.prog_id)] = *id;
}

bool unregister_builtin_class(std::string_view class_id) {
    auto id = normalize_class_id(class_id);
    if (!id) return false;
    std::lock_guard lock(state().m);
    auto it = state().builtins.find(*id);
    if (it == state().builtins.end()) return false;
    state().builtin_progids.erase(registry::fold_name(it->second.info.prog_id));
    state().builtins.erase(it);
    return true;
}

void register_class(const ClassInfo& info, const std::filesystem::path& library) {
    auto id = normalize_class_id(info.class_id);
    if (!id) throw Error(hr::E_INVALIDARG, "Неверный идентификатор класса \"" + info.class_id + "\"");
    // A class without a ProgID (a property page) is known by its class id only.
    if (!info.prog_id.empty() && !valid_prog_id(info.prog_id))
        throw Error(hr::E_INVALIDARG, "Неверное имя класса \"" + info.prog_id + "\"");
    std::string path = absolute_library(library).string();
    with_registry(hr::REGDB_E_WRITEREGDB, [&](registry::Tree tree) {
        if (!info.prog_id.empty()) {
            auto prog = tree.create(std::string(kClasses) + "\\" + info.prog_id);
            prog.write_string("", info.description);
            prog.create("CLSID").write_string("", *id);
        }
        auto cls = tree.create(clsid_key(*id));
        cls.write_string("", info.description);
        if (!info.prog_id.empty()) cls.create("ProgID").write_string("", info.prog_id);
        auto server = cls.create("InprocServer32");
        server.write_string("", path);
        server.write_string("ThreadingModel", threading_name(info.threading));
        server.write_string("EntryPoint", kClassObjectEntry);
    });
}

bool unregister_class(std::string_view class_id) {
    auto id = normalize_class_id(class_id);
    if (!id) return false;
    return with_registry(hr::REGDB_E_WRITEREGDB, [&](registry::Tree tree) {
        auto cls = tree.open(clsid_key(*id));
        if (!cls) return false;
        std::string prog_id;
        if (auto p = cls->open("ProgID")) prog_id = p->read_string("");
        if (valid_prog_id(prog_id)) {
            std::string prog_key = std::string(kClasses) + "\\" + prog_id;
            auto c = tree.open(prog_key + "\\CLSID");
            if (c && normalize_class_id(c->read_string("")) == id) tree.delete_key(prog_key);
        }
        return tree.delete_key(clsid_key(*id));
    });
}

std::vector<ClassInfo> register_server(const std::filesystem::path& library) {
    auto path = absolute_library(library);
    std::vector<ClassInfo> classes = server_classes(path);
    for (const auto& c : classes) register_class(c, path);
    return classes;
}

std::vector<ClassInfo> unregister_server(const std::filesystem::path& library) {
    auto path = absolute_library(library);
    std::vector<ClassInfo> classes = server_classes(path);
    for (const auto& c : classes) unregister_class(c.class_id);
    return classes;
}

// --- ServerModule -------------------------------------------------------------------

class ServerModule::EntryFactory : public ClassFactory {
public:
    EntryFactory(std::string id, Factory f) : id_(std::move(id)), f_(std::move(f)) {}
    ObjectPtr create_instance() override { return f_(); }
    const std::string& id() const { return id_; }

private:
    std::string id_;
    Factory f_;
};

ServerModule::ServerModule(std::vector<Entry> entries) {
    for (auto& e : entries) {
        auto id = normalize_class_id(e.info.class_id);
        if (!id) throw std::logic_error("automation: bad class id " + e.info.class_id);
        e.info.class_id = *id;
        infos_.push_back(e.info);
        factories_.push_back(std::make_unique<EntryFactory>(*id, std::move(e.factory)));
    }
}

ServerModule::~ServerModule() = default;

ClassFactory* ServerModule::get_class_object(const char* class_id) {
    auto id = normalize_class_id(class_id ? class_id : "");
    if (!id) return nullptr;
    for (auto& f : factories_)
        if (f->id() == *id) return f.get();
    return nullptr;
}

}  // namespace automation
