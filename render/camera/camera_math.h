#pragma once
// The camera's computations over plain matrices and vectors: inverse, perspective and
// orthographic projections, frustum planes, sphere tests and level-of-detail choice. Row-major
// matrices with row vectors, as everywhere in the engine.
#include "core/maths.h"

namespace render {

struct perspective_params {
    float fov;  // vertical, radians, at zoom 1
    float zoom; // narrows the field to fov / zoom
    float aspect;
    float near_plane;
    float far_plane;
};

// The general inverse by cofactors; the zero matrix for a singular one.
base::mat4 inverse(const base::mat4& m);
base::mat4 multiply(const base::mat4& a, const base::mat4& b);
base::mat4 identity_matrix();
// The identity with (x, y, z, 1) as its fourth row.
base::mat4 translation(float x, float y, float z);
// p = (x, y, z, 1) times m.
base::vec4 transform_point(const base::vec4& p, const base::mat4& m);

// The projection at the given planes (callers resolve the camera's own planes first).
base::mat4 perspective(const perspective_params& p);
// Orthographic matrices of the camera: the screen form (in back-buffer pixels) and the plain one.
base::mat4 screen_ortho(float width, float height, float fov, float zoom, float scale, float near_plane,
                        float far_plane);
base::mat4 ortho(float width, float height, float zoom, float near_plane, float far_plane);

// Near, left, right, far, top and bottom planes of a view-projection, each divided by the length
// of its normal; flatten zeroes each plane's y first (planes standing upright).
void extract_planes(const base::mat4& m, bool flatten, base::vec4 out[6]);

// 0 inside every plane, 1 intersecting, 2 outside one of the first count planes.
u32 test_sphere(const base::vec4* planes, u32 count, const base::vec4& centre, float radius);

// The first i with distance < thresholds[i]; count when there is none.
u32 select_lod(float distance, const float* thresholds, u32 count);

// All four values divided by the length of x, y, z; unchanged when that length is 0.
base::vec4 normalised(const base::vec4& v);

} // namespace render
