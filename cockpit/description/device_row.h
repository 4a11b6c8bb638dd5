#pragma once
// One "plc_states" row: a device of a crew place.
#include "api/cockpit/desc.h"

class h_ac_reader;

namespace cockpit {

// A device with the values of a row that supplies nothing.
cocpit_device new_device();
// Reads row of node into a new device and applies the unit conversions and clamps.
cocpit_device read_device_row(h_ac_reader* reader, u32 node, u32 row);

} // namespace cockpit
