#include "sample/module/app.h"

#include <malloc.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "api/cockpit/messages.h"
#include "api/outside/messages.h"
#include "api/shell/text.h"
#include "api/shell/timer.h"
#include "core/dirs.h"
#include "core/objman.h"
#include "core/state.h"
#include "sample/module/alloc_counter.h"
#include "sample/module/frame_time.h"
#include "sample/module/saved_game.h"
#include "sample/module/window.h"

#include <psapi.h>

namespace sample {

namespace {

constexpr float frame_cap_seconds = 0.1f; // a longer pause (a dragged window) moves nothing further
constexpr float move_speed = 6.0f;        // units per second
constexpr float turn_speed = 1.5f;        // radians per second, arrow keys
constexpr float mouse_turn = 0.005f;      // radians per pixel
constexpr float turret_speed = 0.8f;      // radians per second
constexpr float zoom_speed = 2.0f;        // the cockpit's zoom units per second, PgUp and PgDn held
constexpr float view_fov = 0.9f;          // radians, vertically, outside a sight
constexpr float near_plane = 0.1f;        // close enough for the driver's panel
constexpr float far_plane = 500.0f;
constexpr float tour_dt = 1.0f / 30.0f;
constexpr u32 tour_frames_per_stop = 4;   // settle frames before the shot
constexpr u32 tour_frames_faded = 20;     // ... after the cockpit's fade from black (0.5 s)
constexpr u32 tour_frames_with_keys = 12; // frames that a stop's keys are held
constexpr u32 tour_frames_driving = 45;   // ... the throttle, for a speed that the needle shows
constexpr double frame_rate_period = 1.0; // seconds over which the information overlay counts frames
constexpr u32 text_colour = 0xFFFFFFFF;
constexpr u32 caption_colour = 0xFFFFD060;
constexpr const char* quick_save_folder = "users\\saves\\";
constexpr const char* quick_save_file = "quick.sav";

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

// The target board as a unit: the centre of its face above its foot, its half sizes along its own
// axes (metres), and the side it stands for, not the tank's.
constexpr struct {
    float centre_height = 2.6f;
    float half_size[3] = {1.5f, 1.5f, 0.075f};
    u32 side = 1;
} board;

// The cockpit's crew places.
enum crew_place : i32 { driver, gunner, commander, loader, radioman };

// Where the crew sit, in the tank's frame (it stands at the origin facing +z): the eyes of the
// driver, gunner, commander, loader and radioman, by crew place.
constexpr float seats[5][3] = {
    {-0.55f, 1.36f, 2.2f}, {0.45f, 2.02f, 0.5f}, {0.55f, 2.2f, -0.6f}, {-0.55f, 2.0f, -0.5f}, {0.5f, 1.36f, 2.2f},
};
constexpr i32 outside = -1;
constexpr char sight_keys[] = {'O', VK_PRIOR, 0};
constexpr u32 current_view_slot = 5; // the cockpit's current view, for get_view_device
constexpr u32 cockpit_view_mode = 2; // the game mode in which the cockpit is drawn

// What a tour stop does with the saved state: keep it, save the game after its picture, or load
// the saved game before it (the stop's own view and turret then give way to the loaded ones).
enum class tour_state : u8 { keep, save_after, load_before };

// One stop of the tour: the view, the turret, the text key of its caption and the language of
// the texts (null: the program's). keys, when given, are held down through the window's input
// while the stop's frames run, each a virtual-key code (a capital letter for a letter key).
struct s_tour_stop {
    const char* name;
    s_free_view view;
    float turret;
    const char* caption;
    const char* locale;
    tour_state state;
    const char* keys = nullptr;
    i32 place = outside; // the crew place the player sits at, or outside in the free view
    u32 key_frames = tour_frames_with_keys;
};
constexpr s_tour_stop tour_stops[] = {
    {"overview", {{9, 5, -11}, -0.66f, -0.3f}, 0, "txt_tour_overview", nullptr, tour_state::keep},
    {"tank_side", {{-8, 2.5f, 1}, 1.45f, -0.15f}, 0, "txt_tour_side", nullptr, tour_state::keep},
    {"turret_turned", {{5, 4, -6}, -0.6f, -0.35f}, 0.9f, "txt_tour_turret", nullptr, tour_state::keep},
    // The target in the middle of the view, designated by the key T: the crew names and points it.
    {"target", {{1, 2.5f, 8}, 0.2f, -0.02f}, 0.2f, "txt_tour_target", nullptr, tour_state::keep, "T"},
    {"russian_texts", {{9, 5, -11}, -0.66f, -0.3f}, -1.3f, "txt_tour_russian", "loc_rus", tour_state::keep},
    // At the driver's place; the game is saved here.
    {"driver", {}, 0, "txt_tour_driver", nullptr, tour_state::save_after, nullptr, crew_place::driver},
    // W held there: the tank drives off, and the speedometer and the odometer follow.
    {"driving", {}, 0, "txt_tour_driving", nullptr, tour_state::keep, "W", crew_place::driver, tour_frames_driving},
    // Into the tank at the gunner's place by the key 2.
    {"gunner_by_key", {}, 0, "txt_tour_gunner", nullptr, tour_state::keep, "2"},
    // Still at the gunner's place, the key R: the commander's call for a damage report, a subtitle.
    {"reports", {}, 0, "txt_tour_reports", nullptr, tour_state::keep, "R", crew_place::gunner},
    // The key O puts the gunner's eye to the sight, and PgUp held zooms in.
    {"sight", {}, 0, "txt_tour_sight", nullptr, tour_state::keep, sight_keys, crew_place::gunner},
    // From the free view high above, the game saved at the driver's place is loaded: the player
    // sits there again.
    {"loaded_game", {{0, 30, 0}, 0, 1.4f}, 0, "txt_tour_loaded", nullptr, tour_state::load_before},
    // Forward, the turret to the right and the texts' language switched, by the keys themselves.
    {"keys", {{9, 5, -11}, -0.66f, -0.3f}, 0, "txt_tour_keys", nullptr, tour_state::keep, "WXL"},
};

// The language that L switches to from the program's.
const char* other_locale(const char* program_locale)
{
    return program_locale && std::strcmp(program_locale, "loc_rus") == 0 ? "loc_eng" : "loc_rus";
}

// The key help, one text key a line.
constexpr const char* help_keys[] = {"txt_sample_title", "txt_keys_move",    "txt_keys_look",
                                     "txt_keys_turret",  "txt_keys_cockpit", "txt_keys_help",
                                     "txt_keys_save",    "txt_keys_shot",    "txt_keys_quit"};

} // namespace

app::app(base::h_mes_objdesc* desc) : i_object(desc->manager, "i_app", desc->object_name)
{
    static constexpr base::s_link links[] = {
        {"i_window", "window", base::link_to<&app::window_>, base::link_flags::required},
        {"i_render", "render", base::link_to<&app::render_>, base::link_flags::required},
        {"i_camera", "camera", base::link_to<&app::camera_>, base::link_flags::required},
        {"i_simplefont", "simplefont", base::link_to<&app::font_>, base::link_flags::required},
        {"i_scrshoteff", "scrshoteff", base::link_to<&app::shots_>, base::link_flags::required},
        {"i_scenecplx", "scenecplx", base::link_to<&app::scene_>, base::link_flags::required},
        {"i_cocpits", "cocpits", base::link_to<&app::cockpit_>, base::link_flags::required},
        {"i_subs", "subs", base::link_to<&app::subs_>, base::link_flags::required},
        {"i_unit", "tank", base::link_to<&app::tank_unit_>, base::link_flags::required},
        {"i_unit", "board", base::link_to<&app::board_unit_>, base::link_flags::required},
    };
    set_link_table(links, std::size(links));
    static constexpr base::s_msg_entry messages[] = {{"run", &base::on<&app::on_run>},
                                                     {"render", &base::on<&app::on_render>},
                                                     {"save", &base::on<&app::on_save>},
                                                     {"load", &base::on<&app::on_load>}};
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
    generated_at_ = manager_->get_timer()->now();
    h_mes_activate active(true);
    manager_->broadcast(&active, nullptr);
    camera_->set_projection(view_fov, 0, near_plane, far_plane);
    subs_->set_display_flags(0, 1); // the crew's reports as subtitles, above the bottom edge
    build_scene();
    // The player's tank is the first of the player's vehicles.
    if (cockpit_->get_vehicle_count() > 0)
        cockpit_->set_current_vehicle(0);
    const char* args = manager_->get_command_args();
    if (args && std::strstr(args, "tour"))
        run_tour();
    else if (args && std::strstr(args, "bench"))
        run_bench();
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
        if (std::strcmp(p.mesh, "target") == 0) {
            const float centre[3] = {p.x, p.y + board.centre_height, p.z};
            board_unit_->place(centre, p.yaw, 0);
        }
    }
    // The board stands for an enemy anti-tank gun: its face is what a ray can meet.
    board_unit_->type.type_code = tag_word("ATG");
    board_unit_->type.side_id = board.side;
    std::memcpy(board_unit_->bounds.extents, board.half_size, sizeof board.half_size);
}

