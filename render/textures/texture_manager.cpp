/*
 * Keeps records of textures and makes the Direct3D texture of a catalogued source when it is first
 * acquired. The first "generate" message reads the rules and settings, then catalogues the
 * sources. Loading uploads the smallest levels, loading_pass streams the larger ones on "tick",
 * and transmit_pass fades them in. Default-pool textures are dropped at "reninv" and made again at
 * "renres", with saved_refs carrying the references across. These steps share the record fields
 * levels_left, shown_from and saved_refs, so a change to one step concerns the others.
 */
#include "render/textures/texture_manager.h"

#include <d3dx9.h>

#include <cstdio>
#include <cstring>

#include "api/outside/messages.h"
#include "api/shell/arcman.h"
#include "api/shell/resmap.h"
#include "api/shell/sysinfo.h"
#include "api/shell/timer.h"
#include "core/dirs.h"
#include "core/objman.h"
#include "core/text.h"

namespace render {

namespace {

constexpr u32 no_group = 0xFFFFFFFF;
constexpr u32 dummy_colour = 0xFFFF00FF; // opaque magenta

const char* or_reg(const char* key)
{
    return key && *key ? key : "reg";
}

} // namespace

texture_manager::s_atf_source::~s_atf_source()
{
    // The image goes first: one over a loose file unmaps its view through file, which must still
    // be open at that point.
    image.reset();
    if (view && archive)
        archive->unmap_view(view);
    file.close();
}

texture_manager::texture_manager(base::h_mes_objdesc* desc) : i_texman(desc->manager, "i_texman", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {
        {"generate", &base::on<&texture_manager::on_generate>},
        {"reninv", &base::on<&texture_manager::on_reninv>},
        {"renres", &base::on<&texture_manager::on_renres>},
        {"tick", &base::on<&texture_manager::on_tick>},
    };
    static const base::s_link links[] = {
        {"i_render", "render", base::link_to<&texture_manager::render_>,
         base::link_flags::required | base::link_flags::hold},
        {"i_env", "env", base::link_to<&texture_manager::env_>, base::link_flags::required},
    };
    if (desc->config)
        read_init_params(desc->config);
    dyn_tex_cnt_ += 1; // the "dummy"
    // Zero stands for no limit: load_atf takes the smaller of this and the level count, so the
    // largest u32 uploads every level at creation.
    if (im_load_mip_ == 0)
        im_load_mip_ = 0xFFFFFFFF;
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

texture_manager::~texture_manager()
{
    for (u32 id : ids_.live_ids()) {
        s_texture_entry& rec = records_[id];
        if (rec.texture)
            while (rec.texture->Release() != 0) {
            }
        rec.texture = nullptr;
    }
}

void texture_manager::read_init_params(h_ac_reader* reader)
{
    u32 node = none_u32;
    if (!reader->find_node(identity(), 0, &node, nullptr))
        return;
    static constexpr s_param_desc table[] = {
        {"$", "tex_dir"},       {"$", "tex_match"},   {"b", "managed"},          {"b", "check_vidmem"},
        {"u", "im_load_mip"},   {"u", "dyn_tex_cnt"}, {"b", "use_std_loader"},   {"f", "def_load_time"},
        {"f", "transmit_time"}, {"b", "noload"},      {"b", "force_delay_load"}, {"$", "formats"},
    };
    const char* tex_dir = nullptr;
    const char* tex_match = nullptr;
    const char* formats = nullptr;
    // Table and destinations are matched by position, so an entry added to one goes into the other
    // at the same place. The strings arrive as pointers and are copied into members below.
    void* const dests[] = {&tex_dir,        &tex_match,    &managed_,          &check_vidmem_,
                           &im_load_mip_,   &dyn_tex_cnt_, &use_std_loader_,   &def_load_time_,
                           &transmit_time_, &noload_,      &force_delay_load_, &formats};
    reader->read_params(node, std::size(table), table, dests);
    if (tex_dir)
        tex_dir_ = tex_dir;
    if (tex_match)
        tex_match_ = tex_match;
    if (formats)
        formats_ = formats;
}

// ---- records ---------------------------------------------------------------------------------

u32 texture_manager::add_record(const s_texture_entry& rec)
{
    const u32 id = ids_.add(0);
    if (id >= records_.size())
        records_.resize(id + 1);
    records_[id] = rec;
    return id;
}

void texture_manager::remove_record(u32 id)
{
    ids_.remove(id);
    records_[id] = s_texture_entry{};
    // The live list is now shorter, and loading_pass uses the cursor as an index into it.
    if (cursor_ >= ids_.live_count())
        cursor_ = 0;
}

// A handle is the address of its record's texture field plus the record's id. Both have to agree,
// so an empty handle, an id out of range or an address from elsewhere gives null.
s_texture_entry* texture_manager::record(const s_tex_handle* h)
{
    if (!h || !h->texture || h->record >= records_.size())
        return nullptr;
    s_texture_entry& rec = records_[h->record];
    return &rec.texture == h->texture ? &rec : nullptr;
}

const s_texture_entry* texture_manager::record_of(const s_tex_handle* h) const
{
    return const_cast<texture_manager*>(this)->record(h);
}

u32 texture_manager::find_record(const char* name) const
{
    // The first match in the order of the live ids wins. A name may occur more than once, since
    // create_texture adds its record without looking the name up.
    for (u32 id : ids_.live_ids())
        if (std::strcmp(name_of(records_[id]), name) == 0)
            return id;
    return none_u32;
}

u32 texture_manager::pool_for(const s_tex_format_rule* rule) const
{
    // Any one of three is enough: the configuration, env_managed_ from the settings or the video
    // memory check, or the rule. The pool decides whether a texture survives a device reset or has
    // to go through on_reninv and on_renres.
    return managed_ || env_managed_ || (rule->flags & rule_flags::managed) ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
}

void texture_manager::fit(const s_texture_entry& rec, u32 width, u32 height, u32* w, u32* h)
{
    const D3DCAPS9* caps = render_->get_caps();
    fit_size({width, height, minification_level(tex_size_, rec.group, group_mask_), rec.rule->flags,
              rec.extra_minification, caps ? u32(caps->MaxTextureWidth) : 0, caps ? u32(caps->MaxTextureHeight) : 0},
             w, h);
}

s_texture_entry texture_manager::created_record(const char* format_key, u32 width, u32 height) const
{
    s_texture_entry rec{};
    rec.rule = find_rule(rules_, or_reg(format_key));
    // A created texture has no source to load again from, so it must be managed: on_reninv drops
    // only default-pool textures.
    rec.pool = D3DPOOL_MANAGED;
    rec.width = width;
    rec.height = height;
    rec.group = no_group;
    rec.entry = none_u32;
    rec.temporary = true;
    return rec;
}

IDirect3DTexture9* texture_manager::create_for(const s_texture_entry& rec, u32 width, u32 height)
{
    u32 w = 0, h = 0;
    fit(rec, width, height, &w, &h);
    // A level count of 0 asks Direct3D for the whole chain down to 1 x 1.
    const u32 levels = rec.rule->flags & rule_flags::single_level ? 1 : 0;
    const u32 usage = rec.rule->flags & rule_flags::autogen_mips ? D3DUSAGE_AUTOGENMIPMAP : 0;
    return render_->create_texture(w, h, levels, usage, rec.rule->format, D3DPOOL(rec.pool));
}

std::string texture_manager::next_name(const char* base_name)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%04u", name_counter_++);
    return std::string(base_name) + suffix;
}

// ---- operations ------------------------------------------------------------------------------

s_tex_handle* texture_manager::acquire_texture(s_tex_handle* out, const char* name, const char* variant, u32 group)
{
    if (!name)
        name = "";
    u32 id = none_u32;
    // The variant is tried first and the plain name is the fallback: "hull" with "night" looks for
    // "hull_night", then for "hull".
    if (variant && *variant)
        id = find_record((std::string(name) + "_" + variant).c_str());
    if (id == none_u32)
        id = find_record(name);
    if (id == none_u32)
        throw h_except_texture(name);
    s_texture_entry& rec = records_[id];
    rec.group = group;
    if (rec.texture) {
        rec.texture->AddRef();
    } else {
        // The new holder joins those that hold the texture while it is absent. While the device is
        // lost a default-pool texture is made at the reset: made now, it would make the reset fail.
        ++rec.saved_refs;
        if (!(device_lost_ && rec.pool == D3DPOOL_DEFAULT))
            load(rec);
        // On a first acquire saved_refs goes from 0 to 1, the load brings that one reference and
        // nothing is added. After a failed load saved_refs still counts this holder, who gets a
        // handle to a null texture, and release_texture takes the count off later.
        if (rec.texture)
            restore_saved_refs(rec);
    }
    *out = {&rec.texture, id};
    return out;
}

s_tex_handle* texture_manager::create_dynamic_texture(s_tex_handle* out, const char* format_key, const void* pixels,
                                                      u32 width, u32 height, u32 bytes_per_pixel, u32 pitch)
{
    *out = s_tex_handle{};
    s_texture_entry rec = created_record(format_key, width, height);
    IDirect3DTexture9* texture = create_for(rec, width, height);
    if (!texture)
        return out;
    if (pixels && width && height) {
        IDirect3DSurface9* surface = nullptr;
        if (SUCCEEDED(texture->GetSurfaceLevel(0, &surface))) {
            // The pixels are read as A8R8G8B8 and scaled to the size that create_for chose.
            // bytes_per_pixel serves only to work out a pitch when none is given: 64 pixels of 4
            // bytes give 256.
            const RECT source = {0, 0, LONG(width), LONG(height)};
            D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, pixels, D3DFMT_A8R8G8B8,
                                      pitch ? pitch : width * bytes_per_pixel, nullptr, &source, D3DX_DEFAULT, 0);
            surface->Release();
        }
        D3DXFilterTexture(texture, nullptr, 0, D3DX_DEFAULT);
    }
    rec.texture = texture;
    rec.path = strings_.add("");
    rec.name = strings_.add(next_name("add").c_str());
    const u32 id = add_record(rec);
    *out = {&records_[id].texture, id};
    return out;
}

