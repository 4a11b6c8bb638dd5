#include "tests/cockpit/object_fixture.h"

#include "core/dirs.h"

namespace test {

namespace {

void add_to(render_objman* manager, base::i_object* obj)
{
    manager->add_object(obj);
}

} // namespace

// Indexes count from 1: index 1 gives the first entry, while 0 and anything past the table give
// null. A zeroed unit id in a saved state therefore finds no unit.
base::i_object* cockpit_objman::get_object_by_index(u32 index)
{
    return index >= 1 && index <= indexed_.size() ? indexed_[index - 1] : nullptr;
}

// The object goes into the table first, so the new size is already its index: the first one gets
// 1, which get_object_by_index turns back into entry 0.
void cockpit_objman::add_indexed(base::i_object* obj)
{
    indexed_.push_back(obj);
    obj->set_creation_index(static_cast<u32>(indexed_.size()));
    add_object(obj);
}

// The rig's folder ends with a backslash, which the manager's root leaves out.
cockpit_rig::cockpit_rig() : objman(f.rig->dir.path().substr(0, f.rig->dir.path().size() - 1))
{
    render_rig& r = *f.rig;
    // The folders have to exist before the tank's files are written into them, and the files
    // before the mesh manager and the cockpit read them.
    base::create_dirs((r.dir.path() + "loc_eng\\tabs\\").c_str());
    base::create_dirs((r.dir.path() + "shared\\tabs\\").c_str());
    write_tank_cockpit(r.dir.path() + "loc_eng\\", r.dir.path() + "shared\\");
    write_tank_meshes(r.dir.path() + "shared\\");

    base::h_mes_objdesc meshes("gobjects", &r.manager, r.creation.reader());
    gobjects = new render::mesh_manager(&meshes);
    base::h_mes_objdesc cam("camera", &r.manager, r.creation.reader());
    camera = new render::camera(&cam);
    base::h_mes_objdesc fade("fader", &r.manager, r.creation.reader());
    fader = new overlays::fader(&fade);
    // All three are added before the rig is synced, and "generate" follows in a second loop, so
    // none of them is generated while another is still unknown to the rig.
    for (base::i_object* obj : std::initializer_list<base::i_object*>{gobjects, camera, fader})
        r.add(obj);
    r.sync();
    for (base::i_object* obj : std::initializer_list<base::i_object*>{gobjects, camera, fader})
        send(obj, "generate");

    // The hull needs a generated mesh manager, and must exist before the cockpit's "generate",
    // which looks up the hull's nodes.
    tank.vehicle.type.own_mesh = static_cast<i32>(gobjects->create_instance("tank_hull", false, nullptr, false));
    // The order gives the vehicle numbers that the tests use: 0 is the tank, 1 the truck with its
    // empty cockpit type.
    divisions.player_units = {{{0, 0}, &tank.vehicle, tank_cockpit_type}, {{0, 0}, &other, ""}};
    divisions.group = {&tank.vehicle};
    add_tank_sights(&sightman.records);

    for (base::i_object* obj : std::initializer_list<base::i_object*>{
             r.render, gobjects,  camera,     fader,     r.env,      &scene,   &divisions, &sightman,   &meshbase,
             &addins,  &audioman, &defrender, &lights,   &defglobal, &redef,   &animch,    &weatherman, &coldet,
             &sides,   &cursor,   &scenespr,  &landbase, &formation, &target,  &gamespec,  &subs,       &statistic,
             &select,  &mapeff,   &landmarks, &deflocal, &helper,    &sighteff})
        add_to(&objman, obj);
    // The order fixes the creation indexes: the tank gets 1, the driver 2, the gunner 3, and so on
    // to the truck with 7.
    for (base::i_object* obj : std::initializer_list<base::i_object*>{
             &tank.vehicle, &tank.driver, &tank.gunner, &tank.commander, &tank.loader, &tank.radioman, &other})
        objman.add_indexed(obj);
    // release() drops the deleter, so from here on the destructor owns the call of destroy().
    cockpit = make_cockpit().release();
}

cockpit_rig::~cockpit_rig()
{
    if (cockpit)
        cockpit->destroy();
}

// The deleter calls destroy() instead of delete. The result must not outlive the rig, whose
// manager the cockpit refers to. It is registered before "sync", and "generate" is left to the
// caller.
std::unique_ptr<cockpit::cocpits, void (*)(cockpit::cocpits*)> cockpit_rig::make_cockpit()
{
    base::h_mes_objdesc desc("cocpits", &objman);
    auto* c = new cockpit::cocpits(&desc);
    objman.add_object(c);
    send(c, "sync");
    return {c, [](cockpit::cocpits* p) { p->destroy(); }};
}

void cockpit_rig::link_crew()
{
    for (test::test_unit* member : {&tank.driver, &tank.gunner, &tank.commander, &tank.loader, &tank.radioman})
        member->linked = &tank.vehicle;
}

// A movement inwards that has reached 1.0 counts as inside; moving_out keeps its value.
void cockpit_rig::seat_crew()
{
    for (unit_crew_record& record : tank.vehicle.crew_records)
        record.out_progress = 1.0f;
}

void cockpit_rig::send(base::i_object* obj, const char* message)
{
    base::h_message msg(message);
    obj->handle_message(&msg);
}

std::vector<char> cockpit_rig::save(base::i_object* obj)
{
    std::vector<char> out;
    base::h_mes_save msg(&out);
    obj->handle_message(&msg);
    return out;
}

// Returns the number of errors counted while reading, so 0 stands for a state that loaded whole.
u32 cockpit_rig::load(base::i_object* obj, const std::vector<char>& state)
{
    base::h_state_buf in{state};
    base::h_mes_load msg(&in);
    obj->handle_message(&msg);
    return in.errors;
}

// Needs a "generate" first, since at() throws while there are no vehicles. A mesh index without an
// instance holds -1, which the cast turns into 0xFFFFFFFF.
u32 cockpit_rig::instance(u32 mesh) const
{
    return static_cast<u32>(cockpit->vehicles_.at(0).mesh_instances[mesh]);
}

u32 cockpit_rig::node(u32 inst, const char* name) const
{
    return gobjects->find_node(inst, name);
}

} // namespace test
