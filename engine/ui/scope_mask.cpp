#include "engine/ui/scope_mask.h"

#include "engine/render/renderer.h"
#include "engine/render/texture_source.h"

#include <algorithm>

namespace sl {

namespace {

// Large enough that the lens edge stays crisp when the sight fills a tablet's screen.
constexpr int kMaskSize = 512;

void fill(UiDrawContext& ctx, const Rect& r, Color c, TextureId tex = 0) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    Draw2D d;
    d.rect = r;
    d.color = c;
    d.texture = tex;
    d.clip = ctx.clip;
    ctx.list.push(d);
}

}  // namespace

void ScopeMask::describe(Describe<ScopeMask>& d) {
    d.base<Graphic>();
    d.SL_FIELD(lensRatio)
        .SL_FIELD(rimColor)
        .SL_FIELD(shadeColor)
        .SL_FIELD(reticleColor)
        .SL_FIELD(lineWidth)
        .SL_FIELD(postWidth)
        .SL_FIELD(postGap);
}

Rect ScopeMask::lensSquare(const Rect& r, float ratio) {
    const float side = std::min(r.w, r.h) * std::clamp(ratio, 0.0f, 1.0f);
    return {r.x + (r.w - side) * 0.5f, r.y + (r.h - side) * 0.5f, side, side};
}

void ScopeMask::draw(UiDrawContext& ctx) {
    const Rect r = screenRect();
    if (r.w <= 0 || r.h <= 0 || !ctx.renderer) return;
    if (texturesOn_ != ctx.renderer || !hole_) {
        // Looked up once: a lookup builds its key string.
        texturesOn_ = ctx.renderer;
        hole_ = ctx.renderer->textureFor(TextureSource::hole(kMaskSize));
        rim_ = ctx.renderer->textureFor(TextureSource::ring(kMaskSize, 2));
        for (int i = 0; i < 4; ++i) shade_[i] = ctx.renderer->textureFor(TextureSource::ring(kMaskSize, 3 + 3 * i));
    }
    const Rect lens = lensSquare(r, lensRatio);
    const float rad = lens.w * 0.5f, cx = lens.x + rad, cy = lens.y + rad;

    // Nested rings of a quarter of the shade each: darkest at the rim, fading inward.
    Color shade = tinted(shadeColor, ctx.tint);
    shade.a *= 0.25f;
    for (TextureId ring : shade_) fill(ctx, lens, shade, ring);

    // Thin hairs across the middle, thick posts from the rim in to `postGap` of the radius.
    const Color ret = tinted(reticleColor, ctx.tint);
    const float lw = std::max(1.0f, lineWidth * uiScale()), pw = std::max(lw, postWidth * uiScale());
    const float gap = rad * std::clamp(postGap, 0.0f, 1.0f);
    fill(ctx, {cx - gap, cy - lw * 0.5f, gap * 2, lw}, ret);
    fill(ctx, {cx - lw * 0.5f, cy - gap, lw, gap - lw * 0.5f}, ret);
    fill(ctx, {cx - lw * 0.5f, cy + lw * 0.5f, lw, gap - lw * 0.5f}, ret);
    fill(ctx, {lens.x, cy - pw * 0.5f, rad - gap, pw}, ret);
    fill(ctx, {cx + gap, cy - pw * 0.5f, rad - gap, pw}, ret);
    fill(ctx, {cx - pw * 0.5f, lens.y, pw, rad - gap}, ret);
    fill(ctx, {cx - pw * 0.5f, cy + gap, pw, rad - gap}, ret);

    fill(ctx, lens, tinted(rimColor, ctx.tint), rim_);

    // The frame last, so nothing inside the lens shows past its edge.
    const Color c = tinted(color, ctx.tint);
    fill(ctx, {r.x, r.y, r.w, lens.y - r.y}, c);
    fill(ctx, {r.x, lens.y + lens.h, r.w, r.y + r.h - lens.y - lens.h}, c);
    fill(ctx, {r.x, lens.y, lens.x - r.x, lens.h}, c);
    fill(ctx, {lens.x + lens.w, lens.y, r.x + r.w - lens.x - lens.w, lens.h}, c);
    fill(ctx, lens, c, hole_);
}

}  // namespace sl
