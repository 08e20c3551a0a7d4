/*
 * Creates a fresh object with a Fader on it, copies the scene, colour and speed into it and raises
 * its start flag last, leaving the fade itself to that component.
 */
#include "game/frontend/Initiate.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/frontend/Fader.h"

namespace sl {

Fader* Initiate::Fade(const std::string& scene, Color col, float damp) {
    Engine* e = Engine::currentOrNull();
    if (!e) {
        log::once("Initiate.Fade.noEngine", log::Level::Error, "Initiate.Fade: no engine is running");
        return nullptr;
    }
    Object* o = e->createObject("Fader");
    auto* f = o->addComponent<Fader>();
    f->fadeScene = scene;
    f->fadeDamp = damp;
    f->fadeColor = col;
    f->start = true;
    return f;
}

}  // namespace sl
