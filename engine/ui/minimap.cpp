/*
 * Keeps one shared list of markers and draws a round panel from it. Markers join the list when
 * enabled and leave it when disabled, removed or destroyed; draw() walks it through live(), skips
 * those of other engines and places the rest with mapPoint(). The layers go down in a fixed order,
 * background, range rings, markers, player and rim, so later ones cover earlier ones. The list has
 * no lock, so marker changes and draws must not run on different threads at once.
 */
#include "engine/ui/minimap.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_source.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

namespace sl {

namespace {

constexpr int kShapeSize = 128;
constexpr int kRingPercent = 4;

// Built on first use, so it exists when the first marker is enabled, whatever order other statics
// start in.
std::vector<MinimapMarker*>& markerList() {
    static std::vector<MinimapMarker*> list = [] {
        std::vector<MinimapMarker*> v;
        v.reserve(256);
        return v;
    }();
    return list;
}

}  // namespace

// --- MinimapMarker ---

void MinimapMarker::describe(Describe<MinimapMarker>& d) { d.SL_FIELD(icon).SL_FIELD(color).SL_FIELD(size); }

// The list holds raw pointers, so a marker must leave it before its memory goes. listed_ makes
// this do nothing if the marker was already disabled.
MinimapMarker::~MinimapMarker() { onDisable(); }

void MinimapMarker::onEnable() {
    if (listed_ || removed_) return;
    markerList().push_back(this);
    listed_ = true;
}

void MinimapMarker::onDisable() {
    if (!listed_) return;
    auto& l = markerList();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    listed_ = false;
}

void MinimapMarker::update() {
    if (removeAt_ >= 0 && engine().time().time >= removeAt_) removeIcon(0);
}

void MinimapMarker::removeIcon(double delay) {
    if (removed_) return;
    // A delay relies on update() being called: at game time 10 a delay of 2 schedules removal for
    // 12. Another positive delay before then replaces the time. Once done, removal is final, since
    // onEnable() refuses a removed marker.
    if (delay > 0) {
        removeAt_ = engine().time().time + delay;
        return;
    }
    removed_ = true;
    removeAt_ = -1;
    onDisable();
}

const std::vector<MinimapMarker*>& MinimapMarker::live() { return markerList(); }

// --- Minimap ---

void Minimap::describe(Describe<Minimap>& d) {
    d.base<Graphic>();
    d.SL_FIELD(target).SL_FIELD(heading).SL_FIELD(range).SL_FIELD(rim).SL_FIELD(playerColor);
}

// Height is ignored. With the target at the origin facing +z and a range of 40, the point (10, 5,
// 20) lies 20 ahead and 10 to the right, which gives (0.25, -0.5).
Vec2 Minimap::mapPoint(Vec3 world) const {
    const Object* centre = target.get();
    if (!centre || range <= 0) return {0, 0};
    const Object* facing = heading ? heading.get() : centre;
    const Vec3 d = world - centre->position();
    // The facing projected on the ground: its direction is up on the panel.
    Vec3 f = facing->forward();
    f.y = 0;
    // Facing straight up or down leaves no direction on the ground, and normalising it would
    // divide by zero, so +z is used.
    if (glm::length(f) < 1e-5f) f = Vec3(0, 0, 1);
    f = glm::normalize(f);
    const Vec3 r{f.z, 0, -f.x};  // up x facing: the ground to its right
    const float ahead = glm::dot(Vec3(d.x, 0, d.z), f);
    const float side = glm::dot(Vec3(d.x, 0, d.z), r);
    return {side / range, -ahead / range};
}

void Minimap::draw(UiDrawContext& ctx) {
    drawn_ = 0;
    const Rect box = screenRect();
    if (box.w <= 0 || box.h <= 0 || !ctx.renderer) return;
    // The texture ids belong to one renderer, so they are fetched again when it changes or while
    // either id is 0.
    if (shapesOn_ != ctx.renderer || !disc_ || !ring_) {
        shapesOn_ = ctx.renderer;
        disc_ = ctx.renderer->textureFor(TextureSource::disc(kShapeSize));
        ring_ = ctx.renderer->textureFor(TextureSource::ring(kShapeSize, kRingPercent));
    }
    const float side = std::min(box.w, box.h);
    // The largest centred square: a 300 by 200 box gives a side of 200, inset 50 at the left and
    // right.
    const Rect sq{box.x + (box.w - side) * 0.5f, box.y + (box.h - side) * 0.5f, side, side};
    const Vec2 c{sq.x + side * 0.5f, sq.y + side * 0.5f};
    const float radius = side * 0.5f;

    const Color bg = tinted(color, ctx.tint);
    if (bg.a > 0) ctx.list.image(sq, disc_, bg);
    // Range rings at a third and two thirds, faint, so distances read at a glance.
    for (float f : {1.0f / 3.0f, 2.0f / 3.0f}) {
        const float s = side * f;
        ctx.list.image({c.x - s * 0.5f, c.y - s * 0.5f, s, s}, ring_, tinted(Color{1, 1, 1, rim.a * 0.25f}, ctx.tint));
    }

    const Engine& eng = engine();
    Font* iconFont = ctx.fonts ? ctx.fonts->regular(FontFace::Icon) : nullptr;
    // When the icon face yields the very font used for text, markers fall back to dots.
    if (iconFont && iconFont == ctx.fonts->regular(FontFace::Text)) iconFont = nullptr;
    if (target) {
        for (MinimapMarker* m : MinimapMarker::live()) {
            if (&m->engine() != &eng || m->removed() || !m->isActiveAndEnabled()) continue;
            if (&m->object() == target.get()) continue;
            const Vec2 p = mapPoint(m->object().position());
            // Markers stay inside the rim by their own half size.
            const float px = m->size * uiScale();
            // With a radius of 100 pixels and a 12 pixel marker, the marker's centre may lie at
            // most 94 pixels out.
            if (glm::length(p) * radius > radius - px * 0.5f) continue;
            const Vec2 at{c.x + p.x * radius, c.y + p.y * radius};
            const Color mc = tinted(m->color, ctx.tint);
            const uint32_t cp = m->icon.empty() ? 0 : iconCodepoint(m->icon);
            if (cp && iconFont) {
                const Glyph& g = iconFont->glyph(cp);
                // Scales baked glyph measures to an em 1.6 times the marker's size.
                const float s = px * 1.6f / Font::kBakeSize;
                const float em = px * 1.6f;
                const Vec2 origin{at.x - em * 0.5f, at.y + em * 0.5f - iconFont->descent() * s};
                // A dark disc under the icon keeps it readable over the range rings.
                ctx.list.image({at.x - em * 0.55f, at.y - em * 0.55f, em * 1.1f, em * 1.1f}, disc_,
                               tinted(Color{0, 0, 0, 0.5f}, ctx.tint));
                Draw2D d;
                d.rect = {origin.x + g.offset0.x * s, origin.y + g.offset0.y * s, (g.offset1.x - g.offset0.x) * s,
                          (g.offset1.y - g.offset0.y) * s};
                d.color = mc;
                d.texture = iconFont->texture(ctx.renderer);
                d.uv0 = g.uv0;
                d.uv1 = g.uv1;
                d.clip = ctx.clip;
                ctx.list.push(d);
            } else {
                ctx.list.image({at.x - px * 0.5f, at.y - px * 0.5f, px, px}, disc_, mc);
            }
            ++drawn_;
        }
    }

    // The player: a triangle at the centre, pointing up, drawn as one span per row.
    const float h = std::max(10.0f, side * 0.09f);
    const float w = h * 0.75f;
    // A side of 210 pixels gives h = 18.9 and 12 rows; the limits keep the shape recognisable when
    // small and the draw count bounded when large.
    const int rows = std::clamp(static_cast<int>(h / 1.5f), 6, 48);
    const Color pc = tinted(playerColor, ctx.tint);
    for (int row = 0; row < rows; ++row) {
        // Runs from the tip to the back, sampled mid-row. Past 0.8 the width factor falls from 1
        // towards 0.5.
        const float t = (float(row) + 0.5f) / float(rows);
        // The back is notched so the heading reads even at small sizes.
        const float half = w * 0.5f * t * (t > 0.8f ? (1.0f - (t - 0.8f) * 2.5f) : 1.0f);
        // The extra half pixel makes neighbouring rows overlap, so no gaps show between them.
        ctx.list.rect({c.x - half, c.y - h * 0.55f + t * h, half * 2.0f, h / float(rows) + 0.5f}, pc);
    }
    const Color edge = tinted(rim, ctx.tint);
    if (edge.a > 0) ctx.list.image(sq, ring_, edge);
}

}  // namespace sl
