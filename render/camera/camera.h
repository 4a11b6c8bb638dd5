/*
 * Declares the camera object and the fixed-size record that its state stack holds. The object
 * keeps its matrices, two sets of six planes, its viewpoint and its lens values as plain members.
 * The getters for matrices, vectors and planes hand out pointers into the object itself, so what a
 * caller sees through them changes with later updates, and a caller that needs a steady value must
 * copy it. The record repeats the members that describe a view, while the speeds, their running
 * sums and the user value stay outside it.
 */
#pragma once
// camera: the renderer's i_camera. The matrices follow every change of position or orientation at
// once; the projection changes only through set_projection, build_view_projection and the
// defaults, and the plane sets only through update_frustum.
#include <cstddef>

#include "api/outside/messages.h"
#include "api/render/camera.h"
#include "api/render/render.h"
#include "core/array.h"
#include "core/message.h"
#include "core/state.h"

namespace render {

// One record of the state stack, also its saved form.
struct s_camera_state {
    base::mat4 orientation;
    base::mat4 view;
    base::mat4 world;
    base::mat4 projection;
    base::mat4 view_projection;
    base::mat4 user;
    base::vec4 frustum[6];
    base::vec4 ground[6];
    base::vec4 position;
    base::vec4 reference;
    base::vec4 direction;
    float zoom;
    float far_plane;
    float near_plane;
    float fov;
    float aspect;
    u8 padding[12]; // zero; not read back
};
// Six matrices take 384 bytes, twelve planes 192, three vectors 48 and five floats 20, which makes
// 644; the 12 bytes of padding bring that to 656, a multiple of 16.
static_assert(sizeof(s_camera_state) == 656);
// The offsets are pinned because the record is also a saved form: a field moved or inserted would
// make older data load into the wrong members, and here it stops the build instead.
static_assert(offsetof(s_camera_state, frustum) == 384 && offsetof(s_camera_state, ground) == 480 &&
              offsetof(s_camera_state, position) == 576 && offsetof(s_camera_state, reference) == 592 &&
              offsetof(s_camera_state, direction) == 608 && offsetof(s_camera_state, zoom) == 624 &&
              offsetof(s_camera_state, aspect) == 640);

class camera final : public i_camera {
public:
    explicit camera(base::h_mes_objdesc* desc);

    const s_state_field* get_state_layout(u32* count) override;

    void set_position(const base::vec4* position, bool also_reference) override;
    void set_orientation(const base::mat4* orientation) override;
    const base::vec4* get_position() override { return &position_; }
    const base::vec4* get_reference_position() override { return &reference_; }
    const base::mat4* get_view_matrix() override { return &view_; }
    const base::mat4* get_world_matrix() override { return &world_; }
    const base::vec4* get_direction() override { return &direction_; }
    float set_zoom(float zoom) override;
    void set_projection(float fov, float aspect, float near_plane, float far_plane) override;
    void build_view_projection(float near_plane, float far_plane) override;
    void update_frustum() override;
    const base::mat4* get_projection_matrix() override { return &projection_; }
    void build_screen_ortho(base::mat4* out, float scale) override;
    void build_ortho(base::mat4* out, float width, float height) override;
    const base::mat4* get_view_projection() override { return &view_projection_; }
    float get_near() override { return near_; }
    float get_far() override { return far_; }
    float get_fov(float* aspect_out) override;
    // Copies the matrix, so the caller's own may go away afterwards; m is dereferenced without a
    // test and must not be null.
    void set_user_matrix(const base::mat4* m) override { user_ = *m; }
    const base::mat4* get_user_matrix() override { return &user_; }
    u32 select_lod(const base::vec4* p, const float* thresholds, u32 count, bool by_zoom) override;
    float get_zoomed_distance(const base::vec4* p) override;
    u32 test_sphere(const base::vec4* centre, float radius) override;
    u32 test_sphere_4_planes(const base::vec4* centre, float radius) override;
    void unproject_points(base::vec4* out, const base::vec4* in, float screen_w, float screen_h,
                          const base::mat4* projection, u32 count, bool ortho) override;
    void project_points(base::vec4* out, const base::vec4* in, float screen_w, float screen_h,
                        const base::mat4* projection, u32 count) override;
    void get_screen_ray(base::vec4* dir_out, base::vec4* origin_out, const float* xy, float screen_w, float screen_h,
                        const base::mat4* projection, bool ortho) override;
    void build_perspective(base::mat4* out, float near_plane, float far_plane) override;
    void push_state() override;
    bool pop_state() override;
    // Goes through the virtual get_fov, so the two calls cannot drift apart.
    float get_fov_again(float* aspect_out) override { return get_fov(aspect_out); }
    // Points at the first of six consecutive planes, so indices 0 to 5 are valid.
    const base::vec4* get_frustum_planes() override { return frustum_; }
    float get_angular_speed() override { return angular_speed_; }
    float get_linear_speed() override { return linear_speed_; }
    void set_user_value(float value) override { user_value_ = value; }
    float get_user_value() override { return user_value_; }

private:
    void set_defaults();
    void recompute();
    void rebuild_projection();
    void on_tick(h_mes_tick* msg);
    void on_save(base::h_mes_save* msg);
    void on_load(base::h_mes_load* msg);

    // From here to direction_ the members have the types and order of s_camera_state. After that
    // the two part, since the record goes straight on to zoom, so a block copy of the whole record
    // would not fit the object.
    base::mat4 orientation_;
    base::mat4 view_;
    base::mat4 world_;
    base::mat4 projection_;
    base::mat4 view_projection_;
    base::mat4 user_;
    base::vec4 frustum_[6];
    base::vec4 ground_[6];
    base::vec4 position_;
    base::vec4 reference_;
    base::vec4 direction_;
    // This vector, the next one and the two sums have no place in s_camera_state, so a stacked or
    // saved record cannot carry them.
    base::vec4 previous_position_;
    base::vec4 previous_direction_;
    float turn_sum_ = 0.0f;
    float move_sum_ = 0.0f;
    float zoom_ = 1.0f;
    float far_ = 1000.0f;
    float near_ = 0.1f;
    float fov_ = 1.0471976f; // pi / 3
    float aspect_ = 1.3333334f;
    float angular_speed_ = 0.0f;
    float linear_speed_ = 0.0f;
    float sample_time_ = 0.0f;
    i_render* render_ = nullptr;
    float user_value_ = 0.0f;
    // Holds whole records by value, 656 bytes for each level.
    base::h_array<s_camera_state> stack_;
    u32 reserved_ = 0;

    // Has access to the private members, so a change to their names or order can reach it too.
    friend struct camera_layout;
};

} // namespace render
