#pragma once
// The sample's entry object: it runs the main loop on "run". Each frame it reads the window's
// input, moves the free view and the tank's turret, writes the key help on screen and sends
// "tick", on which the render device draws the frame. With the extra argument "tour" it instead
// plays a fixed script, saves a PNG screenshot at each stop and ends.
#include <string>
#include <vector>

#include "api/cockpit/cocpits.h"
#include "api/cockpit/subs.h"
#include "api/outside/window.h"
#include "api/render/camera.h"
#include "api/render/overlays.h"
#include "api/render/render.h"
#include "api/render/simplefont.h"
#include "core/message.h"
#include "sample/module/drive.h"
#include "sample/module/free_view.h"
#include "sample/module/scene.h"
#include "sample/module/units.h"

namespace sample {

class sample_window;

class app final : public base::i_object {
public:
    explicit app(base::h_mes_objdesc* desc);

private:
    void on_run(base::h_message* msg);
    void on_render(base::h_message* msg);
    void on_save(base::h_mes_save* msg);
    void on_load(base::h_mes_load* msg);

    void build_scene();
    void run_interactive();
    void run_tour();
    // "bench": the heap allocations of the modules in warm frames, then memory and handles over
    // a long run with device resets and save-and-load rounds, written to the log.
    void run_bench();
    bool bench_frame(u32 index);
    void bench_events(u32 index, std::vector<char>* saved);
    // Lets the window's messages through, applies the user's input when asked, and sends "tick"
    // with dt; false when the window was closed.
    bool frame(float dt, bool with_input = false);
    bool hold_keys(const char* keys, u32 frames);
    void apply_input(float dt);
    void place_turret();
    // The tank moves by the driver's throttle and steering of this frame; its units, its hull
    // and its cockpit go with it.
    void move_tank(float dt);
    // The player climbs into the tank (the cockpit view, game mode 2) or out to the free view.
    void set_inside(bool inside);
    // The scene and the camera for the player inside or outside, the cockpit left as it is.
    void show_inside(bool inside);
    // Inside, the camera sits at the current crew place's seat and looks along its head angles.
    void place_cockpit_camera();
    void turn_head(float yaw, float pitch);
    void place_camera(const s_free_view& view);
    const char* text(const char* key);

    // The game loaded from a saved stream; false when it did not load, and the game then goes on
    // as it was (an error is logged when even that could not be loaded back).
    bool load_saved(const std::vector<char>& stream);
    // F5 and F9: the game saved to and loaded from users\saves\quick.sav.
    void quick_save();
    void quick_load();

    i_window* window_ = nullptr;
    i_render* render_ = nullptr;
    i_camera* camera_ = nullptr;
    i_simplefont* font_ = nullptr;
    i_scrshoteff* shots_ = nullptr;
    i_scene* scene_ = nullptr;
    i_cocpits* cockpit_ = nullptr;
    i_subs* subs_ = nullptr;
    sample_unit* tank_unit_ = nullptr;
    sample_unit* board_unit_ = nullptr; // the target board, an enemy position to designate

    s_free_view view_;
    float turret_angle_ = 0; // radians, clockwise seen from above
    s_drive drive_;
    float throttle_ = 0, steer_ = 0; // the driver's keys this frame: -1, 0 or 1
    u32 tank_ = none_u32;            // the scene's index of the tank
    std::string caption_;            // the tour stop's caption, shown under the key help
    u64 generated_at_ = 0;           // the shell timer's time when "generate" was done
    bool show_help_ = true;
    bool inside_ = false;               // the player sits in the tank
    float head_[2] = {0, 0};            // inside: yaw and pitch of the head, radians
    const char* text_locale_ = nullptr; // the texts' language; null: the program's
};

} // namespace sample
