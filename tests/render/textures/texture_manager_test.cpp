// The texture manager on a real device: the dummy, created and dynamic textures, mip-chain
// images from an archive streamed level by level, handles that stay put, and device loss.
#include "render/textures/texture_manager.h"

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "api/outside/messages.h"
#include "api/shell/resmap.h"
#include "pack/archive.h"
#include "pack/cfgpack.h"
#include "pack/image.h"
#include "render/textures/tex_rules.h"
#include "render/device/render_device.h"
#include "tests/support/outside/device_loss.h"
#include "tests/support/outside/outside.h"
#include "tests/support/outside/render_objman.h"
#include "tests/support/temp_dir.h"

namespace {

using render::texture_manager;

// Level k of the test chains is filled with colours[k].
const std::vector<u32> level_colours = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005,
                                        0xFF000006, 0xFF000007, 0xFF000008, 0xFF000009};

// Reads the first texel of a level as ARGB whatever the texture's format or pool. The level is
// converted into a system-memory A8R8G8B8 surface, which can be locked even when the texture
// itself cannot. One texel is enough because the test images are one solid colour per level. A
// level that does not exist gives 0.
u32 texel(IDirect3DTexture9* texture, u32 level)
{
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(texture->GetSurfaceLevel(level, &surface)))
        return 0;
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    IDirect3DDevice9* device = nullptr;
    texture->GetDevice(&device);
    IDirect3DSurface9* copy = nullptr;
    device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, surface, nullptr, nullptr, D3DX_FILTER_NONE, 0);
    D3DLOCKED_RECT locked{};
    u32 value = 0;
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        value = *static_cast<const u32*>(locked.pBits);
        copy->UnlockRect();
    }
    // The copy, the level and the device pointer each hold a reference, and GetDevice added one as
    // well. Leaving any of them would upset the refcount checks below.
    copy->Release();
    surface->Release();
    device->Release();
    return value;
}

