#pragma once
// i_landmarks: landmarks, linked as "i_landmarks":"landmarks".
#include "core/object.h"

class i_landmarks : public base::i_object {
public:
    using base::i_object::i_object;
    // The view-projection (f32[16]) that the landmarks are drawn with.
    virtual void set_view_matrix(const float* matrix) = 0;
};