void app::run_interactive()
{
    h_timer* timer = manager_->get_timer();
    u64 last = timer->now();
    for (;;) {
        const float dt = frame_seconds(timer->elapsed_seconds(&last), frame_cap_seconds);
        last = timer->now();
        if (!frame(dt, true))
            return;
    }
}

void app::run_tour()
{
    u32 number = 0;
    std::vector<char> saved_game;
    // Selecting the tank faded the picture from black, and the frame-rate line shows a rate once
    // the overlay has counted the frames of a whole second since "generate".
    h_timer* timer = manager_->get_timer();
    for (u32 i = 0; i < tour_frames_faded || timer->elapsed_seconds(&generated_at_) <= frame_rate_period; ++i)
        if (!frame(tour_dt))
            return;
    for (const s_tour_stop& stop : tour_stops) {
        view_ = stop.view;
        turret_angle_ = stop.turret;
        set_inside(stop.place != outside);
        if (inside_)
            cockpit_->set_crew_place(stop.place);
        if (stop.state == tour_state::load_before && !load_saved(saved_game))
            log_message(log_flags::common | log_flags::error, "the saved game did not load");
        text_locale_ = stop.locale;
        caption_ = text(stop.caption);
        if (stop.keys) {
            // The camera first takes the stop's view, in which the keys then act.
            if (!frame(tour_dt) || !hold_keys(stop.keys, stop.key_frames))
                return;
            caption_ = text(stop.caption); // in the language that the keys chose
        }
        const u32 settle = inside_ ? tour_frames_faded : tour_frames_per_stop;
        for (u32 i = 0; i < settle; ++i)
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
        if (stop.state == tour_state::save_after)
            save_game(manager_, &saved_game);
    }
    log_message(log_flags::common | log_flags::info, "tour done, %u stops", &number);
}

