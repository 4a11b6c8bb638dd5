// The renderer module as the shell sees it: a DLL found by name, reached only through
// GetFactory2, with one creator per class.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/factory.h"
#include "tests/support/stub_objman.h"

namespace {

using factory_fn = base::h_factory* (*)();

// Each test loads the DLL anew in SetUp and gives it back in TearDown. The factory pointer comes
// from that module, so it and the objects made through it are for use only between the two; a test
// destroys what it created before it returns.
class module_test : public testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryA("lumacore.codelib");
        ASSERT_NE(module, nullptr);
        auto get = reinterpret_cast<factory_fn>(reinterpret_cast<void*>(GetProcAddress(module, "GetFactory2")));
        ASSERT_NE(get, nullptr);
        factory = get();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override
    {
        // gtest runs TearDown even when an ASSERT in SetUp has failed, so the module can still be
        // null here.
        if (module)
            FreeLibrary(module);
    }

    HMODULE module = nullptr;
    base::h_factory* factory = nullptr;
};

TEST_F(module_test, registers_its_classes)
{
    std::vector<std::string> names;
    // With a null name pointer the call returns the number of classes; with a slot for the name it
    // returns 1 for each valid index.
    const u32 count = factory->enum_interfaces(0, nullptr);
    for (u32 i = 0; i < count; ++i) {
        const char* name = nullptr;
        ASSERT_EQ(factory->enum_interfaces(i, &name), 1u);
        names.emplace_back(name);
    }
    // All fourteen, in the factory's byte-wise order of names.
    const std::vector<std::string> expected = {"i_backviewer", "i_begineff",   "i_camera",     "i_effman", "i_fader",
                                               "i_gobjects",   "i_imgstore",   "i_lines",      "i_matlib", "i_render",
                                               "i_reninfo",    "i_scrshoteff", "i_simplefont", "i_texman"};
    EXPECT_EQ(names, expected);
}

TEST_F(module_test, one_object_per_interface)
{
    test::stub_objman manager;
    base::h_mes_objdesc desc("camera", &manager);
    base::i_object* camera = factory->create("i_camera", &desc);
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->identity(), "i_camera:camera");
    // The first camera must still be alive here, which is why its destroy() comes after this
    // check.
    EXPECT_EQ(factory->create("i_camera", &desc), nullptr) << "single instance";
    camera->destroy();
}

} // namespace
