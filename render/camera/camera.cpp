/*
 * Keeps a camera's position, orientation and lens values and derives its matrices from them.
 * Position and orientation setters go through recompute, and set_projection goes through
 * rebuild_projection; both refresh view_projection_. The culling planes are not part of that:
 * update_frustum must run after a move or lens change before the sphere tests see it. Ticks
 * measure speed from the change in position and direction, and a stack of full states allows
 * temporary changes. Matrices use row vectors, so row 2 of world_ is the view direction.
 */
#include "render/camera/camera.h"

#include <cmath>
#include <cstring>

#include "render/camera/camera_math.h"

namespace render {

using base::mat4;
using base::vec4;

namespace {

// The first "tick" of the module only takes the previous values: there is nothing to measure yet.
bool first_tick_of_module = true;

// on_tick multiplies by 10 to turn a sample into a rate per second; a change here needs the
// matching factor there.
constexpr float speed_sample_seconds = 0.1f;

// Weighted sum of three matrix rows; with the rows of world_ it turns a view-space direction into
// a world-space one.
vec4 scaled_sum(float a, const float* ra, float b, const float* rb, float c, const float* rc)
{
    return vec4{a * ra[0] + b * rb[0] + c * rc[0], a * ra[1] + b * rb[1] + c * rc[1], a * ra[2] + b * rb[2] + c * rc[2],
                a * ra[3] + b * rb[3] + c * rc[3]};
}

} // namespace

// The saved members, in the order of the saved bytes.
struct camera_layout {
// Pairs a member's size with its byte offset in camera.
#define CAMERA_FIELD(member)                                                                                           \
    {                                                                                                                  \
        sizeof(camera::member), static_cast<u32>(offsetof(camera, member))                                             \
    }
    // Moving, adding or dropping a row changes the saved format. stack_ is absent because on_save
    // and on_load handle it themselves after these members.
    static constexpr s_state_field rows[] = {
        CAMERA_FIELD(orientation_),
        CAMERA_FIELD(view_),
        CAMERA_FIELD(world_),
        CAMERA_FIELD(projection_),
        CAMERA_FIELD(view_projection_),
        CAMERA_FIELD(user_),
        CAMERA_FIELD(frustum_),
        CAMERA_FIELD(ground_),
        CAMERA_FIELD(position_),
        CAMERA_FIELD(direction_),
        CAMERA_FIELD(previous_position_),
        CAMERA_FIELD(previous_direction_),
        CAMERA_FIELD(turn_sum_),
        CAMERA_FIELD(move_sum_),
        CAMERA_FIELD(zoom_),
        CAMERA_FIELD(far_),
        CAMERA_FIELD(near_),
        CAMERA_FIELD(fov_),
        CAMERA_FIELD(aspect_),
        CAMERA_FIELD(angular_speed_),
        CAMERA_FIELD(linear_speed_),
        CAMERA_FIELD(sample_time_),
        CAMERA_FIELD(reserved_),
        CAMERA_FIELD(reference_),
    };
#undef CAMERA_FIELD
};

camera::camera(base::h_mes_objdesc* desc) : i_camera(desc->manager, "i_camera", desc->object_name)
{
    static constexpr base::s_msg_entry messages[] = {
        {"tick", &base::on<&camera::on_tick>},
        {"save", &base::on<&camera::on_save>},
        {"load", &base::on<&camera::on_load>},
    };
    static const base::s_link links[] = {
        {"i_render", "render", base::link_to<&camera::render_>, base::link_flags::required},
    };
    set_defaults();
    set_link_table(links, std::size(links));
    set_message_table(messages, std::size(messages));
}

const s_state_field* camera::get_state_layout(u32* count)
{
    // A caller that needs only the rows may pass null for count.
    if (count)
        *count = std::size(camera_layout::rows);
    return camera_layout::rows;
}

void camera::set_defaults()
{
    orientation_ = view_ = world_ = projection_ = view_projection_ = user_ = identity_matrix();
    for (vec4& p : frustum_)
        p = {};
    for (vec4& p : ground_)
        p = {};
    position_ = reference_ = previous_position_ = {};
    direction_ = previous_direction_ = {0.0f, 0.0f, 1.0f, 0.0f};
    // This order matters: rebuild_projection multiplies by the view_ that recompute has just made.
    // It also reads the zoom, field of view, aspect and planes, which are not set here and must
    // already hold values.
    recompute();
    rebuild_projection();
}

void camera::recompute()
{
    // Rotation first, then translation, so the camera turns about its own position. view_ and
    // direction_ are taken from this result and have to follow it.
    world_ = multiply(orientation_, translation(position_.x, position_.y, position_.z));
    view_ = inverse(world_);
    view_projection_ = multiply(view_, projection_);
    direction_ = normalised(vec4{world_.m[2][0], world_.m[2][1], world_.m[2][2], world_.m[2][3]});
}

void camera::rebuild_projection()
{
    // Negative planes ask build_perspective for the stored ones.
    build_perspective(&projection_, -1.0f, -1.0f);
    view_projection_ = multiply(view_, projection_);
}

void camera::set_position(const vec4* position, bool also_reference)
{
    position_ = *position;
    // reference_ is the point that select_lod and get_zoomed_distance measure from. Leaving it in
    // place lets the eye move without changing levels of detail.
    if (also_reference)
        reference_ = *position;
    recompute();
}

void camera::set_orientation(const mat4* orientation)
{
    orientation_ = *orientation;
    // Any translation in the given matrix is dropped, as recompute would otherwise add it to
    // position_.
    orientation_.m[3][0] = orientation_.m[3][1] = orientation_.m[3][2] = 0.0f;
    orientation_.m[3][3] = 1.0f;
    recompute();
}

float camera::set_zoom(float zoom)
{
    const float previous = zoom_;
    // Values of 0.9995 or less are ignored, which keeps the divisions by zoom_ and its square root
    // well defined; the limit just below 1 tolerates rounding. The previous zoom is returned
    // either way, so a caller can restore it. projection_ keeps the old zoom until it is next
    // rebuilt.
    if (zoom > 0.9995f)
        zoom_ = zoom;
    return previous;
}

void camera::set_projection(float fov, float aspect, float near_plane, float far_plane)
{
    // An aspect of zero or less means automatic: the renderer's, or 4:3 while render_ is not
    // linked.
    if (aspect <= 0.0f)
        aspect = render_ ? render_->get_aspect() : 4.0f / 3.0f;
    fov_ = fov;
    aspect_ = aspect;
    near_ = near_plane;
    far_ = far_plane;
    rebuild_projection();
}

void camera::build_view_projection(float near_plane, float far_plane)
{
    // Zero is mapped to -1 as well, because build_perspective would take 0 as a real plane
    // distance. near_ and far_ stay untouched, so the next rebuild_projection returns to them.
    build_perspective(&projection_, near_plane <= 0.0f ? -1.0f : near_plane, far_plane <= 0.0f ? -1.0f : far_plane);
    view_projection_ = multiply(view_, projection_);
}

void camera::build_perspective(mat4* out, float near_plane, float far_plane)
{
    // The stored near plane moves out with the root of the zoom: zoom 4 and near_ 0.5 give 1.0. A
    // plane passed in explicitly is used unscaled.
    if (near_plane < 0.0f)
        near_plane = std::sqrt(zoom_) * near_;
    if (far_plane < 0.0f)
        far_plane = far_;
    *out = perspective({fov_, zoom_, aspect_, near_plane, far_plane});
}

void camera::build_screen_ortho(mat4* out, float scale)
{
    // Requires render_ to be linked, since the size comes from its back buffer.
    const D3DSURFACE_DESC* desc = render_->get_back_buffer_desc();
    *out = screen_ortho(static_cast<float>(desc->Width), static_cast<float>(desc->Height), fov_, zoom_, scale, near_,
                        far_);
}

void camera::build_ortho(mat4* out, float width, float height)
{
    *out = ortho(width, height, zoom_, near_, far_);
}

void camera::update_frustum()
{
    // Looking level or down gives 0, and direction_.y of 0.25 or more gives 1. At 0.1 the factor
    // is 0.4, so the eye moves back 22 units plus near_ * zoom_.
    const float k = base::max_f(base::min_f(4.0f * direction_.y, 1.0f), 0.0f);
    const float pull = k * 50.0f + 2.0f + near_ * zoom_;
    // The eye moved back along the view, more when looking up.
    const vec4 eye{position_.x - direction_.x * pull, position_.y - direction_.y * pull,
                   position_.z - direction_.z * pull, 1.0f};
    // Uses projection_ as it stands, so a projection set by build_view_projection shapes these
    // planes too.
    extract_planes(multiply(inverse(multiply(orientation_, translation(eye.x, eye.y, eye.z))), projection_), false,
                   frustum_);
    // The second set is taken from height 0 below or above the camera, without the pull back.
    extract_planes(multiply(inverse(multiply(orientation_, translation(position_.x, 0.0f, position_.z))), projection_),
                   true, ground_);
}

float camera::get_fov(float* aspect_out)
{
    if (aspect_out)
        *aspect_out = aspect_;
    return fov_;
}

u32 camera::select_lod(const vec4* p, const float* thresholds, u32 count, bool by_zoom)
{
    if (count == 0)
        return 0;
    // Measured from reference_, not position_. With by_zoom, a distance of 100 at zoom 2 counts as
    // 50, so zooming in selects as if the object were nearer.
    float d = base::distance3(reference_, *p);
    if (by_zoom)
        d /= zoom_;
    return render::select_lod(d, thresholds, count);
}

float camera::get_zoomed_distance(const vec4* p)
{
    return base::distance3(reference_, *p) / zoom_;
}

u32 camera::test_sphere(const vec4* centre, float radius)
{
    // Works on the planes last stored by update_frustum, pop_state or a load, not on the current
    // position.
    return render::test_sphere(frustum_, 6, *centre, radius);
}

u32 camera::test_sphere_4_planes(const vec4* centre, float radius)
{
    // Planes 4 and 5 are left out, so a sphere outside only those is not rejected.
    return render::test_sphere(frustum_, 4, *centre, radius);
}

void camera::unproject_points(vec4* out, const vec4* in, float screen_w, float screen_h, const mat4* projection,
                              u32 count, bool ortho)
{
    // A null projection means the camera's own; world_ is used in both cases.
    const mat4& p = projection ? *projection : projection_;
    const float* r0 = world_.m[0];
    const float* r1 = world_.m[1];
    const float* r2 = world_.m[2];
    for (u32 i = 0; i < count; ++i) {
        // Maps pixels to -1..1 and divides by the projection scale, giving the sideways offset at
        // depth 1. On a 640 wide screen, x 320 gives 0 and x 640 gives 1 / m[0][0].
        const float vx = (in[i].x / screen_w * 2.0f - 1.0f) / p.m[0][0];
        // The sign flips because screen y grows downwards while view y grows upwards.
        const float vy = (in[i].y / screen_h * 2.0f - 1.0f) * (-1.0f / p.m[1][1]);
        vec4 d;
        if (!ortho) {
            d = scaled_sum(vx, r0, vy, r1, 1.0f, r2);
            const float length = base::length3(d);
            // in[i].z is a distance along the ray, not a depth, hence the division by the ray's
            // length. A zero length yields the camera position instead of dividing by zero.
            const float along = length == 0.0f ? 0.0f : in[i].z / length; // the distance along the ray
            d = {d.x * along, d.y * along, d.z * along, d.w * along};
        } else {
            d = scaled_sum(vx, r0, vy, r1, position_.z, r2);
            // With its y cleared, the offset leaves the result at the camera's height; in[i].z is
            // not read in this mode.
            d.y = 0.0f;
        }
        out[i] = {d.x + position_.x, d.y + position_.y, d.z + position_.z, d.w + position_.w};
    }
}

void camera::project_points(vec4* out, const vec4* in, float screen_w, float screen_h, const mat4* projection,
                            u32 count)
{
    const mat4 m = multiply(view_, projection ? *projection : projection_);
    for (u32 i = 0; i < count; ++i) {
        // in[i] is fully read before out[i] is written, so both may be the same array.
        const vec4 c = transform_point(in[i], m);
        // The reciprocal is approximate, so the results carry a small error and q.w is only close
        // to 1.
        const float r = base::approx_reciprocal(c.w);
        const vec4 q{c.x * r, c.y * r, c.z * r, c.w * r};
        // Maps -1..1 to pixels with y flipped: y of 1 lands at 0 and -1 at screen_h. Nothing is
        // clipped, so points outside the view can fall outside the screen range.
        out[i] = {(q.x + 1.0f) * screen_w * 0.5f, (1.0f - q.y) * screen_h * 0.5f, q.z, q.w};
    }
}

void camera::get_screen_ray(vec4* dir_out, vec4* origin_out, const float* xy, float screen_w, float screen_h,
                            const mat4* projection, bool ortho)
{
    const mat4& p = projection ? *projection : projection_;
    const float vx = (xy[0] / screen_w * 2.0f - 1.0f) / p.m[0][0];
    const float vy = (xy[1] / screen_h * 2.0f - 1.0f) * (-1.0f / p.m[1][1]);
    const float* r0 = world_.m[0];
    const float* r1 = world_.m[1];
    const float* r2 = world_.m[2];
    // In perspective all rays start at the camera and differ in direction; in ortho mode they are
    // parallel and differ in origin.
    if (!ortho) {
        *origin_out = position_;
        *dir_out = normalised(scaled_sum(vx, r0, vy, r1, 1.0f, r2));
    } else {
        // The forward row gets weight 0, which keeps the origins on the plane through the camera
        // position.
        const vec4 offset = scaled_sum(vx, r0, vy, r1, 0.0f, r2);
        *origin_out = {position_.x + offset.x, position_.y + offset.y, position_.z + offset.z, position_.w + offset.w};
        *dir_out = normalised(vec4{r2[0], r2[1], r2[2], r2[3]});
    }
}

void camera::push_state()
{
    // Cleared first, since on_save writes these records as raw bytes. The speed sums and previous
    // values are not stored, so a jump made by pop_state counts as movement in the next tick.
    s_camera_state s{};
    s.orientation = orientation_;
    s.view = view_;
    s.world = world_;
    s.projection = projection_;
    s.view_projection = view_projection_;
    s.user = user_;
    std::memcpy(s.frustum, frustum_, sizeof s.frustum);
    std::memcpy(s.ground, ground_, sizeof s.ground);
    s.position = position_;
    s.reference = reference_;
    s.direction = direction_;
    s.zoom = zoom_;
    s.far_plane = far_;
    s.near_plane = near_;
    s.fov = fov_;
    s.aspect = aspect_;
    stack_.push_back(s);
}

bool camera::pop_state()
{
    // With nothing pushed the camera stays as it is.
    if (stack_.size() == 0)
        return false;
    const s_camera_state& s = stack_[stack_.size() - 1];
    // The derived matrices and planes are copied back rather than recomputed, so a custom
    // projection survives a push and pop.
    orientation_ = s.orientation;
    view_ = s.view;
    world_ = s.world;
    projection_ = s.projection;
    view_projection_ = s.view_projection;
    user_ = s.user;
    std::memcpy(frustum_, s.frustum, sizeof frustum_);
    std::memcpy(ground_, s.ground, sizeof ground_);
    position_ = s.position;
    reference_ = s.reference;
    direction_ = s.direction;
    zoom_ = s.zoom;
    far_ = s.far_plane;
    near_ = s.near_plane;
    fov_ = s.fov;
    aspect_ = s.aspect;
    // s refers into the stack, so the record may be dropped only after the last copy.
    stack_.resize(stack_.size() - 1);
    return true;
}

void camera::on_tick(h_mes_tick* msg)
{
    if (!first_tick_of_module) {
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
        // give NaN. The angle is in radians.
        turn_sum_ += std::acos(base::max_f(base::min_f(base::dot3(previous_direction_, direction_), 1.0f), -1.0f));
        move_sum_ += base::distance3(previous_position_, position_);
    }
    // The flag is shared by all cameras of the module, so only the first tick of any of them skips
    // the measurement.
    first_tick_of_module = false;
    previous_direction_ = direction_;
    previous_position_ = position_;
    sample_time_ += msg->seconds;
    if (sample_time_ >= speed_sample_seconds) {
        // Moving 0.5 units during one sample gives a speed of 5 per second.
        linear_speed_ = move_sum_ * 10.0f;
        angular_speed_ = turn_sum_ * 10.0f;
        // Subtracting instead of clearing carries the excess over: 0.12 s leaves 0.02 s for the
        // next sample.
        sample_time_ -= speed_sample_seconds;
        turn_sum_ = move_sum_ = 0.0f;
    }
}

void camera::on_save(base::h_mes_save* msg)
{
    // on_load reads in this same order: members, stack capacity, record count, raw records.
    // Changing s_camera_state therefore changes the format too.
    base::save_state(msg->out, this);
    base::write_value(msg->out, stack_.capacity());
    base::write_value(msg->out, stack_.size());
    if (stack_.size())
        base::write_bytes(msg->out, stack_.data(), stack_.size() * static_cast<u32>(sizeof(s_camera_state)));
}

void camera::on_load(base::h_mes_load* msg)
{
    base::h_state_buf* in = msg->in;
    base::load_state(in, this);
    constexpr u32 record = sizeof(s_camera_state);
    u32 capacity = 0;
    // A failed read counts as zero, so no room is reserved.
    if (!base::read_value(in, &capacity))
        capacity = 0;
    // Room is made only for the records that the rest of the stream could hold.
    const u32 backed = in->remaining() / record;
    if (capacity > stack_.capacity())
        stack_.reserve_exact(capacity < backed ? capacity : backed);
    u32 count = 0;
    if (!base::read_value(in, &count))
        count = 0;
    if (count == 0) {
        // A saved empty stack, or an unreadable count, discards the records held before the load.
        stack_.resize(0);
        return;
    }
    // Dividing the remaining bytes avoids the overflow that count * record could have, and passing
    // this test keeps the product below within range. The members loaded above are kept even when
    // the count is refused.
    if (count > in->remaining() / record) {
        // A count that the stream cannot back: nothing is read, and the load counts an error.
        ++in->errors;
        stack_.resize(0);
        return;
    }
    // The records must exist before read_bytes fills them in place.
    stack_.resize(count);
    base::read_bytes(in, stack_.data(), count * record);
}

} // namespace render
