// The renderer as a game runs it: the host's ShellStart loads the shell, lumacore.codelib and the
// test's game module from an installation, the shell's object manager makes and links every
// renderer object from the program record, and the test plays the game's main loop inside "run".
// Every picture is read back from the device: the clear colour, a scene of background, stored
// image, text, lines and frame rate, a fade, a texture streamed level by level, screenshots in
// each format, and the same scene after a second "generate", a lost device whose first Reset
// fails, and a video-mode change. After the shutdown no reference to the device is left.
#include <gtest/gtest.h>
#include <windows.h>

#include <d3dx9.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/outside/messages.h"
#include "api/render/effman.h"
#include "api/render/lines.h"
#include "api/render/overlays.h"
#include "api/render/render.h"
#include "api/render/simplefont.h"
#include "api/render/texman.h"
#include "core/dirs.h"
#include "core/errors.h"
#include "core/objman.h"
#include "pack/cfgpack.h"
#include "pack/effect.h"
#include "pack/fontmap.h"
#include "pack/image.h"
#include "pack/textpack.h"
#include "tests/render/module/game_hooks.h"
#include "tests/shell/startup/installation.h"
#include "tests/support/outside/device_loss.h"
#include "tests/support/outside/pixels.h"

namespace {

constexpr u32 width = 320;
constexpr u32 height = 240;
constexpr u32 clear_rgb = 0x203040;
constexpr u32 back_rgb = 0x3050A0;  // the background texture
constexpr u32 image_rgb = 0x30A0F0; // the stored image
constexpr u32 text_rgb = 0xFF0000;
constexpr u32 line_rgb = 0xFFFF00;
constexpr u32 fill_rgb = 0x00FF00;
constexpr u32 fps_rgb = 0xFFFFFF;

// Level k of the streamed texture is filled with stream_colours[k].
const std::vector<u32> stream_colours = {0xFFF00000, 0xFFD02000, 0xFFB04000, 0xFF906000, 0xFF708000,
                                         0xFF50A000, 0xFF30C000, 0xFF10E000, 0xFF00F010};

constexpr const char* settings_text =
    "i_objman:objman()\r\n{\r\n\tlocale\t= loc_eng;\r\n\tprogram\t= game;\r\n\tauto_start\t= 0;\r\n"
    "\tdata_path\t= data;\r\n}\r\n";

// The compiler's complaint about this effect holds what the log's format language would read as
// codes, had the text been used as the format.
constexpr const char* broken_effect = "#error 50%s of it and 50%u more\n";

std::string sample_effect(const std::string& name)
{
    std::ifstream in(std::string(ENGINE_SAMPLE_EFFECTS) + "/" + name + ".effect", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    std::string out, error;
    EXPECT_TRUE(pack::compile_effect(source, &out, &error)) << name << ": " << error;
    return out;
}

// The program: its objects in the order of the frame's "render", and their settings. The
// environment hands the record out as the settings too.
std::string render_program()
{
    pack::cfgpack_writer w;
    const u32 own = w.add_node("i_objman:objman", pack::cfgpack_writer::root);
    w.add_param(own, "name", pack::cell_str("Render game"));
    w.add_param(own, "ver", pack::cell_str("1.0"));
    w.add_param(own, "group", pack::cell_str("Tests"));
    w.add_param(own, "entry", pack::cell_str("i_app:app"));
    const u32 objects = w.add_node("obj_list", pack::cfgpack_writer::root);
    w.set_columns(objects, "s");
    for (const char* spec : {"i_window:window", "i_env:env", "i_render:render", "i_effman:effman", "i_texman:texman",
                             "i_camera:camera", "i_begineff:begineff", "i_backviewer:backviewer", "i_imgstore:imgstore",
                             "i_lines:lines", "i_simplefont:simplefont", "i_drawer:drawer", "i_fader:fader",
                             "i_reninfo:reninfo", "i_scrshoteff:scrshoteff", "i_app:app"})
        w.add_row(objects, {pack::cell_str(spec)});
    // A video section without "img_res": the device keeps the window and takes its client size.
    const u32 video = w.add_node("i_render:render", pack::cfgpack_writer::root);
    w.add_param(video, "gamma", pack::cell_f32(1.0f));
    const u32 clear = w.add_node("i_begineff:begineff", pack::cfgpack_writer::root);
    w.add_param(clear, "clr_color", pack::cell_u32(0xFF000000 | clear_rgb));
    const u32 textures = w.add_node("i_texman:texman", pack::cfgpack_writer::root);
    w.add_param(textures, "use_std_loader", pack::cell_bool(false));
    w.add_param(textures, "im_load_mip", pack::cell_u32(1));
    w.add_param(textures, "formats", pack::cell_str("config\\texformats.cfgpack"));
    const u32 font = w.add_node("i_simplefont:simplefont", pack::cfgpack_writer::root);
    w.add_param(font, "maps", pack::cell_str("*.qkfn"));
    w.add_param(font, "path", pack::cell_str("fonts"));
    const u32 info = w.add_node("i_reninfo:reninfo", pack::cfgpack_writer::root);
    w.add_param(info, "draw_fps", pack::cell_bool(true));
    w.add_param(info, "draw_info_pos", pack::cell_u32(3));
    w.add_param(info, "draw_info_color", pack::cell_u32(0xFF000000 | fps_rgb));
    return w.image(true);
}

// "reg" textures are uploaded whole at creation into the default pool; "strm" ones are managed
// and streamed.
std::string format_table()
{
    pack::cfgpack_writer table;
    const u32 formats = table.add_node("formats", pack::cfgpack_writer::root);
    table.set_columns(formats, "suu");
    table.add_row(formats, {pack::cell_str("reg"), pack::cell_u32(0x38424752), pack::cell_u32(0x10)});
    table.add_row(formats, {pack::cell_str("strm"), pack::cell_u32(0x38424752), pack::cell_u32(0x04)});
    return table.image(true);
}

class render_installation : public test::installation {
public:
    render_installation()
    {
        for (const char* module : {"lumacore.codelib", "rendergame.codelib"})
            add_module(module);
        write_settings(settings_text);
        write("root\\programs\\game.progpack", render_program());
        for (const char* name : {"font", "sh_image", "sh_fader", "sh_lines"})
            write(std::string("data\\shared\\effects\\") + name + ".fxo", sample_effect(name));
        write("data\\shared\\effects\\broken.fxo", broken_effect);
        write("data\\shared\\config\\texformats.cfgpack", format_table());
        write("data\\shared\\textures\\fonttex.atf",
              pack::atf_image(0x38424752, pack::solid_rgb8_chain(64, 64, {0xFFFFFFFF})));
        write("data\\shared\\textures\\back.atf",
              pack::atf_image(0x38424752, pack::solid_rgb8_chain(64, 64, {0xFF000000 | back_rgb})));
        write("data\\shared\\textures\\strm_stream.atf",
              pack::atf_image(0x38424752, pack::solid_rgb8_chain(256, 256, stream_colours)));
        write("data\\shared\\fonts\\subs.qkfn", pack::font_map("fonttex", pack::grid_font(8, 16, 8, 4), {}));
        pack::textpack_writer texts;
        texts.add("loc_eng", "text_fps", {"fps"});
        write("data\\shared\\text\\render.textpack", texts.image());
        write("data\\picture.bmp", pack::bmp_image(4, 4, image_rgb));
    }
};

template <class T> T* find(i_objman* manager, const char* iface, const char* name)
{
    const base::s_object_key key{iface, name};
    return static_cast<T*>(manager->find_object(&key));
}

u32 refcount(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// The pixels of a and b that differ, outside the frame rate's corner (its digits follow the clock).
u32 differing_pixels(const test::picture& a, const test::picture& b)
{
    if (a.width != b.width || a.height != b.height)
        return ~0u;
    u32 n = 0;
    for (u32 y = 0; y < a.height; ++y)
        for (u32 x = 0; x < a.width; ++x)
            if (!(x >= a.width - 80 && y >= a.height - 20) && a.rgb(x, y) != b.rgb(x, y))
                ++n;
    return n;
}

// What a reference count of the device's objects looks like, to compare before and after.
struct s_counts {
    u32 device;
    std::vector<u32> effects;
    u32 font_texture;

    bool operator==(const s_counts&) const = default;
};

// The game's main loop, played inside "run".
class game_loop {
public:
    explicit game_loop(const render_installation& install) : install_(install) {}

    static void play(i_objman* manager, void* self)
    {
        try {
            static_cast<game_loop*>(self)->run(manager);
        } catch (const errors::h_except& e) {
            ADD_FAILURE() << "thrown: " << (e.key() ? e.key() : "") << " [" << e.detail() << "]";
        }
    }

    static void draw_in_frame(void* self) { static_cast<game_loop*>(self)->draw_scene(); }

    // Kept across the shutdown, to show that nobody else holds them.
    IDirect3DDevice9* device = nullptr;
    IDirect3D9* direct3d = nullptr;
    std::string compiler_messages;

private:
    void run(i_objman* manager)
    {
        manager_ = manager;
        render_ = find<i_render>(manager, "i_render", "render");
        effman_ = find<i_effman>(manager, "i_effman", "effman");
        texman_ = find<i_texman>(manager, "i_texman", "texman");
        back_ = find<i_backviewer>(manager, "i_backviewer", "backviewer");
        store_ = find<i_imgstore>(manager, "i_imgstore", "imgstore");
        lines_ = find<i_lines>(manager, "i_lines", "lines");
        font_ = find<i_simplefont>(manager, "i_simplefont", "simplefont");
        fader_ = find<i_fader>(manager, "i_fader", "fader");
        shots_ = find<i_scrshoteff>(manager, "i_scrshoteff", "scrshoteff");
        auto* drawer = find<game::i_drawer>(manager, "i_drawer", "drawer");
        ASSERT_TRUE(render_ && effman_ && texman_ && back_ && store_ && lines_ && font_ && fader_ && shots_ && drawer);

        send("generate");
        h_mes_activate active(true);
        manager_->broadcast(&active, nullptr);
        ASSERT_NE(render_->get_device(), nullptr);
        frames(2); // the first restore, then a presented frame

        const test::picture clear = held_frame();
        ASSERT_EQ(clear.width, width);
        EXPECT_EQ(clear.rgb(5, 5), clear_rgb);
        EXPECT_EQ(clear.rgb(200, 230), clear_rgb);
        save("clear.png");

        set_up_scene();
        drawer->set_draw(&game_loop::draw_in_frame, this);
        const test::picture scene = held_frame();
        save("scene.png");
        check_scene(scene, width, height);

        fade(scene);
        stream();
        screenshots();
        compiler_messages = broken_effect_messages();

        // A second "generate" takes nothing twice.
        const s_counts before = counts();
        send("generate");
        frames(1);
        EXPECT_TRUE(counts() == before) << "device " << before.device << " -> " << counts().device;
        EXPECT_EQ(differing_pixels(held_frame(), scene), 0u) << "after a second generate";

        lose_and_reset(scene);

        const u32 size[2] = {400, 300};
        render_->change_video_mode(size, nullptr);
        frames(1);
        const test::picture larger = held_frame();
        save("video_mode.png");
        ASSERT_EQ(larger.width, 400u);
        ASSERT_EQ(larger.height, 300u);
        check_scene(larger, 400, 300);

        drawer->set_draw(nullptr, nullptr);
        store_->release_image(image_);
        device = render_->get_device();
        device->AddRef();
        device->GetDirect3D(&direct3d);
    }

    void send(const char* name)
    {
        base::h_message msg(name);
        manager_->broadcast(&msg, nullptr);
    }

    // Frames of the main loop: "tick" to every object.
    void frames(u32 count, float seconds = 0.02f)
    {
        for (u32 i = 0; i < count; ++i) {
            h_mes_tick tick(seconds);
            manager_->broadcast(&tick, nullptr);
        }
    }

    // A frame that is not presented, and its back buffer.
    test::picture held_frame(float seconds = 0.02f)
    {
        render_->hold_present(true);
        frames(1, seconds);
        test::picture p = test::read_back_buffer(render_->get_device());
        render_->hold_present(false);
        return p;
    }

    void save(const std::string& name) { test::save_back_buffer(render_->get_device(), install_ / ("out\\" + name)); }

    void set_up_scene()
    {
        back_->set_image("back");
        back_->set_colour(0xFFFFFFFF);
        back_->set_visible(true);
        D3DXMATRIX scale, move, place;
        D3DXMatrixScaling(&scale, 50, 40, 1);
        D3DXMatrixTranslation(&move, 100, 60, 0);
        D3DXMatrixMultiply(&place, &scale, &move);
        image_ = store_->acquire_image((install_ / "data\\picture.bmp").c_str(), &place._11);
    }

    // Called in every "render" between the stored image's drawing objects and the fader.
    void draw_scene()
    {
        store_->draw_image(image_, 0xFFFFFFFF);
        font_->select_font_by_name("subs");
        font_->set_color(0xFF000000 | text_rgb, 0);
        font_->draw_text(20, 30, "AB", 1.0f, false, 1.0f, true);
        font_->flush();
        // In clip space: a line 0.1 wide across the lower half, a triangle in the bottom-left corner.
        const float a[4] = {-0.5f, -0.5f, 0.5f, 1}, b[4] = {0.5f, -0.5f, 0.5f, 1};
        lines_->set_color(0xFF000000 | line_rgb);
        lines_->set_width(0.1f);
        lines_->add_line(a, b, false);
        const float c[4] = {-1, -1, 0.5f, 1}, d[4] = {-0.5f, -1, 0.5f, 1}, e[4] = {-1, -0.5f, 0.5f, 1};
        lines_->set_color(0xFF000000 | fill_rgb);
        lines_->add_filled_triangle(c, d, e);
        lines_->commit(nullptr);
    }

    // The scene at any size w x h: what is placed in pixels stays put, what is placed in clip
    // space or in a corner follows the size.
    static void check_scene(const test::picture& p, u32 w, u32 h)
    {
        EXPECT_EQ(p.rgb(1, 1), back_rgb) << "background";
        EXPECT_EQ(p.rgb(w - 2, h / 2), back_rgb) << "background";
        EXPECT_EQ(p.rgb(101, 61), image_rgb) << "stored image";
        EXPECT_EQ(p.rgb(148, 98), image_rgb) << "stored image";
        EXPECT_EQ(p.rgb(152, 61), back_rgb) << "past the stored image";
        EXPECT_EQ(p.rgb(21, 31), text_rgb) << "text";
        EXPECT_EQ(p.rgb(35, 45), text_rgb) << "text, second glyph";
        EXPECT_EQ(p.rgb(37, 31), back_rgb) << "past the text";
        const u32 line_y = h * 3 / 4; // clip y -0.5
        EXPECT_EQ(p.rgb(w / 2, line_y), line_rgb) << "line";
        EXPECT_EQ(p.rgb(w / 2, line_y - 16), back_rgb) << "beside the line";
        EXPECT_EQ(p.rgb(4, h - 4), fill_rgb) << "filled triangle";
        // "fps   0.00" or the rate since: its last glyph ends at the bottom-right corner.
        EXPECT_EQ(p.rgb(w - 4, h - 10), fps_rgb) << "frame rate";
        EXPECT_EQ(p.rgb(w - 4, h - 24), back_rgb) << "above the frame rate";
    }

    void fade(const test::picture& scene)
    {
        fader_->start_fade(1.0f, 0xFF000000, false);
        const test::picture start = held_frame();
        EXPECT_EQ(start.rgb(5, 5), 0x000000u) << "a fade starts from its colour";
        EXPECT_EQ(start.rgb(21, 31), 0x000000u) << "over the text";
        frames(1, 0.48f);
        const test::picture half = held_frame();
        save("fade.png");
        EXPECT_TRUE(test::near_colour(half.rgb(5, 5), (back_rgb >> 1) & 0x7F7F7F, 3)) << std::hex << half.rgb(5, 5);
        frames(1, 0.6f);
        EXPECT_EQ(differing_pixels(held_frame(), scene), 0u) << "the fade is over";
    }

    // The streamed texture, shown as the background: it comes with its smallest level and is
    // filled level by level, smallest first, each arriving level with its own colour and made the
    // most detailed one to sample (its LOD), until the full size shows.
    void stream()
    {
        back_->set_image("stream");
        s_tex_handle h;
        texman_->acquire_texture(&h, "stream", nullptr, 0xFFFFFFFF);
        IDirect3DTexture9* texture = h.get();
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->GetLevelCount(), 9u);
        std::vector<u32> arrived; // the most detailed level, as each arrives
        auto note_level = [&] {
            const u32 lod = texture->GetLOD();
            if (arrived.empty() || arrived.back() != lod) {
                arrived.push_back(lod);
                EXPECT_EQ(level_texel(texture, lod), stream_colours[lod]) << "level " << lod;
            }
        };
        note_level();
        EXPECT_EQ(held_frame().rgb(width / 2, height / 2), stream_colours[8] & 0xFFFFFF) << "the smallest level";
        note_level();
        for (u32 i = 0; i < 400 && !texman_->is_texture_ready(&h); ++i) {
            frames(1);
            note_level();
        }
        EXPECT_EQ(arrived, (std::vector<u32>{8, 7, 6, 5, 4, 3, 2, 1, 0})) << "one level at a time";
        EXPECT_TRUE(texman_->is_texture_ready(&h));
        EXPECT_EQ(held_frame().rgb(width / 2, height / 2), stream_colours[0] & 0xFFFFFF) << "the full size";
        save("streamed.png");
        texman_->release_texture(&h);
        back_->set_image("back");
    }

    // The first texel of a level of a managed texture.
    static u32 level_texel(IDirect3DTexture9* texture, u32 level)
    {
        D3DLOCKED_RECT locked{};
        if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)))
            return 0;
        const u32 texel = *static_cast<const u32*>(locked.pBits);
        texture->UnlockRect(level);
        return texel;
    }

    void screenshots()
    {
        struct row {
            u32 format;
            const char* file;
            D3DXIMAGE_FILEFORMAT type;
            u32 tolerance;
        };
        const row rows[] = {{shot_format::bmp, "users\\scrshots\\scene.bmp", D3DXIFF_BMP, 1},
                            {shot_format::jpeg, "users\\scrshots\\scene.jpg", D3DXIFF_JPG, 12},
                            {shot_format::png, "users\\scrshots\\scene.png", D3DXIFF_PNG, 1}};
        for (const row& r : rows) {
            SCOPED_TRACE(r.file);
            shots_->set_format(r.format, 0);
            shots_->request_screenshot("scene");
            frames(1);
            EXPECT_FALSE(shots_->is_pending());
            const std::string path = install_ / r.file;
            D3DXIMAGE_INFO info{};
            ASSERT_EQ(D3DXGetImageInfoFromFileA(path.c_str(), &info), D3D_OK);
            EXPECT_EQ(info.ImageFileFormat, r.type);
            EXPECT_EQ(info.Width, width);
            EXPECT_EQ(info.Height, height);
            IDirect3DSurface9* s = nullptr;
            ASSERT_EQ(render_->get_device()->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8,
                                                                         D3DPOOL_SCRATCH, &s, nullptr),
                      D3D_OK);
            ASSERT_EQ(
                D3DXLoadSurfaceFromFileA(s, nullptr, nullptr, path.c_str(), nullptr, D3DX_FILTER_NONE, 0, nullptr),
                D3D_OK);
            const test::picture shot = test::read_surface(render_->get_device(), s);
            s->Release();
            ASSERT_EQ(shot.width, width);
            EXPECT_TRUE(test::near_colour(shot.rgb(5, 5), back_rgb, r.tolerance)) << std::hex << shot.rgb(5, 5);
            EXPECT_TRUE(test::near_colour(shot.rgb(120, 80), image_rgb, r.tolerance)) << std::hex << shot.rgb(120, 80);
            EXPECT_TRUE(test::near_colour(shot.rgb(160, 180), line_rgb, r.tolerance)) << std::hex << shot.rgb(160, 180);
        }
    }

    // The effect manager's complaint about the broken effect, and the text the compiler gave.
    std::string broken_effect_messages()
    {
        EXPECT_THROW(effman_->get_effect("broken", false), i_effman::h_except_effect);
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* messages = nullptr;
        D3DXCreateEffect(render_->get_device(), broken_effect, u32(std::strlen(broken_effect)), nullptr, nullptr, 0,
                         nullptr, &effect, &messages);
        if (effect)
            effect->Release();
        std::string text;
        if (messages) {
            const char* bytes = static_cast<const char*>(messages->GetBufferPointer());
            text.assign(bytes, strnlen(bytes, messages->GetBufferSize()));
            messages->Release();
        }
        return text;
    }

    s_counts counts()
    {
        s_counts c{refcount(render_->get_device()), {}, 0};
        for (const char* name : {"sh_image", "sh_fader", "font", "sh_lines"}) {
            ID3DXEffect** e = effman_->get_effect(name, false);
            c.effects.push_back(refcount(*e) - 1);
            effman_->release_effect(e);
        }
        s_tex_handle h;
        texman_->acquire_texture(&h, "fonttex", nullptr, 0xFFFFFFFF);
        c.font_texture = h.get() ? refcount(h.get()) - 1 : 0;
        texman_->release_texture(&h);
        return c;
    }

    void lose_and_reset(const test::picture& scene)
    {
        test::device_loss loss(render_->get_device());
        loss.lose();
        frames(3);
        loss.allow_reset(1);
        frames(1);
        EXPECT_EQ(loss.reset_calls(), 1u) << "the first reset fails";
        frames(1);
        EXPECT_EQ(loss.reset_calls(), 2u);
        frames(1);
        const test::picture again = held_frame();
        save("after_reset.png");
        EXPECT_EQ(differing_pixels(again, scene), 0u) << "the same picture after the lost device";
    }

    const render_installation& install_;
    i_objman* manager_ = nullptr;
    i_render* render_ = nullptr;
    i_effman* effman_ = nullptr;
    i_texman* texman_ = nullptr;
    i_backviewer* back_ = nullptr;
    i_imgstore* store_ = nullptr;
    i_lines* lines_ = nullptr;
    i_simplefont* font_ = nullptr;
    i_fader* fader_ = nullptr;
    i_scrshoteff* shots_ = nullptr;
    u32 image_ = 0;
};

