// The object table and the channels, driven through a manager whose unregistration is the real
// one: the table forgets the object and every channel is dropped.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "shell/manager/channels.h"
#include "shell/manager/object_table.h"
#include "tests/support/stub_objman.h"

namespace {

using ::testing::ElementsAre;

std::vector<std::string> destroyed;
std::vector<std::string> heard;

class table_manager : public test::stub_objman {
public:
    shell::object_table table;
    shell::channel_map channels{table};

    base::i_object* find_object(const base::s_object_key* key) override { return table.find(key); }
    void unregister_object(base::i_object* obj) override
    {
        if (table.remove(obj))
            channels.clear();
    }
};

// A plain object; "render" objects answer the render message.
class thing : public base::i_object {
public:
    thing(i_objman* manager, const char* iface, const char* name, bool renders) : base::i_object(manager, iface, name)
    {
        static constexpr base::s_msg_entry messages[] = {{"render", &base::on<&thing::on_render>}};
        if (renders)
            set_message_table(messages, 1);
    }
    ~thing() override { destroyed.push_back(identity()); }

private:
    void on_render(base::h_message* msg) { heard.push_back(std::string(identity()) + " " + msg->name); }
};

// Holds "i_thing:held" with a reference.
class holder : public thing {
public:
    holder(i_objman* manager, const char* name) : thing(manager, "i_holder", name, false)
    {
        static const base::s_link links[] = {
            {"i_thing", "held", base::link_to<&holder::held_>, base::link_flags::hold}};
        set_link_table(links, 1);
    }
    thing* held_ = nullptr;
};

struct ObjectTable : ::testing::Test {
    void SetUp() override
    {
        destroyed.clear();
        heard.clear();
        manager.table.append_created(&manager);
    }
    thing* add(const char* name, bool renders = false, u32 refs = 1)
    {
        auto* obj = new thing(&manager, "i_thing", name, renders);
        for (u32 i = 1; i < refs; ++i)
            obj->add_ref();
        manager.table.append_created(obj);
        manager.table.add(obj);
        return obj;
    }
    base::i_object* find(const char* iface, const char* name)
    {
        const base::s_object_key key{iface, name};
        return manager.table.find(&key);
    }
    table_manager manager;
};

template <int N> base::i_object* make_numbered(base::h_mes_objdesc* desc)
{
    static const char* const ifaces[] = {"i_first", "i_second"};
    return new thing(desc->manager, ifaces[N], desc->object_name, false);
}

TEST_F(ObjectTable, CreationAsksFactoriesInOrderAndReturnsAnExistingIdentity)
{
    base::h_factory first, second;
    first.add_creator("i_x", &make_numbered<0>);
    second.add_creator("i_x", &make_numbered<1>);
    second.add_creator("i_y", &make_numbered<1>);
    const std::vector<base::h_factory*> factories{&first, &second};

    base::h_mes_addobject x("i_x", "a");
    base::i_object* made = manager.table.create(factories, &x, &manager);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->interface_name(), "i_first"); // the module loaded first wins
    EXPECT_EQ(made->creation_index(), 1u);
    EXPECT_EQ(made->manager(), &manager);
    manager.table.add(made); // under its own identity, not the requested one
    EXPECT_EQ(find("i_first", "a"), made);
    EXPECT_EQ(find("i_x", "a"), nullptr);

    base::h_mes_addobject again("i_first", "a");
    EXPECT_EQ(manager.table.create(factories, &again, &manager), made);
    EXPECT_EQ(manager.table.created_count(), 2u);

    base::h_mes_addobject unknown("i_none", "z");
    EXPECT_EQ(manager.table.create(factories, &unknown, &manager), nullptr);
    EXPECT_EQ(manager.table.by_index(0), &manager);
    manager.table.destroy_all();
}