s_tex_handle* texture_manager::create_texture(s_tex_handle* out, const char* name, const char* format_key, u32 width,
                                              u32 height)
{
    *out = s_tex_handle{};
    s_texture_entry rec = created_record(format_key, width, height);
    rec.texture = create_for(rec, width, height);
    if (!rec.texture)
        return out;
    // A name that an older record bears would hand back that record's texture: the new record is
    // found by its id instead, so the caller always gets the texture just made.
    rec.path = strings_.add("");
    rec.name = strings_.add(name ? name : "");
    const u32 id = add_record(rec);
    *out = {&records_[id].texture, id};
    return out;
}

s_tex_handle* texture_manager::acquire_entry_texture(s_tex_handle* out, const char* format_key, fmap::h_resmap* archive,
                                                     u32 entry, u32 extra_minification, bool unique)
{
    *out = s_tex_handle{};
    const fmap::s_arc_dir_entry* dir = archive ? archive->entry(entry) : nullptr;
    if (!dir)
        return out;
    char entry_name[fmap::arc_key_chars + 1] = {};
    std::memcpy(entry_name, dir->name, fmap::arc_key_chars);
    const std::string name = unique ? next_name(entry_name) : std::string(entry_name);
    // A request that is not unique finds an existing record by the entry's name; the rule and
    // extra minification stay those it was made with.
    const u32 existing = find_record(name.c_str());
    if (existing == none_u32) {
        s_texture_entry rec{};
        rec.rule = find_rule(rules_, or_reg(format_key));
        rec.pool = pool_for(rec.rule);
        rec.group = no_group;
        rec.archive = archive;
        rec.entry = entry;
        rec.extra_minification = extra_minification;
        rec.temporary = true;
        rec.path = strings_.add("");
        rec.name = strings_.add(name.c_str());
        add_record(rec);
    }
    // The new record holds no texture yet. Acquiring by name loads it when needed and counts the
    // caller, for a new record and an existing one alike.
    return acquire_texture(out, name.c_str(), nullptr, no_group);
}

