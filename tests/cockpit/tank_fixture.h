/*
 * Writes the test tank's cockpit files into a temporary directory and reads them back into
 * description tables through a real archive manager. Construction leaves the files in place, load
 * can then fill any number of tables, and tank looks up the one description in a loaded table.
 */
#pragma once
// The test tank's cockpit descriptions, read through the shell's archive manager from two data
// folders: the locale folder (first) and the shared folder (second).
#include <string>

#include "cockpit/animation/key_sounds.h"
#include "cockpit/description/desc_reader.h"
#include "core/dirs.h"
#include "tests/support/outside/render_objman.h"
#include "tests/support/tank/tank.h"
#include "tests/support/temp_dir.h"

namespace test {

struct tank_descriptions {
    // The default member initialisers run before this body, so the manager already exists when the
    // folders and files are made; they need to be there by the time load is called.
    tank_descriptions()
    {
        base::create_dirs((first_folder() + "tabs\\").c_str());
        base::create_dirs((second_folder() + "tabs\\").c_str());
        write_tank_cockpit(first_folder(), second_folder());
    }

    // Drops the last character of the directory's path, its trailing separator.
    std::string root() const { return dir.path().substr(0, dir.path().size() - 1); }
    std::string first_folder() const { return dir / "loc_eng\\"; }
    std::string second_folder() const { return dir / "shared\\"; }

    void load(cockpit::desc_table* descs)
    {
        cockpit::load_descriptions(descs, manager.get_arcman(), tank_cockpit_identity, {&channels, &key_sounds});
    }

    const cocpit_desc_body& tank(const cockpit::desc_table& descs) const
    {
        // A type that is not found gives a negative index, which the cast turns into a huge one,
        // so at() throws instead of returning a wrong row.
        return descs.at(static_cast<u32>(cockpit::find_desc(descs, fixed_string(tank_cockpit_type)))).body;
    }

    temp_dir dir;
    render_objman manager{root()};
    test_animch channels{&manager, {"turret_ch", "hatch_ch"}};
    test_audioman sounds{&manager};
    cockpit::key_sounds key_sounds{&sounds};
};

} // namespace test
