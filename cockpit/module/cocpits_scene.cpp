// Animations, the per-tick view update, the render passes, the markers and the bind steps of the
// instruments: the object's links handed to the rules of cockpit/animation, cockpit/views and
// cockpit/instruments.
#include "api/cockpit/subs.h"
#include "api/outside/unit.h"
#include "api/render/render.h"
#include "cockpit/animation/player.h"
#include "cockpit/instruments/panel.h"
#include "cockpit/module/cocpits.h"
#include "cockpit/vehicle/setup.h"
#include "cockpit/vehicle/places.h"
#include "cockpit/views/markers.h"
#include "cockpit/views/passes.h"

namespace cockpit {

namespace {

constexpr float no_point[4] = {};
constexpr u32 acceptance_colour = 0xffffffffu;
constexpr u32 designation_channel = 2;

// Built anew for each call and filled by position, like panel_links below.
anim_services animation_links(const cocpits& o)
{
    return {o.gobjects_, o.audioman_};
}

panel_services panel_links(const cocpits& o)
{
    return {o.gobjects_, o.lights_, o.defglobal_, o.camera_, o.addins_};
}

scene_services scene_links(const cocpits& o)
{
    scene_services s;
    s.camera = o.camera_;
    s.gobjects = o.gobjects_;
    s.divisions = o.divisions_;
    s.scenecplx = o.scenecplx_;
    s.defrender = o.defrender_;
    s.lights = o.lights_;
    s.defglobal = o.defglobal_;
    s.addins = o.addins_;
    s.sightman = o.sightman_;
    s.sighteff = o.sighteff_;
    s.mapeff = o.mapeff_;
    s.landmarks = o.landmarks_;
    s.select = o.select_;
    s.scenespr = o.scenespr_;
    s.weatherman = o.weatherman_;
    return s;
}

screen_size back_buffer_size(i_render* render)
{
    // A missing renderer or description gives a default screen_size, so callers need no test of
    // their own.
    const D3DSURFACE_DESC* d = render ? render->get_back_buffer_desc() : nullptr;
    return d ? screen_size{static_cast<float>(d->Width), static_cast<float>(d->Height)} : screen_size{};
}

} // namespace

// Vehicle -1 stands for the current one. If none is current the index stays -1 and is refused, as
// is one past the end. A null point is replaced by the origin before the rules see it.
bool cocpits::play_anim(const char* name, i32 vehicle, u8 stop, const float* point)
{
    const i32 index = vehicle == -1 ? m_.current_vehicle : vehicle;
    if (index < 0 || static_cast<u32>(index) >= vehicles_.size())
        return false;
    cocpit_vehicle& v = vehicles_[static_cast<u32>(index)];
    const cocpit_desc_body* desc = desc_of(v);
    if (!desc)
        return false;
    return play_animation(&v, *desc, name, stop != 0, point ? point : no_point, animation_links(*this));
}

void cocpits::setup_animations(cocpit_vehicle* v)
{
    if (const cocpit_desc_body* desc = desc_of(*v))
        cockpit::setup_animations(v, *desc, gobjects_);
}

void cocpits::tick_animations(cocpit_vehicle* v, float dt, bool current)
{
    if (const cocpit_desc_body* desc = desc_of(*v))
        cockpit::tick_animations(v, *desc, dt, current, animation_links(*this));
}

void cocpits::apply_node_links(cocpit_vehicle* v)
{
    cockpit::apply_node_links(*v, gobjects_);
}

// Reads a state block of its own because bind_vehicle calls it outside the control tick, where no
// block is at hand.
void cocpits::set_lamps_from_state(cocpit_vehicle* v)
{
    const cocpit_desc_body* desc = desc_of(*v);
    if (!desc || !v->unit)
        return;
    unit_state_block block{};
    v->unit->get_state_block(&block);
    update_lamps(v, *desc, block, panel_links(*this));
}

void cocpits::push_range_and_aim(cocpit_vehicle* v)
{
    if (const cocpit_desc_body* desc = desc_of(*v))
        cockpit::push_range_and_aim(v, *desc);
}

void cocpits::update_view()
{
    cockpit::update_view(&m_, current(), scene_links(*this));
}

// The gunner says that he has the designated target, in his own voice or the current crew
// member's.
void cocpits::update_markers(float dt)
{
    // Asks for the current vehicle itself, not relying on the caller's, and does nothing without
    // one.
    const current_refs c = current();
    if (!c)
        return;
    cocpit_vehicle& v = *c.vehicle;
    const screen_size screen = back_buffer_size(render_);
    // Fitted to the back buffer on each call, before the markers are updated, so a changed screen
    // size is picked up.
    fit_marker_matrix(scenespr_, static_cast<u32>(screen.width), static_cast<u32>(screen.height), &m_);
    // True marks the moment for the spoken line. It is then dropped without a second try here if
    // the gunner cannot speak or the unit has no target.
    if (!cockpit::update_markers(&m_, &v, dt, screen, scene_links(*this)))
        return;
    if (!unit_can_speak(v.crew[places::gunner]) || !v.unit->get_target())
        return;
    const char* speaker = get_speaker(places::gunner);
    // The gunner's speaker entry may be null or empty; place -1 then asks for the current
    // member's.
    if (!speaker || !*speaker)
        speaker = get_speaker(-1);
    subs_->add_message("txt_subs_acc_target", speaker, acceptance_colour, designation_channel, 0, nullptr);
    // Closes the line on the same channel the message was added to.
    subs_->end_line(-1.0f, designation_channel);
}

void cocpits::cockpit_pass(u32 pass)
{
    // Runs even without a vehicle; the pass rules get the empty reference and decide.
    cockpit::cockpit_pass(m_, current(), pass, scene_links(*this));
}

void cocpits::camera_pass()
{
    // Needs only to know whether there is a vehicle, not which one.
    cockpit::camera_pass(&m_, static_cast<bool>(current()), scene_links(*this));
}

void cocpits::on_render_z(base::h_message*)
{
    // The depth message draws pass 1 and the one below pass 0, so the numbers must agree with the
    // pass rules.
    cockpit_pass(1);
}

void cocpits::on_render_l(base::h_message*)
{
    cockpit_pass(0);
}

void cocpits::on_render_c(base::h_message*)
{
    camera_pass();
}

} // namespace cockpit