// The texture's own reference count is the holder count while it exists, and saved_refs is the
// count while it does not. When either reaches zero, the record of a temporary texture goes too,
// while a catalogued one stays and can be loaded again. The handle is cleared in each case, so
// releasing it twice does nothing.
u32 texture_manager::release_texture(s_tex_handle* h)
{
    s_texture_entry* rec = record(h);
    if (rec) {
        const u32 id = h->record;
        bool gone = false;
        if (rec->texture) {
            if (rec->texture->Release() == 0) {
                rec->texture = nullptr;
                rec->saved_refs = 0;
                gone = true;
            }
        } else if (rec->saved_refs) {
            // Lost with the device: the reference comes off the count that the reset restores.
            gone = --rec->saved_refs == 0;
        }
        if (gone && rec->temporary)
            remove_record(id);
    }
    if (h)
        *h = s_tex_handle{};
    return 0;
}

HRESULT texture_manager::bind_texture(const s_tex_handle* h, u32 sampler)
{
    s_texture_entry* rec = record(h);
    IDirect3DTexture9* texture = rec ? rec->texture : nullptr;
    u32 max_mip = 0;
    float bias = 0.0f;
    // A fade runs while a level is uploaded but not fully shown. With shown_from 5 and a quarter
    // of transmit_time_ gone, t is 0.25, max_mip is 4 and the bias is 4.75; over the whole fade
    // the bias slides from 5 to 4. Testing transmit_time_ above zero keeps the division defined.
    if (rec && rec->levels_left != rec->shown_from && transmit_time_ > 0.0f && rec->shown_from > 0) {
        float t = rec->transmit_timer / transmit_time_;
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        max_mip = rec->shown_from - 1;
        bias = float(rec->shown_from) - t;
    }
    return render_->set_texture(sampler, texture, max_mip, bias);
}

