#pragma once
// i_effman: the renderer's catalogue of shader effects, linked as "i_effman":"effman". The
// catalogue is built at the first "generate" from the loose files of every data folder's effect
// folder and the archive entries of type "shader" (the first of a name wins). An effect is
// compiled on its first request into one shared effect pool and is reference-counted from then
// on. Adapters below pixel shader 3.0, or the "simple_shaders" setting, make a request try the
// name's "_simple" variant first.
//
// select_techniques and run_technique, the module's helpers for the drawing objects, choose
// techniques by name with fall-back and run them pass by pass.
#include <d3dx9effect.h>

#include <string>

#include "core/errors.h"
#include "core/object.h"

class i_effman : public base::i_object {
public:
    // An effect that is neither in the catalogue nor compilable; the detail is the name.
    class h_except_effect : public errors::h_except {
    public:
        explicit h_except_effect(std::string name) : h_except("txt_err_effect", std::move(name)) {}
    };

    using base::i_object::i_object;

    // The address of the catalogue entry's effect field: read the effect through it each time and
    // give the same address back to release_effect. Never null: a failure throws h_except_effect.
    virtual ID3DXEffect** get_effect(const char* name, bool want_simple) = 0;
    // Gives one reference back; the last one frees the effect (the next request compiles again).
    virtual void release_effect(ID3DXEffect** effect) = 0;
};

// A technique chosen by select_techniques.
struct s_technique_ref {
    D3DXHANDLE technique = nullptr; // null when the effect has no valid technique
    ID3DXEffect** effect = nullptr; // as get_effect returned it
    u32 pass_count = 0;             // set by run_technique's Begin
};

// Called once per pass between BeginPass and EndPass.
using technique_draw_fn = void (*)(void* context, u32 pass, s_technique_ref* ref, u32 argument);

// out[i] = the technique names[i] when it exists and validates, else the next valid technique
// after it (the effect's first valid one when the name is missing).
void select_techniques(ID3DXEffect** effect, const char* const names[], s_technique_ref* const out[], u32 count);
// Sets the technique and calls draw for each pass that begins; nothing when Begin fails.
void run_technique(s_technique_ref* ref, technique_draw_fn draw, void* context, u32 argument);
