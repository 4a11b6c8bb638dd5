#pragma once
// Building a vehicle's cockpit record at "generate" from its unit and its description: meshes and
// scene entries, node links, hidden nodes, crew, periscopes, devices with their views and sights,
// instruments, ammunition, add-ins and lights. Rows that name a place, view, mesh or list outside
// their ranges are skipped, and nodes that are not found are never handed on.
#include "api/cockpit/desc.h"
#include "cockpit/description/desc_table.h"
#include "cockpit/vehicle/members.h"
#include "cockpit/vehicle/vehicle.h"

class i_addins;
class i_deflocal;
class i_gobjects;
class i_lights;
class i_meshbase;
class i_scenecplx;
class i_scenespr;
class i_sightman;
struct light_desc;

namespace cockpit {

struct setup_services {
    i_gobjects* gobjects;
    i_scenecplx* scenecplx;
    i_meshbase* meshbase;
    i_sightman* sightman;
    i_addins* addins;
    i_lights* lights;
    i_deflocal* deflocal; // optional
};

// The play area (min x, min z, max x, max z) and the areas grown around it by the terrain margin.
struct play_areas {
    float play[4];
    float warning[4]; // grown by 0.2 x the margin
    float unit[4];    // grown by 0.25 x the margin
};
play_areas make_play_areas(const float* map_rect, float margin);
// Whether the point's x and z lie in an area of those, its upper edges outside.
inline bool inside_area(const float* area, const float* p)
{
    return area[0] <= p[0] && p[0] < area[2] && area[1] <= p[2] && p[2] < area[3];
}

// The vehicle's unit, the area it may move in and its own mesh.
void attach_unit(cocpit_vehicle* v, unit* vehicle, const play_areas& areas);
// The description of a cockpit type name (cut to 61 characters), -1 for none.
i32 find_vehicle_desc(const desc_table& descs, const char* cockpit_type);

// Every step of the vehicle setup that needs only the description and the services, up to the
// instruments, the ammunition and the binocular reticle. The record's arrays are rebuilt, so a
// second "generate" gives the same record.
void setup_vehicle(cocpit_vehicle* v, cocpit_desc_body* desc, const setup_services& s);
// The ammunition and weapon entries of the five places from the unit's lists.
void setup_ammunition(cocpit_vehicle* v, const cocpit_desc_body& desc);
// Stabiliser, engine, fire control and lights on, in this order.
void switch_systems_on(unit* vehicle);
void setup_addins(cocpit_vehicle* v, const cocpit_desc_body& desc, const setup_services& s);
// The lamps' nodes and lights and the interior light; a light whose id the record holds is kept.
void setup_lights(cocpit_vehicle* v, const cocpit_desc_body& desc, const setup_services& s);
// What the light module is asked to make for a lamp row, and for the description's interior light.
light_desc lamp_light(const lamp_row& row);
light_desc interior_light(const cocpit_desc_body& desc);

// The marker sprite set and its three sprites, placed for a back buffer of that size in pixels.
// What a former "generate" made is placed again, not made twice.
void make_marker_sprites(i_scenespr* scenespr, u32 width, u32 height, cockpit_members* m);
// The marker set's matrix takes the sprites' rectangles, in pixels of a back buffer of that size,
// to the screen. It is made again only when the size differs from the one it was made for (a
// video-mode change, or a load, which leaves the set as the saving run had it).
void fit_marker_matrix(i_scenespr* scenespr, u32 width, u32 height, cockpit_members* m);

} // namespace cockpit
