#pragma once
// The current vehicle's dashboard, brought to life every control tick: needles, drums, levers and
// indicators turn through the user matrices of their cockpit mesh nodes, warning lamps switch,
// lamp lights and the interior light follow their nodes and the eye, cockpit nodes are tied to
// nodes of the vehicle's own mesh, add-in parts are placed, and the sights' range and aim
// settings go to the vehicle's unit.
//
// Order within the current vehicle's update: apply_node_links first, push_range_and_aim, and
// later update_instruments, place_addins and update_lamps, in that order. Binding a vehicle runs
// apply_node_links, update_lamps and push_range_and_aim once.
//
// Instrument i of the vehicle pairs with row i of the description's "devices" table, lamp i with
// row i of its "lights" table. A node or mesh that is missing (-1) is skipped: it moves nothing.
#include "api/cockpit/desc.h"
#include "api/outside/unit.h"
#include "cockpit/vehicle/vehicle.h"

class i_addins;
class i_camera;
class i_defglobal;
class i_gobjects;
class i_lights;

namespace cockpit {

struct panel_services {
    i_gobjects* gobjects = nullptr;   // the node matrices
    i_lights* lights = nullptr;       // lamp lights and the interior light
    i_defglobal* defglobal = nullptr; // the global light, whose colours tint lamps with flag_c
    i_camera* camera = nullptr;       // the eye, where the interior light travels
    i_addins* addins = nullptr;
};

// Node links: mode 0, the cockpit node takes the vehicle node's user matrix; mode 1, the vehicle
// node takes the cockpit node's base matrix; other modes do nothing.
void apply_node_links(const cocpit_vehicle& v, i_gobjects* gobjects);

// Hands the range setting and the aim value to the vehicle's unit as the description's "devices"
// flags ask (1 range, 2 aim, 8 overrides may take the range as the aim); -1 means none. The
// commander aims only with his override on.
void push_range_and_aim(cocpit_vehicle* v, const cocpit_desc_body& desc);

// Every instrument by its tag, from the vehicle's state block (read this tick), its smoothed and
// control values and the mission clock (seconds). Writes control value 3 ("AZIM") and control
// value 1 ("SLEV"); switches the lamps that instruments drive and marks them lit.
void update_instruments(cocpit_vehicle* v, const cocpit_desc_body& desc, const unit_state_block& block,
                        float mission_time, const panel_services& services);

// Add-ins whose first value is 0 are placed at their nodes and take the game mode; the others
// are switched off (mode 0).
void place_addins(const cocpit_vehicle& v, u32 game_mode, i_gobjects* gobjects, i_addins* addins);

// Lamp lights at their nodes with their colours, ranges and cones; lamps that no instrument has
// driven yet light with power (byte 96 of the state block). Then the interior light takes the
// eye's world matrix.
void update_lamps(cocpit_vehicle* v, const cocpit_desc_body& desc, const unit_state_block& block,
                  const panel_services& services);

} // namespace cockpit