bool texture_manager::copy_texture(const s_tex_handle* dst, const char* src_name)
{
    s_texture_entry* target = record(dst);
    if (!target || !target->texture)
        return false;
    s_tex_handle src;
    // The source is held through an ordinary handle during the copy, so a texture that was not
    // loaded is loaded here, and each way out below gives the reference back. A name without a
    // record throws before anything is held.
    acquire_texture(&src, src_name, nullptr, no_group);
    IDirect3DTexture9* source = src.get();
    if (!source) {
        release_texture(&src);
        return false;
    }
    IDirect3DSurface9 *from = nullptr, *to = nullptr;
    if (SUCCEEDED(source->GetSurfaceLevel(0, &from)) && SUCCEEDED(target->texture->GetSurfaceLevel(0, &to)))
        D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_DEFAULT, 0);
    if (from)
        from->Release();
    if (to)
        to->Release();
    D3DXFilterTexture(target->texture, nullptr, 0, D3DX_DEFAULT);
    release_texture(&src);
    return true;
}

bool texture_manager::load_source_level(const s_tex_handle* h, IDirect3DSurface9* dst, u32 level)
{
    s_texture_entry* rec = record(h);
    if (!rec || !rec->texture || !dst)
        return false;
    s_atf_source src;
    if (!open_source(*rec, &src))
        return false;
    return adv_image::load_level_into_surface(*src.image, level, dst, adv_image::filter::best);
}

void texture_manager::cancel_streaming(const s_tex_handle* h)
{
    if (s_texture_entry* rec = record(h)) {
        rec->levels_left = 0;
        rec->shown_from = 0;
    }
}

// Ready means all levels uploaded and faded in. A record without a texture also counts when its
// two level fields agree, so a caller does not wait for a source that could not be loaded. An
// unknown handle is never ready.
bool texture_manager::is_texture_ready(const s_tex_handle* h)
{
    const s_texture_entry* rec = record(h);
    if (!rec)
        return false;
    return (rec->levels_left == 0 || !rec->texture) && rec->levels_left == rec->shown_from;
}

// ---- loaders ---------------------------------------------------------------------------------

void texture_manager::load(s_texture_entry& rec)
{
    if (use_std_loader_)
        load_d3dx(rec);
    else
        load_atf(rec);
}

