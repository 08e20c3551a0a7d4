// A small round map in a corner of the HUD: the world seen from above around one object (the
// player), turned so that the way it faces points up, with a marker for each object that
// carries a MinimapMarker within range (enemies as dots, pickups as their icons).
//
//   {"type": "Minimap", "target": {"ref": "PlayerRig/Player"}, "heading": {"ref": ".../MainCamera"},
//    "range": 40}
//   {"type": "MinimapMarker", "icon": "medical_services", "color": [0.3, 0.9, 0.4, 1]}
#pragma once

#include "engine/ui/widget.h"

#include <string>
#include <vector>

namespace sl {

// Puts its object on every minimap. The icon is a name of the icon font; empty draws a dot.
class MinimapMarker final : public Component {
    SL_COMPONENT(MinimapMarker)
public:
    std::string icon;
    Color color{0.9f, 0.15f, 0.12f, 1.0f};
    float size = 12.0f;  // canvas units across

    MinimapMarker() = default;
    // Off the list however it goes, an engine torn down whole included.
    ~MinimapMarker() override;
    static void describe(Describe<MinimapMarker>& d);
    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Takes the marker off the maps after `delay` seconds of game time (its owner died or was
    // picked up); at once for 0.
    void removeIcon(double delay);
    bool removed() const { return removed_; }

    // The markers of every engine that are enabled and not removed.
    static const std::vector<MinimapMarker*>& live();

private:
    bool removed_ = false;
    double removeAt_ = -1;  // game time; below 0: not scheduled
    bool listed_ = false;
};

class Minimap final : public Graphic {
    SL_COMPONENT(Minimap)
public:
    ObjectRef target;     // the centre of the map
    ObjectRef heading;    // whose facing points up (the camera); the target when empty
    float range = 40.0f;  // scene units from the centre to the rim
    Color rim{1, 1, 1, 0.55f};
    Color playerColor{1, 1, 1, 0.95f};

    Minimap() { color = Color{0.05f, 0.07f, 0.06f, 0.62f}; }
    static void describe(Describe<Minimap>& d);
    void draw(UiDrawContext& ctx) override;

    // Where a world point lands on the panel, as a fraction of the radius from the centre
    // (x right, y down); its length is above 1 when the point lies out of range.
    Vec2 mapPoint(Vec3 world) const;
    // The markers drawn by the latest draw, for tests and the screenshot check.
    int drawnMarkers() const { return drawn_; }

private:
    int drawn_ = 0;
    TextureId disc_ = 0, ring_ = 0;
    const Renderer* shapesOn_ = nullptr;
};

}  // namespace sl