// Release returns the count left after it, so adding one reference and dropping it again reads the
// count without changing it: 1 goes to 2 and comes back as 1.
u32 refcount(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// Sets up a hidden world for each test: a temporary directory as the root, a window, an
// environment, a real render device and an archive with one good and one damaged image. The
// texture manager is not made here but by make(), so that a test can first write its files,
// environment values and memory sizes.
class texture_manager_test : public ::testing::Test {
protected:
    texture_manager_test() : manager(root_of(dir))
    {
        window = new test::test_window(&manager, 64, 64);
        env = new test::test_env(&manager);
        env->set("i_render:render", "gamma", pack::cell_f32(1.0f));
        base::h_mes_objdesc desc("render", &manager, nullptr);
        render = new render::render_device(&desc);
        manager.add_object(window);
        manager.add_object(env);
        manager.add_object(render);
        pack::archive_writer arc;
        // 256 x 256 halves down to 1 x 1 in nine levels, one for each entry of level_colours, so a
        // texel tells which source level it came from.
        arc.add("hull", "texture", "loc_def",
                pack::atf_image(0x38424752, pack::solid_rgb8_chain(256, 256, level_colours)));
        // A good 8 x 8 chain with its last byte cut off, so the stored data is shorter than its
        // levels need.
        std::string damaged = pack::atf_image(0x38424752, pack::solid_rgb8_chain(8, 8, level_colours));
        damaged.resize(damaged.size() - 1);
        arc.add("broken", "texture", "loc_def", damaged);
        arc.write(dir / "tex.qkp", 0);
        archive.open((dir / "tex.qkp").c_str());
    }

    // Takes things down in reverse order of use: the texture manager first, while the device and
    // the archive it reads from are still there, and the window last, after the device that draws
    // to it.
    ~texture_manager_test() override
    {
        // Null when a test ended before make() had run.
        if (tm)
            tm->destroy();
        archive.close_locked();
        render->destroy();
        env->destroy();
        window->destroy();
    }

    // Static, because it runs in the initialiser list before the fixture is complete. It drops the
    // last character of the directory's path, which here is the closing separator; path() must not
    // be empty.
    static std::string root_of(const test::temp_dir& d)
    {
        std::string root = d.path();
        root.pop_back();
        return root;
    }

    // The texture manager with these creation parameters, after the first "generate".
    texture_manager& make(const std::vector<std::pair<std::string, pack::cfg_cell>>& params)
    {
        // The settings have to be complete before the constructor runs, since the manager gets
        // them through the description's reader.
        for (const auto& [key, value] : params)
            settings.set("i_texman:texman", key, value);
        base::h_mes_objdesc desc("texman", &manager, settings.reader());
        tm = new texture_manager(&desc);
        manager.add_object(tm);
        manager.sync_all();
        h_mes_activate active(true);
        render->handle_message(&active);
        base::h_message generate("generate");
        // The render device handles "generate" ahead of the texture manager, whose textures are
        // made on that device. Keep this order.
        render->handle_message(&generate);
        tm->handle_message(&generate);
        return *tm;
    }

    // Asks the device itself, not the manager, for a state of stage 0, so a test sees what a bind
    // really set.
    DWORD sampler_state(D3DSAMPLERSTATETYPE type)
    {
        DWORD value = 0;
        render->get_device()->GetSamplerState(0, type, &value);
        return value;
    }

    u32 entry(const char* name) { return archive.find(name, "texture", "loc_def"); }

    // Searches by the format string as logged, not by the expanded text, so it matches whatever
    // table name was filled in. The result points into manager.log_lines and is null when there is
    // no such line.
    const test::log_line* format_table_line() const
    {
        for (const test::log_line& line : manager.log_lines)
            if (line.format == "Try to load texture formats from '%$'")
                return &line;
        return nullptr;
    }

    // Calls the manager directly, without the render device, so one call is exactly one step of
    // streaming and fading.
    void tick(texture_manager& t, float seconds)
    {
        h_mes_tick msg(seconds);
        t.handle_message(&msg);
    }

    // Must stay ahead of manager: members are built in this order and manager's initialiser reads
    // the directory's path. It also makes the directory go last.
    test::temp_dir dir;
    test::render_objman manager;
    test::test_window* window = nullptr;
    test::test_env* env = nullptr;
    render::render_device* render = nullptr;
    // Owned by the fixture and destroyed in its destructor. The tests hide it behind a local of
    // the same name that points to the same object.
    texture_manager* tm = nullptr;
    test::test_settings settings;
    fmap::h_resmap archive;
};

// A name with no source is an error that throws, while a known source that cannot be read only
// leaves a null texture, as later tests show.
TEST_F(texture_manager_test, dummy_exists_and_unknown_names_throw)
{
    auto* tm = &make({});
    s_tex_handle h;
    tm->acquire_texture(&h, "dummy", "winter", 0xFFFFFFFF);
    ASSERT_NE(h.get(), nullptr);
    // Magenta is the dummy's own colour; several tests use it to tell the dummy from a loaded
    // image.
    EXPECT_EQ(texel(h.get(), 0), 0xFFFF00FFu);
    tm->release_texture(&h);
    EXPECT_TRUE(h.is_null());
    EXPECT_THROW(tm->acquire_texture(&h, "nothing", nullptr, 0), i_texman::h_except_texture);
}

// With im_load_mip at 2 the acquire uploads the two smallest of nine levels and leaves seven. Each
// tick then uploads one more, working down to level 0, and levels_left is both the count still to
// come and the number of the smallest-numbered level present.
TEST_F(texture_manager_test, streams_a_mip_chain_smallest_level_first)
{
    auto* tm = &make({{"use_std_loader", pack::cell_bool(false)}, {"im_load_mip", pack::cell_u32(2)}});
    s_tex_handle h;
    tm->acquire_entry_texture(&h, "", &archive, entry("hull"), 0, false);
    ASSERT_NE(h.get(), nullptr);
    const render::s_texture_entry* rec = tm->record_of(&h);
    ASSERT_EQ(h.get()->GetLevelCount(), 9u);
    EXPECT_EQ(rec->levels_left, 7u); // levels 8 and 7 are there
    EXPECT_EQ(texel(h.get(), 8), level_colours[8]);
    EXPECT_EQ(texel(h.get(), 7), level_colours[7]);
    EXPECT_FALSE(tm->is_texture_ready(&h));

    // Runs for 6 down to 0 and stops when the unsigned counter wraps: 0xFFFFFFFF + 1 is 0. That
    // makes seven ticks, one for each level left.
    for (u32 left = 6; left + 1 > 0; --left) {
        tick(*tm, 0.01f);
        EXPECT_EQ(rec->levels_left, left);
    }
    EXPECT_EQ(texel(h.get(), 0), level_colours[0]);
    EXPECT_EQ(texel(h.get(), 6), level_colours[6]);
    // All levels are uploaded by now, but the fade still has to finish. The limit of 1000 ticks,
    // ten seconds of game time, keeps a fade that never ends from hanging the test.
    for (int i = 0; i < 1000 && !manager.logged("Transmit of all textures finished!"); ++i)
        tick(*tm, 0.01f);
    EXPECT_TRUE(tm->is_texture_ready(&h));
    EXPECT_EQ(rec->shown_from, 0u);
    EXPECT_TRUE(manager.logged("Transmit of all textures finished!"));
    tm->release_texture(&h);
    EXPECT_EQ(tm->live_count(), 1u); // the dummy only: the entry's record went with its texture
}

TEST_F(texture_manager_test, a_source_that_vanishes_mid_stream_leaves_the_texture_null)
{
    dir.write("shared\\textures\\going.atf",
              pack::atf_image(0x38424752, pack::solid_rgb8_chain(256, 256, level_colours)));
    auto* tm = &make({{"use_std_loader", pack::cell_bool(false)}, {"im_load_mip", pack::cell_u32(2)}});
    IDirect3DDevice9* device = render->get_device();
    // Taken after make() and before the first acquire, so any difference later comes from this
    // texture alone.
    const u32 without = refcount(device); // every texture holds a reference to its device
    s_tex_handle a, b;
    tm->acquire_texture(&a, "going", nullptr, 0xFFFFFFFF);
    tm->acquire_texture(&b, "going", nullptr, 0xFFFFFFFF);
    ASSERT_NE(a.get(), nullptr);
    // One more and not two: both acquires share a single texture.
    EXPECT_EQ(refcount(device), without + 1);
    ASSERT_TRUE(DeleteFileA((dir / "shared\\textures\\going.atf").c_str()));
    // The acquire loaded only two levels, so the next ticks have to go back to the deleted file
    // and fail there.
    for (int i = 0; i < 4; ++i)
        tick(*tm, 0.01f);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(refcount(device), without) << "the texture is gone, with both references of its holders";
    EXPECT_TRUE(manager.logged("Loading of all textures finished!"));
    // Binding a handle whose texture was lost is no error, and the handle counts as ready because
    // nothing is left to load.
    EXPECT_EQ(tm->bind_texture(&a, 0), D3D_OK);
    EXPECT_TRUE(tm->is_texture_ready(&a));
    tm->release_texture(&a);
    tm->release_texture(&b);
    EXPECT_TRUE(b.is_null());
    // The dummy and the record of "going", which stays listed although its file is gone.
    EXPECT_EQ(tm->live_count(), 2u) << "the catalogue record stays";
}

// Three levels, 8 to 6, are there after the acquire, and a transmit time of one second makes the
// fade slow enough to catch in the middle. The bind has to limit the sampler to the level fading
// in and bias it towards the coarser one.
TEST_F(texture_manager_test, binding_fades_the_next_level_in)
{
    auto* tm = &make({{"use_std_loader", pack::cell_bool(false)},
                      {"im_load_mip", pack::cell_u32(3)},
                      {"transmit_time", pack::cell_f32(1.0f)}});
    s_tex_handle h;
    tm->acquire_entry_texture(&h, "", &archive, entry("hull"), 0, false);
    tick(*tm, 0.25f); // uploads level 5; level 6 is shown fully
    tick(*tm, 0.25f); // level 4 uploaded; the timer of level 5 runs
    tm->bind_texture(&h, 0);
    EXPECT_EQ(sampler_state(D3DSAMP_MAXMIPLEVEL), 5u);
    const DWORD bias_bits = sampler_state(D3DSAMP_MIPMAPLODBIAS);
    float bias = 0.0f;
    // The sampler state carries the float's bits in a DWORD, so they are copied as bytes; a
    // conversion would turn the bit pattern into a huge number.
    std::memcpy(&bias, &bias_bits, sizeof bias);
    // 5.5 is half way from level 6, fully shown, to level 5.
    EXPECT_FLOAT_EQ(bias, 6.0f - 0.5f);
    tm->cancel_streaming(&h);
    EXPECT_TRUE(tm->is_texture_ready(&h));
    // Once streaming is cancelled a new bind lifts the limit, and level 0 may be used again.
    tm->bind_texture(&h, 0);
    EXPECT_EQ(sampler_state(D3DSAMP_MAXMIPLEVEL), 0u);
    tm->release_texture(&h);
}

TEST_F(texture_manager_test, damaged_images_leave_the_texture_null)
{
    auto* tm = &make({{"use_std_loader", pack::cell_bool(false)}});
    s_tex_handle h;
    tm->acquire_entry_texture(&h, "", &archive, entry("broken"), 0, false);
    // The handle still gets its slot; only the texture in the slot is null. So is_null() and get()
    // answer different questions, and the handle can be passed on to load_source_level, which
    // reports false.
    EXPECT_NE(h.texture, nullptr);
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_FALSE(tm->load_source_level(&h, nullptr, 0));
}

// A handle keeps the address of the slot that holds the texture pointer, not the texture itself.
// The slot must therefore not move when the manager's storage grows, and 200 further records are
// there to force growth.
TEST_F(texture_manager_test, handles_stay_valid_as_records_grow)
{
    auto* tm = &make({});
    const u32 pixels[4] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
    s_tex_handle first;
    tm->create_dynamic_texture(&first, nullptr, pixels, 2, 2, 4, 0);
    ASSERT_NE(first.get(), nullptr);
    IDirect3DTexture9** slot = first.texture;
    std::vector<s_tex_handle> more(200);
    for (s_tex_handle& h : more)
        tm->create_dynamic_texture(&h, "reg", pixels, 2, 2, 4, 0);
    EXPECT_EQ(first.texture, slot);
    // Looking up the record by the old handle must still lead to the same texture, not just to a
    // readable address.
    EXPECT_EQ(tm->record_of(&first)->texture, first.get());
    EXPECT_EQ(texel(first.get(), 0), 0xFF00FF00u);
    for (s_tex_handle& h : more)
        tm->release_texture(&h);
    // The dummy and first remain; unlike catalogue records, those of dynamic textures go with
    // their last release.
    EXPECT_EQ(tm->live_count(), 2u);

    s_tex_handle made;
    tm->create_texture(&made, "target", "", 16, 16);
    ASSERT_NE(made.get(), nullptr);
    // A created texture has a single reference, the holder's; the manager keeps none for itself.
    EXPECT_EQ(refcount(made.get()), 1u);
    ASSERT_TRUE(tm->copy_texture(&made, "dummy"));
    EXPECT_EQ(texel(made.get(), 0), 0xFFFF00FFu);
    tm->release_texture(&made);
    tm->release_texture(&first);
}

// Default-pool textures must be gone before a device can be reset. The manager drops them at
// "reninv" and loads them again at "renres", keeping the slots and the number of references each
// texture had.
TEST_F(texture_manager_test, default_pool_textures_come_back_after_a_reset)
{
    auto* tm = &make({{"use_std_loader", pack::cell_bool(false)}});
    s_tex_handle a, b, c;
    tm->acquire_entry_texture(&a, "", &archive, entry("hull"), 0, false);
    tm->acquire_entry_texture(&b, "", &archive, entry("hull"), 0, false);
    // The same archive entry with the same settings shares one record, hence one slot with two
    // references.
    ASSERT_EQ(a.texture, b.texture);
    tm->acquire_entry_texture(&c, "", &archive, entry("hull"), 0, true); // a record of its own
    ASSERT_NE(c.texture, a.texture);
    tm->release_texture(&c);

    base::h_message reninv("reninv"), renres("renres");
    tm->handle_message(&reninv);
    // Read through the slot, which stays in place while the texture in it is null.
    EXPECT_EQ(*a.texture, nullptr);
    // Stands in for b: releasing clears the handle it is given, and b is not used again.
    s_tex_handle b_copy = b;
    tm->release_texture(&b_copy); // given back while lost: one reference less to restore
    tm->handle_message(&renres);
    ASSERT_NE(a.get(), nullptr);
    // Two holders before the loss, one release during it, so one reference comes back.
    EXPECT_EQ(refcount(a.get()), 1u);
    EXPECT_EQ(texel(a.get(), 0), level_colours[0]);
    // The dummy and the entry that a still holds.
    EXPECT_EQ(tm->live_count(), 2u);

    tm->release_texture(&a);
    EXPECT_EQ(tm->live_count(), 1u);
    render->force_reset();           // "reninv" and "renres" through the device's own channels
    EXPECT_EQ(tm->live_count(), 1u); // nothing released comes back
}

// "reninv" stops the loading; managed textures keep their levels and stream on after "renres".
TEST_F(texture_manager_test, managed_textures_stream_on_after_a_reset)
{
    auto* tm = &make({{"use_std_loader", pack::cell_bool(false)},
                      {"im_load_mip", pack::cell_u32(2)},
                      {"managed", pack::cell_bool(true)}});
    s_tex_handle h;
    tm->acquire_entry_texture(&h, "", &archive, entry("hull"), 0, false);
    const render::s_texture_entry* rec = tm->record_of(&h);
    ASSERT_EQ(rec->levels_left, 7u);
    // Takes levels_left from 7 to 6 before the reset, so the streaming is interrupted part way.
    tick(*tm, 0.01f);
    base::h_message reninv("reninv"), renres("renres");
    tm->handle_message(&reninv);
    tm->handle_message(&renres);
    ASSERT_NE(h.get(), nullptr) << "managed: kept across the reset";
    // Six ticks for the six levels left. Had the reset started the stream over from the largest
    // remaining count, 7, one level would be missing here.
    for (int i = 0; i < 6; ++i)
        tick(*tm, 0.01f);
    EXPECT_EQ(rec->levels_left, 0u);
    EXPECT_EQ(texel(h.get(), 0), level_colours[0]);
    tm->release_texture(&h);
}

// A reload that fails at "renres" (the source is away for a moment) leaves its holders' references
// saved, and so does an acquire that fails; the acquire that loads the texture again gives it all
// of them, so that it stays while any holder is left.
TEST_F(texture_manager_test, a_texture_that_failed_to_come_back_keeps_its_holders_references)
{
    const std::string path = dir / "shared\\textures\\plain.atf";
    // Outside shared\textures, so that the moved file is out of the manager's reach but can be put
    // back.
    const std::string away = dir / "away.atf";
    dir.write("shared\\textures\\plain.atf",
              pack::atf_image(0x38424752, pack::solid_rgb8_chain(32, 32, level_colours)));
    auto* tm = &make({{"use_std_loader", pack::cell_bool(false)}});
    s_tex_handle a, b, c, d;
    tm->acquire_texture(&a, "plain", nullptr, 0xFFFFFFFF);
    tm->acquire_texture(&b, "plain", nullptr, 0xFFFFFFFF);
    ASSERT_NE(a.get(), nullptr);
    base::h_message reninv("reninv"), renres("renres");
    tm->handle_message(&reninv);
    ASSERT_TRUE(MoveFileA(path.c_str(), away.c_str()));
    // The reload fails here without throwing; the references of a and b stay saved with the
    // record.
    tm->handle_message(&renres);
    EXPECT_EQ(a.get(), nullptr);
    tm->acquire_texture(&c, "plain", nullptr, 0xFFFFFFFF);
    EXPECT_EQ(c.get(), nullptr);
    ASSERT_TRUE(MoveFileA(away.c_str(), path.c_str()));
    tm->acquire_texture(&d, "plain", nullptr, 0xFFFFFFFF);
    ASSERT_NE(d.get(), nullptr);
    // Two saved at "reninv" for a and b, one for the failed acquire of c, and one for d.
    EXPECT_EQ(refcount(d.get()), 4u);
    for (s_tex_handle* h : {&a, &b, &c})
        tm->release_texture(h);
    ASSERT_NE(d.get(), nullptr) << "freed under its last holder";
    EXPECT_EQ(refcount(d.get()), 1u);
    EXPECT_EQ(texel(d.get(), 0), level_colours[0]);
    tm->release_texture(&d);
}

// Loose files under shared\textures, subfolders included, are listed when the manager starts, so
// they must be written before make(). A file is known by its name without folder and without the
// key in front of the first underscore, and a variant is a further suffix.
TEST_F(texture_manager_test, catalogue_of_loose_sources_with_variants)
{
    const auto chain = [](u32 colour) { return pack::atf_image(0x38424752, pack::solid_rgb8_chain(32, 32, {colour})); };
    dir.write("shared\\textures\\reg_hull.atf", chain(0xFF0000A0));
    dir.write("shared\\textures\\reg_hull_winter.atf", chain(0xFF0000B0));
    dir.write("shared\\textures\\sub\\plain.atf", chain(0xFF0000C0));
    dir.write("shared\\textures\\dummy.atf", chain(0xFF0000D0));
    dir.write("shared\\textures\\gone.atf", chain(0xFF0000E0));
    auto* tm = &make({{"use_std_loader", pack::cell_bool(false)}});
    EXPECT_EQ(tm->live_count(), 5u); // the dummy and four sources: the file named dummy is skipped

    s_tex_handle winter, summer, plain, dummy, gone;
    // "winter" has a file of its own, reg_hull_winter. There is none for "summer", so that one
    // falls back to reg_hull.
    tm->acquire_texture(&winter, "hull", "winter", 0);
    tm->acquire_texture(&summer, "hull", "summer", 0);
    tm->acquire_texture(&plain, "plain", "", 0xFFFFFFFF);
    // The built-in dummy wins over the file of that name, which holds 0xFF0000D0.
    tm->acquire_texture(&dummy, "dummy", nullptr, 0xFFFFFFFF);
    EXPECT_EQ(texel(winter.get(), 0), 0xFF0000B0u);
    EXPECT_EQ(texel(summer.get(), 0), 0xFF0000A0u);
    EXPECT_EQ(texel(plain.get(), 0), 0xFF0000C0u);
    EXPECT_EQ(texel(dummy.get(), 0), 0xFFFF00FFu);

    // The last release keeps a catalogue record; the next acquire loads it again.
    IDirect3DTexture9** slot = plain.texture;
    tm->release_texture(&plain);
    // The texture is freed but the slot stays with the record, which is why the acquire below gets
    // the same address.
    EXPECT_EQ(*slot, nullptr);
    tm->acquire_texture(&plain, "plain", nullptr, 0xFFFFFFFF);
    EXPECT_EQ(plain.texture, slot);
    EXPECT_EQ(texel(plain.get(), 0), 0xFF0000C0u);

    // A source removed after the catalogue was built leaves its texture null.
    DeleteFileA((dir / "shared\\textures\\gone.atf").c_str());
    tm->acquire_texture(&gone, "gone", nullptr, 0xFFFFFFFF);
    EXPECT_EQ(gone.get(), nullptr);
    for (s_tex_handle* h : {&winter, &summer, &plain, &dummy})
        tm->release_texture(h);
}

// Without use_std_loader set to false, images go through the loader for ordinary files such as
// bitmaps. It loads a whole texture at once, from a loose file or an archive entry alike.
TEST_F(texture_manager_test, file_loader_reads_loose_files_and_archive_entries)
{
    dir.write("shared\\textures\\dxt1_plain.bmp", pack::bmp_image(64, 32, 0x2080F0));
    auto* tm = &make({{"im_load_mip", pack::cell_u32(1)}}); // ignored: the file loader streams nothing
    // The log names the table tried, also when no path names one.
    const test::log_line* table = format_table_line();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->flags, log_flags::common);
    EXPECT_NE(table->text.find("Try to load texture formats from ''"), std::string::npos) << table->text;
    s_tex_handle plain;
    tm->acquire_texture(&plain, "plain", nullptr, 0xFFFFFFFF);
    ASSERT_NE(plain.get(), nullptr);
    D3DSURFACE_DESC desc{};
    plain.get()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8); // no table: every key takes the built-in rule
    EXPECT_EQ(desc.Width, 64u);
    // 64 x 32 gives seven levels: the width goes 64, 32, 16, 8, 4, 2, 1, while the height stops at
    // 1 one step earlier.
    EXPECT_EQ(plain.get()->GetLevelCount(), 7u);
    // The bitmap's colour is given without alpha; it comes back opaque.
    EXPECT_EQ(texel(plain.get(), 0), 0xFF2080F0u);
    EXPECT_TRUE(tm->is_texture_ready(&plain));
    tm->release_texture(&plain);

    pack::archive_writer arc;
    arc.add("sky", "texture", "loc_def", pack::bmp_image(16, 16, 0x102030));
    ASSERT_TRUE(arc.write(dir / "files.qkp", 0));
    fmap::h_resmap files;
    ASSERT_TRUE(files.open((dir / "files.qkp").c_str()));
    s_tex_handle sky;
    tm->acquire_entry_texture(&sky, "reg", &files, files.find("sky", "texture", "loc_def"), 1, false);
    ASSERT_NE(sky.get(), nullptr);
    sky.get()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 8u); // one extra halving
    EXPECT_EQ(texel(sky.get(), 0), 0xFF102030u);
    tm->release_texture(&sky);
    // Closed only after the last texture made from this archive has been released.
    files.close_locked();
}

