#pragma once
// Reading cockpit descriptions from the compiled tables of every data folder. A later folder's
// description of an existing name is read over the earlier one: parameters it holds replace the
// earlier values, tables it holds replace the earlier rows, and its "plc_states" rows are added
// after the earlier ones.
#include "cockpit/description/desc_table.h"

class h_ac_reader;
class h_arcman;
class i_animch;

namespace cockpit {

class key_sounds;

inline constexpr const char* desc_file = "tabs\\cocpits.cfgpack";

// The outside objects that turn names of a description into their ids: animation channels of
// "panims" rows and sounds of animation keys. A missing one gives -1 ids.
struct desc_services {
    i_animch* animch = nullptr;
    key_sounds* sounds = nullptr;
};

// Reads node of reader over body.
void read_description(cocpit_desc_body* body, h_ac_reader* reader, u32 node, const desc_services& services);

// Replaces descs by the descriptions under the section named identity in every folder's file,
// folder by folder. Reading again therefore gives the same descriptions, never doubled rows; the
// key sounds that the new descriptions no longer name are released, so nothing may be playing them.
void load_descriptions(desc_table* descs, h_arcman* arcman, const char* identity, const desc_services& services);

} // namespace cockpit
