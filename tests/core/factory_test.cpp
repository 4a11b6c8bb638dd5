#include "core/factory.h"

#include <gmock/gmock.h>

#include "tests/support/stub_objman.h"

namespace {

int created = 0;

class widget final : public base::i_object {
public:
    explicit widget(base::h_mes_objdesc* desc) : base::i_object(desc->manager, "i_widget", desc->object_name)
    {
        ++created;
        if (desc->extra == 1)
            set_flags(flags() & ~base::object_flags::single_instance);
    }
};

base::i_object* failing_creator(base::h_mes_objdesc*)
{
    return nullptr;
}

std::vector<std::string> names(base::h_factory& f)
{
    std::vector<std::string> out;
    const char* name = nullptr;
    for (u32 i = 0; f.enum_interfaces(i, &name); ++i)
        out.push_back(name);
    return out;
}

TEST(Factory, EnumeratesInByteOrder)
{
    base::h_factory f;
    EXPECT_EQ(f.enum_interfaces(0, nullptr), 0u);
    const char* out = nullptr;
    EXPECT_EQ(f.enum_interfaces(0, &out), 0u);
    EXPECT_TRUE(f.add_creator("i_b", &base::make_object<widget>));
    EXPECT_TRUE(f.add_creator("i_a", &failing_creator));
    EXPECT_TRUE(f.add_creator("i_\xE0", &failing_creator));
    EXPECT_EQ(f.enum_interfaces(0, nullptr), 3u);
    EXPECT_THAT(names(f), testing::ElementsAre("i_a", "i_b", "i_\xE0"));
}

TEST(Factory, SingleInstanceDropsTheCreatorUnlessTheObjectClearsIt)
{
    test::stub_objman manager;
    base::h_factory f;
    f.add_creator("i_widget", &base::make_object<widget>);
    created = 0;

    base::h_mes_objdesc many("w1", &manager, nullptr, 1);
    base::i_object* w1 = f.create("i_widget", &many);
    base::i_object* w2 = f.create("i_widget", &many);
    ASSERT_NE(w1, nullptr);
    ASSERT_NE(w2, nullptr);

    base::h_mes_objdesc single("w3", &manager);
    base::i_object* w3 = f.create("i_widget", &single);
    ASSERT_NE(w3, nullptr);
    EXPECT_EQ(f.create("i_widget", &single), nullptr);
    EXPECT_EQ(created, 3);
    EXPECT_EQ(f.create(nullptr, &single), nullptr);     // no creator registered under ""
    f.add_creator(nullptr, &base::make_object<widget>); // registers under ""
    const char* first = nullptr;
    ASSERT_EQ(f.enum_interfaces(0, &first), 1u);
    EXPECT_STREQ(first, "");
    base::i_object* unnamed = f.create(nullptr, &single);
    ASSERT_NE(unnamed, nullptr);
    delete unnamed;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w1) % 16, 0u);
    for (base::i_object* w : {w1, w2, w3})
        delete w;
}

TEST(Factory, FailedCreatorStaysAndReplacementWins)
{
    test::stub_objman manager;
    base::h_factory f;
    f.add_creator("i_widget", &failing_creator);
    base::h_mes_objdesc desc("w", &manager);
    EXPECT_EQ(f.create("i_widget", &desc), nullptr);
    EXPECT_EQ(f.enum_interfaces(0, nullptr), 1u);
    EXPECT_TRUE(f.add_creator("i_widget", &base::make_object<widget>));
    base::i_object* w = f.create("i_widget", &desc);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->identity(), "i_widget:w");
    delete w;
}

TEST(Factory, GetFactory2HandsOutOneFactory)
{
    EXPECT_EQ(GetFactory2(), GetFactory2());
}

} // namespace