// The keys go down through the window's own messages, stay down for a while, and come up.
bool app::hold_keys(const char* keys, u32 frames)
{
    HWND hwnd = window_->get_hwnd();
    for (const char* k = keys; *k; ++k)
        PostMessageA(hwnd, WM_KEYDOWN, static_cast<WPARAM>(*k), 0);
    for (u32 i = 0; i < frames; ++i)
        if (!frame(tour_dt, true))
            return false;
    for (const char* k = keys; *k; ++k)
        PostMessageA(hwnd, WM_KEYUP, static_cast<WPARAM>(*k), 0);
    return frame(tour_dt, true);
}

bool app::frame(float dt, bool with_input)
{
    auto* window = static_cast<sample_window*>(window_);
    if (!window->pump())
        return false;
    if (with_input)
        apply_input(dt);
    move_tank(dt);
    h_mes_ctrl_tick control(dt, ctrl_tick_flags::running);
    manager_->broadcast(&control, nullptr);
    if (inside_)
        place_cockpit_camera();
    else
        place_camera(view_);
    place_turret();
    h_mes_tick tick(dt);
    manager_->broadcast(&tick, nullptr);
    window->end_frame();
    throttle_ = steer_ = 0;
    return true;
}

void app::move_tank(float dt)
{
    advance_drive(&drive_, throttle_, steer_, dt, tank_unit_->area);
    tank_unit_->place(drive_.position, drive_.heading, drive_.speed);
    const base::mat4 world = drive_matrix(drive_);
    scene_->set_mesh_matrix(tank_, world);
    scene_->set_cockpit_frame(world);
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
    if (!inside_)
        move_view(&view_, move);
    else
        turn_head(move.turn_x, move.turn_y);
    // At the driver's place W and S are the throttle, A and D steer.
    if (inside_ && cockpit_->get_crew_place() == crew_place::driver) {
        throttle_ = held('W') - held('S');
        steer_ = held('D') - held('A');
    }
    turret_angle_ += (held('X') - held('Z')) * turret_speed * dt;
    for (i32 place = crew_place::driver; place <= crew_place::radioman; ++place)
        if (in.pressed['1' + place]) {
            set_inside(true);
            cockpit_->set_crew_place(place);
        }
    if (in.pressed['C'])
        set_inside(false);
    if (in.pressed['H'] && inside_)
        cockpit_->set_crew_out(cockpit_->is_crew_out() ? 0 : 1);
    if (in.pressed['R'] && inside_)
        cockpit_->start_damage_report(1);
    // The cockpit picks the unit under the cursor, which the sample keeps in the middle.
    if (in.pressed['T'] && cockpit_->get_vehicle_count() > 0)
        cockpit_->designate_target();
    if (in.pressed['O'] && inside_)
        cockpit_->set_optics_on(cockpit_->is_optics_on() ? 0 : 1);
    if (inside_ && (in.keys[VK_PRIOR] || in.keys[VK_NEXT]))
        cockpit_->change_zoom((held(VK_PRIOR) - held(VK_NEXT)) * zoom_speed * dt);
    if (in.pressed[VK_F1])
        show_help_ = !show_help_;
    if (in.pressed['L'])
        text_locale_ = text_locale_ ? nullptr : other_locale(manager_->get_locale());
    if (in.pressed[VK_F5])
        quick_save();
    if (in.pressed[VK_F9])
        quick_load();
    if (in.pressed[VK_F12])
        shots_->request_screenshot(nullptr);
    if (in.pressed[VK_ESCAPE])
        PostQuitMessage(0);
}

