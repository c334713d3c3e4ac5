/*
 * Tests classes served by a shared library, from registration through creation and use to removal.
 * Registering writes the library's path and class ids under Software\Classes; creating by ProgID
 * or class id then has to find and load the library from there. A helper runs the probe program,
 * so that the registration is also read by a process that did not write it. The remaining tests
 * cover events from a library's own thread, the error code of each kind of broken registration,
 * and the accepted spellings of a class id.
 */
#include "platform/automation/classes.h"
#include "platform/automation/events.h"
#include "platform/automation/pump.h"
#include "platform/registry/registry.h"
#include "tests/platform/registry/scoped_config_home.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

using namespace automation;

namespace {

const char* kPluginId = "{3C5A9E1B-7F42-4D8C-B1A6-0E9D2F4C8B37}";

// Runs the probe in a process of its own; returns its exit status and output.
std::pair<int, std::string> probe(const std::string& prog_id, const std::string& property) {
    // popen hands the line to a shell. The single quotes keep spaces and backslashes as they are,
    // but an argument must not contain a single quote itself.
    std::string cmd = std::string(TEST_PROBE_PATH) + " '" + prog_id + "' '" + property + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose waits for the child and returns a wait status, not the exit code. A child ended by a
    // signal has no exit code and is reported as -1.
    int status = ::pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class ClassesTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so this is made before the body runs and destroyed
    // after it.
    vorlanto_test::ScopedConfigHome home;
};

TEST_F(ClassesTest, ServerLibraryRegistrationSurvivesInTheRegistryFiles) {
    auto classes = register_server(TEST_PLUGIN_PATH);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].prog_id, "Vorlanto.TestPlugin");

    auto tree = registry::current_user();
    auto server = tree.open(std::string("Software\\Classes\\CLSID\\") + kPluginId + "\\InprocServer32");
    ASSERT_TRUE(server);
    // An empty name reads the key's default value. The path is expected in canonical form, so the
    // constant is resolved too; a symbolic link in it would otherwise make the strings differ.
    EXPECT_EQ(server->read_string(""), std::filesystem::canonical(TEST_PLUGIN_PATH).string());
    EXPECT_EQ(server->read_string("ThreadingModel"), "Apartment");
    EXPECT_EQ(tree.open("Software\\Classes\\Vorlanto.TestPlugin\\CLSID")->read_string(""), kPluginId);

    // In this process, and in a new one that reads the registry afresh.
    ObjectPtr obj = create_object("Vorlanto.TestPlugin");
    // The decimal comma counts in both directions: "1,25" is read as 1.25, doubled to 2.5 and
    // written back as "2,5".
    EXPECT_EQ(obj->call("Twice", "1,25").to_string(), "2,5");
    EXPECT_EQ(create_object_by_class_id(kPluginId)->get("Greeting").to_string(), "Привет из библиотеки");
    EXPECT_EQ(probe("Vorlanto.TestPlugin", "Greeting"), std::make_pair(0, std::string("Привет из библиотеки")));

    unregister_server(TEST_PLUGIN_PATH);
    EXPECT_FALSE(tree.exists("Software\\Classes\\Vorlanto.TestPlugin"));
    EXPECT_FALSE(tree.exists(std::string("Software\\Classes\\CLSID\\") + kPluginId));
    // The probe prints the code as eight hex digits, a space and the text, and exits with 1.
    EXPECT_EQ(probe("Vorlanto.TestPlugin", "Greeting"),
              std::make_pair(1, std::string("800401F3 Класс \"Vorlanto.TestPlugin\" не зарегистрирован")));
}

// The way the program meets the scanner library: create the control by class
// id, set a property, call a method, receive DataEvent on this thread.
TEST_F(ClassesTest, LibraryControlRaisesEventsOnTheCreatingThread) {
    register_server(TEST_PLUGIN_PATH);
    ObjectPtr control = create_object_by_class_id(kPluginId);
    control->put("Greeting", "Сканер");
    EXPECT_EQ(control->get("Greeting").to_string(), "Сканер");
    std::vector<int> ids;
    bool other_thread = false;
    auto sink = make_object<EventSink>();
    sink->on(*control, "DataEvent", [&](Args& a) {
        ids.push_back(a[0].to_int32());
        other_thread = other_thread || std::this_thread::get_id() != control->owner_thread();
    });
    EventConnection link(control, sink);
    control->call("Scan", 3);
    // Joins the library's thread, so all three events are queued before the messages are
    // processed.
    control->call("WaitIdle");
    process_messages();
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(other_thread);
    unregister_server(TEST_PLUGIN_PATH);
}

TEST_F(ClassesTest, BrokenRegistrationsFailWithTheirCode) {
    struct Case {
        const char* label;
        std::filesystem::path library;
        HResult code;
    };
    const std::vector<Case> cases = {
        {"library missing", home.dir() / "missing.so", hr::CO_E_DLLNOTFOUND},
        {"library without the entry point", TEST_AUTOMATION_LIB_PATH, hr::CO_E_ERRORINDLL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Registering must succeed even for a library that cannot be loaded; the error is due only
        // at creation.
        register_class({"Vorlanto.Broken", "{11111111-2222-3333-4444-555555555555}", "broken"}, c.library);
        try {
            create_object("Vorlanto.Broken");
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
        }
        // Both cases use the same class id, so it is removed before the next one.
        EXPECT_TRUE(unregister_class("{11111111-2222-3333-4444-555555555555}"));
    }
    // A library that serves other classes only.
    register_class({"Vorlanto.Other", "{11111111-2222-3333-4444-555555555555}", "other"}, TEST_PLUGIN_PATH);
    try {
        create_object("Vorlanto.Other");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), hr::CLASS_E_CLASSNOTAVAILABLE);
    }
    // Unlike register_class, this call gets only a path and returns the classes, so a missing
    // library fails here already.
    try {
        register_server(home.dir() / "missing.so");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), hr::CO_E_DLLNOTFOUND);
    }
}

TEST_F(ClassesTest, ClassIdsAreNormalised) {
    EXPECT_EQ(normalize_class_id("3c5a9e1b-7f42-4d8c-b1a6-0e9d2f4c8b37"), std::string(kPluginId));
    EXPECT_EQ(normalize_class_id(kPluginId), std::string(kPluginId));
    // The last group has 11 digits instead of 12; the next two ids have a plus for a hyphen, and
    // letters that are no hex digits.
    EXPECT_FALSE(normalize_class_id("{3C5A9E1B-7F42-4D8C-B1A6-0E9D2F4C8B3}"));
    EXPECT_FALSE(normalize_class_id("{3C5A9E1B+7F42-4D8C-B1A6-0E9D2F4C8B37}"));
    EXPECT_FALSE(normalize_class_id("{3C5A9E1B-7F42-4D8C-B1A6-0E9D2F4C8BXY}"));
}

}  // namespace
