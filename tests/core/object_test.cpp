#include "core/object.h"

#include <gmock/gmock.h>

#include "core/errors.h"
#include "tests/support/stub_objman.h"

namespace {

// A class with three links (the second required) and a message table.
class linker final : public base::i_object {
public:
    linker(i_objman* manager, const char* name, bool single = true) : base::i_object(manager, "i_linker", name)
    {
        static constexpr base::s_link links[] = {
            {"i_a", "a", base::link_to<&linker::first>, base::link_flags::hold},
            {"i_b", "b", base::link_to<&linker::second>, base::link_flags::required},
            {"i_c", "c", base::link_to<&linker::third>, base::link_flags::hold},
        };
        static constexpr base::s_msg_entry messages[] = {
            {"ping", &base::on<&linker::on_ping>},
            {"sync", &base::on<&linker::on_ping>}, // replaced by the base's resolve_links
            {"ping", &base::on<&linker::on_pong>}, // a later row replaces an earlier one
            {nullptr, &base::on<&linker::on_null>},
        };
        set_link_table(links, 3);
        set_message_table(messages, 4);
        if (!single)
            set_flags(flags() & ~base::object_flags::single_instance);
    }

    base::i_object* first = reinterpret_cast<base::i_object*>(1); // the link table clears these
    base::i_object* second = reinterpret_cast<base::i_object*>(1);
    base::i_object* third = reinterpret_cast<base::i_object*>(1);
    std::vector<std::string> heard;

private:
    void on_ping(base::h_message*) { heard.push_back("ping"); }
    void on_pong(base::h_message*) { heard.push_back("pong"); }
    void on_null(base::h_message*) { heard.push_back("empty"); }
};

class plain final : public base::i_object {
public:
    plain(i_objman* manager, const char* iface, const char* name) : base::i_object(manager, iface, name) {}
};

TEST(Object, IdentityCutsEachPartTo31Characters)
{
    test::stub_objman manager;
    const std::string forty_i(40, 'i'), forty_n(40, 'n');
    plain obj(&manager, forty_i.c_str(), forty_n.c_str());
    EXPECT_EQ(std::string(obj.identity()), std::string(31, 'i') + ":" + std::string(31, 'n'));
    EXPECT_EQ(std::string(obj.name()), std::string(31, 'n'));
    EXPECT_EQ(obj.interface_name(), forty_i.c_str()); // the pointer itself, not a copy

    plain no_iface(&manager, nullptr, "x");
    EXPECT_STREQ(no_iface.identity(), ":x");
    plain no_name(&manager, "i_y", nullptr);
    EXPECT_STREQ(no_name.identity(), "i_y:");
    EXPECT_STREQ(no_name.name(), "");
    EXPECT_EQ(no_name.refcount(), 1u);
    EXPECT_EQ(no_name.flags(), base::object_flags::single_instance);
}

TEST(Object, MessageTableLaterRowsWinAndSyncIsTheBase)
{
    test::stub_objman manager;
    plain a(&manager, "i_a", "a"), b(&manager, "i_b", "b");
    manager.add(&a);
    manager.add(&b);
    linker obj(&manager, "l");
    EXPECT_EQ(obj.first, nullptr);

    base::h_message ping("ping"), unknown("unknown"), empty("");
    obj.handle_message(&ping);
    obj.handle_message(&unknown);
    obj.handle_message(&empty);
    EXPECT_THAT(obj.heard, testing::ElementsAre("pong", "empty"));
    EXPECT_EQ(obj.find_handler("sync"), &base::i_object::resolve_links);
}

TEST(Object, ResolveLinksStopsAtMissingRequiredRow)
{
    test::stub_objman manager;
    plain a(&manager, "i_a", "a");
    manager.add(&a);
    linker obj(&manager, "l");
    obj.third = &a; // untouched by a failed sync
    base::h_message sync("sync");
    try {
        obj.handle_message(&sync);
        FAIL() << "a missing required link must throw";
    } catch (const errors::h_except& e) {
        EXPECT_STREQ(e.key(), "txt_err_sync");
        EXPECT_EQ(e.detail(), "i_linker:l -> i_b:b");
    }
    EXPECT_EQ(obj.first, &a);
    EXPECT_EQ(a.refcount(), 2u); // held
    EXPECT_EQ(obj.second, nullptr);
    EXPECT_EQ(obj.third, &a);
    EXPECT_EQ(obj.flags() & base::object_flags::synced, 0u);
}

TEST(Object, SecondObjectOfAClassResolvesIntoItsOwnMembers)
{
    test::stub_objman manager;
    plain a(&manager, "i_a", "a"), b(&manager, "i_b", "b"), c(&manager, "i_c", "c");
    manager.add(&a);
    manager.add(&b);
    manager.add(&c);
    linker one(&manager, "one", false);
    linker two(&manager, "two", false);
    base::h_message sync("sync");
    two.handle_message(&sync);
    EXPECT_EQ(two.second, &b);
    EXPECT_EQ(one.second, nullptr);
    EXPECT_NE(two.flags() & base::object_flags::synced, 0u);
    EXPECT_EQ(one.flags() & base::object_flags::synced, 0u);
}

// A node that holds up to two other nodes by name and notes its own destruction.
class node final : public base::i_object {
public:
    node(i_objman* manager, const char* name, std::vector<std::string>* gone, const char* first = nullptr,
         const char* second = nullptr)
        : base::i_object(manager, "i_node", name), gone_(gone)
    {
        rows_[0] = {"i_node", first, base::link_to<&node::first>, base::link_flags::hold};
        rows_[1] = {"i_node", second, base::link_to<&node::second>, base::link_flags::hold};
        set_link_table(rows_, second ? 2 : (first ? 1 : 0));
    }
    ~node() override { gone_->push_back(name()); }
    void drop_reference() { --refcount_; }

