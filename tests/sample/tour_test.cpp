// The sample installation, written from its sources, started through ShellStart with the real
// modules: its tour must save a picture at every stop that shows the scene and the key help, and
// log no error.
#include <d3d9.h>
#include <d3dx9.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "sample/install/installation.h"
#include "tests/shell/startup/installation.h"
#include "tests/support/outside/pixels.h"

namespace {

constexpr u32 sky = 0x9DB8D2; // the clear colour of the program record
constexpr const char* stops[] = {"tour_01_overview", "tour_02_tank_side",     "tour_03_turret_turned",
                                 "tour_04_target",   "tour_05_russian_texts", "tour_06_driver",
                                 "tour_07_driving",  "tour_08_gunner_by_key", "tour_09_reports",
                                 "tour_10_sight",    "tour_11_loaded_game",   "tour_12_keys"};
constexpr const char* inside_stop = "tour_06_driver";
constexpr const char* driving_stop = "tour_07_driving";
constexpr const char* loaded_stop = "tour_11_loaded_game";
constexpr const char* gunner_stop = "tour_08_gunner_by_key";
constexpr const char* reports_stop = "tour_09_reports";
constexpr const char* sight_stop = "tour_10_sight";

// Decodes a picture file through D3DX on a small device of a hidden window.
class picture_reader {
public:
    picture_reader()
    {
        window_ = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        d3d_ = test::adopt(Direct3DCreate9(D3D_SDK_VERSION));
        D3DPRESENT_PARAMETERS pp{};
        pp.Windowed = TRUE;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.BackBufferWidth = pp.BackBufferHeight = 64;
        if (d3d_)
            d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                               device_.GetAddressOf());
    }
    ~picture_reader()
    {
        device_.Reset();
        d3d_.Reset();
        DestroyWindow(window_);
    }

    // Empty when the file cannot be read.
    test::picture read(const std::string& path)
    {
        test::picture out;
        D3DXIMAGE_INFO info{};
        Microsoft::WRL::ComPtr<IDirect3DSurface9> surface;
        if (!device_ || FAILED(D3DXGetImageInfoFromFileA(path.c_str(), &info)) ||
            FAILED(device_->CreateOffscreenPlainSurface(info.Width, info.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                        surface.GetAddressOf(), nullptr)) ||
            FAILED(D3DXLoadSurfaceFromFileA(surface.Get(), nullptr, nullptr, path.c_str(), nullptr, D3DX_FILTER_NONE, 0,
                                            nullptr)))
            return out;
        D3DLOCKED_RECT locked{};
        if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return out;
        out.width = info.Width;
        out.height = info.Height;
        for (u32 y = 0; y < info.Height; ++y) {
            const auto* row = reinterpret_cast<const u32*>(static_cast<const u8*>(locked.pBits) + y * locked.Pitch);
            out.pixels.insert(out.pixels.end(), row, row + info.Width);
        }
        surface->UnlockRect();
        return out;
    }

private:
    HWND window_ = nullptr;
    Microsoft::WRL::ComPtr<IDirect3D9> d3d_;
    Microsoft::WRL::ComPtr<IDirect3DDevice9> device_;
};

u32 channel(u32 rgb, int shift)
{
    return (rgb >> shift) & 0xFF;
}

// The share of the rectangle's pixels for which is(rgb) holds.
double share(const test::picture& p, u32 x0, u32 y0, u32 x1, u32 y1, const std::function<bool(u32)>& is)
{
    u32 n = 0;
    for (u32 y = y0; y < y1; ++y)
        for (u32 x = x0; x < x1; ++x)
            n += is(p.rgb(x, y)) ? 1 : 0;
    return double(n) / double((x1 - x0) * (y1 - y0));
}

// The pixels of rows first to last - 1 that differ between two pictures of one size.
u32 difference(const test::picture& a, const test::picture& b, u32 first, u32 last)
{
    if (a.pixels.size() != b.pixels.size() || last > a.height)
        return none_u32;
    u32 n = 0;
    for (u32 y = first; y < last; ++y)
        for (u32 x = 0; x < a.width; ++x)
            n += test::near_colour(a.at(x, y), b.at(x, y), 8) ? 0 : 1;
    return n;
}

bool is_white(u32 rgb);

// The pixels of the key help's lines that are white text in one picture and not in the other.
u32 text_difference(const test::picture& a, const test::picture& b)
{
    u32 n = 0;
    for (u32 y = 10; y < 150; ++y)
        for (u32 x = 10; x < 520; ++x)
            n += is_white(a.rgb(x, y)) != is_white(b.rgb(x, y)) ? 1 : 0;
    return n;
}

