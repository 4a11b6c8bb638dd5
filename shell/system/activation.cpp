#include "shell/system/activation.h"

namespace shell {

namespace {

// The manifest of a DLL that asks for isolation-aware binding.
constexpr WORD isolation_manifest_id = 2;

// The context lives as long as the module; it is released when the module unloads.
struct s_context {
    HANDLE handle;
    ~s_context()
    {
        if (handle != INVALID_HANDLE_VALUE)
            ReleaseActCtx(handle);
    }
};

HANDLE module_context()
{
    static const s_context context{[] {
        ACTCTXA request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.hModule = shell_module();
        request.lpResourceName = MAKEINTRESOURCEA(isolation_manifest_id);
        if (!FindResourceA(request.hModule, request.lpResourceName, MAKEINTRESOURCEA(24)))
            return INVALID_HANDLE_VALUE;
        return CreateActCtxA(&request);
    }()};
    return context.handle;
}

} // namespace

HMODULE shell_module()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&shell_module), &module);
    return module;
}

activation_scope::activation_scope()
{
    const HANDLE context = module_context();
    if (context != INVALID_HANDLE_VALUE)
        active_ = ActivateActCtx(context, &cookie_) != FALSE;
}

activation_scope::~activation_scope()
{
    if (active_)
        DeactivateActCtx(0, cookie_);
}

} // namespace shell