    base::i_object* first = nullptr;
    base::i_object* second = nullptr;

private:
    std::vector<std::string>* gone_;
    base::s_link rows_[2]; // per object here, so each node can name its own targets
};

TEST(Object, AddRefReachesEverythingHeld)
{
    test::stub_objman manager;
    std::vector<std::string> gone;
    node c(&manager, "c", &gone), b(&manager, "b", &gone, "c"), a(&manager, "a", &gone, "b");
    for (node* n : {&a, &b, &c})
        manager.add(n);
    base::h_message sync("sync");
    b.handle_message(&sync); // c: 2
    a.handle_message(&sync); // b: 2, and through b, c: 3
    ASSERT_EQ(c.refcount(), 3u);
    EXPECT_EQ(a.add_ref(), 2u);
    EXPECT_EQ(b.refcount(), 3u);
    EXPECT_EQ(c.refcount(), 4u);
}

TEST(Object, DestroyFreesWhatOnlyItHoldsAndReleasesTheRest)
{
    test::stub_objman manager;
    std::vector<std::string> gone;
    node* b = new node(&manager, "b", &gone);
    node* c = new node(&manager, "c", &gone);
    node* a = new node(&manager, "a", &gone, "b", "c");
    for (node* n : {a, b, c})
        manager.add(n);
    base::h_message sync("sync");
    a->handle_message(&sync);
    c->drop_reference(); // only a holds c now
    ASSERT_EQ(b->refcount(), 2u);
    ASSERT_EQ(c->refcount(), 1u);

    EXPECT_EQ(a->destroy(), 0u);
    EXPECT_EQ(b->refcount(), 1u);
    EXPECT_THAT(gone, testing::ElementsAre("c", "a"));
    EXPECT_THAT(manager.unregistered, testing::ElementsAre("i_node:c", "i_node:a"));
    EXPECT_TRUE(manager.holds(b));
    b->destroy();
}

} // namespace
