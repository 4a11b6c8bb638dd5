// The material library over a real table and the real archive manager, with counting stand-ins of
// the effect and texture managers, so that every reference taken is seen to be given back.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "core/state.h"
#include "pack/cfgpack.h"
#include "pack/mesh.h"
#include "render/materials/material_library.h"
#include "render/meshes/mesh_manager.h"
#include "shell/data/arcman.h"
#include "tests/shell/data/data_objman.h"
#include "tests/support/temp_dir.h"

namespace {

// Effects by name; "missing" is not in the catalogue. Counts references per name.
class counting_effman : public i_effman {
public:
    explicit counting_effman(i_objman* m) : i_effman(m, "i_effman", "effman") {}
    ID3DXEffect** get_effect(const char* name, bool) override
    {
        if (std::string(name) == "missing")
            throw h_except_effect(name);
        ++references[name];
        return &slots[name];
    }
    void release_effect(ID3DXEffect** effect) override
    {
        for (auto& [name, slot] : slots) {
            if (&slot == effect)
                --references[name];
        }
    }
    std::map<std::string, ID3DXEffect*> slots; // no compiled effect: materials stay incomplete
    std::map<std::string, int> references;
};

// Textures by name; "missing" throws, "broken" has a record without a texture.
class counting_texman : public i_texman {
public:
    explicit counting_texman(i_objman* m) : i_texman(m, "i_texman", "texman") {}
    s_tex_handle* acquire_texture(s_tex_handle* out, const char* name, const char*, u32 group) override
    {
        const std::string key = name;
        if (key == "missing")
            throw h_except_texture(key);
        groups[key] = group;
        slots.try_emplace(key, key == "broken" ? nullptr : reinterpret_cast<IDirect3DTexture9*>(&slots));
        ++references[key]; // a handle holds its reference also while its texture is absent
        *out = {&slots[key], 0};
        return out;
    }
    u32 release_texture(s_tex_handle* h) override
    {
        for (auto& [name, slot] : slots) {
            if (&slot == h->texture)
                --references[name];
        }
        *h = s_tex_handle{};
        return 0;
    }
    HRESULT bind_texture(const s_tex_handle* h, u32 sampler) override
    {
        bound[sampler] = "";
        for (auto& [name, slot] : slots) {
            if (&slot == h->texture)
                bound[sampler] = name;
        }
        return S_OK;
    }
    s_tex_handle* create_dynamic_texture(s_tex_handle* out, const char*, const void*, u32, u32, u32, u32) override
    {
        return out;
    }
    s_tex_handle* create_texture(s_tex_handle* out, const char*, const char*, u32, u32) override { return out; }
    s_tex_handle* acquire_entry_texture(s_tex_handle* out, const char*, fmap::h_resmap*, u32, u32, bool) override
    {
        return out;
    }
    bool copy_texture(const s_tex_handle*, const char*) override { return false; }
    bool load_source_level(const s_tex_handle*, IDirect3DSurface9*, u32) override { return false; }
    void cancel_streaming(const s_tex_handle*) override {}
    bool is_texture_ready(const s_tex_handle*) override { return false; }