void app::place_camera(const s_free_view& view)
{
    const base::mat4 orientation = orientation_of(view);
    camera_->set_orientation(&orientation);
    const base::vec4 at = {view.position[0], view.position[1], view.position[2], 1};
    camera_->set_position(&at, true);
    camera_->build_view_projection(0, 0);
}

void app::set_inside(bool inside)
{
    if (inside == inside_ || (inside && cockpit_->get_vehicle_count() == 0))
        return;
    head_[0] = head_[1] = 0;
    const u32 mode = inside ? cockpit_view_mode : 0;
    cockpit_->set_game_mode(static_cast<i32>(mode));
    h_mes_gamemode changed(mode);
    manager_->broadcast(&changed, nullptr);
    show_inside(inside);
}

// The cockpit shows its meshes in the cockpit view; the hull would wall the crew in.
void app::show_inside(bool inside)
{
    inside_ = inside;
    scene_->set_mesh_visible(tank_, !inside);
    scene_->set_cockpit_view(inside);
    if (!inside)
        camera_->set_projection(view_fov, 0, near_plane, far_plane);
}

// The head turns within the current view's limits; a view without a range looks straight ahead.
void app::turn_head(float yaw, float pitch)
{
    const cocpit_device* device = cockpit_->get_view_device(current_view_slot);
    if (!device)
        return;
    const float* limits = device->limits; // yaw min, yaw max, pitch min, pitch max, radians
    head_[0] = std::fmin(std::fmax(head_[0] + yaw, limits[0]), limits[1]);
    head_[1] = std::fmin(std::fmax(head_[1] + pitch, limits[2]), limits[3]);
}

