/*
 * Draws a label from a cached set of glyph quads. draw() compares the current settings with the
 * key of the last layout; on a difference it parses the text into runs, lays them out and stores
 * the quads and their measured size. Shadow and tint are applied afterwards, while the quads are
 * pushed, so changing those costs no new layout. The measured size and the glyph list therefore
 * describe the latest draw, not a text set since.
 */
#include "engine/ui/text.h"

#include "engine/ui/font.h"

#include <algorithm>

namespace sl {

void Text::describe(Describe<Text>& d) {
    d.base<Graphic>();
    d.field("text", &Text::text_)
        .SL_FIELD(fontSize)
        .SL_FIELD(bold)
        .SL_FIELD(alignment)
        .SL_FIELD(wrap)
        .SL_FIELD(richText)
        .SL_FIELD(lineSpacing)
        .SL_FIELD(face)
        .SL_FIELD(shadowColor)
        .SL_FIELD(shadowOffset);
}

std::string Text::plainText() const { return stripRichText(text_); }

void Text::draw(UiDrawContext& ctx) {
    // Leaves before the key is touched, so the layout still happens on the first draw that has a
    // font.
    if (!ctx.fonts || !ctx.fonts->regular()) return;
    // Compared field by field so an unchanged label costs no copy (no allocation per frame).
    const Key& k = key_;
    const Rect& r = screenRect();
    // Everything that feeds the layout must be compared here and stored in Key, or a change to it
    // would keep showing the old quads. The rect's position counts as well as its size, because
    // the quads hold absolute pixels. Key starts with a font size of -1, so a new label's first
    // draw lays out.
    const bool same = k.text == text_ && k.fontSize == fontSize && k.scale == uiScale() &&
                      k.lineSpacing == lineSpacing && k.color == color && k.alignment == alignment && k.bold == bold &&
                      k.wrap == wrap && k.richText == richText && k.face == face && k.rect.x == r.x &&
                      k.rect.y == r.y && k.rect.w == r.w && k.rect.h == r.h;
    if (!same) {
        // Filled by position: the order must match the member order of Key.
        key_ = {text_, fontSize, uiScale(), lineSpacing, r, color, alignment, bold, wrap, richText, face};
        // The widget's opacity fades tagged and untagged runs alike.
        const Color opaque{color.r, color.g, color.b, 1};
        static thread_local std::vector<TextRun> runs;
        parseRichText(text_, opaque, runs);
        if (!richText) {
            // Tags are still taken out: markup in a plain label is never meant to be read.
            static thread_local std::string plain;
            plain.clear();
            for (const TextRun& r : runs) plain += r.text;
            // The runs are joined before this, since shrinking drops all but the first. It also
            // creates the one run if parsing gave none.
            runs.resize(1);
            runs[0].text = plain;
            runs[0].color = opaque;
            runs[0].bold = false;
            runs[0].italic = false;
            runs[0].size = 0;
        }
        for (TextRun& r : runs) {
            // A tag can add bold to a regular label but cannot take it away from a bold one.
            r.bold = r.bold || bold;
            // Parsing was given an alpha of 1, so the opacity enters once: with color.a 0.5 an
            // untagged run ends at 0.5, not 0.25.
            r.color.a *= color.a;
        }
        TextLayoutParams p;
        p.size = fontSize * uiScale();
        p.unitScale = uiScale();
        p.align = alignment;
        p.wrap = wrap;
        p.lineSpacing = lineSpacing;
        p.face = face;
        measured_ = layoutText(runs, *ctx.fonts, screenRect(), p, quads_).size;
    }
    const TextureId regular = ctx.fonts->regular(face)->texture(ctx.renderer);
    const TextureId boldTex = ctx.fonts->bold(face)->texture(ctx.renderer);
    if (shadowColor.a > 0 && !quads_.empty()) {
        // At least one pixel: size 36 at scale 1 gives 1.8, while size 12 would give 0.6 and is
        // raised to 1.
        const float off = std::max(1.0f, fontSize * uiScale() * shadowOffset);
        // Shadows go in as a pass of their own before the glyphs, so that no shadow lands on a
        // neighbouring letter.
        for (const GlyphQuad& q : quads_) {
            Draw2D d;
            d.rect = {q.rect.x + off, q.rect.y + off, q.rect.w, q.rect.h};
            // The shadow fades with its glyph: 0.55 under a half-transparent letter becomes 0.275.
            d.color = tinted({shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * q.color.a}, ctx.tint);
            d.texture = q.bold ? boldTex : regular;
            d.uv0 = q.uv0;
            d.uv1 = q.uv1;
            d.clip = ctx.clip;
            ctx.list.push(d);
        }
    }
    for (const GlyphQuad& q : quads_) {
        Draw2D d;
        d.rect = q.rect;
        d.color = tinted(q.color, ctx.tint);
        d.texture = q.bold ? boldTex : regular;
        d.uv0 = q.uv0;
        d.uv1 = q.uv1;
        d.clip = ctx.clip;
        ctx.list.push(d);
    }
}

}  // namespace sl
