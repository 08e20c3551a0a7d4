#include "engine/ui/image.h"

#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace sl {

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

void Image::describe(Describe<Image>& d) {
    d.base<Graphic>();
    d.SL_FIELD(sprite).SL_FIELD(fillMethod).SL_FIELD(fillOrigin).SL_FIELD(fillAmount).SL_FIELD(preserveAspect);
}

namespace {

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
    if (f <= 0 || r.w <= 0 || r.h <= 0) return;
    switch (m) {
        case FillMethod::None:
            pushPart(list, r, uv0, uv1, 0, 0, 1, 1, tex, tint, clip);
            return;
        case FillMethod::Horizontal:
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
            if (f >= 1) {
                pushPart(list, r, uv0, uv1, 0, 0, 1, 1, tex, tint, clip);
                return;
            }
            constexpr int kCells = 24;
            const float sweep = f * 2 * kPi;
            for (int row = 0; row < kCells; ++row) {
                int runStart = -1;
                for (int col = 0; col <= kCells; ++col) {
                    bool in = false;
                    if (col < kCells) {
                        const float dx = (col + 0.5f) / kCells - 0.5f;
                        const float dy = (row + 0.5f) / kCells - 0.5f;
                        float a = std::atan2(dx, -dy);  // clockwise from straight up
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
            const float s = std::min(r.w / ts.x, r.h / ts.y);
            const Vec2 wh = ts * s;
            r = {r.x + (r.w - wh.x) * 0.5f, r.y + (r.h - wh.y) * 0.5f, wh.x, wh.y};
        }
    }
    const Color c = tinted(color, ctx.tint);
    if (c.a <= 0) return;
    appendFilled(ctx.list, r, tex, c, fillMethod, fillOrigin, fillAmount, ctx.clip);
}

}  // namespace sl
