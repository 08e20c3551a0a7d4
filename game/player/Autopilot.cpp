#include "game/player/Autopilot.h"

#include "engine/core/log.h"
#include "game/mission/GameLogic.h"
#include "game/player/FPSPlayerController.h"

#include <limits>

namespace sl {

void Autopilot::install(Engine& engine) {
    auto bot = std::make_shared<Autopilot>();
    engine.setService<Autopilot>(bot);
    engine.addSystem(bot.get());
    log::info("autopilot: on");
}

static Object* nearestEnemy(Object* level, Vec3 from) {
    Object* enemies = level ? level->findChild("Enemies") : nullptr;
    if (!enemies) return nullptr;
    Object* best = nullptr;
    float bestDist = std::numeric_limits<float>::max();
    for (Object* e : enemies->children()) {
        if (e->destroyed() || !e->activeInHierarchy()) continue;
        float d = distance(e->position(), from);
        if (d < bestDist) {
            bestDist = d;
            best = e;
        }
    }
    return best;
}

void Autopilot::beginFrame(Engine& engine) {
    GameLogic* logic = GameLogic::instance.get();
    if (!logic) {
        accepted_ = false;
        return;
    }
    auto* pad = logic->object().getComponent<FPSPlayerController>();
    Object* player = logic->player.get();
    if (!pad || !player) return;
    if (!accepted_ && logic->TypeWriterPanel && logic->TypeWriterPanel->activeInHierarchy()) {
        logic->AcceptBtn();
        accepted_ = true;
        return;
    }
    // The extra-time offer waits for an answer for ever; a bot must reach an outcome, so it
    // declines and the mission ends as lost.
    if (logic->ExtrapopUp && logic->ExtrapopUp->activeInHierarchy()) {
        logic->No();
        return;
    }
    Object* view = engine.findWithTag("MainCamera");
    const int level = logic->selectedLevel();
    Object* current = level >= 1 && level <= int(logic->levels.size()) ? logic->levels[size_t(level - 1)].get() : nullptr;
    Object* target = nearestEnemy(current, player->position());
    if (!view || !target) {
        pad->xValue = pad->yValue = pad->xLook = pad->yLook = 0;
        pad->fireHold = false;
        return;
    }
    Vec3 to = target->position() - player->position();
    to.y = 0;
    Vec3 fwd = view->forward();
    fwd.y = 0;
    // Signed heading error: positive when the target is to the right.
    float err = angleBetween(fwd, to);
    if (cross(fwd, to).y < 0) err = -err;
    pad->xLook = clamp(err * turnGain, -maxTurn, maxTurn);
    pad->yLook = 0;
    const bool close = length(to) < stopDistance;
    const bool facing = std::abs(err) < 25.0f;
    pad->xValue = 0;
    pad->yValue = close ? 0.0f : (facing ? 1.0f : 0.2f);
    pad->fireHold = close && facing;
}

}  // namespace sl
