// [ambience] The scene's decorative motion: the sun's light through the day, the beam under a
// lamp, water that drifts without wandering off, and light walls whose band runs along.
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "game/ambience/DayNightLight.h"
#include "game/ambience/LightBeam.h"
#include "game/ambience/LightWall.h"
#include "game/ambience/ScrollingWater.h"

#include <gtest/gtest.h>

namespace sl {
namespace {

// Tests four decorative components at two levels. Their plain functions are called with tables of
// inputs and worked-out results, then a component is put on an object in an Engine and stepped at
// 60 frames a second to see that it writes such results into the light, mesh or transform beside
// it. Each Engine is local to its test, so nothing carries over. Results are read only after a
// frame has run, since that is when a component takes up a changed field.
constexpr double kDt = 1.0 / 60.0;

TEST(DayNightLight, DaylightAndWarmthFollowTheSunsHeightOnEitherSideOfNoon) {
    DayNightLight sun;
    struct Case {
        float angle;
        float daylight;  // -1: between 0 and 1 (not either end)
        // Uses the same -1 marker as daylight. At 5 degrees the light is partly up but fully warm,
        // while at 25 it is fully up and the warmth is already fading, so the two change over
        // different heights.
        float warmth;
    } cases[] = {
        {-10, 0, 1}, {-4, 0, 1}, {5, -1, 1}, {25, 1, -1}, {35, 1, 0}, {90, 1, 0}, {155, 1, -1}, {176, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle));
        const auto s = sun.sunAt(c.angle);
        if (c.daylight >= 0)
            EXPECT_NEAR(s.daylight, c.daylight, 1e-4f);
        else
            EXPECT_TRUE(s.daylight > 0.01f && s.daylight < 0.99f) << s.daylight;
        if (c.warmth >= 0)
            EXPECT_NEAR(s.warmth, c.warmth, 1e-4f);
        else
            EXPECT_TRUE(s.warmth > 0.01f && s.warmth < 0.99f) << s.warmth;
        EXPECT_NEAR(s.intensity, sun.dayIntensity * s.daylight, 1e-5f);
    }
    // Morning and evening mirror each other, and the low sun is redder than the high one.
    EXPECT_NEAR(sun.sunAt(12).daylight, sun.sunAt(168).daylight, 1e-5f);
    EXPECT_LT(sun.sunAt(8).color.b, sun.sunAt(60).color.b);
}

TEST(DayNightLight, TurnsTheSunAlongItsAngleAndFadesTheSceneTowardNightAsItSets) {
    Engine engine;
    Object* o = engine.createObject("Sun");
    // The pitch of 30 has to be overwritten: it is 20 degrees off the sunAngle of 10 and would
    // fail the direction check below. The yaw of -100 has to survive as the heading.
    o->setLocalRotation(fromEuler(Vec3(30, -100, 0)));
    auto* light = o->addComponent<Light>();
    light->lightType = LightType::Directional;
    auto* rs = o->addComponent<RenderSettings>();
    rs->ambient = {0.5f, 0.5f, 0.5f, 1};
    auto* cycle = o->addComponent<DayNightLight>();
    cycle->sunAngle = 10;
    cycle->degreesPerSecond = -4;
    cycle->minAngle = -6;
    engine.runFrames(1, kDt);

    EXPECT_GT(dot(o->forward(), DayNightLight::shineDirection(cycle->sunAngle, -100)), 0.9999f);
    EXPECT_LT(o->forward().y, 0) << "the sun shines down";
    const float ambientAtTen = rs->ambient.r;
    EXPECT_GT(light->intensity, 0);

    // At 4 degrees a second the sun needs 4 s to go from 10 to -6. The other 2 s would carry it on
    // to -14, so ending on -6 shows that minAngle holds it.
    engine.runFrames(static_cast<int>(6 / kDt), kDt);  // 24 degrees lower: past the horizon, then stopped
    EXPECT_FLOAT_EQ(cycle->sunAngle, -6);
    EXPECT_NEAR(light->intensity, 0, 1e-5f);
    EXPECT_NEAR(rs->ambient.r, cycle->nightAmbient.r, 1e-4f);
    EXPECT_LT(rs->ambient.r, ambientAtTen);
    EXPECT_GT(dot(o->forward(), DayNightLight::shineDirection(-6, -100)), 0.9999f) << "the heading is kept";
}

TEST(LightBeam, TheConeHasTheLampsRadiusAtTheLampAndTheFootsAtTheFoot) {
    struct Case {
        float length, top, bottom;
    } cases[] = {{5.7f, 0.25f, 2.5f}, {3, 0, 1}, {10, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length));
        // Straight sides between the two radii fix the whole cone: for {10, 1, 4} the radius grows
        // by 3 over 10 units, so the tip lies 3.33 above the lamp and the height is 13.33. The
        // height exceeds the length unless the top radius is 0.
        const auto s = LightBeam::shapeFor(c.length, c.top, c.bottom);
        EXPECT_NEAR(LightBeam::radiusAt(s, 0), c.top, 1e-4f);
        EXPECT_NEAR(LightBeam::radiusAt(s, c.length), c.bottom, 1e-4f);
        EXPECT_NEAR(LightBeam::radiusAt(s, c.length * 0.5f), (c.top + c.bottom) * 0.5f, 1e-4f) << "straight sides";
        EXPECT_EQ(LightBeam::radiusAt(s, c.length + 0.5f), 0) << "nothing past the foot";
        EXPECT_NEAR(s.centerY - s.height * 0.5f, -c.length, 1e-4f) << "the base lies at the foot";
    }
    // A top as wide as the foot would need an endless cone: it is kept slightly narrower.
    const auto flat = LightBeam::shapeFor(4, 2, 2);
    EXPECT_GT(flat.height, 4);
    EXPECT_LT(flat.height, 1000);
}

