#include "sample/module/app.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "api/outside/messages.h"
#include "api/shell/text.h"
#include "api/shell/timer.h"
#include "core/objman.h"
#include "sample/module/window.h"

namespace sample {

namespace {

constexpr float frame_cap_seconds = 0.1f; // a longer pause (a dragged window) moves nothing further
constexpr float move_speed = 6.0f;        // units per second
constexpr float turn_speed = 1.5f;        // radians per second, arrow keys
constexpr float mouse_turn = 0.005f;      // radians per pixel
constexpr float turret_speed = 0.8f;      // radians per second
constexpr float tour_dt = 1.0f / 30.0f;
constexpr u32 tour_frames_per_stop = 4; // settle frames before the shot
constexpr u32 text_colour = 0xFFFFFFFF;
constexpr u32 caption_colour = 0xFFFFD060;

// Where the meshes stand: the tank at the origin facing +z, the target down range.
struct s_placement {
    const char* mesh;
    float x, y, z, yaw;
};
constexpr s_placement placements[] = {
    {"ground", 0, 0, 0, 0},
    {"tank", 0, 0, 0, 0},
    {"target", 6, 0, 30, 0.3f},
};

// One stop of the tour: the view, the turret, the text key of its caption and the language of
// the texts (null: the program's).
struct s_tour_stop {
    const char* name;
    s_free_view view;
    float turret;
    const char* caption;
    const char* locale;
};
constexpr s_tour_stop tour_stops[] = {
    {"overview", {{9, 5, -11}, -0.66f, -0.3f}, 0, "txt_tour_overview", nullptr},
    {"tank_side", {{-8, 2.5f, 1}, 1.45f, -0.15f}, 0, "txt_tour_side", nullptr},
    {"turret_turned", {{5, 4, -6}, -0.6f, -0.35f}, 0.9f, "txt_tour_turret", nullptr},
    {"target", {{1, 2.5f, 8}, 0.2f, -0.02f}, 0.2f, "txt_tour_target", nullptr},
    {"russian_texts", {{9, 5, -11}, -0.66f, -0.3f}, -0.5f, "txt_tour_overview", "loc_rus"},
};

// The language that L switches to from the program's.
const char* other_locale(const char* program_locale)
{
    return program_locale && std::strcmp(program_locale, "loc_rus") == 0 ? "loc_eng" : "loc_rus";
}

// The key help, one text key a line.
constexpr const char* help_keys[] = {"txt_sample_title", "txt_keys_move", "txt_keys_look", "txt_keys_turret",
                                     "txt_keys_help",    "txt_keys_shot", "txt_keys_quit"};

} // namespace

app::app(base::h_mes_objdesc* desc) : i_object(desc->manager, "i_app", desc->object_name)
{
    static constexpr base::s_link links[] = {
        {"i_window", "window", base::link_to<&app::window_>, base::link_flags::required},
        {"i_render", "render", base::link_to<&app::render_>, base::link_flags::required},
        {"i_camera", "camera", base::link_to<&app::camera_>, base::link_flags::required},
        {"i_simplefont", "simplefont", base::link_to<&app::font_>, base::link_flags::required},
        {"i_scrshoteff", "scrshoteff", base::link_to<&app::shots_>, base::link_flags::required},
        {"i_scene", "scene", base::link_to<&app::scene_>, base::link_flags::required},
    };
    set_link_table(links, std::size(links));
    static constexpr base::s_msg_entry messages[] = {{"run", &base::on<&app::on_run>},
                                                     {"render", &base::on<&app::on_render>}};
    set_message_table(messages, std::size(messages));
}

const char* app::text(const char* key)
{
    return manager_->get_text()->get_text(key, text_locale_);
}

void app::on_run(base::h_message*)
{
    base::h_message generate("generate");
    manager_->broadcast(&generate, nullptr);
    h_mes_activate active(true);
    manager_->broadcast(&active, nullptr);
    camera_->set_projection(0.9f, 0, 0.5f, 500.0f);
    build_scene();
    const char* args = manager_->get_command_args();
    if (args && std::strstr(args, "tour"))
        run_tour();
    else
        run_interactive();
}

void app::build_scene()
{
    for (const s_placement& p : placements) {
        base::mat4 world;
        const base::mat4 turn = yaw_matrix(p.yaw), at = translation_matrix(p.x, p.y, p.z);
        base::mat4_mul(&world, &turn, &at);
        const u32 index = scene_->add_mesh(p.mesh, world);
        if (std::strcmp(p.mesh, "tank") == 0)
            tank_ = index;
    }
}

void app::run_interactive()
{
    h_timer* timer = manager_->get_timer();
    u64 last = timer->now();
    for (;;) {
        const float dt = std::fmin(static_cast<float>(timer->elapsed_seconds(&last)), frame_cap_seconds);
        last = timer->now();
        apply_input(dt);
        if (!frame(dt))
            return;
    }
}

void app::run_tour()
{
    u32 number = 0;
    for (const s_tour_stop& stop : tour_stops) {
        view_ = stop.view;
        turret_angle_ = stop.turret;
        text_locale_ = stop.locale;
        caption_ = text(stop.caption);
        for (u32 i = 0; i < tour_frames_per_stop; ++i)
            if (!frame(tour_dt))
                return;
        char name[64];
        std::snprintf(name, sizeof name, "tour_%02u_%s", ++number, stop.name);
        shots_->set_format(shot_format::png, 0);
        shots_->request_screenshot(name);
        if (!frame(tour_dt))
            return;
        const char* saved = name;
        log_message(log_flags::common | log_flags::info, "tour stop %$", &saved);
    }
    log_message(log_flags::common | log_flags::info, "tour done, %u stops", &number);
}

bool app::frame(float dt)
{
    auto* window = static_cast<sample_window*>(window_);
    if (!window->pump())
        return false;
    const base::mat4 orientation = orientation_of(view_);
    camera_->set_orientation(&orientation);
    const base::vec4 at = {view_.position[0], view_.position[1], view_.position[2], 1};
    camera_->set_position(&at, true);
    camera_->build_view_projection(0, 0);
    place_turret();
    h_mes_tick tick(dt);
    manager_->broadcast(&tick, nullptr);
    window->end_frame();
    return true;
}

void app::apply_input(float dt)
{
    const s_input& in = static_cast<sample_window*>(window_)->input();
    auto held = [&](int key) { return in.keys[key] ? 1.0f : 0.0f; };
    s_view_input move;
    move.turn_x = (held(VK_RIGHT) - held(VK_LEFT)) * turn_speed * dt + in.mouse_dx * mouse_turn;
    move.turn_y = (held(VK_UP) - held(VK_DOWN)) * turn_speed * dt - in.mouse_dy * mouse_turn;
    move.forward = (held('W') - held('S')) * move_speed * dt;
    move.right = (held('D') - held('A')) * move_speed * dt;
    move.up = (held('E') - held('Q')) * move_speed * dt;
    move_view(&view_, move);
    turret_angle_ += (held('X') - held('Z')) * turret_speed * dt;
    if (in.pressed[VK_F1])
        show_help_ = !show_help_;
    if (in.pressed['L'])
        text_locale_ = text_locale_ ? nullptr : other_locale(manager_->get_locale());
    if (in.pressed[VK_F12])
        shots_->request_screenshot(nullptr);
    if (in.pressed[VK_ESCAPE])
        PostQuitMessage(0);
}

void app::place_turret()
{
    scene_->set_node_rotation(tank_, "turret", turret_angle_);
}

void app::on_render(base::h_message*)
{
    if (!show_help_)
        return;
    font_->set_color(text_colour, 0);
    i32 y = 12;
    for (const char* key : help_keys) {
        font_->draw_text(12, y, text(key), 1.0f, true, 1.0f, true);
        y += 18;
    }
    if (!caption_.empty()) {
        font_->set_color(caption_colour, 0);
        font_->draw_text(12, y + 10, caption_.c_str(), 1.0f, true, 1.0f, true);
    }
}

} // namespace sample
