// Status texts drawn with GDI while the device is busy, and the device report render_info.log.
#include <cstdio>
#include <cstring>

#include "api/shell/arcman.h"
#include "api/shell/text.h"
#include "core/objman.h"
#include "render/device/render_device.h"

namespace render {

// Paints the text at once instead of waiting for the next frame: first into the back buffer, if
// that can be locked, then straight onto the window. Nothing is drawn while present_hold_ is above
// zero or when there is no window.
void render_device::show_status(const char* text_key)
{
    const HWND hwnd = window_handle();
    if (present_hold_ > 0 || !hwnd)
        return;
    // A null or empty key skips the lookup and, like a key that yields no text, ends as an empty
    // string: the area is still painted black, only without words.
    const char* text = (!text_key || !*text_key) ? "" : manager_->get_text()->get_text(text_key, nullptr);
    if (!text)
        text = "";

    const D3DSURFACE_DESC* desc = device_ ? get_back_buffer_desc() : nullptr;
    // Direct3D 9 gives a GDI context for a back buffer only if it was created lockable. Otherwise
    // the window drawing below is all that happens.
    if (device_ && (present_params_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)) {
        com<IDirect3DSurface9> back_buffer;
        if (SUCCEEDED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back_buffer.GetAddressOf()))) {
            HDC dc = nullptr;
            if (SUCCEEDED(back_buffer->GetDC(&dc))) {
                draw_status_gdi(dc, static_cast<LONG>(desc->Width), static_cast<LONG>(desc->Height), text);
                back_buffer->ReleaseDC(dc);
            }
        }
        // Direct3D refuses a present between BeginScene and EndScene, so inside a scene the
        // painted back buffer is left for a later one.
        if (!in_scene_)
            present_frame();
    }

    LONG width = 0;
    LONG height = 0;
    if (present_params_.Windowed) {
        WINDOWINFO info{};
        // GetWindowInfo needs the size filled in beforehand. The rectangle it returns is the outer
        // window, frame included.
        info.cbSize = sizeof info;
        GetWindowInfo(hwnd, &info);
        width = info.rcWindow.right - info.rcWindow.left;
        height = info.rcWindow.bottom - info.rcWindow.top;
    } else if (desc) {
        width = static_cast<LONG>(desc->Width);
        height = static_cast<LONG>(desc->Height);
    } else {
        width = static_cast<LONG>(desktop_mode_.Width);
        height = static_cast<LONG>(desktop_mode_.Height);
    }
    if (HDC dc = GetDC(hwnd)) {
        draw_status_gdi(dc, width, height, text);
        ReleaseDC(hwnd, dc);
    }
}

void render_device::show_status_text(const char* text_key)
{
    show_status(text_key);
    pending_status_ = text_key;
}

void render_device::draw_status_gdi(HDC dc, LONG width, LONG height, const char* text)
{
    RECT area{0, 0, width, height};
    if (present_to_rect_)
        area = present_rect_;
    const LONG area_width = area.right - area.left;
    const LONG area_height = area.bottom - area.top;
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    HGDIOBJ old_brush = SelectObject(dc, brush);
    Rectangle(dc, area.left, area.top, area_width, area_height);
    // With quiet_ set the area is blacked out but no text is written.
    if (!quiet_) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, 0xFFFFFF);
        SIZE extent{};
        const int length = static_cast<int>(std::strlen(text));
        GetTextExtentPoint32A(dc, text, length, &extent);
        // Half the text's extent is taken off the middle: in an area 800 wide, a text 100 wide
        // starts at 400 - 50 = 350.
        TextOutA(dc, area_width / 2 - extent.cx / 2, area_height / 2 - extent.cy / 2, text, length);
    }
    // The old brush goes back first, because GDI does not delete a brush that is still selected
    // into a context.
    SelectObject(dc, old_brush);
    DeleteObject(brush);
}

void render_device::write_render_info()
{
    char path[1024];
    manager_->get_arcman()->out_path(path, "render_info.log");
    FILE* file = std::fopen(path, "w");
    if (!file)
        return;
    // Zeroed, so that a failed query prints empty strings and zeros.
    D3DADAPTER_IDENTIFIER9 id{};
    direct3d_->GetAdapterIdentifier(adapter_, 0, &id);
    const auto& pp = present_params_;
    std::fprintf(file, "Display mode : %u x %u  %u Hz  fmt: %x\n", desktop_mode_.Width, desktop_mode_.Height,
                 desktop_mode_.RefreshRate, static_cast<u32>(desktop_mode_.Format));
    std::fprintf(file, "%s\n", pp.Windowed ? "  Window mode" : "");
    std::fprintf(file, "FS Back buf mode : %u x %u  %u Hz  fmt: %x\n", pp.BackBufferWidth, pp.BackBufferHeight,
                 pp.FullScreen_RefreshRateInHz, static_cast<u32>(pp.BackBufferFormat));
    std::fprintf(file, "Avail texmem : %u Mb\n", device_->GetAvailableTextureMem() / 1048576u);
    std::fprintf(file, "Driver : %s\n", id.Driver);
    std::fprintf(file, "Device : %s  %s\n", id.DeviceName, id.Description);
    // Four 16-bit fields, highest first: 0x00090012000D1234 prints as 9.18.13.4660.
    const u64 version = static_cast<u64>(id.DriverVersion.QuadPart);
    std::fprintf(file, "Driver version : %u.%u.%u.%u\n", static_cast<u32>(version >> 48) & 0xFFFF,
                 static_cast<u32>(version >> 32) & 0xFFFF, static_cast<u32>(version >> 16) & 0xFFFF,
                 static_cast<u32>(version) & 0xFFFF);
    std::fprintf(file, "Device id : 0x%x.0x%x.0x%x  rev : 0x%x\n", static_cast<u32>(id.VendorId),
                 static_cast<u32>(id.DeviceId), static_cast<u32>(id.SubSysId), static_cast<u32>(id.Revision));
    std::fclose(file);
}

} // namespace render
