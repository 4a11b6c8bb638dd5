/*
 * Converts a device record between its form in memory and the fixed saved form. Both directions go
 * through one copying template, so a field added there is carried both ways; the strings are left
 * out of it and are handled by the two callers.
 */
#include "cockpit/state/stored_device.h"

#include <cstring>

namespace cockpit {

namespace {

// Every field but the strings, in both directions.
template <class From, class To> void copy_plain_fields(const From& f, To* t)
{
    std::memcpy(t->offset_v, f.offset_v, sizeof t->offset_v);
    std::memcpy(t->limits, f.limits, sizeof t->limits);
    std::memcpy(t->default_look, f.default_look, sizeof t->default_look);
    t->param_angle = f.param_angle;
    t->param_id = f.param_id;
    t->ellipse = f.ellipse;
    t->pitch_centre = f.pitch_centre;
    t->value_a = f.value_a;
    t->sight_key = f.sight_key;
    t->mesh_index = f.mesh_index;
    t->type = f.type;
    t->view_kind = f.view_kind;
    t->view_index = f.view_index;
    t->place = f.place;
    t->tag = f.tag;
    std::memcpy(t->readout, f.readout, sizeof t->readout);
    // A readout that fills the whole field has no end mark, so its last byte is forced to zero.
    t->readout[sizeof t->readout - 1] = '\0';
    t->flags = f.flags;
    t->on = f.on;
}

} // namespace

stored_device to_stored(const cocpit_device& d)
{
    stored_device s;
    // Clearing first gives the padding, reserved bytes and string words a fixed value in the
    // stream.
    std::memset(&s, 0, sizeof s);
    copy_plain_fields(d, &s);
    return s;
}

cocpit_device from_stored(const stored_device& s, const cocpit_device* strings)
{
    cocpit_device d;
    std::memset(&d, 0, sizeof d);
    copy_plain_fields(s, &d);
    if (strings) {
        std::memcpy(d.names, strings->names, sizeof d.names);
        std::memcpy(d.anim_names, strings->anim_names, sizeof d.anim_names);
    }
    return d;
}

} // namespace cockpit
