#pragma once
// i_select: selection marks, linked as "i_select":"select".
#include "core/object.h"

class i_select : public base::i_object {
public:
    using base::i_object::i_object;
    // The view-projection (f32[16]) that the selection marks are drawn with.
    virtual void set_view_matrix(const float* matrix, u32 flags) = 0;
};
