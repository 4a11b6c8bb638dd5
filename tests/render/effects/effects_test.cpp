// The effect manager's catalogue and counting, and the sample effects drawn on a real device.
#include <gtest/gtest.h>

#include <d3dx9.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/shell/arcman.h"
#include "pack/archive.h"
#include "pack/effect.h"
#include "render/effects/effect_manager.h"
#include "render/effects/effect_view.h"
#include "tests/render/effects/effect_fixture.h"
#include "tests/support/outside/render_rig.h"

namespace {

std::string compiled_sample(const std::string& name)
{
    return test::compiled_sample_effect(name);
}

// Calls draw inside every frame's "render".
class drawer : public base::i_object {
public:
    // The table is static, so it outlives the constructor that hands it over.
    explicit drawer(i_objman* m) : i_object(m, "i_drawer", "drawer")
    {
        static constexpr base::s_msg_entry messages[] = {{"render", &base::on<&drawer::on_render>}};
        set_message_table(messages, std::size(messages));
    }
    void on_render(base::h_message*)
    {
        // Frames may come before a test has set draw, and calling an empty std::function would
        // throw.
        if (draw)
            draw();
    }
    // Stays set until a test replaces it. The tests' lambdas capture locals by reference, so no
    // frame may be drawn with one after those locals are gone.
    std::function<void()> draw;
};

class effects_test : public testing::Test {
protected:
    // Writes the files below root\shared\, then makes the device, the effect manager and a drawer.
    void start(const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The order inside the callback matters: the files are written before mount_archives looks
        // for *.qkp, and configure runs before the effect manager is constructed, so that its
        // settings are already there to be read.
        rig = std::make_unique<test::render_rig>([&](test::render_rig& r) {
            for (const auto& [path, bytes] : files)
                r.dir.write("shared\\" + path, bytes);
            r.manager.get_arcman()->mount_archives("arc\\", "*.qkp");
            if (configure)
                configure(r);
            base::h_mes_objdesc desc("effman", &r.manager, r.creation.reader());
            effman = new render::effect_manager(&desc);
            r.add(effman);
            paint = new drawer(&r.manager);
            r.add(paint);
        });
        // Sent after the rig is made, when both the effect manager and the drawer have been added
        // to it.
        rig->send("generate");
    }

    // Has to be assigned before start, which calls it once during the setup. Left empty, the rig
    // keeps its default settings.
    std::function<void(test::render_rig&)> configure;
    std::unique_ptr<test::render_rig> rig;
    // Null until start has run. This and paint are plain pointers to objects handed to the rig
    // with add; the fixture does not delete them.
    render::effect_manager* effman = nullptr;
    drawer* paint = nullptr;
};

// Draws a triangle strip of four vertices with technique tech of effect.
template <class V>
void draw_strip(i_render* render, ID3DXEffect** effect, const char* tech, const D3DVERTEXELEMENT9* elements,
                const V (&vertices)[4])
{
    // select_techniques takes parallel arrays of names and references, so a single technique is
    // passed as two arrays of length 1. A name the effect lacks falls back to its first valid
    // technique, so a misspelt tech still draws something.
    s_technique_ref ref;
    s_technique_ref* out[] = {&ref};
    const char* names[] = {tech};
    select_techniques(effect, names, out, 1);
    const auto decl = test::adopt(render->create_vertex_declaration(elements));
    render->set_vertex_declaration(decl.Get());
    // The callback below captures nothing, because run_technique takes a plain function and a void
    // pointer. What it needs travels in this struct, which lives on the stack and is used before
    // draw_strip returns.
    struct context {
        i_render* render;
        const V* vertices;
    } c{render, vertices};
    // The callback issues the draw call for a pass of the technique. Two strip triangles use the
    // four vertices as 0-1-2 and 1-2-3, and the stride is sizeof(V), so V must have the layout
    // that elements describes.
    run_technique(
        &ref,
        [](void* p, u32, s_technique_ref*, u32) {
            auto* c = static_cast<context*>(p);
            c->render->draw_primitive_up(D3DPT_TRIANGLESTRIP, 2, c->vertices, sizeof(V));
        },
        &c, 0);
}

// 20 bytes: the position at offset 0 and the texture coordinates at 12, as quad_elements states.
// Change the two together.
struct quad_vertex {
    float x, y, z, u, v;
};
constexpr D3DVERTEXELEMENT9 quad_elements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// A quad from (x0, y0) to (x1, y1) in clip space.
void draw_quad(i_render* render, ID3DXEffect** effect, const char* tech, float x0, float y0, float x1, float y1)
{
    // The strip order is (x0, y0), (x1, y0), (x0, y1), (x1, y1), with v = 0 along y0. Clip space y
    // points up, so callers pass the upper edge as y0 to get the first texel row on top.
    const quad_vertex v[4] = {{x0, y0, 0.5f, 0, 0}, {x1, y0, 0.5f, 1, 0}, {x0, y1, 0.5f, 0, 1}, {x1, y1, 0.5f, 1, 1}};
    draw_strip(render, effect, tech, quad_elements, v);
}

// 32 bytes, of which line_elements reads the first 20: the position at 0 and the colour at 16. The
// unused words still count in the stride, so removing them would change the vertex size.
struct line_vertex {
    float x, y, z, w;
    u32 colour;
    u32 unused[3];
};
constexpr D3DVERTEXELEMENT9 line_elements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END(),
};