void texture_manager::load_d3dx(s_texture_entry& rec)
{
    // The image of a mapped archive entry, or of the loose file.
    const void* view = nullptr;
    u32 size = 0;
    if (rec.archive) {
        const fmap::s_arc_dir_entry* dir = rec.archive->entry(rec.entry);
        // D3DX takes a 32-bit size, so a larger entry is refused rather than cut short. Archive
        // records have an empty path, so without a view there is no file to turn to.
        view = dir && dir->size <= 0xFFFFFFFFu ? rec.archive->map_entry(rec.entry) : nullptr;
        if (!view)
            return;
        size = u32(dir->size);
    }
    const char* path = strings_.get(rec.path);
    D3DXIMAGE_INFO info{};
    const HRESULT read =
        view ? D3DXGetImageInfoFromFileInMemory(view, size, &info) : D3DXGetImageInfoFromFileA(path, &info);
    if (SUCCEEDED(read)) {
        rec.width = info.Width;
        rec.height = info.Height;
        u32 w = 0, h = 0;
        fit(rec, rec.width, rec.height, &w, &h);
        const u32 levels = rec.rule->flags & rule_flags::single_level ? 1 : 0;
        IDirect3DDevice9* device = render_->get_device();
        if (view)
            D3DXCreateTextureFromFileInMemoryEx(device, view, size, w, h, levels, 0, rec.rule->format,
                                                D3DPOOL(rec.pool), D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                &rec.texture);
        else
            D3DXCreateTextureFromFileExA(device, path, w, h, levels, 0, rec.rule->format, D3DPOOL(rec.pool),
                                         D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &rec.texture);
        rec.levels_left = 0;
        rec.shown_from = 0;
    }
    if (view)
        rec.archive->unmap_view(view);
}

bool texture_manager::open_source(const s_texture_entry& rec, s_atf_source* src)
{
    if (rec.archive) {
        const fmap::s_arc_dir_entry* dir = rec.archive->entry(rec.entry);
        src->archive = rec.archive;
        src->view = dir ? rec.archive->map_entry(rec.entry) : nullptr;
        // dir is read only when a view was mapped, which in turn needs dir; a null view makes a
        // refused image.
        src->image = std::make_unique<adv_image::h_atf_image1_ptr>(src->view, src->view ? dir->size : 0);
    } else {
        src->file.open(name_of(rec), strings_.get(rec.path));
        src->image = std::make_unique<adv_image::h_atf_image1_ipfm>(&src->file);
    }
    return src->valid();
}

void texture_manager::load_atf(s_texture_entry& rec)
{
    s_atf_source src;
    if (!open_source(rec, &src))
        return; // a vanished or damaged source leaves the texture null
    const adv_image::h_atf_image_& image = *src.image;
    rec.width = image.level_width(0);
    rec.height = image.level_height(0);
    rec.texture = create_for(rec, rec.width, rec.height);
    if (!rec.texture)
        return;
    const u32 count = rec.texture->GetLevelCount();
    rec.levels_left = count;
    u32 now = count;
    // Without upload_all or force_load_ only the smallest levels go up now. With 9 levels and
    // im_load_mip_ 4 these are levels 8 to 5, and levels_left 5 leaves levels 4 to 0 for
    // loading_pass.
    if (!(rec.rule->flags & rule_flags::upload_all) && !force_load_)
        now = im_load_mip_ < count ? im_load_mip_ : count;
    if (now < count)
        loading_pending_ = true;
    for (u32 i = 0; i < now; ++i)
        upload_step(rec, image);
    // Whatever goes up at creation is shown at once: equal fields mean no fade.
    rec.shown_from = rec.levels_left;
    rec.transmit_timer = 0.0f;
}

void texture_manager::upload_step(s_texture_entry& rec, const adv_image::h_atf_image_& image)
{
    if (rec.levels_left == 0)
        return;
    // Levels go up from the smallest to level 0, so levels_left is both the number still to do and
    // one past the next level. It drops even when the upload fails, so a bad level is not tried on
    // every tick.
    const u32 level = --rec.levels_left;
    // The same test as in fit_size: it decides there whether the texture was halved, and here
    // whether the source level moves along.
    const bool shrink =
        !(rec.rule->flags & rule_flags::never_minify) && (rec.width < rec.height ? rec.width : rec.height) > 16;
    const u32 count = image.level_count();
    // With tex_size_ 1 and no extra minification, level 3 comes from source level 4. Past the end
    // of the source chain the smallest level is used, and filter_for picks a scaling filter when
    // its size differs from the surface's.
    u32 source = rec.extra_minification + (shrink ? tex_size_ : 0) + level;
    if (source >= count)
        source = count ? count - 1 : 0;
    IDirect3DSurface9* surface = nullptr;
    bool ok = false;
    if (SUCCEEDED(rec.texture->GetSurfaceLevel(level, &surface))) {
        ok = adv_image::load_level_into_surface(image, source, surface, adv_image::filter_for(image, source, surface));
        surface->Release();
    }
    if (!ok)
        log_message(log_flags::common | log_flags::error, "Unable to upload texture '%C' mip level %u!", name_of(rec),
                    &level);
    // Keeps a managed texture from being sampled at levels that are still empty; Direct3D 9 takes
    // SetLOD only for the managed pool.
    if (rec.pool == D3DPOOL_MANAGED)
        rec.texture->SetLOD(level);
}

