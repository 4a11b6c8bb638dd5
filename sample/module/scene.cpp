/*
 * Keeps a list of mesh instances, copies their geometry into Direct3D buffers once when they join,
 * and draws them on each "render" message. World meshes and cockpit meshes share the list and its
 * index numbering, and a flag decides which of the two drawing rounds a mesh belongs to. Placement
 * stays with the mesh manager: the setters here write user matrices there, and draw_mesh reads the
 * resulting world matrices back each frame. Entries are never removed, so an index stays valid as
 * long as the scene lives.
 */
#include "sample/module/scene.h"

#include <cstring>

#include "core/objman.h"
#include "sample/module/free_view.h"

namespace sample {

namespace {

constexpr u32 vertex_bytes = 32; // "GXT1"
constexpr const char* mesh_effect = "sh_mesh";

// Offsets 0, 12 and 24 plus the last 8 bytes make up vertex_bytes. The declaration, the size test
// in upload and the stream stride in draw_mesh have to change together.
constexpr D3DVERTEXELEMENT9 vertex_elements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// Towards the light, in the world, and the share of light that every face gets.
constexpr float light_direction[4] = {0.35f, 0.8f, -0.45f, 0};
constexpr float ambient[4] = {0.0f, 0.35f, 1.0f, 0}; // floor, ambient share, ceiling

// Takes over the reference that a creator returned. (This toolchain's ComPtr::Attach adds one.)
template <class T> void adopt(Microsoft::WRL::ComPtr<T>& owner, T* created)
{
    // Reset releases whatever the owner held; the pointer is then stored without another
    // reference, so the creator's single one is released by the owner. A null result simply leaves
    // the owner empty, which the callers test for.
    owner.Reset();
    *owner.GetAddressOf() = created;
}

} // namespace

scene::scene(base::h_mes_objdesc* desc) : i_scene(desc->manager, "i_scenecplx", desc->object_name)
{
    static constexpr base::s_link links[] = {
        {"i_render", "render", base::link_to<&scene::render_>, base::link_flags::required},
        {"i_camera", "camera", base::link_to<&scene::camera_>, base::link_flags::required},
        {"i_gobjects", "gobjects", base::link_to<&scene::meshes_>, base::link_flags::required},
        {"i_matlib", "matlib", base::link_to<&scene::matlib_>, base::link_flags::required},
    };
    set_link_table(links, std::size(links));
    static constexpr base::s_msg_entry messages[] = {{"render", &base::on<&scene::on_render>}};
    set_message_table(messages, std::size(messages));
    // add_object hands this matrix out and set_cockpit_frame compares against it, possibly before
    // a first frame was set, so it needs a valid value from the start.
    cockpit_frame_ = translation_matrix(0, 0, 0);
}

scene::~scene() = default;

u32 scene::add_mesh(const char* name, const base::mat4& world)
{
    // The manager's instance number and the returned scene index are different numbers: the
    // setters of this class take the index and look the instance up.
    const u32 instance = meshes_->create_instance(name, false, nullptr, true);
    if (instance == none_u32) {
        log_message(log_flags::common | log_flags::error, "no mesh %$", &name);
        return none_u32;
    }
    const u32 index = add_instance(instance, false);
    meshes_->set_user_matrix(instance, 0, &world.m[0][0]);
    return index;
}

// The cockpit's meshes lie in the tank's frame: their roots stand where the tank stands.
i32 scene::add_object(i32 instance, u32, u32, float, u32, u32)
{
    // A failed instance is answered with -1, which set_visible ignores, so the caller can pass the
    // handle on unchecked.
    if (instance < 0)
        return -1;
    meshes_->set_user_matrix(static_cast<u32>(instance), 0, &cockpit_frame_.m[0][0]);
    return static_cast<i32>(add_instance(static_cast<u32>(instance), true));
}

void scene::set_cockpit_frame(const base::mat4& world)
{
    // A tank standing still leaves the cockpit's world matrices clean.
    if (std::memcmp(&world, &cockpit_frame_, sizeof world) == 0)
        return;
    // Kept as well as handed out, because a mesh that joins later through add_object starts from
    // this stored frame.
    cockpit_frame_ = world;
    for (const s_mesh& mesh : meshes_in_scene_)
        if (mesh.cockpit)
            meshes_->set_user_matrix(mesh.instance, 0, &world.m[0][0]);
}

void scene::set_visible(i32 handle, u32 visible)
{
    if (handle >= 0)
        set_mesh_visible(static_cast<u32>(handle), visible != 0);
}

void scene::set_mesh_visible(u32 index, bool visible)
{
    // The bounds test also turns away the none_u32 of a failed add_mesh.
    if (index < meshes_in_scene_.size())
        meshes_in_scene_[index].visible = visible;
}

u32 scene::add_instance(u32 instance, bool cockpit)
{
    s_mesh mesh;
    mesh.instance = instance;
    mesh.cockpit = cockpit;
    mesh.visible = !cockpit; // the cockpit shows its meshes when the player sits inside
    // Has to run before upload, which copies each geometry's material id into the record that
    // draw_mesh uses.
    meshes_->create_auto_materials(instance, "", mesh_effect, 0);
    upload(&mesh);
    meshes_in_scene_.push_back(std::move(mesh));
    return static_cast<u32>(meshes_in_scene_.size() - 1);
}

void scene::set_mesh_matrix(u32 index, const base::mat4& world)
{
    if (index < meshes_in_scene_.size())
        meshes_->set_user_matrix(meshes_in_scene_[index].instance, 0, &world.m[0][0]);
}

void scene::set_node_rotation(u32 index, const char* node, float yaw)
{
    if (index >= meshes_in_scene_.size())
        return;
    const u32 instance = meshes_in_scene_[index].instance;
    const u32 n = meshes_->find_node(instance, node);
    if (n == none_u32)
        return;
    // The matrix is built afresh from yaw, so the angle counts from the node's rest position and
    // does not add up over calls. Node 0 carries the placement of the whole mesh, so naming the
    // root here would replace that placement.
    const base::mat4 turn = yaw_matrix(yaw);
    meshes_->set_user_matrix(instance, n, &turn.m[0][0]);
}

// Managed buffers: they survive a device reset, so the scene has nothing to do on "reninv".
void scene::upload(s_mesh* mesh)
{
    const u32 count = meshes_->get_geometry_count(mesh->instance);
    // Every geometry keeps its slot, even one skipped below, because draw_mesh uses the same k to
    // ask for the world matrix.
    mesh->geometry.resize(count);
    for (u32 k = 0; k < count; ++k) {
        s_geometry& g = mesh->geometry[k];
        const s_gobj_geometry* record = meshes_->get_geometry(mesh->instance, k);
        // Only records that match the vertex declaration and the 16-bit index format are uploaded.
        // The others keep null buffers, and draw_mesh passes over them.
        if (!record || record->vertex_count == 0 || meshes_->get_vertex_size(mesh->instance, k) != vertex_bytes ||
            meshes_->get_index_size(mesh->instance, k) != 2)
            continue;
        g.vertex_count = record->vertex_count;
        // Indices beyond the last full triangle are dropped: 100 indices give 33 triangles, and 33
        // * 3 * 2 = 198 bytes are copied.
        g.triangle_count = record->index_count / 3;
        g.material = meshes_->get_material_id(mesh->instance, k);
        const u32 vertex_length = g.vertex_count * vertex_bytes;
        const u32 index_length = g.triangle_count * 3 * 2;
        adopt(g.vertices, render_->create_vertex_buffer(vertex_length, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED));
        adopt(g.indices,
              render_->create_index_buffer(index_length, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED));
        void* to = nullptr;
        if (g.vertices && SUCCEEDED(g.vertices->Lock(0, vertex_length, &to, 0))) {
            std::memcpy(to, meshes_->get_vertex_data(mesh->instance, k), vertex_length);
            g.vertices->Unlock();
        }
        if (g.indices && SUCCEEDED(g.indices->Lock(0, index_length, &to, 0))) {
            std::memcpy(to, meshes_->get_index_data(mesh->instance, k), index_length);
            g.indices->Unlock();
        }
    }
}

void scene::on_render(base::h_message*)
{
    // Created on the first frame and reused; if creation fails, the next frame tries again.
    if (!declaration_)
        adopt(declaration_, render_->create_vertex_declaration(vertex_elements));
    render_->set_vertex_declaration(declaration_.Get());
    draw_meshes(false);
    // The cockpit's own passes around its meshes: its add-in parts, then the sight and markers.
    send("render_z");
    if (cockpit_view_) {
        // Set a second time because receivers of "render_z" may have set a declaration of their
        // own for their drawing.
        render_->set_vertex_declaration(declaration_.Get());
        draw_meshes(true);
    }
    // Like "render_z", these two go out whether the cockpit view is on or not; only the meshes
    // depend on it.
    send("render_l");
    send("render_c");
}

void scene::draw_meshes(bool cockpit)
{
    // A cockpit mesh needs both switches: its own visible flag, which starts false, and the
    // cockpit view tested in on_render.
    for (const s_mesh& mesh : meshes_in_scene_)
        if (mesh.visible && mesh.cockpit == cockpit)
            draw_mesh(mesh);
}

void scene::send(const char* message)
{
    base::h_message msg(message);
    manager_->broadcast(&msg, nullptr);
}

void scene::draw_mesh(const s_mesh& mesh)
{
    for (u32 k = 0; k < mesh.geometry.size(); ++k) {
        const s_geometry& g = mesh.geometry[k];
        s_material* material = matlib_->get_material(g.material);
        if (!g.vertices || !g.indices || !material || !material->technique.effect || !*material->technique.effect)
            continue;
        ID3DXEffect* effect = *material->effect;
        const base::mat4* world = reinterpret_cast<const base::mat4*>(meshes_->get_world_matrix(mesh.instance, k));
        base::mat4 world_view_proj;
        // World comes first because positions are row vectors.
        base::mat4_mul(&world_view_proj, world, camera_->get_view_projection());
        // All parameters are set before draw_passes: an effect hands its values to the device in
        // BeginPass, and a later change would need CommitChanges.
        effect->SetMatrix("_m_wvp", reinterpret_cast<const D3DXMATRIX*>(&world_view_proj));
        effect->SetMatrix("_m_world", reinterpret_cast<const D3DXMATRIX*>(world));
        effect->SetVector("_v_light", reinterpret_cast<const D3DXVECTOR4*>(light_direction));
        effect->SetVector("_v_ambient", reinterpret_cast<const D3DXVECTOR4*>(ambient));
        effect->SetVector("_v_color", reinterpret_cast<const D3DXVECTOR4*>(material->colours[0]));
        matlib_->bind_stage_textures(g.material, 0, 0, 0);
        render_->set_stream_source(0, g.vertices.Get(), 0, vertex_bytes);
        render_->set_indices(g.indices.Get());
        draw_passes(effect, material->technique.technique, g);
    }
}

// The material's technique, pass by pass; the renderer's own helper lives inside its module.
void scene::draw_passes(ID3DXEffect* effect, D3DXHANDLE technique, const s_geometry& g)
{
    UINT passes = 0;
    // Flag 0 lets the effect save the device state in Begin and restore it in End, so every
    // successful Begin must reach End. The early return is taken only when Begin did not succeed.
    if (FAILED(effect->SetTechnique(technique)) || FAILED(effect->Begin(&passes, 0)))
        return;
    for (UINT p = 0; p < passes; ++p) {
        // EndPass belongs only to a pass that began, so a failed one is skipped whole and the rest
        // still run.
        if (FAILED(effect->BeginPass(p)))
            continue;
        render_->draw_indexed_primitive(D3DPT_TRIANGLELIST, 0, 0, g.vertex_count, 0, g.triangle_count);
        effect->EndPass();
    }
    effect->End();
}

} // namespace sample
