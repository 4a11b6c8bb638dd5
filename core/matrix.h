#pragma once
// Whole-matrix operations beyond the product of maths.h, for the matrices of that vocabulary.
#include "core/maths.h"

namespace base {

// The general inverse by cofactors. False, with out zeroed, for a singular matrix (or one whose
// determinant is not a finite number).
bool mat4_inverse(mat4* out, const mat4& m);

} // namespace base
