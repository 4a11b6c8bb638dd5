// The test game. Its entry object ("i_app") runs the "main loop": it reports what it sees into its
// own log file, so the start-up tests can tell that the shell linked and ran it. The other classes
// end a run badly, each in its own way.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "api/shell/arcman.h"
#include "api/shell/text.h"
#include "core/errors.h"
#include "core/factory.h"
#include "core/objman.h"
#include "core/strlist.h"

namespace {

// The entry object: optional link to a part, so a program may leave the part out.
class app final : public base::i_object {
public:
    explicit app(base::h_mes_objdesc* desc) : base::i_object(desc->manager, "i_app", desc->object_name)
    {
        static constexpr base::s_msg_entry messages[] = {{"run", &base::on<&app::on_run>},
                                                         {"after_sync", &base::on<&app::on_after_sync>}};
        set_message_table(messages, 2);
        static const base::s_link links[] = {{"i_part", "wheel", base::link_to<&app::part_>, base::link_flags::hold}};
        set_link_table(links, 1);
    }

private:
    // The list of the objects that failed is written once every object has been linked.
    void on_after_sync(base::h_message*)
    {
        after_sync_ = true;
        std::string bad_objects;
        manager_->get_arcman()->out_path_str(&bad_objects, "bad_objects.log");
        const u8 listed = GetFileAttributesA(bad_objects.c_str()) != INVALID_FILE_ATTRIBUTES;
        log_message(0x10001, "after_sync: bad objects listed %b", &listed);
    }

    void on_run(base::h_message*)
    {
        const u8 synced = (flags() & base::object_flags::synced) != 0;
        const u8 linked = part_ != nullptr;
        const u8 after = after_sync_;
        const char* locale = manager_->get_locale();
        const char* args = manager_->get_command_args();
        log_message(0x10001, "run: synced %b, part %b, after_sync %b, locale %$, args %$", &synced, &linked, &after,
                    &locale, &args);
        log_message(0x1, "own file");

        // Leaves work for the shutdown: a queued file and a file in the engine's temporary folder.
        base::h_strlist queued;
        queued.add("out\\queued.txt");
        queued.add("");
        manager_->delete_at_exit(&queued);
        std::FILE* scratch = std::fopen((std::string(manager_->get_temp_folder()) + "scratch.tmp").c_str(), "wb");
        if (scratch)
            std::fclose(scratch);
    }

    base::i_object* part_ = nullptr;
    bool after_sync_ = false;
};

// A part that needs the entry object.
class part final : public base::i_object {
public:
    explicit part(base::h_mes_objdesc* desc) : base::i_object(desc->manager, "i_part", desc->object_name)
    {
        static const base::s_link links[] = {{"i_app", "app", base::link_to<&part::app_>, base::link_flags::required}};
        set_link_table(links, 1);
    }

private:
    base::i_object* app_ = nullptr;
};

// Ends "run" with an engine exception.
class thrower final : public base::i_object {
public:
    explicit thrower(base::h_mes_objdesc* desc) : base::i_object(desc->manager, "i_thrower", desc->object_name)
    {
        static constexpr base::s_msg_entry messages[] = {{"run", &base::on<&thrower::on_run>}};
        set_message_table(messages, 1);
    }

private:
    void on_run(base::h_message*) { throw errors::h_except("txt_err_render", "device lost for good"); }
};

// Ends "run" with a real access violation.
class faulter final : public base::i_object {
public:
    explicit faulter(base::h_mes_objdesc* desc) : base::i_object(desc->manager, "i_faulter", desc->object_name)
    {
        static constexpr base::s_msg_entry messages[] = {{"run", &base::on<&faulter::on_run>}};
        set_message_table(messages, 1);
    }

private:
    void on_run(base::h_message*)
    {
        // An address in the never-mapped first page, read from a volatile so that the compiler
        // cannot tell the store is invalid and drop it.
        volatile std::uintptr_t nowhere = 8;
        *reinterpret_cast<volatile int*>(nowhere) = 1;
    }
};

// An object that a program makes while it runs, and that draws.
class late final : public base::i_object {
public:
    explicit late(base::h_mes_objdesc* desc) : base::i_object(desc->manager, "i_late", desc->object_name)
    {
        static constexpr base::s_msg_entry messages[] = {{"render", &base::on<&late::on_render>}};
        set_message_table(messages, 1);
    }
    bool rendered = false;

private:
    void on_render(base::h_message*) { rendered = true; }
};

// An entry object that makes an object at run time, as a game's modules do, between the frames
// of a channel: the channel must be built again before it reaches the newcomer.
class spawner final : public base::i_object {
public:
    explicit spawner(base::h_mes_objdesc* desc) : base::i_object(desc->manager, "i_spawner", desc->object_name)
    {
        static constexpr base::s_msg_entry messages[] = {{"run", &base::on<&spawner::on_run>}};
        set_message_table(messages, 1);
    }

private:
    void on_run(base::h_message*)
    {
        manager_->set_channel("render", "render", nullptr);
        base::h_mes_addobject add("i_late", "late", nullptr, 0);
        manager_->get_object_by_index(0)->handle_message(&add);
        const u8 kept = manager_->has_channel("render");
        if (!kept)
            manager_->set_channel("render", "render", nullptr);
        base::h_message render("render");
        manager_->broadcast(&render, "render");
        const base::s_object_key key{"i_late", "late"};
        auto* made = static_cast<late*>(manager_->find_object(&key));
        const u8 reached = made && made->rendered;
        log_message(0x10001, "spawn: channel kept %b, late object reached %b", &kept, &reached);
    }
};

// Looks a text up in its constructor, before the program's archives are mounted, as objects that
// read their captions early do; "run" reports the text that lives only in an archive.
class text_reader final : public base::i_object {
public:
    explicit text_reader(base::h_mes_objdesc* desc) : base::i_object(desc->manager, "i_text_reader", desc->object_name)
    {
        static constexpr base::s_msg_entry messages[] = {{"run", &base::on<&text_reader::on_run>}};
        set_message_table(messages, 1);
        manager_->get_text()->get_text("txt_in_archive", nullptr);
    }

private:
    void on_run(base::h_message*)
    {
        const char* text = manager_->get_text()->get_text("txt_in_archive", nullptr);
        log_message(0x10001, "texts: %$", &text);
    }
};

// Needs an object that no program makes.
class needy final : public base::i_object {
public:
    explicit needy(base::h_mes_objdesc* desc) : base::i_object(desc->manager, "i_needy", desc->object_name)
    {
        static const base::s_link links[] = {
            {"i_render", "render", base::link_to<&needy::render_>, base::link_flags::required}};
        set_link_table(links, 1);
    }

private:
    base::i_object* render_ = nullptr;
};

const bool registered = base::register_class<app>("i_app") && base::register_class<part>("i_part") &&
                        base::register_class<thrower>("i_thrower") && base::register_class<faulter>("i_faulter") &&
                        base::register_class<needy>("i_needy") && base::register_class<late>("i_late") &&
                        base::register_class<spawner>("i_spawner") &&
                        base::register_class<text_reader>("i_text_reader");

} // namespace
