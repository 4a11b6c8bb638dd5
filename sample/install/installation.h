#pragma once
// The sample installation's data, written from the readable sources of the sample folder into an
// installation folder (the one that holds, or will hold, starter.exe and the modules):
//   root\default.engcfg, root\programs.flatdata           the user's settings and the program
//   data\shared\tabs\materials.cfgpack                    the material table
//   data\shared\text\sample.textpack                      English and Russian texts
//   data\shared\effects\*.fxo, data\shared\fonts\*.qkfn   compiled effects and the font map
//   data\shared\packs\sample.qkp                          an archive of the meshes and textures
#include <string>

namespace sample_pack {

// sources is the sample folder; false with what failed in error.
bool write_installation(const std::string& sources, const std::string& folder, std::string* error);

} // namespace sample_pack