    std::map<std::string, IDirect3DTexture9*> slots;
    std::map<std::string, int> references;
    std::map<std::string, u32> groups;
    std::map<u32, std::string> bound;
};

class library_objman : public test::data_objman {
public:
    library_objman() : archives(this) { arcman = &archives; }
    shell::archive_manager archives;
};

struct library_deleter {
    void operator()(base::i_object* o) const { delete o; }
};

class matlib_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        objman.archives.set_root((dir / "data").c_str());
        pack::cfgpack_writer table;
        const u32 node = table.add_node("i_matlib:matlib", pack::cfgpack_writer::root);
        table.set_columns(node, "ssuuuufffffssssssss");
        auto row = [](const char* name, const char* effect, u32 colour0, std::vector<std::string> stages) {
            std::vector<pack::cfg_cell> cells = {pack::cell_str(name),    pack::cell_str(effect),
                                                 pack::cell_u32(colour0), pack::cell_u32(0xFF000000u),
                                                 pack::cell_u32(0),       pack::cell_u32(0xFFFFFFFFu)};
            for (float v : {0.5f, 0.0f, 1.0f, 1.0f, 1.0f})
                cells.push_back(pack::cell_f32(v));
            stages.resize(8);
            for (const std::string& s : stages)
                cells.push_back(pack::cell_str(s));
            return cells;
        };
        table.add_row(node, row("armour", "plain", 0x80FF0000u, {"a", "", "c"}));
        table.add_row(node, row("glass", "missing", 0xFFFFFFFFu, {"g"}));
        dir.write("data\\shared\\tabs\\materials.cfgpack", table.image(true));
        objman.archives.build_search_folders("config\\paths.cfgpack", (dir / "none.cfgpack").c_str(),
                                             "i_objman:objman");
        objman.add(&effects);
        objman.add(&textures);
        base::h_mes_objdesc desc("matlib", &objman);
        library.reset(new render::material_library(&desc));
        objman.add(library.get());
        send(library.get(), "sync");
        send(library.get(), "generate");
    }

    static void send(base::i_object* target, const char* name)
    {
        base::h_message msg(name);
        target->handle_message(&msg);
    }

    u32 find(const char* name) { return library->find_material(name, false, 0); }

    test::temp_dir dir;
    library_objman objman;
    counting_effman effects{&objman};
    counting_texman textures{&objman};
    std::unique_ptr<render::material_library, library_deleter> library;
};

TEST_F(matlib_test, table_rows_become_materials_and_unknown_names_give_dummy)
{
    EXPECT_EQ(library->material_count(), 3u);
    const u32 dummy = find("dummy");
    EXPECT_EQ(dummy, 0u);
    const s_material* armour = library->get_material(find("armour"));
    EXPECT_FLOAT_EQ(armour->colours[0][0], 1.0f);
    EXPECT_FLOAT_EQ(armour->colours[0][1], 0.0f);
    EXPECT_NEAR(armour->colours[0][3], 0.50196f, 1e-5f);
    EXPECT_EQ(armour->stage_count, 3u);
    EXPECT_EQ(armour->table, 1u);
    EXPECT_EQ(library->find_material("nothing", false, 0), dummy);
    EXPECT_EQ(library->find_material("", true, 5), dummy);
    EXPECT_EQ(library->get_material(dummy)->group, 5u);

    // Acquiring requests the named stages only, and a missing stage leaves the material incomplete.
    const u32 id = library->find_material("armour", true, 2);
    EXPECT_EQ(textures.references["a"], 1);
    EXPECT_EQ(textures.references["c"], 1);
    EXPECT_EQ(textures.groups["a"], 2u);
    EXPECT_EQ(textures.references.count(""), 0u);
    EXPECT_EQ(library->get_material(id)->incomplete, 1u);
    // A second find of an acquired material adds no reference; releasing a table material keeps it.
    library->find_material("armour", true, 2);
    EXPECT_EQ(library->get_material(id)->references, 1u);
    library->release_material(id);
    EXPECT_EQ(library->get_material(id)->references, 0u);
    EXPECT_EQ(find("armour"), id);

    // An effect the manager does not have ends the acquisition quietly.
    const u32 glass = library->find_material("glass", true, 0);
    EXPECT_EQ(library->get_material(glass)->acquired, 1u);
    EXPECT_EQ(library->get_material(glass)->incomplete, 1u);

    library->bind_stage_textures(id, 4, 1, 0);
    ASSERT_EQ(textures.bound.size(), 2u);
    EXPECT_EQ(textures.bound[4], ""); // stage 1 is empty: a null handle
    EXPECT_EQ(textures.bound[5], "c");

    library->reload_library(nullptr, false);
    EXPECT_EQ(library->material_count(), 5u); // the rows again; the older copies are found first
    EXPECT_EQ(find("armour"), id);
    library->reload_library(nullptr, true);
    EXPECT_EQ(library->material_count(), 3u);
    EXPECT_GT(find("dummy"), 4u); // ids are not reused
    EXPECT_EQ(textures.references["a"], 0);
    EXPECT_EQ(textures.references["c"], 0);
    EXPECT_EQ(effects.references["plain"], 0);
}

