/*
 * Mirrors the soldier's own animation onto a keyframe figure. On start it collects the clip
 * players, hides the primitive meshes and plays the first clip; each lateUpdate then picks the
 * dominant soldier clip, switches the figure when the matching clip changes, and moves head and
 * weapon to the figure's tags. Without figure data dressed_ stays false and lateUpdate does
 * nothing.
 */
#include "game/levels/SoldierFigure.h"

#include "engine/anim/clip_player.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model_renderer.h"

#include <glm/gtc/quaternion.hpp>

namespace sl {

void SoldierFigure::describe(Describe<SoldierFigure>& d) {
    d.SL_FIELD(figure)
        .SL_FIELD(head)
        .SL_FIELD(weapon)
        .SL_FIELD(primitives)
        .SL_FIELD(weaponTurn)
        .SL_FIELD(runSpeed)
        .SL_FIELD(startClip);
}

// Returns views of string literals, which is why showing_ can keep one without copying it.
std::string_view SoldierFigure::figureClipFor(std::string_view soldierClip) {
    if (soldierClip == "idle") return "stand1";
    if (soldierClip == "walk" || soldierClip == "run") return "walk1";
    if (soldierClip == "shoot") return "shoot_rifle";
    if (soldierClip == "death") return "death1";
    return {};
}

void SoldierFigure::start() {
    for (ClipPlayer* p : object().getComponentsInChildren<ClipPlayer>(true)) players_.emplace_back(p);
    if (!figure || !figure->data()) return;  // no packaged art: the primitive soldier stays
    dressed_ = true;
    if (primitives) {
        for (MeshRenderer* m : primitives->getComponentsInChildren<MeshRenderer>(true)) {
            // The rifle's flash is shown and hidden by the gun; everything else is the old body.
            if (weapon && m->object().isChildOf(weapon.get())) continue;
            m->shown = false;
        }
    }
    figure->Play(startClip);
    showing_ = figureClipFor("idle");
    if (startClip != showing_) {
        // For a start clip such as "death1", the empty showing_ lets the first clip the players
        // report replace it.
        showing_ = {};
        figure->loop = false;
    }
}

void SoldierFigure::lateUpdate() {
    if (!dressed_ || !figure) return;
    // The strongest clip on any of the soldier's players decides; shooting shows over walking.
    std::string_view best;
    float top = 0;
    bool shooting = false;
    for (const Ref<ClipPlayer>& ref : players_) {
        const ClipPlayer* p = ref.get();
        if (!p) continue;
        for (const ClipState& s : p->states()) {
            if (!s.enabled() || s.weight <= 0.01f) continue;
            // With shoot at 0.6 and run at 0.9, run is strongest but shoot is shown; at 0.4 run
            // would win.
            if (s.name() == "shoot" && s.weight > 0.5f) shooting = true;
            if (s.weight > top) top = s.weight, best = s.name();
        }
    }
    if (shooting) best = "shoot";
    // A name without a figure clip leaves the current one playing, and an unchanged clip is not
    // restarted.
    if (std::string_view clip = figureClipFor(best); !clip.empty() && clip != showing_ && !players_.empty()) {
        figure->Play(std::string(clip));
        showing_ = clip;
        figure->loop = clip != "death1";
    }
    // Walk and run share "walk1", so only the speed tells them apart.
    figure->speed = best == "run" ? runSpeed : 1.0f;
    // The identity rotation, w first: the head takes the tag's orientation unchanged.
    attach(head, "tag_head", Quat(1, 0, 0, 0));
    attach(weapon, "tag_rweapon", fromEuler(weaponTurn));
}

void SoldierFigure::attach(const ObjectRef& o, const char* tag, const Quat& turn) {
    Object* target = o.get();
    Mat4 world;
    if (!target || !figure->tagWorld(tag, world)) return;
    const Vec3 at(world[3]);
    // Normalising the columns removes scale, since quat_cast needs a pure rotation.
    const glm::mat3 axes(glm::normalize(Vec3(world[0])), glm::normalize(Vec3(world[1])),
                         glm::normalize(Vec3(world[2])));
    // Multiplying turn on the right applies it in the tag's own frame.
    target->setPositionAndRotation(at, glm::quat_cast(axes) * turn);
}

}  // namespace sl
