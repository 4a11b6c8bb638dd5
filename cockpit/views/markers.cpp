/*
 * Fades three marker sprites and places them by projecting world points onto the screen.
 * update_markers advances the fades and timers held in the cockpit members, asks the unit what it
 * aims at and what its target is, and restarts a fade when either differs from the last call. It
 * then places or hides each sprite through place_marker. The aim marker fades out first, and only
 * near the end of that fade may the target's own marker appear.
 */
#include "cockpit/views/markers.h"

#include <algorithm>
#include <cmath>

#include "api/outside/scenespr.h"
#include "api/outside/unit.h"
#include "api/outside/weatherman.h"
#include "api/render/camera.h"
#include "core/maths.h"

namespace cockpit {

namespace {

constexpr float marker_fade_rate = 0.6666667f;     // per second: 1.5 s
constexpr float move_point_fade_rate = 0.3333333f; // per second: 3.0 s
constexpr float acceptance_fade = 0.1f;            // the aim fade below which a designation is taken
constexpr float selected_target_fade = 0.25f;      // the aim fade below which the target shows
constexpr float acceptance_hold = 1.0f;            // seconds the selected marker stays hidden after
constexpr float target_marker_size = 0.5f;
constexpr float move_point_size = 0.75f;
constexpr float sprite_depth = 1.1f;
constexpr float far_fade_share = 0.75f; // of the visibility

void hide(const cockpit_members& m, i32 sprite, const scene_services& s)
{
    s.scenespr->show_sprite(m.sprite_set, sprite, 0);
}

} // namespace

bool place_marker(const cockpit_members& m, i32 sprite, const float* point, const float* vp, screen_size screen,
                  float size, float fade, const scene_services& s)
{
    float clip[4];
    for (int c = 0; c < 4; ++c)
        clip[c] = point[0] * vp[c] + point[1] * vp[4 + c] + point[2] * vp[8 + c] + vp[12 + c];
    const float x = clip[0] / clip[3], y = clip[1] / clip[3], z = clip[2] / clip[3];
    // If clip[3] is 0 the quotients are infinite or NaN and fail these comparisons, so the sprite
    // is hidden.
    const bool visible = z >= 0.0f && z <= 1.0f && std::fabs(x) <= 1.0f && std::fabs(y) <= 1.0f;

    u32 colour = fade >= 1.0f ? 0xffffffffu : base::argb_blend(0x00ffffffu, 0xffffffffu, fade);
    if (visible) {
        const base::vec4 at{point[0], point[1], point[2], point[3]};
        // With a visibility of 1000 this applies beyond a zoomed distance of 750. The masked
        // colour keeps its rgb and has no alpha.
        if (s.camera->get_zoomed_distance(&at) / s.weatherman->get_visibility() > far_fade_share)
            colour = base::argb_blend(colour, colour & 0x00ffffffu, fade);
        // The position counts in pixels from the screen's centre: x 0.5 on a width of 1920 gives
        // 480.
        const float rect[4] = {x * screen.width * 0.5f, y * screen.height * 0.5f, sprite_depth, 0.0f};
        s.scenespr->set_sprite_rect(m.sprite_set, sprite, rect);
        s.scenespr->set_sprite_alpha(m.sprite_set, sprite, colour);
        s.scenespr->set_sprite_param(m.sprite_set, sprite, size);
    }
    s.scenespr->show_sprite(m.sprite_set, sprite, visible ? 1 : 0);
    return visible;
}

bool update_markers(cockpit_members* m, cocpit_vehicle* v, float dt, screen_size screen, const scene_services& s)
{
    // Time is added before the targets are compared, so a new target starts at exactly 0 and its
    // first frame is opaque. Without a unit the function returns soon after, leaving the sprites
    // as they were.
    m->current_target_fade += dt;
    if (m->marker_timer > 0.0f)
        m->marker_timer -= dt;
    else
        m->selected_target_fade += dt;
    if (m->move_point_timer > 0.0f)
        m->move_point_timer -= dt;
    if (!v->unit)
        return false;

    const float* vp = s.camera->get_view_projection()->m[0];
    const bool alive = is_alive(v->unit);
    float point[4] = {};
    u8 flag = 0;
    unit* aimed = nullptr;
    const bool found = v->unit->get_aimed_target(point, &flag, &aimed);
    unit* target = v->unit->get_target();
    bool target_alive = is_alive(target);
    if (aimed && aimed->is_conscious())
        if (unit* linked = aimed->get_linked(nullptr))
            aimed = linked;

    if (aimed != m->current_target)
        m->current_target_fade = 0.0f;
    if (target != m->selected_target)
        m->selected_target_fade = 0.0f;
    const float aim_share = std::clamp(m->current_target_fade * marker_fade_rate, 0.0f, 1.0f);
    const float target_share = std::clamp(m->selected_target_fade * marker_fade_rate, 0.0f, 1.0f);
    // The root holds the marker strong at first and drops it quickly at the end: it falls below
    // 0.25 after about 1.41 s and below 0.1 after about 1.49 s.
    const float aim_fade = std::sqrt(1.0f - aim_share);
    const float target_fade = std::sqrt(std::clamp(1.0f - target_share, 0.0f, 1.0f));

    // A target that has stayed under the sight is taken: its own marker gives way to the aim's.
    bool accepted = false;
    float target_point[4] = {};
    if (aimed == target && aim_fade < acceptance_fade) {
        // This hides the selected marker below, and it also means that target_point has been
        // filled whenever it is used.
        target_alive = false;
        if (v->marker_flag) {
            m->marker_timer = acceptance_hold;
            // Cleared so that one designation is accepted only once.
            v->marker_flag = 0;
            accepted = true;
        }
    } else if (target_alive) {
        const float* p = target->get_position();
        std::copy(p, p + 4, target_point);
    }

    if (found && alive)
        place_marker(*m, m->current_target_sprite, point, vp, screen, target_marker_size, aim_fade, s);
    else
        hide(*m, m->current_target_sprite, s);
    if (target_alive && alive && m->marker_timer <= 0.0f && aim_fade < selected_target_fade)
        place_marker(*m, m->selected_target_sprite, target_point, vp, screen, target_marker_size, target_fade, s);
    else
        hide(*m, m->selected_target_sprite, s);
    // The fade follows the time left: 0.75 s gives sqrt(0.25), a fade of 0.5.
    if (m->move_point_timer > 0.0f && alive)
        place_marker(*m, m->move_point_sprite, m->move_point, vp, screen, move_point_size,
                     std::sqrt(std::clamp(m->move_point_timer * move_point_fade_rate, 0.0f, 1.0f)), s);
    else
        hide(*m, m->move_point_sprite, s);

    // aimed is stored after its replacement by the linked unit, the same form that the next call
    // compares.
    m->current_target = aimed;
    m->selected_target = target;
    return accepted;
}

} // namespace cockpit