TEST(LightBeam, HangsBelowItsLampAndDimsAndGoesOutWithIt) {
    Engine engine;
    Object* lamp = engine.createObject("Lamp");
    lamp->setPosition({0, 6, 0});
    auto* light = lamp->addComponent<Light>();
    light->intensity = 2;
    Object* beamObj = engine.createObject("Beam");
    beamObj->setParent(lamp, false);
    auto* beam = beamObj->addComponent<LightBeam>();
    beam->length = 5.8f;
    beam->color.a = 0.2f;
    engine.runFrames(1, kDt);
    auto* mesh = beamObj->getComponent<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->mesh.kind, MeshKind::Cone);
    EXPECT_TRUE(mesh->transparent);
    EXPECT_FALSE(mesh->lit);
    const Aabb b = mesh->worldBounds();
    EXPECT_NEAR(b.min.y, 6 - 5.8f, 0.05f) << "the foot is on the ground";
    EXPECT_NEAR(mesh->color.a, 0.2f, 1e-5f);

    // The frame before this ran at intensity 2 and gave the full alpha of 0.2. Half the intensity
    // has to give half the alpha, so dimming is relative to the lamp's earlier intensity and not
    // to 1.
    light->intensity = 1;
    engine.runFrames(1, kDt);
    EXPECT_NEAR(mesh->color.a, 0.1f, 1e-5f);
    light->setEnabled(false);
    engine.runFrames(1, kDt);
    EXPECT_FALSE(mesh->shown);
}

TEST(ScrollingWater, OffsetsStayWithinOneRepeatAndKeepMovingTheSameWay) {
    const Vec2 period{5, 4};
    struct Case {
        double t;
        Vec2 speed, want;
    } cases[] = {
        {0, {1, 1}, {0, 0}},  {2, {1, 0.5f}, {2, 1}},   {7, {1, 0}, {2, 0}},
        {3, {-1, 0}, {2, 0}}, {10, {0.5f, -1}, {0, 2}}, {1000.25, {2, 0}, {0.5f, 0}},
    };
    // The offset is speed times time, brought into the range from 0 up to the period. Backward
    // motion wraps upward too: -1 for 3 s is -3, which becomes 2 in a period of 5, and -10 becomes
    // 2 in a period of 4.
    for (const Case& c : cases) {
        const Vec2 o = ScrollingWater::offsetAt(c.t, c.speed, period);
        EXPECT_NEAR(o.x, c.want.x, 1e-3f) << c.t;
        EXPECT_NEAR(o.y, c.want.y, 1e-3f) << c.t;
    }
    EXPECT_EQ(ScrollingWater::offsetAt(5, {1, 1}, {0, 0}), Vec2(0, 0)) << "no repeat, no motion";
}

