#pragma once
// i_landmarks: landmarks, linked as "i_landmarks":"landmarks".
#include "core/object.h"

class i_landmarks : public base::i_object {
public:
    using base::i_object::i_object;
};
