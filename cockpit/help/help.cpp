/*
 * Tells the help object which topics apply to a crew place. Switching help clears the topics and
 * then goes through the refresh, which checks its conditions before announcing; the refresh alone
 * only adds. Composed names share one stack buffer, refilled for each.
 */
#include "cockpit/help/help.h"

#include <cstdio>

#include "api/outside/helper.h"

namespace cockpit {

namespace {

constexpr const char* module_topic = "hullwork";

bool is_empty(const char* s)
{
    return !s || !*s;
}

// Composes format with two texts; false when the result would not fit.
bool compose(char (&out)[topic_buffer], const char* format, const char* a, const char* b)
{
    const int n = b ? std::snprintf(out, sizeof out, format, a, b) : std::snprintf(out, sizeof out, format, a);
    // snprintf returns the length it needed without the terminator, so 63 characters fit and 64
    // count as cut off.
    return n >= 0 && static_cast<u32>(n) < topic_buffer;
}

} // namespace

void announce_help_topics(i_helper* helper, const cocpit_desc_body& desc, const crew_place_desc& place)
{
    if (!helper)
        return;
    helper->set_topic(module_topic, 1);
    const char* speaker = place.crew_sub_mask;
    char topic[topic_buffer];
    if (!is_empty(speaker) && compose(topic, "tnk_%s", speaker, nullptr))
        helper->set_topic(topic, 1);
    if (is_empty(desc.helper))
        return;
    helper->set_topic(desc.helper, 1);
    if (!is_empty(speaker) && compose(topic, "%s_%s", desc.helper, speaker))
        helper->set_topic(topic, 1);
}

void refresh_help(i_helper* helper, u8 help_on, const cocpit_desc_body* desc, const crew_place_desc* place)
{
    if (helper && help_on && desc && place)
        announce_help_topics(helper, *desc, *place);
}

void set_help(i_helper* helper, u8* help_on, u8 on, const cocpit_desc_body* desc, const crew_place_desc* place)
{
    *help_on = on;
    if (!helper)
        return;
    // Clearing comes first; after the refresh it would wipe the topics just announced.
    helper->set_topic(nullptr, 0);
    refresh_help(helper, on, desc, place);
}

} // namespace cockpit