// A table row is picked by the key in front of a source's name and decides its format and level
// count. The environment's tex_size halves sizes on top of that.
TEST_F(texture_manager_test, format_table_and_environment_shape_the_textures)
{
    pack::cfgpack_writer table;
    const u32 formats = table.add_node("formats", pack::cfgpack_writer::root);
    // One letter for each column: a string key, then two unsigned numbers, the format code and the
    // flags.
    table.set_columns(formats, "suu");
    table.add_row(formats, {pack::cell_str("reg"), pack::cell_u32(0x34424752), pack::cell_u32(0)});  // RGB4
    table.add_row(formats, {pack::cell_str("mask"), pack::cell_u32(0x00003841), pack::cell_u32(2)}); // A8, 1 level
    // Written below shared, while the "formats" setting names the path without that folder.
    dir.write("shared\\config\\texformats.cfgpack", table.image(true));
    dir.write("shared\\textures\\plain.bmp", pack::bmp_image(64, 32, 0x2080F0));
    // The key is "mask" and the name is "cut", so the texture is asked for as "cut" and takes the
    // A8 row.
    dir.write("shared\\textures\\mask_cut.bmp", pack::bmp_image(64, 64, 0xFFFFFF));
    // Has to be set before make(), as the manager takes its size settings from the environment
    // when it starts.
    env->set("i_texman:texman", "tex_size", pack::cell_u32(1));
    auto* tm = &make({{"formats", pack::cell_str("config\\texformats.cfgpack")}});
    const test::log_line* tried = format_table_line();
    ASSERT_NE(tried, nullptr);
    EXPECT_NE(tried->text.find("from 'config\\texformats.cfgpack'"), std::string::npos) << tried->text;
    EXPECT_TRUE(manager.logged("Texture minification level %u!"));

    s_tex_handle plain, cut;
    tm->acquire_texture(&plain, "plain", nullptr, 0xFFFFFFFF);
    tm->acquire_texture(&cut, "cut", nullptr, 0xFFFFFFFF);
    ASSERT_NE(plain.get(), nullptr);
    ASSERT_NE(cut.get(), nullptr);
    D3DSURFACE_DESC desc{};
    plain.get()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(desc.Width, 32u); // halved by tex_size
    EXPECT_EQ(desc.Height, 16u);
    cut.get()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8);
    EXPECT_EQ(cut.get()->GetLevelCount(), 1u);
    tm->release_texture(&plain);
    tm->release_texture(&cut);
}

