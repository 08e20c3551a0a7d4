// Dresses an enemy soldier in the packaged keyframe model: the figure plays the clip that matches
// what the soldier's own clip players show (standing, walking, running, shooting), carries a head
// and the soldier's rifle on the model's attachment points, and hides the soldier's primitive
// body once the model has loaded (a build without the packaged art keeps the primitive one).
// Sits on the soldier's animated "Model" object.
//
//   {"type": "SoldierFigure", "figure": {"ref": "Model/Figure"}, "head": {"ref": "Model/Figure/Head"},
//    "weapon": {"ref": "Model/Rifle"}, "primitives": {"ref": "Model"}}
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace sl {

class ClipPlayer;
class ModelRenderer;

class SoldierFigure final : public Component {
    SL_COMPONENT(SoldierFigure)
public:
    Ref<ModelRenderer> figure;
    ObjectRef head;                    // follows the figure's "tag_head"
    ObjectRef weapon;                  // follows the figure's "tag_rweapon"
    ObjectRef primitives;              // its mesh renderers are hidden while the figure shows
    Vec3 weaponTurn{0, 0, 0};          // euler degrees from the hand's frame to the weapon's
    float runSpeed = 1.7f;             // the walk clip's speed when the soldier runs
    std::string startClip = "stand1";  // a fallen soldier starts on "death1" and stays down

    // The figure's clip for a soldier clip name ("idle", "walk", "run", "shoot", "death"); empty
    // for a name it does not show.
    static std::string_view figureClipFor(std::string_view soldierClip);

    static void describe(Describe<SoldierFigure>& d);
    void start() override;
    void lateUpdate() override;

private:
    void attach(const ObjectRef& o, const char* tag, const Quat& turn);
    std::vector<Ref<ClipPlayer>> players_;
    std::string_view showing_;
    bool dressed_ = false;
};

}  // namespace sl
