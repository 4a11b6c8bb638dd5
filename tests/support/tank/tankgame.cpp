// The game around the test tank as a module, for the cockpit under the real object manager: every
// outside object that the cockpit links, the tank and its crew, and an entry object that plays a
// short scene and writes what the cockpit answered into the engine log.
#include <cstring>
#include <new>

#include "api/cockpit/cocpits.h"
#include "api/outside/messages.h"
#include "core/factory.h"
#include "core/objman.h"
#include "tests/support/tank/intereff.h"
#include "tests/support/tank/scene_objects.h"
#include "tests/support/tank/standins.h"
#include "tests/support/tank/tank.h"

namespace {

using namespace test;

// The tank and a truck without a cockpit, the player's vehicles; the crew sits in and is linked.
class tank_divisions final : public group_divisions {
public:
    explicit tank_divisions(i_objman* manager) : group_divisions(manager), tank_(manager), truck_(manager, "truck")
    {
        // linked and the lists filled below hold addresses of members of this object, so they are
        // valid only while it lives and stays at the same address.
        for (test_unit* member : {&tank_.driver, &tank_.gunner, &tank_.commander, &tank_.loader, &tank_.radioman})
            member->linked = &tank_.vehicle;
        for (unit_crew_record& record : tank_.vehicle.crew_records)
            record.out_progress = 1.0f;
        tank_.vehicle.type.own_mesh = -1; // the hull is not in this scene
        // The tank is entered first, with the type name its cockpit description is kept under; the
        // truck follows with an empty type.
        player_units = {{{0, 0}, &tank_.vehicle, tank_cockpit_type}, {{0, 0}, &truck_, ""}};
        group = {&tank_.vehicle};
    }

private:
    test_tank tank_;
    test_unit truck_;
};

class tank_animch final : public test_animch {
public:
    // Channels are numbered from 1 in list order, so turret_ch is 1 and hatch_ch is 2; swapping
    // the names would swap the numbers.
    explicit tank_animch(i_objman* manager) : test_animch(manager, {"turret_ch", "hatch_ch"}) {}
};

class tank_sightman final : public fading_sightman {
public:
    explicit tank_sightman(i_objman* manager) : fading_sightman(manager) { add_tank_sights(&records); }
};

// "run": generates, enters the tank at every place, looks through the gunner's sight and saves.
class tank_app final : public base::i_object {
public:
    explicit tank_app(base::h_mes_objdesc* desc) : i_object(desc->manager, "i_tankgame", desc->object_name)
    {
        // The table is static so that it outlives the constructor, and the count passed after it
        // must match its number of entries.
        static constexpr base::s_msg_entry messages[] = {{"run", &base::on<&tank_app::on_run>}};
        set_message_table(messages, 1);
        // on_run uses cockpit_ without a null check, so it relies on this required link having
        // been filled before "run" arrives.
        static const base::s_link links[] = {
            {"i_cocpits", "cocpits", base::link_to<&tank_app::cockpit_>, base::link_flags::required}};
        set_link_table(links, 1);
    }

private:
    void on_run(base::h_message*)
    {
        // The broadcast goes out before the first question to the cockpit, so the answers below
        // describe the state after generation.
        base::h_message generate("generate");
        manager_->broadcast(&generate, nullptr);
        const u32 vehicles = cockpit_->get_vehicle_count();
        cockpit_->set_current_vehicle(0);
        u32 places = 0;
        // Bit p is set only if the cockpit reports place p after the switch and also gives a
        // non-empty speaker name. If all five places pass, the mask is 1+2+4+8+16 = 31; if only
        // place 2 fails, it is 27.
        for (i32 p = 0; p < 5; ++p) {
            cockpit_->set_crew_place(p);
            if (cockpit_->get_crew_place() == p && cockpit_->get_speaker(-1)[0])
                places |= 1u << p;
        }
        // The loop ends having asked for place 4, so place 1 is selected again before the optics
        // go on and the sight id is read.
        cockpit_->set_crew_place(1);
        cockpit_->set_optics_on(1);
        const i32 sight = cockpit_->get_view_sight_id();
        std::vector<char> state;
        base::h_mes_save save(&state);
        // The save message goes straight to the cockpit instead of being broadcast, so the byte
        // count below covers only what this one call put into state.
        cockpit_->handle_message(&save);
        const u32 bytes = static_cast<u32>(state.size());
        // Arguments are passed by address, so each needs a named variable of the type its format
        // expects; hence the size was first narrowed to u32.
        log_message(log_flags::common | log_flags::info, "cockpit vehicles %u, places %H%u%D, sight %i, stream %u",
                    &vehicles, &places, &sight, &bytes);
    }

    i_cocpits* cockpit_ = nullptr;
};

template <class T> base::i_object* make_standin(base::h_mes_objdesc* desc)
{
    // A failed allocation yields null instead of an exception. Only the manager is taken from the
    // descriptor, so T needs a constructor from that alone.
    return new (std::nothrow) T(desc->manager);
}

template <class T> bool register_standin(const char* iface)
{
    return GetFactory2()->add_creator(iface, &make_standin<T>);
}

// Initialising this array performs the registrations, in the order written, during the module's
// static initialisation. tank_app goes through register_class because its constructor takes the
// whole descriptor, which make_standin does not pass on.
const bool registered[] = {
    register_standin<test_scene>("i_scenecplx"),     register_standin<tank_divisions>("i_divisions"),
    register_standin<tank_sightman>("i_sightman"),   register_standin<tank_meshbase>("i_meshbase"),
    register_standin<test_addins>("i_addins"),       register_standin<test_audioman>("i_audioman"),
    register_standin<test_defrender>("i_defrender"), register_standin<test_lights>("i_lights"),
    register_standin<test_defglobal>("i_defglobal"), register_standin<tank_redef>("i_redef"),
    register_standin<tank_animch>("i_animch"),       register_standin<clear_weather>("i_weatherman"),
    register_standin<tank_coldet>("i_coldet"),       register_standin<tank_sides>("i_sides"),
    register_standin<tank_cursor>("i_cursor"),       register_standin<test_scenespr>("i_scenespr"),
    register_standin<tank_landbase>("i_landbase"),   register_standin<tank_formation>("i_formation"),
    register_standin<tank_target>("i_target"),       register_standin<tank_gamespec>("i_gamespec"),
    register_standin<tank_statistic>("i_statistic"), register_standin<test_select>("i_select"),
    register_standin<test_mapeff>("i_mapeff"),       register_standin<test_landmarks>("i_landmarks"),
    register_standin<tank_deflocal>("i_deflocal"),   register_standin<test_helper>("i_helper"),
    register_standin<test_sighteff>("i_sighteff"),   register_standin<test_intereff>("i_intereff"),
    base::register_class<tank_app>("i_tankgame"),
};

} // namespace
