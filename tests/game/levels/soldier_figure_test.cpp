// [levels][render] The packaged soldier model over an enemy: the clip it shows follows the
// soldier's own clip players, and the primitive body hides only when the model is really there.
#include "engine/anim/clip_player.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_renderer.h"
#include "game/levels/SoldierFigure.h"

#include <gtest/gtest.h>

namespace sl {
namespace {

// The mapping is not one to one: "walk" and "run" share the figure clip walk1.
TEST(SoldierFigure, EachSoldierClipHasItsFigureClip) {
    const std::pair<const char*, const char*> cases[] = {{"idle", "stand1"},  {"walk", "walk1"},
                                                         {"run", "walk1"},    {"shoot", "shoot_rifle"},
                                                         {"death", "death1"}, {"wave", ""}};
    for (auto [soldier, figure] : cases) EXPECT_EQ(SoldierFigure::figureClipFor(soldier), figure) << soldier;
}

// Plain pointers into the engine given to makeSoldier, which owns the objects. They are good only
// while that engine lives.
struct Soldier {
    Object* model;
    MeshRenderer* body;
    MeshRenderer* flash;
    ModelRenderer* figure;
};

// Builds Model with three children: Chest, which carries the primitive body, Rifle with
// MuzzleFlash under it, and Figure, which draws the packaged model. The SoldierFigure goes on
// Model last, when everything it refers to exists.
Soldier makeSoldier(Engine& engine, const std::string& modelFile) {
    Soldier s;
    s.model = engine.createObject("Model");
    Object* chest = engine.createObject("Chest");
    chest->setParent(s.model, false);
    s.body = chest->addComponent<MeshRenderer>();
    s.body->mesh = Mesh::box({0.5f, 0.5f, 0.3f});
    Object* rifle = engine.createObject("Rifle");
    rifle->setParent(s.model, false);
    Object* flash = engine.createObject("MuzzleFlash");
    flash->setParent(rifle, false);
    s.flash = flash->addComponent<MeshRenderer>();
    s.flash->mesh = Mesh::sphere(0.1f);
    Object* fig = engine.createObject("Figure");
    fig->setParent(s.model, false);
    s.figure = fig->addComponent<ModelRenderer>();
    s.figure->model = modelFile;
    auto* sf = s.model->addComponent<SoldierFigure>();
    sf->figure = s.figure;
    sf->weapon = rifle;
    // The primitives root is Model itself, so the muzzle flash lies under it as well as under the
    // weapon. The tests rely on the weapon branch being left out when the primitives are hidden.
    sf->primitives = s.model;
    return s;
}

TEST(SoldierFigure, WithoutThePackagedModelThePrimitiveSoldierStays) {
    Engine engine;
    // No such model file exists, so the figure has nothing to draw. Hiding the body here would
    // leave the enemy invisible.
    Soldier s = makeSoldier(engine, "models/no_such_soldier.md2");
    engine.runFrames(2, 1.0 / 60);
    EXPECT_TRUE(s.body->shown);
    EXPECT_TRUE(s.flash->shown);
}

TEST(SoldierFigure, WithTheModelTheBodyHidesAndTheFigureShowsWhatTheSoldierDoes) {
    // The packaged art is optional. Without it this test is skipped and does not fail, as the body
    // would rightly stay visible.
    if (artFile("models/soldier.md2").empty())
        GTEST_SKIP() << "the packaged models were not extracted into " << artDir();
    Engine engine;
    Soldier s = makeSoldier(engine, "models/soldier.md2");
    // The soldier's own clip player, with a walk and a shot.
    auto* player = s.model->addComponent<ClipPlayer>();
    // Nothing may play by itself, because the first check expects the figure to stand while no
    // clip is running.
    player->playAutomatically = false;
    for (const char* name : {"walk", "shoot"}) {
        // The clips carry a name and a length but no motion, since the figure is chosen by the
        // name of the playing clip.
        auto clip = std::make_shared<AnimClip>();
        clip->name = name;
        clip->length = 1;
        player->addClip(clip);
    }
    engine.runFrames(1, 1.0 / 60);
    EXPECT_FALSE(s.body->shown);
    EXPECT_TRUE(s.flash->shown) << "the gun's own flash is left to the gun";
    EXPECT_EQ(s.figure->clip, "stand1");

    player->play("walk");
    // The figure follows the clip player during a frame, so one must run between play and the
    // check.
    engine.runFrames(1, 1.0 / 60);
    EXPECT_EQ(s.figure->clip, "walk1");
    // StopAll ends the walk, leaving "shoot" as the only clip playing for the figure to follow.
    player->play("shoot", PlayMode::StopAll);
    engine.runFrames(1, 1.0 / 60);
    EXPECT_EQ(s.figure->clip, "shoot_rifle");
}

}  // namespace
}  // namespace sl