TEST(ScrollingWater, TheSurfaceDriftsByItsTextureRepeatAndNeverLeavesItsPlace) {
    Engine engine;
    Object* o = engine.createObject("Water");
    o->setPosition({10, -1, 20});
    auto* m = o->addComponent<MeshRenderer>();
    m->mesh = Mesh::plane(60, 40);
    m->tiling = {12, 10};
    auto* w = o->addComponent<ScrollingWater>();
    w->speed = {0.5f, 0.2f};
    engine.runFrames(1, kDt);
    // The period comes from the mesh and its tiling: 60 units over 12 repeats is 5, and 40 over 10
    // is 4. A jump by a whole repeat shows the same picture, so the wrap doesn't show.
    EXPECT_FLOAT_EQ(w->period.x, 5);
    EXPECT_FLOAT_EQ(w->period.y, 4);
    float farthest = 0;
    Vec3 last = o->position();
    bool moved = false;
    for (int i = 0; i < static_cast<int>(30 / kDt); ++i) {
        engine.frame(kDt);
        const Vec3 p = o->position();
        farthest = std::max({farthest, p.x - 10, p.z - 20});
        EXPECT_GE(p.x, 10 - 1e-4f);
        EXPECT_GE(p.z, 20 - 1e-4f);
        EXPECT_FLOAT_EQ(p.y, -1);
        moved = moved || p != last;
        last = p;
    }
    EXPECT_TRUE(moved);
    EXPECT_LT(farthest, 5.0f);
    EXPECT_GT(farthest, 4.0f) << "30 s at 0.5 m/s wraps the 5 m repeat three times";
}

TEST(LightWall, EachPanelPeaksAtItsPhaseSoTheBandRunsAlongTheRow) {
    EXPECT_NEAR(LightWall::brightnessAt(0, 0.5f, 0, 1), 1, 1e-5f);
    EXPECT_NEAR(LightWall::brightnessAt(1, 0.5f, 0, 1), 0, 1e-5f) << "half a cycle later it is dark";
    EXPECT_NEAR(LightWall::brightnessAt(2, 0.5f, 0, 1), 1, 1e-5f) << "a whole cycle later it is bright again";
    EXPECT_NEAR(LightWall::brightnessAt(0.5, 0.5f, 0.25f, 1), 1, 1e-5f) << "a quarter phase peaks a quarter later";
    EXPECT_LT(LightWall::brightnessAt(0.3, 0.5f, 0, 4), LightWall::brightnessAt(0.3, 0.5f, 0, 1)) << "sharper";

    // Eight panels: the brightest one moves one panel along every eighth of a cycle.
    auto brightest = [](double t) {
        int best = 0;
        float top = -1;
        for (int i = 0; i < 8; ++i)
            if (float b = LightWall::brightnessAt(t, 1, i / 8.0f, 3); b > top) top = b, best = i;
        return best;
    };
    // At one cycle a second, step 3 is 3/8 s, which is when the panel with phase 3/8 peaks.
    for (int step = 0; step < 8; ++step) EXPECT_EQ(brightest(step / 8.0), step);

    Engine engine;
    Object* o = engine.createObject("Panel");
    auto* m = o->addComponent<MeshRenderer>();
    auto* wall = o->addComponent<LightWall>();
    wall->dim = {0, 0, 0, 1};
    wall->bright = {1, 0.5f, 0, 1};
    wall->cyclesPerSecond = 1;
    engine.runFrames(1, kDt);
    // One frame puts the clock at kDt. Neither phase nor sharpness is set, so the 0 and 1 passed
    // here must match what a new LightWall starts with. As dim is black and bright has a red of 1,
    // the red channel is the brightness itself.
    EXPECT_NEAR(m->color.r, LightWall::brightnessAt(kDt, 1, 0, 1), 1e-3f);
    EXPECT_NEAR(m->color.g, 0.5f * m->color.r, 1e-4f);
}

}  // namespace
}  // namespace sl