void app::place_cockpit_camera()
{
    const i32 place = cockpit_->get_crew_place();
    if (place < 0 || place >= static_cast<i32>(std::size(seats)))
        return;
    cockpit_->set_head_look(head_, 0);
    cockpit_->update_eye_matrix();
    // The seat, in the tank's frame, where the tank stands now.
    const base::mat4 tank = drive_matrix(drive_);
    const float* seat = seats[place];
    s_free_view eye;
    for (int k = 0; k < 3; ++k)
        eye.position[k] = seat[0] * tank.m[0][k] + seat[1] * tank.m[1][k] + seat[2] * tank.m[2][k] + tank.m[3][k];
    eye.yaw = drive_.heading + head_[0];
    eye.pitch = head_[1];
    // Through a sight the compartment is out of sight, and the picture narrows as the sight zooms.
    const bool sight = cockpit_->is_optics_on() && cockpit_->get_view_record();
    scene_->set_cockpit_view(!sight);
    float magnification = 1; // the sight's own, not needed: get_magnification gives it relative to zoom 0
    const float fov = sight ? cockpit_->get_fov(&magnification) / cockpit_->get_magnification() : view_fov;
    camera_->set_projection(fov, 0, near_plane, far_plane);
    place_camera(eye);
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

namespace sample {

// --- Saved games ---------------------------------------------------------------------------------

// The view, the turret, whether the player sits inside with the head's angles, and where the
// tank stands and how fast it goes; the camera, the meshes and the cockpit (its vehicle and crew
// place among them) save themselves.
void app::on_save(base::h_mes_save* msg)
{
    base::write_value(msg->out, view_);
    base::write_value(msg->out, turret_angle_);
    base::write_value(msg->out, static_cast<u8>(inside_));
    base::write_value(msg->out, head_);
    base::write_value(msg->out, drive_);
}

void app::on_load(base::h_mes_load* msg)
{
    s_free_view view;
    float turret = 0;
    u8 inside = 0;
    float head[2] = {};
    s_drive drive;
    if (!base::read_value(msg->in, &view) || !base::read_value(msg->in, &turret) ||
        !base::read_value(msg->in, &inside) || !base::read_value(msg->in, &head) || !base::read_value(msg->in, &drive))
        return;
    view_ = view;
    turret_angle_ = turret;
    std::memcpy(head_, head, sizeof head_);
    drive_ = drive;
    // The cockpit has taken its game mode back from the same stream.
    show_inside(inside != 0 && cockpit_->get_vehicle_count() > 0);
}

bool app::load_saved(const std::vector<char>& stream)
{
    const load_outcome outcome = load_game(manager_, stream);
    if (outcome == load_outcome::broken)
        log_message(log_flags::common | log_flags::error, "the game from before a failed load did not load back");
    return outcome == load_outcome::loaded;
}

void app::quick_save()
{
    std::vector<char> stream;
    save_game(manager_, &stream);
    base::create_dirs(quick_save_folder);
    const bool saved = write_saved_game(std::string(quick_save_folder) + quick_save_file, stream);
    caption_ = text(saved ? "txt_saved" : "txt_save_failed");
}

// A file that is not whole, or of another layout, is refused before any object reads from it.
void app::quick_load()
{
    std::vector<char> stream;
    const bool loaded =
        read_saved_game(std::string(quick_save_folder) + quick_save_file, &stream) && load_saved(stream);
    caption_ = text(loaded ? "txt_loaded" : "txt_load_failed");
}

} // namespace sample

namespace sample {

// --- The benchmark run ---------------------------------------------------------------------------

namespace {

constexpr u32 bench_warm_frames = 200;
constexpr u32 bench_counted_frames = 100;
constexpr u32 bench_long_frames = 2000;
constexpr u32 bench_checkpoint_period = 400;
constexpr u32 bench_event_period = 40; // a reset, and half way between two resets a save and a load
constexpr u32 bench_sizes[2][2] = {{1024, 576}, {960, 540}};
constexpr const char* const counted_modules[] = {"corehub.codelib", "lumacore.codelib", "armorcab.codelib"};

struct s_usage {
    u32 commit_kib = 0; // the process's committed memory
    u32 heap_kib = 0;   // the blocks in use in the C run-time's heap: the modules', among others
    u32 handles = 0;
};

u32 crt_heap_kib()
{
    _HEAPINFO entry{};
    u64 bytes = 0;
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY)
            bytes += entry._size;
    }
    return static_cast<u32>(bytes / 1024);
}

// Handles are counted as the values that the system accepts as open handles: Wine reports no
// handle count of its own.
u32 open_handles()
{
    constexpr uintptr_t last_value = 0x10000;
    u32 n = 0;
    DWORD flags = 0;
    for (uintptr_t h = 4; h < last_value; h += 4)
        n += GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags) ? 1 : 0;
    return n;
}