// The environment's group and load settings, and the memory check, on a 64 x 32 mip chain.
TEST_F(texture_manager_test, environment_groups_and_small_video_memory)
{
    dir.write("shared\\textures\\plain.atf",
              pack::atf_image(0x38424752, pack::solid_rgb8_chain(64, 32, level_colours)));
    // The ull suffix matters: 2048 << 20 is 2^31 and does not fit a 32-bit int.
    manager.sysinfo.physical_bytes = 2048ull << 20;
    manager.sysinfo.video_bytes = 300ull << 20; // below 310 MiB: managed textures, not smaller ones
    env->set("i_texman:texman", "tg2_down", pack::cell_bool(true));
    env->set("i_texman:texman", "force_load", pack::cell_bool(true));
    auto* tm = &make({{"use_std_loader", pack::cell_bool(false)},
                      {"im_load_mip", pack::cell_u32(1)},
                      {"check_vidmem", pack::cell_bool(true)}});
    // Little video memory changes the pool only; the sizes in the rows below come from the group
    // setting alone.
    EXPECT_FALSE(manager.logged("Texture minification level %u!"));
    struct row {
        u32 group;
        u32 width, height;
    };
    // Only group 1 is halved, 64 x 32 to 32 x 16. Group 0 and 0xFFFFFFFF, for no group, keep the
    // full size.
    const row rows[] = {{1, 32, 16}, {0, 64, 32}, {0xFFFFFFFF, 64, 32}}; // tg2_down is group 1
    for (const row& r : rows) {
        SCOPED_TRACE(r.group);
        s_tex_handle h;
        tm->acquire_texture(&h, "plain", nullptr, r.group);
        ASSERT_NE(h.get(), nullptr);
        D3DSURFACE_DESC desc{};
        h.get()->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Width, r.width);
        EXPECT_EQ(desc.Height, r.height);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(tm->record_of(&h)->levels_left, 0u) << "force_load uploads every level at once";
        // Level 0 of the texture has the colour of source level 0 even in the halved row, where
        // the size alone shows the halving.
        EXPECT_EQ(texel(h.get(), 0), level_colours[0]);
        tm->release_texture(&h); // the record stays; the next acquire loads it again
    }
}

