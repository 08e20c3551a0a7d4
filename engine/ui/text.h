// A text widget: the bundled DejaVu Sans (regular or bold), size in canvas units, colour,
// alignment, word wrap, and rich-text tags (<color=#rrggbb>, <b>, <i>, <size=N>) that are
// shown as formatting, or stripped when richText is off - never drawn as characters.
#pragma once

#include "engine/ui/text_layout.h"
#include "engine/ui/widget.h"

#include <string>
#include <vector>

namespace sl {

// A label: formatted text laid out in its rect.
class Text final : public Graphic {
    SL_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }  // labels on buttons let the finger through to the button

    float fontSize = 36;  // canvas units (1080-high reference)
    bool bold = false;
    TextAlign alignment = TextAlign::TopLeft;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1;
    FontFace face = FontFace::Text;
    // A soft drop shadow under every glyph so text reads over a bright scene; alpha 0: none.
    Color shadowColor{0, 0, 0, 0.55f};
    // The shadow's offset as a fraction of the font size (down and to the right).
    float shadowOffset = 0.05f;

    static void describe(Describe<Text>& d);

    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    // The text without its tags, as it reads on screen.
    std::string plainText() const;
    // Size the text takes at the latest layout (pixels), for fitting and tests.
    Vec2 preferredSize() const { return measured_; }
    const std::vector<GlyphQuad>& glyphs() const { return quads_; }

    void draw(UiDrawContext& ctx) override;

private:
    std::string text_;
    // The quads are rebuilt only when something that shapes them changed.
    struct Key {
        std::string text;
        float fontSize = -1, scale = 0, lineSpacing = 0;
        Rect rect;
        Color color;
        TextAlign alignment = TextAlign::TopLeft;
        bool bold = false, wrap = false, richText = false;
        FontFace face = FontFace::Text;
    };
    Key key_;
    std::vector<GlyphQuad> quads_;
    Vec2 measured_{0};
};

}  // namespace sl
