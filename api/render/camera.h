#pragma once
// i_camera: the program's one viewpoint, linked as "i_camera":"camera": position and orientation,
// the view, world, projection and view-projection matrices derived from them, two sets of frustum
// planes, zoom, field of view, near and far planes and aspect, and how fast the view turns and
// moves. Its whole state can be stacked, and it is saved and loaded with the game.
//
// Matrices are row-major with row vectors (p' = p x M, translation in the fourth row); vectors are
// four floats, angles radians. A projection argument given as null means the camera's own.
#include "core/maths.h"
#include "core/object.h"

class i_camera : public base::i_object {
public:
    using base::i_object::i_object;

    // position.w is ignored; also_reference moves the reference of the distance tests too.
    virtual void set_position(const base::vec4* position, bool also_reference) = 0;
    // The rotation part; its fourth row is stored as (0, 0, 0, 1).
    virtual void set_orientation(const base::mat4* orientation) = 0;
    virtual const base::vec4* get_position() = 0;
    virtual const base::vec4* get_reference_position() = 0;
    virtual const base::mat4* get_view_matrix() = 0;
    virtual const base::mat4* get_world_matrix() = 0;
    virtual const base::vec4* get_direction() = 0;
    // Taken only above 0.9995; rebuilds no matrix. Returns the zoom before the call.
    virtual float set_zoom(float zoom) = 0;
    // aspect <= 0 takes the render device's aspect.
    virtual void set_projection(float fov, float aspect, float near_plane, float far_plane) = 0;
    // Rebuilds projection and view-projection; a value <= 0 uses the camera's own.
    virtual void build_view_projection(float near_plane, float far_plane) = 0;
    virtual void update_frustum() = 0;
    virtual const base::mat4* get_projection_matrix() = 0;
    // An orthographic projection in back-buffer pixels that matches the field of view.
    virtual void build_screen_ortho(base::mat4* out, float scale) = 0;
    virtual void build_ortho(base::mat4* out, float width, float height) = 0;
    virtual const base::mat4* get_view_projection() = 0;
    virtual float get_near() = 0;
    virtual float get_far() = 0;
    // Vertical field of view at zoom 1; writes the aspect when asked.
    virtual float get_fov(float* aspect_out) = 0;
    // A matrix kept for callers; the camera does not use it.
    virtual void set_user_matrix(const base::mat4* m) = 0;
    virtual const base::mat4* get_user_matrix() = 0;
    // The first i with distance(reference, p) < thresholds[i] (distance / zoom when by_zoom);
    // count when none.
    virtual u32 select_lod(const base::vec4* p, const float* thresholds, u32 count, bool by_zoom) = 0;
    virtual float get_zoomed_distance(const base::vec4* p) = 0;
    // 0 inside, 1 intersecting, 2 outside; all six frustum planes.
    virtual u32 test_sphere(const base::vec4* centre, float radius) = 0;
    // The same over the near, left, right and far planes only.
    virtual u32 test_sphere_4_planes(const base::vec4* centre, float radius) = 0;
    // Screen points (x, y in pixels, z the distance along the ray) to world points.
    virtual void unproject_points(base::vec4* out, const base::vec4* in, float screen_w, float screen_h,
                                  const base::mat4* projection, u32 count, bool ortho) = 0;
    // World points to (x, y in pixels, depth, w).
    virtual void project_points(base::vec4* out, const base::vec4* in, float screen_w, float screen_h,
                                const base::mat4* projection, u32 count) = 0;
    // The ray through a screen point; xy in pixels.
    virtual void get_screen_ray(base::vec4* dir_out, base::vec4* origin_out, const float* xy, float screen_w,
                                float screen_h, const base::mat4* projection, bool ortho) = 0;
    // A value < 0 uses the camera's own (the near plane pushed out by sqrt(zoom)).
    virtual void build_perspective(base::mat4* out, float near_plane, float far_plane) = 0;
    virtual void push_state() = 0;
    // False on an empty stack.
    virtual bool pop_state() = 0;
    // A second slot of get_fov, kept for callers built against it.
    virtual float get_fov_again(float* aspect_out) = 0;
    // Near, left, right, far, top, bottom.
    virtual const base::vec4* get_frustum_planes() = 0;
    // Radians per second.
    virtual float get_angular_speed() = 0;
    // Units per second.
    virtual float get_linear_speed() = 0;
    // A value kept for callers; not saved.
    virtual void set_user_value(float value) = 0;
    virtual float get_user_value() = 0;
};