TEST(end_to_end, pictures_through_the_real_object_manager)
{
    render_installation install;
    game_loop loop(install);
    // Direct3D stays loaded after the shell has freed the renderer, so the device kept by the
    // test can still be asked for its count.
    HMODULE direct3d = LoadLibraryA("d3d9.dll");
    ASSERT_NE(direct3d, nullptr);
    // The shell loads the game module from this file again, and so finds it loaded with the loop set.
    HMODULE game = LoadLibraryA((install / "bin\\rendergame.codelib").c_str());
    ASSERT_NE(game, nullptr);
    auto set_loop = reinterpret_cast<game::set_main_loop_fn>(
        reinterpret_cast<void*>(GetProcAddress(game, game::set_main_loop_export)));
    ASSERT_NE(set_loop, nullptr);
    set_loop(&game_loop::play, &loop);

    EXPECT_EQ(install.run_in_process("root\\programs\\game.progpack"), 0) << test::take_last_bug();
    set_loop(nullptr, nullptr);
    FreeLibrary(game);

    ASSERT_NE(loop.device, nullptr);
    EXPECT_EQ(loop.device->Release(), 0u) << "the shutdown gave every reference to the device back";
    EXPECT_EQ(loop.direct3d->Release(), 0u);
    FreeLibrary(direct3d);

    // Logged as text, the phrase stands as the compiler gave it; as a format, its codes would be gone.
    const std::string phrase = "50%s of it and 50%u more";
    ASSERT_NE(loop.compiler_messages.find(phrase), std::string::npos) << loop.compiler_messages;
    bool logged = false;
    for (const std::string& line : install.lines("out\\common_engine.log"))
        logged = logged || line.find(phrase) != std::string::npos;
    EXPECT_TRUE(logged) << "the compiler's messages in the common log";
    EXPECT_TRUE(install.exists("out\\render_info.log"));
    EXPECT_TRUE(install.lines("out\\bad_objects.log").empty());
}

} // namespace
