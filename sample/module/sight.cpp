#include "sample/module/sight.h"

#include <cmath>
#include <iterator>

namespace sample {

namespace {

// Sizes in clip space (the screen spans -1..1 both ways).
constexpr float line_width = 0.006f;
constexpr float centre_gap = 0.04f;   // the free ring around the aiming point
constexpr float arm_length = 0.55f;   // the horizontal arms and the post below the centre
constexpr float mark_spacing = 0.05f; // between range marks at magnification 1
constexpr float mark_half_width = 0.03f;
constexpr unsigned mark_count = 4;
constexpr unsigned ring_points = 24;

} // namespace

sight_overlay::sight_overlay(base::h_mes_objdesc* desc) : i_sighteff(desc->manager, "i_sighteff", desc->object_name)
{
    static constexpr base::s_link links[] = {
        {"i_cocpits", "cocpits", base::link_to<&sight_overlay::cockpit_>, base::link_flags::required},
        {"i_lines", "lines", base::link_to<&sight_overlay::lines_>, base::link_flags::required},
        {"i_render", "render", base::link_to<&sight_overlay::render_>, base::link_flags::required},
    };
    set_link_table(links, std::size(links));
}

void sight_overlay::render()
{
    if (!cockpit_->is_optics_on() || !cockpit_->get_view_record())
        return;
    u32 colour = 0, second = 0;
    u8 lit = 0;
    cockpit_->get_reticle_colors(&colour, &second, &lit);
    const float spacing = mark_spacing * cockpit_->get_magnification();
    const D3DSURFACE_DESC* screen = render_->get_back_buffer_desc();
    const float aspect = static_cast<float>(screen->Height) / static_cast<float>(screen->Width); // keeps the ring round

    lines_->set_depth_test(false);
    lines_->set_width(line_width);
    // The ring of the second colour, then the arms and post of the main one.
    lines_->set_color(second);
    float ring[ring_points][4];
    for (unsigned i = 0; i < ring_points; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / ring_points;
        ring[i][0] = centre_gap * aspect * std::cos(angle);
        ring[i][1] = centre_gap * std::sin(angle);
        ring[i][2] = 0.5f;
        ring[i][3] = 1;
    }
    lines_->add_polyline(ring[0], ring_points, true, false);
    lines_->set_color(colour);
    const float left[2][4] = {{-arm_length, 0, 0.5f, 1}, {-centre_gap, 0, 0.5f, 1}};
    const float right[2][4] = {{centre_gap, 0, 0.5f, 1}, {arm_length, 0, 0.5f, 1}};
    const float post[2][4] = {{0, -centre_gap, 0.5f, 1}, {0, -arm_length, 0.5f, 1}};
    lines_->add_line(left[0], left[1], false);
    lines_->add_line(right[0], right[1], false);
    lines_->add_line(post[0], post[1], false);
    for (unsigned i = 1; i <= mark_count; ++i) {
        const float y = -centre_gap - spacing * static_cast<float>(i);
        const float a[4] = {-mark_half_width, y, 0.5f, 1}, b[4] = {mark_half_width, y, 0.5f, 1};
        lines_->add_line(a, b, false);
    }
    lines_->commit(nullptr);
}

} // namespace sample