// ---- generate --------------------------------------------------------------------------------

void texture_manager::on_generate(base::h_message*)
{
    // Later messages only preload the textures that exist, ahead of their use in drawing; the
    // catalogue is built once.
    if (!first_generate_) {
        for (u32 id : ids_.live_ids())
            if (records_[id].texture)
                records_[id].texture->PreLoad();
        return;
    }
    // The order matters: rules and settings feed the pools and sizes chosen from build_catalogue
    // on, and the memory check must follow read_env_params, which may overwrite tex_size_ and
    // env_managed_.
    read_format_table();
    read_env_params();
    if (check_vidmem_)
        check_video_memory();
    if (force_delay_load_ && force_load_) {
        force_load_ = false;
        log_message(log_flags::common | log_flags::warning, "Force delay load!");
    }
    build_catalogue();
    first_generate_ = false;
}

void texture_manager::read_format_table()
{
    const char* path = formats_.c_str();
    log_message(log_flags::common, "Try to load texture formats from '%$'", &path);
    h_arcman* arcman = manager()->get_arcman();
    // No path names no table: every texture then takes the built-in rule.
    if (!arcman || formats_.empty())
        return;
    h_ac_reader* reader = arcman->find_config_reader(path, true, false);
    u32 node = none_u32;
    if (!reader || reader->empty() || !reader->find_node("formats", 0, &node, nullptr) || node == none_u32)
        return;
    const u32 rows = reader->row_count(node);
    // Records keep pointers into rules_, so the table is filled before build_catalogue makes
    // records from it and must not grow afterwards.
    rules_.reserve_exact(rows);
    for (u32 r = 0; r < rows; ++r) {
        const char* key = nullptr;
        u32 fourcc = 0, flags = 0;
        // A row that cannot be read or has no key is left out. The rule keeps the key as a
        // pointer, so the text behind it must outlive the rules.
        if (reader->read_row(node, r, "$u2", &key, &fourcc, &flags) && key)
            rules_.push_back(s_tex_format_rule{format_of_fourcc(fourcc), flags, key});
    }
}

void texture_manager::read_env_params()
{
    h_ac_reader* settings = env_ ? env_->get_settings() : nullptr;
    u32 node = none_u32;
    if (!settings || settings->empty() || !settings->find_node(identity(), 0, &node, nullptr))
        return;
    static constexpr s_param_desc table[] = {
        {"u", "tex_size"}, {"b", "managed"},  {"b", "force_load"}, {"b", "tg1_down"},
        {"b", "tg2_down"}, {"b", "tg3_down"}, {"b", "tg4_down"},
    };
    bool down[4] = {};
    void* const dests[] = {&tex_size_, &env_managed_, &force_load_, &down[0], &down[1], &down[2], &down[3]};
    settings->read_params(node, std::size(table), table, dests);
    group_mask_ = 0;
    // tg1_down becomes bit 0, so tg1_down and tg3_down together give mask 5, and groups 0 and 2
    // get a minification level of at least 1.
    for (u32 g = 0; g < 4; ++g)
        group_mask_ |= down[g] ? 1u << g : 0u;
}

void texture_manager::check_video_memory()
{
    h_sysinfo* sysinfo = manager()->get_sysinfo();
    if (!sysinfo)
        return;
    const i64 physical = i64(sysinfo->physical_memory());
    const i64 video = i64(sysinfo->video_memory());
    if (physical < 1258291200 || video < 262144000)
        tex_size_ = tex_size_ > 1 ? tex_size_ : 1;
    if (video < 325058560)
        env_managed_ = true;
}

