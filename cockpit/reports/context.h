#pragma once
// What a crew report works on: the current vehicle and its description, the cockpit's generator and
// last direction, and the outside services it speaks through and reads from.
#include "api/cockpit/desc.h"
#include "cockpit/vehicle/vehicle.h"

class h_text;
class i_camera;
class i_coldet;
class i_cursor;
class i_divisions;
class i_formation;
class i_landbase;
class i_render;
class i_sides;
class i_sightman;
class i_subs;
class i_target;
class i_weatherman;

namespace cockpit {

struct report_services {
    i_subs* subs = nullptr;
    i_target* target = nullptr;
    i_divisions* divisions = nullptr;
    i_sides* sides = nullptr;
    i_sightman* sightman = nullptr;
    i_weatherman* weather = nullptr;
    i_coldet* coldet = nullptr;
    i_landbase* land = nullptr;
    i_formation* formation = nullptr;
    i_render* render = nullptr;
    i_cursor* cursor = nullptr;
    i_camera* camera = nullptr;
    h_text* text = nullptr;
};

struct report_context {
    cocpit_vehicle& vehicle;
    const cocpit_desc_body& desc;
    u32* random_state;
    u32* last_direction; // the mils number said last, lowest bit clear, + 0x80000000 on the left
    report_services services;
};

} // namespace cockpit
