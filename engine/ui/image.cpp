/*
 * Turns an image widget into quads on the frame's draw list. draw() finds the texture, fits and
 * shrinks a local copy of the widget's rect, then sends it either to appendFilled() for plain
 * rectangles or to drawShape() for round ones, and puts the icon on top last. Textures are cached
 * together with the renderer they came from and fetched again when the renderer changes. Fills
 * work by cutting the rect and its texture coordinates alike, so a partial image is cropped and
 * not squeezed.
 */
#include "engine/ui/image.h"

#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>

namespace sl {

// Names must match exactly, including case. On false, out keeps the value it had.
bool parseFillMethod(std::string_view name, FillMethod& out) {
    if (name == "None")
        out = FillMethod::None;
    else if (name == "Horizontal")
        out = FillMethod::Horizontal;
    else if (name == "Vertical")
        out = FillMethod::Vertical;
    else if (name == "Radial")
        out = FillMethod::Radial;
    else
        return false;
    return true;
}

bool parseImageShape(std::string_view name, ImageShape& out) {
    if (name == "Rect")
        out = ImageShape::Rect;
    else if (name == "Circle")
        out = ImageShape::Circle;
    else if (name == "Ring")
        out = ImageShape::Ring;
    else if (name == "Rounded")
        out = ImageShape::Rounded;
    else
        return false;
    return true;
}

void Image::describe(Describe<Image>& d) {
    d.base<Graphic>();
    d.SL_FIELD(sprite)
        .SL_FIELD(fillMethod)
        .SL_FIELD(fillOrigin)
        .SL_FIELD(fillAmount)
        .SL_FIELD(preserveAspect)
        .SL_FIELD(shape)
        .SL_FIELD(cornerRadius)
        .SL_FIELD(outline)
        .SL_FIELD(icon)
        .SL_FIELD(iconColor)
        .SL_FIELD(iconSize)
        .SL_FIELD(iconOffset)
        .SL_FIELD(pressedScale);
}

namespace {

// fx and fy are fractions of the whole rect. With a width of 200, fx0 = 0.25 and fx1 = 1 give a
// quad 150 wide starting 50 in, with u running from 0.25 to 1.
void pushPart(DrawList2D& list, const Rect& whole, Vec2 uv0, Vec2 uv1, float fx0, float fy0, float fx1, float fy1,
              TextureId tex, Color tint, Rect clip) {
    Draw2D d;
    d.rect = {whole.x + whole.w * fx0, whole.y + whole.h * fy0, whole.w * (fx1 - fx0), whole.h * (fy1 - fy0)};
    d.color = tint;
    d.texture = tex;
    d.uv0 = uv0 + (uv1 - uv0) * Vec2(fx0, fy0);
    d.uv1 = uv0 + (uv1 - uv0) * Vec2(fx1, fy1);
    d.clip = clip;
    list.push(d);
}

}  // namespace

void appendFilled(DrawList2D& list, const Rect& r, TextureId tex, Color tint, FillMethod m, int origin, float amount,
                  Rect clip) {
    const Vec2 uv0{0, 0}, uv1{1, 1};
    const float f = clamp01(amount);
    // An amount of 0 draws nothing even for FillMethod::None, which otherwise ignores the amount.
    if (f <= 0 || r.w <= 0 || r.h <= 0) return;
    switch (m) {
        case FillMethod::None:
            pushPart(list, r, uv0, uv1, 0, 0, 1, 1, tex, tint, clip);
            return;
        case FillMethod::Horizontal:
            // Any origin other than 1 counts as 0, here and in the other methods.
            if (origin == 1)
                pushPart(list, r, uv0, uv1, 1 - f, 0, 1, 1, tex, tint, clip);
            else
                pushPart(list, r, uv0, uv1, 0, 0, f, 1, tex, tint, clip);
            return;
        case FillMethod::Vertical:
            // Screen y grows downwards: "from the bottom" keeps the lower part.
            if (origin == 1)
                pushPart(list, r, uv0, uv1, 0, 0, 1, f, tex, tint, clip);
            else
                pushPart(list, r, uv0, uv1, 0, 1 - f, 1, 1, tex, tint, clip);
            return;
        case FillMethod::Radial: {
            // A full dial is one quad instead of a row-by-row grid.
            if (f >= 1) {
                pushPart(list, r, uv0, uv1, 0, 0, 1, 1, tex, tint, clip);
                return;
            }
            constexpr int kCells = 24;
            const float sweep = f * 2 * kPi;
            // Each row joins neighbouring cells inside the sweep into one quad. At amount 0.25
            // from origin 0 the upper right quarter is kept: rows 0 to 11 with columns 12 to 23,
            // so 12 quads instead of 144.
            for (int row = 0; row < kCells; ++row) {
                int runStart = -1;
                // The extra step at col == kCells is outside by definition, which closes a run
                // that reaches the right edge.
                for (int col = 0; col <= kCells; ++col) {
                    bool in = false;
                    if (col < kCells) {
                        const float dx = (col + 0.5f) / kCells - 0.5f;
                        const float dy = (row + 0.5f) / kCells - 0.5f;
                        float a = std::atan2(dx, -dy);  // clockwise from straight up
                        // atan2 gives -pi to pi; this shifts it to 0 to 2 pi so it can be compared
                        // with the sweep. Origin 1 then mirrors the angle.
                        if (a < 0) a += 2 * kPi;
                        if (origin == 1) a = 2 * kPi - a;
                        in = a <= sweep;
                    }
                    if (in && runStart < 0) runStart = col;
                    if (!in && runStart >= 0) {
                        pushPart(list, r, uv0, uv1, float(runStart) / kCells, float(row) / kCells, float(col) / kCells,
                                 float(row + 1) / kCells, tex, tint, clip);
                        runStart = -1;
                    }
                }
            }
            return;
        }
    }
}

TextureId Image::resolveTexture(Renderer* r) {
    if (override_) return override_;
    if (sprite.empty() || !r) return 0;
    if (loadedOn_ != r || loadedPath_ != sprite) {
        loadedOn_ = r;
        // The path is recorded before loading, so a sprite that fails is not loaded again each
        // frame, only after the path or the renderer changes.
        loadedPath_ = sprite;
        loaded_ = r->loadTexture(assetsDir() + "/" + sprite);
        if (!loaded_)
            log::once("image-missing:" + sprite, log::Level::Error,
                      "Image on '" + object().path() + "': sprite '" + sprite +
                          "' cannot be loaded; drawn as a solid colour");
    }
    return loaded_;
}

void Image::draw(UiDrawContext& ctx) {
    const TextureId tex = resolveTexture(ctx.renderer);
    Rect r = screenRect();
    if (preserveAspect && tex && ctx.renderer) {
        const Vec2 ts = ctx.renderer->textureSize(tex);
        if (ts.x > 0 && ts.y > 0 && r.w > 0 && r.h > 0) {
            // The smaller ratio fits both sides. A 64 x 64 sprite in a 200 x 100 rect scales by
            // 1.5625 to 100 x 100 and sits 50 in from the left.
            const float s = std::min(r.w / ts.x, r.h / ts.y);
            const Vec2 wh = ts * s;
            r = {r.x + (r.w - wh.x) * 0.5f, r.y + (r.h - wh.y) * 0.5f, wh.x, wh.y};
        }
    }
    if (pressedScale != 1 && ctx.pressed) {
        // Shrinks about the centre: at pressedScale 0.9 a width of 100 becomes 90, starting 5
        // further in. Only the local rect changes, not screenRect().
        const float dw = r.w * (1 - pressedScale), dh = r.h * (1 - pressedScale);
        r = {r.x + dw * 0.5f, r.y + dh * 0.5f, r.w - dw, r.h - dh};
    }
    const Color c = tinted(color, ctx.tint);
    if (shape == ImageShape::Rect) {
        if (c.a > 0) appendFilled(ctx.list, r, tex, c, fillMethod, fillOrigin, fillAmount, ctx.clip);
    } else {
        drawShape(ctx, r, c);
    }
    // Drawn even when the image colour is fully transparent, and from the shrunken r, so the icon
    // scales with a press.
    if (!icon.empty()) drawIcon(ctx, r);
}

namespace {

constexpr int kShapeSize = 128;
constexpr int kRingPercent = 4;

// Nine parts of a rounded rect: the corners are the quarters of `tex` (a disc or a ring), the
// edges and the middle stretch its centre lines.
void pushNine(DrawList2D& list, const Rect& r, float rad, TextureId tex, Color c, Rect clip) {
    // Limits the radius to half the shorter side so that opposite corners cannot overlap.
    rad = std::min({rad, r.w * 0.5f, r.h * 0.5f});
    const float xs[4] = {r.x, r.x + rad, r.x + r.w - rad, r.x + r.w};
    const float ys[4] = {r.y, r.y + rad, r.y + r.h - rad, r.y + r.h};
    // The repeated 0.5 makes the middle strips sample a single centre line of the texture, so they
    // stretch without distorting the corners. The same table serves u and v.
    const float us[4] = {0, 0.5f, 0.5f, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Drops empty strips. A 100 x 40 rect with radius 24 is limited to 20, which leaves no
            // middle row, so 6 quads are pushed.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            Draw2D d;
            d.rect = {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            d.color = c;
            d.texture = tex;
            d.uv0 = {us[i], us[j]};
            d.uv1 = {us[i + 1], us[j + 1]};
            d.clip = clip;
            list.push(d);
        }
}

}  // namespace

void Image::drawShape(UiDrawContext& ctx, const Rect& r, Color c) {
    // Round shapes are textures made by the renderer, so without one nothing is drawn here.
    if (!ctx.renderer) return;
    if (shapesOn_ != ctx.renderer || !disc_ || !ring_) {
        shapesOn_ = ctx.renderer;
        disc_ = ctx.renderer->textureFor(TextureSource::disc(kShapeSize));
        ring_ = ctx.renderer->textureFor(TextureSource::ring(kShapeSize, kRingPercent));
    }
    const TextureId disc = disc_, ring = ring_;
    const Color edge = tinted(outline, ctx.tint);
    if (shape == ImageShape::Rounded) {
        // cornerRadius is in canvas units; uiScale() turns it into pixels to match r.
        const float rad = cornerRadius * uiScale();
        // The edge is pushed after the fill so it lies on top. The fill amount is not applied to
        // rounded rects.
        if (c.a > 0) pushNine(ctx.list, r, rad, disc, c, ctx.clip);
        if (edge.a > 0) pushNine(ctx.list, r, rad, ring, edge, ctx.clip);
        return;
    }
    const float side = std::min(r.w, r.h);
    // The largest centred square, so a disc or ring stays round in an oblong rect.
    const Rect sq{r.x + (r.w - side) * 0.5f, r.y + (r.h - side) * 0.5f, side, side};
    if (shape == ImageShape::Ring) {
        // A ring takes its colour from color; outline and the fill settings have no effect on it.
        if (c.a > 0) ctx.list.image(sq, ring, c);
        return;
    }
    if (c.a > 0) appendFilled(ctx.list, sq, disc, c, fillMethod, fillOrigin, fillAmount, ctx.clip);
    if (edge.a > 0) ctx.list.image(sq, ring, edge);
}

void Image::drawIcon(UiDrawContext& ctx, const Rect& r) {
    const uint32_t cp = iconCodepoint(icon);
    Font* f = ctx.fonts ? ctx.fonts->regular(FontFace::Icon) : nullptr;
    // regular() hands back the text face when the icon face did not load. Comparing the two
    // prevents a '?' from being drawn in place of the icon.
    if (!cp || !f || f == ctx.fonts->regular(FontFace::Text)) {
        if (!cp)
            log::once("icon-unknown:" + icon, log::Level::Warn,
                      "Image on '" + object().path() + "': no icon '" + icon + "'");
        return;
    }
    const Glyph& g = f->glyph(cp);
    const float px = std::min(r.w, r.h) * iconSize;
    const float s = px / Font::kBakeSize;
    // The icon font draws every icon in a square one em wide whose top is the ascent line.
    const Vec2 centre{r.x + r.w * (0.5f + iconOffset.x), r.y + r.h * (0.5f + iconOffset.y)};
    // Finds the pen position on the baseline: the bottom of the icon's square, raised by the
    // scaled descent. For a square of 50 centred at y = 50 and a scaled descent of 6.25, the
    // baseline is at 75 - 6.25 = 68.75.
    const Vec2 origin{centre.x - px * 0.5f, centre.y + px * 0.5f - (f->descent() * s)};
    Draw2D d;
    d.rect = {origin.x + g.offset0.x * s, origin.y + g.offset0.y * s, (g.offset1.x - g.offset0.x) * s,
              (g.offset1.y - g.offset0.y) * s};
    d.color = tinted(iconColor, ctx.tint);
    // The first icon drawn on a renderer uploads the whole icon atlas here.
    d.texture = f->texture(ctx.renderer);
    d.uv0 = g.uv0;
    d.uv1 = g.uv1;
    d.clip = ctx.clip;
    ctx.list.push(d);
}

}  // namespace sl