bool is_sky(u32 rgb)
{
    return test::near_colour(rgb, sky, 6);
}
bool is_grass(u32 rgb)
{
    return channel(rgb, 8) > channel(rgb, 16) + 10 && channel(rgb, 8) > channel(rgb, 0) + 20;
}
// The grey of the crew's reports on targets.
bool is_subtitle_grey(u32 rgb)
{
    const u32 r = channel(rgb, 16), g = channel(rgb, 8), b = channel(rgb, 0);
    return r > 165 && r < 220 && g + 12 > r && r + 12 > g && b + 12 > g && g + 12 > b;
}
bool is_white(u32 rgb)
{
    return channel(rgb, 16) > 230 && channel(rgb, 8) > 230 && channel(rgb, 0) > 230;
}
bool is_red(u32 rgb)
{
    return channel(rgb, 16) > 140 && channel(rgb, 8) < 80 && channel(rgb, 0) < 80;
}
bool is_dark(u32 rgb)
{
    return channel(rgb, 16) < 70 && channel(rgb, 8) < 70 && channel(rgb, 0) < 70;
}
// The crew compartment's pale paint, lit or in shade.
bool is_paint(u32 rgb)
{
    const u32 r = channel(rgb, 16), g = channel(rgb, 8), b = channel(rgb, 0);
    return r > 70 && r > b + 8 && g > b + 4 && g + 25 > r && r + 25 > g;
}
// The gunner's reticle: dark blue, three quarters opaque over the picture.
bool is_reticle(u32 rgb)
{
    const u32 r = channel(rgb, 16), g = channel(rgb, 8), b = channel(rgb, 0);
    return r < 90 && g < 110 && b > r + 20;
}
// The tank's olive paint and dark running gear, lit or in shade: neither sky nor grass nor dirt.
bool is_tank(u32 rgb)
{
    const u32 r = channel(rgb, 16), g = channel(rgb, 8), b = channel(rgb, 0);
    const bool olive = g >= r && r > b + 10 && g > 60 && g < 200 && g < r + 40;
    return olive || is_dark(rgb);
}

class sample_tour : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* module : {"lumacore.codelib", "sample.codelib", "armorcab.codelib", "tankgame.codelib"})
            install.add_module(module);
        std::string error;
        ASSERT_TRUE(sample_pack::write_installation(ENGINE_SAMPLE_SOURCES, install.root(), &error)) << error;
    }

    test::installation install;
};