TEST_F(ObjectTable, ReleaseCountsDownAndTheLastOneDestroys)
{
    thing* obj = add("a", false, 3);
    const u32 index = obj->creation_index();
    manager.table.release(obj);
    EXPECT_EQ(obj->refcount(), 2u);
    manager.table.release(obj);
    manager.table.release(obj);
    EXPECT_THAT(destroyed, ElementsAre("i_thing:a"));
    EXPECT_EQ(find("i_thing", "a"), nullptr);
    EXPECT_EQ(manager.table.by_index(index), nullptr); // no dangling pointer for saved games
    EXPECT_EQ(manager.table.by_index(99), nullptr);

    thing stray(&manager, "i_thing", "stray", false); // never registered: nothing happens
    manager.table.release(&stray);
    EXPECT_EQ(stray.refcount(), 1u);
}

TEST_F(ObjectTable, DestroyAllTakesTheLowestCountFirstAndTheFirstOnTies)
{
    add("a", false, 2);
    add("b");
    add("c");
    manager.table.destroy_all();
    EXPECT_THAT(destroyed, ElementsAre("i_thing:b", "i_thing:c", "i_thing:a"));
    EXPECT_EQ(manager.table.size(), 0u);
}

TEST_F(ObjectTable, ReleaseAllExceptSurvivesKeysOfObjectsThatAnEarlierReleaseDestroyed)
{
    auto* h = new holder(&manager, "h");
    manager.table.append_created(h);
    manager.table.add(h);
    add("held");
    add("kept");
    base::h_message sync("sync");
    manager.channels.broadcast(&sync, nullptr); // h now holds "held" (count 2)
    ASSERT_EQ(h->held_->refcount(), 2u);
    manager.table.release(find("i_thing", "held")); // the table's own reference: h keeps the last

    const std::vector<base::s_object_key> keep{{"i_thing", "kept"}};
    manager.table.release_all_except(&keep);
    EXPECT_THAT(destroyed, ElementsAre("i_thing:held", "i_holder:h"));
    ASSERT_EQ(manager.table.size(), 1u);
    EXPECT_NE(find("i_thing", "kept"), nullptr);
    manager.table.destroy_all();
}

TEST_F(ObjectTable, ChannelsAreSnapshotsOfTheHandlersAndVanishOnAnyUnregistration)
{
    add("a", true);
    thing* b = add("b");
    add("c", true);
    EXPECT_FALSE(manager.channels.has("render"));
    EXPECT_TRUE(manager.channels.get("render")->empty());
    EXPECT_FALSE(manager.channels.has("render")); // asking created nothing

    manager.channels.set("render", "render", nullptr);
    ASSERT_EQ(manager.channels.get("render")->size(), 2u);
    EXPECT_STREQ((*manager.channels.get("render"))[0].object->name(), "a");
    EXPECT_STREQ((*manager.channels.get("render"))[1].object->name(), "c");

    base::h_message renres("renres"); // the channel, not the name, decides
    manager.channels.broadcast(&renres, "render");
    EXPECT_THAT(heard, ElementsAre("i_thing:a renres", "i_thing:c renres"));

    const std::vector<std::string> specs{" i_thing : c , extra", "i_thing:b", "i_thing:none", "no colon"};
    manager.channels.set("render", "render", &specs); // replaces the list
    ASSERT_EQ(manager.channels.get("render")->size(), 1u);
    EXPECT_STREQ((*manager.channels.get("render"))[0].object->name(), "c");

    const std::string long_a = std::string(61, 'x') + "a";
    const std::string long_b = std::string(61, 'x') + "b";
    const std::vector<base::s_object_key> keys{{"i_thing", "a"}};
    manager.channels.set_by_keys(long_a.c_str(), "render", &keys);
    EXPECT_TRUE(manager.channels.has(long_b.c_str())); // the first 61 characters name a channel
    manager.channels.set_by_keys("null keys", "render", nullptr);
    EXPECT_TRUE(manager.channels.has("null keys"));
    EXPECT_TRUE(manager.channels.get("null keys")->empty());
    manager.channels.set("ignored", nullptr, nullptr);
    EXPECT_FALSE(manager.channels.has("ignored"));

    heard.clear();
    base::h_message render("render");
    manager.channels.broadcast(&render, nullptr);
    EXPECT_THAT(heard, ElementsAre("i_thing:a render", "i_thing:c render"));

    manager.table.release(b);
    EXPECT_FALSE(manager.channels.has("render"));
    EXPECT_FALSE(manager.channels.has(long_a.c_str()));
    manager.table.destroy_all();
}

} // namespace
