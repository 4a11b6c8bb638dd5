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

inline constexpr const char* desc_file = "tabs\\cocpits.cfgpack";

// Reads node of reader over body. animch turns "panims" names into channels; null gives -1.
void read_description(cocpit_desc_body* body, h_ac_reader* reader, u32 node, i_animch* animch);

// Replaces descs by the descriptions under the section named identity in every folder's file,
// folder by folder. Reading again therefore gives the same descriptions, never doubled rows.
void load_descriptions(desc_table* descs, h_arcman* arcman, const char* identity, i_animch* animch);

} // namespace cockpit