s_material description(const char* texture)
{
    s_material d = s_material::make_default();
    d.name = "made";
    d.effect_name = "plain";
    d.stage_count = 1;
    d.stages[0].texture_name = texture;
    return d;
}

TEST_F(matlib_test, added_materials_own_their_references_and_give_each_back_once)
{
    s_material d = description("t1");
    const u32 id = library->add_material(&d, true, 3);
    EXPECT_EQ(effects.references["plain"], 1);
    EXPECT_EQ(textures.references["t1"], 1);

    // Equal except in value 0 and an alpha: found, with one more reference.
    s_material alike = d;
    alike.values[0] = 9;
    alike.colours[1][3] = 0.5f;
    EXPECT_EQ(library->find_equal_material(&alike), id);
    alike.values[1] = 0.5f;
    EXPECT_EQ(library->find_equal_material(&alike), none_u32);

    // A copy of an acquired material does not borrow its references.
    const s_material acquired_copy = *library->get_material(id);
    const u32 twin = library->add_material(&acquired_copy, true, 3);
    EXPECT_EQ(effects.references["plain"], 2);
    EXPECT_EQ(textures.references["t1"], 2);

    // A new look releases the old one; the same look keeps it without taking more.
    s_material other = description("t2");
    library->assign_material(twin, &other);
    EXPECT_EQ(textures.references["t1"], 1);
    EXPECT_EQ(library->find_equal_material(&other), twin); // it has other's look now
    library->release_material(twin);                       // 1 reference left
    s_material same = description("t2");
    same.values[2] = 0.25f;
    library->assign_material(twin, &same);
    EXPECT_EQ(library->get_material(twin)->values[2], 0.25f);
    library->release_material(twin);
    EXPECT_EQ(textures.references["t2"], 0);

    library->release_material(id);
    library->release_material(id);
    EXPECT_EQ(effects.references["plain"], 0);
    EXPECT_EQ(textures.references["t1"], 0);

    // A texture the manager does not have: incomplete, nothing thrown.
    s_material lost = description("missing");
    const u32 lost_id = library->add_material(&lost, true, 0);
    EXPECT_EQ(library->get_material(lost_id)->incomplete, 1u);
    library->release_material(lost_id);
    EXPECT_EQ(effects.references["plain"], 0);
}

// A default-pool texture is absent from its handle while the device is lost, and the handle still
// holds its reference: the material gives it back, and acquiring again does not take a second.
TEST_F(matlib_test, stage_textures_are_released_and_kept_by_their_handles_while_the_device_is_lost)
{
    s_material d = description("t1");
    const u32 id = library->add_material(&d, true, 0);
    ASSERT_EQ(textures.references["t1"], 1);
    textures.slots["t1"] = nullptr; // lost with the device
    s_material same = description("t1");
    same.values[2] = 0.5f;
    library->assign_material(id, &same); // the same look: the stage stays held
    library->find_material("made", true, 0);
    EXPECT_EQ(textures.references["t1"], 1);
    EXPECT_EQ(library->get_material(id)->incomplete, 1u);
    library->release_material(id);
    library->release_material(id);
    EXPECT_EQ(library->get_material(id), nullptr);
    EXPECT_EQ(textures.references["t1"], 0);
    EXPECT_EQ(effects.references["plain"], 0);
}