void texture_manager::make_dummy()
{
    s_tex_handle dummy;
    create_texture(&dummy, "dummy", "reg", 4, 4);
    IDirect3DTexture9* texture = dummy.get();
    if (!texture)
        return;
    u32 pixels[16];
    for (u32& p : pixels)
        p = dummy_colour;
    IDirect3DSurface9* surface = nullptr;
    if (SUCCEEDED(texture->GetSurfaceLevel(0, &surface))) {
        const RECT source = {0, 0, 4, 4};
        D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, pixels, D3DFMT_A8R8G8B8, 16, nullptr, &source,
                                  D3DX_FILTER_NONE, 0);
        surface->Release();
    }
    D3DXFilterTexture(texture, nullptr, 0, D3DX_DEFAULT);
    records_[dummy.record].temporary = false; // its reference is never given back
}

void texture_manager::build_catalogue()
{
    h_arcman* arcman = manager()->get_arcman();
    base::h_strlist files;
    base::h_array<s_arc_entry_ref> entries;
    if (arcman) {
        for (u32 i = 0; i < arcman->folder_count(); ++i) {
            std::string folder;
            arcman->folder_path_str(&folder, tex_dir_.c_str(), i);
            base::find_files(folder.c_str(), tex_match_.c_str(), &files);
        }
        arcman->list_entries(&entries, "texture", nullptr);
    }
    if (tex_size_)
        log_message(log_flags::common | log_flags::warning, "Texture minification level %u!", &tex_size_);
    make_dummy();

    auto add_source = [&](const std::string& source, const char* path, fmap::h_resmap* archive, u32 entry) {
        if (source.empty() || find_record(source.c_str()) != none_u32)
            return;
        const s_source_name split = split_source_name(source);
        // Only the record is made here; the texture follows at the first acquire. The stored name
        // lacks the format key, so "dxt5_hull_01" is acquired as "hull_01".
        s_texture_entry rec{};
        rec.rule = find_rule(rules_, split.key.c_str());
        rec.pool = pool_for(rec.rule);
        rec.group = no_group;
        rec.archive = archive;
        rec.entry = entry;
        rec.path = strings_.add(path);
        rec.name = strings_.add(split.name.c_str());
        add_record(rec);
    };
    for (u32 i = 0; i < files.count(); ++i)
        add_source(base::file_stem(files.get(i)), files.get(i), nullptr, none_u32);
    for (const s_arc_entry_ref& ref : entries) {
        const fmap::s_arc_dir_entry* dir = ref.archive ? ref.archive->entry(ref.entry) : nullptr;
        if (!dir)
            continue;
        char name[fmap::arc_key_chars + 1] = {};
        std::memcpy(name, dir->name, fmap::arc_key_chars);
        add_source(name, "", ref.archive, ref.entry);
    }
}

// ---- device loss and streaming ------------------------------------------------------------------

void texture_manager::on_reninv(base::h_message*)
{
    // Streaming stops here, and on_renres sets the flag again if levels are left. device_lost_
    // makes acquire_texture count new holders of absent default-pool textures without making the
    // texture.
    loading_pending_ = false;
    device_lost_ = true;
    for (u32 id : ids_.live_ids()) {
        s_texture_entry& rec = records_[id];
        if (!rec.texture || rec.pool != D3DPOOL_DEFAULT)
            continue;
        rec.saved_refs = drop_texture(rec);
    }
}

// Releases until the count is zero and returns how many references there were: 3 holders give 3.
// Direct3D 9 cannot reset the device while a default-pool texture exists, so the holders'
// references have to go too. rec.texture must not be null.
u32 texture_manager::drop_texture(s_texture_entry& rec)
{
    u32 releases = 1;
    while (rec.texture->Release() != 0)
        ++releases;
    rec.texture = nullptr;
    return releases;
}

