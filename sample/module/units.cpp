/*
 * Poses the units, equips the tank with its crew, and answers ray queries against the target
 * board. A pose is a position with three axes, and ray_test relies on those axes being
 * perpendicular and of unit length to measure a ray in the board's frame. The divisions object
 * does its wiring on the first "after_sync" message, when it fills the records that it keeps as
 * members.
 */
#include "sample/module/units.h"

#include <cmath>
#include <iterator>
#include <utility>

namespace sample {

sample_unit::sample_unit(base::h_mes_objdesc* desc) : test_unit(desc->manager, desc->object_name)
{
    // The tank, its crew and the board are all objects of the class "i_unit", so the class must
    // allow more than one instance.
    set_flags(flags() & ~base::object_flags::single_instance);
}

namespace {

void set_pose(test::test_unit* u, const float* at, float heading, float speed)
{
    const float c = std::cos(heading), s = std::sin(heading);
    // A heading of pi/2 gives forward (1, 0, 0) and right (0, 0, -1). The up axis, axes[1], is not
    // written, as the heading leaves it unchanged.
    const float right[3] = {c, 0, -s}, forward[3] = {s, 0, c};
    for (int k = 0; k < 3; ++k) {
        u->position[k] = at[k];
        u->axes[0][k] = right[k];
        u->axes[2][k] = forward[k];
        u->velocity[k] = forward[k] * speed;
    }
}

} // namespace

void sample_unit::place(const float* at, float heading, float speed)
{
    set_pose(this, at, heading, speed);
    // The crew rides at the tank's own position and speed; empty seats are null.
    for (test::test_unit* member : crew_members)
        if (member)
            set_pose(member, at, heading, speed);
}

bool sample_unit::get_aimed_target(float*, u8* flag, unit** aimed)
{
    // Both outputs are optional, and they are cleared although the answer is false, so no old
    // value is left in them.
    if (flag)
        *flag = 0;
    if (aimed)
        *aimed = nullptr;
    return false;
}

sample_divisions::sample_divisions(base::h_mes_objdesc* desc)
    : i_divisions(desc->manager, "i_divisions", desc->object_name)
{
    using base::link_flags::required;
    static constexpr base::s_link links[] = {
        {"i_unit", "tank", base::link_to<&sample_divisions::tank_>, required},
        {"i_unit", "driver", base::link_to<&sample_divisions::driver_>, required},
        {"i_unit", "gunner", base::link_to<&sample_divisions::gunner_>, required},
        {"i_unit", "commander", base::link_to<&sample_divisions::commander_>, required},
        {"i_unit", "loader", base::link_to<&sample_divisions::loader_>, required},
        {"i_unit", "radioman", base::link_to<&sample_divisions::radioman_>, required},
    };
    set_link_table(links, std::size(links));
    static constexpr base::s_msg_entry messages[] = {{"after_sync", &base::on<&sample_divisions::on_after_sync>}};
    set_message_table(messages, std::size(messages));
}

void sample_divisions::on_after_sync(base::h_message*)
{
    // Existing crew records mark the work as done, so a repeated message changes nothing.
    if (!tank_->crew_records.empty())
        return;
    test::equip_test_tank(tank_, driver_, gunner_, commander_, loader_, radioman_);
    for (test::test_unit* member : {driver_, gunner_, commander_, loader_, radioman_})
        member->linked = tank_;
    // Every member's hatch movement inwards is over: the crew sits inside. The hull is the
    // scene's mesh, not one that the cockpit ties its nodes to.
    for (unit_crew_record& record : tank_->crew_records)
        record.out_progress = 1.0f;
    tank_->type.own_mesh = -1;
    entry_.vehicle = tank_;
    entry_.cockpit_type = test::tank_cockpit_type;
    // The list and the group point into this object's own members, so they hold only while it
    // lives.
    list_ = {0, &entry_, 1};
    group_units_[0] = tank_;
    group_ = {0, group_units_, 1};
}

sample_coldet::sample_coldet(base::h_mes_objdesc* desc) : i_coldet(desc->manager, "i_coldet", desc->object_name)
{
    static constexpr base::s_link links[] = {
        {"i_unit", "board", base::link_to<&sample_coldet::board_>, base::link_flags::required}};
    set_link_table(links, std::size(links));
}

// The segment in the box's frame, clipped slab by slab; the hit is where it enters.
bool sample_coldet::ray_test(const coldet_segment* segment, coldet_hit* hit, unit* ignore, u32, u32, u32, u32)
{
    if (!board_ || board_ == ignore || !is_alive(board_))
        return false;
    float from[3], along[3];
    for (int axis = 0; axis < 3; ++axis) {
        from[axis] = along[axis] = 0;
        for (int k = 0; k < 3; ++k) {
            // Dot products with the board's axes turn the world segment into box coordinates.
            from[axis] += (segment->start[k] - board_->position[k]) * board_->axes[axis][k];
            along[axis] += (segment->end[k] - segment->start[k]) * board_->axes[axis][k];
        }
    }
    // The range 0 to 1 is the segment itself, so a box beyond its end is missed, and a start
    // inside the box hits at the start.
    float enter = 0, leave = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const float half = board_->bounds.extents[axis];
        // A segment parallel to the slab would divide by nearly zero. It misses when it lies
        // outside; otherwise this slab sets no limit.
        if (std::fabs(along[axis]) < 1e-9f) {
            if (std::fabs(from[axis]) > half)
                return false;
            continue;
        }
        // With half 1, from -5 and along 10 the slab spans 0.4 to 0.6. Running the other way, the
        // two come out reversed, hence the swap.
        float t0 = (-half - from[axis]) / along[axis], t1 = (half - from[axis]) / along[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::fmax(enter, t0);
        leave = std::fmin(leave, t1);
        if (enter > leave)
            return false;
    }
    // The fraction is the same in both frames, so it applies directly to the world segment.
    for (int k = 0; k < 4; ++k)
        hit->point[k] = segment->start[k] + (segment->end[k] - segment->start[k]) * enter;
    object_.board = board_;
    hit->object = &object_;
    hit->kind = coldet_hit_kinds::unit_part;
    return true;
}

} // namespace sample