// force_delay_load overrules force_load: both are set, yet the texture is streamed. Little
// physical memory halves the size, while enough video memory keeps the texture in the default
// pool.
TEST_F(texture_manager_test, force_delay_load_and_small_physical_memory)
{
    dir.write("shared\\textures\\plain.atf",
              pack::atf_image(0x38424752, pack::solid_rgb8_chain(64, 32, level_colours)));
    manager.sysinfo.physical_bytes = 1024ull << 20; // below 1200 MiB: one halving
    manager.sysinfo.video_bytes = 512ull << 20;
    env->set("i_texman:texman", "force_load", pack::cell_bool(true));
    auto* tm = &make({{"use_std_loader", pack::cell_bool(false)},
                      {"im_load_mip", pack::cell_u32(1)},
                      {"check_vidmem", pack::cell_bool(true)},
                      {"force_delay_load", pack::cell_bool(true)}});
    EXPECT_TRUE(manager.logged("Force delay load!"));
    EXPECT_TRUE(manager.logged("Texture minification level %u!"));
    s_tex_handle h;
    tm->acquire_texture(&h, "plain", nullptr, 0xFFFFFFFF);
    ASSERT_NE(h.get(), nullptr);
    D3DSURFACE_DESC desc{};
    h.get()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    const u32 levels = h.get()->GetLevelCount();
    EXPECT_EQ(tm->record_of(&h)->levels_left, levels - 1) << "one level now, the rest streamed";
    // The texture's level 0 comes from the source's level 1, the halving skipped at upload.
    for (u32 i = 0; i < levels; ++i)
        tick(*tm, 0.01f);
    EXPECT_EQ(tm->record_of(&h)->levels_left, 0u);
    EXPECT_EQ(texel(h.get(), 0), level_colours[1]);
    tm->release_texture(&h);
}

