#pragma once
// The scene stand-in: a few meshes of the catalogue placed in the world and drawn each frame
// through the mesh manager and the material library. It is also the game's scene for the cockpit
// (i_scenecplx): the cockpit's mesh instances join it hidden, the cockpit shows them in the
// cockpit view, and the scene draws them after the world between the cockpit's render passes. The sample's meshes
// follow one convention: geometry record k holds the triangles of node k, in the node's own frame, with "GXT1" vertices
// (float3 position, float3 normal, float2 texture coordinate) and 16-bit indices.
#include <d3d9.h>
#include <wrl/client.h>

#include <vector>

#include "api/outside/scenecplx.h"
#include "api/render/camera.h"
#include "api/render/gobjects.h"
#include "api/render/matlib.h"
#include "api/render/render.h"
#include "core/maths.h"

namespace sample {

class i_scene : public i_scenecplx {
public:
    using i_scenecplx::i_scenecplx;

    // Adds an instance of the catalogue's mesh name at world; its index in the scene, or -1.
    virtual u32 add_mesh(const char* name, const base::mat4& world) = 0;
    virtual void set_mesh_matrix(u32 index, const base::mat4& world) = 0;
    // Turns the named node of the scene's mesh index about its vertical axis, in radians.
    virtual void set_node_rotation(u32 index, const char* node, float yaw) = 0;
    virtual void set_mesh_visible(u32 index, bool visible) = 0;
    // The cockpit's meshes are drawn only in the cockpit view, whatever the cockpit last showed.
    virtual void set_cockpit_view(bool on) = 0;
    // The cockpit's meshes lie in the tank's frame; this is where the tank stands in the world.
    virtual void set_cockpit_frame(const base::mat4& world) = 0;
};

class scene final : public i_scene {
public:
    explicit scene(base::h_mes_objdesc* desc);
    ~scene() override;

    u32 add_mesh(const char* name, const base::mat4& world) override;
    void set_mesh_matrix(u32 index, const base::mat4& world) override;
    void set_node_rotation(u32 index, const char* node, float yaw) override;
    void set_mesh_visible(u32 index, bool visible) override;
    void set_cockpit_view(bool on) override { cockpit_view_ = on; }
    void set_cockpit_frame(const base::mat4& world) override;

    i32 add_object(i32 instance, u32, u32, float, u32, u32) override;
    void set_visible(i32 handle, u32 visible) override;
    void set_mode(i32, u32) override {} // every mode is drawn alike here

private:
    struct s_geometry {
        Microsoft::WRL::ComPtr<IDirect3DVertexBuffer9> vertices;
        Microsoft::WRL::ComPtr<IDirect3DIndexBuffer9> indices;
        u32 vertex_count = 0;
        u32 triangle_count = 0;
        u32 material = none_u32;
    };
    struct s_mesh {
        u32 instance = none_u32;
        std::vector<s_geometry> geometry;
        bool visible = true;
        bool cockpit = false; // drawn in the cockpit's passes, after the world
    };

    void on_render(base::h_message* msg);
    u32 add_instance(u32 instance, bool cockpit);
    void upload(s_mesh* mesh);
    void draw_meshes(bool cockpit);
    void send(const char* message);
    void draw_mesh(const s_mesh& mesh);
    void draw_passes(ID3DXEffect* effect, D3DXHANDLE technique, const s_geometry& g);

    i_render* render_ = nullptr;
    i_camera* camera_ = nullptr;
    i_gobjects* meshes_ = nullptr;
    i_matlib* matlib_ = nullptr;
    Microsoft::WRL::ComPtr<IDirect3DVertexDeclaration9> declaration_;
    std::vector<s_mesh> meshes_in_scene_;
    bool cockpit_view_ = false;
    base::mat4 cockpit_frame_; // the identity until the tank moves
};

} // namespace sample
