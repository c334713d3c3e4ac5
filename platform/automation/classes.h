#pragma once
// Classes by ProgID and class id: creating objects, registering classes.
//
// A class is either built in (registered by code for this process only) or
// served by a shared library named in the registry under
// HKEY_CURRENT_USER\Software\Classes, as the classic per-user registration:
//   Software\Classes\<ProgID>                  @ = description
//   Software\Classes\<ProgID>\CLSID            @ = {class id}
//   Software\Classes\CLSID\{id}                @ = description
//   Software\Classes\CLSID\{id}\ProgID         @ = ProgID
//   Software\Classes\CLSID\{id}\InprocServer32 @ = absolute path of the library,
//                                              ThreadingModel = Apartment | Both,
//                                              EntryPoint = the class-object entry
// A server library exports two C functions, made by VORLANTO_AUTOMATION_SERVER:
// kClassObjectEntry returns the factory of a class id, kServerClassesEntry the
// classes it serves (what register_server writes into the registry). Loaded
// libraries stay loaded until the process ends.

#include "platform/automation/object.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

struct ClassInfo {
    std::string prog_id;       // "AddIn.FiscalPrinter"
    std::string class_id;      // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    std::string description;
    Threading threading = Threading::Apartment;
};

using Factory = std::function<ObjectPtr()>;

// Creates an object of a ProgID (or of a class id in braces): CreateOleObject.
// An unknown ProgID fails with CO_E_CLASSSTRING, a class id without a server
// with REGDB_E_CLASSNOTREG, a library that does not load with CO_E_DLLNOTFOUND,
// one without the entry point with CO_E_ERRORINDLL.
ObjectPtr create_object(std::string_view prog_id);
ObjectPtr create_object_by_class_id(std::string_view class_id);
std::string class_id_of(std::string_view prog_id);

// Built-in classes, known to this process only; they come before the registry.
void register_builtin_class(const ClassInfo& info, Factory factory);
bool unregister_builtin_class(std::string_view class_id);

// Registry entries for a class served by a library.
void register_class(const ClassInfo& info, const std::filesystem::path& library);
bool unregister_class(std::string_view class_id);   // also its ProgID key when it names this class

// Self-registration of a server library: loads it, asks it for its classes and
// (un)registers each of them. Returns the classes.
std::vector<ClassInfo> register_server(const std::filesystem::path& library);
std::vector<ClassInfo> unregister_server(const std::filesystem::path& library);

// "{8EE25383-3155-493A-BEA0-3FA7D75B17CD}" in upper case with braces; nullopt
// when the text is no class id (braces optional on input).
std::optional<std::string> normalize_class_id(std::string_view text);

// --- the server side --------------------------------------------------------------

class ClassFactory {
public:
    virtual ~ClassFactory() = default;
    virtual ObjectPtr create_instance() = 0;
};

constexpr const char* kClassObjectEntry = "vorlanto_get_class_object";
constexpr const char* kServerClassesEntry = "vorlanto_server_classes";
using GetClassObjectFn = ClassFactory* (*)(const char* class_id);
using ServerClassesFn = const std::vector<ClassInfo>* (*)();

// The classes one library serves, with their factories.
class ServerModule {
public:
    struct Entry {
        ClassInfo info;
        Factory factory;
    };
    explicit ServerModule(std::vector<Entry> entries);
    ~ServerModule();
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;
    ClassFactory* get_class_object(const char* class_id);   // nullptr: not served here
    const std::vector<ClassInfo>* classes() const { return &infos_; }

private:
    class EntryFactory;
    std::vector<std::unique_ptr<EntryFactory>> factories_;
    std::vector<ClassInfo> infos_;
};

}  // namespace automation

// Exports the module's entry points from a server library:
//   static automation::ServerModule module({{info, [] { return automation::make_object<Sim>(); }}});
//   VORLANTO_AUTOMATION_SERVER(module)
#define VORLANTO_AUTOMATION_SERVER(module)                                                            \
    extern "C" __attribute__((visibility("default"))) automation::ClassFactory* vorlanto_get_class_object( \
        const char* class_id) {                                                                       \
        return (module).get_class_object(class_id);                                                   \
    }                                                                                                 \
    extern "C" __attribute__((visibility("default"))) const std::vector<automation::ClassInfo>*       \
    vorlanto_server_classes() {                                                                       \
        return (module).classes();                                                                    \
    }