// 20 bytes. u and v are signed normalised shorts, so 32767 reads as 1.0 in the shader. backing
// goes in as the second texture coordinate set: 0 for a glyph, 1 for a plain quad.
struct font_vertex {
    float x, y;
    u32 colour;
    i16 u, v;
    float backing;
};
constexpr D3DVERTEXELEMENT9 font_elements[] = {
    {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 8, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 12, D3DDECLTYPE_SHORT2N, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 16, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END(),
};

// Compares without alpha. The tolerance of 2 leaves room for the rounding of blending, as where
// yellow at half alpha over the grey gives 159.5.
bool shows(const test::picture& p, u32 x, u32 y, u32 rgb)
{
    return test::near_colour(p.rgb(x, y), rgb, 2);
}

// Draws three frames and probes single pixels of each. The probe points assume a frame of 320 x
// 240, so pixel (x, y) lies at about (x / 160 - 1, 1 - y / 120) in clip space.
TEST_F(effects_test, sample_effects_draw)
{
    start({{"effects\\sh_image.fxo", compiled_sample("sh_image")},
           {"effects\\sh_fader.fxo", compiled_sample("sh_fader")},
           {"effects\\font.fxo", compiled_sample("font")},
           {"effects\\sh_lines.fxo", compiled_sample("sh_lines")}});
    i_render* render = rig->render;
    ID3DXEffect** fader = effman->get_effect("sh_fader", false);
    ID3DXEffect** image = effman->get_effect("sh_image", false);
    ID3DXEffect** lines = effman->get_effect("sh_lines", false);
    ID3DXEffect** font = effman->get_effect("font", false);

    // A 2 x 2 texture: red, green / blue, white at half alpha.
    const auto texture = test::adopt(render->create_texture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_TRUE(texture);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    const u32 texels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    // The rows are copied one at a time because the pitch of a locked texture may be larger than
    // the 8 bytes of two texels.
    std::memcpy(locked.pBits, texels, 8);
    std::memcpy(static_cast<char*>(locked.pBits) + locked.Pitch, texels + 2, 8);
    texture->UnlockRect(0);
    // Point filtering keeps the four texels apart. With linear filtering they would blend into
    // each other across the stretched quad, and the probes would read mixtures.
    auto bind_texture = [&] {
        render->set_texture(0, texture.Get(), 0, 0.0f);
        render->set_sampler_state(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        render->set_sampler_state(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    };

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    paint->draw = [&] {
        render->clear(0, 0xFF404040, 1.0f, 0);
        (*fader)->SetMatrix("_m_view_proj", &identity);
        const D3DXVECTOR4 half_red(0.5f, 1.0f, 1.0f, 1.0f);
        (*fader)->SetVector("_v_const_color", &half_red);
        draw_quad(render, fader, "forward_mod", -1, 1, 0, -1); // left half: the picture times (0.5, 1, 1)
        const D3DXVECTOR4 yellow(1.0f, 1.0f, 0.0f, 0.5f);
        (*fader)->SetVector("_v_const_color", &yellow);
        // Blending over the clear colour 0x404040 gives 255 * 0.5 + 64 * 0.5 = 159.5, about 0xA0,
        // in red and green, and 64 * 0.5 = 0x20 in blue.
        draw_quad(render, fader, "forward", 0, 1, 1, 0); // top right: yellow at half alpha
        // The matrix moves the unit square onto the bottom right quarter.
        D3DXMATRIX place;
        // The quad spans x 0 to 1 and y 0 to 1, the top right quarter. Moving it down by 1 puts it
        // at y -1 to 0, so this also shows that the effect applies its matrix.
        D3DXMatrixTranslation(&place, 0.0f, -1.0f, 0.0f);
        (*image)->SetMatrix("_m_view_proj", &place);
        const D3DXVECTOR4 half(0.5f, 0.5f, 0.5f, 1.0f);
        (*image)->SetVector("_v_const_color", &half);
        bind_texture();
        draw_quad(render, image, "forward", 0, 1, 1, 0);
    };
    test::picture p = rig->held_frame();
    test::save_back_buffer(rig->device(), "out\\sample_effects.png");
    ASSERT_EQ(p.width, test::render_rig::width);
    // The left half is the clear colour times (0.5, 1, 1): red 0x40 becomes 0x20, green and blue
    // stay at 0x40.
    EXPECT_TRUE(shows(p, 40, 120, 0x204040)) << std::hex << p.rgb(40, 120);
    EXPECT_TRUE(shows(p, 280, 40, 0xA0A020)) << std::hex << p.rgb(280, 40);
    EXPECT_TRUE(shows(p, 200, 140, 0x800000)) << std::hex << p.rgb(200, 140);
    EXPECT_TRUE(shows(p, 300, 140, 0x008000)) << std::hex << p.rgb(300, 140);
    EXPECT_TRUE(shows(p, 200, 230, 0x000080)) << std::hex << p.rgb(200, 230);
    // The white texel is halved to 128 by the constant colour and keeps its alpha of about a half,
    // so the result is 128 * 0.5 + 64 * 0.5 = 96, which is 0x60.
    EXPECT_TRUE(shows(p, 300, 230, 0x606060)) << std::hex << p.rgb(300, 230) << " (half alpha over the grey)";

    // Lines: limits keep the middle, the clip lines keep x >= 0 and y >= -x.
    paint->draw = [&] {
        render->clear(0, 0xFF000000, 1.0f, 0);
        render->set_render_state(D3DRS_ZENABLE, 0);
        (*lines)->SetMatrix("_m_local_trans", &identity);
        // The limits are minimum x, minimum y, maximum x and maximum y. The strip covers the whole
        // frame, so what stays black has been removed by the effect.
        const D3DXVECTOR4 limits(-0.5f, -0.5f, 0.5f, 0.5f);
        (*lines)->SetVector("_v_limits", &limits);
        // A clip line (a, b, c) keeps the points with a * x + b * y + c >= 0. The first is thus x
        // >= 0 and the second x + y >= 0.
        const D3DXVECTOR4 clip[2] = {D3DXVECTOR4(1, 0, 0, 0), D3DXVECTOR4(1, 1, 0, 0)};
        (*lines)->SetVectorArray("_v_clip_lines", clip, 2);
        const line_vertex v[4] = {{-1, 1, 0.5f, 1, 0xFF00FFFF, {}},
                                  {1, 1, 0.5f, 1, 0xFF00FFFF, {}},
                                  {-1, -1, 0.5f, 1, 0xFF00FFFF, {}},
                                  {1, -1, 0.5f, 1, 0xFF00FFFF, {}}};
        draw_strip(render, lines, "forward_clip_lim", line_elements, v);
    };
    p = rig->held_frame();
    test::save_back_buffer(rig->device(), "out\\sample_lines.png");
    // Pixel (200, 100) is about (0.25, 0.17) in clip space, which is within the limits and on the
    // kept side of both clip lines.
    EXPECT_TRUE(shows(p, 200, 100, 0x00FFFF)) << "inside";
    EXPECT_TRUE(shows(p, 10, 120, 0x000000)) << "left of the limits";
    EXPECT_TRUE(shows(p, 120, 100, 0x000000)) << "x < 0";
    // About (0.06, -0.33): within the limits and at x >= 0, so the second clip line alone has to
    // remove it, as x + y is -0.27.
    EXPECT_TRUE(shows(p, 170, 160, 0x000000)) << "y < -x";
    // About (0.25, 0.83): both clip lines keep it, so the upper limit of 0.5 has to remove it.
    EXPECT_TRUE(shows(p, 200, 20, 0x000000)) << "above the limits";

    // Font: a glyph quad samples the texture in the vertex colour, a backing quad is plain.
    D3DXMATRIX screen; // pixels to clip space
    // Bottom is the frame's height and top is 0, which flips y: pixel rows count downwards from
    // the top left corner, as the vertices below expect.
    D3DXMatrixOrthoOffCenterLH(&screen, 0, test::render_rig::width, test::render_rig::height, 0, 0, 1);
    paint->draw = [&] {
        render->clear(0, 0xFF000000, 1.0f, 0);
        (*font)->SetMatrix("_m_view_proj", &screen);
        bind_texture();
        // The quad is 160 x 120 pixels, so a texel covers 80 x 60 of them and the probes at (40,
        // 30), (120, 30) and (40, 90) sit in the middle of the red, green and blue ones.
        const font_vertex glyph[4] = {{0, 0, 0xFFFFFF00, 0, 0, 0},
                                      {160, 0, 0xFFFFFF00, 32767, 0, 0},
                                      {0, 120, 0xFFFFFF00, 0, 32767, 0},
                                      {160, 120, 0xFFFFFF00, 32767, 32767, 0}};
        draw_strip(render, font, "any", font_elements, glyph);
        // The texture is still bound and the coordinates are still given, so only the backing
        // value of 1 tells this quad from a glyph. The probe at its centre must read the plain
        // vertex colour.
        const font_vertex backing[4] = {{160, 120, 0xFF2040FF, 0, 0, 1},
                                        {320, 120, 0xFF2040FF, 32767, 0, 1},
                                        {160, 240, 0xFF2040FF, 0, 32767, 1},
                                        {320, 240, 0xFF2040FF, 32767, 32767, 1}};
        draw_strip(render, font, "any", font_elements, backing);
    };
    p = rig->held_frame();
    test::save_back_buffer(rig->device(), "out\\sample_font.png");
    EXPECT_TRUE(shows(p, 40, 30, 0xFF0000)) << std::hex << p.rgb(40, 30) << " red texel times yellow";
    EXPECT_TRUE(shows(p, 120, 30, 0x00FF00)) << std::hex << p.rgb(120, 30);
    EXPECT_TRUE(shows(p, 40, 90, 0x000000)) << std::hex << p.rgb(40, 90) << " blue texel times yellow";
    EXPECT_TRUE(shows(p, 240, 180, 0x2040FF)) << std::hex << p.rgb(240, 180);

    for (ID3DXEffect** e : {fader, image, lines, font})
        effman->release_effect(e);
}

// The entries that should lose hold text that is no effect, so choosing one of them would make
// get_effect throw instead of passing unnoticed. The archive's sh_fader loses to the loose file,
// and sh_fader.fxo wins over sh_fader.txt, which shares its name without the extension.
TEST_F(effects_test, loose_files_win_and_the_first_of_a_name)
{
    pack::archive_writer archive;
    archive.add("sh_fader", "shader", "loc_def", "not an effect at all");
    archive.add("sh_image", "shader", "loc_def", compiled_sample("sh_image"));
    start({{"effects\\sh_fader.fxo", compiled_sample("sh_fader")},
           {"effects\\sh_fader.txt", "not an effect either"},
           {"effects\\broken.fxo", "#error 50%s of it and 50%u more\n"},
           {"arc\\effects.qkp", archive.image()}});
    ID3DXEffect** fader = effman->get_effect("sh_fader", false);
    EXPECT_NE((*fader)->GetTechniqueByName("forward_mod"), nullptr) << "the loose file";
    ID3DXEffect** image = effman->get_effect("sh_image", false);
    EXPECT_NE((*image)->GetTechniqueByName("forward"), nullptr) << "the archive entry";

    EXPECT_THROW(effman->get_effect("broken", false), i_effman::h_except_effect);
    // The compiler's complaint goes to the common log as the value of a "%s" entry, never as the
    // format, so its text reads as the compiler wrote it.
    const auto& lines = rig->manager.log_lines;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const test::log_line& l) {
        return l.flags == log_flags::common && l.format == "%s" &&
               l.text.find("50%s of it and 50%u more") != std::string::npos;
    }));
    // Caught by hand because the key and the detail are checked too: the detail carries the name
    // that was asked for. ADD_FAILURE records the failure without throwing, so it cannot end up in
    // the handler.
    try {
        effman->get_effect("nope", false);
        ADD_FAILURE() << "no throw";
    } catch (const errors::h_except& e) {
        EXPECT_STREQ(e.key(), "txt_err_effect");
        EXPECT_EQ(e.detail(), "nope");
    }
    // A null name must end in the same error type as an unknown one.
    EXPECT_THROW(effman->get_effect(nullptr, false), i_effman::h_except_effect);
    effman->release_effect(fader);
    effman->release_effect(image);
}

// get_effect hands out the address of a catalogue field, not the effect itself. The address stays
// the same for the name, while the field is null whenever the count is zero, so callers must read
// through it again after a new request.
TEST_F(effects_test, counted_from_the_first_request)
{
    start({{"effects\\sh_fader.fxo", compiled_sample("sh_fader")}});
    ID3DXEffect** a = effman->get_effect("sh_fader", false);
    ID3DXEffect* compiled = *a;
    ID3DXEffect** b = effman->get_effect("sh_fader", false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(*b, compiled) << "compiled once";
    // Two requests make the count 2. This release leaves 1, so the effect has to stay.
    effman->release_effect(a);
    EXPECT_EQ(*a, compiled);
    effman->release_effect(b);
    EXPECT_EQ(*a, nullptr) << "the last release clears the field";
    // The count must not drop below zero here, or the next request would start from a wrong count.
    effman->release_effect(a); // nothing left to release
    ID3DXEffect* none = nullptr;
    effman->release_effect(&none); // not of the catalogue

    ID3DXEffect** again = effman->get_effect("sh_fader", false);
    EXPECT_EQ(again, a);
    ASSERT_NE(*again, nullptr) << "compiled again";

    // Techniques by name, and the first valid one for a missing name.
    s_technique_ref mod, missing;
    // names and out are matched by index, and the last argument is the length of both. The
    // reference for the missing name still gets the effect, along with the first valid technique,
    // "forward".
    s_technique_ref* out[] = {&mod, &missing};
    const char* names[] = {"forward_mod", "nope"};
    select_techniques(again, names, out, 2);
    EXPECT_EQ(mod.technique, (*again)->GetTechniqueByName("forward_mod"));
    EXPECT_EQ(missing.technique, (*again)->GetTechniqueByName("forward"));
    EXPECT_EQ(missing.effect, again);

    // A lost device and its reset reach the effects; the effect keeps working after them.
    rig->send("reninv");
    rig->send("reninv");
    rig->send("renres");
    UINT passes = 0;
    (*again)->SetTechnique(mod.technique);
    // Begin reports the number of passes, and End must follow it even though no pass is run here.
    EXPECT_EQ((*again)->Begin(&passes, 0), D3D_OK);
    (*again)->End();
    EXPECT_EQ(passes, 1u);
    effman->release_effect(again);
}

// The file sh_fader_simple.fxo really holds the compiled sh_image. That effect has no
// "forward_mod", so the lack of this technique proves that the variant was loaded under the plain
// name.
TEST_F(effects_test, simple_variants_first)
{
    configure = [](test::render_rig& r) { r.env->set("i_effman:effman", "simple_shaders", pack::cell_bool(true)); };
    start({{"effects\\sh_fader.fxo", compiled_sample("sh_fader")},
           {"effects\\sh_fader_simple.fxo", compiled_sample("sh_image")},
           {"effects\\sh_image.fxo", compiled_sample("sh_image")}});
    ID3DXEffect** fader = effman->get_effect("sh_fader", false);
    EXPECT_EQ((*fader)->GetTechniqueByName("forward_mod"), nullptr) << "the simple variant";
    ID3DXEffect** image = effman->get_effect("sh_image", false);
    EXPECT_NE((*image)->GetTechniqueByName("forward"), nullptr) << "no simple variant: the plain effect";
    effman->release_effect(fader);
    effman->release_effect(image);
}

TEST(effect_source, errors_name_the_line)
{
    std::string out, error;
    EXPECT_FALSE(pack::compile_effect("param matrix m\nstate z_enable 0\n", &out, &error));
    EXPECT_EQ(error.rfind("line 2", 0), 0u) << error;
    EXPECT_FALSE(pack::compile_effect("technique t\npass p\npixel_shader\nps_2_0\nbogus r0\nend\n", &out, &error));
    EXPECT_NE(error.find("t/p"), std::string::npos) << error;
}

} // namespace

namespace {

// A damaged compiled effect, as a loose file and as an archive entry, fails as a compilation does:
// the effect manager's own error, never a fault inside the loader.
class damaged_effects : public effects_test, public testing::WithParamInterface<test::s_damaged_effect> {};

// Runs once for each row of test::damaged_effects. The same bytes go in by both routes, and both
// names are requested from one manager, so a failure on the first must leave it able to answer the
// second. An exception of another type is not caught here and fails the test.
TEST_P(damaged_effects, end_in_the_effect_error)
{
    const std::string bytes = test::damaged_effect(GetParam());
    pack::archive_writer archive;
    archive.add("in_archive", "shader", "loc_def", bytes);
    start({{"effects\\loose.fxo", bytes}, {"arc\\effects.qkp", archive.image()}});
    for (const char* name : {"loose", "in_archive"}) {
        try {
            effman->get_effect(name, false);
            ADD_FAILURE() << name << ": no throw";
        } catch (const i_effman::h_except_effect& e) {
            EXPECT_STREQ(e.key(), "txt_err_effect");
            EXPECT_EQ(e.detail(), name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(installations, damaged_effects, testing::ValuesIn(test::damaged_effects),
                         [](const auto& info) {
                             // The suffix makes the names of rows with the same effect differ,
                             // such as font_cut_154 and font_cut_604; the sh_fader row becomes
                             // sh_fader_word_464. gtest needs unique names made of letters, digits
                             // and underscores.
                             const test::s_damaged_effect& d = info.param;
                             return std::string(d.effect) + (d.cut != none_u32 ? "_cut_" + std::to_string(d.cut)
                                                                               : "_word_" + std::to_string(d.at));
                         });

// Without a technique of its names and none valid, a reference draws nothing, and does not run
// whichever technique the effect ran last.
TEST_F(effects_test, a_technique_not_found_draws_nothing)
{
    // A source with parameters alone compiles to an effect without techniques, so selection has
    // nothing to fall back to and must leave the reference's technique null.
    std::string params_only, error;
    ASSERT_TRUE(pack::compile_effect("param matrix _m_view_proj\n", &params_only, &error)) << error;
    start({{"effects\\sh_fader.fxo", compiled_sample("sh_fader")}, {"effects\\bare.fxo", params_only}});
    ID3DXEffect** fader = effman->get_effect("sh_fader", false);
    ID3DXEffect** bare = effman->get_effect("bare", false);
    s_technique_ref forward, missing, none_valid;
    s_technique_ref* out[] = {&forward, &missing};
    const char* names[] = {"forward", "nope"};
    select_techniques(fader, names, out, 2);
    s_technique_ref* bare_out[] = {&none_valid};
    select_techniques(bare, names, bare_out, 1);
    EXPECT_EQ(none_valid.technique, nullptr);
    // A fader reference whose technique is not there: the reference the selection gives when the
    // effect has no valid technique left.
    s_technique_ref lost = {nullptr, fader, 0};

    // Counts the passes that run. It is not reset between frames, so the checks in draw hold if
    // held_frame calls draw a single time.
    u32 drawn = 0;
    const auto count = [](void* drawn, u32, s_technique_ref*, u32) { ++*static_cast<u32*>(drawn); };
    paint->draw = [&] {
        // Runs first so that "forward" is the technique the fader ran last. If the lost reference
        // then reused it, the count would reach 2 instead of staying at 1.
        run_technique(&forward, count, &drawn, 0);
        EXPECT_EQ(drawn, 1u);
        run_technique(&lost, count, &drawn, 0);
        run_technique(&none_valid, count, &drawn, 0);
        EXPECT_EQ(drawn, 1u) << "no technique, no pass";
        run_technique(&missing, count, &drawn, 0);
        EXPECT_EQ(drawn, 2u) << "a missing name falls back to the first valid technique";
    };
    rig->held_frame();
    effman->release_effect(fader);
    effman->release_effect(bare);
}

// The view's checks, one defect at a time, on the sample's fader (2 parameters, 2 techniques of
// one pass of 8 states, 4 shaders; its tables start at byte 364 and its first resource at 724).
TEST(effect_view, sample_effects_attach)
{
    // Bytes is declared before the view and so outlives it, an order to keep, as the view is given
    // a pointer into the string.
    for (const char* name : {"sh_fader", "sh_image", "sh_lines", "font", "sh_mesh"}) {
        const std::string bytes = compiled_sample(name);
        render::effect_view view;
        EXPECT_TRUE(view.attach({reinterpret_cast<const u8*>(bytes.data()), bytes.size()})) << name;
        EXPECT_GT(view.shader_count(), 0u) << name;
    }
    const std::string fader = compiled_sample("sh_fader");
    render::effect_view view;
    ASSERT_TRUE(view.attach({reinterpret_cast<const u8*>(fader.data()), fader.size()}));
    EXPECT_EQ(view.parameter_count(), 2u);
    EXPECT_EQ(view.shader_count(), 4u);
    ASSERT_EQ(view.technique_count(), 2u);
    EXPECT_STREQ(view.technique_name(0), "forward");
    EXPECT_STREQ(view.technique_name(1), "forward_mod");
    // An index equal to the count is the first one out of range and must give null.
    EXPECT_EQ(view.technique_name(2), nullptr);
    const std::string source = "technique t\n";
    EXPECT_FALSE(render::is_compiled_effect({reinterpret_cast<const u8*>(source.data()), source.size()}));
}

// Overwrites one 4-byte word of a sound image per row. The offsets belong to the exact layout of
// the compiled sh_fader, so a change to that sample or to the compiler's output means working them
// out again.
TEST(effect_view, refuses_each_defect)
{
    struct defect {
        const char* what;
        u32 at;
        u32 word;
    };
    // Several words are the first value out of range: with one pass, pass 1 is missing, and with 8
    // states numbered 0 to 7, state 8 is missing. The resource rows count from byte 724, so 728 is
    // its pass at +4 and 736 its state at +12.
    const defect defects[] = {
        {"the pool past the file", 4, 1400},
        {"a technique's name outside the pool", 412, 0x1000},
        {"a name without its NUL", 304, 0x78647261}, // "forward" ends in 'x'
        {"object ids past the object count", 376, 1},
        {"a type of no known class", 8 + 0xb4 + 4, 9}, // the render states' int type
        {"a value outside the pool", 464, 0xFFFFFFFF},
        {"a state count past the tables", 432, 0x10000000},
        {"a resource of a missing pass", 728, 1},
        {"a resource of a missing state", 736, 8},
        {"a resource of unknown usage", 740, 3},
        {"a shader blob past the file", 744, 0x10000},
        {"a comment past its shader", 752, 0x7FFFFFFE},
        {"a constant's name outside its table", 788, 0x10000},
        {"a shader without its end token", 884, 0},
    };
    const std::string fader = compiled_sample("sh_fader");
    for (const defect& d : defects) {
        // A fresh copy for each row keeps the defects from adding up, so a refusal can be put down
        // to the one word changed.
        std::string bytes = fader;
        std::memcpy(&bytes[d.at], &d.word, 4);
        render::effect_view view;
        EXPECT_FALSE(view.attach({reinterpret_cast<const u8*>(bytes.data()), bytes.size()})) << d.what;
        // A refused image must leave the view empty, not partly attached.
        EXPECT_TRUE(view.empty()) << d.what;
    }
    // Tries the lengths 0, 4, 8 and so on below the full size. A cut at a word boundary must be
    // refused wherever it falls, including the empty image.
    for (u32 length = 0; length < fader.size(); length += 4) {
        render::effect_view view;
        EXPECT_FALSE(view.attach({reinterpret_cast<const u8*>(fader.data()), length})) << "cut to " << length;
    }
}

} // namespace