// A default-pool texture asked for while the device is lost would keep Reset from succeeding: it
// is made at the reset instead, with the references taken meanwhile.
TEST_F(texture_manager_test, a_texture_asked_for_while_the_device_is_lost_comes_with_the_reset)
{
    dir.write("shared\\textures\\plain.atf",
              pack::atf_image(0x38424752, pack::solid_rgb8_chain(32, 32, level_colours)));
    auto* tm = &make({{"use_std_loader", pack::cell_bool(false)}});
    test::device_loss loss(render->get_device());
    h_mes_tick frame(0.02f);
    loss.lose();
    // The frame message makes the render device notice the loss and tell the others with "reninv".
    render->handle_message(&frame); // "reninv"
    s_tex_handle a, b;
    tm->acquire_texture(&a, "plain", nullptr, 0xFFFFFFFF);
    tm->acquire_texture(&b, "plain", nullptr, 0xFFFFFFFF);
    EXPECT_EQ(a.get(), nullptr) << "nothing of the default pool is made while the device is lost";
    // Given back before the texture was ever made; the reset must count only the reference of a.
    tm->release_texture(&b);

    // Cleared so that the "renres" looked for below can only come from this reset.
    manager.broadcasts.clear();
    loss.allow_reset(0);
    render->handle_message(&frame);
    // One call is enough only if no default-pool texture was left over, since Direct3D 9 refuses a
    // reset while one exists.
    EXPECT_EQ(loss.reset_calls(), 1u);
    EXPECT_NE(std::find(manager.broadcasts.begin(), manager.broadcasts.end(), "renres"), manager.broadcasts.end())
        << "the reset succeeded";
    ASSERT_NE(a.get(), nullptr);
    EXPECT_EQ(refcount(a.get()), 1u) << "the one reference still held";
    EXPECT_EQ(texel(a.get(), 0), level_colours[0]);
    tm->release_texture(&a);
}