void texture_manager::on_renres(base::h_message*)
{
    device_lost_ = false;
    for (u32 id : ids_.live_ids()) {
        s_texture_entry& rec = records_[id];
        // Records that nobody holds are left alone and load at their next acquire.
        if (rec.pool != D3DPOOL_DEFAULT || rec.saved_refs == 0)
            continue;
        if (!rec.texture)
            load(rec);
        if (rec.texture)
            restore_saved_refs(rec);
        // else tried again at the next reset, or at an acquire
    }
    // Managed textures keep the levels that they had not streamed yet when "reninv" stopped the
    // loading; the loader made again above may have left levels of its own.
    for (u32 id : ids_.live_ids()) {
        if (records_[id].levels_left && records_[id].texture)
            loading_pending_ = true;
    }
}

// Gives the new texture the count that the old one had. With saved_refs 3 the loop adds two
// references, and the one from creation makes three; with 1 it adds none. Handles need no change,
// since they hold the address of the record's texture field, not the texture's own.
void texture_manager::restore_saved_refs(s_texture_entry& rec)
{
    for (; rec.saved_refs > 1; --rec.saved_refs) // the load's own reference stands for the last
        rec.texture->AddRef();
    rec.saved_refs = 0;
}

void texture_manager::on_tick(base::h_message* msg)
{
    const float dt = static_cast<h_mes_tick*>(msg)->seconds;
    if (loading_pending_)
        loading_pass();
    if (untransmitted_)
        transmit_pass(dt);
}

// Visits the live records in a ring and uploads at most one level per visit, until def_load_time_
// is spent or each record was visited once. The cursor outlives the tick, so the next pass goes on
// where this one stopped and one texture does not hold up the others. The time is checked after a
// visit, so a slow upload can overrun the budget.
void texture_manager::loading_pass()
{
    if (noload_)
        return;
    h_timer* timer = manager()->get_timer();
    const u64 t0 = timer ? timer->now() : 0;
    const base::h_array<u32>& live = ids_.live_ids();
    const u32 n = live.size();
    if (cursor_ >= n)
        cursor_ = 0;
    bool loaded = false;
    // With no live record n is 0, and the loop with its division by n is skipped.
    for (u32 visited = 0; visited < n; ++visited) {
        s_texture_entry& rec = records_[live[cursor_]];
        if (rec.levels_left && rec.texture) {
            s_atf_source src;
            if (open_source(rec, &src)) {
                upload_step(rec, *src.image);
                // Counts one fade step to come; transmit_pass takes one off for each step it
                // completes.
                ++untransmitted_;
            } else {
                // The source vanished: the texture goes, as a missing source leaves none at its
                // load. Its holders keep their handles, and their releases count the references
                // off. Nothing is left to stream or to fade in.
                rec.saved_refs = drop_texture(rec);
                rec.levels_left = rec.shown_from = 0;
            }
            loaded = true;
        }
        cursor_ = (cursor_ + 1) % n;
        if (!timer) {
            if (loaded)
                break; // without a clock the budget is one upload
            continue;
        }
        const u64 spent = timer->elapsed(&t0);
        if (timer->to_seconds(&spent) > def_load_time_)
            break;
    }
    // Streaming ends only after a pass that uploaded nothing and when no record has levels left; a
    // pass that ran out of time before reaching such a record keeps the flag.
    if (loaded)
        return;
    for (u32 id : live)
        if (records_[id].levels_left && records_[id].texture)
            return;
    log_message(log_flags::timestamp | log_flags::common | log_flags::info, "Loading of all textures finished!");
    loading_pending_ = false;
}

// Shows one more level of a texture each time its timer passes transmit_time_, the same timer from
// which bind_texture takes the bias. With levels_left 2 and shown_from 5 three fades follow one
// another, 5 to 4, 4 to 3 and 3 to 2, and the record is then skipped.
void texture_manager::transmit_pass(float dt)
{
    for (u32 id : ids_.live_ids()) {
        s_texture_entry& rec = records_[id];
        if (rec.levels_left == rec.shown_from)
            continue;
        rec.transmit_timer += dt;
        if (rec.transmit_timer > transmit_time_) {
            if (rec.shown_from)
                --rec.shown_from;
            // The timer restarts at zero and drops the remainder, so a long tick moves a texture
            // on by one level at most.
            rec.transmit_timer = 0.0f;
            if (--untransmitted_ == 0) {
                log_message(log_flags::timestamp | log_flags::common | log_flags::info,
                            "Transmit of all textures finished!");
                return;
            }
        }
    }
}

} // namespace render
