// [ui] The minimap: where markers land as the player turns, which ones are drawn (within range,
// not removed), and a marker taken off the map after its delay.
#include "engine/ui/minimap.h"
#include "engine/core/object.h"
#include "ui_fixture.h"

namespace sl::test {
namespace {

class MinimapTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root = build(R"({"name": "Scene", "children": [
          {"name": "Player"},
          {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
            {"name": "Map", "components": [
               {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "size": [240, 240], "offset": [40, 40]},
               {"type": "Minimap", "target": {"ref": "Scene/Player"}, "range": 50}]}]}]})");
        player = root->findChild("Player");
        map = root->findChild("HUD/Map")->getComponent<Minimap>();
    }
    MinimapMarker* marker(Vec3 at) {
        Object* o = engine.createObject("Marked");
        o->setPosition(at);
        return o->addComponent<MinimapMarker>();
    }
    Object* root = nullptr;
    Object* player = nullptr;
    Minimap* map = nullptr;
};

TEST_F(MinimapTest, TheWayThePlayerFacesIsUpAndTheRestTurnsWithIt) {
    player->setPosition({100, 0, 100});
    struct Case {
        float yaw;  // the player's heading, degrees from +Z toward +X
        Vec3 offset;
        Vec2 onMap;  // fractions of the radius, x right and y down
    };
    const Case cases[] = {
        {0, {0, 0, 25}, {0, -0.5f}},   // ahead: up
        {0, {25, 0, 0}, {0.5f, 0}},    // to the right: right
        {90, {25, 0, 0}, {0, -0.5f}},  // turned right, what was right is ahead
        {90, {0, 0, 25}, {-0.5f, 0}},  // and what was ahead is on the left
        {180, {0, 0, 25}, {0, 0.5f}},  // turned round: behind
        {0, {0, 30, 25}, {0, -0.5f}},  // height does not matter
    };
    for (const Case& c : cases) {
        player->setRotation(angleAxis(c.yaw, axis::up));
        const Vec2 p = map->mapPoint(player->position() + c.offset);
        EXPECT_NEAR(p.x, c.onMap.x, 1e-4f) << "yaw " << c.yaw;
        EXPECT_NEAR(p.y, c.onMap.y, 1e-4f) << "yaw " << c.yaw;
    }
}

TEST_F(MinimapTest, OnlyLiveMarkersWithinRangeAreDrawnAndARemovedOneLeavesAfterItsDelay) {
    marker({0, 0, 20});
    marker({-30, 0, 0});
    marker({0, 0, 80});  // out of range
    MinimapMarker* dying = marker({10, 0, 10});
    frame(2);
    EXPECT_EQ(map->drawnMarkers(), 3);
    dying->removeIcon(0.5);
    frame(12);
    EXPECT_EQ(map->drawnMarkers(), 3) << "still there during the delay";
    frame(30);
    EXPECT_TRUE(dying->removed());
    EXPECT_EQ(map->drawnMarkers(), 2);
    engine.destroy(&dying->object());
    frame(1);
    EXPECT_EQ(map->drawnMarkers(), 2);
}

}  // namespace
}  // namespace sl::test
