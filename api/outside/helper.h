#pragma once
// i_helper: the game's context help, linked optionally as "i_helper":"helper".
#include "core/object.h"

class i_helper : public base::i_object {
public:
    using base::i_object::i_object;

    // (topic, 1) announces a topic; (null, 0) clears every announced topic.
    virtual void set_topic(const char* topic, u8 on) = 0;
};
