#pragma once
// The cockpit's part in the frame. The control tick runs update_view once per tick: it decides
// whether the cockpit pass is on (game mode 2, the cockpit view), how dark the interior is (the
// camera's user value and the vehicle's pass_value), and which cockpit meshes and nodes are shown.
// The outside render passes then send "render_l" and "render_z" (cockpit_pass 0 and 1: the add-in
// parts drawn with the cockpit) and "render_c" (camera_pass: the sight effect, landmarks,
// selection marks and the marker sprites).
#include "cockpit/vehicle/members.h"
#include "cockpit/vehicle/current.h"

class i_addins;
class i_camera;
class i_defglobal;
class i_defrender;
class i_divisions;
class i_gobjects;
class i_landmarks;
class i_lights;
class i_mapeff;
class i_scenecplx;
class i_scenespr;
class i_select;
class i_sighteff;
class i_sightman;
class i_weatherman;

namespace cockpit {

// The outside objects of the view update, the passes and the markers; each function uses some.
struct scene_services {
    i_camera* camera = nullptr;
    i_gobjects* gobjects = nullptr;
    i_divisions* divisions = nullptr;
    i_scenecplx* scenecplx = nullptr;
    i_defrender* defrender = nullptr;
    i_lights* lights = nullptr;
    i_defglobal* defglobal = nullptr;
    i_addins* addins = nullptr;
    i_sightman* sightman = nullptr;
    i_sighteff* sighteff = nullptr;
    i_mapeff* mapeff = nullptr; // may be null: landmarks and marks are then always handed the view
    i_landmarks* landmarks = nullptr;
    i_select* select = nullptr;
    i_scenespr* scenespr = nullptr;
    i_weatherman* weatherman = nullptr;
};

// The per-tick view update. current may be empty (no current vehicle): the cockpit pass, the
// camera light and the camera's user value are then switched off. Writes m->pass_flag and the
// vehicle's pass_value (1 = no interior darkening; also for a place whose interior light value
// camera_up[0] is 0).
void update_view(cockpit_members* m, const current_refs& current, const scene_services& s);

// "render_l" (pass 0) and "render_z" (pass 1): the current vehicle's add-ins of that pass, with
// their light colours in pass 0. Nothing without a current vehicle or outside the cockpit view.
void cockpit_pass(const cockpit_members& m, const current_refs& current, u32 pass, const scene_services& s);

// "render_c". has_vehicle: a vehicle is current.
void camera_pass(cockpit_members* m, bool has_vehicle, const scene_services& s);

} // namespace cockpit
