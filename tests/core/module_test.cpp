// A real module DLL, loaded as the shell loads modules: found by GetProcAddress, asked through its
// factory, and an engine exception thrown inside it caught out here.
#include <windows.h>

#include <gmock/gmock.h>

#include "core/errors.h"
#include "core/factory.h"
#include "tests/support/stub_objman.h"

namespace {

using get_factory_fn = base::h_factory* (*)();

struct module {
    HMODULE handle = LoadLibraryA("probe.codelib");
    ~module()
    {
        if (handle)
            FreeLibrary(handle);
    }
};

TEST(Module, FactoryFromDllCreatesAndItsExceptionCrossesTheBoundary)
{
    module dll;
    ASSERT_NE(dll.handle, nullptr) << "probe.codelib beside the test program";
    auto get_factory =
        reinterpret_cast<get_factory_fn>(reinterpret_cast<void*>(GetProcAddress(dll.handle, "GetFactory2")));
    ASSERT_NE(get_factory, nullptr);
    base::h_factory* factory = get_factory();
    ASSERT_NE(factory, nullptr);
    EXPECT_NE(factory, GetFactory2()); // each module carries its own
    EXPECT_EQ(factory, get_factory());

    const char* name = nullptr;
    ASSERT_EQ(factory->enum_interfaces(0, &name), 1u);
    EXPECT_STREQ(name, "i_probe");

    test::stub_objman manager;
    base::h_mes_objdesc desc("p", &manager);
    base::i_object* obj = factory->create("i_probe", &desc);
    ASSERT_NE(obj, nullptr);
    EXPECT_STREQ(obj->identity(), "i_probe:p");
    EXPECT_EQ(factory->create("i_probe", &desc), nullptr); // single instance

    base::h_message fail("fail");
    try {
        obj->handle_message(&fail);
        ADD_FAILURE() << "the module's exception did not arrive";
    } catch (const errors::h_except& e) {
        EXPECT_STREQ(e.key(), "txt_err_probe");
        EXPECT_EQ(e.detail(), "thrown in i_probe:p");
    }
    delete obj; // freed by the module's own deleting destructor
}

#if defined(__i386__)
TEST(Module, DecoratedStdcallAliasIsExportedOnX86)
{
    module dll;
    ASSERT_NE(dll.handle, nullptr);
    FARPROC plain = GetProcAddress(dll.handle, "GetFactory2");
    FARPROC decorated = GetProcAddress(dll.handle, "_GetFactory2@0");
    EXPECT_NE(decorated, nullptr);
    EXPECT_EQ(decorated, plain);
}
#endif

} // namespace
