// Choosing techniques of an effect by name, with fall-back, and running them pass by pass.
#include "api/render/effman.h"

void select_techniques(ID3DXEffect** effect, const char* const names[], s_technique_ref* const out[], u32 count)
{
    ID3DXEffect* e = *effect;
    for (u32 i = 0; i < count; ++i) {
        D3DXHANDLE h = e->GetTechniqueByName(names[i]);
        if (!h || FAILED(e->ValidateTechnique(h))) {
            D3DXHANDLE next = nullptr;
            // From a missing name the search starts at the effect's first technique.
            if (FAILED(e->FindNextValidTechnique(h, &next)))
                next = nullptr;
            h = next;
        }
        *out[i] = {h, effect, 0};
    }
}

void run_technique(s_technique_ref* ref, technique_draw_fn draw, void* context, u32 argument)
{
    // No technique of the names and none valid: nothing to draw. SetTechnique would refuse the
    // null handle and Begin would then run whichever technique the effect ran last.
    if (!ref->technique)
        return;
    ID3DXEffect* e = *ref->effect;
    e->SetTechnique(ref->technique);
    UINT passes = 0;
    if (FAILED(e->Begin(&passes, 0)))
        return;
    ref->pass_count = passes;
    for (u32 p = 0; p < ref->pass_count; ++p) {
        if (SUCCEEDED(e->BeginPass(p))) {
            draw(context, p, ref, argument);
            e->EndPass();
        }
    }
    e->End();
}
