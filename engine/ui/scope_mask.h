// A telescopic sight's view: the widget's rect painted `color` except for a round lens in its
// middle, with a rim along the lens, a darkening toward the lens edge and a reticle of thin
// cross hairs with thicker posts running in from the rim. Everything is solid colour and a few
// generated textures, so the sight costs a handful of draws and no image file.
//
//   {"type": "ScopeMask", "color": [0, 0, 0, 1], "lensRatio": 0.94}
#pragma once

#include "engine/ui/widget.h"

namespace sl {

class ScopeMask final : public Graphic {
    SL_COMPONENT(ScopeMask)
public:
    float lensRatio = 0.94f;                 // lens diameter, fraction of the rect's shorter side
    Color rimColor{0.11f, 0.11f, 0.12f, 1};  // alpha 0: no rim
    Color shadeColor{0, 0, 0, 0.4f};         // the darkening at the lens edge; alpha 0: none
    Color reticleColor{0.02f, 0.02f, 0.02f, 0.92f};
    float lineWidth = 2;   // cross hairs, canvas units
    float postWidth = 9;   // posts, canvas units
    float postGap = 0.3f;  // where the posts stop, fraction of the lens radius from the centre

    static void describe(Describe<ScopeMask>& d);
    void draw(UiDrawContext& ctx) override;

    // The lens circle inside `r` for a given ratio: its bounding square.
    static Rect lensSquare(const Rect& r, float lensRatio);

private:
    TextureId hole_ = 0, rim_ = 0, shade_[4] = {};
    const Renderer* texturesOn_ = nullptr;
};

}  // namespace sl
