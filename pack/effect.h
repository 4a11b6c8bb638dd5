#pragma once
// Compiled effects (fx_2_0) from a small readable source of parameters, techniques, passes, render
// states and shader assembly, for the tests and the sample installation. The shaders are assembled
// with D3DX; each gets a constant table for the parameters that it names.
//
// Source, one statement a line; '#' starts a comment:
//   param matrix|vector|float NAME        a parameter (vector[N] for an array of N vectors)
//   technique NAME                        starts a technique
//   pass NAME                             starts a pass of the current technique
//   state STATE VALUE                     a render state of the pass (see effect.cpp for names)
//   vertex_shader | pixel_shader          starts a shader of the pass, up to "end":
//     const NAME cN                       the parameter NAME lives in registers from cN on
//     use NAME                            the lines of a define
//     any other line                      shader assembly
//   end
//   define NAME ... end                   lines of assembly shared by several shaders
#include <string>

namespace pack {

// The compiled effect, or false with a message naming the line or the assembler's complaint.
bool compile_effect(const std::string& source, std::string* out, std::string* error);

// Assembles one shader's text into its tokens, or false with the assembler's complaint.
using shader_assembler = bool (*)(const std::string& assembly, std::string* code, std::string* error);
// The same with the given assembler; the layout itself needs no platform.
bool compile_effect_with(const std::string& source, shader_assembler assembler, std::string* out, std::string* error);

} // namespace pack
