// An image widget: a sprite texture (an image file under assets/, or a texture handed over at
// run time such as a downloaded picture) or a solid colour, tinted by `color`, optionally only
// partly drawn by a fill amount (health bars, loading bars, cooldown dials).
#pragma once

#include "engine/ui/widget.h"

#include <string>

namespace sl {

// How a fill amount below 1 cuts the image.
//   Horizontal: from the left (origin 0) or the right (origin 1).
//   Vertical:   from the bottom (origin 0) or the top (origin 1).
//   Radial:     a clockwise sweep from twelve o'clock (origin 0) or anticlockwise (origin 1),
//               drawn as a grid of cells, so the edge is stepped at ~1/24 of the size.
enum class FillMethod { None, Horizontal, Vertical, Radial };
bool parseFillMethod(std::string_view name, FillMethod& out);

// The outline of an image: a rectangle, a disc filling the rect's shorter side, a ring (only
// the edge of that disc) or a rectangle with rounded corners. Round shapes ignore the sprite.
enum class ImageShape { Rect, Circle, Ring, Rounded };
bool parseImageShape(std::string_view name, ImageShape& out);

// A sprite or solid colour, tinted, optionally cut by a fill amount.
class Image final : public Graphic {
    SL_COMPONENT(Image)
public:
    std::string sprite;  // path under assets/ ("textures/hud/fire.png"); empty: solid colour
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool preserveAspect = false;  // fit the sprite inside the rect without stretching
    ImageShape shape = ImageShape::Rect;
    float cornerRadius = 24;    // Rounded: canvas units
    Color outline{1, 1, 1, 0};  // a thin ring along the edge of round shapes; alpha 0: none
    // An icon of the icon font (font.h: iconCodepoint) drawn over the image, centred.
    std::string icon;
    Color iconColor = Color::white();
    float iconSize = 0.5f;  // fraction of the rect's shorter side
    Vec2 iconOffset{0, 0};  // fraction of the rect, from the centre (y down)

    static void describe(Describe<Image>& d);

    // A texture owned elsewhere (a downloaded picture); 0 goes back to `sprite`.
    void setTexture(TextureId t) { override_ = t; }
    TextureId texture() const { return override_ ? override_ : loaded_; }

    void draw(UiDrawContext& ctx) override;

private:
    TextureId resolveTexture(Renderer* r);
    void drawShape(UiDrawContext& ctx, const Rect& r, Color c);
    void drawIcon(UiDrawContext& ctx, const Rect& r);
    TextureId override_ = 0;
    TextureId loaded_ = 0;
    std::string loadedPath_;
    const Renderer* loadedOn_ = nullptr;
};

// Appends the draws of a filled rect: the part of `r` (with texture coordinates uv0..uv1) that a
// fill of `amount` keeps. Shared with the overlay pass and tested on its own.
void appendFilled(DrawList2D& list, const Rect& r, TextureId tex, Color tint, FillMethod m, int origin, float amount,
                  Rect clip);

}  // namespace sl
