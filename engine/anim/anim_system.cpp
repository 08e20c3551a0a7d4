#include "engine/anim/anim_system.h"

#include "engine/anim/clip_player.h"
#include "engine/anim/state_controller.h"

#include <algorithm>
#include <memory>

namespace sl {

AnimSystem::~AnimSystem() {
    if (engine_) engine_->removeSystem(this);
}

AnimSystem& AnimSystem::of(Engine& engine) {
    if (AnimSystem* s = engine.service<AnimSystem>()) return *s;
    auto s = std::make_shared<AnimSystem>();
    s->engine_ = &engine;
    engine.setService<AnimSystem>(s);
    engine.addSystem(s.get());
    return *s;
}

void installAnim(Engine& engine) { AnimSystem::of(engine); }

void AnimSystem::add(ClipPlayer* p) {
    if (std::find(players_.begin(), players_.end(), p) == players_.end()) players_.push_back(p);
}
void AnimSystem::add(StateController* c) {
    if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end()) controllers_.push_back(c);
}

// Removal may happen in the middle of frame() (a state switches an object off): leave a hole
// and compact afterwards so the walk stays valid.
void AnimSystem::remove(ClipPlayer* p) {
    for (auto& x : players_)
        if (x == p) { x = nullptr; dirty_ = true; }
}
void AnimSystem::remove(StateController* c) {
    for (auto& x : controllers_)
        if (x == c) { x = nullptr; dirty_ = true; }
}

size_t AnimSystem::playerCount() const {
    return size_t(std::count_if(players_.begin(), players_.end(), [](ClipPlayer* p) { return p != nullptr; }));
}

void AnimSystem::frame(Engine& engine) {
    const Time& t = engine.time();
    // Controllers first: a state entered this frame starts its clip in the same frame.
    for (size_t i = 0; i < controllers_.size(); ++i)
        if (StateController* c = controllers_[i]) c->advance(c->unscaledTime ? t.unscaledDelta : t.frameDelta);
    for (size_t i = 0; i < players_.size(); ++i)
        if (ClipPlayer* p = players_[i]) p->advance(p->unscaledTime ? t.unscaledDelta : t.frameDelta);
    if (dirty_) {
        std::erase(players_, nullptr);
        std::erase(controllers_, nullptr);
        dirty_ = false;
    }
}

}  // namespace sl
