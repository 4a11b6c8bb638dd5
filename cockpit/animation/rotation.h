#pragma once
// Rotations of cockpit nodes and views, row vectors: roll about z, then pitch about x, then yaw
// about y. Angles are radians.
namespace cockpit {

// out = the rotation R(yaw, pitch, roll) as a 4x4 matrix with no translation.
void ypr_matrix(float yaw, float pitch, float roll, float* out);

// q = the unit quaternion (x, y, z, w) of the rotation part of m.
void quaternion_from_matrix(const float* m, float* q);

// out = the rotation of the quaternion q (x, y, z, w), taken as it is (not normalised), with
// the translation (t[0], t[1], t[2]). The inverse of quaternion_from_matrix for unit quaternions.
void matrix_from_quaternion(const float* q, const float* t, float* out);

} // namespace cockpit
