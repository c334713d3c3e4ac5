/*
 * Tests the object model on a small class registered within the program. The class lists its
 * members once in describe(), and the tests reach them by name, by number and by index, through
 * the generic calls that convert arguments and check their count. Failures are compared by code,
 * and by text where the text is fixed. Further tests cover reference counting, the rule that an
 * object is used only on the thread that created it, and the list of members an object gives about
 * itself.
 */
#include "platform/automation/classes.h"
#include "platform/automation/members.h"
#include "tests/platform/registry/scoped_config_home.h"

#include <gtest/gtest.h>

#include <thread>

using namespace automation;

namespace {

const ClassInfo kCounterClass{"Vorlanto.TestCounter", "{6F1C0D52-1D3B-4C47-9A57-2B0E5C6A7D10}", "test counter"};

class Counter : public Dispatch<Counter> {
public:
    // The flag is not owned and must outlive the object, whose destructor writes to it. Objects
    // made by the registered factory have none.
    explicit Counter(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Counter() override { if (destroyed_) *destroyed_ = true; }

    static void describe(Members<Counter>& m) {
        // The setter converts what it is given: the text "7" is stored as 7, while "abc" fails
        // with a type mismatch and leaves the value alone.
        m.property("Value", 1, [](Counter& c) { return c.value_; },
                   [](Counter& c, const Variant& v) { c.value_ = v.to_int32(); });
        m.property("Name", 2, [](Counter& c) { return c.name_; },
                   [](Counter& c, const Variant& v) { c.name_ = v.to_string(); });
        // Without a setter the property is read-only, and a put reports the member as not found.
        m.property("ResultCode", 3, [](Counter& c) { return c.result_; });
        m.method("Add", 4, [](Counter& c, Args& a) {
            // The second argument may be left out and then counts as 1. With the value at 5,
            // Add(2, 10) gives 5 + 2 * 10 = 25, and Add(1) after it gives 26.
            c.value_ += a[0].to_int32() * a.value_or(1, 1).to_int32();
            return c.value_;
        }, Arity(1, 2));
        // The return type is spelled out because a lambda that only throws would otherwise return
        // void.
        m.method("Fail", 5, [](Counter&, Args&) -> Variant { throw Error(-3801, "Нет бумаги", "Fail"); });
        m.method("Crash", 6, [](Counter&, Args&) -> Variant { throw std::runtime_error("boom"); });
        m.method("Reset", 7, [](Counter& c, Args&) { c.value_ = 0; });
        // The index counts from 0. at() throws std::out_of_range for a bad one, which reaches the
        // caller as DISP_E_EXCEPTION, like any exception that is not an Error.
        m.indexed_property("Item", 8, Arity(1), [](Counter& c, Args& a) { return c.items_.at(a[0].to_int32()); },
                           [](Counter& c, Args& a, const Variant& v) { c.items_.at(a[0].to_int32()) = v.to_string(); });
        // A second name for member 1, not a member of its own, so it adds nothing to the member
        // count.
        m.alias("Значение", 1);
    }

private:
    bool* destroyed_;
    int value_ = 0;
    int result_ = 0;
    std::string name_;
    std::vector<std::string> items_ = {"a", "b", "c"};
};

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override { register_builtin_class(kCounterClass, [] { return make_object<Counter>(); }); }
    // Also runs after the test that has already unregistered the class itself, so a repeated
    // removal must do no harm.
    void TearDown() override { unregister_builtin_class(kCounterClass.class_id); }
    vorlanto_test::ScopedConfigHome home;
};

// Turns the outcome of a call into a code: S_OK when nothing is thrown. Only Error is caught;
// another exception type would escape and fail the test. The text is left untouched on success.
HResult code_of(const std::function<void()>& f, std::string* text = nullptr) {
    try {
        f();
    } catch (const Error& e) {
        if (text) *text = e.what();
        return e.code();
    }
    return hr::S_OK;
}

TEST_F(ObjectTest, RegisteredProgIdIsCreatedAndCalled) {
    ObjectPtr c = create_object("vorlanto.testcounter");   // ProgIDs ignore case
    ASSERT_TRUE(c);
    c->put("Value", 5);
    EXPECT_EQ(c->get("value").to_int32(), 5);
    EXPECT_EQ(c->get("Значение").to_int32(), 5);   // the second name
    c->put("Name", "Касса 1");
    EXPECT_EQ(c->get("NAME").to_string(), "Касса 1");
    EXPECT_EQ(c->call("Add", 2, 10).to_int32(), 25);
    EXPECT_EQ(c->call("Add", 1).to_int32(), 26);
    c->call("Reset");
    EXPECT_EQ(c->get("Value").to_int32(), 0);

    // The same by member number.
    DispId value = c->id_of_name("Value");
    EXPECT_EQ(value, 1);
    c->put_id(value, "7");
    // Compares with the number 7, so the text put above must have been converted, not kept. The
    // Add that follows gives 7 + 3 * 1 = 10.
    EXPECT_EQ(c->get_id(value), Variant(7));
    EXPECT_EQ(c->call_id(c->id_of_name("Add"), 3).to_int32(), 10);

    c->put_indexed("Item", {1}, "B");
    EXPECT_EQ(c->get("Item", 1).to_string(), "B");

    // By class id too.
    ObjectPtr d = create_object_by_class_id("{6f1c0d52-1d3b-4c47-9a57-2b0e5c6a7d10}");
    // The factory makes a new object for each creation, so this one starts at 0 while the first
    // holds 10.
    EXPECT_EQ(d->get("Value").to_int32(), 0);
}

TEST_F(ObjectTest, FailingCallsCarryCodeAndText) {
    ObjectPtr c = create_object("Vorlanto.TestCounter");
    struct Case {
        const char* label;
        std::function<void()> call;
        HResult code;
        const char* text;
    };
    // The calls share one object and run in order. A null text means that only the code is
    // checked.
    const std::vector<Case> cases = {
        {"the member's own error", [&] { c->call("Fail"); }, -3801, "Нет бумаги"},
        {"other exception", [&] { c->call("Crash"); }, hr::DISP_E_EXCEPTION, "boom"},
        {"unknown name", [&] { c->get("Nothing"); }, hr::DISP_E_UNKNOWNNAME, "Неизвестное имя \"Nothing\""},
        {"unknown number", [&] { c->get_id(99); }, hr::DISP_E_MEMBERNOTFOUND, nullptr},
        {"read-only", [&] { c->put("ResultCode", 1); }, hr::DISP_E_MEMBERNOTFOUND, nullptr},
        {"method is no property", [&] { c->put("Add", 1); }, hr::DISP_E_MEMBERNOTFOUND, nullptr},
        {"too few arguments", [&] { c->call("Add"); }, hr::DISP_E_BADPARAMCOUNT, nullptr},
        {"too many arguments", [&] { c->call("Add", 1, 2, 3); }, hr::DISP_E_BADPARAMCOUNT, nullptr},
        {"no arguments wanted", [&] { c->call("Reset", 1); }, hr::DISP_E_BADPARAMCOUNT, nullptr},
        {"bad value", [&] { c->put("Value", "abc"); }, hr::DISP_E_TYPEMISMATCH, nullptr},
        {"index out of range", [&] { c->get("Item", 5); }, hr::DISP_E_EXCEPTION, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        std::string text;
        EXPECT_EQ(code_of(k.call, &text), k.code) << text;
        if (k.text) {
            EXPECT_EQ(text, k.text);
        }
    }
}

TEST_F(ObjectTest, UnregisteredClassesFailClearly) {
    std::string text;
    // An unknown ProgID gives CO_E_CLASSSTRING, a well-formed but unknown class id
    // REGDB_E_CLASSNOTREG. A malformed class id gives CO_E_CLASSSTRING again.
    EXPECT_EQ(code_of([] { create_object("AddIn.NoSuchThing"); }, &text), hr::CO_E_CLASSSTRING);
    EXPECT_EQ(text, "Класс \"AddIn.NoSuchThing\" не зарегистрирован");
    EXPECT_EQ(code_of([] { create_object_by_class_id("{00000000-0000-0000-0000-000000000001}"); }, &text),
              hr::REGDB_E_CLASSNOTREG);
    EXPECT_EQ(text, "Класс {00000000-0000-0000-0000-000000000001} не зарегистрирован");
    EXPECT_EQ(code_of([] { create_object_by_class_id("not-a-guid"); }), hr::CO_E_CLASSSTRING);
    // A ProgID cannot reach other registry keys.
    EXPECT_EQ(code_of([] { create_object("CLSID\\{6F1C0D52-1D3B-4C47-9A57-2B0E5C6A7D10}"); }), hr::CO_E_CLASSSTRING);
    unregister_builtin_class(kCounterClass.class_id);
    EXPECT_EQ(code_of([] { create_object("Vorlanto.TestCounter"); }), hr::CO_E_CLASSSTRING);
}

TEST_F(ObjectTest, ReferencesKeepTheObjectAlive) {
    bool destroyed = false;
    Ptr<Counter> a = make_object<Counter>(&destroyed);
    ObjectPtr b = a;
    EXPECT_EQ(a->ref_count(), 2);
    // The variant holds a reference of its own, the third. After both pointers are reset it alone
    // keeps the object alive, and overwriting it destroys the object at once.
    Variant v(b);
    EXPECT_EQ(a->ref_count(), 3);
    a.reset();
    b.reset();
    EXPECT_FALSE(destroyed);
    v = Variant();
    EXPECT_TRUE(destroyed);
}

TEST_F(ObjectTest, ObjectBelongsToItsThread) {
    ObjectPtr c = create_object("Vorlanto.TestCounter");
    HResult from_other = 0;
    std::thread([&] { from_other = code_of([&] { c->get("Value"); }); }).join();
    EXPECT_EQ(from_other, hr::RPC_E_WRONG_THREAD);
    // A worker that creates its own object may use it.
    HResult own = -1;
    // The object is created, called and released within the worker. The result starts at -1, so
    // S_OK can come only from a call that really ran.
    std::thread([&] { own = code_of([] { create_object("Vorlanto.TestCounter")->call("Add", 1); }); }).join();
    EXPECT_EQ(own, hr::S_OK);
}

TEST_F(ObjectTest, MembersDescribeThemselves) {
    ObjectPtr c = create_object("Vorlanto.TestCounter");
    auto members = c->members();
    // Stops the test before the indexing below could run past the end. Members come in the order
    // describe() adds them, so index 2 is ResultCode and index 3 is Add.
    ASSERT_EQ(members.size(), 8u);
    EXPECT_EQ(members[0].name, "Value");
    EXPECT_EQ(members[0].aliases, std::vector<std::string>{"Значение"});
    EXPECT_TRUE(members[2].readable);
    EXPECT_FALSE(members[2].writable);
    EXPECT_EQ(members[3].kind, MemberInfo::Kind::Method);
}

}  // namespace
