// The registry file: whatever it holds is read or refused with the
// registry's error; a tree that was read is written back by the next change
// and reads back as the same tree.
#include <map>

#include "platform/registry/registry.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

using Dump = std::map<std::string, registry::Value>;

void dump(const registry::Key& key, Dump& out) {
    out[key.path() + "\\"] = registry::Value::string("(key)");
    for (const std::string& name : key.value_names())
        if (auto v = key.value(name)) out[key.path() + "\\" + name] = *v;
    for (const std::string& sub : key.subkeys())
        if (auto k = key.open(sub)) dump(*k, out);
}

Dump dump_tree(const std::filesystem::path& folder) {
    registry::Tree tree(folder);
    Dump out;
    if (auto root = tree.open("")) dump(*root, out);
    return out;
}

}  // namespace

VORLANTO_FUZZ_TARGET(registry) {
    const std::filesystem::path folder = fuzz::scratch_dir() / "registry";
    std::filesystem::create_directories(folder);
    fuzz::scratch_file("registry/HKCU.reg", input);
    Dump before;
    try {
        before = dump_tree(folder);
    } catch (const registry::Error&) {
        return;  // refused; the file must stay as it was
    }
    // One change makes the tree written anew; undoing it leaves the tree.
    const char* probe = "VorlantoFuzzProbe";  // top level: no key made on the way
    registry::Tree tree(folder);
    if (tree.exists(probe)) return;
    tree.create(probe).write_dword("n", 1);
    tree.delete_key(probe);
    fuzz::expect(dump_tree(folder) == before, "the registry tree changed on writing it back");
}