// The mesh manager's automatic materials: one per geometry record that is not "PNTl", equal
// descriptors sharing one material.
TEST_F(matlib_test, meshes_make_automatic_materials_from_their_descriptors)
{
    pack::mesh_source s;
    s.materials.push_back({"hull", "", {1, 0.5f, 0, 1}, 50, 3, 200});
    for (const char* tag : {"PNTl", "GXT1", "GXT1"}) {
        pack::mesh_geometry g;
        g.tag = tag;
        s.geometry.push_back(g);
    }
    s.nodes.resize(1);
    s.nodes[0].name = "root";
    const std::string path = dir.write("auto.go2", pack::mesh_image(s));
    base::h_mes_objdesc desc("gobjects", &objman);
    std::unique_ptr<render::mesh_manager, library_deleter> meshes(new render::mesh_manager(&desc));
    send(meshes.get(), "sync");
    const u32 id = meshes->create_instance(path.c_str(), true, nullptr, false);
    meshes->create_auto_materials(id, "winter", "plain", 1);
    EXPECT_EQ(meshes->get_material_id(id, 0), none_u32);
    const u32 m = meshes->get_material_id(id, 1);
    ASSERT_NE(m, none_u32);
    EXPECT_EQ(meshes->get_material_id(id, 2), m);
    const s_material* made = library->get_material(m);
    EXPECT_EQ(made->references, 2u);
    EXPECT_EQ(made->stage_count, 1u);
    EXPECT_FLOAT_EQ(made->colours[1][2], 0.5f);
    EXPECT_FLOAT_EQ(made->values[0], 3.0f);
    EXPECT_FLOAT_EQ(made->values[2], 2.0f);
    EXPECT_STREQ(made->texture_variant, "winter");
    meshes->release_materials(id);
    EXPECT_EQ(textures.references["hull"], 0);
    EXPECT_EQ(effects.references["plain"], 0);
}

// A load restores instances with their material ids: each holds its materials again, and the
// instances that the load replaces give theirs back, so that a material shared by a restored
// instance and one released after the load stays while the restored one draws with it.
TEST_F(matlib_test, instances_restored_by_a_load_hold_their_materials)
{
    pack::mesh_source s;
    s.materials.push_back({"hull", "", {1, 1, 1, 1}, 0, 0, 100});
    s.geometry.emplace_back().tag = "GXT1";
    s.nodes.resize(1);
    s.nodes[0].name = "root";
    const std::string path = dir.write("tank.go2", pack::mesh_image(s));
    base::h_mes_objdesc desc("gobjects", &objman);
    std::unique_ptr<render::mesh_manager, library_deleter> meshes(new render::mesh_manager(&desc));
    send(meshes.get(), "sync");
    auto make = [&] {
        const u32 id = meshes->create_instance(path.c_str(), true, nullptr, false);
        meshes->create_auto_materials(id, "", "plain", 0);
        return id;
    };
    auto release = [&](u32 id) {
        meshes->release_materials(id);
        meshes->release_instance(id, false);
    };
    const u32 first = make();
    const u32 second = make();
    const u32 shared = meshes->get_material_id(first, 0);
    ASSERT_EQ(meshes->get_material_id(second, 0), shared);
    std::vector<char> stream;
    base::h_mes_save save(&stream);
    meshes->handle_message(&save);

    release(first);
    base::h_state_buf in(stream);
    base::h_mes_load load(&in);
    meshes->handle_message(&load);
    EXPECT_EQ(in.errors, 0u);
    send(meshes.get(), "loaded");
    ASSERT_EQ(meshes->get_material_id(first, 0), shared);
    EXPECT_EQ(library->get_material(shared)->references, 2u);

    release(second);
    const s_material* drawn = library->get_material(shared);
    ASSERT_NE(drawn, nullptr) << "freed while the restored instance draws with it";
    EXPECT_EQ(drawn->references, 1u);
    EXPECT_EQ(textures.references["hull"], 1);
    release(first);
    EXPECT_EQ(library->get_material(shared), nullptr);
    EXPECT_EQ(textures.references["hull"], 0);
    EXPECT_EQ(effects.references["plain"], 0);
}

} // namespace
