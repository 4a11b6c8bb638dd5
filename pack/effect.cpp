// Compiled effects with their shaders assembled by D3DX.
#include <d3dx9.h>

#include "pack/effect.h"

namespace pack {

namespace {

bool assemble_with_d3dx(const std::string& assembly, std::string* code, std::string* error)
{
    ID3DXBuffer* tokens = nullptr;
    ID3DXBuffer* messages = nullptr;
    const HRESULT hr = D3DXAssembleShader(assembly.c_str(), static_cast<UINT>(assembly.size()), nullptr, nullptr, 0,
                                          &tokens, &messages);
    // D3DX can return messages along with a success, so their presence does not decide the result;
    // hr and tokens do.
    if (messages) {
        *error = std::string(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
        messages->Release();
    }
    // A failure leaves code untouched, and tokens that came with it are still released.
    if (FAILED(hr) || !tokens) {
        if (tokens)
            tokens->Release();
        return false;
    }
    // Copied before the release, because the pointer belongs to the buffer and dies with it.
    code->assign(static_cast<const char*>(tokens->GetBufferPointer()), tokens->GetBufferSize());
    tokens->Release();
    return true;
}

} // namespace

bool compile_effect(const std::string& source, std::string* out, std::string* error)
{
    return compile_effect_with(source, assemble_with_d3dx, out, error);
}

} // namespace pack
