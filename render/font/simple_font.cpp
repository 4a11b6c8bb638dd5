/*
 * Records text and state changes as a list of commands and draws them as textured quads when flush
 * runs. Each pass of the effect replays the whole list, from the font and spacing that held before
 * the first command, filling a dynamic vertex buffer chunk by chunk. Measuring and layout answer
 * at once, from the font, spacing and palette of the moment. "generate" loads the fonts and makes
 * the buffer, "reninv" drops the buffer and "renres" makes it again. The script commands at the
 * end feed the same recording calls.
 */
#include "render/font/simple_font.h"

#include <cmath>
#include <cstring>

#include "api/shell/ac_reader.h"
#include "api/shell/arcman.h"
#include "api/shell/resmap.h"
#include "api/shell/text.h"
#include "core/dirs.h"
#include "core/fmap.h"
#include "core/objman.h"
#include "core/text.h"

namespace font {

namespace {

// Describes both the mesh and the declaration bound in flush, so its offsets must match
// s_font_vertex: position at 0, colour at 8, glyph coordinates at 12, one more float at 16.
// SHORT2N turns the glyph's 32767 into 1.0.
constexpr D3DVERTEXELEMENT9 vertex_decl[] = {
    {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 8, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 12, D3DDECLTYPE_SHORT2N, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 16, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END(),
};

// A scale below 0.0001, zero and negative ones included, counts as 1.
float usable_scale(float scale)
{
    return scale < 0.0001f ? 1.0f : scale;
}

u32 shadow_of(u32 text_colour, u32 shadow_colour)
{
    // Multiplies the two alphas so that a shadow fades with its text. Adding 1 to each keeps the
    // ends exact: 255 with 255 gives 65535 >> 8 = 255, 128 with 255 gives 33023 >> 8 = 128, and 0
    // with 255 gives 0.
    const u32 alpha = (((text_colour >> 24) + 1) * ((shadow_colour >> 24) + 1) - 1) >> 8;
    return (shadow_colour & 0x00FFFFFFu) | alpha << 24;
}

// The data block of a script's context for the length of one command: the block that the context
// holds mapped, or else its archive entry, mapped here and given back when the command ends.
class script_block {
public:
    explicit script_block(const s_script_context* context)
    {
        if (!context)
            return;
        if (context->block) {
            data_ = static_cast<const u8*>(context->block);
            size_ = context->block_size;
            return;
        }
        fmap::h_resmap* archive = context->archive;
        const fmap::s_arc_dir_entry* entry = archive ? archive->entry(context->entry) : nullptr;
        // size_ has 32 bits, so a larger entry is refused rather than cut short.
        if (!entry || entry->size > 0xFFFFFFFFu)
            return;
        data_ = static_cast<const u8*>(archive->map_entry(context->entry));
        if (!data_)
            return;
        // Set once the mapping has succeeded, so the destructor gives back a view made here and
        // leaves alone a block that the context holds.
        archive_ = archive;
        size_ = static_cast<u32>(entry->size);
    }
    ~script_block()
    {
        if (archive_)
            archive_->unmap_view(data_);
    }
    // A copy would unmap the same view a second time.
    script_block(const script_block&) = delete;
    script_block& operator=(const script_block&) = delete;

    // String index of the block's string table: the u32 at byte 40 is the table's offset, and the
    // low 16 bits of table word index give the string's offset from the table. Null when the
    // block does not hold that string whole.
    const char* string(u32 index) const
    {
        // 44 is the end of the table offset's own four bytes at 40.
        if (!data_ || size_ < 44)
            return nullptr;
        u32 table = 0, entry = 0;
        std::memcpy(&table, data_ + 40, 4);
        // Dividing the room left, instead of multiplying the index, avoids overflow. With 100
        // bytes and the table at 60 there is room for 10 words: index 9 passes and index 10 is
        // refused.
        if (table > size_ || index > (size_ - table) / 4 || (size_ - table) / 4 - index < 1)
            return nullptr;
        std::memcpy(&entry, data_ + table + 4 * index, 4);
        const u32 at = table + (entry & 0xFFFF);
        if (at >= size_ || !std::memchr(data_ + at, 0, size_ - at))
            return nullptr;
        return reinterpret_cast<const char*>(data_ + at);
    }

private:
    const u8* data_ = nullptr;
    u32 size_ = 0;
    fmap::h_resmap* archive_ = nullptr; // set when the view is this block's to give back
};

simple_font* font_of(base::i_object* self)
{
    return static_cast<simple_font*>(self);
}

} // namespace

simple_font::simple_font(base::h_mes_objdesc* desc) : i_simplefont(desc->manager, "i_simplefont", desc->object_name)
{
    // Static, so that both tables outlive the constructor that passes their addresses on.
    static constexpr base::s_msg_entry messages[] = {
        {"generate", &base::on<&simple_font::on_generate>},
        {"render", &base::on<&simple_font::on_render>},
        {"reninv", &base::on<&simple_font::on_reninv>},
        {"renres", &base::on<&simple_font::on_renres>},
    };
    static const base::s_link links[] = {
        {"i_render", "render", base::link_to<&simple_font::render_>, base::link_flags::required},
        {"i_effman", "effman", base::link_to<&simple_font::effman_>, base::link_flags::required},
        {"i_texman", "texman", base::link_to<&simple_font::texman_>,
         base::link_flags::required | base::link_flags::hold},
        {"i_window", "window", base::link_to<&simple_font::window_>, 0},
    };
    // Opaque magenta stands in each entry that the configuration leaves unset.
    for (u32& p : palette_)
        p = 0xFFFF00FF;
    u32 node = none_u32;
    if (desc->config && desc->config->find_node(identity(), 0, &node, nullptr)) {
        static constexpr s_param_desc table[] = {{"$", "maps"}, {"$", "path"}, {"a", "pal14"}, {"a", "pal58"}};
        const char* maps = nullptr;
        const char* path = nullptr;
        // The destinations pair with the rows of the table by position, so the two must change
        // together. The second colour parameter starts at entry 4.
        void* const dests[] = {&maps, &path, &palette_[0], &palette_[4]};
        desc->config->read_params(node, std::size(table), table, dests);
        maps_ = maps ? maps : "";
        path_ = path ? path : "";
    }
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

simple_font::~simple_font()
{
    if (declaration_)
        declaration_->Release();
    if (mesh_)
        mesh_->Release();
}

// ---- recording ----------------------------------------------------------------------------------

s_text_cmd& simple_font::record(u32 kind)
{
    // Recording moves current_ and spacing_ on, so the replay needs the values from before the
    // list began. If font 0 is current and the list is text, font 1, text, the first text must
    // still be drawn with font 0.
    if (commands_.size() == 0) // before the command changes anything
        replay_start_ = {current_, spacing_};
    s_text_cmd cmd{};
    cmd.kind = kind;
    cmd.offset = none_u32;
    commands_.push_back(cmd);
    // The reference holds until the next command is added, since the list may move as it grows.
    return commands_[commands_.size() - 1];
}

// Gives back an offset and not a pointer, because text_buffer_ may move when later texts are
// added.
u32 simple_font::keep_text(const char* text, u32 n)
{
    const u32 offset = text_buffer_.size();
    for (u32 i = 0; i < n; ++i)
        text_buffer_.push_back(text[i]);
    return offset;
}

// Text is either copied or kept by pointer. With keep_reference the characters are read during
// flush, so the caller must keep them alive and unchanged until then; without it they can go as
// soon as this returns.
void simple_font::record_text(i32 x, i32 y, const char* text, u32 first, u32 length, float scale, u32 colour,
                              bool shadow, float char_factor, float space_factor, bool fixed_tabs, bool keep_reference)
{
    s_text_cmd& cmd = record(cmd_kind::text);
    cmd.scale = scale;
    cmd.length = length;
    if (keep_reference)
        cmd.text = text + first;
    cmd.colour = colour;
    cmd.x = x;
    cmd.y = y;
    cmd.char_factor = char_factor;
    cmd.space_factor = space_factor;
    cmd.shadow = shadow;
    cmd.fixed_tabs = fixed_tabs;
    if (!keep_reference) {
        const u32 offset = keep_text(text + first, length); // may move the command list: look again
        commands_[commands_.size() - 1].offset = offset;
    }
}

void simple_font::set_color(u32 argb, u32 index)
{
    if (index >= 8)
        return;
    s_text_cmd& cmd = record(cmd_kind::colour);
    cmd.colour = argb;
    cmd.palette_index = index;
    // draw_text takes its colour from entry 0 while recording, so that entry changes at once. The
    // others change when the replay reaches the command.
    if (index == 0)
        palette_[0] = argb;
}

void simple_font::draw_text(i32 x, i32 y, const char* text, float scale, bool shadow, float factor, bool keep_reference)
{
    if (!text || !*text)
        return;
    record_text(x, y, text, 0, u32(std::strlen(text)), usable_scale(scale), palette_[0], shadow, factor, factor, false,
                keep_reference);
}

i32 simple_font::measure_text(i32 rect[4], const char* text, float scale, float factor, u32 length)
{
    const s_font* f = current_font();
    // With no font loaded the size is 0 by 0 and the rectangle is still written.
    const s_text_size size =
        f ? font::measure_text(f->face(), text, length, usable_scale(scale), factor, spacing_) : s_text_size{0, 0};
    rect[0] = rect[1] = 0;
    rect[2] = size.width;
    rect[3] = size.height;
    return size.height;
}

// The shared part of drawing and measuring in a rectangle. Without a font or text it adds no
// pieces and reports 0 laid out. Colours come from the palette as it stands now, so they are fixed
// in the pieces before anything is recorded.
void simple_font::lay_out(const i32 rect[4], const char* text, float scale, u32 mode, bool limit,
                          base::h_array<s_text_piece>* pieces, u32* laid_out)
{
    *laid_out = 0;
    const s_font* f = current_font();
    if (!f || !text || !*text)
        return;
    // The corners may come in either order, as only the distances count: {10, 20, 110, 60} gives
    // 100 by 40, and so does {110, 60, 10, 20}.
    const s_layout_params p{std::fabs(float(rect[2] - rect[0])),
                            std::fabs(float(rect[3] - rect[1])),
                            usable_scale(scale),
                            mode,
                            spacing_,
                            limit};
    base::h_array<s_text_line> lines;
    *laid_out = layout_lines(f->face(), text, p, &lines);
    pieces_from_lines(f->face(), lines.data(), lines.size(), text, rect, p, palette_, pieces);
}

u32 simple_font::draw_text_in_rect(const i32 rect[4], const char* text, float scale, u32 mode, bool shadow,
                                   bool keep_reference)
{
    base::h_array<s_text_piece> pieces;
    u32 laid_out = 0;
    lay_out(rect, text, scale, mode, true, &pieces, &laid_out);
    // The pieces already stand where the rectangle puts them, so they are recorded with no further
    // shift.
    draw_text_lines(pieces.data(), pieces.size(), scale, shadow, 0, 0, keep_reference);
    return laid_out;
}

void simple_font::measure_text_in_rect(base::h_array<s_text_piece>* pieces, const i32 rect[4], const char* text,
                                       float scale, u32 mode)
{
    u32 laid_out = 0;
    lay_out(rect, text, scale, mode, false, pieces, &laid_out);
}

void simple_font::draw_text_lines(const s_text_piece* pieces, u32 count, float scale, bool shadow, i32 dx, i32 dy,
                                  bool keep_reference)
{
    for (u32 i = 0; i < count; ++i) {
        const s_text_piece& p = pieces[i];
        // last is inclusive: first 3 and last 5 make three characters, and last + 1 equal to first
        // makes an empty piece, which is skipped.
        if (p.last + 1 <= p.first || !p.text)
            continue;
        record_text(p.x + dx, p.y + dy, p.text, p.first, p.last + 1 - p.first, usable_scale(scale), p.colour, shadow,
                    p.char_factor, p.space_factor, p.fixed_tabs, keep_reference);
    }
}

void simple_font::set_spacing(float value)
{
    // Recording comes first, because the first command of a list makes record save the spacing
    // from before the change. The member is then set at once so that measuring before the flush
    // already uses it. select_font keeps the same order for the font.
    record(cmd_kind::spacing).spacing = value;
    spacing_ = value;
}

u32 simple_font::get_font_id(const char* name)
{
    // A missing, empty or unknown name gives 0, which is also the id of the first font loaded.
    if (!name || !*name)
        return 0;
    for (u32 i = 0; i < fonts_.size(); ++i)
        if (fonts_[i].name == name)
            return i;
    return 0;
}

void simple_font::select_font(u32 id)
{
    if (id >= fonts_.size())
        return; // no such font: the current one stays
    record(cmd_kind::font).font_id = id;
    current_ = id;
}

void simple_font::set_under_color(u32 argb)
{
    // 0 turns the backing off. Each replay starts with it off, so the colour has to be set anew
    // after a flush.
    record(cmd_kind::under_colour).colour = argb;
}

// Takes effect at once and records nothing; texts recorded earlier carry their own colour and keep
// it. Entries past the eighth are dropped: first 6 with count 4 writes entries 6 and 7.
void simple_font::set_palette(const u32* colours, u32 first, u32 count)
{
    for (u32 i = 0; i < count && first + i < 8; ++i)
        palette_[first + i] = colours[i];
}

void simple_font::set_transform(const float m[16])
{
    std::memcpy(transform_, m, sizeof transform_);
}

void simple_font::get_screen_rect(i32 out[4])
{
    const D3DSURFACE_DESC* bb = render_->get_back_buffer_desc();
    out[0] = out[1] = 0;
    out[2] = i32(bb->Width);
    out[3] = i32(bb->Height);
}

// Maps pixels, with y down from the top left corner, to clip space. On a 1280 by 720 back buffer,
// (0, 0) is moved to (-640, 360) and scaled to (-1, 1), while (1280, 720) ends at (1, -1).
void simple_font::build_screen_matrix(float out[16])
{
    i32 screen[4];
    get_screen_rect(screen);
    const float w = float(screen[2]), h = float(screen[3]);
    D3DXMATRIX flip, ortho, m;
    D3DXMatrixScaling(&flip, 1.0f, -1.0f, 1.0f);
    flip._41 = -0.5f * w;
    flip._42 = 0.5f * h;
    // Text vertices carry no depth (z = 0), which lies in front of the near plane at 1: move them
    // between the planes so that clipping keeps them.
    flip._43 = 2.0f;
    D3DXMatrixOrthoLH(&ortho, w, h, 1.0f, 100.0f);
    D3DXMatrixMultiply(&m, &flip, &ortho);
    std::memcpy(out, &m._11, 16 * sizeof(float));
}

// ---- loading ------------------------------------------------------------------------------------

void simple_font::add_font(const std::string& name, const void* bytes, u64 size)
{
    fontmap_view view;
    if (!view.attach(bytes, size))
        return; // not a font map, or a damaged one: skipped
    s_font f;
    f.name = name;
    // The view reads the caller's mapping in place, so the tables are copied into the font before
    // that mapping is given back.
    view.copy_glyphs(&f.glyphs);
    view.copy_char_map(&f.char_map);
    texman_->acquire_texture(&f.texture, view.texture_name(), nullptr, 0xFFFFFFFF);
    fonts_.push_back(std::move(f));
}

// Loads files from the folders first and archive entries after them. The first font of a name
// wins, so a file takes the place of an archive entry with the same name, and a second "generate"
// adds no font twice. Ids are places in fonts_, hence they follow this order and stay valid when
// fonts are added.
void simple_font::load_font_maps()
{
    h_arcman* arcman = manager()->get_arcman();
    if (!arcman)
        return;
    manager()->begin_temp_strings();
    base::h_strlist files;
    for (u32 i = 0; i < arcman->folder_count(); ++i) {
        std::string folder;
        arcman->folder_path_str(&folder, path_.c_str(), i);
        base::find_files(folder.c_str(), maps_.c_str(), &files);
    }
    base::h_array<s_arc_entry_ref> entries;
    arcman->list_entries(&entries, "fontmap", nullptr);
    auto known = [&](const std::string& name) {
        for (const s_font& f : fonts_)
            if (f.name == name)
                return true;
        return false;
    };
    for (u32 i = 0; i < files.count(); ++i) {
        const std::string name = base::file_stem(files.get(i));
        if (name.empty() || known(name))
            continue;
        fmap::h_fmap file;
        if (!file.open(name.c_str(), files.get(i)))
            continue;
        const void* view = file.map_view(0, 0);
        if (view) {
            add_font(name, view, file.file_size());
            file.unmap_view(view);
        }
        file.close();
    }
    for (const s_arc_entry_ref& ref : entries) {
        const fmap::s_arc_dir_entry* dir = ref.archive ? ref.archive->entry(ref.entry) : nullptr;
        if (!dir)
            continue;
        // One char longer than the key and zeroed, so the name ends in a NUL even when the key
        // fills its whole field.
        char name[fmap::arc_key_chars + 1] = {};
        std::memcpy(name, dir->name, fmap::arc_key_chars);
        if (known(name))
            continue;
        // A view that came with the list belongs to someone else; the one mapped here is given
        // back below.
        const void* view = ref.view ? ref.view : ref.archive->map_entry(ref.entry);
        if (view)
            add_font(name, view, dir->size);
        if (view && !ref.view)
            ref.archive->unmap_view(view);
    }
    manager()->end_temp_strings();
}

void simple_font::create_buffer()
{
    // While the device is lost a default-pool buffer would make its reset fail: "renres" makes it.
    if (mesh_ || device_lost_)
        return;
    IDirect3DDevice9* device = render_->get_device();
    if (!device)
        return;
    render_->evict_managed_resources();
    if (FAILED(D3DXCreateMesh(buffer_quads * 2, buffer_quads * 4,
                              D3DXMESH_VB_DYNAMIC | D3DXMESH_VB_WRITEONLY | D3DXMESH_IB_WRITEONLY, vertex_decl, device,
                              &mesh_)))
        mesh_ = nullptr;
    u16* indices = nullptr;
    if (!mesh_ || FAILED(mesh_->LockIndexBuffer(0, reinterpret_cast<void**>(&indices))))
        return;
    // The indices never change afterwards; drawing replaces vertices alone. Quad 1 gets 4, 5, 6
    // and 5, 7, 6, two triangles that share an edge. Indices have 16 bits, so 4 * buffer_quads
    // must not exceed 65536.
    for (u32 q = 0; q < buffer_quads; ++q) {
        const u16 v = u16(4 * q);
        const u16 quad[6] = {v, u16(v + 1), u16(v + 2), u16(v + 1), u16(v + 3), u16(v + 2)};
        std::memcpy(indices + 6 * q, quad, sizeof quad);
    }
    mesh_->UnlockIndexBuffer();
}

void simple_font::on_generate(base::h_message*)
{
    load_font_maps();
    if (!effect_) // a later "generate" keeps the reference taken by the first
        effect_ = effman_->get_effect("font", false);
    static const char* const names[] = {"any"};
    s_technique_ref* const out[] = {&any_};
    select_techniques(effect_, names, out, 1);
    // Null when the effect is absent or has no such parameter; flush then leaves the matrix unset.
    view_proj_ = effect_ && *effect_ ? (*effect_)->GetParameterByName(nullptr, "_m_view_proj") : nullptr;
    if (!declaration_)
        declaration_ = render_->create_vertex_declaration(vertex_decl);
    create_buffer();
    commands_.reserve_exact(commands_.size() > 256 ? commands_.size() : 256);
    commands_.clear();
}

void simple_font::on_reninv(base::h_message*)
{
    // The flag keeps a "generate" that arrives now from making the buffer. The null pointer makes
    // flush skip drawing and lets create_buffer run again later.
    device_lost_ = true;
    if (mesh_)
        mesh_->Release();
    mesh_ = nullptr;
}

void simple_font::on_renres(base::h_message*)
{
    device_lost_ = false;
    create_buffer();
}

// ---- drawing ------------------------------------------------------------------------------------

void simple_font::flush()
{
    draw_calls_ = 0;
    if (commands_.size() == 0)
        return;
    // Without a buffer or an effect nothing is drawn, yet the list is emptied below, so text
    // recorded while the device is lost is dropped instead of piling up.
    if (mesh_ && effect_ && *effect_) {
        float m[16];
        build_screen_matrix(m);
        if (view_proj_)
            (*effect_)->SetMatrix(view_proj_, reinterpret_cast<const D3DXMATRIX*>(m));
        IDirect3DVertexBuffer9* vb = nullptr;
        IDirect3DIndexBuffer9* ib = nullptr;
        // Both getters add a reference, which is given back after the technique has run.
        mesh_->GetVertexBuffer(&vb);
        mesh_->GetIndexBuffer(&ib);
        render_->set_vertex_declaration(declaration_);
        render_->set_stream_source(0, vb, 0, sizeof(s_font_vertex));
        render_->set_indices(ib);
        run_technique(&any_, &simple_font::replay_pass, this, 0);
        if (vb)
            vb->Release();
        if (ib)
            ib->Release();
    }
    // Copied texts are found by their offset in this buffer, so it is cleared after the last pass
    // has read it.
    text_buffer_.clear();
    under_colour_ = 0;
    commands_.clear();
}

void simple_font::replay_pass(void* self, u32, s_technique_ref*, u32)
{
    static_cast<simple_font*>(self)->replay();
}

void simple_font::bind_font(u32 id)
{
    if (id < fonts_.size())
        texman_->bind_texture(&fonts_[id].texture, 0);
    // Set even when there is no such font, so that the replay does not try to bind again at each
    // text.
    bound_ = true;
}

// Runs once for each pass, so it must start from the same state every time. The font and spacing
// commands in the list then bring current_ and spacing_ back to what recording had left.
void simple_font::replay()
{
    current_ = replay_start_.font;
    spacing_ = replay_start_.spacing;
    under_colour_ = 0;
    bound_ = false;
    // Starting at the front makes the first lock of each pass a discarding one.
    chunk_start_ = 0;
    pending_ = 0;
    for (const s_text_cmd& cmd : commands_) {
        switch (cmd.kind) {
        case cmd_kind::colour:
            palette_[cmd.palette_index & 7] = cmd.colour;
            break;
        case cmd_kind::text:
            if (!bound_)
                bind_font(current_);
            draw_command(cmd);
            break;
        case cmd_kind::spacing:
            spacing_ = cmd.spacing;
            break;
        case cmd_kind::font:
            // A command that names the current font still binds it when no text has done so yet in
            // this pass.
            if (cmd.font_id != current_ || !bound_) {
                // Pending quads belong to the texture bound so far, so they are drawn before the
                // next one is bound.
                draw_chunk();
                current_ = cmd.font_id;
                bind_font(current_);
            }
            break;
        case cmd_kind::under_colour:
            under_colour_ = cmd.colour;
            break;
        default:
            break;
        }
    }
    // Draws the last, partly filled chunk and unlocks the buffer before the pass ends.
    draw_chunk();
}

// Emits the backing first, then the shadow two pixels right and down, then the text, so that each
// lies over the one before. A font that is not loaded draws nothing.
void simple_font::draw_command(const s_text_cmd& cmd)
{
    const s_font* f = current_font();
    if (!f)
        return;
    // A pointer into text_buffer_ is good here, since nothing is added to the buffer during a
    // replay.
    const char* text = cmd.text ? cmd.text : text_buffer_.data() + cmd.offset;
    s_text_run run{text,
                   cmd.length,
                   float(cmd.x),
                   float(cmd.y),
                   cmd.scale,
                   cmd.char_factor,
                   cmd.space_factor,
                   cmd.fixed_tabs,
                   tab_width(f->face(), spacing_, cmd.scale),
                   cmd.colour};
    if (under_colour_)
        emit_run(*f, run, true, under_colour_);
    if (cmd.shadow) {
        s_text_run shadow = run;
        shadow.x += 2.0f;
        shadow.y += 2.0f;
        shadow.colour = shadow_of(cmd.colour, shadow_colour_);
        emit_run(*f, shadow, false, 0);
    }
    emit_run(*f, run, false, 0);
}

void simple_font::emit_run(const s_font& f, const s_text_run& run, bool backing, u32 backing_colour)
{
    // The backing is a single quad behind the whole run, or none when backing_quad declines.
    if (backing) {
        s_font_quad quad;
        if (backing_quad(f.face(), run, backing_colour, &quad))
            put_quad(quad);
        return;
    }
    scratch_.clear();
    text_quads(f.face(), run, &scratch_);
    for (const s_font_quad& quad : scratch_)
        put_quad(quad);
}

void simple_font::put_quad(const s_font_quad& quad)
{
    // A full chunk is drawn before the quad goes in, which also moves chunk_start_ on and unlocks
    // the buffer.
    if (pending_ == quads_per_chunk)
        draw_chunk();
    if (!locked_) {
        IDirect3DVertexBuffer9* vb = nullptr;
        // If the buffer cannot be had or locked, this quad is dropped and pending_ stays, so the
        // next quad tries again.
        if (!mesh_ || FAILED(mesh_->GetVertexBuffer(&vb)))
            return;
        // Offsets count in s_font_quad while drawing counts four vertices to a quad, so that type
        // must be exactly four s_font_vertex with no padding.
        const u32 bytes = quads_per_chunk * sizeof(s_font_quad);
        void* data = nullptr;
        // Discarding at the front gives fresh memory while the GPU may still read the old. Further
        // chunks use NOOVERWRITE, which promises not to touch vertices already drawn from; that
        // holds because chunk_start_ only moves forward until it wraps to 0.
        const DWORD flags = chunk_start_ == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
        if (SUCCEEDED(vb->Lock(chunk_start_ * sizeof(s_font_quad), bytes, &data, flags)))
            locked_ = static_cast<s_font_vertex*>(data);
        // The mesh keeps its own reference, so the buffer stays alive and locked after this
        // release.
        vb->Release();
        if (!locked_)
            return;
    }
    std::memcpy(locked_ + 4 * pending_, quad.v, sizeof quad.v);
    ++pending_;
}

void simple_font::draw_chunk()
{
    // Direct3D does not draw from a locked vertex buffer, so it is unlocked first.
    if (locked_) {
        IDirect3DVertexBuffer9* vb = nullptr;
        if (SUCCEEDED(mesh_->GetVertexBuffer(&vb))) {
            vb->Unlock();
            vb->Release();
        }
        locked_ = nullptr;
    }
    if (!pending_)
        return;
    // The indices are absolute, hence base vertex 0. With chunk_start_ 100 and 3 quads pending, it
    // uses 12 vertices from 400 and 6 triangles from index 600.
    render_->draw_indexed_primitive(D3DPT_TRIANGLELIST, 0, 4 * chunk_start_, 4 * pending_, 6 * chunk_start_,
                                    2 * pending_);
    ++draw_calls_;
    pending_ = 0;
    // Moves by a whole chunk even if this one was partly filled. buffer_quads must be a multiple
    // of quads_per_chunk, so that every chunk fits and the wrap lands on 0, where the lock
    // discards.
    chunk_start_ = (chunk_start_ + quads_per_chunk) % buffer_quads;
}

// ---- script commands ----------------------------------------------------------------------------

void simple_font::script_text(const char* text, const float corners[4], float size)
{
    if (!text)
        return;
    const float* a = script_a_;
    const float* b = script_b_;
    const D3DSURFACE_DESC* bb = render_->get_back_buffer_desc();
    const float w = float(bb->Width), h = float(bb->Height);
    // Multiplies the point as a row vector by transform_ and turns clip space into pixels, with no
    // divide by q[3]. Under an identity transform on a 1280 by 720 back buffer, (-1, 1) gives
    // pixel (0, 0) and (0, 0) gives (640, 360).
    auto pixel = [&](float px, float py, i32* x, i32* y) {
        const float p[4] = {px, py, 0.0f, 1.0f};
        float q[4];
        for (int c = 0; c < 4; ++c)
            q[c] =
                p[0] * transform_[c] + p[1] * transform_[4 + c] + p[2] * transform_[8 + c] + p[3] * transform_[12 + c];
        *x = i32(round_half_away((q[0] + q[3]) * w / 2.0f));
        *y = i32(round_half_away((q[3] - q[1]) * h / 2.0f));
    };
    i32 px, py, qx, qy;
    // The subtraction turns the vertical axis round before scale and offset apply. With scales of
    // 2 and offsets of -1, corner (0, 0) becomes (-1, 1), the top left under an identity
    // transform, and (1, 1) becomes (1, -1), the bottom right.
    pixel(corners[0] * a[0] + b[0], (1.0f - corners[1]) * a[1] + b[1], &px, &py);
    pixel(corners[2] * a[0] + b[0], (1.0f - corners[3]) * a[1] + b[1], &qx, &qy);
    i32 rect[4];
    const float scale = a[2] * size;
    measure_text(rect, text, scale, 1.0f, 0xFFFFFFFF);
    // Centres the text on the midpoint of the two corners: x of 100 and 300 with a width of 50
    // starts at 175. The text is kept by pointer, so it must live until the flush.
    draw_text((px + qx) / 2 - rect[2] / 2, (py + qy) / 2 - rect[3] / 2, text, scale, true, 1.0f, true);
}

void simple_font::register_commands(h_script_registry* registry)
{
    if (!registry)
        return;
    registry->register_command(
        "commit_text", this, [](base::i_object* self, s_script_context*, u32, const void*) { font_of(self)->flush(); });
    registry->register_command("text_color", this, [](base::i_object* self, s_script_context*, u32, const void* args) {
        u32 argb;
        // memcpy reads the arguments whatever their alignment.
        std::memcpy(&argb, args, 4);
        font_of(self)->set_color(argb, 0);
    });
    registry->register_command("text", this,
                               [](base::i_object* self, s_script_context* context, u32, const void* args) {
                                   simple_font* f = font_of(self);
                                   u32 key_index;
                                   float values[5];
                                   std::memcpy(&key_index, args, 4);
                                   // The arguments are a string index, then four corner values and
                                   // a size, 24 bytes in all.
                                   std::memcpy(values, static_cast<const u8*>(args) + 4, sizeof values);
                                   // Stays alive to the end of the command because key points into
                                   // it. The key serves for the look-up alone; what gets recorded
                                   // by pointer is the text found, not bytes of a block that is
                                   // about to be unmapped.
                                   const script_block block(context);
                                   const char* key = block.string(key_index);
                                   if (!key)
                                       return;
                                   const char* text = nullptr;
                                   // The provider is asked first; the manager's texts answer when
                                   // there is no provider, it has no variant of the key, or it
                                   // returns null.
                                   if (f->provider_ && f->provider_->variant_count(key, nullptr) != 0)
                                       text = f->provider_->get_text(key, nullptr);
                                   if (!text) {
                                       h_text* texts = f->manager()->get_text();
                                       text = texts ? texts->get_text(key, nullptr) : nullptr;
                                   }
                                   f->script_text(text, values, values[4]);
                               });
    registry->register_command("font", this,
                               [](base::i_object* self, s_script_context* context, u32, const void* args) {
                                   u32 index;
                                   std::memcpy(&index, args, 4);
                                   const script_block block(context);
                                   if (const char* name = block.string(index))
                                       font_of(self)->select_font_by_name(name);
                               });
    registry->register_command("text_scale", this, [](base::i_object* self, s_script_context*, u32, const void* args) {
        simple_font* f = font_of(self);
        float s[5];
        std::memcpy(s, args, sizeof s);
        // Scale and offset for the "text" commands that follow; they apply at once and are not
        // recorded. With text_scale_ 1.5 and a third value of 2, a text of size 0.5 is drawn at
        // scale 1.5.
        const float a[4] = {s[0], s[1], f->text_scale_ * s[2], 0.0f}, b[4] = {s[3], s[4], 0.0f, 0.0f};
        std::memcpy(f->script_a_, a, sizeof a);
        std::memcpy(f->script_b_, b, sizeof b);
    });
}

} // namespace font
