#pragma once
// The sample's sight overlay: while the player looks through a sight of the cockpit (optics on),
// it draws the reticle over the picture in the reticle colours the cockpit hands out. The range marks
// below the centre spread with the sight's magnification, so zooming in shows on the reticle.
#include "api/cockpit/cocpits.h"
#include "api/outside/sighteff.h"
#include "api/render/lines.h"
#include "api/render/render.h"
#include "core/message.h"

namespace sample {

class sight_overlay final : public i_sighteff {
public:
    explicit sight_overlay(base::h_mes_objdesc* desc);

    void render() override;

private:
    i_cocpits* cockpit_ = nullptr;
    i_lines* lines_ = nullptr;
    i_render* render_ = nullptr;
};

} // namespace sample