// Checks the helpers that need no device: splitting a source name, choosing a format rule, and
// working out sizes and halvings.
TEST(texture_rules, names_rules_and_sizes)
{
    using namespace render;
    // A name without an underscore gets the key "reg". Otherwise only the first underscore splits,
    // so "dxt1_a_b" keeps "a_b" as its name.
    EXPECT_EQ(split_source_name("plain").key, "reg");
    EXPECT_EQ(split_source_name("dxt1_a_b").key, "dxt1");
    EXPECT_EQ(split_source_name("dxt1_a_b").name, "a_b");

    base::h_array<s_tex_format_rule> rules;
    // Compares addresses: an empty table must give the shared built-in rule itself.
    EXPECT_EQ(find_rule(rules, "dxt1"), &fallback_rule);
    rules.push_back(s_tex_format_rule{D3DFMT_DXT1, 0, "dxt1"});
    rules.push_back(s_tex_format_rule{D3DFMT_A8, 0, "reg"});
    rules.push_back(s_tex_format_rule{D3DFMT_A4R4G4B4, 0, "reg"});
    EXPECT_EQ(find_rule(rules, "dxt1")->format, D3DFMT_DXT1);
    // An unknown key takes the "reg" rule, and of the two in the table the later one counts.
    EXPECT_EQ(find_rule(rules, "none")->format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(format_of_fourcc(0x00003841), D3DFMT_A8);
    // An unknown code is no error and falls back to 32-bit ARGB.
    EXPECT_EQ(format_of_fourcc(0x12345678), D3DFMT_A8R8G8B8);

    struct row {
        s_size_input in;
        u32 w, h;
    };
    // In the second row 32 is halved twice, to 16 and 8; in the third, three halvings reach 4. In
    // the last row the counts exceed 31, where shifting a 32-bit value is undefined in C++, so
    // fit_size has to bound them and end at 4 rather than at 0 or the full size.
    const row rows[] = {
        {{16, 1024, 2, 0, 0, 4096, 4096}, 16, 1024},     // the smaller side is not above 16
        {{32, 32, 2, 0, 0, 4096, 4096}, 8, 8},           // two halvings
        {{32, 32, 3, 0, 0, 4096, 4096}, 4, 4},           // 4 at least
        {{32, 32, 2, 1, 0, 4096, 4096}, 32, 32},         // never minified
        {{64, 64, 0, 0, 1, 4096, 4096}, 32, 32},         // extra halvings
        {{8192, 8192, 0, 0, 0, 2048, 1024}, 2048, 1024}, // device limits
        {{64, 64, 40, 0, 40, 4096, 4096}, 4, 4},         // shifts past the word
    };
    for (const row& r : rows) {
        u32 w = 0, h = 0;
        fit_size(r.in, &w, &h);
        EXPECT_EQ(w, r.w);
        EXPECT_EQ(h, r.h);
    }
    EXPECT_EQ(minification_level(0, 0, 1), 1u);
    // 0xFFFFFFFF is what the other tests pass for no group; it gives no halving even with the low
    // four bits set in the last argument.
    EXPECT_EQ(minification_level(0, 0xFFFFFFFF, 0xF), 0u);
    EXPECT_EQ(minification_level(2, 1, 2), 2u);
}

} // namespace
