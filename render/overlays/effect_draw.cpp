/*
 * Draws the unit quad of the screen overlays through Direct3D 9 effects. An overlay calls prepare
 * on its quad record first; for each draw it then sets the colour and matrix, selects the
 * declaration and hands a draw callback to run_technique. The quad's corners are fixed, so the
 * matrix carries all of the placement.
 */
#include "render/overlays/overlay_objects.h"

namespace overlays {

void s_effect_param::find(ID3DXEffect** in, const char* name)
{
    // The double pointer is kept, so the setters use whatever effect it points at when they run,
    // while the handle stays the one found here.
    effect = in;
    handle = in && *in ? (*in)->GetParameterByName(nullptr, name) : nullptr;
}

void s_effect_param::set_colour(u32 argb) const
{
    // A parameter that the effect lacks has a null handle, and setting it does nothing.
    if (!handle || !effect || !*effect)
        return;
    const base::color4 c = base::argb_to_color4(argb);
    (*effect)->SetVector(handle, reinterpret_cast<const D3DXVECTOR4*>(&c));
}

void s_effect_param::set_matrix(const base::mat4& m) const
{
    if (handle && effect && *effect)
        (*effect)->SetMatrix(handle, reinterpret_cast<const D3DXMATRIX*>(&m));
}

void s_quad_effect::prepare(i_effman* effman, i_render* render, const char* effect_name, const char* const names[],
                            u32 count, const D3DVERTEXELEMENT9* elements)
{
    if (!effect)
        effect = effman->get_effect(effect_name, false);
    s_technique_ref* const out[] = {&techniques[0], &techniques[1]};
    // techniques has two entries, so a count of 3 selects by the first two names only.
    select_techniques(effect, names, out, count < 2 ? count : 2);
    view_proj.find(effect, "_m_view_proj");
    const_colour.find(effect, "_v_const_color");
    if (!declaration)
        *declaration.ReleaseAndGetAddressOf() = render->create_vertex_declaration(elements);
}

const D3DVERTEXELEMENT9 textured_quad_decl[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

const D3DVERTEXELEMENT9 plain_quad_decl[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    D3DDECL_END(),
};

void draw_textured_quad(void* render, u32, s_technique_ref*, u32)
{
    draw_unit_quad(static_cast<i_render*>(render), true);
}

void draw_plain_quad(void* render, u32, s_technique_ref*, u32)
{
    draw_unit_quad(static_cast<i_render*>(render), false);
}

void draw_unit_quad(i_render* render, bool textured)
{
    struct textured_vertex {
        float x, y, z, u, v;
    };
    static const textured_vertex with_uv[4] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
    static const float plain[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Both triangles wind the same way, so a cull mode keeps or drops the whole quad; they share
    // the edge from corner 1 to corner 2.
    static const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    IDirect3DDevice9* device = render->get_device();
    if (!device)
        return;
    if (textured)
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, with_uv,
                                       sizeof(textured_vertex));
    else
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, plain, sizeof plain[0]);
}

} // namespace overlays