s_usage usage_now()
{
    s_usage u;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        u.commit_kib = static_cast<u32>(counters.PagefileUsage / 1024);
    u.heap_kib = crt_heap_kib();
    u.handles = open_handles();
    return u;
}

} // namespace

// A steady frame: the view circles the tank and the turret turns, so that matrices are dirty and
// text is drawn every frame.
bool app::bench_frame(u32 index)
{
    const float t = static_cast<float>(index) * tour_dt;
    view_ = {{12 * std::sin(0.2f * t), 4, -12 * std::cos(0.2f * t)}, -0.2f * t, -0.25f};
    turret_angle_ = 0.5f * std::sin(t);
    return frame(tour_dt);
}

// One device reset to the other window size and one save-and-load round.
void app::bench_events(u32 index, std::vector<char>* saved)
{
    if (index % bench_event_period == 0)
        render_->change_video_mode(bench_sizes[(index / bench_event_period) % 2], nullptr);
    if (index % bench_event_period == bench_event_period / 2) {
        save_game(manager_, saved);
        if (!load_saved(*saved))
            log_message(log_flags::common | log_flags::error, "bench: a saved game did not load");
    }
}

void app::run_bench()
{
    const bool hooked = alloc_counter::install(counted_modules, static_cast<u32>(std::size(counted_modules)));
    std::vector<char> saved;
    u32 frame_index = 0;
    bool running = true;
    // The first reset and save-and-load round make what they keep for later ones.
    for (u32 i = 0; running && i < bench_warm_frames; ++i, ++frame_index) {
        if (i < 2 * bench_event_period)
            bench_events(i, &saved);
        running = bench_frame(frame_index);
    }
    alloc_counter::start();
    for (u32 i = 0; running && i < bench_counted_frames; ++i, ++frame_index)
        running = bench_frame(frame_index);
    // Stopped on every path: it gives the hooked import slots back.
    const u32 counted_allocations = alloc_counter::stop();
    if (!running)
        return;
    const u32 allocations = hooked ? counted_allocations : none_u32;
    const u32 counted = bench_counted_frames;
    log_message(log_flags::common | log_flags::info, "bench allocations %u in %u warm frames", &allocations, &counted);
    alloc_counter::s_place places[16];
    const u32 place_count = alloc_counter::places(places, static_cast<u32>(std::size(places)));
    for (u32 i = 0; i < place_count; ++i) {
        const char* module = counted_modules[places[i].module];
        log_message(log_flags::common | log_flags::info, "bench allocation at %$+%H%u%D, %u times", &module,
                    &places[i].offset, &places[i].count);
    }

    const s_usage before = usage_now();
    u32 resets = 0, rounds = 0;
    for (u32 i = 0; i < bench_long_frames; ++i, ++frame_index) {
        resets += i % bench_event_period == 0 ? 1 : 0;
        rounds += i % bench_event_period == bench_event_period / 2 ? 1 : 0;
        bench_events(i, &saved);
        if (!bench_frame(frame_index))
            return;
        if ((i + 1) % bench_checkpoint_period == 0) {
            // Whether memory grows steadily (with the events) or settles.
            const s_usage now = usage_now();
            const u32 done = i + 1;
            log_message(log_flags::common | log_flags::info,
                        "bench checkpoint %u frames: %u KiB, of which %u KiB in the C run-time's heap, %u handles",
                        &done, &now.commit_kib, &now.heap_kib, &now.handles);
        }
    }
    const s_usage after = usage_now();
    const u32 frames = bench_long_frames;
    log_message(log_flags::common | log_flags::info,
                "bench memory %u KiB to %u KiB (the C run-time's heap %u KiB to %u KiB), handles %u to %u, over %u "
                "frames with %u resets and %u save and load rounds",
                &before.commit_kib, &after.commit_kib, &before.heap_kib, &after.heap_kib, &before.handles,
                &after.handles, &frames, &resets, &rounds);
}

} // namespace sample