TEST_F(sample_tour, saves_a_picture_of_the_scene_at_every_stop_and_logs_no_error)
{
    ASSERT_EQ(install.run_in_process("sample,tour"), 0) << test::take_last_bug();

    std::vector<std::string> log = install.lines("out\\common_engine.log");
    bool done = false;
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("ERROR!"), std::string::npos) << line;
        EXPECT_EQ(line.find("CRITICAL"), std::string::npos) << line;
        done = done || line.find("tour done, 12 stops") != std::string::npos;
    }
    EXPECT_TRUE(done) << "the tour did not end";
    EXPECT_TRUE(install.lines("out\\bad_objects.log").empty());

    picture_reader reader;
    std::vector<test::picture> pictures;
    for (const char* stop : stops) {
        SCOPED_TRACE(stop);
        pictures.push_back(reader.read(install / "users\\scrshots\\" + stop + ".png"));
        const test::picture& p = pictures.back();
        ASSERT_EQ(p.width, 1024u);
        ASSERT_EQ(p.height, 576u);
        EXPECT_GT(share(p, 10, 10, 300, 140, is_white), 0.02); // the key help at the top left
        if (std::string(stop) == inside_stop || std::string(stop) == loaded_stop || std::string(stop) == driving_stop) {
            // At the driver's place: the compartment's walls and roof all round, and through the
            // slit in the front wall the sky, the range and, while the tank stands where it
            // started, the target's rings. The loaded game puts the player back there.
            EXPECT_GT(share(p, 600, 60, 1000, 215, is_paint), 0.8);
            EXPECT_GT(share(p, 700, 240, 1000, 285, is_sky), 0.5);
            EXPECT_GT(share(p, 0, 300, 500, 370, is_grass), 0.5);
            if (std::string(stop) != driving_stop) {
                EXPECT_GT(share(p, 620, 235, 685, 290, is_red), 0.2);
            }
            continue;
        }
        if (std::string(stop) == gunner_stop || std::string(stop) == reports_stop) {
            // The key 2 put the player at the gunner's place: his dark sight before him, the
            // turret's pale walls around it, and no sky.
            EXPECT_GT(share(p, 400, 250, 650, 450, is_dark), 0.9);
            EXPECT_GT(share(p, 760, 60, 1000, 400, is_paint), 0.8);
            EXPECT_LT(share(p, 0, 0, 1024, 576, is_sky), 0.01);
            continue;
        }
        if (std::string(stop) == sight_stop) {
            // The key O put the gunner's eye to the sight: the range through it, no compartment,
            // and the reticle's arms. PgUp zoomed in, which spreads the range marks below the
            // centre: the first stands lower than the 14 pixels it has at magnification 1.
            EXPECT_GT(share(p, 700, 0, 1024, 40, is_sky), 0.9);
            EXPECT_GT(share(p, 0, 500, 1024, 576, is_grass), 0.1);
            EXPECT_LT(share(p, 760, 60, 1000, 400, is_paint), 0.01);
            EXPECT_GT(share(p, 240, 285, 480, 292, is_reticle), 0.3);
            EXPECT_GT(share(p, 540, 285, 780, 292, is_reticle), 0.3);
            EXPECT_LT(share(p, 498, 305, 508, 320, is_reticle), 0.05);
            EXPECT_GT(share(p, 498, 322, 508, 345, is_reticle), 0.02); // one mark, a row or two
            continue;
        }
        // Sky above the horizon, grass below it.
        EXPECT_GT(share(p, 700, 0, 1024, 40, is_sky), 0.9);
        EXPECT_GT(share(p, 0, 500, 1024, 576, is_grass), 0.1);
        if (std::string(stop) == "tour_04_target")
            EXPECT_GT(share(p, 470, 220, 580, 330, is_red), 0.2); // the rings of the board
        else
            EXPECT_GT(share(p, 350, 200, 650, 420, is_tank), 0.25);
    }

    ASSERT_EQ(pictures.size(), std::size(stops));
    // The speedometer on the driver's panel: with the tank standing, its needle points down
    // across the pale inner ring of the face; W held, the tank drives off and the needle has
    // turned a quarter to the right.
    const test::picture& standing = pictures[5];
    const test::picture& driving = pictures[6];
    EXPECT_GT(share(standing, 323, 475, 331, 491, is_dark), 0.8);
    EXPECT_LT(share(standing, 335, 463, 352, 469, is_dark), 0.1);
    EXPECT_LT(share(driving, 323, 475, 331, 491, is_dark), 0.1);
    EXPECT_GT(share(driving, 335, 463, 352, 469, is_dark), 0.8);

    // The eleventh stop, from the free view, loads the game saved at the sixth: the player sits
    // at the driver's place again, in the tank standing where it stood, and below the key help
    // the two pictures agree.
    EXPECT_LT(difference(pictures[5], pictures[10], 200, 540), pictures[5].width * 4)
        << "the loaded game shows another place or view";

    // The fourth stop presses T with the board in the middle of the view: the crew names the
    // designated target and its direction in a grey subtitle above the bottom edge, where the
    // third stop shows none.
    EXPECT_GT(share(pictures[3], 400, 556, 630, 572, is_subtitle_grey), 0.05);
    EXPECT_LT(share(pictures[2], 400, 556, 630, 572, is_subtitle_grey), 0.01);

    // The last stop starts where the first stands and holds W, X and L through the window: the
    // view moved, and the key help is the Russian one of the fifth stop, letter for letter.
    EXPECT_GT(difference(pictures[0], pictures[11], 200, 576), pictures[0].width * 40u);
    EXPECT_GT(text_difference(pictures[0], pictures[11]), 200u);
    EXPECT_LT(text_difference(pictures[4], pictures[11]), 50u);

    // The ninth stop stays at the gunner's place and presses R: the commander's call for a damage
    // report stands as a white subtitle row centred above the bottom edge, where the eighth stop
    // shows none, and the view around it is the eighth stop's.
    const test::picture& gunner = pictures[7];
    const test::picture& reports = pictures[8];
    EXPECT_GT(share(reports, 480, 554, 544, 572, is_white), 0.05);
    EXPECT_LT(share(gunner, 480, 554, 544, 572, is_white), 0.01);
    EXPECT_LT(share(reports, 0, 552, 400, 576, is_white), 0.01); // centred: nothing far to the left
    EXPECT_LT(difference(gunner, reports, 200, 540), gunner.width * 4);
}

} // namespace
